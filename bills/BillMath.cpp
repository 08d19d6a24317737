/*
 * Helpers for bill numbers and money. A bill number is the server day as yyyyMMdd, a dash, then a
 * zero-padded sequence. Money is rounded to two places and subtracted in whole cents, so float
 * residue never shows in totals.
 */
#include "BillMath.h"

#include "Global.h"

#include <cmath>

namespace BillMath {

QString DayPrefix(const QDate &serverDate)
{
    return serverDate.toString(QStringLiteral("yyyyMMdd"));
}

// Only trimmed numbers of the form prefix-dash-digits count. Tails over 15 digits are skipped, so
// toLongLong cannot overflow. For example, D-0007 and D-12 give 13, and no match gives 1.
qint64 NextSequence(const QStringList &BillNos, const QString &dayPrefix)
{
    const QString head = dayPrefix + QLatin1Char('-');
    qint64 greatest = 0;
    for (const QString &raw : BillNos) {
        const QString no = raw.trimmed();
        if (!no.startsWith(head))
            continue;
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
    // Sequence 7 gives -0007. Past 9999 the width grows, so 12345 stays whole.
    return DayPrefix(serverDate) + QLatin1Char('-') + QStringLiteral("%1").arg(sequence, 4, 10, QLatin1Char('0'));
}

double NumberOf(const QVariant &value)
{
    if (value.isNull())
        return 0;
    bool ok = false;
    const double v = value.toString().trimmed().toDouble(&ok);
    // NULL, non-numeric text, infinity and NaN all count as 0.
    return ok && std::isfinite(v) ? v : 0;
}

double LineAmount(const QVariant &quantity, const QVariant &price)
{
    return RoundFloat(2, NumberOf(quantity) * NumberOf(price));
}

qint64 Cents(double value)
{
    return qRound64(RoundFloat(2, value) * 100.0);
}

double FromCents(qint64 cents)
{
    return RoundFloat(2, double(cents) / 100.0);
}

double Receivable(double total, double discount)
{
    // 10.10 less 0.30 is 1010 − 30 = 980 cents, giving 9.8.
    return FromCents(Cents(total) - Cents(discount));
}

QString MoneyText(double value)
{
    return QString::number(RoundFloat(2, value), 'f', 2);
}

QString QuantityText(double value)
{
    // 2.50 shows as 2.5 and 3.00 as 3; a value rounding to -0.00 would read -0, so it becomes 0.
    QString t = QString::number(RoundFloat(2, value), 'f', 2);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t == QLatin1String("-0") ? QStringLiteral("0") : t;
}

} // namespace BillMath
