/*
 * The WHERE tails of the bill queries are built here with their bound values, along with column
 * totals, row runs to merge, and the deletion of bills. BuildFilter clears Tail and Args first.
 * PeriodCondition and TextConditions then both append to the two together, so each "?" in the tail
 * matches the value at the same position in Args. SumCents adds in saturating cents through
 * BillMath. DeleteBills uses DistinctKeys-style ids, removes headers and then their lines inside
 * one DbTransaction.
 */
#include "BillQuery.h"

#include "BillMath.h"
#include "ListFilter.h"

#include <QSet>

namespace {
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
}

// ---- BillQuery ---------------------------------------------------------------------------------

QDate BillQuery::DefaultBegin(const QDate &End, int QueryMonths)
{
    // QDate::addMonths clamps to the end of a shorter month. With End on the 15th and 3 months,
    // the period begins on the 16th three months earlier.
    return End.addMonths(-QueryMonths).addDays(1);
}

bool BillQuery::PeriodCondition(const QString &Begin, const QString &End, QString *Condition, QVariantList *Args,
                                QString *error)
{
    const QString b = Begin.trimmed();
    const QString e = End.trimmed();
    const QDate begin = QDate::fromString(b, DateFormat);
    const QDate end = QDate::fromString(e, DateFormat);
    if ((!b.isEmpty() && !begin.isValid()) || (!e.isEmpty() && !end.isValid())) {
        if (error)
            *error = QStringLiteral("日期格式错误: %1").arg(!b.isEmpty() && !begin.isValid() ? b : e);
        return false;
    }
    // Whole days: from the first day's midnight to before the midnight after the last. A bill
    // stored at 01:00 (the start of a day whose clock skipped midnight) is found from every zone.
    Condition->clear();
    if (!b.isEmpty() && e.isEmpty()) {
        *Condition = QStringLiteral(" AND A.DTDATE >=?");
        *Args << begin;
    } else if (b.isEmpty() && !e.isEmpty()) {
        *Condition = QStringLiteral(" AND A.DTDATE <?");
        *Args << end.addDays(1);
    } else if (!b.isEmpty()) {
        *Condition = QStringLiteral(" AND A.DTDATE >=? AND A.DTDATE <?");
        *Args << begin << end.addDays(1);
    }
    return true;
}

QString BillQuery::TextConditions(const QList<QPair<QString, QString>> &ColumnTexts, DbDriver Driver,
                                  QVariantList *Args)
{
    QString out;
    for (const auto &ct : ColumnTexts) {
        const QString t = ct.second.trimmed();
        if (t.isEmpty())
            continue;
        // The column text goes into the SQL as given, while the typed text is only bound as a
        // pattern.
        out += QStringLiteral(" AND %1 LIKE ?").arg(ct.first);
        *Args << ListFilter::likePattern(t, Driver);
    }
    return out;
}

bool BillQuery::BuildFilter(const HeaderFilter &Header, const LineFilter *Lines, DbDriver Driver, QString *Tail,
                            QVariantList *Args, QString *error)
{
    Tail->clear();
    Args->clear();
    if (!PeriodCondition(Header.Begin, Header.End, Tail, Args, error))
        return false;
    *Tail += TextConditions({{QStringLiteral("A.BillNo"), Header.BillNo},
                             {QStringLiteral("A.Handler"), Header.Handler},
                             {QStringLiteral("A.CusName"), Header.CusName},
                             {QStringLiteral("A.ConName"), Header.ConName},
                             {QStringLiteral("A.Phone"), Header.Phone},
                             {QStringLiteral("A.Address"), Header.Address},
                             {QStringLiteral("A.fkfs"), Header.fkfs},
                             {QStringLiteral("A.memo"), Header.Memo}},
                            Driver, Args);
    if (Lines)
        *Tail += TextConditions({{QStringLiteral("B.spname"), Lines->SPName},
                                 {QStringLiteral("B.spcode"), Lines->SPCode},
                                 {QStringLiteral("B.spxh"), Lines->SPXH},
                                 {QStringLiteral("B.sppp"), Lines->SPPP},
                                 {QStringLiteral("B.memo"), Lines->MXMemo}},
                                Driver, Args);
    return true;
}

qint64 BillQuery::SumCents(const DbResult &Rows, const QString &Field)
{
    const int col = Rows.column(Field);
    if (col < 0)
        return 0;
    qint64 cents = 0;
    for (int i = 0; i < Rows.size(); ++i) {
        qint64 c = 0;
        // The exact cents stored in the row are preferred. Otherwise the number is read at 2
        // places and converted, and a missing column sums to 0.
        if (!Rows.rows.exactCents(i, col, &c))
            c = BillMath::Cents(Rows.number(i, col, 2));
        cents = BillMath::AddCents(cents, c);
    }
    return cents;
}

QList<QPair<int, int>> BillQuery::MergeRuns(const QStringList &Keys)
{
    return MergeRuns(int(Keys.size()), [&Keys](int a, int b) { return Keys[a] == Keys[b]; });
}

QList<QPair<int, int>> BillQuery::MergeRuns(int Count, const std::function<bool(int a, int b)> &SameKey)
{
    QList<QPair<int, int>> runs;
    int first = 0;
    // Each row is compared with the first row of its run, not with the row before it. Keys
    // a,a,b,c,c,c give (0,2) and (3,3), and a Count of 0 gives no runs.
    for (int i = 1; i <= Count; ++i)
        if (i == Count || !SameKey(i, first)) {
            if (i - first > 1)
                runs << qMakePair(first, i - first);
            first = i;
        }
    return runs;
}

QVariantList BillQuery::DistinctKeys(const QList<qint64> &Keys)
{
    QVariantList out;
    QSet<qint64> seen;
    for (const qint64 key : Keys) {
        if (key < 0 || seen.contains(key))
            continue;
        seen.insert(key);
        out << key;
    }
    return out;
}

bool BillQuery::DeleteBills(const QVariantList &AutoIDs, QString *error)
{
    DbTransaction tx;
    if (!tx.ok()) {
        *error = tx.error();
        return false;
    }
    // The headers go first: a save on another workstation holds its header from its first
    // statement on, so the lines removed below are those its commit left, never a half.
    // The lines go by bill number, also those that the current filter does not show.
    QVariantList billNos;
    // Deleting the headers collects the BillNo of each removed row into billNos, and the second
    // call then removes the lines of exactly those bills.
    if (!fm_DM->deleteByKeys(QStringLiteral("tRKMaster"), QStringLiteral("autoid"), AutoIDs, error,
                             QStringLiteral("BillNo"), &billNos)
        || !fm_DM->deleteByKeys(QStringLiteral("tRKDetail"), QStringLiteral("BillNo"), billNos, error))
        return false; // the guard rolls back
    // A failed commit is reported like a failed statement, and nothing is kept.
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    return true;
}
