#include "AppTerminate.h"
#include "AppWindowsRegistration.h"
#include "DM.h"
#include "Icons.h"
#include "Login.h"
#include "Main.h"

#ifdef NVKD_HAVE_MASTERDATA
#include "MasterDataWindows.h"
#endif

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("nvkd"));
    QApplication::setApplicationDisplayName(QStringLiteral("Norvale . 销售送货开单软件"));
    QApplication::setFont(Tfm_BaseForm::BaseFont());
    QApplication::setWindowIcon(AppIcon());

    // Qt's own buttons and boxes in Chinese (是/否, 确定/取消).
    QTranslator qtZh;
    if (qtZh.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                  QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QApplication::installTranslator(&qtZh);

    registerAppWindows();
#ifdef NVKD_HAVE_MASTERDATA
    registerMasterDataWindows();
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
