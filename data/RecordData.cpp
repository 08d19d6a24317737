/*
 * Keeps the rows of one query in memory as records, each with original values, current values and
 * a status, and writes their changes back to TableName keyed by KeyFieldName. open runs
 * CommandText and hands the result to load; setValue changes the current record, append adds an
 * Inserted one, and applyUpdates writes every changed record in one transaction. Original values
 * check that nobody else changed the row and are replaced by the current ones only after the
 * commit.
 */
#include "RecordData.h"

#include "Global.h"


const QString TRecordData::ChangedElsewhereText = QStringLiteral("记录已被其他用户修改或删除,请重新打开后再修改!");

namespace {
// The same to the database: both NULL (a null text included), or neither and equal. An empty
// text is not NULL.
bool sameValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = Tfm_DM::isNullValue(a);
    return aNull == Tfm_DM::isNullValue(b) && (aNull || a == b);
}
}

TRecordData::TRecordData(QObject *parent)
    : QObject(parent)
{
}

int TRecordData::fieldIndex(const QString &field) const
{
    // Names match in any case, since load keys the map by lower case; -1 for a name not in the
    // result.
    return m_fieldIndex.value(field.toLower(), -1);
}

void TRecordData::setState(State s)
{
    if (m_state == s)
        return;
    m_state = s;
    refreshEditors();
    emit stateChanged();
}

bool TRecordData::open(const QVariantList &args, QString *error)
{
    // Earlier records are dropped first, so after a failed query the data set stays closed in
    // Inactive.
    close();
    DbResult r = fm_DM ? fm_DM->query(CommandText, args) : DbResult();
    if (!fm_DM)
        r.error = DbNotConnectedText;
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    load(r.columns, r.rows.toVector());
    return true;
}

void TRecordData::load(const QStringList &fields, const QVector<QVector<QVariant>> &records)
{
    // Straight from the old records to the new: the editors are not emptied first only to be filled again.
    clearRecords();
    m_fields = fields;
    for (int i = 0; i < m_fields.size(); ++i)
        m_fieldIndex.insert(m_fields[i].toLower(), i);
    for (const QVector<QVariant> &row : records) {
        Record rec;
        // Original and current start equal; setValue changes only current, so the two differ where
        // the record was edited.
        rec.original = row;
        rec.current = rec.original;
        m_records << rec;
    }
    // The first row becomes current; with no rows m_current is -1, so value returns an empty
    // QVariant and setValue false.
    m_current = m_records.isEmpty() ? -1 : 0;
    m_state = Browse;
    refreshEditors();
    emit stateChanged();
}

void TRecordData::clearRecords()
{
    m_records.clear();
    m_fields.clear();
    m_fieldIndex.clear();
    m_current = -1;
    // Read-only flags are reset too, so they must be set again after each open or load.
    m_readOnly = false;
    m_readOnlyFields.clear();
}

void TRecordData::close()
{
    clearRecords();
    setState(Inactive);
}

void TRecordData::append()
{
    if (!isOpen())
        return;
    // The record being edited is ended first; its changes stay in its record, marked by its
    // status, until applyUpdates writes them.
    post();
    Record rec;
    rec.original = QVector<QVariant>(m_fields.size());
    rec.current = rec.original;
    rec.status = Inserted;
    m_records << rec;
    m_current = m_records.size() - 1;
    m_state = Insert;
    // NewRecord comes while the new record is already current and the state is Insert, so values
    // set by its handler land in it.
    emit NewRecord();
    refreshEditors();
    emit stateChanged();
}

void TRecordData::edit()
{
    if (m_state == Browse && m_current >= 0)
        setState(Edit);
}

void TRecordData::post()
{
    if (m_state == Edit || m_state == Insert)
        setState(Browse);
}

bool TRecordData::hasPendingUpdates() const
{
    for (const Record &r : m_records)
        if (r.status == Inserted || r.status == Modified)
            return true;
    return false;
}

bool TRecordData::isNewRecord() const
{
    return m_current >= 0 && m_records[m_current].status == Inserted;
}

QVariant TRecordData::value(const QString &field) const
{
    const int i = fieldIndex(field);
    return i >= 0 && m_current >= 0 ? m_records[m_current].current[i] : QVariant();
}

