#include "AppStart.h"

#include "BaseForm.h"
#include "Icons.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

const QString AppTitle = QStringLiteral("Norvale . 销售送货开单软件");

void InitApplication()
{
    QApplication::setApplicationName(QStringLiteral("nvkd"));
    QApplication::setFont(Tfm_BaseForm::BaseFont());
    QApplication::setWindowIcon(AppIcon());
    // Calendars and Qt's own texts speak Chinese whatever the desktop's language (LANG) is. Dates
    // and numbers are written with fixed formats, which the locale does not change.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));

    static QTranslator *qtZh = nullptr;
    if (!qtZh) {
        qtZh = new QTranslator(qApp);
        if (qtZh->load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QApplication::installTranslator(qtZh);
    }
}
