#include "AppStart.h"

#include "BaseForm.h"
#include "Icons.h"
#include "Style.h"

#include <QApplication>
#include <QFont>
#include <QLibraryInfo>
#include <QLocale>
#include <QThreadPool>
#include <QTranslator>

#ifdef __GLIBC__
#include <malloc.h>
#endif

const QString AppTitle = QStringLiteral("Norvale . 销售送货开单软件");

void TuneRuntime()
{
#ifdef __GLIBC__
    // A print of a long list takes and frees a page's buffers thousands of times while the laid-out
    // document holds the heap below them; with the default thresholds every free hands the top of
    // the heap back to the kernel and the next page takes it again as fresh zeroed pages. Keep up
    // to 256 MB of freed heap, and serve blocks up to 32 MB from it.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
#endif
    // The painter hands every fill taller than about a hundred lines (a scroll bar, a grid's column
    // line, a gradient) to the global thread pool in pieces, waking a thread for each piece and
    // waiting for them all. The program's fills are narrow: the wake-ups cost more than the filling
    // (a line query window repaints in 1.9 ms with one helper thread, 3.3 ms with one per core).
    // One helper, kept instead of started again after every idle half minute.
    QThreadPool::globalInstance()->setMaxThreadCount(1);
    QThreadPool::globalInstance()->setExpiryTimeout(-1);
}

void InitApplication()
{
    QApplication::setApplicationName(QStringLiteral("nvkd"));
    static bool styled = false;
    if (!styled) {
        QApplication::setStyle(new TStyle); // over the desktop's style, made only now
        styled = true;
    }
    // Qt's own dialogs scale the application's font by its point size (the page setup draws its
    // sample page at a quarter of it): it is given in points, 9 being the windows' 12 pixels.
    QFont font = Tfm_BaseForm::BaseFont();
    font.setPointSizeF(9);
    QApplication::setFont(font);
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
