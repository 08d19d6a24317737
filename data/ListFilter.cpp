/*
 * Builds the lists' WHERE tails from fragments that each begin with AND, so they join in any order
 * after listSelect's 1=1. No typed value is put in the text: each ? gets its value appended to
 * args in the order the fragments are joined.
 */
#include "ListFilter.h"

namespace ListFilter {

int normalSelectMode(int selectMode)
{
    // Example: 5 and 0 both give 0, manage mode.
    return (selectMode == 1 || selectMode == 2) ? selectMode : 0;
}

bool stopApplies(int selectMode, bool showStop)
{
    switch (normalSelectMode(selectMode)) {
    case 1:
        return true;
    case 2:
        return false;
    default:
        return !showStop;
    }
}

QString likePattern(const QString &text, DbDriver driver)
{
    QString t = text;
    // PostgreSQL reads a backslash in a LIKE pattern as an escape; SQLite (and the users' habit)
    // takes it literally.
    if (driver == DbDriver::PostgreSQL)
        t.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    // Example: a_b gives %a_b%, its _ still a wildcard.
    return QLatin1Char('%') + t + QLatin1Char('%');
}

QString searchCondition(int item, const QString &text, DbDriver driver, QVariantList *args,
                        const QStringList &columns)
{
    const QString t = text.trimmed();
    // Fewer than three columns gives no condition, since both branches below read columns 0 to 2.
    if (t.isEmpty() || columns.size() < 3)
        return QString();
    const QString p = likePattern(t, driver);
    if (item >= ByCode && item <= ByPY) {
        args->append(p);
        return QStringLiteral(" AND %1 LIKE ?").arg(columns.at(item - 1));
    }
    // Any other item, ByAll included, binds the pattern once for each of the three columns.
    args->append(p);
    args->append(p);
    args->append(p);
    return QStringLiteral(" AND (%1 LIKE ? OR %2 LIKE ? OR %3 LIKE ?)").arg(columns.at(0), columns.at(1), columns.at(2));
}

QString build(const QString &extra, const QVariantList &extraArgs, int item, const QString &text,
              int selectMode, bool showStop, const QString &stopClause, DbDriver driver, QVariantList *args,
              const QStringList &columns)
{
    QString tail = extra;
    // extraArgs go before the search pattern because the placeholders of extra come first in the
    // tail.
    args->append(extraArgs);
    tail += searchCondition(item, text, driver, args, columns);
    if (stopApplies(selectMode, showStop))
        tail += stopClause;
    return tail;
}

QString listSelect(const QString &head, const QString &tail, const QString &orderBy)
{
    // 1=1 lets every condition of the tail start with AND.
    return head + QStringLiteral(" WHERE 1=1 ") + tail + orderBy;
}

QString activeOnly()
{
    return QStringLiteral(" AND A.STOP=0");
}

QString notStopped()
{
    return QStringLiteral(" AND COALESCE(A.STOP,0)<>1");
}

QString categoryCondition(bool chosen)
{
    return chosen ? QStringLiteral(" AND A.CCODE=?") : QStringLiteral(" AND 1=0");
}

QString categoryOfRows()
{
    return QStringLiteral(" AND CCode=?");
}

} // namespace ListFilter
