#pragma once
#include <QObject>
#include <QString>

class QAction;
class QLineEdit;
class TBaseEditCore;
class TRefer;

// A box of an edit dialog that takes its value from a list window: through its picker button or by
// typed text looked up with TRefer. Typed text that resolves to nothing restores what the box held.
class TReferBox : public QObject
{
    Q_OBJECT
public:
    // An unbound box showing the record's name; picks write the record's id to idField.
    static TReferBox *key(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &listForm,
                          const QString &idField, const QString &nameField);
    // A box bound to field; picks write the dictionary entry's name of category.
    static TReferBox *text(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &category,
                           const QString &field);
    // The picker button at the box's end, named for the tests and the dialog's member.
    static QAction *addPickerButton(QLineEdit *box, const char *name);

    void Settle(); // takes the record's value as what the box holds (after a scroll or a new record)
    void ButtonClick();
    void Validate();

private:
    TReferBox(TBaseEditCore *form, QLineEdit *box, QAction *button, bool byKey, const QString &listForm,
              const QString &filter, const QString &field, const QString &nameField);
    void show(const QString &name);
    void write(const TRefer &refer);

    TBaseEditCore *m_form;
    QLineEdit *m_box;
    bool m_byKey;
    QString m_listForm, m_filter, m_field, m_nameField;
    QString m_settled; // what the box held before the user typed
    bool m_typed = false;
};
