/*
 * Runs the user and rights queries on fm_DM. HeldRights and HoldsRight share HeldCondition, so
 * they agree on what counts as held: FLAG 2 rows of the trimmed user code in state 2 or 3.
 * SaveUserRights rewrites the same FLAG 2 rows that UserRights reads.
 */
#include "UserStore.h"

namespace {
// The rows of TRUAUTH that give a user (PID) a right: a user's own rights in a held state.
const QString HeldCondition = QStringLiteral("FLAG=2 AND PID=? AND STATEINDEX IN (2,3)");
}

namespace UserStore {

DbResult RightsCatalogue()
{
    return fm_DM->query(QStringLiteral("SELECT * FROM TAUTHLIST ORDER BY CODE"));
}

DbResult UserRights(const QString &userCode)
{
    // All of the user's FLAG 2 rows, whatever their state; the held lookups keep only states 2 and
    // 3.
    return fm_DM->query(QStringLiteral("SELECT * FROM TRUAUTH WHERE PID=? AND FLAG=2"), {userCode});
}

bool SaveUserRights(const QString &userCode, const QVector<QPair<QString, int>> &States, QString *error)
{
    DbTransaction tx;
    if (!tx.ok()) {
        if (error)
            *error = tx.error();
        return false;
    }
    // The user's rows of other FLAG values are left alone; any failure returns before the commit.
    if (!fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH WHERE PID=? AND FLAG=2"), {userCode}, error))
        return false;
    for (const auto &s : States)
        if (!fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,?,2)"),
                         {userCode, s.first.trimmed(), s.second}, error))
            return false;
    if (!tx.commit()) {
        if (error)
            *error = tx.error();
        return false;
    }
    return true;
}

bool HeldRights(const QString &userCode, QSet<QString> *codes)
{
    // Cleared first, so a failed read leaves the caller an empty set.
    codes->clear();
    const DbResult r = fm_DM->query(QStringLiteral("SELECT AUTHCODE FROM TRUAUTH WHERE ") + HeldCondition,
                                    {userCode.trimmed()});
    if (!r.ok)
        return false;
    for (int i = 0; i < r.size(); ++i)
        codes->insert(r.text(i, QStringLiteral("AUTHCODE")));
    return true;
}

bool HoldsRight(const QString &userCode, const QString &code)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT 1 FROM TRUAUTH WHERE ") + HeldCondition + QStringLiteral(" AND AUTHCODE=?"),
                                    {userCode.trimmed(), code.trimmed()});
    // A failed query and a missing row both deny the right.
    return r.ok && !r.isEmpty();
}

DbResult LoginChoices()
{
    // COALESCE keeps a NULL name or code from turning the whole text NULL: name Admin with a NULL
    // code gives "Admin()".
    return fm_DM->query(
        QStringLiteral("SELECT autoid, COALESCE(OptName,'') || '(' || COALESCE(OptCode,'') || ')' AS OptName "
                       "FROM tUser ORDER BY OptCode"));
}

DbResult LoginUser(qint64 userId)
{
    // COALESCE lets a NULL Stop through; the LEFT JOINs keep a user with no matching employee or
    // department, whose DeptName and duty are then NULL.
    return fm_DM->query(
        QStringLiteral("SELECT C.name AS DeptName, A.autoid, A.OptCode, A.OptName, A.OptPY, A.OptPWD, A.bAdmin, A.Stop, "
                       "B.duty FROM tUser A LEFT JOIN tEmployee B ON A.OptCode=B.code "
                       "LEFT JOIN tDepartment C ON B.deptid=C.autoid WHERE COALESCE(A.Stop,0)<>1 AND A.autoid=?"),
        {userId});
}

DbResult UserOfCode(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT Autoid FROM tUser WHERE OptCode=?"), {code});
}

DbResult PasswordOf(qint64 userId)
{
    return fm_DM->query(QStringLiteral("SELECT OptPWD FROM TUSER WHERE Autoid=?"), {userId});
}

bool SetPassword(qint64 userId, const QString &hash)
{
    const DbResult w = fm_DM->query(QStringLiteral("UPDATE TUSER SET OptPWD=? WHERE Autoid=?"), {hash, userId});
    return w.ok && w.rowsAffected > 0;
}

}