QString TRecordData::text(const QString &field) const
{
    const QVariant v = value(field);
    // Null reads as empty, anything else trimmed: a value 'A01  ' reads as 'A01'.
    return v.isNull() ? QString() : v.toString().trimmed();
}

QVariant TRecordData::originalValue(const QString &field) const
{
    const int i = fieldIndex(field);
    return i >= 0 && m_current >= 0 ? m_records[m_current].original[i] : QVariant();
}

bool TRecordData::setValue(const QString &field, const QVariant &value)
{
    const int i = fieldIndex(field);
    if (i < 0 || m_current < 0 || m_readOnly)
        return false;
    // Program code may fill a read-only field (a new record's defaults); the editors may not.
    Record &r = m_records[m_current];
    // An equal value changes nothing and emits nothing but still counts as success.
    if (sameValue(r.current[i], value))
        return true;
    if (m_state == Browse)
        m_state = Edit; // typing into a shown record starts its edit, as after a failed save
    r.current[i] = value;
    // An Inserted record stays Inserted, so it is still written by INSERT.
    if (r.status == Unchanged)
        r.status = Modified;
    refreshEditors(field);
    emit fieldChanged(field);
    return true;
}

void TRecordData::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    refreshEditors();
}

void TRecordData::setFieldReadOnly(const QString &field, bool readOnly)
{
    if (readOnly)
        m_readOnlyFields.insert(field.toLower());
    else
        m_readOnlyFields.remove(field.toLower());
    refreshEditors();
}

bool TRecordData::isFieldReadOnly(const QString &field) const
{
    return m_readOnly || m_readOnlyFields.contains(field.toLower());
}

bool TRecordData::baseColumnsKnown(QString *error)
{
    if (!m_baseColumns.isEmpty())
        return true;
    // Both names go into the SQL text unbound, so only plain identifiers are allowed.
    if (!SqlDialect::isIdentifier(TableName) || !SqlDialect::isIdentifier(KeyFieldName)) {
        *error = QStringLiteral("invalid table name");
        return false;
    }
    // WHERE 1=0 returns no rows but still names every column of the table.
    const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(TableName));
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    for (const QString &c : r.columns)
        m_baseColumns.insert(c.toLower());
    return !m_baseColumns.isEmpty();
}

bool TRecordData::writeRecord(Record &r, QVariant *newKey, QString *error)
{
    const QString key = KeyFieldName.toLower();
    QStringList cols;
    QVariantList args;
    if (r.status == Inserted) {
        for (int i = 0; i < m_fields.size(); ++i) {
            const QString f = m_fields[i].toLower();
            // Left out: the key, fields that are not columns of the table (such as joined ones)
            // and null values, which leaves those to the table's defaults.
            if (f == key || !m_baseColumns.contains(f) || Tfm_DM::isNullValue(r.current[i]))
                continue;
            cols << f;
            args << r.current[i];
        }
        // With no value to insert, DEFAULT VALUES; either way RETURNING hands back the key the
        // database gave, which goes to newKey.
        const QString sql = cols.isEmpty()
                                ? QStringLiteral("INSERT INTO %1 DEFAULT VALUES RETURNING %2").arg(TableName, KeyFieldName)
                                : QStringLiteral("INSERT INTO %1 (%2) VALUES (%3) RETURNING %4")
                                      .arg(TableName, cols.join(QLatin1Char(',')), Tfm_DM::placeholders(int(cols.size())), KeyFieldName);
        const DbResult res = fm_DM->query(sql, args);
        if (!res.ok) {
            *error = res.error;
            return false;
        }
        if (!res.isEmpty())
            *newKey = res.value(0, 0);
        return true;
    }

    const int keyIndex = fieldIndex(KeyFieldName);
    // An update finds its row by the key as it was loaded.
    if (keyIndex < 0 || r.original[keyIndex].isNull()) {
        *error = QStringLiteral("no key");
        return false;
    }
    QStringList where;
    QVariantList whereArgs;
    for (int i = 0; i < m_fields.size(); ++i) {
        const QString f = m_fields[i].toLower();
        if (f == key || !m_baseColumns.contains(f))
            continue;
        const QVariant &o = r.original[i];
        const QVariant &c = r.current[i];
        // Only changed columns are written, each checked against its loaded value: original NAME
        // 'A', current 'B' gives SET name=? bound to 'B' and AND name=? bound to 'A'.
        if (sameValue(o, c))
            continue;
        cols << f + QStringLiteral("=?");
        args << c;
        // A NULL original is matched as NULL: "=" with NULL matches no row.
        if (Tfm_DM::isNullValue(o)) {
            where << f + QStringLiteral(" IS NULL");
        } else {
            where << f + QStringLiteral("=?");
            whereArgs << o;
        }
    }
    DbResult res;
    if (cols.isEmpty()) {
        // Nothing to write; the record must still be there.
        res = fm_DM->query(QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(TableName, KeyFieldName),
                           {r.original[keyIndex]});
        if (res.ok && res.isEmpty()) {
            *error = ChangedElsewhereText;
            return false;
        }
    } else {
        // Bound in the order of the placeholders: the SET values, the key, then the loaded values
        // of the WHERE.
        args << r.original[keyIndex];
        args << whereArgs;
        res = fm_DM->query(QStringLiteral("UPDATE %1 SET %2 WHERE %3=?%4")
                               .arg(TableName, cols.join(QLatin1Char(',')), KeyFieldName,
                                    where.isEmpty() ? QString() : QStringLiteral(" AND ") + where.join(QStringLiteral(" AND "))),
                           args);
        // No row matched: it was deleted, or a written column was changed by someone else since it
        // was loaded.
        if (res.ok && res.rowsAffected == 0) {
            *error = ChangedElsewhereText;
            return false;
        }
    }
    if (!res.ok) {
        *error = res.error;
        return false;
    }
    return true;
}

