#pragma once
#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariant>

#include "Global.h"
#include "Records.h"

// Bill numbers and amounts, apart from any window so that they can be checked on their own.
namespace BillMath {

// "yyyymmdd": the day part of a bill number.
QString DayPrefix(const QDate &serverDate);

// The sequence that follows the day's bills: the greatest whole number after "yyyymmdd-" among
// BillNos (numbers of other days and numbers with anything but digits after the dash are passed
// over), plus one; 1 for the first bill of the day. It keeps counting past 9999.
qint64 NextSequence(const QStringList &BillNos, const QString &dayPrefix);

// "yyyymmdd-NNNN": the sequence padded to four digits with zeros, longer ones as they are.
QString BillNo(const QDate &serverDate, qint64 sequence);

// A number typed into the window: empty or not a number counts as 0.
double NumberOf(const QVariant &value);

// The amount of a line: quantity times price, rounded once to 2 decimals.
double LineAmount(const QVariant &quantity, const QVariant &price);

// A number typed into an entered column (Records::Column::kept): its range is the stored column's,
// its value keeps the places the line keeps. Empty text is DecimalEmpty with 0.
DecimalCheck ReadEntered(const QString &text, const Records::Column &column, double *value);

// A number in whole units of its last place (10^-places), for sums without binary fractions;
// saturating as Cents.
qint64 Units(double value, int places);
qint64 AddUnits(qint64 a, qint64 b);
double FromUnits(qint64 units, int places);

// Money in whole cents, so that sums carry no binary fractions. Values beyond what 64 bits hold
// saturate (and non-finite ones count as 0) instead of overflowing; the save refuses them anyway.
qint64 Cents(double value);
qint64 AddCents(qint64 a, qint64 b); // saturating
double FromCents(qint64 cents);

// What is left to be paid: total less the discount, both taken to cents first.
double Receivable(double total, double discount);

// Whether a quantity, price or amount of the window fits its numeric(18,2) column: empty when it
// does (an empty value counts as 0), else the refusal naming it ("对不起,数量超出允许范围!",
// "对不起,数量不是有效的数字!"). Text is read as ParseDecimal reads it.
QString AmountRefusal(const QVariant &value, const QString &caption);
// What AmountRefusal finds of a value, without the text: it refuses DecimalNotNumber and
// DecimalOutOfRange only.
DecimalCheck AmountCheck(const QVariant &value);
QString AmountRefusal(DecimalCheck check, const QString &caption);

// Display forms of the grid footer and the money boxes.
QString MoneyText(double value);    // "0.00"
QString QuantityText(double value); // "0.##"

// A product's price: PriceDigits places at most, no trailing zeros, empty for none or 0.
constexpr int PriceDigits = 4;
QString PriceText(const QVariant &value);

} // namespace BillMath
