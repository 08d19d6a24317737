/*
 * Runs the print preview dialog. A Layouter built from the print-ready template is stepped from a
 * zero-interval timer in slices bounded by rows and milliseconds, while PageView paints the
 * current page through ReportPainter::PagePainter at the chosen zoom. Going to the last page and
 * printing both need the whole layout, so whenComplete parks the request in `then`, and
 * layoutSlice runs it through finish once the layouter reports done. Choosing another paper, in
 * page setup or in the print dialog, rebuilds the template from `source` and creates a new
 * Layouter, which drops every page laid out so far.
 */
#include "ReportPreview.h"
#include "ReportEngine.h"
#include "ReportPainter.h"
#include "ReportPaper.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QTimer>
#include <QToolBar>
#include <QVBoxLayout>
#include <utility>

using namespace ReportModel;

namespace ReportPreviewDetail {

// One page on a grey desk, at the preview's zoom.
class PageView : public QWidget
{
public:
    // The view is created without a parent; QScrollArea::setWidget reparents it, so the scroll
    // area owns it. The grey Window colour fills the desk around the paper.
    explicit PageView(ReportPreview *preview) : QWidget(nullptr), owner(preview)
    {
        setObjectName(QStringLiteral("pnl_Page"));
        setAutoFillBackground(true);
        QPalette pal = palette();
        pal.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(pal);
    }

    // The horizontal logical DPI divided by 72 gives pixels per point at zoom 1, for example 96/72
    // ≈ 1.33; the zoom then multiplies it.
    double pixelsPerPoint() const { return logicalDpiX() / 72.0 * owner->zoom(); }
    // Sizes the widget to the page at the current zoom plus Desk on every side, which sets the
    // scroll range. Called after zoom, paper or layouter changes.
    void refit()
    {
        const QSizeF s = owner->document().pageSize * pixelsPerPoint();
        resize(int(s.width()) + 2 * Desk, int(s.height()) + 2 * Desk);
        update();
    }

    static constexpr int Desk = 12;

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        const QSizeF s = owner->document().pageSize * pixelsPerPoint();
        const QRectF paper(Desk, Desk, s.width(), s.height());
        p.fillRect(paper.translated(3, 3), QColor(0x50, 0x50, 0x50));
        p.fillRect(paper, Qt::white);
        // Until a page exists, only blank paper is drawn.
        if (owner->currentPage() >= owner->document().pages.size())
            return;
        p.setRenderHint(QPainter::Antialiasing);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.translate(paper.topLeft());
        // PagePainter draws text unclipped, so this clip keeps a spilling glyph on the paper
        // rather than on the desk.
        p.setClipRect(QRectF(QPointF(0, 0), s));
        ReportPainter::PagePainter(owner->document(), this).paint(p, owner->currentPage(), owner->zoom());
    }

private:
    ReportPreview *owner;
};

} // namespace ReportPreviewDetail

using ReportPreviewDetail::PageView;

namespace {
// What one timer tick lays out at most: rows, and milliseconds (checked between small steps), so
// the window stays responsive however heavy the rows are.
const int SliceRows = 400;
// Layouter::step gets 20 rows at a time and the clock is read between steps. A slice therefore
// ends after at most 20 steps (400 rows) or once 40 ms have passed.
const int SliceStep = 20;
const int SliceMs = 40;
// Must stay ascending, because the zoom-in and zoom-out searches depend on that order.
const double ZoomSteps[] = {0.5, 0.75, 1.0, 1.25, 1.5, 2.0};
}

