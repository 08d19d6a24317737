#include "LookupStore.h"

#include "WindowKeys.h"

namespace LookupStore {

namespace {

// The statements bind the pattern three times, after the dictionary's category. %1 stands for the
// table read: the table itself, or its first rows only.
struct Lookup
{
    const char *FormKey;
    const char *Table;
    const char *Select;
};

const Lookup Lookups[] = {
    {WindowKeys::Dept, "tDepartment",
     "SELECT autoid,name FROM %1 T WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::ProductClass, "tProductClass",
     "SELECT autoid,name FROM %1 T WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::UnitClass, "tUnitClass",
     "SELECT autoid,name FROM %1 T WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::Employee, "tEmployee",
     "SELECT AutoID,code,NAME,wxdj FROM %1 T WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::Product, "tProduct",
     "SELECT AutoID,NAME FROM %1 T WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::Units, "tUnit",
     "SELECT A.AutoID,A.NAME,B.Name as TypeName FROM %1 A left join tUnitClass B on A.TypeID=B.autoid"
     " WHERE COALESCE(A.stop,0)<>1 AND (A.CODE LIKE ? OR A.NAME LIKE ? OR A.PY LIKE ?)"},
    {WindowKeys::Dictionary, "tBase",
     "SELECT AutoID,NAME,sfbz,sfzx,wxtc FROM %1 A WHERE CCODE=? AND COALESCE(stop,0)<>1"
     " AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
};

const Lookup *lookupOf(const QString &formKey)
{
    const QString key = formKey.trimmed();
    for (const Lookup &l : Lookups)
        if (key.compare(QLatin1String(l.FormKey), Qt::CaseInsensitive) == 0)
            return &l;
    return nullptr;
}

} // namespace

bool Knows(const QString &formKey)
{
    return lookupOf(formKey) != nullptr;
}

DbResult Find(const QString &formKey, const QString &pattern, int category)
{
    const Lookup *l = lookupOf(formKey);
    if (!l) {
        DbResult none;
        none.error = QStringLiteral("no lookup for ") + formKey;
        return none;
    }
    QVariantList args;
    if (qstrcmp(l->FormKey, WindowKeys::Dictionary) == 0)
        args << category;
    args << pattern << pattern << pattern;
    const QString select = QLatin1String(l->Select) + QStringLiteral(" LIMIT 2");
    const QString table = QLatin1String(l->Table);
    if (fm_DM->driver() != DbDriver::PostgreSQL)
        return fm_DM->query(select.arg(table), args);
    // PostgreSQL plans LIMIT 2 as a scan by one process that expects the matches early; for a code
    // that matches one record or none it then reads a large table alone, where the same query
    // without the limit would share it with parallel workers (which cost too much to start for a
    // quick answer). So two matches among the first rows answer at once; otherwise the query is
    // planned as for all its rows (a materialized WITH is planned on its own) and still read only
    // up to its second row.
    DbResult first = fm_DM->query(select.arg(QStringLiteral("(SELECT * FROM %1 LIMIT %2)").arg(table).arg(ProbeRows)), args);
    if (!first.ok || first.size() >= 2)
        return first;
    return fm_DM->query(QStringLiteral("WITH m AS MATERIALIZED (") + QLatin1String(l->Select).arg(table)
                            + QStringLiteral(") SELECT * FROM m LIMIT 2"),
                        args);
}

} // namespace LookupStore
