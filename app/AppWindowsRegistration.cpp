#include "AppWindowsRegistration.h"

#include "Navigate.h"
#include "SysSet.h"
#include "WindowRegistry.h"

void registerAppWindows()
{
    WindowRegistry::add(QStringLiteral("fm_Navigate"), [](QWidget *parent) { return new Tfm_Navigate(parent); });
    WindowRegistry::add(QStringLiteral("fm_SysSet"), [](QWidget *parent) { return new Tfm_SysSet(parent); });
    WindowRegistry::add(QStringLiteral("fm_About"), [](QWidget *parent) { return new Tfm_About(parent); });
}
