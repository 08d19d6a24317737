/*
 * Reads the company's first tCompany row and reads or writes the message-service account kept in
 * tBase rows of category AccountCategory.
 */
#include "CompanyStore.h"

namespace CompanyStore {

// This reads every column of the lowest-autoid row, while Record reads only the columns the login
// state needs.
const QString RecordSelect = QStringLiteral("SELECT * FROM tCompany ORDER BY autoid LIMIT 1");

DbResult Record()
{
    return fm_DM->query(QStringLiteral("SELECT name,jcname,Phone,fax,address,contact FROM tCompany ORDER BY autoid LIMIT 1"));
}

DbResult Account()
{
    return fm_DM->query(QStringLiteral("SELECT CODE,NAME,PY FROM tBase WHERE CCODE=? ORDER BY autoid"), {AccountCategory});
}

DbResult SaveAccount(const QString &id, const QString &user, const QString &storedPwd, bool *readFailed)
{
    // Only whether a row exists matters here. readFailed lets the caller tell a failed read from a
    // failed write, since both return a result that is not ok.
    const DbResult r = fm_DM->query(QStringLiteral("SELECT NAME FROM tBase WHERE CCODE=?"), {AccountCategory});
    *readFailed = !r.ok;
    if (!r.ok)
        return r;
    // With no row of the category, one is inserted with STOP 0. Otherwise every row of the
    // category is overwritten with the same values.
    if (r.isEmpty())
        return fm_DM->query(QStringLiteral("INSERT INTO tBase (CODE,NAME,PY,CCODE,STOP) VALUES (?,?,?,?,0)"),
                            {id, user, storedPwd, AccountCategory});
    return fm_DM->query(QStringLiteral("UPDATE tBase SET CODE=?,NAME=?,PY=? WHERE CCODE=?"),
                        {id, user, storedPwd, AccountCategory});
}

} // namespace CompanyStore
