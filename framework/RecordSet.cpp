/*
 * Keeps a list of editor bindings over the record's fields. Each bind call records the widget and
 * field, connects the widget's edit signal to setValue, and fills the widget at once.
 * refreshEditors pushes the record's values and editable state back into the widgets, raising
 * m_updatingEditors meanwhile so that the signals this causes are not written back as edits.
 */
#include "RecordSet.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>

TRecordSet::TRecordSet(QObject *parent)
    : TRecordData(parent)
{
}

void TRecordSet::bind(QLineEdit *edit, const QString &field)
{
    m_bindings << Binding{edit, field, {}, {}};
    connect(edit, &QLineEdit::textEdited, this, [this, field](const QString &t) {
        if (!m_updatingEditors)
            setValue(field, t);
    });
    refreshEditors(field);
}

void TRecordSet::bind(QPlainTextEdit *edit, const QString &field)
{
    m_bindings << Binding{edit, field, {}, {}};
    // textChanged also fires when refreshEditors calls setPlainText, so the m_updatingEditors
    // check is what keeps a refresh from writing the shown text back into the record.
    connect(edit, &QPlainTextEdit::textChanged, this, [this, edit, field] {
        if (!m_updatingEditors)
            setValue(field, edit->toPlainText());
    });
    refreshEditors(field);
}

void TRecordSet::bind(QCheckBox *check, const QString &field, const QVariant &checkedValue,
                      const QVariant &uncheckedValue)
{
    m_bindings << Binding{check, field, checkedValue, uncheckedValue};
    connect(check, &QCheckBox::clicked, this, [this, field, checkedValue, uncheckedValue](bool on) {
        if (!m_updatingEditors)
            setValue(field, on ? checkedValue : uncheckedValue);
    });
    refreshEditors(field);
}

void TRecordSet::refreshEditors(const QString &field)
{
    const bool editable = isEditable();
    m_updatingEditors = true;
    for (const Binding &b : std::as_const(m_bindings)) {
        // An empty field refreshes every binding; otherwise names match case-insensitively. A null
        // widget means the editor was destroyed, and its binding is skipped.
        if (!b.widget || (!field.isEmpty() && b.field.compare(field, Qt::CaseInsensitive) != 0))
            continue;
        const QVariant v = value(b.field);
        const bool ro = !editable || isFieldReadOnlyHere(b.field);
        if (auto *e = qobject_cast<QLineEdit *>(b.widget)) {
            const QString t = v.isNull() ? QString() : v.toString();
            // Set only when it differs, so an unchanged field keeps the user's cursor and
            // selection.
            if (e->text() != t)
                e->setText(t);
            e->setReadOnly(ro);
        } else if (auto *p = qobject_cast<QPlainTextEdit *>(b.widget)) {
            const QString t = v.isNull() ? QString() : v.toString();
            if (p->toPlainText() != t)
                p->setPlainText(t);
            p->setReadOnly(ro);
        } else if (auto *c = qobject_cast<QCheckBox *>(b.widget)) {
            // Ticked when the value's trimmed text equals the checked value's text: with the
            // default 1, a stored " 1" ticks it, while NULL, 0 or any other text leaves it clear.
            c->setChecked(!v.isNull() && v.toString().trimmed() == b.checked.toString());
            c->setEnabled(!ro);
        }
    }
    m_updatingEditors = false;
}
