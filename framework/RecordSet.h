#pragma once
#include "DM.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QVector>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The record of an edit dialog (its dst_List): loaded by a SELECT with one bound key, held in a
// cache with its original and current values, and written by applyUpdates(): an INSERT of the
// base table's set columns, or an UPDATE of its changed columns that also requires their original
// values, so that a record changed or deleted by someone else meanwhile is refused, not overwritten.
//
// Editors are bound to fields: they show the current record and write what the user types.
class TRecordSet : public QObject
{
    Q_OBJECT
public:
    enum State { Inactive, Browse, Edit, Insert };

    explicit TRecordSet(QObject *parent = nullptr);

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

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QCheckBox *check, const QString &field, const QVariant &checkedValue = 1,
              const QVariant &uncheckedValue = 0);

    static const QString ChangedElsewhereText;

signals:
    void NewRecord();
    void fieldChanged(const QString &field);
    void stateChanged();

private:
    enum Status { Unchanged, Modified, Inserted };
    struct Record
    {
        QVector<QVariant> original;
        QVector<QVariant> current;
        Status status = Unchanged;
    };
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        QVariant checked, unchecked;
    };

    int fieldIndex(const QString &field) const;
    bool baseColumnsKnown(QString *error);
    bool writeRecord(Record &r, QVariant *newKey, QString *error);
    void refreshEditors(const QString &field = QString());
    void setState(State s);

    State m_state = Inactive;
    QStringList m_fields;
    QHash<QString, int> m_fieldIndex; // lower-case name -> index
    QSet<QString> m_baseColumns;      // lower-case columns of TableName
    QVector<Record> m_records;
    int m_current = -1;
    bool m_readOnly = false;
    QSet<QString> m_readOnlyFields;
    QList<Binding> m_bindings;
    bool m_updatingEditors = false;
};
