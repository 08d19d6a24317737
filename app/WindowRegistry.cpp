/*
 * Keeps form-name factories in one process-wide hash keyed by the name trimmed and lowercased, so
 * " fm_Dept" and "FM_DEPT" reach the same factory. A second add under one key replaces the first.
 */
#include "WindowRegistry.h"

#include <QHash>

namespace {
QHash<QString, WindowRegistry::Factory> &factories()
{
    static QHash<QString, WindowRegistry::Factory> f;
    return f;
}
}

void WindowRegistry::add(const QString &formName, Factory factory)
{
    factories().insert(formName.trimmed().toLower(), std::move(factory));
}

bool WindowRegistry::has(const QString &formName)
{
    return factories().contains(formName.trimmed().toLower());
}

QWidget *WindowRegistry::create(const QString &formName, QWidget *parent)
{
    const auto it = factories().constFind(formName.trimmed().toLower());
    return it == factories().constEnd() ? nullptr : (*it)(parent);
}

QStringList WindowRegistry::names()
{
    return factories().keys();
}