// `tmpl` is laid out on the template's own page (forPrint without a paper), and `paper` is read
// from `tmpl`. This relies on `tmpl` being declared before `paper` in the class.
ReportPreview::ReportPreview(const Template &t, const ReportData &d, QWidget *parent)
    : QDialog(parent), source(t), tmpl(ReportPaper::forPrint(t, d)), paper(ReportPaper::layoutOf(tmpl)), data(d)
{
    setObjectName(QStringLiteral("fm_ReportPreview"));
    setWindowTitle(t.name.isEmpty() ? QStringLiteral("打印预览") : QStringLiteral("打印预览 - %1").arg(t.name));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    resize(980, 760);

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tb_Preview"));
    bar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto action = [&](const char *name, const QString &text, const QKeySequence &key, auto slot) {
        QAction *a = bar->addAction(text);
        a->setObjectName(QLatin1String(name));
        if (!key.isEmpty())
            a->setShortcut(key);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    action("act_Print", QStringLiteral("打印"), QKeySequence::Print, [this] { printDocument(); });
    action("act_PageSetup", QStringLiteral("页面设置"), QKeySequence(), [this] { pageSetup(); });
    bar->addSeparator();
    action("act_First", QStringLiteral("首页"), QKeySequence(Qt::CTRL | Qt::Key_Home), [this] { showPage(0); });
    action("act_Prior", QStringLiteral("上一页"), QKeySequence(Qt::Key_PageUp), [this] { showPage(page - 1); });
    spn_Page = new QSpinBox(bar);
    spn_Page->setObjectName(QStringLiteral("spn_Page"));
    spn_Page->setRange(1, 1);
    spn_Page->setKeyboardTracking(false);
    bar->addWidget(spn_Page);
    lbl_Pages = new QLabel(bar);
    lbl_Pages->setObjectName(QStringLiteral("lbl_Pages"));
    bar->addWidget(lbl_Pages);
    action("act_Next", QStringLiteral("下一页"), QKeySequence(Qt::Key_PageDown), [this] { showPage(page + 1); });
    action("act_Last", QStringLiteral("末页"), QKeySequence(Qt::CTRL | Qt::Key_End), [this] {
        whenComplete(Then::ShowLast); // the last page is known only once every page is laid out
    });
    bar->addSeparator();
    action("act_ZoomOut", QStringLiteral("缩小"), QKeySequence::ZoomOut, [this] {
        // Picks the largest step below the current zoom, with 0.01 of slack for rounding. From 1.0
        // this gives 0.75, and from a fitted 1.13 it gives 1.0. At 50% or below it stays at 0.5.
        double z = ZoomSteps[0];
        for (double s : ZoomSteps)
            if (s < zoomFactor - 0.01)
                z = s;
        setZoom(z);
    });
    cmb_Zoom = new QComboBox(bar);
    cmb_Zoom->setObjectName(QStringLiteral("cmb_Zoom"));
    // Negative data marks the fit modes, which the activated handler computes: -1 fits the page
    // width, -2 the whole page.
    cmb_Zoom->addItem(QStringLiteral("页宽"), -1.0);
    cmb_Zoom->addItem(QStringLiteral("整页"), -2.0);
    for (double s : ZoomSteps)
        cmb_Zoom->addItem(QStringLiteral("%1%").arg(qRound(s * 100)), s);
    bar->addWidget(cmb_Zoom);
    action("act_ZoomIn", QStringLiteral("放大"), QKeySequence::ZoomIn, [this] {
        double z = ZoomSteps[std::size(ZoomSteps) - 1];
        for (auto it = std::rbegin(ZoomSteps); it != std::rend(ZoomSteps); ++it)
            if (*it > zoomFactor + 0.01)
                z = *it;
        setZoom(z);
    });
    bar->addSeparator();
    act_Stop = action("act_Stop", QStringLiteral("停止"), QKeySequence(), [this] { stopLayout(); });
    action("act_Close", QStringLiteral("退出"), QKeySequence(), [this] { reject(); });

    scroll = new QScrollArea(this);
    scroll->setObjectName(QStringLiteral("scr_Pages"));
    scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    scroll->setBackgroundRole(QPalette::Dark);
    view = new PageView(this);
    scroll->setWidget(view);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(scroll, 1);

    connect(spn_Page, qOverload<int>(&QSpinBox::valueChanged), this, [this](int v) { showPage(v - 1); });
    connect(cmb_Zoom, qOverload<int>(&QComboBox::activated), this, [this](int i) {
        const double v = cmb_Zoom->itemData(i).toDouble();
        if (v > 0) {
            setZoom(v);
            return;
        }
        // The zoom is fitted against the page's pixels at zoom 1, using the viewport less the desk
        // on both sides and 4 pixels of slack. A 928-pixel viewport leaves 900; A4 at 96 DPI is
        // about 794 pixels wide, giving about 1.13. Whole page also caps this by height, and the
        // result is held to 20%–400%.
        const QSizeF page = document().pageSize * (logicalDpiX() / 72.0);
        const QSize room = scroll->viewport()->size() - QSize(2 * PageView::Desk + 4, 2 * PageView::Desk + 4);
        double z = room.width() / page.width();
        if (v < -1.5)
            z = qMin(z, room.height() / page.height());
        setZoom(qBound(0.2, z, 4.0));
    });

    timer = new QTimer(this);
    // With an interval of 0 the timer fires whenever the event loop is idle. Slices run back to
    // back, with input and painting handled between them.
    timer->setInterval(0);
    connect(timer, &QTimer::timeout, this, [this] { layoutSlice(); });
    restartLayout();
    cmb_Zoom->setCurrentIndex(cmb_Zoom->findData(1.0));
}

ReportPreview::~ReportPreview() = default;

const ReportLayout::Document &ReportPreview::document() const
{
    // A reference taken from the document belongs to the current layouter, which restartLayout and
    // print replace.
    return layouter->document();
}

bool ReportPreview::layoutComplete() const
{
    return layouter->document().complete;
}

bool ReportPreview::layoutRunning() const
{
    return timer->isActive();
}

void ReportPreview::restartLayout()
{
    // Pages are laid out from the timer once the window is open, a slice at a time; the first
    // slice brings the first page.
    layouter = std::make_unique<ReportLayout::Layouter>(tmpl, data);
    page = 0;
    stopped = false;
    then = Then::Nothing;
    view->refit();
    timer->start();
    updateStatus();
}

void ReportPreview::layoutSlice()
{
    // True only for the slice that runs before any page exists. That slice breaks off as soon as
    // page 0 is finished, so the page appears without waiting for the rest of the slice.
    const bool first = document().pages.isEmpty();
    QElapsedTimer clock;
    clock.start();
    bool done = false;
    for (int rows = 0; !done && rows < SliceRows && clock.elapsed() < SliceMs; rows += SliceStep) {
        done = layouter->step(SliceStep);
        if (first && layouter->pageDone(0))
            break; // the first page is shown at once, the rest follow in the next slices
    }
    if (done)
        timer->stop();
    updateStatus();
    if (first || done)
        view->update(); // the first page is there, or the page count is final now
    if (!done)
        return;
    if (!document().failure.isEmpty()) {
        then = Then::Nothing;
        ReportEngine::tell(this, document().failure);
        return;
    }
    // std::exchange clears the pending request before running it, so it runs once.
    finish(std::exchange(then, Then::Nothing));
}

void ReportPreview::finish(Then what)
{
    switch (what) {
    case Then::ShowLast:
        showPage(document().pages.size() - 1);
        break;
    case Then::Print:
        printNow();
        break;
    case Then::Nothing:
        break;
    }
}

// Runs `what` now when every page is laid out, else once they are (a stopped layout goes on).
void ReportPreview::whenComplete(Then what)
{
    // A request runs at once on a complete layout and is dropped on a failed one. Otherwise it
    // replaces any earlier pending request: the last-page action pressed while a print waits
    // cancels the print.
    if (layoutComplete()) {
        finish(what);
        return;
    }
    if (!document().failure.isEmpty())
        return;
    then = what;
    stopped = false;
    timer->start();
    updateStatus();
}

void ReportPreview::stopLayout()
{
    if (!timer->isActive())
        return;
    timer->stop();
    stopped = true;
    then = Then::Nothing;
    updateStatus();
    view->update();
}

void ReportPreview::keyPressEvent(QKeyEvent *event)
{
    // Esc ends a layout that is running; once it stands, Esc closes the preview.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && layoutRunning()) {
        stopLayout();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ReportPreview::updateStatus()
{
    const int pages = document().pages.size();
    // Blocks signals so that setting the range and value here does not call back into showPage.
    const QSignalBlocker block(spn_Page);
    spn_Page->setRange(1, qMax(1, pages));
    spn_Page->setValue(page + 1);
    const bool ended = stopped || !document().failure.isEmpty();
    lbl_Pages->setText(layoutComplete() ? QStringLiteral(" / 共 %1 页 ").arg(pages)
                       : ended          ? QStringLiteral(" / 已排 %1 页(已停止) ").arg(pages)
                                        : QStringLiteral(" / 已排 %1 页… ").arg(pages));
    act_Stop->setEnabled(timer->isActive());
}

void ReportPreview::showPage(int p)
{
    const int pages = document().pages.size();
    // Clamps to the pages laid out so far: with 5 pages, 7 gives 4 and -1 gives 0; with no pages,
    // 0.
    page = qBound(0, p, qMax(0, pages - 1));
    updateStatus();
    scroll->verticalScrollBar()->setValue(0);
    view->update();
}

void ReportPreview::setZoom(double z)
{
    zoomFactor = z;
    const int i = cmb_Zoom->findData(z);
    if (i >= 0)
        cmb_Zoom->setCurrentIndex(i);
    else
        cmb_Zoom->setEditText(QStringLiteral("%1%").arg(qRound(z * 100)));
    view->refit();
}

void ReportPreview::pageSetup()
{
    printer.setPageLayout(paper);
    QPageSetupDialog dlg(&printer, this);
    if (dlg.exec() != QDialog::Accepted)
        return;
    setPaper(printer.pageLayout());
}

void ReportPreview::setPaper(const QPageLayout &chosen)
{
    // The template is rebuilt from `source`, the template as read, so columns narrowed for one
    // paper are not narrowed again for the next.
    tmpl = ReportPaper::forPrint(source, data, &chosen);
    paper = chosen;
    restartLayout();
}

void ReportPreview::printDocument()
{
    whenComplete(Then::Print); // every page is printed: the layout goes on to the end first
}

bool ReportPreview::print(QPrinter *p)
{
    // When the print dialog chose another paper, orientation or margins, running slices stop and
    // the pages are laid out again in one synchronous run before printing.
    if (!ReportPaper::samePaper(p->pageLayout(), paper)) {
        // Another paper chosen in the print dialog: the pages are laid out for it before they print.
        timer->stop();
        paper = p->pageLayout();
        tmpl = ReportPaper::forPrint(source, data, &paper);
        layouter = std::make_unique<ReportLayout::Layouter>(tmpl, data);
        layouter->run();
        page = qMin(page, qMax(0, int(document().pages.size()) - 1));
        stopped = false;
        then = Then::Nothing;
        view->refit();
        updateStatus();
        if (!document().failure.isEmpty()) {
            ReportEngine::tell(this, document().failure);
            return false;
        }
    }
    p->setDocName(data.title);
    return ReportPainter::print(p, document());
}

void ReportPreview::setUpPrinter(QPrinter *p) const
{
    p->setPageLayout(paper);
    p->setDocName(data.title);
}

void ReportPreview::printNow()
{
    setUpPrinter(&printer);
    // Setting the range to 0, 0 clears any earlier range. The dialog offers all pages, since
    // printNow runs only from finish after a complete layout.
    printer.setFromTo(0, 0);
    QPrintDialog dlg(&printer, this);
    dlg.setMinMax(1, qMax(1, int(document().pages.size())));
    dlg.setOption(QAbstractPrintDialog::PrintPageRange);
    if (dlg.exec() != QDialog::Accepted)
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool printed = print(&printer);
    QApplication::restoreOverrideCursor();
    // A layout failure has already been reported inside print, so this message is only for a
    // printer failure.
    if (!printed && document().failure.isEmpty())
        ReportEngine::tell(this, QStringLiteral("打印失败:打印机或输出文件无法打开,请检查打印机设置。"));
}
