#pragma once
#include "DM.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QVariant>
#include <QVector>

// The record of an edit dialog (its dst_List): loaded by a SELECT with one bound key, held in a
// cache with its original and current values, and written by applyUpdates(): an INSERT of the
// base table's set columns, or an UPDATE of its changed columns that also requires their original
// values, so that a record changed or deleted by someone else meanwhile is refused, not overwritten.
// No editors here: TRecordSet (framework) binds them and is told of every change by refreshEditors.
class TRecordData : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit TRecordData(QObject *parent = nullptr);

    QString CommandText;                     // SELECT ... WHERE autoid=? (one '?', the key)
    QString TableName;                       // the base table that is written
    QString KeyFieldName = QStringLiteral("autoid");

    bool open(const QVariantList &args, QString *error = nullptr);
    // Records read elsewhere, shown as open() shows what it read.
    void load(const QStringList &fields, const QVector<QVector<QVariant>> &records);
    void close();
    bool isOpen() const { return m_state != Inactive; }
    State state() const { return m_state; }
    int recordCount() const { return m_records.size(); }
    const QStringList &fieldNames() const { return m_fields; }
    bool hasField(const QString &field) const { return fieldIndex(field) >= 0; }

    void append(); // a new empty record, then NewRecord for the defaults
    void edit();   // the current record into edit state
    void post();   // the edit into the cache; the database is written by applyUpdates()
    bool applyUpdates(QString *error = nullptr);
    bool hasPendingUpdates() const;
    bool isNewRecord() const; // the current record is not in the database yet

    QVariant value(const QString &field) const;
    QString text(const QString &field) const; // trimmed, "" for NULL
    bool setValue(const QString &field, const QVariant &value); // false when read-only or unknown
    QVariant originalValue(const QString &field) const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setFieldReadOnly(const QString &field, bool readOnly);
    bool isFieldReadOnly(const QString &field) const;

    static const QString ChangedElsewhereText;

signals:
    void NewRecord();
    void fieldChanged(const QString &field);
    void stateChanged();

protected:
    // The current record (or its Field only, when given) changed or became editable or read-only.
    virtual void refreshEditors(const QString &field = QString()) { Q_UNUSED(field); }
    bool isEditable() const { return m_current >= 0 && !m_readOnly; }
    bool isFieldReadOnlyHere(const QString &field) const { return m_readOnlyFields.contains(field.toLower()); }

private:
    enum Status { Unchanged, Modified, Inserted };
    struct Record
    {
        QVector<QVariant> original;
        QVector<QVariant> current;
        Status status = Unchanged;
    };
    int fieldIndex(const QString &field) const;
    void clearRecords(); // no records, no fields, no locks; the state and editors as they were
    bool baseColumnsKnown(QString *error);
    bool writeRecord(Record &r, QVariant *newKey, QString *error);
    void setState(State s);

    State m_state = Inactive;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QSet<QString> m_baseColumns;      // lower-case columns of TableName
    QVector<Record> m_records;
    int m_current = -1;
    bool m_readOnly = false;
    QSet<QString> m_readOnlyFields;
};
