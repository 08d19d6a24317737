// The templates a new database starts with, so that every window prints before anyone designs.
#include "ReportEngine.h"
#include "ReportTemplate.h"

using namespace ReportModel;

namespace ReportEngine {

namespace {
Cell cell(int column, int span, const QString &text, HAlign align = HAlign::Left, int borders = 0)
{
    Cell c;
    c.column = column;
    c.span = span;
    c.text = text;
    c.align = align;
    c.borders = borders;
    return c;
}

Cell sized(Cell c, double size, bool bold = false)
{
    c.fontSize = size;
    c.bold = bold;
    return c;
}

Cell formatted(Cell c, const QString &format)
{
    c.format = format;
    return c;
}

Cell wrapped(Cell c)
{
    c.wrap = true;
    return c;
}

Row row(double height, const QVector<Cell> &cells)
{
    Row r;
    r.height = height;
    r.cells = cells;
    return r;
}

HAlign hAlign(Qt::Alignment a)
{
    if (a & Qt::AlignRight)
        return HAlign::Right;
    if (a & Qt::AlignHCenter)
        return HAlign::Center;
    return HAlign::Left;
}

const QString PageNumbers = QStringLiteral("第[PAGE]页 共[PAGES]页");

// The file of a template the program made: stamped with its digest, so that its columns follow
// the printed rows for as long as nobody changes it.
QByteArray programMade(Template t)
{
    t.digest = contentDigest(t);
    return toXml(t);
}
} // namespace

QByteArray defaultListTemplate(const QString &title, const QVector<ListColumn> &columns, const QString &subtitle)
{
    Template t;
    t.name = title;
    t.page.left = t.page.right = 12;
    t.page.top = t.page.bottom = 10;
    int total = 0;
    for (const ListColumn &c : columns)
        total += qMax(1, c.width);
    const int n = qMax(1, int(columns.size()));
    t.page.landscape = n > 8 || total > 900;
    const double printable = t.printableWidth();
    if (columns.isEmpty()) {
        t.columns = {printable};
    } else {
        for (const ListColumn &c : columns)
            t.columns.append(printable * qMax(1, c.width) / double(total));
    }

    t.ensureBand(BandType::Title).rows = {row(11, {wrapped(sized(cell(0, n, title, HAlign::Center), 16, true))})};
    if (!subtitle.isEmpty())
        t.band(BandType::Title)->rows.append(row(7, {wrapped(sized(cell(0, n, subtitle, HAlign::Center), 11))}));

    // The page header spreads over the columns: the company on the first half, then the operator
    // and the date; narrow lists keep them in fewer cells. Names wrap, the date stays whole.
    const QString company = QStringLiteral("单位名称：[单位名称]");
    const QString oper = QStringLiteral("操作员：[操作员]");
    const QString date = QStringLiteral("打印日期：[DATE]");
    QVector<Cell> header;
    if (n == 1) {
        header = {wrapped(cell(0, 1, company + QStringLiteral("  ") + oper + QStringLiteral("  ") + date))};
    } else if (n == 2) {
        header = {wrapped(cell(0, 1, company)), cell(1, 1, oper + QStringLiteral("  ") + date, HAlign::Right)};
    } else {
        const int a = n / 2, b = qMax(1, (n - a) / 2);
        header = {wrapped(cell(0, a, company)), wrapped(cell(a, b, oper)), cell(a + b, n - a - b, date, HAlign::Right)};
    }
    t.ensureBand(BandType::PageHeader).rows = {row(7, header)};

    // Captions may break between their characters when the columns are narrow.
    QVector<Cell> captions, values;
    for (int i = 0; i < columns.size(); ++i) {
        const ListColumn &c = columns[i];
        captions.append(wrapped(sized(cell(i, 1, c.caption, HAlign::Center, BorderAll), 0, true)));
        Cell value = formatted(cell(i, 1, QStringLiteral("[报表字段.%1]").arg(c.caption), hAlign(c.alignment), BorderAll),
                               c.format);
        value.wrap = c.wrap;
        values.append(value);
    }
    t.ensureBand(BandType::ColumnHeader).rows = {row(7, captions)};
    t.ensureBand(BandType::MasterData).rows = {row(6, values)};
    t.ensureBand(BandType::PageFooter).rows = {row(7, {cell(0, n, PageNumbers, HAlign::Center)})};
    return programMade(t);
}

QByteArray defaultBillTemplate(const QString &title, const QVector<ListColumn> &lines)
{
    Template t;
    t.name = title;
    t.page.left = t.page.right = 12;
    t.page.top = 10;
    t.page.bottom = 10;
    // The goods columns on 186 mm, the width of A4: 物品编码, 物品名称, 规格型号, 物品品牌, 单位,
    // 数量, 单价, 金额, 备注. The header's boxes stand in thirds of them.
    t.columns = {22, 42, 24, 18, 11, 16, 17, 20, 16};
    Q_ASSERT(lines.size() == t.columns.size());
    const int n = qMin(lines.size(), t.columns.size()), third = n / 3;
    const QString money = QStringLiteral("0.00");
    const auto columnOf = [&lines](const QString &caption) {
        for (int i = 0; i < lines.size(); ++i)
            if (lines[i].caption == caption)
                return i;
        return -1;
    };
    const int quantity = columnOf(QStringLiteral("数量")), amount = columnOf(QStringLiteral("金额"));

    // On every page: who sends the goods, what the paper is, and which bill it belongs to.
    t.ensureBand(BandType::PageHeader).rows = {
        row(9, {wrapped(sized(cell(0, n, QStringLiteral("[单位名称]"), HAlign::Center), 16, true))}),
        row(5.5, {wrapped(sized(cell(0, n, QStringLiteral("地址：[单位地址]    电话：[单位电话]    传真：[单位传真]"), HAlign::Center), 9))}),
        row(10, {sized(cell(0, n, title, HAlign::Center), 15, true)}),
        row(6.5, {cell(0, third, QStringLiteral("单据编号：[报表字段.单据编号]")),
                  formatted(cell(third, third, QStringLiteral("开单日期：[报表字段.开单日期]")), QStringLiteral("yyyy-MM-dd")),
                  wrapped(cell(2 * third, n - 2 * third, QStringLiteral("结款方式：[报表字段.结款方式]")))}),
    };

    Cell address = wrapped(cell(0, 2 * third, QStringLiteral("客户地址：[报表字段.客户地址]")));
    t.ensureBand(BandType::MasterData).rows = {
        row(6.5, {wrapped(cell(0, third, QStringLiteral("客户名称：[报表字段.客户名称]"))),
                  wrapped(cell(third, third, QStringLiteral("联系人：[报表字段.联系人]"))),
                  cell(2 * third, n - 2 * third, QStringLiteral("联系电话：[报表字段.联系电话]"))}),
        row(6.5, {address}),
    };

    QVector<Cell> heads, cells;
    for (int i = 0; i < n; ++i) {
        const ListColumn &c = lines[i];
        heads.append(wrapped(sized(cell(i, 1, c.caption, HAlign::Center, BorderAll), 0, true)));
        Cell line = cell(i, 1, QStringLiteral("[明细字段.%1]").arg(c.caption),
                         c.alignment & Qt::AlignRight ? HAlign::Right : HAlign::Left, BorderAll);
        line.format = c.format;
        line.wrap = c.wrap; // names, models, brands and remarks; codes, units and numbers stay whole
        cells.append(line);
    }
    t.ensureBand(BandType::DetailHeader).rows = {row(7, heads)};
    t.ensureBand(BandType::DetailData).rows = {row(6.5, cells)};

    Cell remark = wrapped(cell(0, n, QStringLiteral("备注：[报表字段.主备注]"), HAlign::Left, BorderAll));
    // 合计 over the columns before the quantity, the sums under their columns, the others blank.
    QVector<Cell> sums;
    const int first = quantity > 0 ? quantity : n;
    sums.append(sized(cell(0, first, QStringLiteral("合计"), HAlign::Center, BorderAll), 0, true));
    for (int i = first; i < n; ++i) {
        if (i == quantity)
            sums.append(cell(i, 1, QStringLiteral("[SUM(明细字段.数量)]"), HAlign::Right, BorderAll));
        else if (i == amount)
            sums.append(formatted(cell(i, 1, QStringLiteral("[SUM(明细字段.金额)]"), HAlign::Right, BorderAll), money));
        else
            sums.append(cell(i, 1, QString(), HAlign::Left, BorderAll));
    }
    t.ensureBand(BandType::DetailFooter).rows = {
        row(7, sums),
        row(7, {formatted(cell(0, third, QStringLiteral("总金额：[报表字段.总金额]"), HAlign::Left, BorderAll), money),
                formatted(cell(third, third, QStringLiteral("优惠金额：[报表字段.优惠金额]"), HAlign::Left, BorderAll), money),
                sized(formatted(cell(2 * third, n - 2 * third, QStringLiteral("应收金额：[报表字段.应收金额]"), HAlign::Left, BorderAll), money), 0, true)}),
        row(7, {remark}),
    };

    // After the lines: who wrote the bill, and room for both sides to sign.
    Cell signHere = cell(2, 2, QString(), HAlign::Left, BorderBottom);
    Cell signThere = cell(7, 2, QString(), HAlign::Left, BorderBottom);
    Cell receiver = cell(0, 2, QStringLiteral("收货人(签字)："), HAlign::Right);
    Cell sender = cell(5, 2, QStringLiteral("送货人(签字)："), HAlign::Right);
    receiver.valign = sender.valign = VAlign::Bottom;
    t.ensureBand(BandType::Summary).rows = {
        row(7, {wrapped(cell(0, 3, QStringLiteral("开单员：[报表字段.开单员]"))),
                wrapped(cell(3, 3, QStringLiteral("经办人：[报表字段.经办人]"))),
                cell(6, 3, QStringLiteral("打印日期：[DATE]"))}),
        row(13, {receiver, signHere, sender, signThere}),
    };
    t.ensureBand(BandType::PageFooter).rows = {row(7, {sized(cell(0, n, PageNumbers, HAlign::Center), 9)})};
    return programMade(t);
}

} // namespace ReportEngine
