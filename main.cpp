/*
 * Starts the program: it tunes the runtime, creates the application and data module, and shows the
 * maximized main window only after an accepted login that asked for no termination.
 */
#include "AppTerminate.h"
#include "DM.h"
#include "Login.h"
#include "Main.h"
#include "ProgramStart.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    TuneRuntime();
    QApplication app(argc, argv);
    PrepareProgram();

    Tfm_DM dm;
    Tfm_Login login;
    const int result = login.exec();
    if (result != QDialog::Accepted || TerminateRequested())
        return 0; // never enters the event loop without a window

    Tfm_Main mainWindow;
    mainWindow.showMaximized();
    return app.exec();
}
