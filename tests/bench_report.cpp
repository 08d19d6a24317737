// Printing to PDF through the program's print command, on the engine NVKD_TEST_ENGINE names: the
// product list of 100,000 rows and a bill of 500 lines, each from its window's query through the
// stored default template, layout and PDF; against the same rows read by the client library (as
// Bench::RawReader reads them) drawn as the same texts by a bare QPdfWriter loop. Also the
// preview's first page of the long list, laid out and painted, against a bare first page of the same
// rows. Medians of interleaved runs.
// Prints one line per measurement (not a test; tools/bench.sh runs it):
//   BENCH <work> | <engine> | <program ms> | <bare ms> | <ratio> | <goal: holds or FAILS>
#include "AppStart.h"
#include "Bench.h"
#include "LSGLEdit.h"
#include "ListFilter.h"
#include "Product.h"
#include "Records.h"
#include "ReportDefaults.h"
#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportPainter.h"
#include "ReportStore.h"
#include "ReportTemplate.h"
#include "TestPrompt.h"
#include "WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDir>
#include <QImage>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>
#include <algorithm>
#include <climits>
#include <cstdio>
#include <functional>
#include <memory>

namespace {
const double Goal = 1.5;
const int Products = 100000;
const int BillLines = 500;
const double PtPerMm = 72.0 / 25.4;
QString engine;
const Bench::RawReader *raw = nullptr;

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

// 100,000 products and one bill of 500 lines, statement by statement.
QStringList fillSql(bool pg)
{
    const auto series = [pg](int n) {
        return pg ? QStringLiteral("generate_series(1,%1) AS n(i)").arg(n) : QStringLiteral("n");
    };
    const auto with = [pg](int n) {
        return pg ? QString() : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) ").arg(n);
    };
    const QString code = pg ? QStringLiteral("'P' || lpad(i::text,6,'0')") : QStringLiteral("printf('P%06d',i)");
    return {with(Products)
                + QStringLiteral("INSERT INTO tProduct (code,name,py,sppp,spxh,spdw,spcj,spcd,lsj,pfj,stop,memo) SELECT %1,"
                                 "'不锈钢螺丝' || i || '号','BXGLS' || i,'品牌' || (i % 50),'M6x' || (i % 200),'盒',"
                                 "'南京五金' || (i % 30) || '厂','江苏',ROUND((i % 9973) * 0.37 + 1, 2),"
                                 "ROUND((i % 7919) * 0.29 + 1, 2),0,'' FROM %2")
                      .arg(code, series(Products)),
            QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,fkfs,"
                           "InvoiceNo,zje,yhe,fkje,memo,UpdateTime) VALUES ('BENCH500','2026-12-13 00:00:00','管理员',"
                           "'李四','城东五金批发部','张三','13800138000','江苏省南京市玄武区中山路100号','月结','',"
                           "1500,0,1500,'下午送到',0)"),
            with(BillLines)
                + QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo) SELECT 'BENCH500',%1,"
                                 "'不锈钢螺丝' || i || '号','M6x' || (10 + i % 50),'固得','盒',2,1.5,3,'' FROM %2")
                      .arg(code, series(BillLines))};
}

// What the bare loop draws of one printed column: the raw column, the digits of a number, and
// whether it is a check printed as 是 or 否.
struct Printed
{
    int column = -1;
    int decimals = -1;
    bool check = false;
};

// The printed columns of a band by their captions, found among the raw result's columns.
QVector<Printed> printedColumns(const ReportBand &band, const QStringList &captions, const Bench::RawRows &rows)
{
    QVector<Printed> out;
    for (const QString &caption : captions) {
        Printed p;
        for (const ReportColumn &c : band.columns) {
            if (c.caption != caption)
                continue;
            for (size_t i = 0; i < rows.names.size(); ++i)
                if (QString::fromUtf8(rows.names[i]).compare(c.field, Qt::CaseInsensitive) == 0)
                    p.column = int(i);
            p.decimals = c.decimals;
            p.check = c.field.compare(QLatin1String("stop"), Qt::CaseInsensitive) == 0;
        }
        if (p.column < 0) {
            std::fprintf(stderr, "no column for %s\n", qPrintable(caption));
            std::exit(1);
        }
        out << p;
    }
    return out;
}

