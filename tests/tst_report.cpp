// The report engine without a database: template file, layouter, painter (PDF), preview, designer.
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportFit.h"
#include "ReportLayout.h"
#include "ReportPainter.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPrinter>
#include <QPushButton>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

using namespace ReportModel;
using ReportLayout::Document;

Q_DECLARE_METATYPE(QVector<ReportFit::Cell>)

namespace {
// A band over a table held in memory, as a window hands over its rows.
struct Table
{
    QVector<ReportColumn> columns;
    QVector<QVector<QVariant>> rows;

    ReportBand band(const QString &alias) const
    {
        ReportBand b;
        b.alias = alias;
        b.columns = columns;
        b.rowCount = rows.size();
        const auto data = rows;
        b.value = [data](int r, int c) { return data[r][c]; };
        return b;
    }
};

ReportColumn col(const QString &field, const QString &caption, int decimals = -1)
{
    ReportColumn c;
    c.field = field;
    c.caption = caption;
    c.decimals = decimals;
    return c;
}

const QString Company = QStringLiteral("O'Brien \"诺华\" [PAGE] (1+2)*3 [报表字段.单据编号]");

// The bill window's data: header "报表字段" and lines "明细字段" with their captions.
ReportData billData(int lines, const QString &company = Company)
{
    Table head;
    head.columns = {col("autoid", ""), col("BillNo", "单据编号"), col("dtDate", "开单日期"), col("OptName", "开单员"),
                    col("Handler", "经办人"), col("CusName", "客户名称"), col("ConName", "联系人"), col("Phone", "联系电话"),
                    col("Address", "客户地址"), col("fkfs", "结款方式"), col("InvoiceNo", "发票号"), col("zje", "总金额", 2),
                    col("yhe", "优惠金额", 2), col("fkje", "应收金额", 2), col("memo", "主备注"), col("PrintNum", "打印次数")};
    head.rows = {{1, "LS20261213001", QDate(2026, 12, 13), "王小明", "李四", "城东五金[批发]部", "张三", "13800138000",
                  "江苏省南京市玄武区中山路100号", "月结", "", 1234.5, 0.5, 1234.0, "下午送到\"后门\"", 0}};
    Table lines_;
    lines_.columns = {col("autoid", ""), col("BillNo", ""), col("spcode", "物品编码"), col("spname", "物品名称"),
                      col("spxh", "规格型号"), col("sppp", "物品品牌"), col("spdw", "单位"), col("sl", "数量", 2),
                      col("dj", "单价", 2), col("je", "金额", 2), col("memo", "备注")};
    for (int i = 0; i < lines; ++i)
        lines_.rows.append({i + 1, "LS20261213001", QStringLiteral("SP%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                            QStringLiteral("不锈钢螺丝%1号").arg(i + 1), "M6x20", "固得", "盒", 2.0, 0.1, 0.2, QString()});
    ReportData d;
    d.variables = {{"单位名称", company}, {"单位地址", "南京市鼓楼区汉中路1号"}, {"单位电话", "02588886666"},
                   {"单位传真", "02588887777"}, {"操作员", "王小明"}, {"Author", "Norvale"}};
    d.master = head.band(QStringLiteral("报表字段"));
    d.detail = lines_.band(QStringLiteral("明细字段"));
    return d;
}

ReportData listData(int rows)
{
    ReportData d;
    d.variables = {{"单位名称", Company}, {"操作员", "王小明"}};
    d.master.alias = QStringLiteral("报表字段");
    d.master.columns = {col("code", "员工编号"), col("name", "员工姓名"), col("phone", "电话"), col("pay", "工资", 2)};
    d.master.rowCount = rows;
    d.master.value = [](int r, int c) -> QVariant {
        switch (c) {
        case 0: return QStringLiteral("E%1").arg(r + 1, 6, 10, QLatin1Char('0'));
        case 1: return QStringLiteral("员工%1").arg(r + 1);
        case 2: return QStringLiteral("1390000%1").arg(r % 10000, 4, 10, QLatin1Char('0'));
        default: return 1000.25 + r;
        }
    };
    return d;
}

QByteArray listTemplate()
{
    return ReportEngine::defaultListTemplate(QStringLiteral("员工信息"),
                                             {{QStringLiteral("员工编号"), 80, Qt::AlignLeft, QString()},
                                              {QStringLiteral("员工姓名"), 100, Qt::AlignLeft, QString()},
                                              {QStringLiteral("电话"), 100, Qt::AlignLeft, QString()},
                                              {QStringLiteral("工资"), 80, Qt::AlignRight, QStringLiteral("#,##0.00")}});
}

Template parse(const QByteArray &xml)
{
    Template t;
    QString error;
    if (!fromXml(xml, &t, &error))
        qFatal("template not read: %s", qPrintable(error));
    return t;
}

// A template of one band with one row of cells.
Template oneRow(BandType type, const QVector<double> &columns, const QVector<Cell> &cells)
{
    Template t;
    t.columns = columns;
    Row r;
    r.cells = cells;
    t.ensureBand(type).rows = {r};
    return t;
}

Cell textCell(int column, const QString &text)
{
    Cell c;
    c.column = column;
    c.text = text;
    return c;
}

// The y of the first item on a page whose text is `text`; -1 when none.
double yOf(const Document &doc, int page, const QString &text)
{
    for (const ReportLayout::Item &it : doc.pages[page].items)
        if (doc.text(it, page) == text)
            return it.rect.top();
    return -1;
}

ReportFit::Cell fitCell(int column, int span, bool wrap, const QStringList &texts, bool bold = false)
{
    ReportFit::Cell c;
    c.column = column;
    c.span = span;
    c.wrap = wrap;
    c.texts = texts;
    c.font = QFont(QStringLiteral("WenQuanYi Micro Hei"));
    c.font.setPointSizeF(10);
    c.font.setBold(bold);
    return c;
}

QString pdfText(const QString &pdf)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing: run tools/install-deps.sh>");
    QProcess p;
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class tst_Report : public QObject
{
    Q_OBJECT
private slots:
    void cleanup()
    {
        ReportEngine::setPreviewHook(nullptr);
        ReportEngine::setDesignHook(nullptr);
        ReportEngine::setMessageHook(nullptr);
    }

    void roundTrip()
    {
        Template t;
        t.name = QStringLiteral("测试<&>\"'");
        t.page.size = QStringLiteral("Custom");
        t.page.width = 241;
        t.page.height = 140;
        t.page.landscape = true;
        t.page.left = 5.5;
        t.columns = {20, 30.25, 40};
        Cell c;
        c.column = 1;
        c.span = 2;
        c.text = QStringLiteral("电话:[单位电话] <b>&amp; \"x\" [SUM(明细字段.金额)]");
        c.align = HAlign::Right;
        c.valign = VAlign::Bottom;
        c.fontFamily = QStringLiteral("WenQuanYi Micro Hei");
        c.fontSize = 10.5;
        c.bold = true;
        c.borders = BorderLeft | BorderBottom;
        c.format = QStringLiteral("#,##0.00");
        c.wrap = true;
        Row r;
        r.height = 7.5;
        r.cells = {c};
        t.ensureBand(BandType::Summary).rows = {r};
        t.ensureBand(BandType::Title).rows = {Row()};
        const QByteArray xml = toXml(t);
        const Template back = parse(xml);
        QCOMPARE(toXml(back), xml);
        QCOMPARE(back.name, t.name);
        QCOMPARE(back.bands.size(), 2);
        QCOMPARE(back.bands[0].type, BandType::Title); // kept in print order
        const Cell &b = back.band(BandType::Summary)->rows[0].cells[0];
        QCOMPARE(b.text, c.text);
        QCOMPARE(b.span, 2);
        QCOMPARE(b.fontSize, 10.5);
        QCOMPARE(b.borders, c.borders);
        QVERIFY(b.bold && b.wrap && b.align == HAlign::Right && b.valign == VAlign::Bottom);
        QCOMPARE(back.page.landscape, true);
        QCOMPARE(back.columns, t.columns);

        // The default templates are files the reader takes and writes back unchanged.
        for (const QByteArray &x : {ReportEngine::defaultBillTemplate(), listTemplate()})
            QCOMPARE(toXml(parse(x)), x);

        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("a.rmf"));
        QString error;
        QVERIFY(writeFile(path, t, &error));
        Template fromFile;
        QVERIFY2(readFile(path, &fromFile, &error), qPrintable(error));
        QCOMPARE(toXml(fromFile), xml);
    }

    void refused_data()
    {
        QTest::addColumn<QByteArray>("xml");
        QTest::addColumn<QString>("reason");
        const QByteArray good = listTemplate();
        auto changed = [&good](const char *from, const char *to) { return QByteArray(good).replace(from, to); };
        QTest::newRow("DTD with an entity") << changed("<nvkd-report", "<!DOCTYPE nvkd-report [<!ENTITY x \"boom\">]>\n<nvkd-report")
                                            << QStringLiteral("DTD");
        QTest::newRow("undeclared entity") << changed("员工信息</cell>", "&x;</cell>") << QStringLiteral("文件格式错误");
        QTest::newRow("external DTD") << changed("<nvkd-report", "<!DOCTYPE nvkd-report SYSTEM \"file:///etc/passwd\">\n<nvkd-report")
                                      << QStringLiteral("DTD");
        QTest::newRow("oversized") << QByteArray(MaxFileSize + 1, ' ') << QStringLiteral("超过 4 MB");
        QTest::newRow("foreign XML") << QByteArray("<?xml version=\"1.0\"?><html><body>x</body></html>")
                                     << QStringLiteral("不是本系统的报表模板文件");
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x01garbage", 14) << QStringLiteral("不是本系统的报表模板文件");
        QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("不是本系统的报表模板文件");
        QTest::newRow("blanks only") << QByteArray(" \n\t") << QStringLiteral("文件是空的");
        QTest::newRow("truncated") << good.left(good.size() / 2) << QStringLiteral("文件格式错误");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("文件是空的");
        QTest::newRow("cell beyond the columns") << changed("col=\"3\"", "col=\"9\"") << QStringLiteral("超出了模板的 4 列");
        QTest::newRow("newer format") << changed("version=\"1\"", "version=\"7\"") << QStringLiteral("较新版本");
        QTest::newRow("margins beyond the paper") << changed("left=\"12\"", "left=\"199\"") << QStringLiteral("页边距");
    }

    void refused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        Template t;
        QString error;
        QVERIFY(!fromXml(xml, &t, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));

        // The engine answers such a file with a message, shows no preview and renders no PDF.
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("bad.rmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        QStringList messages;
        bool shown = false;
        ReportEngine::setMessageHook([&](QWidget *, const QString &text) { messages << text; });
        ReportEngine::setPreviewHook([&](const QString &, const ReportData &) { shown = true; });
        QString engineError;
        QVERIFY(!ReportEngine::preview(nullptr, path, listData(3), &engineError));
        QVERIFY(!shown);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("对不起,报表文件〔bad.rmf〕无法读取")), qPrintable(messages[0]));
        QVERIFY(messages[0].contains(reason));
        QCOMPARE(engineError, messages[0]);
        QVERIFY(!ReportEngine::renderPdf(path, listData(3), dir.filePath(QStringLiteral("x.pdf")), &engineError));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }

    void previewHook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.rmf"));
        QVERIFY(writeFile(path, parse(listTemplate()), nullptr));
        QString seen;
        int rows = -1;
        ReportEngine::setPreviewHook([&](const QString &p, const ReportData &d) {
            seen = p;
            rows = d.master.rowCount;
        });
        QVERIFY(ReportEngine::preview(nullptr, path, listData(7)));
        QCOMPARE(seen, path);
        QCOMPARE(rows, 7);
        QStringList messages;
        ReportEngine::setMessageHook([&](QWidget *, const QString &text) { messages << text; });
        QVERIFY(!ReportEngine::preview(nullptr, dir.filePath(QStringLiteral("none.rmf")), listData(7)));
        QCOMPARE(messages, QStringList{QStringLiteral("对不起,报表文件〔none.rmf〕无法读取:\n文件不存在")});
    }