bool TRecordData::applyUpdates(QString *error)
{
    QString err;
    auto fail = [&](const QString &e) {
        if (error)
            *error = e;
        return false;
    };
    if (!isOpen())
        return fail(QStringLiteral("数据集未打开"));
    if (!fm_DM)
        return fail(DbNotConnectedText);
    post();
    // No record to write (the one asked for was not found): nothing can be saved.
    if (m_current < 0)
        return fail(ChangedElsewhereText);
    if (!hasPendingUpdates()) {
        // Nothing changed; still the record must be there, or the save would claim a success.
        const Record &r = m_records[m_current];
        const int keyIndex = fieldIndex(KeyFieldName);
        // A current record without a key field or key value cannot be looked up, so the save
        // passes.
        if (keyIndex < 0 || r.original[keyIndex].isNull())
            return true;
        if (!SqlDialect::isIdentifier(TableName) || !SqlDialect::isIdentifier(KeyFieldName))
            return fail(QStringLiteral("invalid table name"));
        const DbResult res = fm_DM->query(QStringLiteral("SELECT 1 FROM %1 WHERE %2=?").arg(TableName, KeyFieldName),
                                          {r.original[keyIndex]});
        if (!res.ok)
            return fail(res.error);
        return res.isEmpty() ? fail(ChangedElsewhereText) : true;
    }
    if (!baseColumnsKnown(&err))
        return fail(err);

    // A failure returns before the cache is touched, so records keep their status and originals
    // and the save can be tried again.
    DbTransaction tx;
    if (!tx.ok())
        return fail(tx.error());
    QVector<QVariant> newKeys(m_records.size());
    for (int i = 0; i < m_records.size(); ++i) {
        Record &r = m_records[i];
        if (r.status == Unchanged)
            continue;
        if (!writeRecord(r, &newKeys[i], &err))
            return fail(err);
    }
    if (!tx.commit())
        return fail(tx.error());

    // Written: the cache now holds what the database holds.
    const int keyIndex = fieldIndex(KeyFieldName);
    // Only after the commit: inserted records take the key the database gave, and every record's
    // current values become its originals.
    for (int i = 0; i < m_records.size(); ++i) {
        Record &r = m_records[i];
        if (r.status == Inserted && keyIndex >= 0 && newKeys[i].isValid())
            r.current[keyIndex] = newKeys[i];
        r.original = r.current;
        r.status = Unchanged;
    }
    refreshEditors(KeyFieldName);
    return true;
}
