#include "AppWindowsRegistration.h"

#include "Navigate.h"
#include "SysSet.h"
#include "WindowRegistry.h"

void registerAppWindows()
{
    WindowRegistry::add<Tfm_Navigate>(QStringLiteral("fm_Navigate"));
    WindowRegistry::add<Tfm_SysSet>(QStringLiteral("fm_SysSet"));
    WindowRegistry::add<Tfm_About>(QStringLiteral("fm_About"));
}
