#include "AppWindowsRegistration.h"

#include "Navigate.h"
#include "WindowRegistry.h"

void registerAppWindows()
{
    WindowRegistry::add(QStringLiteral("fm_Navigate"), [](QWidget *parent) { return new Tfm_Navigate(parent); });
}
