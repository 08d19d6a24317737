#include "RecordColumns.h"

#include "BillMath.h"
#include "DM.h"
#include "Global.h"

namespace {
// Dates show the day alone, whatever the engine hands back; amounts and quantities with their
// places; the price with four places at most and no trailing zeros. Formatted when a cell is
// shown, sorted by the value.
QString dateOnly(const QVariant &v)
{
    return DbResult::dateTimeOf(v).date().toString(QStringLiteral("yyyy-MM-dd"));
}
QString money(const QVariant &v)
{
    return BillMath::MoneyText(RoundFloat(2, v.toDouble()));
}
QString quantity(const QVariant &v)
{
    return BillMath::QuantityText(RoundFloat(2, v.toDouble()));
}
} // namespace

QList<TListColumn> GridColumns(const Records::RecordType &type)
{
    QList<TListColumn> columns;
    for (const Records::Column &c : type.columns) {
        if (!c.gridName)
            continue;
        TListColumn g(QLatin1String(c.field), Records::caption(c), QLatin1String(c.gridName), c.width);
        const int right = int(Qt::AlignRight | Qt::AlignVCenter);
        switch (c.format) {
        case Records::Format::Text:
            break;
        case Records::Format::Check:
            g.CheckBox = true;
            break;
        case Records::Format::Date:
            g.Display = dateOnly;
            g.NumberFormat = QStringLiteral("yyyy-mm-dd");
            break;
        case Records::Format::Money:
            g.Display = money;
            g.NumberFormat = QStringLiteral("0.00");
            g.Alignment = right;
            break;
        case Records::Format::Quantity:
            g.Display = quantity;
            g.NumberFormat = QStringLiteral("0.##");
            g.Alignment = right;
            break;
        case Records::Format::Price:
            g.Display = [](const QVariant &v) { return BillMath::PriceText(v); };
            g.NumberFormat = QStringLiteral("0.####");
            break;
        }
        columns << g;
    }
    return columns;
}
