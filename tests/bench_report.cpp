// Laying out and rendering to PDF a 100,000-row list and a 500-line bill, against painting the same
// text cells and lines with a bare QPainter loop. Not a test: tools/bench.sh runs it and prints
// "BENCH <work> | none | <program ms> | <bare ms> | <ratio> | <goal ratio>" (no database involved).
#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportPainter.h"
#include "ReportTemplate.h"

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

namespace {
const double Goal = 2.0;
const double PtPerMm = 72.0 / 25.4;

struct Run
{
    double ms = 0;
    int pages = 0;
};

// The median of interleaved rounds: the best of them would hide a side that is often slow.
double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double timed(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

ReportColumn column(const QString &caption, int decimals = -1)
{
    ReportColumn c;
    c.caption = caption;
    c.field = caption;
    c.decimals = decimals;
    return c;
}

// Texts as a window's model would hand them over.
QVariant listValue(int r, int c)
{
    switch (c) {
    case 0: return QStringLiteral("P%1").arg(r + 1, 7, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("物品名称%1").arg(r + 1);
    case 2: return QStringLiteral("型号-%1").arg(r % 97);
    case 3: return QStringLiteral("品牌%1").arg(r % 13);
    case 4: return QStringLiteral("个");
    default: return 10.0 + (r % 1000) / 4.0;
    }
}

QVariant lineValue(int r, int c)
{
    switch (c) {
    case 0: return QStringLiteral("SP%1").arg(r + 1, 5, 10, QLatin1Char('0'));
    case 1: return QStringLiteral("不锈钢螺丝%1号").arg(r + 1);
    case 2: return QStringLiteral("M6x%1").arg(10 + r % 50);
    case 3: return QStringLiteral("固得");
    case 4: return QStringLiteral("盒");
    case 5: return 2.0;
    case 6: return 1.5;
    case 7: return 3.0;
    default: return QString();
    }
}

struct Bare
{
    QFont font, bold;
    QPen pen;
    double s = 1; // device pixels per point
};

Bare bareSetup(QPdfWriter &pdf, const QSizeF &pagePt, bool landscape)
{
    pdf.setResolution(600);
    const QSizeF portrait = landscape ? pagePt.transposed() : pagePt;
    pdf.setPageLayout(QPageLayout(QPageSize(portrait, QPageSize::Point, QString(), QPageSize::ExactMatch),
                                  landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF()));
    Bare b;
    b.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    b.font.setPointSizeF(10);
    b.bold = b.font;
    b.bold.setBold(true);
    b.s = pdf.resolution() / 72.0;
    b.pen = QPen(Qt::black, 0.6 * b.s);
    return b;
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

void report(const QString &work, int pages, double program, double bare)
{
    std::printf("BENCH %s (%d pages, %.2f ms/page, bare %.2f ms/page) | none | %.1f | %.1f | %.2f | %.1f\n",
                qPrintable(work), pages, program / pages, bare / pages, program, bare, program / bare, Goal);
    std::fflush(stdout);
}

Run benchList(const QString &dir, int rows, bool bare)
{
    const QStringList captions = {QStringLiteral("物品编码"), QStringLiteral("物品名称"), QStringLiteral("规格型号"),
                                  QStringLiteral("物品品牌"), QStringLiteral("单位"), QStringLiteral("默认售价")};
    QVector<ReportEngine::ListColumn> cols;
    for (int i = 0; i < captions.size(); ++i)
        cols.append({captions[i], i == 1 ? 160 : 80, i == 5 ? Qt::AlignRight : Qt::AlignLeft,
                     i == 5 ? QStringLiteral("0.00") : QString()});
    ReportModel::Template t;
    QString error;
    ReportModel::fromXml(ReportEngine::defaultListTemplate(QStringLiteral("物品信息"), cols), &t, &error);
    ReportData data;
    data.variables = {{"单位名称", "Norvale软件"}, {"操作员", "王小明"}};
    data.master.alias = QStringLiteral("报表字段");
    for (const QString &c : captions)
        data.master.columns.append(column(c, c == captions.last() ? 2 : -1));
    data.master.rowCount = rows;
    data.master.value = listValue;

    int pages = 0;
    const auto programSide = [&] { return timed([&] {
            const ReportLayout::Document doc = ReportLayout::layout(t, data);
            pages = doc.pages.size();
            ReportPainter::writePdf(doc, dir + QStringLiteral("/list.pdf"));
        }); };
    const auto bareSide = [&] { return timed([&] {
            // The same cells by hand: title, header line, captions, rows, page numbers.
            QPdfWriter pdf(dir + QStringLiteral("/bare-list.pdf"));
            const QSizeF page(t.pageWidth() * PtPerMm, t.pageHeight() * PtPerMm);
            const Bare b = bareSetup(pdf, page, t.page.landscape);
            QPainter p(&pdf);
            p.setPen(b.pen);
            QVector<double> widths;
            for (double w : t.columns)
                widths << w * PtPerMm;
            const double left = t.page.left * PtPerMm, top = t.page.top * PtPerMm, rowH = 6 * PtPerMm;
            const double bottom = (t.pageHeight() - t.page.bottom - 7) * PtPerMm;
            const QVector<int> captionFlags(widths.size(), Qt::AlignCenter);
            QVector<int> flags(widths.size(), Qt::AlignLeft | Qt::AlignVCenter);
            flags.last() = Qt::AlignRight | Qt::AlignVCenter;
            const double total = t.printableWidth() * PtPerMm;
            int r = 0, pageNo = 0;
            const int perPage = int((bottom - top - 25 * PtPerMm) / rowH);
            const int count = (rows + perPage - 1) / perPage;
            while (r < rows) {
                if (pageNo++ > 0)
                    pdf.newPage();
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
                           Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("操作员：王小明"));
                p.drawText(QRectF((left + total * 3 / 4) * b.s, y * b.s, total / 4 * b.s, 7 * PtPerMm * b.s),
                           Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("打印日期：") + QDate::currentDate().toString(Qt::ISODate));
                y += 7 * PtPerMm;
                p.setFont(b.bold);
                bareRow(p, b, left, y, 7 * PtPerMm, widths, captions, captionFlags);
                y += 7 * PtPerMm;
                p.setFont(b.font);
                for (; r < rows && y + rowH <= bottom; ++r, y += rowH) {
                    QStringList texts;
                    for (int c = 0; c < widths.size(); ++c) {
                        const QVariant v = listValue(r, c);
                        texts << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
                    }
                    bareRow(p, b, left, y, rowH, widths, texts, flags);
                }
                p.drawText(QRectF(left * b.s, bottom * b.s, total * b.s, 7 * PtPerMm * b.s), Qt::AlignCenter,
                           QStringLiteral("第%1页 共%2页").arg(pageNo).arg(count));
            }
        }); };
    return Run{bare ? bareSide() : programSide(), pages};
}

Run benchBill(const QString &dir, int lines, bool bare)
{
    ReportModel::Template t;
    QString error;
    ReportModel::fromXml(ReportEngine::defaultBillTemplate(), &t, &error);
    const QStringList captions = {QStringLiteral("物品编码"), QStringLiteral("物品名称"), QStringLiteral("规格型号"),
                                  QStringLiteral("物品品牌"), QStringLiteral("单位"),     QStringLiteral("数量"),
                                  QStringLiteral("单价"),     QStringLiteral("金额"),     QStringLiteral("备注")};
    ReportData data;
    data.variables = {{"单位名称", "Norvale软件"}, {"单位地址", "南京市鼓楼区汉中路1号"}, {"单位电话", "02588886666"},
                      {"单位传真", "02588887777"}, {"操作员", "王小明"}};
    data.master.alias = QStringLiteral("报表字段");
    const QStringList head = {QStringLiteral("单据编号"), QStringLiteral("开单日期"), QStringLiteral("开单员"), QStringLiteral("经办人"),
                              QStringLiteral("客户名称"), QStringLiteral("联系人"), QStringLiteral("联系电话"), QStringLiteral("客户地址"),
                              QStringLiteral("结款方式"), QStringLiteral("总金额"), QStringLiteral("优惠金额"), QStringLiteral("应收金额"),
                              QStringLiteral("主备注")};
    for (const QString &c : head)
        data.master.columns.append(column(c, c.contains(QStringLiteral("金额")) ? 2 : -1));
    data.master.rowCount = 1;
    const QVariantList headValues = {"LS20261213001", QDate(2026, 12, 13), "王小明", "李四", "城东五金批发部", "张三", "13800138000",
                                     "江苏省南京市玄武区中山路100号", "月结", 1500.0, 0.0, 1500.0, "下午送到"};
    data.master.value = [headValues](int, int c) { return headValues[c]; };
    data.detail.alias = QStringLiteral("明细字段");
    for (int i = 0; i < captions.size(); ++i)
        data.detail.columns.append(column(captions[i], i >= 5 && i <= 7 ? 2 : -1));
    data.detail.rowCount = lines;
    data.detail.value = lineValue;

    int pages = 0;
    const auto programSide = [&] { return timed([&] {
            const ReportLayout::Document doc = ReportLayout::layout(t, data);
            pages = doc.pages.size();
            ReportPainter::writePdf(doc, dir + QStringLiteral("/bill.pdf"));
        }); };
    const auto bareSide = [&] { return timed([&] {
            QPdfWriter pdf(dir + QStringLiteral("/bare-bill.pdf"));
            const QSizeF page(t.pageWidth() * PtPerMm, t.pageHeight() * PtPerMm);
            const Bare b = bareSetup(pdf, page, false);
            QPainter p(&pdf);
            p.setPen(b.pen);
            QVector<double> widths;
            for (double w : t.columns)
                widths << w * PtPerMm;
            const double left = t.page.left * PtPerMm, top = t.page.top * PtPerMm, rowH = 6.5 * PtPerMm;
            const double bottom = (t.pageHeight() - t.page.bottom - 7) * PtPerMm, total = t.printableWidth() * PtPerMm;
            const QVector<int> captionFlags(widths.size(), Qt::AlignCenter);
            QVector<int> flags(widths.size(), Qt::AlignLeft | Qt::AlignVCenter);
            flags[5] = flags[6] = flags[7] = Qt::AlignRight | Qt::AlignVCenter;
            auto line = [&](double y, double h, const QString &text, const QFont &f, int align) {
                p.setFont(f);
                p.drawText(QRectF(left * b.s, y * b.s, total * b.s, h * PtPerMm * b.s), align, text);
                return y + h * PtPerMm;
            };
            int r = 0, pageNo = 0;
            while (r < lines) {
                if (pageNo++ > 0)
                    pdf.newPage();
                double y = line(top, 9, QStringLiteral("Norvale软件"), b.bold, Qt::AlignCenter);
                y = line(y, 5.5, QStringLiteral("地址：南京市鼓楼区汉中路1号    电话：02588886666    传真：02588887777"), b.font, Qt::AlignCenter);
                y = line(y, 10, QStringLiteral("零售出库单"), b.bold, Qt::AlignCenter);
                y = line(y, 6.5, QStringLiteral("单据编号：LS20261213001  开单日期：2026-12-13  结款方式：月结"), b.font, Qt::AlignLeft);
                if (pageNo == 1) {
                    y = line(y, 6.5, QStringLiteral("客户名称：城东五金批发部 联系人：张三 联系电话：13800138000"), b.font, Qt::AlignLeft);
                    y = line(y, 6.5, QStringLiteral("客户地址：江苏省南京市玄武区中山路100号"), b.font, Qt::AlignLeft);
                }
                p.setFont(b.bold);
                bareRow(p, b, left, y, 7 * PtPerMm, widths, captions, captionFlags);
                y += 7 * PtPerMm;
                p.setFont(b.font);
                for (; r < lines && y + rowH <= bottom; ++r, y += rowH) {
                    QStringList texts;
                    for (int c = 0; c < widths.size(); ++c) {
                        const QVariant v = lineValue(r, c);
                        texts << (v.typeId() == QMetaType::Double ? QString::number(v.toDouble(), 'f', 2) : v.toString());
                    }
                    bareRow(p, b, left, y, rowH, widths, texts, flags);
                }
                line(bottom, 7, QStringLiteral("第%1页").arg(pageNo), b.font, Qt::AlignCenter);
            }
        }); };
    return Run{bare ? bareSide() : programSide(), pages};
}

// One side of one work, in a process of its own: a PDF writer's speed depends much on the heap it
// finds, and one side must not leave the other a heap grown and freed already.
Run spawn(const QString &work, bool bare, int count)
{
    QProcess p;
    p.start(QCoreApplication::applicationFilePath(),
            {QStringLiteral("--one"), work, bare ? QStringLiteral("bare") : QStringLiteral("program"), QString::number(count)});
    p.waitForFinished(-1);
    const QList<QByteArray> out = p.readAllStandardOutput().trimmed().split(' ');
    if (out.size() != 3 || out[0] != "RUN") {
        std::fprintf(stderr, "%s %s failed\n", qPrintable(work), bare ? "bare" : "program");
        std::exit(1);
    }
    return Run{out[1].toDouble(), out[2].toInt()};
}

void measure(const QString &work, int count, int rounds, const QString &label)
{
    QList<double> program, bare;
    int pages = 0;
    for (int round = 0; round < rounds; ++round) {
        // Each side first in every other round.
        const Run a = spawn(work, round % 2 == 1, count);
        const Run b = spawn(work, round % 2 == 0, count);
        const Run &p = round % 2 == 0 ? a : b;
        program << p.ms;
        bare << (round % 2 == 0 ? b : a).ms;
        pages = p.pages;
    }
    report(label, pages, median(program), median(bare));
}
} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    if (argc == 5 && QByteArray(argv[1]) == "--one") {
        QTemporaryDir dir;
        const bool bare = QByteArray(argv[3]) == "bare";
        const int count = QByteArray(argv[4]).toInt();
        const Run r = QByteArray(argv[2]) == "list" ? benchList(dir.path(), count, bare) : benchBill(dir.path(), count, bare);
        std::printf("RUN %.3f %d\n", r.ms, r.pages);
        return 0;
    }
    const int rows = argc > 1 && QByteArray(argv[1]).toInt() > 0 ? QByteArray(argv[1]).toInt() : 100000;
    measure(QStringLiteral("list"), rows, 3, QStringLiteral("report list %1 rows to PDF").arg(rows));
    measure(QStringLiteral("bill"), 500, 5, QStringLiteral("report bill 500 lines to PDF"));

    // The preview shows its first page before the last is laid out: time to the first page.
    ReportModel::Template t;
    QString error;
    ReportModel::fromXml(ReportEngine::defaultListTemplate(QStringLiteral("物品信息"), {{QStringLiteral("物品编码"), 80, Qt::AlignLeft, QString()}}),
                         &t, &error);
    ReportData data;
    data.master.alias = QStringLiteral("报表字段");
    data.master.columns = {column(QStringLiteral("物品编码"))};
    data.master.rowCount = rows;
    data.master.value = listValue;
    QElapsedTimer timer;
    timer.start();
    ReportLayout::Layouter layouter(t, data);
    layouter.step(400);
    const double first = timer.nsecsElapsed() / 1e6;
    layouter.run();
    const double all = timer.nsecsElapsed() / 1e6;
    // The goal: the first page is on screen long before the last one is laid out.
    std::printf("BENCH report preview, first page of %d rows (bare: all %d pages laid out) | none | %.1f | %.1f | %.3f | 1.0\n",
                rows, int(layouter.document().pages.size()), first, all, first / all);
    return 0;
}
