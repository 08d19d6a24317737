#pragma once
#include <QLibrary>
#include <QString>

// A shared library loaded at the first use of one of its calls instead of at every start of the
// program; it stays loaded for the rest of the run.
class LazyLibrary
{
public:
    LazyLibrary(const QString &name, const QString &version)
        : m_library(name, version)
    {
        if (!m_library.load())
            error = m_library.errorString();
    }
    // Looks the call up; the first one missing (or the library itself) is said in error.
    template <class Fn> void find(Fn &fn, const char *name)
    {
        fn = error.isEmpty() ? reinterpret_cast<Fn>(m_library.resolve(name)) : nullptr;
        if (!fn && error.isEmpty())
            error = m_library.errorString();
    }
    QString error; // empty while every call is found

private:
    QLibrary m_library;
};
