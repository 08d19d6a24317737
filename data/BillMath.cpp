/*
 * Bill numbers, money, quantity and price values are checked, converted and shown here without any
 * window. Amounts are summed as saturating 64-bit counts of their last decimal place (Units,
 * AddUnits, FromUnits, with the cents forms fixed at 2 places), so repeated additions pick up no
 * binary fractions. Typed values become doubles through NumberOf or ReadEntered, and AmountCheck
 * and AmountRefusal turn the ParseDecimal and AmountFits results into refusal texts. MoneyText,
 * QuantityText and PriceText produce the display strings.
 */
#include "BillMath.h"

#include "Global.h"

#include <cmath>
#include <limits>

namespace BillMath {

QString DayPrefix(const QDate &serverDate)
{
    return serverDate.toString(QStringLiteral("yyyyMMdd"));
}

qint64 NextSequence(const QStringList &BillNos, const QString &dayPrefix)
{
    const QString head = dayPrefix + QLatin1Char('-');
    qint64 greatest = 0;
    for (const QString &raw : BillNos) {
        const QString no = raw.trimmed();
        if (!no.startsWith(head))
            continue;
        // Tails longer than 15 digits are skipped, so toLongLong always fits in 64 bits. With head
        // "D-", the tails "0007" and "12" give 13, while "A1" and numbers of other days are passed
        // over.
        const QString tail = no.mid(head.size());
        if (tail.isEmpty() || tail.size() > 15)
            continue;
        bool digits = true;
        for (const QChar c : tail)
            digits = digits && c >= QLatin1Char('0') && c <= QLatin1Char('9');
        if (digits)
            greatest = qMax(greatest, tail.toLongLong());
    }
    return greatest + 1;
}

QString BillNo(const QDate &serverDate, qint64 sequence)
{
    // The field width of 4 only pads: sequence 7 gives "-0007" and 12345 gives "-12345".
    return DayPrefix(serverDate) + QLatin1Char('-') + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

double NumberOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    if (value.typeId() == QMetaType::Double) {
        const double v = *static_cast<const double *>(value.constData()); // what its text reads back as
        return std::isfinite(v) ? v : 0;
    }
    // Any other type is read through its text, so " 3.5 " gives 3.5 and "abc" gives 0.
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? v : 0;
}

double LineAmount(const QVariant &quantity, const QVariant &price)
{
    // The je column is looked up on the first call and reused, so BillLines must list it by then.
    // Each product is passed once through Records::Kept for that column.
    static const Records::Column &amount = *Records::column(Records::BillLines(), QStringLiteral("je"));
    return Records::Kept(amount, NumberOf(quantity) * NumberOf(price));
}

DecimalCheck ReadEntered(const QString &text, const Records::Column &column, double *value)
{
    const DecimalCheck check = ParseDecimal(text, column.stored, false, value);
    double kept = 0;
    // The range check uses the stored places, but when the column keeps more places and the text
    // also parses at that precision, the value keeps the finer places. The result returned is
    // still the stored-places check.
    if (check == DecimalOk && column.kept > column.stored && ParseDecimal(text, column.kept, false, &kept) == DecimalOk)
        *value = kept;
    return check;
}

namespace {
double Scale(int places)
{
    static const double scales[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8};
    // Places outside 0..8 are clamped, so 10 places scale by 1e8.
    return scales[qBound(0, places, 8)];
}
} // namespace

qint64 Units(double value, int places)
{
    if (!std::isfinite(value))
        return 0;
    // The value is rounded to its places before scaling, so 12.34 at 2 places becomes 1234.
    const double c = RoundFloat(places, value) * Scale(places);
    // 2^63 is exact as a double; anything at or beyond it does not fit.
    constexpr double Limit = 9223372036854775808.0;
    if (c >= Limit)
        return std::numeric_limits<qint64>::max();
    if (c <= -Limit)
        return -std::numeric_limits<qint64>::max();
    return qRound64(c);
}

qint64 AddUnits(qint64 a, qint64 b)
{
    qint64 sum = 0;
    if (!__builtin_add_overflow(a, b, &sum))
        return sum;
    // Overflow is only possible when both operands have the same sign, so the sign of a decides
    // the direction of saturation.
    return a > 0 ? std::numeric_limits<qint64>::max() : -std::numeric_limits<qint64>::max();
}

double FromUnits(qint64 units, int places)
{
    return RoundFloat(places, double(units) / Scale(places));
}

qint64 Cents(double value)
{
    return Units(value, 2);
}

qint64 AddCents(qint64 a, qint64 b)
{
    return AddUnits(a, b);
}

double FromCents(qint64 cents)
{
    return FromUnits(cents, 2);
}

double Receivable(double total, double discount)
{
    // Total 100.10 and discount 0.30 give 10010 − 30 = 9980 cents, which is 99.8.
    return FromCents(AddCents(Cents(total), -Cents(discount)));
}

QString AmountRefusal(DecimalCheck check, const QString &caption)
{
    switch (check) {
    case DecimalNotNumber:
        return QStringLiteral("对不起,%1不是有效的数字!").arg(caption);
    case DecimalOutOfRange:
        return QStringLiteral("对不起,%1超出允许范围!").arg(caption);
    // DecimalOk and any other check, such as empty text, give no refusal.
    default:
        return QString();
    }
}

DecimalCheck AmountCheck(const QVariant &value)
{
    if (value.isNull())
        return DecimalOk;
    if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float) {
        const double d = value.toDouble();
        if (!std::isfinite(d))
            return DecimalNotNumber;
        // Floating values are checked against the range of 2-place amounts, and integers are
        // checked the same way after conversion to double. Only other types, such as text, go
        // through ParseDecimal.
        return AmountFits(d, 2) ? DecimalOk : DecimalOutOfRange;
    }
    if (value.typeId() == QMetaType::Int || value.typeId() == QMetaType::LongLong)
        return AmountFits(double(value.toLongLong()), 2) ? DecimalOk : DecimalOutOfRange;
    double d = 0;
    return ParseDecimal(value.toString(), 2, false, &d);
}

QString AmountRefusal(const QVariant &value, const QString &caption)
{
    return AmountRefusal(AmountCheck(value), caption);
}

QString MoneyText(double value)
{
    return QString::number(RoundFloat(2, value), 'f', 2);
}

QString QuantityText(double value)
{
    QString t = QString::number(RoundFloat(2, value), 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    // A value such as 2.50 shows as "2.5" and 3.00 as "3". A small negative value that rounds to
    // zero formats as "-0.00", is trimmed to "-0", and is then shown as "0".
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

QString PriceText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    // A number is read as it is held; a text (a decimal's digits) as it reads.
    const int type = value.typeId();
    bool ok = type == QMetaType::Double || type == QMetaType::LongLong || type == QMetaType::Int;
    const double d = ok ? value.toDouble() : value.toString().trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(d))
        return QString();
    const double v = RoundFloat(PriceDigits, d);
    if (v == 0)
        return QString();
    // A price of 12.5 formats as "12.5000" and is trimmed to "12.5". A price of 3 becomes "3".
    QString t = QString::number(v, 'f', PriceDigits);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

} // namespace BillMath
