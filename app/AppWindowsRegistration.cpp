/*
 * Registers three form types with the window registry, each under its WindowKeys entry.
 */
#include "AppWindowsRegistration.h"

#include "Navigate.h"
#include "SysSet.h"
#include "WindowKeys.h"
#include "WindowRegistry.h"

void registerAppWindows()
{
    WindowRegistry::add<Tfm_Navigate>(WindowKeys::Navigate);
    WindowRegistry::add<Tfm_SysSet>(WindowKeys::SysSet);
    WindowRegistry::add<Tfm_About>(WindowKeys::About);
}
