#pragma once
#include "RecordData.h"

#include <QList>
#include <QPointer>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The record of an edit dialog with its editors: each editor bound to a field shows the current
// record and writes what the user types.
class TRecordSet : public TRecordData
{
    Q_OBJECT
public:
    explicit TRecordSet(QObject *parent = nullptr);

    void bind(QLineEdit *edit, const QString &field);
    void bind(QPlainTextEdit *edit, const QString &field);
    void bind(QCheckBox *check, const QString &field, const QVariant &checkedValue = 1,
              const QVariant &uncheckedValue = 0);

protected:
    void refreshEditors(const QString &field = QString()) override;

private:
    struct Binding
    {
        QPointer<QWidget> widget;
        QString field;
        QVariant checked, unchecked;
    };

    QList<Binding> m_bindings;
    bool m_updatingEditors = false;
};
