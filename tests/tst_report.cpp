// The report engine without a database: template file, layouter, painter (PDF), preview, designer.
#include "ReportDesigner.h"
#include "ReportEngine.h"
#include "ReportFit.h"
#include "ReportFont.h"
#include "ReportLayout.h"
#include "ReportPainter.h"
#include "ReportPaper.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"
#include "AppStart.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "ReportDefaults.h"
#include "TestPrompt.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFontMetricsF>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPageLayout>
#include <QPainterPath>
#include <QProcess>
#include <QPageSetupDialog>
#include <QPrinter>
#include <QRawFont>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

using namespace ReportModel;
using ReportLayout::Document;

// Exercises the report engine on data held in memory. The helpers below build ReportData whose
// bands answer each cell through a value callback, and templates that are either the engine's
// default XML parsed back or bands put together cell by cell. Each tst_Report slot lays a template
// over such data, checks the laid-out texts, rectangles, fonts and page counts, and often writes a
// PDF and reads it back with pdftotext, pdftoppm, pdfinfo or pdffonts. ReportEngine hooks stand in
// for messages, questions and windows, and cleanup clears them after every test. The declaration
// on this line lets QTest carry QVector<ReportFit::Cell> in a data column.
Q_DECLARE_METATYPE(QVector<ReportFit::Cell>)

namespace {
// The delivery note as the program makes it, under the title the tests print.
QByteArray billTemplate()
{
    // Passes the bill window's default print columns, so the template has the columns the bill
    // prints. Later tests index those columns directly: 5, 6 and 7 are quantity, unit price and
    // amount.
    return ReportEngine::defaultBillTemplate(QStringLiteral("零售出库单"), BillLinePrintColumns());
}
// A band over a table held in memory, as a window hands over its rows.
struct Table
{
    // One entry per column. The caption is the name a template's placeholders use, as in
    // [报表字段.单据编号]; the field name plays no part in them.
    QVector<ReportColumn> columns;
    // Row-major: rows[r][c] is column c of row r. Each row needs an entry for every column a
    // template reads.
    QVector<QVector<QVariant>> rows;

    // The callback captures a copy of the rows, so the band stays usable after this Table goes
    // away. billData relies on this, because it returns bands built from local Tables.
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

// Decimals of -1 give the column no decimal count: with no cell format, formatValue prints a
// double as it stands. A count of 2 makes 3.0 print as 3.00 (see formats_data).
ReportColumn col(const QString &field, const QString &caption, int decimals = -1)
{
    ReportColumn c;
    c.field = field;
    c.caption = caption;
    c.decimals = decimals;
    return c;
}

// Quotes, square-bracketed placeholders and an arithmetic expression inside a value. billPages
// expects it printed exactly as stored, which shows that a substituted value is never expanded a
// second time.
const QString Company = QStringLiteral("O'Brien \"诺华\" [PAGE] (1+2)*3 [报表字段.单据编号]");

// The bill window's data: header "报表字段" and lines "明细字段" with their captions.
ReportData billData(int lines, const QString &company = Company)
{
    // The header band: a single row whose columns match the bill window's header. wideBillData
    // overrides columns by index: 7 (phone), 11 and 13 (total and receivable) and 12 (discount),
    // so the order here matters.
    Table head;
    head.columns = {col("autoid", ""), col("BillNo", "单据编号"), col("dtDate", "开单日期"), col("OptName", "开单员"),
                    col("Handler", "经办人"), col("CusName", "客户名称"), col("ConName", "联系人"), col("Phone", "联系电话"),
                    col("Address", "客户地址"), col("fkfs", "结款方式"), col("InvoiceNo", "发票号"), col("zje", "总金额", 2),
                    col("yhe", "优惠金额", 2), col("fkje", "应收金额", 2), col("memo", "主备注"), col("PrintNum", "打印次数")};
    // The customer name holds brackets and the remark holds quotes, so the printed texts show
    // whether values stay verbatim.
    head.rows = {{1, "LS20261213001", QDate(2026, 12, 13), "王小明", "李四", "城东五金[批发]部", "张三", "13800138000",
                  "江苏省南京市玄武区中山路100号", "月结", "", 1234.5, 0.5, 1234.0, "下午送到\"后门\"", 0}};
    Table lines_;
    // autoid and BillNo have empty captions. designer() checks that a column without a caption is
    // not offered as a field.
    lines_.columns = {col("autoid", ""), col("BillNo", ""), col("spcode", "物品编码"), col("spname", "物品名称"),
                      col("spxh", "规格型号"), col("sppp", "物品品牌"), col("spdw", "单位"), col("sl", "数量", 2),
                      col("dj", "单价", 2), col("je", "金额", 2), col("memo", "备注")};
    // Line i, counted from 0, gets code SP plus i + 1 in four zero-padded digits, quantity 2.00,
    // unit price 0.10 and amount 0.20. With 60 lines the sums are 120.00 and 12.00, which
    // billPages looks for.
    for (int i = 0; i < lines; ++i)
        lines_.rows.append({i + 1, "LS20261213001", QStringLiteral("SP%1").arg(i + 1, 4, 10, QLatin1Char('0')),
                            QStringLiteral("不锈钢螺丝%1号").arg(i + 1), "M6x20", "固得", "盒", 2.0, 0.1, 0.2, QString()});
    ReportData d;
    // Name/value pairs that templates reach as [单位名称] and so on. fitByContent replaces entries 1
    // to 3 (address, phone, fax) by position, so their order matters.
    d.variables = {{"单位名称", company}, {"单位地址", "南京市鼓楼区汉中路1号"}, {"单位电话", "02588886666"},
                   {"单位传真", "02588887777"}, {"操作员", "王小明"}, {"Author", "Norvale"}};
    d.master = head.band(QStringLiteral("报表字段"));
    d.detail = lines_.band(QStringLiteral("明细字段"));
    return d;
}

// The values are computed on demand and no rows are stored, so the 20000-row preview costs nothing
// up front. Row r gets code E plus r + 1 in six digits, a name with r + 1, a phone built from r
// modulo 10000, and pay 1000.25 + r.
ReportData listData(int rows)
{
    ReportData d;
    d.variables = {{"单位名称", Company}, {"操作员", "王小明"}};
    d.master.alias = QStringLiteral("报表字段");
    d.master.columns = {col("code", "员工编号"), col("name", "员工姓名"), col("phone", "电话"), col("pay", "工资", 2)};
    d.master.rowCount = rows;
    // Column indexes follow master.columns: 0 code, 1 name, 2 phone, and any other index is pay.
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
    // Each entry gives caption, width, alignment and format, and the widths go to the engine as
    // given. Only pay is right-aligned with a grouped two-decimal format, which listPages matches
    // against English-locale grouping.
    return ReportEngine::defaultListTemplate(QStringLiteral("员工信息"),
                                             {{QStringLiteral("员工编号"), 80, Qt::AlignLeft, QString()},
                                              {QStringLiteral("员工姓名"), 100, Qt::AlignLeft, QString()},
                                              {QStringLiteral("电话"), 100, Qt::AlignLeft, QString()},
                                              {QStringLiteral("工资"), 80, Qt::AlignRight, QStringLiteral("#,##0.00")}});
}

// qFatal stops the whole run, since every caller needs a template that reads. Tests of refused
// files call fromXml themselves.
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
    // Only the given band exists: no title, header or footer. The first page's items are therefore
    // this row's cells in order, which wrapAndClip and glyphs index from 0.
    Template t;
    t.columns = columns;
    Row r;
    r.cells = cells;
    // ensureBand adds the band when it is absent. roundTrip relies on this, getting two bands from
    // two calls on a fresh Template.
    t.ensureBand(type).rows = {r};
    return t;
}

// Span, style and format stay at Cell's defaults. Callers set wrap, format, align or borders
// afterwards.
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
    // Compares doc.text(it, page) rather than it.text, because a footer's shown text depends on
    // its page: the page number and count are filled in per page. Callers test presence with > 0
    // or >= 0.
    for (const ReportLayout::Item &it : doc.pages[page].items)
        if (doc.text(it, page) == text)
            return it.rect.top();
    return -1;
}

// The device the layouter measures on: 72 dots per inch, its pixels are points.
QImage pointDevice()
{
    QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
    // At 72 dots per inch one pixel is one point: 72 / 0.0254 = 2834.6 dots per metre, rounded to
    // 2835. Font metrics built on this device return widths in points, the unit of Item::rect, so
    // measurements compare with cell rectangles directly.
    const int dpm = qRound(72 / 0.0254);
    image.setDotsPerMeterX(dpm);
    image.setDotsPerMeterY(dpm);
    return image;
}

// The lines of a laid-out text, as the painter draws them.
QStringList linesOf(const QString &text, const QVector<int> &breaks)
{
    // breaks holds the offsets where each following line starts. A text without breaks gives one
    // line. For "ab cd" with breaks {3}, the lines are mid(0, 3) = "ab " and mid(3, 2) = "cd".
    QStringList lines;
    int start = 0;
    for (int i = 0; i <= breaks.size(); ++i) {
        const int end = i < breaks.size() ? breaks[i] : int(text.size());
        QString line = text.mid(start, end - start);
        // Whitespace at a line's end is dropped, so a space left where a line wrapped is not
        // measured as part of its width.
        while (!line.isEmpty() && line.back().isSpace())
            line.chop(1);
        lines << line;
        start = end;
    }
    return lines;
}

// The first text of a document that leaves its cell, measured with its style's font as the
// layouter measures: a line wider than the cell within its padding, lines taller than the cell, or
// a font below the smallest size allowed. Empty when every text stays inside.
QString outsideItsCell(const Document &doc, double designedSize)
{
    // Measured on the 72-dpi device so widths come out in the same points as the item rectangles.
    QImage device = pointDevice();
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const ReportLayout::Item &it : doc.pages[p].items) {
            const QString text = doc.text(it, p);
            // Empty items (blank cells) cannot leave their cell and are skipped.
            if (text.isEmpty())
                continue;
            const QFont &font = doc.styles[it.style].font;
            const QString where = QStringLiteral("page %1, \"%2\": ").arg(p + 1).arg(text);
            // The smallest size allowed is the designed size times MinFontScale. The 1e-6 keeps a
            // size equal to that product, up to rounding, from counting as too small.
            if (font.pointSizeF() < designedSize * ReportLayout::MinFontScale - 1e-6)
                return where + QStringLiteral("font of %1 pt").arg(font.pointSizeF());
            const QFontMetricsF fm(font, &device);
            const QStringList lines = linesOf(text, it.breaks);
            // Every line must fit the cell's width less the horizontal padding on both sides. The
            // small tolerance absorbs floating-point noise.
            for (const QString &line : lines)
                if (fm.horizontalAdvance(line) > it.rect.width() - 2 * ReportLayout::CellPadX + 1e-6)
                    return where + QStringLiteral("line \"%1\" is %2 pt wide in a cell of %3 pt")
                                       .arg(line)
                                       .arg(fm.horizontalAdvance(line))
                                       .arg(it.rect.width());
            // n lines take n line heights plus n − 1 leadings plus the vertical padding top and
            // bottom. For example, three lines of 12 pt with 1 pt leading and 1 pt padding need 36
            // + 2 + 2 = 40 pt.
            const double height = lines.size() * fm.height() + (lines.size() - 1) * fm.leading() + 2 * ReportLayout::CellPadY;
            if (height > it.rect.height() + 1e-6)
                return where + QStringLiteral("%1 lines need %2 pt in a cell of %3 pt").arg(lines.size()).arg(height).arg(it.rect.height());
        }
    return QString();
}

// The first number of a document laid out on more than one line ("100001" over "6.50" reads as
// another amount); empty when every number is on one line.
QString splitNumber(const Document &doc)
{
    // Matches a whole text that is a number with a decimal part ("6.50", "-0.5", "1,000,003.50")
    // or with thousands groups ("1,000,000"). Plain digit runs such as codes, IDs and phone
    // numbers do not match, so their wrapping is never reported.
    static const QRegularExpression number(QStringLiteral("\\A-?([0-9,]*\\.[0-9]+|[0-9]{1,3}(,[0-9]{3})+)\\z"));
    // Only items with at least one break are tested, so a number kept on one line passes. The
    // report joins the broken lines with " / ".
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const ReportLayout::Item &it : doc.pages[p].items)
            if (!it.breaks.isEmpty() && number.match(doc.text(it, p)).hasMatch())
                return QStringLiteral("page %1: %2").arg(p + 1).arg(linesOf(doc.text(it, p), it.breaks).join(QLatin1String(" / ")));
    return QString();
}

// Values as wide as a real firm's: bill numbers, 18-digit ID cards, 19-digit accounts, long names,
// amounts to 99,999,999.99 and quantities to 1,000,000.
const QString LongCompany = QStringLiteral("诺华五金机电设备(南京)有限公司城东批发部暨华东区物流配送中心 Norvale Hardware & Electrical Co., Ltd.");

ReportData firmData()
{
    // The first row holds the widest values (a 1000000 quantity and a 99999999.99 amount), the
    // second the narrowest, and the third a negative amount and an ID ending in X. narrowColumns
    // relies on this order.
    Table t;
    t.columns = {col("BillNo", "单据编号"), col("cardno", "身份证号"), col("zh", "银行帐号"), col("spname", "物品名称"),
                 col("dtDate", "开单日期"), col("sl", "数量", 2), col("je", "金额", 2), col("memo", "备注")};
    t.rows = {{"XS20261213000123", "110101199003071234", "6222021234567890123", "康师傅红烧牛肉面五连包整箱装(批发)",
               QDate(2026, 12, 13), 1000000.0, 99999999.99, "送货上门,请提前一天电话联系收货人,下午三点以后到"},
              {"XS1", "1", "2", "面", QDate(2026, 1, 2), 1.0, 0.5, QString()},
              {"XS20261213000124", "11010119900307123X", "6222021234567890124", "不锈钢螺丝", QDate(2026, 12, 31), 2.5,
               -99999999.99, "x"}};
    ReportData d;
    // 收款合计 is a variable holding a number as text. The summary places it in the amount column,
    // where it follows the same fit as the amounts above it.
    d.variables = {{"单位名称", LongCompany}, {"操作员", "王小明"}, {"收款合计", "12345678.90"}};
    d.master = t.band(QStringLiteral("报表字段"));
    return d;
}

// A list designed with columns too narrow for those values; the amount column as wide as given.
Template firmTemplate(double amountWidth)
{
    Template t;
    // Widths in millimetres, 127 plus amountWidth in all. The quantity column (index 5) is 11 mm,
    // too narrow for 1,000,000.00 at any allowed size, so narrowColumns expects it to overflow.
    t.columns = {18, 22, 22, 20, 14, 11, amountWidth, 20};
    const QStringList captions = {"单据编号", "身份证号", "银行帐号", "物品名称", "开单日期", "数量", "金额", "备注"};
    Cell company = textCell(0, QStringLiteral("[单位名称]"));
    // The company spans columns 0 and 1 (18 + 22 = 40 mm), far too narrow for LongCompany on one
    // line, so the page header must break it. The date spans the other six columns.
    company.span = 2;
    Cell date = textCell(2, QStringLiteral("打印日期：[DATE]"));
    date.span = 6;
    date.align = HAlign::Right;
    // Row{height, cells}: a 6 mm row holding two cells.
    t.ensureBand(BandType::PageHeader).rows = {Row{6, {company, date}}};
    Row heads, values;
    for (int i = 0; i < captions.size(); ++i) {
        Cell h = textCell(i, captions[i]);
        h.bold = true;
        h.borders = BorderAll;
        heads.cells << h;
        // Data cells reach their field by caption. Column 5 (quantity) is grouped with two
        // decimals, 6 (amount) has two decimals without grouping, 4 (date) uses a date format, and
        // only the remark (7) wraps.
        Cell v = textCell(i, QStringLiteral("[报表字段.%1]").arg(captions[i]));
        v.borders = BorderAll;
        v.align = i == 5 || i == 6 ? HAlign::Right : HAlign::Left;
        v.format = i == 5 ? QStringLiteral("#,##0.00") : i == 6 ? QStringLiteral("0.00") : i == 4 ? QStringLiteral("yyyy-MM-dd") : QString();
        v.wrap = i == 7;
        values.cells << v;
    }
    t.ensureBand(BandType::ColumnHeader).rows = {heads};
    t.ensureBand(BandType::MasterData).rows = {values};
    // Under the list: the quantities' sum, the count of rows and a variable holding an amount.
    Cell quantities = textCell(5, QStringLiteral("[SUM(报表字段.数量)]"));
    quantities.format = QStringLiteral("#,##0.00");
    Cell received = textCell(6, QStringLiteral("[收款合计]"));
    quantities.align = received.align = HAlign::Right;
    quantities.borders = received.borders = BorderAll;
    // COUNT(报表字段) counts rows, giving "3" for firmData. The quantity sum is 1000000 + 1 + 2.5 =
    // 1000003.50, which the 11 mm column can only show as the overflow mark.
    t.ensureBand(BandType::Summary).rows = {Row{6, {textCell(0, QStringLiteral("[COUNT(报表字段)]")), quantities, received}}};
    // The footer holds [PAGE] and [PAGES]; tests find it as the last text of each page.
    t.ensureBand(BandType::PageFooter).rows = {Row{6, {textCell(0, QStringLiteral("第[PAGE]页 共[PAGES]页"))}}};
    return t;
}

// A template of one band of `rows` rows of `cells` wrapping cells, each holding `length` characters.
QByteArray bandOf(int rows, int cells, int length)
{
    // Built by hand so the caps tests can reach sizes no default template has. A4 with 15 mm side
    // margins leaves 180 mm, shared equally by the columns: 12 cells get 15 mm each, 100 cells 1.8
    // mm each.
    QByteArray xml = "<?xml version=\"1.0\"?>\n<nvkd-report version=\"1\"><page size=\"A4\" width=\"210\" height=\"297\" "
                     "orientation=\"portrait\" left=\"15\" top=\"12\" right=\"15\" bottom=\"12\"/><columns>";
    for (int c = 0; c < cells; ++c)
        xml += "<column width=\"" + QByteArray::number(180.0 / cells) + "\"/>";
    xml += "</columns><band type=\"masterData\">";
    // Every cell holds the same run of 'x', so a band's text totals rows × cells × length. The big
    // bill has 40 × 12 × 24 = 11520 characters.
    const QByteArray text(length, 'x');
    for (int r = 0; r < rows; ++r) {
        xml += "<row height=\"6\">";
        for (int c = 0; c < cells; ++c)
            xml += "<cell col=\"" + QByteArray::number(c) + "\" span=\"1\" wrap=\"1\">" + text + "</cell>";
        xml += "</row>";
    }
    return xml + "</band></nvkd-report>\n";
}