    // Column widths from the texts: one-line texts whole, wrapping texts down to their widest
    // piece, landscape only when the columns need it, the printable width always filled.
    void fitColumns_data()
    {
        QTest::addColumn<QVector<ReportFit::Cell>>("cells");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<bool>("fits"); // every text fits its columns (else all are narrowed alike)
        QTest::addColumn<double>("scale"); // of the type
        const QString id = QStringLiteral("32010219851231123X"), account = QStringLiteral("6222021234567890123");
        const QString name = QStringLiteral("南京市玄武区城东五金机电设备批发有限责任公司（江苏省南京市玄武区中山路100号金鹰国际商城写字楼28层）");
        QTest::newRow("short columns: portrait, filled")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {"E000001"}), fitCell(1, 1, true, {"张三"}),
                                        fitCell(2, 1, false, {"1234.50", "99.00"})}
            << 3 << false << true << 1.0;
        QVector<ReportFit::Cell> wide;
        for (int i = 0; i < 6; ++i)
            wide << fitCell(i, 1, false, {i % 2 ? id : account, "025-88886666-8001"});
        QTest::newRow("IDs and accounts: landscape") << wide << 6 << true << true << 1.0;
        QVector<ReportFit::Cell> wider;
        for (int i = 0; i < 8; ++i)
            wider << fitCell(i, 1, false, {account});
        QTest::newRow("wider than landscape: smaller type") << wider << 8 << true << true << 0.8;
        QTest::newRow("a long name wraps, numbers stay whole")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {id}), fitCell(1, 1, true, {name, "短名"}),
                                        fitCell(2, 1, false, {"99999999.99"}), fitCell(3, 1, false, {"1000000.00"}),
                                        fitCell(1, 1, true, {QStringLiteral("物品名称")}, true)}
            << 4 << false << true << 1.0;
        QTest::newRow("a long word is never split")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {id, account}), fitCell(1, 1, true, {name + QStringLiteral(" Supercalifragilisticexpialidocious-Wholesale")}),
                                        fitCell(2, 1, false, {account}), fitCell(3, 1, false, {account}),
                                        fitCell(4, 1, false, {account})}
            << 5 << true << true << 1.0;
        QTest::newRow("a text over columns widens them")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {"1"}), fitCell(1, 1, false, {"2"}), fitCell(2, 1, true, {name}),
                                        fitCell(0, 2, false, {QStringLiteral("应收金额：99999999.99")}, true)}
            << 3 << false << true << 1.0;
        QVector<ReportFit::Cell> tooMany;
        for (int i = 0; i < 16; ++i)
            tooMany << fitCell(i, 1, false, {account});
        QTest::newRow("more than the paper holds: all narrowed alike") << tooMany << 16 << true << false << 0.7;
        QTest::newRow("no texts") << QVector<ReportFit::Cell>{} << 2 << false << true << 1.0;
    }

    void fitColumns()
    {
        QFETCH(QVector<ReportFit::Cell>, cells);
        QFETCH(int, columns);
        QFETCH(bool, landscape);
        QFETCH(bool, fits);
        QFETCH(double, scale);
        Page page; // A4, 12 mm at the sides
        page.left = page.right = 12;
        const ReportFit::Widths w = ReportFit::fit(cells, columns, page);
        QCOMPARE(w.landscape, landscape);
        QCOMPARE(w.fontScale, scale);
        QCOMPARE(w.fits, fits);
        QCOMPARE(w.columns.size(), columns);
        double total = 0;
        for (double c : w.columns) {
            QVERIFY(c > 0);
            total += c;
        }
        QVERIFY2(qAbs(total - (landscape ? 273 : 186)) < 0.01, qPrintable(QString::number(total)));

        QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(qRound(72 / 0.0254));
        device.setDotsPerMeterY(qRound(72 / 0.0254));
        bool allFit = true;
        for (const ReportFit::Cell &c : cells) {
            double mm = 0;
            for (int i = c.column; i < c.column + c.span; ++i)
                mm += w.columns[i];
            const double room = mm * 72 / 25.4 - 2 * ReportLayout::CellPadX;
            QFont font = c.font;
            font.setPointSizeF(font.pointSizeF() * scale);
            const QFontMetricsF metrics(font, &device);
            for (const QString &s : c.texts) {
                const double need = c.wrap ? metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, s).width()
                                           : metrics.horizontalAdvance(s);
                allFit = allFit && need <= room;
                if (fits)
                    QVERIFY2(need <= room, qPrintable(QStringLiteral("%1: %2 of %3 pt").arg(s).arg(need).arg(room)));
            }
        }
        QCOMPARE(allFit, fits);
        if (QTest::currentDataTag() == QLatin1String("a long name wraps, numbers stay whole")) // the name gave way
            QVERIFY(QFontMetricsF(cells[1].font, &device).horizontalAdvance(cells[1].texts[0])
                    > w.columns[1] * 72 / 25.4 - 2 * ReportLayout::CellPadX);
        if (QTest::currentDataTag() == QLatin1String("more than the paper holds: all narrowed alike"))
            QVERIFY(qAbs(w.columns.first() - w.columns.last()) < 0.01);
    }

    // Only a template as the program made it follows the rows; a designed one keeps its widths.
    void fitProgramMadeOnly()
    {
        const Template made = parse(listTemplate());
        QVERIFY(isProgramMade(made));
        QVERIFY(isProgramMade(parse(ReportEngine::defaultBillTemplate())));
        ReportData data = listData(3);
        const QString longPhone = QStringLiteral("025-88886666-8001 / 139-1234-5678 / 139-8765-4321");
        data.master.value = [longPhone](int r, int c) -> QVariant {
            return c == 2 ? QVariant(longPhone) : c == 3 ? QVariant(99999999.99) : QVariant(QStringLiteral("E%1").arg(r));
        };

        QTemporaryDir dir;
        const auto printed = [&](const QByteArray &bytes) {
            const QString path = dir.filePath(QStringLiteral("t.rmf"));
            QFile f(path);
            if (f.open(QIODevice::WriteOnly))
                f.write(bytes);
            f.close();
            Template t;
            QString error;
            if (!ReportEngine::readForPrint(path, data, &t, &error))
                qFatal("%s", qPrintable(error));
            return t;
        };
        const Template fitted = printed(listTemplate());
        QVERIFY(fitted.columns != made.columns);
        QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(qRound(72 / 0.0254));
        device.setDotsPerMeterY(qRound(72 / 0.0254));
        QFont font(made.fontFamily);
        font.setPointSizeF(made.fontSize);
        QVERIFY(QFontMetricsF(font, &device).horizontalAdvance(longPhone)
                <= fitted.columns[2] * 72 / 25.4 - 2 * ReportLayout::CellPadX);

        // Changed in the designer (saved from it), or by hand: printed as it stands.
        Template designed = made;
        designed.band(BandType::Title)->rows[0].cells[0].text = QStringLiteral("员工名单");
        QString error;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("d.rmf")), designed, &error));
        QFile saved(dir.filePath(QStringLiteral("d.rmf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const Template keep = printed(saved.readAll());
        QVERIFY(!isProgramMade(keep));
        QCOMPARE(keep.columns, made.columns);
        QCOMPARE(keep.page.landscape, made.page.landscape);
        const Template byHand = printed(QByteArray(listTemplate()).replace("员工信息</cell>", "员工名单</cell>"));
        QCOMPARE(byHand.columns, made.columns);
        Template widened = made;
        widened.columns[0] += 5;
        QCOMPARE(printed(toXml(widened)).columns, widened.columns);
    }

    // A long list: the headers on every page, rows in order across pages, page numbers and count.
    void listPages()
    {
        const int rows = 120;
        const Document doc = ReportLayout::layout(parse(listTemplate()), listData(rows), QDate(2026, 12, 13));
        QVERIFY(doc.complete);
        QVERIFY(doc.pages.size() >= 3);
        const int pages = doc.pages.size();
        int next = 1;
        for (int p = 0; p < pages; ++p) {
            const QStringList texts = doc.pageTexts(p);
            QCOMPARE(texts.contains(QStringLiteral("员工信息")), p == 0); // the title once
            QVERIFY(texts.contains(QStringLiteral("单位名称：") + Company));
            QVERIFY(texts.contains(QStringLiteral("打印日期：2026-12-13")));
            const double caption = yOf(doc, p, QStringLiteral("员工姓名"));
            QVERIFY2(caption > 0, "column header on every page");
            QCOMPARE(texts.last(), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
            // Rows continue where the previous page stopped, under the column header.
            const int first = next;
            while (texts.contains(QStringLiteral("员工%1").arg(next)))
                ++next;
            QVERIFY2(next > first, "every page holds rows");
            QVERIFY(yOf(doc, p, QStringLiteral("员工%1").arg(first)) > caption);
            QVERIFY(texts.contains(QLocale(QLocale::English).toString(1000.25 + first - 1, 'f', 2)));
            // Nothing is laid out below the paper's printable height.
            for (const ReportLayout::Item &it : doc.pages[p].items)
                QVERIFY(it.rect.bottom() <= doc.pageSize.height() - 10 * 72 / 25.4 + 0.01);
        }
        QCOMPARE(next, rows + 1);
    }

    // A bill: the header, its lines under it (the line header again on every page), the footer with
    // the sums after the last line, then the signatures.
    void billPages()
    {
        const int lines = 60;
        const Document doc = ReportLayout::layout(parse(ReportEngine::defaultBillTemplate()), billData(lines), QDate(2026, 12, 13));
        QVERIFY(doc.pages.size() >= 2);
        const int last = doc.pages.size() - 1;
        for (int p = 0; p <= last; ++p) {
            const QStringList texts = doc.pageTexts(p);
            QVERIFY(texts.contains(Company)); // verbatim: quotes, brackets and digits as stored
            QVERIFY(texts.contains(QStringLiteral("零售出库单")));
            QVERIFY(texts.contains(QStringLiteral("单据编号：LS20261213001")));
            QVERIFY(yOf(doc, p, QStringLiteral("物品名称")) > yOf(doc, p, QStringLiteral("单据编号：LS20261213001")));
            QCOMPARE(texts.last(), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(doc.pages.size()));
        }
        const QStringList first = doc.pageTexts(0);
        QVERIFY(first.contains(QStringLiteral("客户名称：城东五金[批发]部")));
        QVERIFY(first.contains(QStringLiteral("开单日期：2026-12-13")));
        QVERIFY(first.contains(QStringLiteral("地址：南京市鼓楼区汉中路1号    电话：02588886666    传真：02588887777")));
        QVERIFY(yOf(doc, 0, QStringLiteral("SP0001")) > yOf(doc, 0, QStringLiteral("客户名称：城东五金[批发]部")));
        QVERIFY(yOf(doc, 0, QStringLiteral("SP0001")) > yOf(doc, 0, QStringLiteral("物品编码")));
        QVERIFY(!doc.pageTexts(1).contains(QStringLiteral("客户名称：城东五金[批发]部"))); // the header once
        // Every line once, in order; the sums after the last one.
        QStringList codes;
        for (int p = 0; p <= last; ++p)
            for (const QString &s : doc.pageTexts(p))
                if (s.startsWith(QLatin1String("SP")))
                    codes << s;
        QCOMPARE(codes.size(), lines);
        QCOMPARE(codes.last(), QStringLiteral("SP0060"));
        const double total = yOf(doc, last, QStringLiteral("合计"));
        QVERIFY(total > yOf(doc, last, QStringLiteral("SP0060")));
        const QStringList end = doc.pageTexts(last);
        QVERIFY(end.contains(QStringLiteral("120.00"))); // 60 x 2.00 quantities
        QVERIFY(end.contains(QStringLiteral("12.00")));  // 60 x 0.20, added in cents
        QVERIFY(end.contains(QStringLiteral("总金额：1234.50")));
        QVERIFY(end.contains(QStringLiteral("优惠金额：0.50")));
        QVERIFY(end.contains(QStringLiteral("应收金额：1234.00")));
        QVERIFY(end.contains(QStringLiteral("备注：下午送到\"后门\"")));
        QVERIFY(end.contains(QStringLiteral("开单员：王小明")));
        QVERIFY(end.contains(QStringLiteral("经办人：李四")));
        QVERIFY(yOf(doc, last, QStringLiteral("收货人(签字)：")) > total);
    }

    void sums_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");
        QTest::newRow("tenths") << QVariantList{0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.1} << 2 << "0.00" << "1.90" << "10";
        QTest::newRow("texts and whole numbers") << QVariantList{QStringLiteral("19.99"), 0.1, qint64(5), QVariant(), QString()}
                                                 << 2 << "0.00" << "25.09" << "3";
        QTest::newRow("negative, grouped") << QVariantList{-1234567.891, 0.001, 1000000.0} << 3 << "#,##0.00" << "-234,567.89" << "3";
        QTest::newRow("large amounts") << QVariantList{10000000000000.01, 10000000000000.01, 10000000000000.01} << 2 << "0.00"
                                       << "30000000000000.03" << "3";
        QTest::newRow("no format: column decimals") << QVariantList{1.005, 2.0} << 3 << "" << "3.005" << "2";
    }

    void sums()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, decimals);
        QFETCH(QString, format);
        QFETCH(QString, sum);
        QFETCH(QString, count);
        Cell s = textCell(0, QStringLiteral("[SUM(报表字段.金额)]"));
        s.format = format;
        const Template t = oneRow(BandType::Summary, {50, 50},
                                  {s, textCell(1, QStringLiteral("[COUNT(报表字段.金额)]/[COUNT(报表字段)]"))});
        ReportData d;
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("je", "金额", decimals)};
        d.master.rowCount = values.size();
        d.master.value = [values](int row, int) { return values[row]; };
        const Document doc = ReportLayout::layout(t, d);
        QCOMPARE(doc.pageTexts(0), (QStringList{sum, count + QLatin1Char('/') + QString::number(values.size())}));
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("double, format") << QVariant(12.345) << "0.00" << -1 << "12.35";
        QTest::newRow("double, half cent down") << QVariant(-2.5) << "0" << -1 << "-3";
        QTest::newRow("double, column decimals") << QVariant(3.0) << "" << 2 << "3.00";
        QTest::newRow("double, as it stands") << QVariant(0.1 + 0.2) << "" << -1 << "0.3";
        QTest::newRow("grouped") << QVariant(1234567.5) << "#,##0.00" << -1 << "1,234,567.50";
        QTest::newRow("integer") << QVariant(qint64(42)) << "" << -1 << "42";
        QTest::newRow("integer, format") << QVariant(qint64(42)) << "0.00" << -1 << "42.00";
        QTest::newRow("text stays text") << QVariant(QStringLiteral("[DATE] 'x' \"y\"")) << "" << -1 << "[DATE] 'x' \"y\"";
        QTest::newRow("numeric text, format") << QVariant(QStringLiteral("7.1")) << "0.00" << -1 << "7.10";
        QTest::newRow("code with a format stays") << QVariant(QStringLiteral("A-01")) << "0.00" << -1 << "A-01";
        QTest::newRow("date") << QVariant(QDate(2026, 1, 2)) << "" << -1 << "2026-01-02";
        QTest::newRow("date, format") << QVariant(QDate(2026, 1, 2)) << "yyyy年M月d日" << -1 << "2026年1月2日";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))) << "" << -1 << "2026-01-02 03:04:05";
        QTest::newRow("bool") << QVariant(true) << "" << -1 << "是";
        QTest::newRow("null") << QVariant() << "0.00" << 2 << "";
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(ReportLayout::formatValue(value, format, decimals), text);
    }

    // A value put into a cell is never read again as a placeholder; unknown names print as written.
    void placeholders()
    {
        const Template t = oneRow(BandType::MasterData, {180},
                                  {textCell(0, QStringLiteral("[单位名称]|[报表字段.名称]|[未知]|[报表字段.没有]|[|]|[PAGE]/[PAGES]|[DATE]"))});
        ReportData d;
        d.variables = {{"单位名称", QStringLiteral("[PAGES] 'a' \"b\" 123")}};
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("name", "名称")};
        d.master.rowCount = 1;
        d.master.value = [](int, int) { return QVariant(QStringLiteral("[单位名称]")); };
        const Document doc = ReportLayout::layout(t, d, QDate(2026, 5, 6));
        QCOMPARE(doc.pageTexts(0),
                 QStringList{QStringLiteral("[PAGES] 'a' \"b\" 123|[单位名称]|[未知]|[报表字段.没有]|[|]|1/1|2026-05-06")});
    }

    // A wrapped cell makes its row taller and keeps every word; a clipped cell keeps the row's height.
    void wrapAndClip_data()
    {
        QTest::addColumn<bool>("wrap");
        QTest::newRow("wrap") << true;
        QTest::newRow("clip") << false;
    }

    void wrapAndClip()
    {
        QFETCH(bool, wrap);
        Cell longText = textCell(0, QStringLiteral("[报表字段.名称]"));
        longText.wrap = wrap;
        const Template t = oneRow(BandType::MasterData, {30, 30}, {longText, textCell(1, QStringLiteral("x"))});
        const QString text = QStringLiteral("一个很长很长的物品名称 with some words, long enough for three lines or more");
        ReportData d;
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("name", "名称")};
        d.master.rowCount = 2;
        d.master.value = [text](int, int) { return QVariant(text); };
        const Document doc = ReportLayout::layout(t, d);
        const auto &items = doc.pages[0].items;
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].text, text);
        const double nominal = 6 * 72 / 25.4;
        if (wrap) {
            QVERIFY(items[0].rect.height() > 2.5 * nominal);
            QVERIFY(doc.styles[items[0].style].flags & Qt::TextWordWrap);
        } else {
            QCOMPARE(items[0].rect.height(), nominal);
            QVERIFY(!(doc.styles[items[0].style].flags & Qt::TextWordWrap));
        }
        QCOMPARE(items[1].rect.height(), items[0].rect.height()); // the row's cells share its height
        QCOMPARE(items[2].rect.top(), items[0].rect.bottom());
    }

    // The PDF of a bill holds the firm, the bill number and the lines as text.
    void billPdf()
    {
        QTemporaryDir dir;
        const QString rmf = dir.filePath(QStringLiteral("bill.rmf"));
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        QFile f(rmf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(ReportEngine::defaultBillTemplate());
        f.close();
        const ReportData data = billData(3, QStringLiteral("诺华五金 (南京) 有限公司"));
        QString error;
        QVERIFY2(ReportEngine::renderPdf(rmf, data, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        for (const QString &s : {QStringLiteral("诺华五金 (南京) 有限公司"), QStringLiteral("零售出库单"), QStringLiteral("LS20261213001"),
                                 QStringLiteral("城东五金[批发]部"), QStringLiteral("SP0001"), QStringLiteral("不锈钢螺丝3号"),
                                 QStringLiteral("M6x20"), QStringLiteral("0.60"), QStringLiteral("1234.00"), QStringLiteral("第1页 共1页")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) { // for a person to look at
            const QString keep = qEnvironmentVariable("NVKD_REPORT_KEEP");
            QFile::remove(keep + QStringLiteral("/bill.pdf"));
            QFile::copy(pdf, keep + QStringLiteral("/bill.pdf"));
            QVERIFY(ReportEngine::renderPdf(rmf, billData(45), keep + QStringLiteral("/bill45.pdf")));
            QFile list(keep + QStringLiteral("/list.rmf"));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write(listTemplate());
            list.close();
            QVERIFY(ReportEngine::renderPdf(list.fileName(), listData(120), keep + QStringLiteral("/list.pdf")));
        }
    }

    // The printer path prints the range the print dialog asks for.
    void printRange()
    {
        const Document doc = ReportLayout::layout(parse(listTemplate()), listData(120));
        QVERIFY(doc.pages.size() >= 3);
        QTemporaryDir dir;
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath(QStringLiteral("p.pdf")));
        printer.setPageLayout(ReportPainter::pageLayout(doc));
        printer.setFromTo(2, 2);
        ReportPainter::print(&printer, doc);
        const QString text = pdfText(dir.filePath(QStringLiteral("p.pdf")));
        QVERIFY2(text.contains(QStringLiteral("第2页 共%1页").arg(doc.pages.size())), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("第1页")));
        QVERIFY(!text.contains(QStringLiteral("第3页")));
        QVERIFY(!text.contains(QStringLiteral("员工信息"))); // the title is on page 1 only
    }

    // The preview shows its first page while later pages are still being laid out.
    void previewIncremental()
    {
        ReportPreview preview(parse(listTemplate()), listData(6000));
        QCOMPARE(preview.document().pages.size(), 0); // nothing before the window is open
        preview.show();
        QCoreApplication::processEvents(); // one turn of the event loop: one slice
        QVERIFY(!preview.layoutComplete());
        QVERIFY(preview.document().pages.size() >= 2);
        const ReportLayout::Item &footer = preview.document().pages[0].items.last();
        QCOMPARE(preview.document().text(footer, 0), QStringLiteral("第1页 共…页"));
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        const int pages = preview.document().pages.size();
        QVERIFY(pages > 100);
        QCOMPARE(preview.document().text(preview.document().pages[0].items.last(), 0), QStringLiteral("第1页 共%1页").arg(pages));
        preview.findChild<QAction *>(QStringLiteral("act_Next"))->trigger();
        QCOMPARE(preview.currentPage(), 1);
        preview.findChild<QAction *>(QStringLiteral("act_Last"))->trigger();
        QCOMPARE(preview.currentPage(), pages - 1);
        preview.findChild<QAction *>(QStringLiteral("act_First"))->trigger();
        QCOMPARE(preview.currentPage(), 0);
        const double zoom = preview.zoom();
        preview.findChild<QAction *>(QStringLiteral("act_ZoomIn"))->trigger();
        QVERIFY(preview.zoom() > zoom);
        QWidget *page = preview.findChild<QWidget *>(QStringLiteral("pnl_Page"));
        QVERIFY(page->width() > 0);
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP"))
            preview.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/preview.png"));
        preview.findChild<QAction *>(QStringLiteral("act_Close"))->trigger();
        QVERIFY(!preview.isVisible());
    }

    // The designer edits a cell with a picked field and saves a file the reader takes.
    void designer()
    {
        QTemporaryDir dir;
        bool designed = false;
        ReportEngine::setDesignHook([&](const QString &, const ReportData &) { designed = true; });
        ReportEngine::design(nullptr, QString(), billData(1), dir.path());
        QVERIFY(designed);
        ReportEngine::setDesignHook(nullptr);

        ReportDesigner d(ReportDesigner::emptyTemplate(), billData(2), QString(), dir.path());
        auto *file = d.findChild<QLineEdit *>(QStringLiteral("edt_File"));
        QCOMPARE(file->text(), QDir(dir.path()).filePath(QStringLiteral("新报表.rmf")));
        auto *fields = d.findChild<QListWidget *>(QStringLiteral("lst_Fields"));
        QVERIFY(!fields->findItems(QStringLiteral("明细字段.金额"), Qt::MatchExactly).isEmpty());
        QVERIFY(fields->findItems(QStringLiteral("明细字段."), Qt::MatchExactly).isEmpty()); // no caption, not offered
        auto *vars = d.findChild<QListWidget *>(QStringLiteral("lst_Variables"));
        QVERIFY(!vars->findItems(QStringLiteral("单位名称"), Qt::MatchExactly).isEmpty());

        d.selectBand(BandType::MasterData);
        d.selectCell(0, 1);
        auto *text = d.findChild<QLineEdit *>(QStringLiteral("edt_Text"));
        QTest::keyClicks(text, QStringLiteral("KH: "));
        fields->setCurrentItem(fields->findItems(QStringLiteral("报表字段.客户名称"), Qt::MatchExactly).first());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Insert")), Qt::LeftButton);
        d.findChild<QCheckBox *>(QStringLiteral("chk_Bold"))->setChecked(true);
        d.findChild<QCheckBox *>(QStringLiteral("chk_BorderBottom"))->setChecked(true);
        d.selectCell(0, 3);
        fields->setCurrentItem(fields->findItems(QStringLiteral("明细字段.金额"), Qt::MatchExactly).first());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_InsertSum")), Qt::LeftButton);
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("tbl_Band"));
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 3, 0, 5), true);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Merge")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Save")), Qt::LeftButton);

        Template saved;
        QString error;
        QVERIFY2(readFile(file->text(), &saved, &error), qPrintable(error));
        const QVector<Cell> cells = saved.band(BandType::MasterData)->rows[0].cells;
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].column, 1);
        QCOMPARE(cells[0].text, QStringLiteral("KH: [报表字段.客户名称]"));
        QVERIFY(cells[0].bold);
        QCOMPARE(cells[0].borders, int(BorderBottom));
        QCOMPARE(cells[1].column, 3);
        QCOMPARE(cells[1].span, 3);
        QCOMPARE(cells[1].text, QStringLiteral("[SUM(明细字段.金额)]"));
        const Document doc = ReportLayout::layout(saved, billData(2));
        QVERIFY(doc.pageTexts(0).contains(QStringLiteral("KH: 城东五金[批发]部")));
        QVERIFY(doc.pageTexts(0).contains(QStringLiteral("0.40")));
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) {
            d.show();
            d.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/designer.png"));
            ReportDesigner bill(parse(ReportEngine::defaultBillTemplate()), billData(2), QString(), dir.path());
            bill.show();
            bill.selectBand(BandType::DetailFooter);
            bill.selectCell(1, 6);
            bill.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/designer-bill.png"));
        }
    }
};

QTEST_MAIN(tst_Report)
#include "tst_report.moc"
