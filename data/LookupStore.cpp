#include "LookupStore.h"

#include "WindowKeys.h"

namespace LookupStore {

namespace {

// The statements bind the pattern three times, after the dictionary's category.
struct Lookup
{
    const char *FormKey;
    const char *Select;
};

const Lookup Lookups[] = {
    {WindowKeys::Dept,
     "SELECT autoid,name FROM tDepartment WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::ProductClass,
     "SELECT autoid,name FROM tProductClass WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::UnitClass,
     "SELECT autoid,name FROM tUnitClass WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::Employee,
     "SELECT AutoID,code,NAME,wxdj FROM tEmployee WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::Product,
     "SELECT AutoID,NAME FROM tProduct WHERE COALESCE(stop,0)<>1 AND (CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)"},
    {WindowKeys::Units,
     "SELECT A.AutoID,A.NAME,B.Name as TypeName FROM tUnit A left join tUnitClass B on A.TypeID=B.autoid"
     " WHERE COALESCE(A.stop,0)<>1 AND (A.CODE LIKE ? OR A.NAME LIKE ? OR A.PY LIKE ?)"},
    {WindowKeys::Dictionary,
     "SELECT AutoID,NAME,sfbz,sfzx,wxtc FROM tBase A WHERE CCODE=? AND COALESCE(stop,0)<>1"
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
    return fm_DM->query(QLatin1String(l->Select) + QStringLiteral(" LIMIT 2"), args);
}

} // namespace LookupStore