// texts are the values one column shows, one per row. The print font at 10 pt is the base that
// expected scales in fitColumns_data multiply.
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
    // Returns a marker when pdftotext is not installed. Containment checks then fail with a
    // message naming the missing tool instead of searching empty output.
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return QStringLiteral("<pdftotext missing: run tools/install-deps.sh>");
    QProcess p;
    // -layout keeps texts roughly in their page positions; "-" sends the text to standard output.
    p.start(tool, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // Waits up to 60 s; the output is read even if the tool is still running then.
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A bill of three lines with values as wide as a real firm's.
ReportData wideBillData()
{
    // Wraps billData's callbacks instead of copying rows: the columns listed below get wide values
    // and the rest fall through to the originals.
    ReportData data = billData(3, LongCompany);
    const auto lines = data.detail.value;
    // Detail column 3 is the name, 4 the model, 7 quantity, 8 unit price and 9 amount. Three lines
    // sum to 3 × 100000 = 300000.00 and 3 × 10807109.90 = 32421329.70, which billWideValues looks
    // for.
    data.detail.value = [lines](int r, int c) -> QVariant {
        switch (c) {
        case 3: return QStringLiteral("康师傅红烧牛肉面五连包整箱装(批发价,含运费)");
        case 4: return QStringLiteral("6222021234567890123");
        case 7: return 100000.0;
        case 8: return 108.07;
        case 9: return 10807109.90;
        default: return lines(r, c);
        }
    };
    const auto head = data.master.value;
    // Header columns 11 and 13 (total and receivable) become 99999999.99, 12 (discount) zero, and
    // 7 (phone) an 18-digit ID.
    data.master.value = [head](int r, int c) -> QVariant {
        switch (c) {
        case 11: case 13: return 99999999.99;
        case 12: return 0.0;
        case 7: return QStringLiteral("110101199003071234");
        default: return head(r, c);
        }
    };
    // The title becomes the print job's name. printDialogPaper checks the printer's document name
    // and the PDF's title against it, and printQueue finds the queue's file by its digits.
    data.title = QStringLiteral("单据录入 20261215-0001");
    return data;
}

QString toolOutput(const QString &name, const QStringList &args)
{
    // Same pattern as pdfText, for any tool: a marker naming the tool when it is missing, else its
    // standard output after up to 60 s.
    const QString tool = QStandardPaths::findExecutable(name);
    if (tool.isEmpty())
        return QStringLiteral("<%1 missing: run tools/install-deps.sh>").arg(name);
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A product list of twelve columns with values as wide as a real firm's, as its window prints it.
const QStringList TwelveCaptions = {"物品编码", "物品名称", "规格型号", "物品品牌", "单位", "数量",
                                    "单价", "金额", "零售价", "库存", "助记码", "备注"};

QByteArray twelveTemplate()
{
    QVector<ReportEngine::ListColumn> columns;
    for (int i = 0; i < TwelveCaptions.size(); ++i) {
        // Columns 5 to 9 hold numbers: right-aligned with two decimals.
        const bool number = i >= 5 && i <= 9;
        ReportEngine::ListColumn c{TwelveCaptions[i], 80, number ? Qt::AlignRight : Qt::AlignLeft,
                                   number ? QStringLiteral("0.00") : QString()};
        // Only the name (1) and the remark (11) wrap; every other column must show its value on
        // one line, smaller if need be.
        c.wrap = i == 1 || i == 11;
        columns << c;
    }
    // Every column asks for width 80. The fit decides the real widths, landscape on A4 for these
    // twelve (see paperChosen_data).
    return ReportEngine::defaultListTemplate(QStringLiteral("物品信息"), columns);
}

ReportData twelveData(int rows)
{
    ReportData d;
    d.title = QStringLiteral("物品信息");
    d.variables = {{"单位名称", LongCompany}, {"操作员", "王小明"}};
    d.master.alias = QStringLiteral("报表字段");
    for (int i = 0; i < TwelveCaptions.size(); ++i)
        d.master.columns << col(QStringLiteral("f%1").arg(i), TwelveCaptions[i], i >= 5 && i <= 9 ? 2 : -1);
    d.master.rowCount = rows;
    // Numbers at the edges of a fit: 1000000, 12345678.9, 99999999.99, 108.07 and −99999.5.
    d.master.value = [](int r, int c) -> QVariant {
        switch (c) {
        case 0: return QStringLiteral("SP2026%1").arg(r + 1, 6, 10, QLatin1Char('0'));
        // Odd rows get a long product name and even rows a short one, so the name column has to
        // hold both.
        case 1: return r % 2 ? QStringLiteral("康师傅红烧牛肉面五连包整箱装(批发)") : QStringLiteral("螺丝");
        case 2: return QStringLiteral("M6x20-GB/T70.1");
        case 3: return QStringLiteral("固得");
        case 4: return QStringLiteral("盒");
        case 5: return 1000000.0;
        case 6: return 12345678.9;
        case 7: return 99999999.99;
        case 8: return 108.07;
        case 9: return -99999.5;
        case 10: return QStringLiteral("KSFHSNRM");
        default: return QStringLiteral("送货上门,请提前一天电话联系");
        }
    };
    return d;
}

QPageLayout paperOf(QPageSize::PageSizeId id, QPageLayout::Orientation o, double margin)
{
    // One margin for all four sides, in millimetres.
    return QPageLayout(QPageSize(id), o, QMarginsF(margin, margin, margin, margin), QPageLayout::Millimeter);
}

// The first item of a document drawn past the paper's printable area (inside its margins); empty
// when none is.
QString pastPrintable(const Document &doc, const QPageLayout &paper)
{
    // paintRectPoints is the paper less its margins, in points from the sheet's top left. A5
    // portrait with 10 mm margins is 419.5 × 595.3 pt, leaving a room at 28.35, 28.35 of 362.8 ×
    // 538.6 pt.
    const QRectF room = paper.paintRectPoints();
    // The document's page must match the paper within 1 pt before any item is checked.
    if (qAbs(doc.pageSize.width() - paper.fullRectPoints().width()) > 1
        || qAbs(doc.pageSize.height() - paper.fullRectPoints().height()) > 1)
        return QStringLiteral("page of %1 x %2 pt").arg(doc.pageSize.width()).arg(doc.pageSize.height());
    // Each item may stand 0.5 pt past the room, to absorb rounding between millimetres and points.
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const ReportLayout::Item &it : doc.pages[p].items)
            if (!room.adjusted(-0.5, -0.5, 0.5, 0.5).contains(it.rect))
                return QStringLiteral("page %1: \"%2\" at %3,%4 %5 x %6 pt outside %7,%8 %9 x %10")
                    .arg(p + 1).arg(doc.text(it, p)).arg(it.rect.x()).arg(it.rect.y()).arg(it.rect.width())
                    .arg(it.rect.height()).arg(room.x()).arg(room.y()).arg(room.width()).arg(room.height());
    return QString();
}

QString allTexts(const Document &doc)
{
    QStringList texts;
    for (int p = 0; p < doc.pages.size(); ++p)
        texts << doc.pageTexts(p);
    // Joined with newlines, so QString::contains finds a text on any page.
    return texts.join(QLatin1Char('\n'));
}

// Saves a PDF's first page as a picture next to it, for a person to look at.
void keepPicture(const QString &pdf)
{
    // Runs only when NVKD_REPORT_KEEP is set. pdftoppm renders page 1 at 90 dpi, naming the PNG
    // after the PDF's path without ".pdf" (chopped(4)), plus the page suffix pdftoppm adds.
    if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP"))
        toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("90"),
                                                QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                                pdf, pdf.chopped(4)});
}
// The PDFs in a print queue's output folder.
QStringList pdfsIn(const QString &folder)
{
    // QDir::Time sorts the newest file first, which newestPdf relies on.
    QStringList paths;
    for (const QFileInfo &f : QDir(folder).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time))
        paths << f.absoluteFilePath();
    return paths;
}

// The newest PDF in a print queue's output folder but those known; empty while there is none.
QString newestPdf(const QString &folder, const QStringList &known)
{
    // Known files and empty files are skipped, so a PDF that exists but has nothing written yet is
    // not taken.
    for (const QString &path : pdfsIn(folder))
        if (!known.contains(path) && QFileInfo(path).size() > 0)
            return path;
    return QString();
}

// A PDF's first page as a grey picture at `dpi`; null when it cannot be rendered.
QImage renderedPage(const QString &pdf, int dpi)
{
    const QString base = pdf.chopped(4) + QStringLiteral("-ink");
    // -gray gives a grey picture that qGray reads directly. -singlefile drops the page-number
    // suffix, so the file is base plus ".png".
    toolOutput(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-gray"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"), QStringLiteral("1"),
                                            QStringLiteral("-singlefile"), pdf, base});
    // If pdftoppm is missing or fails, no PNG exists and the QImage is null, which callers check
    // before measuring ink.
    const QImage page(base + QStringLiteral(".png"));
    // The PNG is loaded into memory first, so removing the file loses nothing.
    QFile::remove(base + QStringLiteral(".png"));
    return page;
}

// Dark pixels of a picture inside a rectangle of points (the picture `dpi` dots per inch).
int inkIn(const QImage &page, const QRectF &points, int dpi)
{
    // Points to pixels at dpi / 72: at 288 dpi k = 4, so a 10 × 12 pt rectangle at (100, 50)
    // becomes 40 × 48 pixels from (400, 200).
    const double k = dpi / 72.0;
    // toAlignedRect rounds outward to whole pixels, and intersected clips to the picture, so a
    // rectangle partly off the page counts only what is on it.
    const QRect r = QRectF(points.x() * k, points.y() * k, points.width() * k, points.height() * k).toAlignedRect()
                        .intersected(page.rect());
    int ink = 0;
    // A pixel counts as ink when its grey value is below 128, the darker half.
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            if (qGray(page.pixel(x, y)) < 128)
                ++ink;
    return ink;
}

// The characters of a laid-out item (left aligned) that leave no ink in their place on its page
// rendered at `dpi`: each line's characters one after the other from the cell's padding by their
// measured widths, the lines centred in the cell on the print font's line height.
QString blankCharacters(const QImage &page, int dpi, const ReportLayout::Item &item, const QFont &font)
{
    QImage device = pointDevice();
    // ReportFont::Metrics, not QFontMetricsF: the widths and heights the print path uses.
    const ReportFont::Metrics m(font, &device);
    const QStringList lines = linesOf(item.text, item.breaks);
    // One line's height is ascent plus descent. Lines are stacked with the leading between them,
    // and the block is centred vertically in the cell.
    const double height = m.ascent() + m.descent();
    const double top = item.rect.center().y() - (lines.size() * height + (lines.size() - 1) * m.leading()) / 2;
    QString blank;
    for (int l = 0; l < lines.size(); ++l) {
        const QString &line = lines[l];
        // Characters are placed left-aligned from the cell's left padding, so the probes only
        // match items laid out that way.
        double x = item.rect.left() + ReportLayout::CellPadX;
        const double y = top + l * (height + m.leading());
        for (int i = 0; i < line.size();) {
            // A character beyond 16 bits, such as 𠮷, takes two UTF-16 units and is measured and
            // probed as one.
            const int length = line[i].isHighSurrogate() ? 2 : 1;
            const QString one = line.mid(i, length);
            const double w = m.horizontalAdvance(one);
            // Only the middle 70% of each advance is probed, so ink from a neighbour's side
            // bearing does not hide a blank. Fewer than 2 dark pixels counts as nothing printed;
            // spaces are expected to be blank and are skipped.
            if (!one[0].isSpace() && inkIn(page, QRectF(x + w * 0.15, y, w * 0.7, height), dpi) < 2)
                blank += one;
            x += w;
            i += length;
        }
    }
    return blank;
}

// The width of a text as drawn, in points: each character's advance in the first font of the two
// that draws it with an outline, read from the fonts' own glyphs.
double drawnWidth(const QString &text, const QFont &font)
{
    QFont fallback(font);
    // The second font is the print font with only the fallback family, the one characters without
    // an outline are drawn in.
    fallback.setFamilies({ReportFont::FallbackFamily});
    QImage device = pointDevice();
    QRawFont print = QRawFont::fromFont(QFont(font, &device));
    QRawFont other = QRawFont::fromFont(QFont(fallback, &device));
    // On the 72-dpi device pixels are points, so setting the pixel size to the point size makes
    // advances come out in points.
    print.setPixelSize(font.pointSizeF());
    other.setPixelSize(font.pointSizeF());
    double w = 0;
    // Iterates code points, so a surrogate pair counts as one character.
    for (char32_t c : text.toUcs4()) {
        const QString one = QString::fromUcs4(&c, 1);
        const QList<quint32> g = print.glyphIndexesForString(one);
        // The print font draws a character only if it maps to exactly one non-zero glyph with a
        // non-empty outline. A glyph that exists but draws nothing has an empty path and goes to
        // the fallback.
        const bool outline = g.size() == 1 && g[0] != 0 && !print.pathForGlyph(g[0]).isEmpty();
        // Spaces have no outline but are drawn in the print font, so they are measured there.
        const QRawFont &raw = outline || QChar::isSpace(c) ? print : other;
        // value(0) yields a zero advance when the font gives no glyph, instead of indexing an
        // empty list.
        w += raw.advancesForGlyphIndexes(raw.glyphIndexesForString(one)).value(0).x();
    }
    return w;
}

// Product texts with the characters WenQuanYi Micro Hei lacks or draws blank.
const QStringList OddProductNames = {QStringLiteral("耐温120℃硅胶密封圈"), QStringLiteral("铝板2.5㎡"), QStringLiteral("钢管Φ20㎜"),
                                     QStringLiteral("含碳量3‰"), QStringLiteral("①号仓库"), QStringLiteral("二〇二六年款"),
                                     QStringLiteral("𠮷野家特供"), QStringLiteral("Ⅴ型三角带"), QStringLiteral("张喆 犇牛五金 王淼"),
                                     QStringLiteral("绿茶(lǜchá)")};

// Keeps a queue's PDF and its picture for a person to look at.
void keepQueued(const QString &pdf, const QString &name)
{
    // Copies only when NVKD_REPORT_KEEP names a folder for a person to look at.
    if (qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP"))
        return;
    const QString kept = qEnvironmentVariable("NVKD_REPORT_KEEP") + QLatin1Char('/') + name + QStringLiteral(".pdf");
    // QFile::copy does not overwrite, so an earlier file of the same name is removed first.
    QFile::remove(kept);
    QFile::copy(pdf, kept);
    keepPicture(kept);
}
} // namespace

// QTest runs each private slot as a test function. A slot named X_data supplies the rows X runs
// once for each.
class tst_Report : public QObject
{
    Q_OBJECT
private slots:
    // QTest calls cleanup after every test function, and after each data row. Hooks that capture a
    // finished test's locals by reference are therefore never called later.
    void cleanup()
    {
        ReportEngine::setPreviewHook(nullptr);
        ReportEngine::setDesignHook(nullptr);
        ReportEngine::setMessageHook(nullptr);
        ReportEngine::setQuestionHook(nullptr);
        ReportEngine::setSaveFileHook(nullptr);
    }

    void roundTrip()
    {
        Template t;
        // A name with every XML-special character, which the writer must escape and the reader
        // restore.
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
        // Cell text mixes a variable, markup-like text, an entity-like "&amp;", quotes and a sum
        // placeholder, all of which must come back as the same characters.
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
        // An empty Title band added after the Summary band.
        t.ensureBand(BandType::Title).rows = {Row()};
        // Writing what was read must give the same bytes, so the reader keeps everything the
        // writer emits.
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
        for (const QByteArray &x : {billTemplate(), listTemplate()})
            QCOMPARE(toXml(parse(x)), x);

        // The same bytes through a real file: writeFile and readFile add nothing toXml and fromXml
        // do not.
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
        // The four-column list template, valid as it stands; each refused row differs from it by
        // one change.
        const QByteArray good = listTemplate();
        // QByteArray::replace works on a copy, so good stays unchanged for the next row.
        auto changed = [&good](const char *from, const char *to) { return QByteArray(good).replace(from, to); };
        // An internal DTD declaring an entity is refused with a message naming the DTD, before
        // anything is expanded.
        QTest::newRow("DTD with an entity") << changed("<nvkd-report", "<!DOCTYPE nvkd-report [<!ENTITY x \"boom\">]>\n<nvkd-report")
                                            << QStringLiteral("DTD");
        // An entity reference with no declaration makes the file malformed, not a DTD case.
        QTest::newRow("undeclared entity") << changed("员工信息</cell>", "&x;</cell>") << QStringLiteral("文件格式错误");
        QTest::newRow("external DTD") << changed("<nvkd-report", "<!DOCTYPE nvkd-report SYSTEM \"file:///etc/passwd\">\n<nvkd-report")
                                      << QStringLiteral("DTD");
        // One byte past MaxFileSize. The message names 4 MB, the limit the reader reports.
        QTest::newRow("oversized") << QByteArray(MaxFileSize + 1, ' ') << QStringLiteral("超过 4 MB");
        QTest::newRow("foreign XML") << QByteArray("<?xml version=\"1.0\"?><html><body>x</body></html>")
                                     << QStringLiteral("不是本系统的报表模板文件");
        // The explicit length of 14 keeps the NUL bytes that would otherwise end the literal.
        QTest::newRow("binary") << QByteArray("PK\x03\x04\x00\x01garbage", 14) << QStringLiteral("不是本系统的报表模板文件");
        // A UTF-8 byte order mark alone counts as foreign, while whitespace alone counts as empty.
        QTest::newRow("byte order mark only") << QByteArray("\xEF\xBB\xBF") << QStringLiteral("不是本系统的报表模板文件");
        QTest::newRow("blanks only") << QByteArray(" \n\t") << QStringLiteral("文件是空的");
        // Half a valid file: well-formed up to a point, then cut off.
        QTest::newRow("truncated") << good.left(good.size() / 2) << QStringLiteral("文件格式错误");
        QTest::newRow("empty") << QByteArray() << QStringLiteral("文件是空的");
        // The list template has columns 0 to 3; moving the cell from col 3 to col 9 puts it past
        // them.
        QTest::newRow("cell beyond the columns") << changed("col=\"3\"", "col=\"9\"") << QStringLiteral("超出了模板的 4 列");
        // A version number above the reader's is refused as a newer format.
        QTest::newRow("newer format") << changed("version=\"1\"", "version=\"7\"") << QStringLiteral("较新版本");
        // A 199 mm left margin leaves no printable width on 210 mm A4.
        QTest::newRow("margins beyond the paper") << changed("left=\"12\"", "left=\"199\"") << QStringLiteral("页边距");
    }

