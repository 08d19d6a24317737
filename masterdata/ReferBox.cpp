/*
 * Ties a line edit and its picker button to a list window through TRefer, which pick and find run
 * and then free. Typing marks the box, and leaving it looks the text up; the button opens the
 * picker instead; the result goes to the Picked, Found or Missed callback. The key and text
 * factories fill these callbacks for edit dialogs around one shared DialogBox that remembers the
 * last settled text.
 */
#include "ReferBox.h"

#include "BaseEditCore.h"
#include "Editors.h"
#include "Refer.h"
#include "WindowKeys.h"

#include <QAction>
#include <QLineEdit>

#include <memory>

namespace {
// An edit dialog's box and what it held before the user typed, which typed text that names nothing
// gives back. A bound box already shows the record's value; only the unbound one is written.
struct DialogBox
{
    TBaseEditCore *form;
    QLineEdit *box;
    bool byKey;
    QString field, nameField;
    // The text the box last took from the record, a pick or a successful lookup; Missed puts it
    // back.
    QString settled;

    void show(const QString &name)
    {
        if (byKey)
            box->setText(name);
        settled = name;
    }
    void write(const TReferHit &hit) const
    {
        if (byKey) {
            bool numeric = false;
            // An id that is not one number, such as "12,7,9" from several products, fails
            // toLongLong and writes 0; "0" for free text also writes 0.
            const qint64 id = hit.ID.toLongLong(&numeric);
            form->dst_List->setValue(field, numeric ? id : 0);
        } else {
            form->dst_List->setValue(field, hit.Name);
        }
    }
};
} // namespace

TReferBox::TReferBox(const QString &listForm, const QString &filter, QObject *owner)
    : QObject(owner)
    , m_listForm(listForm)
    , m_filter(filter)
{
}

// Each callback holds its own shared_ptr copy of the DialogBox, so it lives as long as the
// TReferBox, which the form owns.
static TReferBox *dialogBox(const std::shared_ptr<DialogBox> &d, QAction *button, const QString &listForm,
                            const QString &filter)
{
    auto *r = new TReferBox(listForm, filter, d->form);
    r->attach(d->box, button);
    // The button opens the picker only in EditMode 1 or 2; in any other mode it does nothing.
    r->CanPick = [d] { return d->form->EditMode == 1 || d->form->EditMode == 2; };
    r->Picked = [d](const TReferHit &hit) {
        d->write(hit);
        d->show(hit.Name);
    };
    // Unlike a pick, a lookup also rewrites a bound box, so the entry's name or the trimmed free
    // text replaces what was typed.
    r->Found = [d](const TReferHit &hit, const QString &) {
        d->write(hit);
        d->box->setText(hit.Name);
        d->settled = hit.Name;
    };
    // In a dictionary box a text that names no single entry is kept as typed: free text is a valid
    // value, so only the boxes of a record's key get here.
    r->Missed = [d](const QString &) {
        // A cancelled tree picker, an unknown kind or a failed query ends here: a bound field gets
        // its settled value back, and focus returns to the box.
        if (!d->byKey)
            d->form->dst_List->setValue(d->field, d->settled);
        d->box->setText(d->settled);
        d->box->setFocus();
    };
    r->Settled = [d] { d->show(d->form->dst_List->text(d->nameField)); };
    return r;
}

TReferBox *TReferBox::key(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &listForm,
                          const QString &idField, const QString &nameField)
{
    return dialogBox(std::make_shared<DialogBox>(DialogBox{form, box, true, idField, nameField, QString()}), button,
                     listForm, QString());
}

TReferBox *TReferBox::text(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &category,
                           const QString &field)
{
    return dialogBox(std::make_shared<DialogBox>(DialogBox{form, box, false, field, field, QString()}), button,
                     WindowKeys::Dictionary, category);
}

QAction *TReferBox::addPickerButton(QLineEdit *box, const char *name)
{
    QAction *a = box->addAction(PickerIcon(box), QLineEdit::TrailingPosition);
    a->setObjectName(QLatin1String(name));
    return a;
}

bool TReferBox::pick(TReferHit *hit, const QString &mode) const
{
    TRefer refer;
    // Only a result of 1, a confirmed pick, counts; the list window is deleted at once instead of
    // waiting for the TRefer destructor.
    const bool picked = refer.SelectFromList(m_listForm, m_filter, QString(), mode, QString()) == 1;
    refer.FreeListForm();
    if (picked)
        *hit = TReferHit{refer.ID, refer.Name};
    return picked;
}

bool TReferBox::find(const QString &text, TReferHit *hit) const
{
    TRefer refer;
    const bool found = refer.LookupByText(m_listForm, text.trimmed(), m_filter, 0, QString()) == 1;
    refer.FreeListForm();
    if (found)
        *hit = TReferHit{refer.ID, refer.Name};
    return found;
}

void TReferBox::attach(QLineEdit *box, QAction *button)
{
    m_box = box;
    connect(button, &QAction::triggered, this, &TReferBox::ButtonClick);
    // textEdited fires only for user edits, not for setText, so a value the code writes is never
    // looked up again.
    connect(box, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(box, &QLineEdit::editingFinished, this, [this] {
        if (m_typed)
            Validate();
    });
}

void TReferBox::Settle()
{
    m_typed = false;
    if (Settled)
        Settled();
}

void TReferBox::ButtonClick()
{
    if (CanPick && !CanPick())
        return;
    TReferHit hit;
    if (!pick(&hit))
        return;
    m_typed = false;
    if (Picked)
        Picked(hit);
}

void TReferBox::Validate()
{
    if (m_box)
        Validate(m_box->text());
}

void TReferBox::Validate(const QString &typed)
{
    // Cleared before the lookup, so an editingFinished raised while a tree picker holds focus does
    // not look the same text up a second time.
    m_typed = false;
    const QString text = typed.trimmed();
    TReferHit hit;
    if (!find(text, &hit)) {
        if (Missed)
            Missed(text);
    } else if (Found) {
        Found(hit, text);
    } else if (Picked) {
        Picked(hit);
    }
}
