#pragma once
#include <QObject>
#include <QString>

#include <functional>

class QAction;
class QLineEdit;
class TBaseEditCore;

// What a pick or a typed text found: the record's id ("0" for none and for free text, "12,7,9" for
// several products) and its name.
struct TReferHit
{
    QString ID;
    QString Name;
};

// The lookup box of every form: a list window ("fm_Employee", the dictionary's entries of one
// category, ...) that a value is taken from, through the list opened as a modal picker or by typed
// text (a code, a name or its letters). A box with its picker button may be attached: the button
// (and F4 or Alt+Down on the box) opens the picker, typed text is looked up when the box is left.
// What a pick or a find does with the record is the form's.
class TReferBox : public QObject
{
    Q_OBJECT
public:
    explicit TReferBox(const QString &listForm, const QString &filter = QString(), QObject *owner = nullptr);

    // An edit dialog's unbound box showing the record's name; picks write the record's id to idField.
    static TReferBox *key(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &listForm,
                          const QString &idField, const QString &nameField);
    // An edit dialog's box bound to field; picks write the dictionary entry's name of category.
    static TReferBox *text(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &category,
                           const QString &field);
    // The picker button at the box's end, named for the tests and the form's member.
    static QAction *addPickerButton(QLineEdit *box, const char *name);

    // The picker, modal: true with *hit when a record was confirmed. Mode as the list windows take it.
    bool pick(TReferHit *hit, const QString &mode = QStringLiteral("1")) const;
    // Typed text: true with *hit when it names one record or stands as free text.
    bool find(const QString &text, TReferHit *hit) const;

    // The box whose button opens the picker and whose typed text is looked up when it is left.
    void attach(QLineEdit *box, QAction *button);
    std::function<bool()> CanPick; // whether the button opens the picker now; unset: always
    std::function<void(const TReferHit &hit)> Picked;                      // a confirmed pick
    std::function<void(const TReferHit &hit, const QString &typed)> Found; // typed text; unset: as a pick
    std::function<void(const QString &typed)> Missed;                      // typed text that names nothing
    std::function<void()> Settled; // what Settle does

    void ButtonClick();
    void Validate(); // the attached box's text
    void Validate(const QString &typed);
    // Takes what the box holds as settled: typed text is looked up only once the user types again
    // (after a scroll or a new record).
    void Settle();

private:
    QString m_listForm, m_filter;
    QLineEdit *m_box = nullptr;
    bool m_typed = false;
};