// Walks the rows of a raw result in order, giving each row's printed texts.
class RawTexts
{
public:
    explicit RawTexts(const Bench::RawRows &rows) : m_rows(rows) {}
    QStringList next(const QVector<Printed> &printed)
    {
        QStringList out;
        for (const Printed &p : printed) {
            const QString v = m_rows.cell(m_row, p.column).text();
            if (p.check)
                out << (v.trimmed() == QLatin1String("1") ? QStringLiteral("是") : QStringLiteral("否"));
            else if (p.decimals >= 0)
                out << QString::number(v.toDouble(), 'f', p.decimals);
            else
                out << v;
        }
        ++m_row;
        return out;
    }

private:
    const Bench::RawRows &m_rows;
    int m_row = 0;
};

struct Bare
{
    QFont font, bold;
    QPen pen;
    double s = 1; // device pixels per point
};

Bare bareFonts(double dpi)
{
    Bare b;
    b.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    b.font.setPointSizeF(10);
    b.bold = b.font;
    b.bold.setBold(true);
    b.s = dpi / 72.0;
    b.pen = QPen(Qt::black, 0.6 * b.s);
    return b;
}

Bare bareSetup(QPdfWriter &pdf, const QSizeF &pagePt, bool landscape)
{
    pdf.setResolution(600);
    const QSizeF portrait = landscape ? pagePt.transposed() : pagePt;
    pdf.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    return bareFonts(pdf.resolution());
}

// One grid row of text cells with their frames, in points.
void bareRow(QPainter &p, const Bare &b, double left, double y, double h, const QVector<double> &widths,
             const QStringList &texts, const QVector<int> &flags)
{
    double x = left;
    for (int c = 0; c < widths.size(); ++c) {
        const QRectF r(x * b.s, y * b.s, widths[c] * b.s, h * b.s);
        p.drawRect(r);
        p.drawText(r.adjusted(1.5 * b.s, 0.5 * b.s, -1.5 * b.s, -0.5 * b.s), flags[c], texts[c]);
        x += widths[c];
    }
}

// The captions at y, then rows of `texts` from row r on while they fit above `bottom`; the next
// row to print.
int bareGrid(QPainter &p, const Bare &b, double left, double y, double rowH, double bottom, const QVector<double> &widths,
             const QStringList &captions, const QVector<int> &flags, RawTexts &texts, const QVector<Printed> &printed, int r,
             int rows)
{
    p.setFont(b.bold);
    bareRow(p, b, left, y, 7 * PtPerMm, widths, captions, QVector<int>(widths.size(), Qt::AlignCenter));
    y += 7 * PtPerMm;
    p.setFont(b.font);
    for (; r < rows && y + rowH <= bottom; ++r, y += rowH)
        bareRow(p, b, left, y, rowH, widths, texts.next(printed), flags);
    return r;
}

QVector<double> widthsInPoints(const ReportModel::Template &t, int count)
{
    QVector<double> widths;
    for (int i = 0; i < count && i < t.columns.size(); ++i)
        widths << t.columns[i] * PtPerMm;
    while (widths.size() < count)
        widths << 20 * PtPerMm;
    return widths;
}

