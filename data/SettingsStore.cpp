/*
 * Reads the tSysSet rows and writes changed values back through fm_DM. Write is an optimistic
 * update: each UPDATE matches only while the stored value still equals the one read, so a change
 * made meanwhile leaves zero rows affected and stops the whole write before its commit.
 */
#include "SettingsStore.h"

namespace SettingsStore {

DbResult All()
{
    return fm_DM->query(QStringLiteral("SELECT AutoID, Code, Name, SetValue FROM tSysSet ORDER BY AutoID"));
}

bool Value(int autoId, QString *value, QString *error)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT SetValue FROM tSysSet WHERE AutoID=?"), {autoId});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    *value = r.isEmpty() ? QString() : r.text(0, QStringLiteral("SetValue"));
    return true;
}

bool Write(const QVector<Change> &changes, QString *error)
{
    DbTransaction t;
    if (!t.ok()) {
        *error = t.error();
        return false;
    }
    for (const Change &c : changes) {
        // A value read as NULL is compared as the empty text COALESCE makes of it; bound as NULL
        // it would match no row.
        QString original = c.Original.toString();
        if (original.isNull())
            original = QLatin1String("");
        const DbResult r = fm_DM->query(
            QStringLiteral("UPDATE tSysSet SET SetValue=? WHERE AutoID=? AND ")
                + fm_DM->dialect().sameTextExactly(QStringLiteral("COALESCE(SetValue,'')")),
            {c.Value, c.AutoID, original});
        if (!r.ok) {
            *error = r.error;
            return false;
        }
        // Letter case counts in the match: "Yes" read and "yes" now stored also give zero rows.
        if (r.rowsAffected == 0) {
            *error = QStringLiteral("参数\"%1\"已被其他用户修改或删除,请重新打开后再修改!").arg(c.Name);
            return false;
        }
    }
    if (!t.commit()) {
        *error = t.error();
        return false;
    }
    return true;
}

}