    void refused()
    {
        QFETCH(QByteArray, xml);
        QFETCH(QString, reason);
        Template t;
        QString error;
        // The reason is only required to appear in the error, which may carry more text around it.
        QVERIFY(!fromXml(xml, &t, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));

        // The engine answers such a file with a message, shows no preview and renders no PDF.
        QTemporaryDir dir;
        // The same bytes as a file, to run the engine's path, which reports by message rather than
        // by return value alone.
        const QString path = dir.filePath(QStringLiteral("bad.rmf"));
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(xml);
        f.close();
        QStringList messages;
        bool shown = false;
        ReportEngine::setMessageHook([&](QWidget *, const QString &text) { messages << text; });
        // If preview reached the window stage, the hook would set shown.
        ReportEngine::setPreviewHook([&](const QString &, const ReportData &, const ReportModel::Template &) { shown = true; });
        QString engineError;
        // preview returns false without showing anything, and the one message it sends is also the
        // error it returns.
        QVERIFY(!ReportEngine::preview(nullptr, path, listData(3), &engineError));
        QVERIFY(!shown);
        QCOMPARE(messages.size(), 1);
        QVERIFY2(messages[0].startsWith(QStringLiteral("对不起,报表文件〔bad.rmf〕无法读取")), qPrintable(messages[0]));
        QVERIFY(messages[0].contains(reason));
        QCOMPARE(engineError, messages[0]);
        // renderPdf refuses the same file and leaves no output behind.
        QVERIFY(!ReportEngine::renderPdf(path, listData(3), dir.filePath(QStringLiteral("x.pdf")), &engineError));
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("x.pdf"))));
    }

    void previewHook()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("list.rmf"));
        // A nullptr error pointer is accepted when the caller needs no message.
        QVERIFY(writeFile(path, parse(listTemplate()), nullptr));
        QString seen;
        int rows = -1;
        // The hook receives the file's path and the data; the row count shows the data arrived
        // whole.
        ReportEngine::setPreviewHook([&](const QString &p, const ReportData &d, const ReportModel::Template &) {
            seen = p;
            rows = d.master.rowCount;
        });
        QVERIFY(ReportEngine::preview(nullptr, path, listData(7)));
        QCOMPARE(seen, path);
        QCOMPARE(rows, 7);
        QStringList messages;
        ReportEngine::setMessageHook([&](QWidget *, const QString &text) { messages << text; });
        // A missing file gives the same read-failure message as a bad one, naming the file and
        // ending in the reason.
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
        // An 18-character ID and a 19-digit account are the widest values here that cannot be
        // broken. Portrait A4 with 12 mm sides prints 186 mm, landscape 273 mm.
        const QString id = QStringLiteral("32010219851231123X"), account = QStringLiteral("6222021234567890123");
        const QString name = QStringLiteral("南京市玄武区城东五金机电设备批发有限责任公司（江苏省南京市玄武区中山路100号金鹰国际商城写字楼28层）");
        // Short texts leave spare room, which is shared out so the widths still fill 186 mm.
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
        // Eight accounts overflow even 273 mm; the type is scaled to 0.8 and then they fit.
        QTest::newRow("wider than landscape: smaller type") << wider << 8 << true << true << 0.8;
        // The bold caption in column 1 also has to fit that column.
        QTest::newRow("a long name wraps, numbers stay whole")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {id}), fitCell(1, 1, true, {name, "短名"}),
                                        fitCell(2, 1, false, {"99999999.99"}), fitCell(3, 1, false, {"1000000.00"}),
                                        fitCell(1, 1, true, {QStringLiteral("物品名称")}, true)}
            << 4 << false << true << 1.0;
        // The name carries an unbreakable 45-character word; it forces landscape rather than being
        // split.
        QTest::newRow("a long word is never split")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {id, account}), fitCell(1, 1, true, {name + QStringLiteral(" Supercalifragilisticexpialidocious-Wholesale")}),
                                        fitCell(2, 1, false, {account}), fitCell(3, 1, false, {account}),
                                        fitCell(4, 1, false, {account})}
            << 5 << true << true << 1.0;
        // A bold cell spanning columns 0 and 1 needs their sum, not either one alone, to hold its
        // text.
        QTest::newRow("a text over columns widens them")
            << QVector<ReportFit::Cell>{fitCell(0, 1, false, {"1"}), fitCell(1, 1, false, {"2"}), fitCell(2, 1, true, {name}),
                                        fitCell(0, 2, false, {QStringLiteral("应收金额：99999999.99")}, true)}
            << 3 << false << true << 1.0;
        QVector<ReportFit::Cell> tooMany;
        for (int i = 0; i < 16; ++i)
            tooMany << fitCell(i, 1, false, {account});
        // Sixteen accounts do not fit even at 0.7: fits is false and every column gets the same
        // width.
        QTest::newRow("more than the paper holds: all narrowed alike") << tooMany << 16 << true << false << 0.7;
        // With no texts the two columns still fill the printable width.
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
        // Widths come back in millimetres, one per column, with the orientation and type scale
        // chosen.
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
        // Whatever the texts, the widths add up to the printable width within 0.01 mm.
        QVERIFY2(qAbs(total - (landscape ? 273 : 186)) < 0.01, qPrintable(QString::number(total)));

        // The layouter's 72-dpi device, so text widths are in points.
        QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(qRound(72 / 0.0254));
        device.setDotsPerMeterY(qRound(72 / 0.0254));
        bool allFit = true;
        for (const ReportFit::Cell &c : cells) {
            // A spanning cell's room is the sum of the columns it covers.
            double mm = 0;
            for (int i = c.column; i < c.column + c.span; ++i)
                mm += w.columns[i];
            // Millimetres to points (× 72 / 25.4, so 25.4 mm is 72 pt), less the padding on both
            // sides.
            const double room = mm * 72 / 25.4 - 2 * ReportLayout::CellPadX;
            QFont font = c.font;
            font.setPointSizeF(font.pointSizeF() * scale);
            const QFontMetricsF metrics(font, &device);
            for (const QString &s : c.texts) {
                // A wrapping text needs only its widest wrapped line, found by word-wrapping
                // inside the room; a one-line text needs its whole advance.
                const double need = c.wrap ? metrics.boundingRect(QRectF(0, 0, room, 1e6), Qt::TextWordWrap, s).width()
                                           : metrics.horizontalAdvance(s);
                // allFit collects the result whether or not fits is expected, so fits is checked
                // in both directions.
                allFit = allFit && need <= room;
                if (fits)
                    QVERIFY2(need <= room, qPrintable(QStringLiteral("%1: %2 of %3 pt").arg(s).arg(need).arg(room)));
            }
        }
        QCOMPARE(allFit, fits);
        // In this row the name column is narrower than the name on one line, so the name wraps
        // instead of widening it.
        if (QTest::currentDataTag() == QLatin1String("a long name wraps, numbers stay whole")) // the name gave way
            QVERIFY(QFontMetricsF(cells[1].font, &device).horizontalAdvance(cells[1].texts[0])
                    > w.columns[1] * 72 / 25.4 - 2 * ReportLayout::CellPadX);
        // Columns narrowed alike: the first and last are equal within 0.01 mm.
        if (QTest::currentDataTag() == QLatin1String("more than the paper holds: all narrowed alike"))
            QVERIFY(qAbs(w.columns.first() - w.columns.last()) < 0.01);
    }

    // Printed widths from the content: the name takes the room the codes and numbers leave, codes
    // as wide as they need, a mnemonic never wider than its name; a label stays whole on its line.
    void fitByContent()
    {
        QTemporaryDir dir;
        // readForPrint fits a program-made template's columns to the given data, so the template
        // returned carries the printed widths. Any read failure stops the run.
        const auto readMade = [&dir](const QByteArray &bytes, const ReportData &data) {
            const QString path = dir.filePath(QStringLiteral("made.rmf"));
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
        const QString longName = QStringLiteral("康师傅红烧牛肉面五连包整箱装批发价含运费及包装南京市玄武区城东仓库自提货品四号箱");
        // Forty characters: the name may take at most three lines below.
        QCOMPARE(longName.size(), 40);
        ReportData bill = billData(40);
        // Entries 1 to 3 are the address, phone and fax variables, lengthened so the header's
        // label line has to break.
        bill.variables[1].second = QStringLiteral("江苏省南京市玄武区中山路100号金鹰国际商城写字楼28层2801室");
        bill.variables[2].second = QStringLiteral("025-88886666-8001");
        bill.variables[3].second = QStringLiteral("025-88887777-8002");
        const auto lines = bill.detail.value;
        // Only the name column changes; every other value comes from the original callback.
        bill.detail.value = [lines, longName](int r, int c) { return c == 3 ? QVariant(longName) : lines(r, c); };
        const Template t = readMade(billTemplate(), bill);
        const QVector<double> &w = t.columns; // 编码, 名称, 型号, 品牌, 单位, 数量, 单价, 金额, 备注
        // Code (0), model (2), brand (3) and remark (8) must each take less than half the name's
        // width.
        for (int i : {0, 2, 3, 8})
            QVERIFY2(w[1] > 2 * w[i], qPrintable(QStringLiteral("column %1: %2 mm, the name %3 mm").arg(i).arg(w[i]).arg(w[1])));
        const Document doc = ReportLayout::layout(t, bill, QDate(2026, 12, 13));
        // The designed size passed is 9 pt, the bill's type. Nothing may leave its cell or shrink
        // past MinFontScale of it.
        QVERIFY2(outsideItsCell(doc, 9).isEmpty(), qPrintable(outsideItsCell(doc, 9)));
        // Forty lines fit at most three pages.
        QVERIFY2(doc.pages.size() <= 3, qPrintable(QString::number(doc.pages.size())));
        for (const ReportLayout::Item &it : doc.pages[0].items) {
            // The breaks count is one less than the lines: at most three lines.
            if (it.text == longName)
                QVERIFY2(it.breaks.size() <= 2, qPrintable(QString::number(it.breaks.size() + 1)));
            if (it.text.startsWith(QLatin1String("SP"))) // the code whole, at its size
                QCOMPARE(doc.styles[it.style].font.pointSizeF(), 10.0);
            // "传" at a line's end and "真：..." on the next reads as two words.
            for (int b : it.breaks) {
                // For each break b, find the next full-width colon. If it lies within four
                // characters of b, the break fell inside or just before a label such as 传真：. That
                // is allowed only when a space separates the character before b from the colon.
                const int colon = it.text.indexOf(QStringLiteral("："), b);
                QVERIFY2(colon < 0 || colon - b > 4 || it.text.mid(b - 1, colon - b + 1).contains(QLatin1Char(' ')),
                         qPrintable(linesOf(it.text, it.breaks).join(QLatin1String(" / "))));
            }
        }

        // A partner list: a long name and its mnemonic, letter for character.
        const QVector<ReportEngine::ListColumn> columns = {
            {QStringLiteral("单位编码"), 80, Qt::AlignLeft, QString(), false}, {QStringLiteral("单位名称"), 180, Qt::AlignLeft, QString(), true},
            {QStringLiteral("助记码"), 70, Qt::AlignLeft, QString(), false}, {QStringLiteral("单位地址"), 180, Qt::AlignLeft, QString(), true},
            {QStringLiteral("联系人"), 80, Qt::AlignLeft, QString(), true}, {QStringLiteral("联系电话"), 100, Qt::AlignLeft, QString(), false},
            {QStringLiteral("传真"), 100, Qt::AlignLeft, QString(), false}, {QStringLiteral("邮编"), 60, Qt::AlignLeft, QString(), false}, {QStringLiteral("开户银行"), 120, Qt::AlignLeft, QString(), true},
            {QStringLiteral("银行帐号"), 120, Qt::AlignLeft, QString(), false}, {QStringLiteral("备注"), 100, Qt::AlignLeft, QString(), true}, {QStringLiteral("手机号码"), 100, Qt::AlignLeft, QString(), false}};
        // Captions only: the fields have no names, and the template reaches them by caption.
        ReportData units;
        units.variables = {{"单位名称", LongCompany}, {"操作员", "王小明"}};
        units.master.alias = QStringLiteral("报表字段");
        for (const ReportEngine::ListColumn &c : columns)
            units.master.columns << col(QString(), c.caption);
        units.master.rowCount = 3;
        const QString partner = QStringLiteral("南京市玄武区城东五金机电设备批发有限责任公司江宁区分公司第一门市部");
        units.master.value = [partner](int r, int c) -> QVariant {
            // Row 0 has the long partner name and a long mnemonic; the other rows have short ones.
            const QStringList row = {QStringLiteral("U%1").arg(r + 1, 6, 10, QLatin1Char('0')),
                                     r == 0 ? partner : QStringLiteral("城东五金"),
                                     r == 0 ? QStringLiteral("NJSXWQCDWJJDSBPFYXZRGSJNQFGSDYMSB") : QStringLiteral("CDWJ"),
                                     QStringLiteral("江苏省南京市玄武区中山路100号"), QStringLiteral("张三"),
                                     QStringLiteral("025-88886666-8001"), QStringLiteral("025-88887777"), QStringLiteral("210000"),
                                     QStringLiteral("中国工商银行南京城东支行"), QStringLiteral("6222021234567890123"), QString(),
                                     QStringLiteral("13912345678")};
            return row[c];
        };
        const Template list = readMade(ReportEngine::defaultListTemplate(QStringLiteral("往来单位"), columns), units);
        // The name column must end at least as wide as the mnemonic's, although the mnemonic
        // cannot wrap and the name can.
        QVERIFY2(list.columns[1] >= list.columns[2], qPrintable(QStringLiteral("name %1 mm, mnemonic %2 mm").arg(list.columns[1]).arg(list.columns[2])));
        const Document listed = ReportLayout::layout(list, units, QDate(2026, 12, 13));
        // The designed size passed is 7 pt (10 × 0.7): the fit may already have scaled this wide
        // list's type by 0.7, and MinFontScale applies below that.
        QVERIFY2(outsideItsCell(listed, 10 * 0.7).isEmpty(), qPrintable(outsideItsCell(listed, 10 * 0.7)));
        for (const ReportLayout::Item &it : listed.pages[0].items)
            if (it.text == partner)
                QVERIFY2(it.breaks.size() <= 2, qPrintable(QString::number(it.breaks.size() + 1)));
        // Only kept for a person to look at when NVKD_REPORT_KEEP is set.
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) {
            QVERIFY(ReportPainter::writePdf(doc, qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/bill-long-names.pdf")));
            QVERIFY(ReportPainter::writePdf(listed, qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/partners.pdf")));
        }
    }

    // Only a template as the program made it follows the rows; a designed one keeps its widths.
    void fitProgramMadeOnly()
    {
        // isProgramMade tells the engine whether it may refit the columns to the rows.
        const Template made = parse(listTemplate());
        QVERIFY(isProgramMade(made));
        QVERIFY(isProgramMade(parse(billTemplate())));
        ReportData data = listData(3);
        const QString longPhone = QStringLiteral("025-88886666-8001 / 139-1234-5678 / 139-8765-4321");
        // Column 2 gets a phone text far wider than its column and column 3 the largest amount, so
        // a fit must change the widths.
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
        // The program-made template is refitted at print time.
        QVERIFY(fitted.columns != made.columns);
        QImage device(8, 8, QImage::Format_ARGB32_Premultiplied);
        device.setDotsPerMeterX(qRound(72 / 0.0254));
        device.setDotsPerMeterY(qRound(72 / 0.0254));
        QFont font(made.fontFamily);
        font.setPointSizeF(made.fontSize);
        // The fitted phone column holds the long text on one line at the template's type size.
        QVERIFY(QFontMetricsF(font, &device).horizontalAdvance(longPhone)
                <= fitted.columns[2] * 72 / 25.4 - 2 * ReportLayout::CellPadX);

        // Changed in the designer (saved from it), or by hand: printed as it stands.
        Template designed = made;
        // Changing one caption and saving through writeFile makes the template designed, so
        // readForPrint keeps its stored widths and orientation.
        designed.band(BandType::Title)->rows[0].cells[0].text = QStringLiteral("员工名单");
        QString error;
        QVERIFY(writeFile(dir.filePath(QStringLiteral("d.rmf")), designed, &error));
        QFile saved(dir.filePath(QStringLiteral("d.rmf")));
        QVERIFY(saved.open(QIODevice::ReadOnly));
        const Template keep = printed(saved.readAll());
        QVERIFY(!isProgramMade(keep));
        QCOMPARE(keep.columns, made.columns);
        QCOMPARE(keep.page.landscape, made.page.landscape);
        // The same caption changed by editing the XML bytes also counts as designed.
        const Template byHand = printed(QByteArray(listTemplate()).replace("员工信息</cell>", "员工名单</cell>"));
        QCOMPARE(byHand.columns, made.columns);
        Template widened = made;
        widened.columns[0] += 5;
        // A widened column alone also stops the fit: the widths print as stored.
        QCOMPARE(printed(toXml(widened)).columns, widened.columns);
    }

    // A long list: the headers on every page, rows in order across pages, page numbers and count.
    void listPages()
    {
        const int rows = 120;
        // 120 rows need at least three pages, checked below.
        const Document doc = ReportLayout::layout(parse(listTemplate()), listData(rows), QDate(2026, 12, 13));
        QVERIFY(doc.complete);
        QVERIFY(doc.pages.size() >= 3);
        const int pages = doc.pages.size();
        int next = 1;
        for (int p = 0; p < pages; ++p) {
            const QStringList texts = doc.pageTexts(p);
            QCOMPARE(texts.contains(QStringLiteral("员工信息")), p == 0); // the title once
            // The page header on every page, with the company verbatim.
            QVERIFY(texts.contains(QStringLiteral("单位名称：") + Company));
            QVERIFY(texts.contains(QStringLiteral("打印日期：2026-12-13")));
            // The column header's y on this page, positive when it is present.
            const double caption = yOf(doc, p, QStringLiteral("员工姓名"));
            QVERIFY2(caption > 0, "column header on every page");
            // The footer is each page's last text and carries the final page count.
            QCOMPARE(texts.last(), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(pages));
            // Rows continue where the previous page stopped, under the column header.
            const int first = next;
            // Counting rows forward from where the last page stopped: a row skipped or repeated
            // across a break ends the count early and fails the final comparison.
            while (texts.contains(QStringLiteral("员工%1").arg(next)))
                ++next;
            QVERIFY2(next > first, "every page holds rows");
            // The first row of a page sits below that page's column header.
            QVERIFY(yOf(doc, p, QStringLiteral("员工%1").arg(first)) > caption);
            // The pay of row number first is 1000.25 + first − 1, grouped as #,##0.00 prints it;
            // row 1 shows "1,000.25".
            QVERIFY(texts.contains(QLocale(QLocale::English).toString(1000.25 + first - 1, 'f', 2)));
            // Nothing is laid out below the paper's printable height.
            for (const ReportLayout::Item &it : doc.pages[p].items)
                QVERIFY(it.rect.bottom() <= doc.pageSize.height() - 10 * 72 / 25.4 + 0.01);
        }
        // Every row printed once: the count passed the last row.
        QCOMPARE(next, rows + 1);
    }

    // The preview shows the first page as soon as it is laid out to its end, before the rest: a
    // page is done once the next one is begun, and is then the page the whole layout gives.
    void firstPageEarly()
    {
        const Template t = parse(listTemplate());
        const ReportData data = listData(400);
        // The whole layout in one call, as the reference the incremental one must match.
        const Document whole = ReportLayout::layout(t, data, QDate(2026, 12, 13));
        QVERIFY(whole.pages.size() >= 5);
        // The Layouter lays out in steps: step returns false while work remains, and pageDone(p)
        // says whether page p is final.
        ReportLayout::Layouter layouter(t, data, QDate(2026, 12, 13));
        QVERIFY(!layouter.pageDone(0));
        // Page 0 counts as done only once page 1 has been begun.
        while (!layouter.pageDone(0))
            QVERIFY(!layouter.step(1));
        // So exactly two pages exist at that moment.
        QCOMPARE(layouter.document().pages.size(), 2);
        QVERIFY(!layouter.pageDone(1));
        // The page count is not known yet: "…" stands for it.
        QStringList early = layouter.document().pageTexts(0), final = whole.pageTexts(0);
        // The page count is not known yet, so the footer holds an ellipsis where the count goes.
        QCOMPARE(early.last(), QStringLiteral("第1页 共…页"));
        early.removeLast();
        final.removeLast();
        // Apart from the footer, the early first page is the final first page.
        QCOMPARE(early, final);
        layouter.run();
        // After run, the last page is done as well.
        QVERIFY(layouter.pageDone(int(whole.pages.size()) - 1));
        QCOMPARE(layouter.document().pageTexts(0), whole.pageTexts(0));
    }

    // A bill: the header, its lines under it (the line header again on every page), the footer with
    // the sums after the last line, then the signatures.
    void billPages()
    {
        const int lines = 60;
        // Sixty lines need at least two pages.
        const Document doc = ReportLayout::layout(parse(billTemplate()), billData(lines), QDate(2026, 12, 13));
        QVERIFY(doc.pages.size() >= 2);
        const int last = doc.pages.size() - 1;
        for (int p = 0; p <= last; ++p) {
            const QStringList texts = doc.pageTexts(p);
            QVERIFY(texts.contains(Company)); // verbatim: quotes, brackets and digits as stored
            QVERIFY(texts.contains(QStringLiteral("零售出库单")));
            QVERIFY(texts.contains(QStringLiteral("单据编号：LS20261213001")));
            // Line captions are below the bill number on every page: the header part repeats
            // before the lines.
            QVERIFY(yOf(doc, p, QStringLiteral("物品名称")) > yOf(doc, p, QStringLiteral("单据编号：LS20261213001")));
            QCOMPARE(texts.last(), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(doc.pages.size()));
        }
        const QStringList first = doc.pageTexts(0);
        QVERIFY(first.contains(QStringLiteral("客户名称：城东五金[批发]部")));
        QVERIFY(first.contains(QStringLiteral("开单日期：2026-12-13")));
        // Address, phone and fax make one text joined by four spaces, the kind labelsKeptWhole
        // breaks.
        QVERIFY(first.contains(QStringLiteral("地址：南京市鼓楼区汉中路1号    电话：02588886666    传真：02588887777")));
        // The first line comes after the customer block and after the captions.
        QVERIFY(yOf(doc, 0, QStringLiteral("SP0001")) > yOf(doc, 0, QStringLiteral("客户名称：城东五金[批发]部")));
        QVERIFY(yOf(doc, 0, QStringLiteral("SP0001")) > yOf(doc, 0, QStringLiteral("物品编码")));
        // The customer block appears on page 1 only.
        QVERIFY(!doc.pageTexts(1).contains(QStringLiteral("客户名称：城东五金[批发]部"))); // the header once
        // Every line once, in order; the sums after the last one.
        QStringList codes;
        // Codes are collected in page order, so their count and the last one show every line
        // appears once.
        for (int p = 0; p <= last; ++p)
            for (const QString &s : doc.pageTexts(p))
                if (s.startsWith(QLatin1String("SP")))
                    codes << s;
        QCOMPARE(codes.size(), lines);
        QCOMPARE(codes.last(), QStringLiteral("SP0060"));
        // 合计 on the last page, below the last line.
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
        // The signatures come after the sums.
        QVERIFY(yOf(doc, last, QStringLiteral("收货人(签字)：")) > total);
    }

    // However many lines a bill has, on any paper: the last line stays with 合计 and the totals,
    // the totals stay with the signatures, and a page that carries lines carries their captions.
    void billPageBreaks_data()
    {
        QTest::addColumn<double>("width");  // mm, as printed
        QTest::addColumn<double>("height");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("A4") << 210.0 << 297.0 << false;
        // A 241 × 140 mm continuous form: wider than A4, less than half its height.
        QTest::newRow("241 x 140 form") << 241.0 << 140.0 << false;
        // Given as 148 × 210 mm, printed turned: 210 mm wide, 148 high.
        QTest::newRow("A5 landscape") << 148.0 << 210.0 << true;
    }

    void billPageBreaks()
    {
        QFETCH(double, width);
        QFETCH(double, height);
        QFETCH(bool, landscape);
        // A template as the program makes it, then put on each paper.
        Template t = parse(billTemplate());
        t.page.size = QStringLiteral("Custom");
        t.page.width = width;
        t.page.height = height;
        t.page.landscape = landscape;
        // Columns designed for 186 mm are scaled to the printable width; a 124 mm width multiplies
        // each by 124 / 186 = 0.667. A4 and the 241 mm form keep theirs.
        if (landscape || width < 200) // the columns as wide as the paper holds
            for (double &c : t.columns)
                c *= t.printableWidth() / 186;
        int twoPages = 0;
        // Every count from 1 to 45 lines, so the count at which the end moves to a second page is
        // met on each paper.
        for (int lines = 1; lines <= 45; ++lines) {
            const Document doc = ReportLayout::layout(t, billData(lines), QDate(2026, 12, 13));
            QVERIFY(doc.complete);
            const QString last = QStringLiteral("SP%1").arg(lines, 4, 10, QLatin1Char('0'));
            // Page index of each part, −1 until found.
            int lastLine = -1, total = -1, totals = -1, signatures = -1;
            for (int p = 0; p < doc.pages.size(); ++p) {
                const QStringList texts = doc.pageTexts(p);
                bool goods = false;
                for (const QString &s : texts)
                    goods = goods || s.startsWith(QLatin1String("SP"));
                const QString where = QStringLiteral("%1 lines, page %2").arg(lines).arg(p + 1);
                // A page carrying lines carries their captions.
                QVERIFY2(!goods || yOf(doc, p, QStringLiteral("物品名称")) >= 0, qPrintable(where + ": lines without captions"));
                // 合计 never appears on a page without at least one line.
                QVERIFY2(goods || !texts.contains(QStringLiteral("合计")), qPrintable(where + ": 合计 without a line"));
                if (texts.contains(last))
                    lastLine = p;
                if (texts.contains(QStringLiteral("合计")))
                    total = p;
                if (texts.contains(QStringLiteral("总金额：1234.50")))
                    totals = p;
                if (texts.contains(QStringLiteral("收货人(签字)：")))
                    signatures = p;
            }
            const QString counts = QStringLiteral("%1 lines: last line on page %2, 合计 %3, totals %4, signatures %5")
                                       .arg(lines).arg(lastLine + 1).arg(total + 1).arg(totals + 1).arg(signatures + 1);
            // All four found, and on one page: the last line, 合计, the totals and the signatures
            // stay together.
            QVERIFY2(lastLine >= 0 && lastLine == total && total == totals && totals == signatures, qPrintable(counts));
            twoPages += doc.pages.size() > 1;
        }
        // At least one count needed two pages, so the break itself was tested.
        QVERIFY(twoPages > 0); // the break was met
    }

    void sums_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("sum");
        QTest::addColumn<QString>("count");
        // Ten tenths sum to exactly 1.90. Adding 0.1, 0.2 and 0.3 three times as doubles would
        // drift, so the sum is taken at the column's decimals.
        QTest::newRow("tenths") << QVariantList{0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.1, 0.2, 0.3, 0.1} << 2 << "0.00" << "1.90" << "10";
        // "19.99" + 0.1 + 5 = 25.09. The null and the empty text are neither summed nor counted:
        // COUNT of the column is 3, COUNT of the band 5.
        QTest::newRow("texts and whole numbers") << QVariantList{QStringLiteral("19.99"), 0.1, qint64(5), QVariant(), QString()}
                                                 << 2 << "0.00" << "25.09" << "3";
        // −1234567.891 + 0.001 + 1000000 = −234567.890, grouped as the format asks.
        QTest::newRow("negative, grouped") << QVariantList{-1234567.891, 0.001, 1000000.0} << 3 << "#,##0.00" << "-234,567.89" << "3";
        // Three times 10000000000000.01 is exactly 30000000000000.03.
        QTest::newRow("large amounts") << QVariantList{10000000000000.01, 10000000000000.01, 10000000000000.01} << 2 << "0.00"
                                       << "30000000000000.03" << "3";
        // Without a format the column's three decimals apply: 1.005 + 2 = 3.005.
        QTest::newRow("no format: column decimals") << QVariantList{1.005, 2.0} << 3 << "" << "3.005" << "2";
        // 5e16 + 5e16 = 1e17 prints the overflow mark, while the count still prints 2.
        QTest::newRow("beyond what a sum holds") << QVariantList{5e16, 5e16} << 2 << "0.00" << "###" << "2";
        // 9 000 000 000 000 000 000 + 1 in whole numbers also prints the overflow mark.
        QTest::newRow("whole number beyond the units") << QVariantList{qint64(9000000000000000000), qint64(1)} << 2 << "0.00" << "###" << "2";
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
        // Column 0 holds the sum. Column 1 holds the column's count and the band's row count,
        // separated by a slash.
        const Template t = oneRow(BandType::Summary, {50, 50},
                                  {s, textCell(1, QStringLiteral("[COUNT(报表字段.金额)]/[COUNT(报表字段)]"))});
        ReportData d;
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("je", "金额", decimals)};
        d.master.rowCount = values.size();
        // One value per row; the column index is ignored, as the band has one column.
        d.master.value = [values](int row, int) { return values[row]; };
        const Document doc = ReportLayout::layout(t, d);
        // A summary band alone prints once, so page 0 holds exactly the two texts.
        QCOMPARE(doc.pageTexts(0), (QStringList{sum, count + QLatin1Char('/') + QString::number(values.size())}));
    }

    // A line never ends inside a label: the break moves before the label it would cut.
    void labelsKeptWhole_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end"); // where the line would end
        QTest::addColumn<int>("kept");
        // Three labels separated by four spaces, as the bill header joins them.
        const QString address = QStringLiteral("地址：东路1号    电话：025-1    传真：025-2");
        // fax is the offset of 传. Adding 1 falls inside the label, 2 before its colon, 3 just
        // after it.
        const int fax = address.indexOf(QStringLiteral("传真"));
        // A line ending inside 传真 moves back to just before 传.
        QTest::newRow("inside a label") << address << 0 << fax + 1 << fax;
        QTest::newRow("before its colon") << address << 0 << fax + 2 << fax;
        // Once the colon is on the line, the label is whole and the end stays.
        QTest::newRow("after its colon") << address << 0 << fax + 3 << fax + 3;
        QTest::newRow("before the label") << address << 0 << fax << fax;
        // Inside the value after a label the end stays.
        QTest::newRow("in a value") << address << 0 << fax + 5 << fax + 5;
        // A label that begins the line has nowhere earlier to go, so the end stays.
        QTest::newRow("label starts the line") << address << fax << fax + 1 << fax + 1;
        // In "No: 12 Fax: 3", offset 9 falls inside "Fax", which starts at 7, so the line ends at
        // 7.
        QTest::newRow("ASCII colon") << QStringLiteral("No: 12 Fax: 3") << 0 << 9 << 7;
        QTest::newRow("end of the text") << address << 0 << address.size() << address.size();
    }
    void labelsKeptWhole()
    {
        QFETCH(QString, text);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(int, kept);
        // Gives the line's end, moved back to the start of a label it would cut.
        QCOMPARE(ReportLayout::lineEndKeepingLabels(text, start, end), kept);
    }

    void formats_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        // 12.345 is stored a little below 12.345, yet prints 12.35: rounding is done on the
        // decimal value.
        QTest::newRow("double, format") << QVariant(12.345) << "0.00" << -1 << "12.35";
        // Halves round away from zero: −2.5 becomes −3.
        QTest::newRow("double, half cent down") << QVariant(-2.5) << "0" << -1 << "-3";
        QTest::newRow("double, column decimals") << QVariant(3.0) << "" << 2 << "3.00";
        // 0.1 + 0.2 is 0.30000000000000004 as a double; printed as it stands it shows 0.3.
        QTest::newRow("double, as it stands") << QVariant(0.1 + 0.2) << "" << -1 << "0.3";
        QTest::newRow("grouped") << QVariant(1234567.5) << "#,##0.00" << -1 << "1,234,567.50";
        QTest::newRow("integer") << QVariant(qint64(42)) << "" << -1 << "42";
        QTest::newRow("integer, format") << QVariant(qint64(42)) << "0.00" << -1 << "42.00";
        QTest::newRow("text stays text") << QVariant(QStringLiteral("[DATE] 'x' \"y\"")) << "" << -1 << "[DATE] 'x' \"y\"";
        // A text that reads as a number takes the format.
        QTest::newRow("numeric text, format") << QVariant(QStringLiteral("7.1")) << "0.00" << -1 << "7.10";
        // A text that does not read as a number ignores the format.
        QTest::newRow("code with a format stays") << QVariant(QStringLiteral("A-01")) << "0.00" << -1 << "A-01";
        QTest::newRow("date") << QVariant(QDate(2026, 1, 2)) << "" << -1 << "2026-01-02";
        QTest::newRow("date, format") << QVariant(QDate(2026, 1, 2)) << "yyyy年M月d日" << -1 << "2026年1月2日";
        QTest::newRow("date and time") << QVariant(QDateTime(QDate(2026, 1, 2), QTime(3, 4, 5))) << "" << -1 << "2026-01-02 03:04:05";
        // A true boolean prints 是.
        QTest::newRow("bool") << QVariant(true) << "" << -1 << "是";
        // A null prints nothing, whatever the format or decimals.
        QTest::newRow("null") << QVariant() << "0.00" << 2 << "";
        // At most ten decimals, whatever the format or the column asks, and no more than the 15
        // significant digits a double holds: the rest are zeros, never the binary value's noise.
        QTest::newRow("ten decimals on an amount") << QVariant(99999999.99) << "0.0000000000" << -1 << "99999999.9900000000";
        // A number in text gets the same ten-decimal cap and grouping as a double.
        QTest::newRow("numeric text, ten decimals") << QVariant(QStringLiteral("99999999.99")) << "#,##0.0000000000" << -1
                                                    << "99,999,999.9900000000";
        // Six column decimals on a 15-digit amount: the digits past the fifteenth are zeros.
        QTest::newRow("column decimals past 15 digits") << QVariant(1234567890123.45) << "" << 6 << "1234567890123.450000";
        // 1234567890.1234567 has 17 significant digits; 15 are kept, giving 1234567890.12346.
        QTest::newRow("as it stands, 15 digits") << QVariant(1234567890.1234567) << "" << -1 << "1234567890.12346";
        // 123456789012345678 as a double keeps 15 significant digits; the rest print as zeros.
        QTest::newRow("beyond the units, 15 digits") << QVariant(123456789012345678.0) << "#,##0.00" << -1
                                                     << "123,456,789,012,346,000.00";
        // A format with nineteen decimals, used by the rows that must print ten.
        const QString nineteen = QStringLiteral("0.0000000000000000000");
        QTest::newRow("ten decimals") << QVariant(1.0 / 3) << "0.0000000000" << -1 << "0.3333333333";
        // A nineteen-decimal format is cut to ten decimals.
        QTest::newRow("nineteen decimals print ten") << QVariant(0.5) << nineteen << -1 << "0.5000000000";
        QTest::newRow("negative, nineteen decimals") << QVariant(-0.5) << nineteen << -1 << "-0.5000000000";
        QTest::newRow("integer, nineteen decimals") << QVariant(qint64(7)) << nineteen << -1 << "7.0000000000";
        QTest::newRow("numeric text, nineteen decimals") << QVariant(QStringLiteral("0.25")) << nineteen << -1 << "0.2500000000";
        // Fifteen column decimals are cut to ten as well.
        QTest::newRow("column decimals beyond ten") << QVariant(2.5) << "" << 15 << "2.5000000000";
        // A qint64 is exact, so all 18 digits print, unlike the double above.
        QTest::newRow("large integer, ten decimals") << QVariant(qint64(123456789012345678)) << "#,##0.0000000000" << -1
                                                     << "123,456,789,012,345,678.0000000000";
        // The smallest qint64, −2^63, grouped in full.
        QTest::newRow("largest integer, grouped") << QVariant(qint64(-9223372036854775807 - 1)) << "#,##0" << -1
                                                  << "-9,223,372,036,854,775,808";
        // −1e17 is exact as a double, so it prints in full with grouping.
        QTest::newRow("beyond the units, grouped") << QVariant(-1e17) << "#,##0.00" << -1 << "-100,000,000,000,000,000.00";
        QTest::newRow("amount to the cent") << QVariant(99999999.99) << "#,##0.00" << -1 << "99,999,999.99";
    }

    void formats()
    {
        QFETCH(QVariant, value);
        QFETCH(QString, format);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        // formatValue takes the value, the cell's format and the column's decimals, the format
        // winning when both are given.
        QCOMPARE(ReportLayout::formatValue(value, format, decimals), text);
    }

    void formatAccepted_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("none") << "" << true;
        QTest::newRow("two decimals, grouped") << "#,##0.00" << true;
        QTest::newRow("ten decimals") << "0.0000000000" << true;
        // Eleven or more decimals are refused, matching the ten that formatValue prints at most.
        QTest::newRow("eleven decimals") << "0.00000000000" << false;
        QTest::newRow("nineteen decimals") << "0.0000000000000000000" << false;
        QTest::newRow("date") << "yyyy-MM-dd hh:mm:ss" << true;
    }

    void formatAccepted()
    {
        QFETCH(QString, format);
        QFETCH(bool, accepted);
        QCOMPARE(ReportLayout::formatAccepted(format), accepted);
    }

    // A value put into a cell is never read again as a placeholder; unknown names print as written.
    void placeholders()
    {
        // One cell with a variable, a field, an unknown variable, an unknown field, bracket noise,
        // the page placeholders and the date.
        const Template t = oneRow(BandType::MasterData, {180},
                                  {textCell(0, QStringLiteral("[单位名称]|[报表字段.名称]|[未知]|[报表字段.没有]|[|]|[PAGE]/[PAGES]|[DATE]"))});
        ReportData d;
        // The variable's value itself looks like placeholders and must print as written.
        d.variables = {{"单位名称", QStringLiteral("[PAGES] 'a' \"b\" 123")}};
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("name", "名称")};
        d.master.rowCount = 1;
        // Every field value is the text "[单位名称]", which must print as it is, not as the variable.
        d.master.value = [](int, int) { return QVariant(QStringLiteral("[单位名称]")); };
        const Document doc = ReportLayout::layout(t, d, QDate(2026, 5, 6));
        // Unknowns and "[|]" print as written; [PAGE]/[PAGES] become 1/1 and [DATE] the date given
        // to layout.
        QCOMPARE(doc.pageTexts(0),
                 QStringList{QStringLiteral("[PAGES] 'a' \"b\" 123|[单位名称]|[未知]|[报表字段.没有]|[|]|1/1|2026-05-06")});
    }

    // A wrapped cell makes its row taller and keeps every word; a cell that does not wrap draws a
    // text too long for it smaller, and past the smallest size on more lines: never cut.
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
        // Two 30 mm columns; the text is far longer than 30 mm.
        const Template t = oneRow(BandType::MasterData, {30, 30}, {longText, textCell(1, QStringLiteral("x"))});
        // Chinese and English words, so the break may fall between characters or at spaces.
        const QString text = QStringLiteral("一个很长很长的物品名称 with some words, long enough for three lines or more");
        ReportData d;
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("name", "名称")};
        // Two rows, so the second row's position shows the first row's height.
        d.master.rowCount = 2;
        d.master.value = [text](int, int) { return QVariant(text); };
        const Document doc = ReportLayout::layout(t, d);
        const auto &items = doc.pages[0].items;
        // Two rows of two cells: items 0 and 1 are row 1, items 2 and 3 row 2.
        QCOMPARE(items.size(), 4);
        QCOMPARE(items[0].text, text);
        // At least three lines, whether the cell wraps or not.
        QVERIFY(items[0].breaks.size() >= 2);
        // The row's designed height: 6 mm is 17.0 pt.
        const double nominal = 6 * 72 / 25.4;
        if (wrap) {
            // A wrapped cell grows past 2.5 × 17.0 = 42.5 pt and keeps the full 10 pt type.
            QVERIFY(items[0].rect.height() > 2.5 * nominal);
            QVERIFY(doc.styles[items[0].style].flags & Qt::TextWordWrap);
            QCOMPARE(doc.styles[items[0].style].font.pointSizeF(), 10.0);
        } else {
            // The row is at least its designed height, grown as far as its lines need.
            QVERIFY(items[0].rect.height() >= nominal);
            QVERIFY(!(doc.styles[items[0].style].flags & Qt::TextWordWrap));
            // A cell that does not wrap shrinks to the smallest size before it takes more lines.
            QCOMPARE(doc.styles[items[0].style].font.pointSizeF(), 10 * ReportLayout::MinFontScale);
        }
        QVERIFY2(outsideItsCell(doc, 10).isEmpty(), qPrintable(outsideItsCell(doc, 10)));
        QCOMPARE(items[1].rect.height(), items[0].rect.height()); // the row's cells share its height
        // The second row starts where the first ends.
        QCOMPARE(items[2].rect.top(), items[0].rect.bottom());
    }

    // How a text is fitted into a cell: whole, smaller, on more lines, or a number's "###".
    void fitText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width"); // the cell's, points
        QTest::addColumn<int>("flow");
        QTest::addColumn<QString>("shows"); // whole, smaller, lines, ###
        // The three flows: Number shrinks then shows "###", Line shrinks then takes lines, Wrap
        // takes lines at full size.
        const int number = int(ReportLayout::Flow::Number), line = int(ReportLayout::Flow::Line), wrap = int(ReportLayout::Flow::Wrap);
        QTest::newRow("number that fits") << "1234.56" << 100.0 << number << "whole";
        // 10807109.90 is a little too wide for 55 pt and shrinks. At 30 pt even the smallest size
        // fails, and a number then shows the overflow mark, never two lines.
        QTest::newRow("number a little too wide") << "10807109.90" << 55.0 << number << "smaller";
        QTest::newRow("number past the smallest size") << "10807109.90" << 30.0 << number << "###";
        // The mark is kept even where it too is wider than the cell.
        QTest::newRow("overflow mark itself too wide") << "-99999999.99" << 10.0 << number << "###";
        QTest::newRow("code a little too wide") << "XS20261213001" << 60.0 << line << "smaller";
        // A Line-flow text past the smallest size goes onto more lines at that size.
        QTest::newRow("ID card past the smallest size") << "110101199003071234" << 40.0 << line << "lines";
        QTest::newRow("name wraps") << "康师傅红烧牛肉面五连包整箱装" << 40.0 << wrap << "lines";
        // A single word with no break point is still split inside, since a wrapped text is never
        // cut.
        QTest::newRow("one long word wraps inside") << "6222021234567890123" << 30.0 << wrap << "lines";
        QTest::newRow("wrapped text that fits") << "M6x20" << 60.0 << wrap << "whole";
        // A newline in a value always starts a new line, at full size.
        QTest::newRow("line breaks in a value") << "第一行\n第二行" << 200.0 << line << "lines";
    }

    void fitText()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, flow);
        QFETCH(QString, shows);
        QFont font(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSizeF(10);
        // A fit gives the scale, the line breaks, the height, whether the overflow mark replaces
        // the text, and how much of the text is shown.
        const ReportLayout::Fit f = ReportLayout::fitText(text, font, width, ReportLayout::Flow(flow));
        QCOMPARE(f.overflow, shows == QLatin1String("###"));
        QCOMPARE(f.breaks.isEmpty(), shows != QLatin1String("lines"));
        // shown is −1 when the whole text is shown: no height limit is given here.
        QCOMPARE(f.shown, -1);
        QVERIFY(f.scale >= ReportLayout::MinFontScale && f.scale <= 1);
        // A scale below 1 means "smaller", or "lines" in the Line flow, which shrinks to the
        // smallest size first; text broken by a newline keeps full size.
        if (!f.overflow)
            QCOMPARE(f.scale < 1, shows == QLatin1String("smaller")
                                      || (shows == QLatin1String("lines") && flow == int(ReportLayout::Flow::Line) && !text.contains('\n')));
        // What is shown stays inside the cell at the size chosen.
        QFont shown = font;
        shown.setPointSizeF(10 * f.scale);
        QImage device = pointDevice();
        const QFontMetricsF fm(shown, &device);
        // The shown text is the overflow mark when overflow is set, else the text.
        const QStringList lines = linesOf(f.overflow ? ReportLayout::OverflowMark : text, f.breaks);
        // Every shown line fits the cell less its padding. Only the overflow mark at the smallest
        // size may be wider.
        for (const QString &l : lines)
            QVERIFY2(fm.horizontalAdvance(l) <= width - 2 * ReportLayout::CellPadX || (f.overflow && f.scale == ReportLayout::MinFontScale),
                     qPrintable(l));
        // The reported height covers the lines.
        QVERIFY(f.height >= lines.size() * fm.height());
        // Joined, the lines give back the text without its newlines: nothing is dropped.
        QCOMPARE(lines.join(QString()).remove(QLatin1Char('\n')), f.overflow ? ReportLayout::OverflowMark : QString(text).remove(QLatin1Char('\n')));

        // A text longer than a page holds stops at the page, and says so.
        const ReportLayout::Fit page = ReportLayout::fitText(text.repeated(50), font, 40, ReportLayout::Flow::Wrap, 60);
        // With a height limit of 60 pt, fifty copies of the text are cut where the height runs
        // out; shown counts the characters kept, above 0 and below the whole.
        QVERIFY(page.shown > 0 && page.shown < text.size() * 50);
        // The height stays within the limit plus the vertical padding.
        QVERIFY(page.height <= 60 + 2 * ReportLayout::CellPadY);
    }

    // A designed list with columns too narrow for a real firm's values: every text stays inside
    // its cell, smaller or on more lines; a number too wide even at the smallest size shows "###";
    // no value is ever printed shortened.
    void narrowColumns_data()
    {
        QTest::addColumn<double>("amountWidth"); // mm
        QTest::addColumn<QString>("amountShows"); // whole, smaller, ###
        // 30 mm holds 99,999,999.99 at full size, 18 mm at a smaller size, 8 mm at no allowed
        // size.
        QTest::newRow("amount column wide enough") << 30.0 << "whole";
        QTest::newRow("amount column a little narrow") << 18.0 << "smaller";
        QTest::newRow("amount column far too narrow") << 8.0 << "###";
    }

    void narrowColumns()
    {
        QFETCH(double, amountWidth);
        QFETCH(QString, amountShows);
        const ReportData data = firmData();
        const Template t = firmTemplate(amountWidth);
        const Document doc = ReportLayout::layout(t, data, QDate(2026, 12, 13));
        QVERIFY(doc.complete);
        // Three rows fit one page, so every item index below refers to page 0.
        QCOMPARE(doc.pages.size(), 1);
        // Nothing leaves its cell and nothing shrinks below MinFontScale of 10 pt.
        QVERIFY2(outsideItsCell(doc, 10).isEmpty(), qPrintable(outsideItsCell(doc, 10)));
        // No number was split over two lines.
        QVERIFY2(splitNumber(doc).isEmpty(), qPrintable(splitNumber(doc)));

        // The long company name in the page header: whole, on more lines at the smallest size.
        const ReportLayout::Item &company = doc.pages[0].items[0];
        QCOMPARE(company.text, LongCompany);
        // The company wraps in its two-column cell.
        QVERIFY(!company.breaks.isEmpty());

        const QVector<ReportLayout::Item> items = doc.pages[0].items;
        const int columns = t.columns.size(), rows = data.master.rowCount;
        // Two page-header cells and eight captions come first, so the first data cell is item 10.
        const int first = 2 + columns; // after the page and column headers
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                // Row r, column c is item 10 + 8r + c.
                const ReportLayout::Item &it = items[first + r * columns + c];
                const Cell &cell = t.band(BandType::MasterData)->rows[0].cells[c];
                // The value as it would print in full, to compare with what the layout placed.
                const QString value = ReportLayout::formatValue(data.master.value(r, c), cell.format, data.master.columns[c].decimals);
                const double size = doc.styles[it.style].font.pointSizeF();
                // Only row 0's quantity overflows in 11 mm; rows 1 and 2 (1.00 and 2.50) fit.
                if (c == 5 && r == 0) { // 1,000,000.00 in 11 mm
                    QCOMPARE(it.text, ReportLayout::OverflowMark);
                } else if (c == 6 && r != 1) {
                    // Rows 0 and 2 hold ±99999999.99, which follow the row's expectation. Row 1's
                    // 0.50 always prints whole.
                    QCOMPARE(it.text, amountShows == QLatin1String("###") ? ReportLayout::OverflowMark : value);
                    QCOMPARE(size < 10, amountShows != QLatin1String("whole"));
                } else {
                    QCOMPARE(it.text, value); // codes, dates and names whole, however narrow
                }
            }
        // The sums and amounts under the list follow the same rule as the amounts above them.
        const int summary = first + rows * columns;
        // After 3 rows × 8 items, the summary starts at item 10 + 24 = 34: count, quantity sum,
        // then the received amount.
        QCOMPARE(items[summary].text, QStringLiteral("3"));
        QCOMPARE(items[summary + 1].text, ReportLayout::OverflowMark); // 1,000,003.50 in 11 mm
        // The mark is never broken over lines.
        QVERIFY(items[summary + 1].breaks.isEmpty());
        const ReportLayout::Item &received = items[summary + 2];
        // The variable's number follows the amount column's fit, like the amounts above it.
        QCOMPARE(received.text, amountShows == QLatin1String("###") ? ReportLayout::OverflowMark : QStringLiteral("12345678.90"));
        QVERIFY(received.breaks.isEmpty());
        // It shrinks exactly when the amounts above it do.
        QCOMPARE(doc.styles[received.style].font.pointSizeF() < 10, amountShows != QLatin1String("whole"));
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) // for a person to look at
            QVERIFY(ReportPainter::writePdf(doc, qEnvironmentVariable("NVKD_REPORT_KEEP")
                                                     + QStringLiteral("/narrow-%1.pdf").arg(amountShows == QLatin1String("###") ? QStringLiteral("overflow") : amountShows)));
    }

    // The seeded bill over a bill as large as a real firm's keeps every amount whole.
    void billWideValues()
    {
        const ReportData data = wideBillData();
        const Document doc = ReportLayout::layout(parse(billTemplate()), data);
        // Each text stays in its cell at no less than MinFontScale of 9 pt.
        QVERIFY2(outsideItsCell(doc, 9).isEmpty(), qPrintable(outsideItsCell(doc, 9)));
        QStringList texts;
        for (int p = 0; p < doc.pages.size(); ++p)
            texts << doc.pageTexts(p);
        // Each line's amount and quantity, their sums, the header total and the long company, all
        // whole.
        for (const QString &s : {QStringLiteral("10807109.90"), QStringLiteral("100000.00"), QStringLiteral("32421329.70"),
                                 QStringLiteral("300000.00"), QStringLiteral("总金额：99999999.99"), LongCompany})
            QVERIFY2(texts.contains(s), qPrintable(s));
        // No value fell back to the overflow mark.
        QVERIFY(!texts.contains(ReportLayout::OverflowMark));
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP"))
            QVERIFY(ReportPainter::writePdf(doc, qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/bill-wide.pdf")));

        // The same through the print command's path, which reads each value once for the fit and
        // the layout: the PDF holds every amount whole.
        QTemporaryDir dir;
        const QString rmf = dir.filePath(QStringLiteral("bill.rmf"));
        QFile f(rmf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(billTemplate());
        f.close();
        // With NVKD_REPORT_KEEP set the PDF is written there instead, for a person to look at.
        const QString pdf = qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")
                                ? dir.filePath(QStringLiteral("bill-wide.pdf"))
                                : qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/bill-wide-printed.pdf");
        QString error;
        // renderPdf reads the template, fits it to the data, lays it out and writes the PDF in one
        // call.
        QVERIFY2(ReportEngine::renderPdf(rmf, data, pdf, &error), qPrintable(error));
        const QString printed = pdfText(pdf);
        // The 19-digit model number is a text, not a number, and must be whole too.
        for (const QString &s : {QStringLiteral("10807109.90"), QStringLiteral("100000.00"), QStringLiteral("32421329.70"),
                                 QStringLiteral("99999999.99"), QStringLiteral("6222021234567890123")})
            QVERIFY2(printed.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + printed));
    }

    // The bill with its amount columns narrowed in the designer: the sums under the lines stay on
    // one line like the amounts on them, smaller or "###", never split into two numbers.
    void billNarrowAmounts()
    {
        Template t = parse(billTemplate());
        // Quantity and unit price 9 mm, amount 10 mm: far narrower than their sums.
        t.columns[5] = t.columns[6] = 9; // 数量, 单价
        t.columns[7] = 10;               // 金额
        ReportData data = billData(2);
        const auto lines = data.detail.value;
        data.detail.value = [lines](int r, int c) -> QVariant {
            switch (c) {
            // Both lines: quantity 50000002.27 sums to 100000004.54, amounts 500008.24 + 500008.26
            // = 1000016.50. The unit price 0.01 is not summed.
            case 7: return 50000002.27;
            case 8: return 0.01;
            case 9: return r == 0 ? 500008.24 : 500008.26;
            default: return lines(r, c);
            }
        };
        const Document doc = ReportLayout::layout(t, data, QDate(2026, 12, 13));
        QVERIFY(doc.complete);
        // A sum too wide shows the overflow mark, never two lines.
        QVERIFY2(splitNumber(doc).isEmpty(), qPrintable(splitNumber(doc)));
        const QStringList texts = doc.pageTexts(doc.pages.size() - 1);
        // The sums follow 合计 in the order of their columns.
        const int total = texts.indexOf(QStringLiteral("合计"));
        QVERIFY(total >= 0);
        // 100000004.54 in 9 mm and 1000016.50 in 10 mm: too wide even at the smallest size.
        QCOMPARE(texts.mid(total + 1, 3), (QStringList{ReportLayout::OverflowMark, QString(), ReportLayout::OverflowMark}));
        // A little more room: the sums shrink and stay whole.
        t.columns[5] = t.columns[7] = 16;
        // With 16 mm for quantity and amount, both sums shrink and print whole.
        const Document wider = ReportLayout::layout(t, data, QDate(2026, 12, 13));
        QVERIFY2(splitNumber(wider).isEmpty(), qPrintable(splitNumber(wider)));
        const QStringList end = wider.pageTexts(wider.pages.size() - 1);
        QVERIFY(end.contains(QStringLiteral("100000004.54")));
        QVERIFY(end.contains(QStringLiteral("1000016.50")));
        // Checked against 6 pt as the designed size, allowing a shrink to MinFontScale of it.
        QVERIFY2(outsideItsCell(wider, 6).isEmpty(), qPrintable(outsideItsCell(wider, 6)));
    }

    // Templates too large to lay out in reasonable time and memory are refused when read; a big
    // designed bill is not.
    void caps_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("cells"); // per row
        QTest::addColumn<int>("length"); // per cell
        QTest::addColumn<QString>("reason"); // empty: read
        // 40 × 12 = 480 cells of 24 characters, 11520 characters in all: it must read and lay out.
        QTest::newRow("a big designed bill") << 40 << 12 << 24 << QString();
        // 200 × 100 = 20000 cells, past MaxBandCells.
        QTest::newRow("cells beyond a band's") << 200 << 100 << 1 << QStringLiteral("主数据的单元格超过 %1 个").arg(MaxBandCells);
        // 9 × 100 × 4000 = 3.6 million wrapping characters: under the file size limit, yet past
        // MaxBandText.
        QTest::newRow("wrapped text beyond a band's") << 9 << 100 << 4000 << QStringLiteral("主数据的文字超过 %1 字").arg(MaxBandText);
    }

    void caps()
    {
        QFETCH(int, rows);
        QFETCH(int, cells);
        QFETCH(int, length);
        QFETCH(QString, reason);
        const QByteArray xml = bandOf(rows, cells, length);
        // Under the file size limit, so a refusal comes from the band limits and not from the
        // size.
        QVERIFY(xml.size() <= MaxFileSize);
        Template t;
        QString error;
        // fromXml succeeds exactly when no reason is expected, and then leaves the error empty.
        QCOMPARE(fromXml(xml, &t, &error), reason.isEmpty());
        QCOMPARE(error, reason);
        if (reason.isEmpty()) {
            // A template that reads must also lay out to the end.
            const Document doc = ReportLayout::layout(t, listData(50));
            QVERIFY(doc.complete);
        }
    }

    // A row of data that lays out more text than a row may stops the layout with the reason, and
    // nothing is rendered.
    void rowWorkCap()
    {
        QVector<Cell> cells;
        QVector<double> widths;
        // 30 wrapping cells of 6 mm, each showing a 1200-character memo: 36000 characters in a
        // single row.
        for (int i = 0; i < 30; ++i) {
            Cell c = textCell(i, QStringLiteral("[报表字段.备注]"));
            c.wrap = true;
            cells << c;
            widths << 6;
        }
        const Template t = oneRow(BandType::MasterData, widths, cells);
        ReportData d;
        d.master.alias = QStringLiteral("报表字段");
        d.master.columns = {col("memo", "备注")};
        // A thousand rows, but the layout must stop at the first.
        d.master.rowCount = 1000;
        const QString memo = QStringLiteral("很长的备注 ").repeated(200);
        d.master.value = [memo](int, int) { return QVariant(memo); };
        const Document doc = ReportLayout::layout(t, d);
        QVERIFY(!doc.complete);
        // The failure names the band, the row (第 1 行) and MaxRowText.
        QCOMPARE(doc.failure, QStringLiteral("报表排版已停止:主数据第 1 行数据的文字超过 %1 字").arg(ReportLayout::MaxRowText));
        QTemporaryDir dir;
        const QString rmf = dir.filePath(QStringLiteral("memo.rmf"));
        // The same template as a file, for the engine's path.
        QVERIFY(writeFile(rmf, t, nullptr));
        QString error;
        // renderPdf fails with the layout's message and writes no file.
        QVERIFY(!ReportEngine::renderPdf(rmf, d, dir.filePath(QStringLiteral("memo.pdf")), &error));
        QCOMPARE(error, doc.failure);
        QVERIFY(!QFile::exists(dir.filePath(QStringLiteral("memo.pdf"))));
    }

    // The PDF of a bill holds the firm, the bill number and the lines as text.
    void billPdf()
    {
        QTemporaryDir dir;
        const QString rmf = dir.filePath(QStringLiteral("bill.rmf"));
        const QString pdf = dir.filePath(QStringLiteral("bill.pdf"));
        QFile f(rmf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(billTemplate());
        f.close();
        // Spaces and parentheses in the company name, which must survive text extraction.
        const ReportData data = billData(3, QStringLiteral("诺华五金 (南京) 有限公司"));
        QString error;
        QVERIFY2(ReportEngine::renderPdf(rmf, data, pdf, &error), qPrintable(error));
        const QString text = pdfText(pdf);
        // 0.60 is three lines' amounts (3 × 0.20); 1234.00 is the receivable.
        for (const QString &s : {QStringLiteral("诺华五金 (南京) 有限公司"), QStringLiteral("零售出库单"), QStringLiteral("LS20261213001"),
                                 QStringLiteral("城东五金[批发]部"), QStringLiteral("SP0001"), QStringLiteral("不锈钢螺丝3号"),
                                 QStringLiteral("M6x20"), QStringLiteral("0.60"), QStringLiteral("1234.00"), QStringLiteral("第1页 共1页")})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) { // for a person to look at
            const QString keep = qEnvironmentVariable("NVKD_REPORT_KEEP");
            // QFile::copy does not overwrite, so any earlier copy is removed first.
            QFile::remove(keep + QStringLiteral("/bill.pdf"));
            QFile::copy(pdf, keep + QStringLiteral("/bill.pdf"));
            // Larger outputs made only for a person to look at.
            QVERIFY(ReportEngine::renderPdf(rmf, billData(45), keep + QStringLiteral("/bill45.pdf")));
            QFile list(keep + QStringLiteral("/list.rmf"));
            QVERIFY(list.open(QIODevice::WriteOnly));
            list.write(listTemplate());
            list.close();
            QVERIFY(ReportEngine::renderPdf(list.fileName(), listData(120), keep + QStringLiteral("/list.pdf")));
        }
    }

    // A print reads each value of the window's rows once, however often its fit and layout need
    // it, and prints what the rows read afresh would print.
    void onePrintReadsOnce()
    {
        QTemporaryDir dir;
        const QString rmf = dir.filePath(QStringLiteral("bill.rmf"));
        QFile f(rmf);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(billTemplate());
        f.close();
        ReportData data = billData(40);
        // A shared counter keyed by (band × 100000 + row, column), so master and detail rows stay
        // apart for bands under 100000 rows. The shared_ptr lets both wrappers and the test count
        // into one table.
        auto reads = std::make_shared<QHash<QPair<int, int>, int>>();
        for (ReportBand *b : {&data.master, &data.detail}) {
            // The original callback is captured by value before being replaced, so the wrapper
            // calls the old one and not itself.
            const auto value = b->value;
            const int band = b == &data.master ? 0 : 1;
            // Numbers as texts, whole numbers and empty cells among the amounts.
            b->value = [value, band, reads](int r, int c) -> QVariant {
                // Every read is counted, including the ones this wrapper answers itself.
                ++(*reads)[{band * 100000 + r, c}];
                // Amount columns 7 to 9 cycle by row modulo 4: the original number, a text with a
                // leading space, a whole number, then a null.
                if (band == 1 && c >= 7 && c <= 9)
                    return r % 4 == 1 ? QVariant(QStringLiteral(" 12.5")) : r % 4 == 2 ? QVariant(qint64(r)) : r % 4 == 3 ? QVariant() : value(r, c);
                return value(r, c);
            };
        }
        QString error;
        QVERIFY2(ReportEngine::renderPdf(rmf, data, dir.filePath(QStringLiteral("bill.pdf")), &error), qPrintable(error));
        // Every printed detail cell, columns 2 onward, was read…
        for (int r = 0; r < 40; ++r)
            for (int c = 2; c < data.detail.columns.size(); ++c) // the printed ones: code to remark
                QVERIFY(reads->contains({100000 + r, c}));
        // …and no cell was read more than once across the fit and the layout.
        for (auto it = reads->cbegin(); it != reads->cend(); ++it)
            QVERIFY2(it.value() == 1, qPrintable(QStringLiteral("row %1 column %2 read %3 times").arg(it.key().first).arg(it.key().second).arg(it.value())));

        // fresh reads the values directly; kept reads them through a PrintCache.
        Template fresh, kept;
        QVERIFY(ReportEngine::readForPrint(rmf, data, &fresh, &error));
        ReportData once = data;
        // A PrintCache on the data holds the values read once. With it, the fit and the layout
        // must give exactly what reading the rows afresh gives.
        once.cache = std::make_shared<ReportLayout::PrintCache>();
        QVERIFY(ReportEngine::readForPrint(rmf, once, &kept, &error));
        QCOMPARE(kept.columns, fresh.columns);
        // The cached data must lay out the same items, rectangles and styles as the uncached.
        const Document a = ReportLayout::layout(fresh, data), b = ReportLayout::layout(kept, once);
        QCOMPARE(b.pages.size(), a.pages.size());
        for (int p = 0; p < a.pages.size(); ++p) {
            QCOMPARE(b.pageTexts(p), a.pageTexts(p));
            for (int i = 0; i < a.pages[p].items.size(); ++i) {
                QCOMPARE(b.pages[p].items[i].rect, a.pages[p].items[i].rect);
                QCOMPARE(b.pages[p].items[i].style, a.pages[p].items[i].style);
            }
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
        // The printer takes the document's paper, so the pages keep their size.
        printer.setPageLayout(ReportPainter::pageLayout(doc));
        // Only page 2: neither page 1's nor page 3's footer is printed, nor page 1's title.
        printer.setFromTo(2, 2);
        QVERIFY(ReportPainter::print(&printer, doc));
        const QString text = pdfText(dir.filePath(QStringLiteral("p.pdf")));
        QVERIFY2(text.contains(QStringLiteral("第2页 共%1页").arg(doc.pages.size())), qPrintable(text));
        QVERIFY(!text.contains(QStringLiteral("第1页")));
        QVERIFY(!text.contains(QStringLiteral("第3页")));
        QVERIFY(!text.contains(QStringLiteral("员工信息"))); // the title is on page 1 only
    }

    // A print that cannot start says so: a printer whose output cannot be opened, a PDF in a
    // folder that is not there. Nothing is written.
    void printFailures()
    {
        const Document doc = ReportLayout::layout(parse(listTemplate()), listData(3));
        QTemporaryDir dir;
        // The folder is never created, so the output cannot be opened.
        const QString missing = dir.filePath(QStringLiteral("no-such-folder/p.pdf"));
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(missing);
        QVERIFY(!ReportPainter::print(&printer, doc));
        QString error;
        // writePdf reports the failure with 文件无法写入 and creates nothing.
        QVERIFY(!ReportPainter::writePdf(doc, missing, &error));
        QVERIFY2(error.startsWith(QStringLiteral("文件无法写入")), qPrintable(error));
        QVERIFY(!QFile::exists(missing));
    }

    // Whatever paper, orientation and margins 页面设置 chooses in the preview, the pages are laid
    // out again for them: the columns fitted as at print time, nothing past the printable area, no
    // number cut, the page numbers on every page.
    void paperChosen_data()
    {
        // Lists use twelveData and the twelve-column template, bills the wide bill.
        QTest::addColumn<QString>("report"); // list (twelve columns, landscape on A4) or bill
        QTest::addColumn<int>("size");       // QPageSize::PageSizeId
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("margin"); // mm, all four
        QTest::newRow("list on A5 portrait") << "list" << int(QPageSize::A5) << false << 10.0;
        QTest::newRow("list on A5 landscape") << "list" << int(QPageSize::A5) << true << 10.0;
        QTest::newRow("list on A4 portrait") << "list" << int(QPageSize::A4) << false << 12.0;
        QTest::newRow("list on A4 landscape, 30 mm margins") << "list" << int(QPageSize::A4) << true << 30.0;
        QTest::newRow("bill on A5 landscape") << "bill" << int(QPageSize::A5) << true << 10.0;
        QTest::newRow("bill on A5 portrait") << "bill" << int(QPageSize::A5) << false << 10.0;
        QTest::newRow("bill on A4 portrait, 25 mm margins") << "bill" << int(QPageSize::A4) << false << 25.0;
    }

    void paperChosen()
    {
        QFETCH(QString, report);
        QFETCH(int, size);
        QFETCH(bool, landscape);
        QFETCH(double, margin);
        // All four margins equal.
        const QPageLayout paper = paperOf(QPageSize::PageSizeId(size), landscape ? QPageLayout::Landscape : QPageLayout::Portrait, margin);
        const bool bill = report == QLatin1String("bill");
        // A bill of three lines, or a list of 30 rows.
        const ReportData data = bill ? wideBillData() : twelveData(30);
        ReportPreview preview(parse(bill ? billTemplate() : twelveTemplate()), data);
        preview.show();
        // The preview lays out in slices from its event loop, so the test waits up to 60 s for the
        // end, before and after the paper changes.
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        const QSizeF before = preview.document().pageSize;
        // A new paper makes the preview lay out again.
        preview.setPaper(paper);
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        const Document &doc = preview.document();
        // laidOut is the template last laid out; its orientation follows the paper chosen.
        QCOMPARE(preview.laidOut().page.landscape, landscape);
        // No item past the new paper's printable area.
        QVERIFY2(pastPrintable(doc, paper).isEmpty(), qPrintable(pastPrintable(doc, paper)));
        // The designed size is the laid-out template's, which the fit may have set.
        const double base = preview.laidOut().fontSize;
        QVERIFY2(outsideItsCell(doc, base).isEmpty(), qPrintable(outsideItsCell(doc, base)));
        const QString texts = allTexts(doc);
        // The widest amounts and the last column's caption, which would be lost first if the
        // columns were cut.
        for (const QString &s : bill ? QStringList{"10807109.90", "100000.00", "金额", "备注", "总金额：99999999.99", "应收金额：99999999.99"}
                                     : QStringList{"99999999.99", "12345678.90", "1000000.00", "-99999.50", "备注"})
            QVERIFY2(texts.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + texts));
        // None of these values needs the overflow mark on any of the papers listed.
        QVERIFY2(!texts.contains(ReportLayout::OverflowMark), qPrintable(texts));
        // The footer on every page carries the final count.
        for (int p = 0; p < doc.pages.size(); ++p)
            QCOMPARE(doc.pageTexts(p).last(), QStringLiteral("第%1页 共%2页").arg(p + 1).arg(doc.pages.size()));
        // The page layout handed to printers keeps the paper's standard id.
        QCOMPARE(ReportPainter::pageLayout(doc).pageSize().id(), QPageSize::PageSizeId(size));
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) {
            const QString pdf = qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/paper-%1-%2-%3-%4.pdf")
                                    .arg(report, QPageSize::name(QPageSize::PageSizeId(size)),
                                         landscape ? QStringLiteral("landscape") : QStringLiteral("portrait")).arg(margin);
            QVERIFY(ReportPainter::writePdf(doc, pdf));
            keepPicture(pdf);
        }
        Q_UNUSED(before);
    }

    // A paper chosen in the print dialog (its printer's properties) is the paper the pages are laid
    // out for before they print; the PDF is of that paper, holds every column and carries the
    // print's name.
    void printDialogPaper_data()
    {
        QTest::addColumn<QString>("report");
        QTest::addColumn<bool>("landscape");
        QTest::newRow("bill on A5 landscape") << "bill" << true;
        QTest::newRow("bill on A5 portrait") << "bill" << false;
        QTest::newRow("list on A5 landscape") << "list" << true;
    }

    void printDialogPaper()
    {
        QFETCH(QString, report);
        QFETCH(bool, landscape);
        const bool bill = report == QLatin1String("bill");
        // Twelve rows for the list.
        const ReportData data = bill ? wideBillData() : twelveData(12);
        ReportPreview preview(parse(bill ? billTemplate() : twelveTemplate()), data);
        preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        QTemporaryDir dir;
        const QString keep = qEnvironmentVariable("NVKD_REPORT_KEEP");
        // Written to NVKD_REPORT_KEEP when set, else to a temporary folder.
        const QString pdf = (keep.isEmpty() ? dir.path() : keep)
                            + QStringLiteral("/dialog-%1-A5-%2.pdf").arg(report, landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
        QPrinter printer(QPrinter::HighResolution);
        // setUpPrinter gives the printer the preview's paper and names the job after the data's
        // title.
        preview.setUpPrinter(&printer);
        QCOMPARE(printer.docName(), data.title);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(pdf);
        // What the print dialog leaves when A5 is chosen in its printer's properties.
        QPageLayout chosen = printer.pageLayout();
        // The print dialog's printer properties leave this page layout on the printer.
        chosen.setPageSize(QPageSize(QPageSize::A5));
        chosen.setOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        printer.setPageLayout(chosen);
        // print lays the pages out again for the printer's paper before printing.
        QVERIFY(preview.print(&printer));
        // The document laid out for the chosen paper stays inside its printable area.
        QVERIFY2(pastPrintable(preview.document(), chosen).isEmpty(), qPrintable(pastPrintable(preview.document(), chosen)));
        const QString info = toolOutput(QStringLiteral("pdfinfo"), {pdf});
        // A5 is 148 × 210 mm, 419.5 × 595.3 pt. The pattern accepts 419 or 420 for the short side,
        // and the orientation decides which comes first.
        QVERIFY2(info.contains(QRegularExpression(landscape ? QStringLiteral("Page size: +595[.\\d]* x 4(19|20)[.\\d]* pts \\(A5\\)")
                                                            : QStringLiteral("Page size: +4(19|20)[.\\d]* x 595[.\\d]* pts \\(A5\\)"))),
                 qPrintable(info));
        // The job's name becomes the PDF's title.
        QVERIFY2(info.contains(QStringLiteral("Title:           ") + data.title), qPrintable(info));
        const QString text = pdfText(pdf);
        // Values from the last columns and the signatures, which an unfitted layout would push off
        // an A5 page.
        for (const QString &s : bill ? QStringList{"12345678", "108.07", "10807109.90", "金额", "备注", "应收金额：99999999.99", "收货人(签字)：", "送货人(签字)：", "第1页 共"}
                                     : QStringList{"99999999.99", "12345678.90", "备注", "第1页 共"})
            QVERIFY2(text.contains(s), qPrintable(s + QStringLiteral(" not in:\n") + text));
        keepPicture(pdf);
    }

    // The paper goes to the printer by its standard id: a queue prints A5 on A5, not on its default.
    void paperId_data()
    {
        // A standard name, or a custom width x height in millimetres.
        QTest::addColumn<QString>("size"); // the template's paper
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<int>("id");
        QTest::newRow("A4") << "A4" << false << int(QPageSize::A4);
        QTest::newRow("A5 landscape") << "A5" << true << int(QPageSize::A5);
        QTest::newRow("B5") << "B5" << false << int(QPageSize::B5);
        QTest::newRow("A3 landscape") << "A3" << true << int(QPageSize::A3);
        QTest::newRow("Letter") << "Letter" << false << int(QPageSize::Letter);
        // A custom 241 × 280 mm form has no standard id.
        QTest::newRow("continuous form") << "241x280" << false << int(QPageSize::Custom);
    }

    void paperId()
    {
        QFETCH(QString, size);
        QFETCH(bool, landscape);
        QFETCH(int, id);
        Template t = parse(listTemplate());
        t.digest.clear(); // printed as designed, on the paper set here
        t.page.size = size;
        // pageSizeFor fills the page's millimetre width and height from the name.
        QVERIFY(pageSizeFor(size, &t.page.width, &t.page.height));
        t.page.landscape = landscape;
        const Document doc = ReportLayout::layout(t, listData(3));
        // The page layout the painter hands to printers.
        const QPageLayout l = ReportPainter::pageLayout(doc);
        QCOMPARE(int(l.pageSize().id()), id);
        QCOMPARE(l.orientation(), landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
        // The paper's millimetre size matches the template's within 0.5 mm.
        const QSizeF mm = l.pageSize().size(QPageSize::Millimeter);
        QVERIFY2(qAbs(mm.width() - t.page.width) < 0.5 && qAbs(mm.height() - t.page.height) < 0.5,
                 qPrintable(QStringLiteral("%1 x %2 mm").arg(mm.width()).arg(mm.height())));
        // ReportPaper::layoutOf gives the same id straight from the template.
        QCOMPARE(int(ReportPaper::layoutOf(t).pageSize().id()), id);
    }

    // Every character of real product texts prints: in the print font where it draws the
    // character, else in the fallback font, character by character (WenQuanYi Micro Hei has no 𠮷,
    // and draws ℃, Ⅴ and ǜ as nothing); the PDF embeds the fonts it draws with.
    void glyphs_data()
    {
        QTest::addColumn<QString>("text");
        QTest::newRow("℃") << QStringLiteral("耐温120℃");
        QTest::newRow("㎡") << QStringLiteral("铝板2.5㎡");
        QTest::newRow("㎜") << QStringLiteral("钢管20㎜");
        QTest::newRow("‰") << QStringLiteral("含碳量3‰");
        QTest::newRow("①") << QStringLiteral("①号仓库");
        QTest::newRow("〇") << QStringLiteral("二〇二六年");
        QTest::newRow("𠮷") << QStringLiteral("𠮷野家");
        QTest::newRow("𡈽") << QStringLiteral("𡈽屋");
        QTest::newRow("喆") << QStringLiteral("张喆");
        QTest::newRow("犇") << QStringLiteral("犇牛五金");
        QTest::newRow("淼") << QStringLiteral("王淼");
        QTest::newRow("Ⅴ") << QStringLiteral("Ⅴ型三角带");
        QTest::newRow("ǜ") << QStringLiteral("绿茶(lǜchá)");
        QTest::newRow("mixed") << QStringLiteral("①号 耐温-40℃~120℃ 2.5㎡ 𠮷野家 Ⅴ型");
    }

    void glyphs()
    {
        QFETCH(QString, text);
        // One 150 mm title cell: the only item on page 0.
        const Template t = oneRow(BandType::Title, {150}, {textCell(0, text)});
        const Document doc = ReportLayout::layout(t, ReportData());
        QCOMPARE(doc.pages.size(), 1);
        QCOMPARE(doc.pages[0].items.size(), 1);
        const ReportLayout::Item item = doc.pages[0].items[0];
        // Each test text fits 150 mm on one line.
        QVERIFY(item.breaks.isEmpty());
        const QFont font = doc.styles[item.style].font;
        // At full size: none of these texts needs to shrink.
        QCOMPARE(font.pointSizeF(), t.fontSize);

        // The font each character is drawn in has an outline for it.
        const ReportFont::Fallback fallback(font);
        // The family of each run, checked below to be only the print font or the fallback.
        QStringList drawnWith;
        // Fallback splits the text into runs, each drawn wholly in the print font or wholly in the
        // fallback.
        for (const ReportFont::Run &run : fallback.runs(text)) {
            // The raw font each run is drawn in.
            const QRawFont raw = QRawFont::fromFont(run.fallback ? fallback.fallbackFont() : font);
            drawnWith << raw.familyName();
            for (char32_t c : text.mid(run.start, run.length).toUcs4()) {
                // Spaces have no outline and are not checked.
                if (QChar::isSpace(c))
                    continue;
                const QString one = QString::fromUcs4(&c, 1);
                // Exactly one non-zero glyph: the font maps the character.
                const QList<quint32> g = raw.glyphIndexesForString(one);
                QVERIFY2(g.size() == 1 && g[0] != 0, qPrintable(QStringLiteral("no glyph for %1 in %2").arg(one, raw.familyName())));
                QVERIFY2(!raw.pathForGlyph(g[0]).isEmpty(), qPrintable(QStringLiteral("%1 has no outline in %2").arg(one, raw.familyName())));
            }
        }
        // No third family draws any part of the text.
        for (const QString &family : drawnWith)
            QVERIFY2(family == t.fontFamily || family == ReportFont::FallbackFamily, qPrintable(drawnWith.join(QLatin1Char(','))));

        QTemporaryDir dir;
        const QString keep = qEnvironmentVariable("NVKD_REPORT_KEEP");
        const QString pdf = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/glyphs-%1.pdf").arg(QTest::currentDataTag());
        QVERIFY(ReportPainter::writePdf(doc, pdf));
        // Each character leaves ink in its place on the page, and nothing is drawn past the text.
        constexpr int Dpi = 288;
        // 288 dpi is 4 pixels per point.
        const QImage page = renderedPage(pdf, Dpi);
        QVERIFY2(!page.isNull(), "the PDF was not rendered: pdftoppm missing?");
        // A character whose place on the page holds no ink was drawn as nothing.
        const QString blank = blankCharacters(page, Dpi, item, font);
        QVERIFY2(blank.isEmpty(), qPrintable(QStringLiteral("printed blank: ") + blank));
        QImage device = pointDevice();
        // The text's measured end, from the left padding.
        const double end = item.rect.left() + ReportLayout::CellPadX + ReportFont::Metrics(font, &device).horizontalAdvance(text);
        // From 1 pt past that end to the cell's right edge there is no ink: the drawn text is no
        // wider than measured.
        QVERIFY2(inkIn(page, QRectF(end + 1, item.rect.top(), item.rect.right() - end - 1, item.rect.height()), Dpi) == 0,
                 "ink past the text's measured end");

        // The PDF's text as it was drawn (its text map leaves out characters beyond 16 bits).
        QString bmp;
        // pdftotext leaves out characters above U+FFFF, so only those at or below are compared,
        // with whitespace removed from both sides.
        for (char32_t c : text.toUcs4())
            if (c <= 0xFFFF && !QChar::isSpace(c))
                bmp += QChar(char16_t(c));
        QVERIFY2(pdfText(pdf).remove(QRegularExpression(QStringLiteral("\\s"))).contains(bmp), qPrintable(pdfText(pdf)));
        // One line per font after a header line and a rule.
        const QStringList fonts = toolOutput(QStringLiteral("pdffonts"), {pdf}).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        QVERIFY2(fonts.size() > 2, qPrintable(fonts.join(QLatin1Char('\n'))));
        // The offset of "emb" in the header marks where each font line says whether that font is
        // embedded.
        const qsizetype emb = fonts[0].indexOf(QLatin1String("emb")); // the header names the columns
        // Every font after the header and the rule is embedded.
        for (const QString &line : fonts.mid(2))
            QVERIFY2(line.mid(emb, 3) == QLatin1String("yes"), qPrintable(line));
        // When the fallback was used, its family appears in the PDF's fonts.
        if (drawnWith.contains(ReportFont::FallbackFamily))
            QVERIFY2(fonts.join(QLatin1Char('\n')).contains(QLatin1String("NotoSansCJK")), qPrintable(fonts.join(QLatin1Char('\n'))));
        keepPicture(pdf);
    }

    // Texts with characters of the fallback font are fitted by their widths as drawn: whole, smaller,
    // on more lines or "###" as for any text. The pinyin tone letters are wider in the fallback font
    // than WenQuanYi's blanks: measured in the print font they would fit where they do not.
    void fallbackFit_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("flow");
        QTest::addColumn<double>("room"); // the cell's room for text, of the text's drawn width
        QTest::addColumn<QString>("shown"); // whole, smaller, lines, ###
        // Pinyin tone letters, wider in the fallback than the print font's blank glyphs.
        const QString tones = QStringLiteral("lǜ lǚ ǎǐǒǔǘǚǜ ǎǐǒǔǘǚǜ");
        const QString degrees = QStringLiteral("耐温-40℃~120℃硅胶密封圈");
        // room is the share of the drawn width the cell allows: 1.05 leaves 5% spare, 0.99 is 1%
        // short, 0.4 less than half.
        QTest::newRow("tones fit") << tones << int(ReportLayout::Flow::Line) << 1.05 << "whole";
        QTest::newRow("tones a little too wide") << tones << int(ReportLayout::Flow::Line) << 0.99 << "smaller";
        QTest::newRow("tones far too wide") << tones << int(ReportLayout::Flow::Line) << 0.4 << "lines";
        QTest::newRow("tones wrapped") << tones << int(ReportLayout::Flow::Wrap) << 0.99 << "lines";
        QTest::newRow("degrees fit") << degrees << int(ReportLayout::Flow::Line) << 1.05 << "whole";
        QTest::newRow("degrees smaller") << degrees << int(ReportLayout::Flow::Line) << 0.8 << "smaller";
        QTest::newRow("degrees wrapped") << degrees << int(ReportLayout::Flow::Wrap) << 0.45 << "lines";
        QTest::newRow("mixed wrapped") << QStringLiteral("①号 耐温120℃ 2.5㎡ 𠮷野家 Ⅴ型三角带 绿茶(lǜchá)") << int(ReportLayout::Flow::Wrap) << 0.3 << "lines";
        QTest::newRow("number fits") << QStringLiteral("120℃") << int(ReportLayout::Flow::Number) << 1.05 << "whole";
        QTest::newRow("number smaller") << QStringLiteral("-40℃~120℃") << int(ReportLayout::Flow::Number) << 0.8 << "smaller";
        QTest::newRow("number ###") << QStringLiteral("-40℃~120℃") << int(ReportLayout::Flow::Number) << 0.3 << "###";
    }

    void fallbackFit()
    {
        QFETCH(QString, text);
        QFETCH(int, flow);
        QFETCH(double, room);
        QFETCH(QString, shown);
        // ReportFont::of gives the print font as the layouter builds it.
        QFont font = ReportFont::of(QStringLiteral("WenQuanYi Micro Hei"));
        font.setPointSizeF(10);
        // The width as drawn, each character measured in the font that draws it.
        const double drawn = drawnWidth(text, font);
        // The padding on both sides is added to make the cell; the text's room is exactly drawn ×
        // room.
        const double cellWidth = drawn * room + 2 * ReportLayout::CellPadX;
        const ReportLayout::Fit f = ReportLayout::fitText(text, font, cellWidth, ReportLayout::Flow(flow));
        // Overflow is tested first, then lines, then scale, so "lines" wins even where the type
        // also shrank.
        const QString got = f.overflow ? QStringLiteral("###") : !f.breaks.isEmpty() ? QStringLiteral("lines")
                            : f.scale < 1 ? QStringLiteral("smaller") : QStringLiteral("whole");
        QCOMPARE(got, shown);
        // An overflow shows only the mark; nothing else to measure.
        if (f.overflow)
            return;
        // Every line as drawn at the size chosen fits the cell.
        QFont scaled(font);
        scaled.setPointSizeF(font.pointSizeF() * f.scale);
        // Every line, measured as drawn at the chosen size, fits within 0.01 pt.
        for (const QString &line : linesOf(text, f.breaks))
            QVERIFY2(drawnWidth(line, scaled) <= cellWidth - 2 * ReportLayout::CellPadX + 0.01,
                     qPrintable(QStringLiteral("\"%1\" is %2 pt wide in %3 pt").arg(line).arg(drawnWidth(line, scaled)).arg(cellWidth)));
        // Numbers are not placed in a cell here; only texts go on to print.
        if (flow == int(ReportLayout::Flow::Number))
            return;

        // Printed, the text stays inside its cell.
        Cell c = textCell(0, text);
        c.wrap = flow == int(ReportLayout::Flow::Wrap);
        // The cell width in points turned to millimetres (× 25.4 / 72) for the template.
        const Template t = oneRow(BandType::Title, {cellWidth * 25.4 / 72}, {c});
        const Document doc = ReportLayout::layout(t, ReportData());
        QCOMPARE(doc.pages[0].items.size(), 1);
        const ReportLayout::Item item = doc.pages[0].items[0];
        // The layout breaks the text where fitText did.
        QCOMPARE(item.breaks, f.breaks);
        QTemporaryDir dir;
        const QString keep = qEnvironmentVariable("NVKD_REPORT_KEEP");
        const QString pdf = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/fallbackfit-%1.pdf").arg(QString::fromUtf8(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-')));
        QVERIFY(ReportPainter::writePdf(doc, pdf));
        constexpr int Dpi = 288;
        const QImage page = renderedPage(pdf, Dpi);
        QVERIFY2(!page.isNull(), "the PDF was not rendered: pdftoppm missing?");
        // The text's area: the cell less its padding, widened by 0.5 pt on each side for
        // anti-aliasing.
        const QRectF inside = item.rect.adjusted(ReportLayout::CellPadX - 0.5, 0, -ReportLayout::CellPadX + 0.5, 0);
        // Something was drawn inside the text's area.
        QVERIFY2(inkIn(page, inside, Dpi) > 0, "nothing printed");
        // A strip the page's full width at the cell's height.
        const QRectF page0(QPointF(0, item.rect.top()), QSizeF(doc.pageSize.width(), item.rect.height()));
        // Equal ink in the strip and in the text's area: nothing was drawn past the padding.
        QCOMPARE(inkIn(page, page0, Dpi), inkIn(page, inside, Dpi));
        keepPicture(pdf);
    }

    // A product list whose names hold such characters, printed as its window prints it: the names
    // wrap, the models (规格型号) shrink, every character prints.
    void productNames()
    {
        ReportData data = twelveData(OddProductNames.size());
        const auto values = data.master.value;
        // Column 1 gets row r's name, column 2 the name at (r + 3) modulo 10 plus " M6x20", so
        // each model holds an odd character too.
        data.master.value = [values](int r, int c) -> QVariant {
            if (c == 1)
                return OddProductNames[r];
            if (c == 2)
                return OddProductNames[(r + 3) % OddProductNames.size()] + QStringLiteral(" M6x20");
            return values(r, c);
        };
        const Document doc = ReportLayout::layout(parse(twelveTemplate()), data);
        // failure is empty unless the layout stopped.
        QVERIFY(doc.failure.isEmpty());
        QTemporaryDir dir;
        const QString keep = qEnvironmentVariable("NVKD_REPORT_KEEP");
        const QString pdf = (keep.isEmpty() ? dir.path() : keep) + QStringLiteral("/product-names.pdf");
        QVERIFY(ReportPainter::writePdf(doc, pdf));
        QString text = pdfText(pdf);
        // Whitespace removed, so a wrapped name reads as one run.
        text.remove(QRegularExpression(QStringLiteral("\\s")));
        for (const QString &name : OddProductNames) {
            QString bmp; // the PDF's text map leaves out characters beyond 16 bits
            // pdftotext drops characters above U+FFFF, so only those at or below are looked for.
            for (char32_t c : name.toUcs4())
                if (c <= 0xFFFF && !QChar::isSpace(c))
                    bmp += QChar(char16_t(c));
            QVERIFY2(text.contains(bmp), qPrintable(bmp + QStringLiteral(" not in:\n") + text));
        }
        // Every character of the names and models, wrapped or smaller, leaves ink.
        constexpr int Dpi = 288;
        const QImage page = renderedPage(pdf, Dpi);
        QVERIFY(!page.isNull());
        // The number of items checked, compared to the expected count at the end.
        int checked = 0;
        for (const ReportLayout::Item &it : doc.pages[0].items) {
            // Only names and models; a model ends in " M6x20".
            if (!OddProductNames.contains(it.text) && !it.text.endsWith(QStringLiteral(" M6x20")))
                continue;
            const QString blank = blankCharacters(page, Dpi, it, doc.styles[it.style].font);
            QVERIFY2(blank.isEmpty(), qPrintable(it.text + QStringLiteral(" printed blank: ") + blank));
            ++checked;
        }
        // Ten rows, each with a name and a model on page 0: 20 items.
        QCOMPARE(checked, 2 * int(OddProductNames.size()));
        keepPicture(pdf);
    }

    // A real print queue (a CUPS PDF queue, started by tools/test.sh) gets the job by its name, on
    // the paper chosen: A5 in 页面设置, then A5 landscape in the print dialog. (The queue's PDF is
    // drawn again by its driver, which keeps no text to read: a person looks at it as a picture.)
    void printQueue()
    {
        const QString queue = qEnvironmentVariable("NVKD_TEST_PRINTER");
        const QString out = qEnvironmentVariable("NVKD_TEST_PRINTER_OUT");
        // Both variables are set by the script that starts the queue; without them the test fails
        // rather than skips.
        if (queue.isEmpty() || out.isEmpty())
            QFAIL("no print queue: run the tests with tools/test.sh, which starts one");
        // The wide bill, whose title names the job.
        const ReportData data = wideBillData();
        ReportPreview preview(parse(billTemplate()), data);
        preview.show();
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        const auto printed = [&](const QStringList &known) {
            // The queue's PDF lands once the job has gone through (named after the job), and is
            // read once it stops growing.
            QDeadlineTimer deadline(90000);
            // Polls every 200 ms for a new non-empty PDF, then every 500 ms until its size stops
            // changing. Both loops share one 90-second deadline.
            QString found;
            while ((found = newestPdf(out, known)).isEmpty() && !deadline.hasExpired())
                QTest::qWait(200);
            qint64 size = -1;
            while (!found.isEmpty() && QFileInfo(found).size() != size && !deadline.hasExpired()) {
                size = QFileInfo(found).size();
                QTest::qWait(500);
            }
            return found;
        };

        QPrinter printer(QPrinter::HighResolution);
        printer.setPrinterName(queue);
        QVERIFY2(printer.isValid(), qPrintable(queue));
        // A named queue prints in its native format, not to a PDF file of Qt's own.
        QCOMPARE(printer.outputFormat(), QPrinter::NativeFormat);
        // The paper chosen as in page setup, then laid out again.
        preview.setPaper(paperOf(QPageSize::A5, QPageLayout::Portrait, 10)); // 页面设置
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        preview.setUpPrinter(&printer);
        // The preview's paper reaches the printer as A5 by id.
        QCOMPARE(printer.pageLayout().pageSize().id(), QPageSize::A5);
        // PDFs already in the folder are noted, so only this job's file is taken.
        QStringList known = pdfsIn(out);
        QVERIFY(preview.print(&printer));
        const QString first = printed(known);
        QVERIFY2(!first.isEmpty(), "the queue made no PDF");
        // The job's name, from the data's title, appears in the file's name.
        QVERIFY2(first.contains(QStringLiteral("20261215-0001")), qPrintable(first)); // the job's name
        QString info = toolOutput(QStringLiteral("pdfinfo"), {first});
        // A5's short side is about 420 pt, so the page size starts with 41x or 42x.
        QVERIFY2(info.contains(QStringLiteral("(A5)")) && info.contains(QRegularExpression(QStringLiteral("Page size: +4[12]\\d"))), qPrintable(info));
        keepQueued(first, QStringLiteral("queue-bill-A5-pagesetup"));

        // A5 landscape chosen in the print dialog's printer properties.
        QPageLayout chosen = printer.pageLayout();
        // Only the orientation changes; the paper stays A5.
        chosen.setOrientation(QPageLayout::Landscape);
        printer.setPageLayout(chosen);
        // Noted again, so the second job's file is told from the first.
        known = pdfsIn(out);
        QVERIFY(preview.print(&printer));
        const QString second = printed(known);
        QVERIFY2(!second.isEmpty(), "the queue made no second PDF");
        info = toolOutput(QStringLiteral("pdfinfo"), {second});
        // A5 sheets, the landscape pages turned onto them as the queue's driver does.
        QVERIFY2(info.contains(QStringLiteral("(A5)")), qPrintable(info));
        keepQueued(second, QStringLiteral("queue-bill-A5-landscape-dialog"));
    }

    // The preview shows its first page while later pages are still being laid out.
    void previewIncremental()
    {
        // 6000 rows: well over a hundred pages.
        ReportPreview preview(parse(listTemplate()), listData(6000));
        QCOMPARE(preview.document().pages.size(), 0); // nothing before the window is open
        preview.show();
        QCoreApplication::processEvents(); // one turn of the event loop: one slice
        // A single slice does not finish the layout…
        QVERIFY(!preview.layoutComplete());
        // …but yields at least two pages, so the first is done and can be shown.
        QVERIFY(preview.document().pages.size() >= 2);
        // The last item of page 1 is its footer.
        const ReportLayout::Item &footer = preview.document().pages[0].items.last();
        QCOMPARE(preview.document().text(footer, 0), QStringLiteral("第1页 共…页"));
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 60000);
        const int pages = preview.document().pages.size();
        // More than 100 pages, as 6000 rows need.
        QVERIFY(pages > 100);
        QCOMPARE(preview.document().text(preview.document().pages[0].items.last(), 0), QStringLiteral("第1页 共%1页").arg(pages));
        // The actions are found by object name. Next goes to page index 1, Last to the final page,
        // First back to 0.
        preview.findChild<QAction *>(QStringLiteral("act_Next"))->trigger();
        QCOMPARE(preview.currentPage(), 1);
        preview.findChild<QAction *>(QStringLiteral("act_Last"))->trigger();
        QCOMPARE(preview.currentPage(), pages - 1);
        preview.findChild<QAction *>(QStringLiteral("act_First"))->trigger();
        QCOMPARE(preview.currentPage(), 0);
        const double zoom = preview.zoom();
        preview.findChild<QAction *>(QStringLiteral("act_ZoomIn"))->trigger();
        QVERIFY(preview.zoom() > zoom);
        // The page widget has a size once the preview is shown.
        QWidget *page = preview.findChild<QWidget *>(QStringLiteral("pnl_Page"));
        QVERIFY(page->width() > 0);
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP"))
            preview.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/preview.png"));
        preview.findChild<QAction *>(QStringLiteral("act_Close"))->trigger();
        QVERIFY(!preview.isVisible());
    }

    // 停止 or Esc ends a long layout where it is: the window stays with the pages laid out, and
    // 末页 lays out the rest.
    void previewStop_data()
    {
        QTest::addColumn<bool>("escape");
        QTest::newRow("停止") << false;
        QTest::newRow("Esc") << true;
    }

    void previewStop()
    {
        QFETCH(bool, escape);
        // 20000 rows: the layout is still running after one slice.
        ReportPreview preview(parse(listTemplate()), listData(20000));
        preview.show();
        QCoreApplication::processEvents();
        QVERIFY(preview.layoutRunning());
        // The stop action is enabled only while the layout runs.
        auto *stop = preview.findChild<QAction *>(QStringLiteral("act_Stop"));
        QVERIFY(stop->isEnabled());
        if (escape)
            QTest::keyClick(&preview, Qt::Key_Escape);
        else
            stop->trigger();
        // Stopping is immediate: the layout no longer runs.
        QVERIFY(!preview.layoutRunning());
        QVERIFY(preview.isVisible()); // the layout ended, not the preview
        // With nothing to stop, the action is disabled.
        QVERIFY(!stop->isEnabled());
        const int pages = preview.document().pages.size();
        QVERIFY(pages >= 1);
        // Further turns of the event loop add no pages: the stop holds.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(preview.document().pages.size(), pages);
        QVERIFY(!preview.layoutComplete());
        // The pages label says the layout stopped.
        QVERIFY(preview.findChild<QLabel *>(QStringLiteral("lbl_Pages"))->text().contains(QStringLiteral("已停止")));

        // 末页 resumes the layout, lets it finish and shows the last page.
        preview.findChild<QAction *>(QStringLiteral("act_Last"))->trigger();
        // The whole 20000-row layout may take up to 120 s.
        QTRY_VERIFY_WITH_TIMEOUT(preview.layoutComplete(), 120000);
        QCOMPARE(preview.currentPage(), preview.document().pages.size() - 1);
        // With no layout running, Esc closes the preview.
        QTest::keyClick(&preview, Qt::Key_Escape);
        QVERIFY(!preview.isVisible());
    }

    // 关闭 and Esc ask before unsaved changes are thrown away; the question goes through the
    // program's message helper.
    // Qt's page setup draws its sample page at a quarter of the application font's point size:
    // with the program's own font it never asks for a size below zero.
    void pageSetupFont()
    {
        // Any warning mentioning "Point size" fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Point size")));
        // The font before, restored at the end so later tests keep it.
        const QFont before = QApplication::font();
        // InitApplication sets the program's application font, the one the dialog's sample page is
        // drawn from.
        InitApplication();
        {
            // Scoped, so the dialog and printer are gone before the font is restored.
            QPrinter printer(QPrinter::HighResolution);
            QPageSetupDialog dlg(&printer);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            dlg.grab(); // paints the sample page
            dlg.close();
        }
        // Later tests run with the font they had before.
        QApplication::setFont(before);
    }

    void designerUnsaved_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("asked");
        QTest::addColumn<bool>("closed");
        // Columns: changed, saved, Esc rather than 关闭, the answer given, whether the question is
        // asked, whether the designer closes.
        QTest::newRow("unchanged, 关闭") << false << false << false << true << false << true;
        // A No keeps the designer open with the changes.
        QTest::newRow("changed, 关闭, No") << true << false << false << false << true << false;
        QTest::newRow("changed, Esc, No") << true << false << true << false << true << false;
        QTest::newRow("changed, Esc, Yes") << true << false << true << true << true << true;
        // A saved change leaves nothing to ask about.
        QTest::newRow("changed and saved, 关闭") << true << true << false << true << false << true;
    }

    void designerUnsaved()
    {
        QFETCH(bool, change);
        QFETCH(bool, save);
        QFETCH(bool, escape);
        QFETCH(bool, answer);
        QFETCH(bool, asked);
        QFETCH(bool, closed);
        // The prompter answers with the values in answers and records the question texts, compared
        // below.
        TestPrompter prompter;
        prompter.answers = {answer};
        // The question hook passes the designer's question to Msg::ask, which goes to the
        // prompter.
        ReportEngine::setQuestionHook([](QWidget *parent, const QString &text) { return Msg::ask(text, parent); });
        QTemporaryDir dir;
        // An empty template with no file yet; dir is the folder it saves to.
        ReportDesigner d(ReportDesigner::emptyTemplate(), billData(1), QString(), dir.path());
        d.show();
        QVERIFY(!d.isModified());
        if (change) {
            // Typing into the first cell of the data band marks the template modified.
            d.selectBand(BandType::MasterData);
            d.selectCell(0, 0);
            QTest::keyClicks(d.findChild<QLineEdit *>(QStringLiteral("edt_Text")), QStringLiteral("KH"));
            QVERIFY(d.isModified());
        }
        if (save)
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Save")), Qt::LeftButton);
        if (escape)
            QTest::keyClick(&d, Qt::Key_Escape);
        else
            QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Close")), Qt::LeftButton);
        // The question is asked exactly once when expected, and with the exact text.
        QCOMPARE(prompter.texts, asked ? QStringList{QStringLiteral("报表设计尚未保存,请确认是否放弃修改")} : QStringList());
        QCOMPARE(d.isVisible(), !closed);
        // A designer kept open still holds what was typed.
        if (!closed)
            QCOMPARE(d.currentTemplate().band(BandType::MasterData)->rows[0].cells[0].text, QStringLiteral("KH"));
    }

    // The designer asks for the file to save to through the program's prompter, like every other
    // file choice: it starts at the file box's path, the answer lands in the box, a cancel keeps it.
    void designerBrowse()
    {
        // The engine's file choices go through the program's prompter.
        TReportCommands::routeEngineToPrompter();
        QTemporaryDir dir;
        const QString chosen = dir.filePath(QStringLiteral("送货单.rmf"));
        TestPrompter prompter;
        // The first browse is answered with the chosen path, the second with an empty path, a
        // cancel.
        prompter.files = {chosen, QString()};
        // A dialog that the prompter does not answer would wait for the operator: it is closed
        // after a while, so that the test fails instead of hanging.
        QTimer guard;
        // A modal dialog left open is closed after 2 s, so a dialog the prompter does not answer
        // fails the test instead of hanging it.
        connect(&guard, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                modal->close();
        });
        guard.start(2000);
        ReportDesigner d(ReportDesigner::emptyTemplate(), billData(1), QString(), dir.path());
        d.show();
        auto *browse = d.findChild<QPushButton *>(QStringLiteral("btn_Browse"));
        auto *file = d.findChild<QLineEdit *>(QStringLiteral("edt_File"));
        // The chosen path lands in the file box.
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(file->text(), chosen);
        // The cancel leaves the box as it was.
        QTest::mouseClick(browse, Qt::LeftButton);
        QCOMPARE(file->text(), chosen);
        // Two questions, both to save a report file.
        QCOMPARE(prompter.fileChoices.size(), 2);
        for (const FileChoice &choice : prompter.fileChoices) {
            QVERIFY(choice.Save);
            QCOMPARE(choice.Caption, QStringLiteral("保存报表"));
            QCOMPARE(choice.Filter, QStringLiteral("报表文件 (*.rmf)"));
            QCOMPARE(choice.Suffix, QStringLiteral("rmf"));
        }
        // Both start in the designer's folder. The first proposes the default name, the second the
        // name now in the box.
        QCOMPARE(QDir(prompter.fileChoices[0].Folder), QDir(dir.path()));
        QCOMPARE(prompter.fileChoices[0].FileName, QStringLiteral("新报表.rmf"));
        QCOMPARE(QDir(prompter.fileChoices[1].Folder), QDir(dir.path()));
        QCOMPARE(prompter.fileChoices[1].FileName, QStringLiteral("送货单.rmf"));
    }

    // Columns wider than the printable page are shown, and fitted to it on request; the format box
    // takes no more decimals than a number prints.
    void designerPageWidth()
    {
        QTemporaryDir dir;
        Template t = ReportDesigner::emptyTemplate();
        t.columns = {40, 40, 40, 40, 40, 40}; // 240 mm on the 180 mm of A4
        ReportDesigner d(t, billData(1), QString(), dir.path());
        d.show();
        auto *warning = d.findChild<QLabel *>(QStringLiteral("lbl_WidthWarning"));
        auto *fit = d.findChild<QPushButton *>(QStringLiteral("btn_FitColumns"));
        // Six columns of 40 mm make 240 mm, over the 180 mm the warning names.
        QVERIFY(warning->isVisible());
        QCOMPARE(warning->text(), QStringLiteral("列宽合计 240.0 mm,超出纸张可打印宽度 180.0 mm,表格将超出纸张"));
        QVERIFY(fit->isVisible());
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP"))
            d.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/designer-too-wide.png"));
        // The fit button scales every column alike to the printable width.
        QTest::mouseClick(fit, Qt::LeftButton);
        const Template &fitted = d.currentTemplate();
        // 40 × 180 / 240 = 30 mm each, filling the width exactly.
        QCOMPARE(fitted.spanWidth(0, fitted.columns.size()), fitted.printableWidth());
        for (double w : fitted.columns)
            QCOMPARE(w, 30.0);
        // Both the warning and the button hide once the columns fit.
        QVERIFY(!warning->isVisible());
        QVERIFY(!fit->isVisible());
        // The fit is a change, so saving is needed.
        QVERIFY(d.isModified());
        auto *widths = d.findChild<QTableWidget *>(QStringLiteral("tbl_Columns"));
        // A width of 100 gives 100 + 5 × 30 = 250 mm, past 180 again.
        widths->item(0, 0)->setText(QStringLiteral("100"));
        QVERIFY(warning->isVisible());
        auto *orientation = d.findChild<QComboBox *>(QStringLiteral("cmb_Orientation"));
        orientation->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, which follows a user's choice; it is emitted
        // here as a user would cause it.
        emit orientation->activated(1);
        // Landscape's wider page holds 250 mm, so the warning goes.
        QVERIFY(!warning->isVisible()); // landscape has the room

        d.selectBand(BandType::MasterData);
        d.selectCell(0, 0);
        auto *format = d.findChild<QComboBox *>(QStringLiteral("cmb_Format"));
        format->lineEdit()->clear();
        // Eighteen decimals typed; the box keeps ten, the most formatAccepted allows.
        QTest::keyClicks(format->lineEdit(), QStringLiteral("0.000000000000000000"));
        QCOMPARE(format->currentText(), QStringLiteral("0.0000000000"));
        QCOMPARE(d.currentTemplate().band(BandType::MasterData)->rows[0].cells[0].format, QStringLiteral("0.0000000000"));
    }

    // A template as the program made it prints with its columns fitted to the rows: the designer
    // shows those widths and saves them, so a caption changed and saved prints as before.
    void designerShowsPrintedWidths()
    {
        QTemporaryDir dir;
        const QString made = dir.filePath(QStringLiteral("list.rmf"));
        QFile f(made);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(listTemplate());
        f.close();
        ReportData data = listData(3);
        // A long phone text and a large amount, so readForPrint gives widths other than those
        // stored.
        data.master.value = [](int r, int c) -> QVariant {
            return c == 3 ? QVariant(12345678.90)
                   : c == 2 ? QVariant(QStringLiteral("025-88886666-8001 / 139-1234-5678 / 139-8765-4321"))
                   : c == 1 ? QVariant(QStringLiteral("员工%1").arg(r))
                            : QVariant(QStringLiteral("E%1").arg(r));
        };
        Template printed;
        QString error;
        // The widths fitted to the rows, as a print would use them.
        QVERIFY2(ReportEngine::readForPrint(made, data, &printed, &error), qPrintable(error));
        Template stored;
        QVERIFY(readFile(made, &stored, &error));
        // The stored template has the default widths.
        QVERIFY(printed.columns != stored.columns);

        // The designer opens the stored template with the data and its path.
        ReportDesigner d(stored, data, made, dir.path());
        auto *widths = d.findChild<QTableWidget *>(QStringLiteral("tbl_Columns"));
        QCOMPARE(widths->rowCount(), printed.columns.size());
        // The table shows the printed widths, compared at the 6 significant digits it prints them
        // with.
        for (int i = 0; i < printed.columns.size(); ++i)
            QCOMPARE(widths->item(i, 0)->text().toDouble(), QString::number(printed.columns[i], 'g', 6).toDouble());
        // Showing the printed widths is not a change.
        QVERIFY(!d.isModified()); // shown as it prints: nothing to save yet

        // Only the title changed, and saved: the amounts print at the size they had.
        d.selectBand(BandType::Title);
        d.selectCell(0, 0);
        auto *text = d.findChild<QLineEdit *>(QStringLiteral("edt_Text"));
        text->setText(QStringLiteral("员工名单"));
        // setText does not emit textEdited; emitting it records the edit as typing would.
        emit text->textEdited(text->text());
        QVERIFY(d.isModified());
        // save writes to the template's path, with the printed widths.
        QVERIFY(d.save());
        Template again;
        // Read back for print: the saved template is no longer refitted.
        QVERIFY2(ReportEngine::readForPrint(made, data, &again, &error), qPrintable(error));
        QCOMPARE(again.band(BandType::Title)->rows[0].cells[0].text, QStringLiteral("员工名单"));
        // The point size of the printed amount, 0 when it is not found on page 0.
        const auto amountSize = [&data](const Template &t) {
            const Document doc = ReportLayout::layout(t, data);
            for (const ReportLayout::Item &it : doc.pages[0].items)
                if (it.text == QStringLiteral("12,345,678.90"))
                    return doc.styles[it.style].font.pointSizeF();
            return 0.0;
        };
        QVERIFY(amountSize(printed) > 0);
        // The amount prints at the size it had before the caption changed.
        QCOMPARE(amountSize(again), amountSize(printed));
    }

    // The designer edits a cell with a picked field and saves a file the reader takes.
    void designer()
    {
        QTemporaryDir dir;
        bool designed = false;
        // With a design hook set, design calls the hook instead of opening the designer.
        ReportEngine::setDesignHook([&](const QString &, const ReportData &) { designed = true; });
        ReportEngine::design(nullptr, QString(), billData(1), dir.path());
        QVERIFY(designed);
        // Cleared here too, since the designer below must open for real.
        ReportEngine::setDesignHook(nullptr);

        ReportDesigner d(ReportDesigner::emptyTemplate(), billData(2), QString(), dir.path());
        auto *file = d.findChild<QLineEdit *>(QStringLiteral("edt_File"));
        // A template without a file proposes 新报表.rmf in the designer's folder.
        QCOMPARE(file->text(), QDir(dir.path()).filePath(QStringLiteral("新报表.rmf")));
        auto *fields = d.findChild<QListWidget *>(QStringLiteral("lst_Fields"));
        QVERIFY(!fields->findItems(QStringLiteral("明细字段.金额"), Qt::MatchExactly).isEmpty());
        // Fields are offered as band alias, a dot and caption. The detail columns with empty
        // captions would give "明细字段." and are left out.
        QVERIFY(fields->findItems(QStringLiteral("明细字段."), Qt::MatchExactly).isEmpty()); // no caption, not offered
        auto *vars = d.findChild<QListWidget *>(QStringLiteral("lst_Variables"));
        QVERIFY(!vars->findItems(QStringLiteral("单位名称"), Qt::MatchExactly).isEmpty());

        // Row 0, column 1 of the data band.
        d.selectBand(BandType::MasterData);
        d.selectCell(0, 1);
        auto *text = d.findChild<QLineEdit *>(QStringLiteral("edt_Text"));
        // The typed text comes first, then the field is inserted after it.
        QTest::keyClicks(text, QStringLiteral("KH: "));
        fields->setCurrentItem(fields->findItems(QStringLiteral("报表字段.客户名称"), Qt::MatchExactly).first());
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Insert")), Qt::LeftButton);
        d.findChild<QCheckBox *>(QStringLiteral("chk_Bold"))->setChecked(true);
        d.findChild<QCheckBox *>(QStringLiteral("chk_BorderBottom"))->setChecked(true);
        d.selectCell(0, 3);
        fields->setCurrentItem(fields->findItems(QStringLiteral("明细字段.金额"), Qt::MatchExactly).first());
        // Inserting a sum of the field, which becomes [SUM(明细字段.金额)].
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_InsertSum")), Qt::LeftButton);
        auto *grid = d.findChild<QTableWidget *>(QStringLiteral("tbl_Band"));
        // Selecting row 0, columns 3 to 5 and merging gives one cell of span 3.
        grid->setRangeSelected(QTableWidgetSelectionRange(0, 3, 0, 5), true);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Merge")), Qt::LeftButton);
        QTest::mouseClick(d.findChild<QPushButton *>(QStringLiteral("btn_Save")), Qt::LeftButton);

        Template saved;
        QString error;
        QVERIFY2(readFile(file->text(), &saved, &error), qPrintable(error));
        const QVector<Cell> cells = saved.band(BandType::MasterData)->rows[0].cells;
        // Only cells with content are saved: the one at column 1 and the merged one at 3.
        QCOMPARE(cells.size(), 2);
        QCOMPARE(cells[0].column, 1);
        QCOMPARE(cells[0].text, QStringLiteral("KH: [报表字段.客户名称]"));
        QVERIFY(cells[0].bold);
        // Only the bottom border, as checked.
        QCOMPARE(cells[0].borders, int(BorderBottom));
        QCOMPARE(cells[1].column, 3);
        QCOMPARE(cells[1].span, 3);
        QCOMPARE(cells[1].text, QStringLiteral("[SUM(明细字段.金额)]"));
        const Document doc = ReportLayout::layout(saved, billData(2));
        QVERIFY(doc.pageTexts(0).contains(QStringLiteral("KH: 城东五金[批发]部")));
        // The two lines' amounts, 0.20 each, sum to 0.40.
        QVERIFY(doc.pageTexts(0).contains(QStringLiteral("0.40")));
        // Pictures of the designer only for a person to look at, including the bill's footer band
        // with a cell selected.
        if (!qEnvironmentVariableIsEmpty("NVKD_REPORT_KEEP")) {
            d.show();
            d.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/designer.png"));
            ReportDesigner bill(parse(billTemplate()), billData(2), QString(), dir.path());
            bill.show();
            bill.selectBand(BandType::DetailFooter);
            bill.selectCell(1, 6);
            bill.grab().save(qEnvironmentVariable("NVKD_REPORT_KEEP") + QStringLiteral("/designer-bill.png"));
        }
    }
};

// Creates the QApplication the widgets need and runs every private slot in turn.
QTEST_MAIN(tst_Report)
#include "tst_report.moc"