// The list's pages drawn with p, at most maxPages of them: title, page header, captions on every
// page, one row per record, page numbers; newPage starts each page after the first. The pages drawn.
int drawList(QPainter &p, const Bare &b, const ReportModel::Template &t, const Bench::RawRows &rows, const ReportBand &band,
             const QStringList &captions, int maxPages, const std::function<void()> &newPage)
{
    const QVector<Printed> printed = printedColumns(band, captions, rows);
    RawTexts texts(rows);
    p.setPen(b.pen);
    const QVector<double> widths = widthsInPoints(t, captions.size());
    const double left = t.page.left * PtPerMm, top = t.page.top * PtPerMm, rowH = 6 * PtPerMm;
    const double bottom = (t.pageHeight() - t.page.bottom - 7) * PtPerMm;
    QVector<int> flags(widths.size(), Qt::AlignLeft | Qt::AlignVCenter);
    for (int c = 0; c < printed.size(); ++c)
        if (printed[c].decimals >= 0)
            flags[c] = Qt::AlignRight | Qt::AlignVCenter;
    const double total = t.printableWidth() * PtPerMm;
    int r = 0, pageNo = 0;
    const int perPage = int((bottom - top - 25 * PtPerMm) / rowH);
    const int count = (rows.rows + perPage - 1) / perPage;
    while (r < rows.rows && pageNo < maxPages) {
        if (pageNo++ > 0)
            newPage();
        double y = top;
        if (pageNo == 1) {
            p.setFont(b.bold);
            p.drawText(QRectF(left * b.s, y * b.s, total * b.s, 11 * PtPerMm * b.s), Qt::AlignCenter, QStringLiteral("物品信息"));
            y += 11 * PtPerMm;
        }
        p.setFont(b.font);
        p.drawText(QRectF(left * b.s, y * b.s, total / 2 * b.s, 7 * PtPerMm * b.s), Qt::AlignLeft | Qt::AlignVCenter,
                   QStringLiteral("单位名称：Norvale软件"));
        p.drawText(QRectF((left + total / 2) * b.s, y * b.s, total / 4 * b.s, 7 * PtPerMm * b.s),
                   Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("操作员：管理员"));
        p.drawText(QRectF((left + total * 3 / 4) * b.s, y * b.s, total / 4 * b.s, 7 * PtPerMm * b.s),
                   Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("打印日期：") + QDate::currentDate().toString(Qt::ISODate));
        y += 7 * PtPerMm;
        r = bareGrid(p, b, left, y, rowH, bottom, widths, captions, flags, texts, printed, r, rows.rows);
        p.drawText(QRectF(left * b.s, bottom * b.s, total * b.s, 7 * PtPerMm * b.s), Qt::AlignCenter,
                   QStringLiteral("第%1页 共%2页").arg(pageNo).arg(count));
    }
    return pageNo;
}

// The list read raw and drawn on a bare QPdfWriter.
double bareList(const ReportModel::Template &t, const QString &sql, const QVariantList &args, const ReportBand &band,
                const QStringList &captions, const QString &file, int *pageCount)
{
    raw->prepare(sql, args);
    return timed([&] {
        const Bench::RawRows rows = raw->read(sql, args);
        QPdfWriter pdf(file);
        const QSizeF page(t.pageWidth() * PtPerMm, t.pageHeight() * PtPerMm);
        const Bare b = bareSetup(pdf, page, t.page.landscape);
        QPainter p(&pdf);
        *pageCount = drawList(p, b, t, rows, band, captions, INT_MAX, [&] { pdf.newPage(); });
    });
}

