/*
 * Wraps each tReport operation in one parameterised statement on fm_DM and returns its DbResult as
 * it is, so callers read ok, rows and rowsAffected themselves. Only FileOf fetches the REPORT
 * bytes; the listings leave them out.
 */
#include "TemplateStore.h"

#include "Global.h"

namespace TemplateStore {

DbResult DefaultsOf(const QString &formKey)
{
    // COALESCE counts a NULL flag as not stopped and a NULL isDef as not default; several defaults
    // can come back.
    return fm_DM->query(QStringLiteral("SELECT code FROM tReport WHERE FrmName=?"
                                       " AND COALESCE(flag,0)<>1 AND COALESCE(isDef,0)=1"),
                        {formKey});
}

DbResult ListOf(const QString &formKey)
{
    return fm_DM->query(QStringLiteral("SELECT AutoID,FrmName,code,name,ver,upname,dtdate,cmemo,flag,isDef"
                                       " FROM tReport WHERE FrmName=? ORDER BY AutoID"),
                        {formKey});
}

DbResult OfCode(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT AutoID,code,name,ver,dtdate,cmemo,flag,isDef FROM tReport WHERE code=?"),
                        {code});
}

DbResult FileOf(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT code,ver,REPORT FROM tReport WHERE code=?"), {code});
}

QString NextCode()
{
    // The leading :: reaches the global NextCode; unqualified, the name would find this function,
    // which takes no arguments.
    return ::NextCode(QStringLiteral("tReport"), QStringLiteral("code"), QStringLiteral("autoid"));
}

DbResult Toggle(qint64 autoId, Flag flag)
{
    // Flipped on the server in one statement: (v|1)-(v&1) is v XOR 1 on both engines.
    if (flag == Flag::Default)
        return fm_DM->query(QStringLiteral("UPDATE tReport SET isDef=(COALESCE(isDef,0)|1)-(COALESCE(isDef,0)&1)"
                                           " WHERE AutoID=?"),
                            {autoId});
    // The same flip for flag: NULL or 0 becomes 1 as (0|1)-(0&1), and 1 becomes 0 as (1|1)-(1&1).
    return fm_DM->query(QStringLiteral("UPDATE tReport SET flag=(COALESCE(flag,0)|1)-(COALESCE(flag,0)&1)"
                                       " WHERE AutoID=?"),
                        {autoId});
}

DbResult Remove(qint64 autoId)
{
    return fm_DM->query(QStringLiteral("DELETE FROM tReport WHERE AutoID=?"), {autoId});
}

DbResult Save(const Upload &t, qint64 autoId)
{
    // A negative autoId inserts, and only this path stores FormKey, so an update never moves a
    // template to another window.
    if (autoId < 0)
        return fm_DM->query(QStringLiteral("INSERT INTO tReport (FrmName,code,name,ver,upname,dtdate,cmemo,REPORT,flag,isDef)"
                                           " VALUES (?,?,?,?,?,?,?,?,?,?)"),
                            {t.FormKey, t.Code, t.Name, t.Version, t.UploadedBy, t.Date, t.Memo, t.Report, t.Stopped,
                             t.IsDefault});
    return fm_DM->query(QStringLiteral("UPDATE tReport SET code=?,name=?,ver=?,upname=?,dtdate=?,cmemo=?,REPORT=?,flag=?,isDef=?"
                                       " WHERE AutoID=?"),
                        {t.Code, t.Name, t.Version, t.UploadedBy, t.Date, t.Memo, t.Report, t.Stopped, t.IsDefault,
                         autoId});
}

} // namespace TemplateStore
