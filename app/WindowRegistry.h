#pragma once
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

// Windows are created by form name ("fm_Dept", "fm_LSGLEdit", ...) through factories that the
// libraries above the frame register at start-up, so the frame never includes a record window.
class WindowRegistry
{
public:
    using Factory = std::function<QWidget *(QWidget *parent)>;

    static void add(const QString &formName, Factory factory);
    // A factory that makes a Window with the given parent.
    template <class Window>
    static void add(const QString &formName)
    {
        add(formName, [](QWidget *parent) -> QWidget * { return new Window(parent); });
    }
    static bool has(const QString &formName);
    static QWidget *create(const QString &formName, QWidget *parent = nullptr); // nullptr when unknown
    static QStringList names();
};