// The bill: the firm's and the bill's head on every page, the lines' captions and the lines.
double bareBill(const ReportModel::Template &t, qint64 id, const QString &billNo, const ReportData &data, const QString &file,
                int *pageCount)
{
    const QStringList captions = {QStringLiteral("物品编码"), QStringLiteral("物品名称"), QStringLiteral("规格型号"),
                                  QStringLiteral("物品品牌"), QStringLiteral("单位"),     QStringLiteral("数量"),
                                  QStringLiteral("单价"),     QStringLiteral("金额"),     QStringLiteral("备注")};
    const QStringList headCaptions = {QStringLiteral("单据编号"), QStringLiteral("开单日期"), QStringLiteral("结款方式"),
                                      QStringLiteral("客户名称"), QStringLiteral("联系人"),   QStringLiteral("联系电话"),
                                      QStringLiteral("客户地址")};
    raw->prepare(QStringLiteral("SELECT * FROM tRKMaster WHERE AutoID=?"), {id});
    raw->prepare(QStringLiteral("SELECT * FROM tRKDetail WHERE BillNo=? ORDER BY AutoID"), {billNo});
    return timed([&] {
        const Bench::RawRows headRows = raw->read(QStringLiteral("SELECT * FROM tRKMaster WHERE AutoID=?"), {id});
        const Bench::RawRows lines = raw->read(QStringLiteral("SELECT * FROM tRKDetail WHERE BillNo=? ORDER BY AutoID"), {billNo});
        const QVector<Printed> printed = printedColumns(data.detail, captions, lines);
        RawTexts texts(lines);
        QStringList head = RawTexts(headRows).next(printedColumns(data.master, headCaptions, headRows));
        head[1] = head[1].left(10);
        QPdfWriter pdf(file);
        const QSizeF page(t.pageWidth() * PtPerMm, t.pageHeight() * PtPerMm);
        const Bare b = bareSetup(pdf, page, false);
        QPainter p(&pdf);
        p.setPen(b.pen);
        const QVector<double> widths = widthsInPoints(t, captions.size());
        const double left = t.page.left * PtPerMm, top = t.page.top * PtPerMm, rowH = 6.5 * PtPerMm;
        const double bottom = (t.pageHeight() - t.page.bottom - 7) * PtPerMm, total = t.printableWidth() * PtPerMm;
        QVector<int> flags(widths.size(), Qt::AlignLeft | Qt::AlignVCenter);
        flags[5] = flags[6] = flags[7] = Qt::AlignRight | Qt::AlignVCenter;
        auto line = [&](double y, double h, const QString &text, const QFont &f, int align) {
            p.setFont(f);
            p.drawText(QRectF(left * b.s, y * b.s, total * b.s, h * PtPerMm * b.s), align, text);
            return y + h * PtPerMm;
        };
        int r = 0, pageNo = 0;
        while (r < lines.rows) {
            if (pageNo++ > 0)
                pdf.newPage();
            double y = line(top, 9, QStringLiteral("Norvale软件"), b.bold, Qt::AlignCenter);
            y = line(y, 5.5, QStringLiteral("地址：南京市鼓楼区汉中路1号    电话：02588886666    传真：02588887777"), b.font, Qt::AlignCenter);
            y = line(y, 10, QStringLiteral("送货单"), b.bold, Qt::AlignCenter);
            y = line(y, 6.5, QStringLiteral("单据编号：%1  开单日期：%2  结款方式：%3").arg(head[0], head[1], head[2]), b.font,
                     Qt::AlignLeft);
            if (pageNo == 1) {
                y = line(y, 6.5, QStringLiteral("客户名称：%1 联系人：%2 联系电话：%3").arg(head[3], head[4], head[5]), b.font,
                         Qt::AlignLeft);
                y = line(y, 6.5, QStringLiteral("客户地址：") + head[6], b.font, Qt::AlignLeft);
            }
            r = bareGrid(p, b, left, y, rowH, bottom, widths, captions, flags, texts, printed, r, lines.rows);
            line(bottom, 7, QStringLiteral("第%1页").arg(pageNo), b.font, Qt::AlignCenter);
        }
        *pageCount = pageNo;
    });
}

// The print command of a window made by `make`: from the window's construction and query through
// the chosen template to the PDF, which the preview hook writes instead of showing the preview.
double programPrint(const std::function<QWidget *()> &make)
{
    std::unique_ptr<QWidget> w;
    const double ms = timed([&] {
        w.reset(make());
        w->show();
        QApplication::processEvents();
        QAction *print = w->findChild<QAction *>(QStringLiteral("btn_Print"));
        if (!print) {
            std::fprintf(stderr, "no print command\n");
            std::exit(1);
        }
        print->trigger();
    });
    return ms;
}

// NVKD_BENCH_ONLY=<text> runs only the measurements whose work holds that text (for profiling one).
bool wanted(const QString &work)
{
    const QString only = qEnvironmentVariable("NVKD_BENCH_ONLY");
    return only.isEmpty() || work.contains(only, Qt::CaseInsensitive);
}

