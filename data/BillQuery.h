#pragma once
#include "DM.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QStringList>
#include <QVariantList>
#include <functional>

// The filter tails and totals of the bill queries, apart from the windows so that they can be
// checked on their own. Every typed value is bound; only the program's column names reach the SQL.
namespace BillQuery {

// The first day of the default period: QueryMonths calendar months before End, plus one day.
QDate DefaultBegin(const QDate &End, int QueryMonths);

// " AND A.DTDATE >=?", " AND A.DTDATE <?" or " AND A.DTDATE >=? AND A.DTDATE <?" from the texts
// of the date boxes ("yyyy-MM-dd", empty for no bound), bound as the first day and the day after
// the last. A text that is no date gives false and *error.
bool PeriodCondition(const QString &Begin, const QString &End, QString *Condition, QVariantList *Args,
                     QString *error);

// " AND <column> LIKE ?" for each non-empty trimmed text, in the given order, pattern '%text%'.
QString TextConditions(const QList<QPair<QString, QString>> &ColumnTexts, DbDriver Driver, QVariantList *Args);

// The sum of a money or quantity field over all rows, added in whole cents.
qint64 SumCents(const DbResult &Rows, const QString &Field);

// The header filters that both query windows offer, as the boxes show them.
struct HeaderFilter
{
    QString Begin, End; // "yyyy-MM-dd" or ""
    QString BillNo, Handler, CusName, ConName, Phone, Address, fkfs, Memo;
};
// The lines' filters of the line query.
struct LineFilter
{
    QString SPName, SPCode, SPXH, SPPP, MXMemo;
};
// The WHERE tail: the period, then the header's text conditions, then the lines' (Lines may be null).
bool BuildFilter(const HeaderFilter &Header, const LineFilter *Lines, DbDriver Driver, QString *Tail,
                 QVariantList *Args, QString *error);

// Runs of neighbouring equal keys that are longer than one row: (first row, row count).
QList<QPair<int, int>> MergeRuns(const QStringList &Keys);
// The same over Count rows whose keys SameKey(a, b) compares, so a long list needs no copy of them.
QList<QPair<int, int>> MergeRuns(int Count, const std::function<bool(int a, int b)> &SameKey);

// The ids of the selected rows without repeats (several lines of one bill give one id), as bound
// values; a negative id (no key) is passed over.
QVariantList DistinctKeys(const QList<qint64> &Keys);

// Deletes whole bills, their lines first, in one transaction: all of them or none.
bool DeleteBills(const QVariantList &AutoIDs, QString *error);

} // namespace BillQuery
