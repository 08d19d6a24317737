#pragma once
#include "AppStart.h"
#include "AppWindowsRegistration.h"
#include "BillWindows.h"
#include "MasterDataWindows.h"

// What the program prepares before its login window: the application's name, font, icon and
// language, and the windows its commands open.
inline void PrepareProgram()
{
    InitApplication();
    registerAppWindows();
    registerMasterDataWindows();
    registerBillWindows();
}