void compare(const QString &work, int rounds, int pages, const std::function<double()> &program, const std::function<double()> &bare)
{
    // NVKD_BENCH_ROUNDS=<n> repeats a measurement more often (for profiling one).
    if (const int more = qEnvironmentVariableIntValue("NVKD_BENCH_ROUNDS"); more > 0)
        rounds = more;
    const auto [pm, bm] = Bench::interleaved(rounds, program, bare);
    std::printf("BENCH %s (%d pages) | %s | %.1f | %.1f | %.2f | <= %.1f x: %s\n", qPrintable(work), pages, qPrintable(engine), pm,
                bm, pm / bm, Goal, pm <= Goal * bm ? "holds" : "FAILS");
    std::fflush(stdout);
}

ReportModel::Template storedTemplate(const QString &path)
{
    ReportModel::Template t;
    QString error;
    if (!ReportModel::readFile(path, &t, &error)) {
        std::fprintf(stderr, "template %s: %s\n", qPrintable(path), qPrintable(error));
        std::exit(1);
    }
    return t;
}
} // namespace

int main(int argc, char **argv)
{
    TuneRuntime(); // as the program starts: both sides of every measure run with it
    Bench::offscreenByDefault();
    QApplication app(argc, argv);
    InitApplication(); // the style, font and texts the program starts with
    TestDb db;
    const QStringList fill = fillSql(TestDb::engineName() == QLatin1String("postgresql"));
    if (!Bench::fill(db, fill[0]) || !fm_DM->exec(fill[1]) || !fm_DM->exec(fill[2])) {
        std::fprintf(stderr, "fill failed\n");
        return 1;
    }
    engine = TestDb::engineName();
    gUserCode = QStringLiteral("ADMIN");
    gUserName = QStringLiteral("管理员");
    gCompanyName = QStringLiteral("Norvale软件");
    TestPrompter msgs;
    const Bench::RawReader rawReader; // goes before the database
    raw = &rawReader;
    QTemporaryDir dir;

    // The preview hook renders what the preview would show into a PDF, as its PDF command does:
    // the template as the preview read it for print, laid out and painted.
    QString shownPath, failure;
    ReportData shown;
    QString pdfFile;
    ReportEngine::setPreviewHook([&](const QString &path, const ReportData &data, const ReportModel::Template &t) {
        shownPath = path;
        shown = data;
        if (!ReportEngine::renderPdf(t, data, pdfFile, &failure))
            std::fprintf(stderr, "print failed: %s\n", qPrintable(failure));
    });
    int pages = 0;
    if (wanted(QStringLiteral("print product list"))) {
        const auto product = [] {
            auto *w = new Tfm_Product;
            w->resize(1200, 700);
            return w;
        };
        pdfFile = dir.filePath(QStringLiteral("list.pdf"));
        std::unique_ptr<Tfm_Product> w(static_cast<Tfm_Product *>(product()));
        w->show();
        QApplication::processEvents();
        const Records::RecordType &record = Records::byKey(WindowKeys::Product);
        const QString sql = ListFilter::listSelect(QLatin1String(record.selectHead), w->FilterText, QLatin1String(record.orderBy));
        const QVariantList args = w->FilterArgs;
        w.reset();
        programPrint(product); // the template into the cache, and what the print hands over
        if (shownPath.isEmpty() || !failure.isEmpty())
            return 1;
        const ReportModel::Template t = storedTemplate(shownPath);
        const ReportBand band = shown.master;
        QStringList captions;
        for (const DefaultReport &d : DefaultReports())
            if (d.FormKey == QLatin1String("fm_Product"))
                captions = d.Columns;
        const QString bareFile = dir.filePath(QStringLiteral("bare-list.pdf"));
        bareList(t, sql, args, band, captions, bareFile, &pages);
        compare(QStringLiteral("print product list, %1 rows, window to PDF vs %2 + bare QPdfWriter").arg(Products).arg(raw->name()),
                3, pages, [&] { return programPrint(product); },
                [&] { return bareList(t, sql, args, band, captions, bareFile, &pages); });
    }
    if (wanted(QStringLiteral("print bill"))) {
        const qint64 id = fm_DM->query(QStringLiteral("SELECT autoid FROM tRKMaster WHERE BillNo=?"), {QStringLiteral("BENCH500")})
                              .integer(0, QStringLiteral("autoid"));
        const auto bill = [id] {
            auto *w = new Tfm_LSGLEdit;
            w->BillMode = 0;
            w->BillID = id;
            return w;
        };
        pdfFile = dir.filePath(QStringLiteral("bill.pdf"));
        shownPath.clear();
        programPrint(bill);
        if (shownPath.isEmpty() || !failure.isEmpty())
            return 1;
        const ReportModel::Template t = storedTemplate(shownPath);
        const ReportData data = shown;
        const QString bareFile = dir.filePath(QStringLiteral("bare-bill.pdf"));
        bareBill(t, id, QStringLiteral("BENCH500"), data, bareFile, &pages);
        compare(QStringLiteral("print bill, %1 lines, window to PDF vs %2 + bare QPdfWriter").arg(BillLines).arg(raw->name()),
                9, pages, [&] { return programPrint(bill); },
                [&] { return bareBill(t, id, QStringLiteral("BENCH500"), data, bareFile, &pages); });
    }
    if (wanted(QStringLiteral("report preview"))) {
        // The preview shows its first page before the last is laid out: from the rows read to the
        // first page laid out and painted, against the same rows read raw beforehand and their first
        // page drawn bare, on images of the page's size.
        auto w = std::make_unique<Tfm_Product>();
        w->show();
        QApplication::processEvents();
        pdfFile = dir.filePath(QStringLiteral("list.pdf"));
        w->findChild<QAction *>(QStringLiteral("btn_Print"))->trigger();
        ReportModel::Template t;
        QString error;
        if (!ReportEngine::readForPrint(shownPath, shown, &t, &error))
            return 1;
        const Records::RecordType &record = Records::byKey(WindowKeys::Product);
        const Bench::RawRows rows =
            raw->read(ListFilter::listSelect(QLatin1String(record.selectHead), w->FilterText, QLatin1String(record.orderBy)),
                      w->FilterArgs);
        QStringList captions;
        for (const DefaultReport &d : DefaultReports())
            if (d.FormKey == QLatin1String("fm_Product"))
                captions = d.Columns;
        const double dpi = 96;
        QImage page(QSizeF(t.pageWidth() * PtPerMm * dpi / 72, t.pageHeight() * PtPerMm * dpi / 72).toSize(),
                    QImage::Format_ARGB32_Premultiplied);
        page.setDotsPerMeterX(int(dpi / 0.0254));
        page.setDotsPerMeterY(int(dpi / 0.0254));
        int shownPages = 0;
        const auto [first, bareFirst] = Bench::interleaved(
            5,
            [&] {
                return timed([&] {
                    // As the preview lays out: small steps until the first page is done.
                    ReportLayout::Layouter layouter(t, shown);
                    while (!layouter.pageDone(0))
                        layouter.step(20);
                    page.fill(Qt::white);
                    QPainter p(&page);
                    ReportPainter::PagePainter(layouter.document(), &page).paint(p, 0);
                    shownPages = int(layouter.document().pages.size());
                });
            },
            [&] {
                return timed([&] {
                    page.fill(Qt::white);
                    QPainter p(&page);
                    drawList(p, bareFonts(dpi), t, rows, shown.master, captions, 1, [] {});
                });
            });
        std::printf("BENCH report preview, first page of %d rows laid out and painted (%d pages when shown) vs a bare first "
                    "page of raw rows | %s | %.1f | %.1f | %.2f | <= %.1f x: %s\n",
                    shown.master.rowCount, shownPages, qPrintable(engine), first, bareFirst, first / bareFirst, Goal,
                    first <= Goal * bareFirst ? "holds" : "FAILS");
    }
    ReportEngine::setPreviewHook(nullptr);
    return 0;
}
