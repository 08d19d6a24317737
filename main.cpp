#include "AppStart.h"
#include "AppTerminate.h"
#include "AppWindowsRegistration.h"
#include "DM.h"
#include "Login.h"
#include "Main.h"

#ifdef NVKD_HAVE_MASTERDATA
#include "MasterDataWindows.h"
#endif
#ifdef NVKD_HAVE_BILLS
#include "BillWindows.h"
#endif

#include <QApplication>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    InitApplication();

    registerAppWindows();
#ifdef NVKD_HAVE_MASTERDATA
    registerMasterDataWindows();
#endif
#ifdef NVKD_HAVE_BILLS
    registerBillWindows();
#endif

    Tfm_DM dm;
    Tfm_Login login;
    const int result = login.exec();
    if (result != QDialog::Accepted || TerminateRequested())
        return 0; // never enters the event loop without a window

    Tfm_Main mainWindow;
    mainWindow.showMaximized();
    return app.exec();
}
