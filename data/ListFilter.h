#pragma once
#include "SqlDialect.h"

#include <QString>
#include <QStringList>
#include <QVariantList>

// The lists' statements and their WHERE tails: the search box, the stopped-record switch, the stop
// clauses and the dictionary's category. Every typed value is bound; only column names from the
// program's constants reach the SQL text.
namespace ListFilter {

// Items of the search-field chooser cmb_Query, in its order.
enum SearchItem { ByAll = 0, ByCode = 1, ByName = 2, ByPY = 3 };

// A SelectMode other than 1 (pick active) or 2 (pick all) is manage mode.
int normalSelectMode(int selectMode);

// Whether the stop clause belongs in the filter: always when picking active records, never when
// picking all of them, and in manage mode only while stopped records are not shown.
bool stopApplies(int selectMode, bool showStop);

// The LIKE pattern '%text%'. '%' and '_' typed by the user act as wildcards; everything else,
// a backslash included, matches itself on both engines.
QString likePattern(const QString &text, DbDriver driver);

// " AND A.CODE LIKE ?" and its kin for the chosen item (any item but 1..3 searches all three
// columns); empty when the trimmed text is empty. The pattern is appended to args.
// columns: the code, name and initials columns (the user list searches its own).
QString searchCondition(int item, const QString &text, DbDriver driver, QVariantList *args,
                        const QStringList &columns = {QStringLiteral("A.CODE"), QStringLiteral("A.NAME"),
                                                      QStringLiteral("A.PY")});

// The whole tail in the lists' order: extra conditions, search condition, stop clause.
QString build(const QString &extra, const QVariantList &extraArgs, int item, const QString &text,
              int selectMode, bool showStop, const QString &stopClause, DbDriver driver, QVariantList *args,
              const QStringList &columns = {QStringLiteral("A.CODE"), QStringLiteral("A.NAME"), QStringLiteral("A.PY")});

// The list's statement: its head ("select ... from ..."), the filter tail, then its order.
QString listSelect(const QString &head, const QString &tail, const QString &orderBy);

// The stop clauses of the lists. activeOnly keeps rows whose stop is 0 (an empty stop hides too):
// departments, classes, employees, products, partners. notStopped hides stopped rows (1) only, so
// empty and built-in (2) rows show: users and the dictionary.
QString activeOnly();
QString notStopped();

// The dictionary lists the rows of one category (bound: its code); with none chosen it lists none.
QString categoryCondition(bool chosen);
// The same category among tBase's rows without the list's alias (bound: the code), for a next code.
QString categoryOfRows();

} // namespace ListFilter
