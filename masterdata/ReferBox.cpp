#include "ReferBox.h"

#include "BaseEditCore.h"
#include "Refer.h"
#include "WindowKeys.h"

#include <QAction>
#include <QLineEdit>
#include <QStyle>

TReferBox::TReferBox(TBaseEditCore *form, QLineEdit *box, QAction *button, bool byKey, const QString &listForm,
                     const QString &filter, const QString &field, const QString &nameField)
    : QObject(form)
    , m_form(form)
    , m_box(box)
    , m_byKey(byKey)
    , m_listForm(listForm)
    , m_filter(filter)
    , m_field(field)
    , m_nameField(nameField)
{
    connect(button, &QAction::triggered, this, &TReferBox::ButtonClick);
    connect(box, &QLineEdit::textEdited, this, [this] { m_typed = true; });
    connect(box, &QLineEdit::editingFinished, this, [this] {
        if (m_typed)
            Validate();
    });
}

TReferBox *TReferBox::key(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &listForm,
                          const QString &idField, const QString &nameField)
{
    return new TReferBox(form, box, button, true, listForm, QString(), idField, nameField);
}

TReferBox *TReferBox::text(TBaseEditCore *form, QLineEdit *box, QAction *button, const QString &category,
                           const QString &field)
{
    return new TReferBox(form, box, button, false, WindowKeys::Dictionary, category, field, field);
}

QAction *TReferBox::addPickerButton(QLineEdit *box, const char *name)
{
    QAction *a = box->addAction(box->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                QLineEdit::TrailingPosition);
    a->setObjectName(QLatin1String(name));
    return a;
}

// A bound box already shows the record's value; only the unbound one is written.
void TReferBox::show(const QString &name)
{
    if (m_byKey)
        m_box->setText(name);
    m_settled = name;
    m_typed = false;
}

void TReferBox::write(const TRefer &refer)
{
    if (m_byKey) {
        bool numeric = false;
        const qint64 id = refer.ID.toLongLong(&numeric);
        m_form->dst_List->setValue(m_field, numeric ? id : 0);
    } else {
        m_form->dst_List->setValue(m_field, refer.Name);
    }
}

void TReferBox::Settle()
{
    show(m_form->dst_List->text(m_nameField));
}

void TReferBox::ButtonClick()
{
    if (m_form->EditMode != 1 && m_form->EditMode != 2)
        return;
    TRefer refer;
    if (refer.SelectFromList(m_listForm, m_filter, QString(), QStringLiteral("1"), QString()) == 1) {
        write(refer);
        show(refer.Name);
    }
    refer.FreeListForm();
}

void TReferBox::Validate()
{
    m_typed = false;
    TRefer refer;
    // In a dictionary box a text that names no single entry is kept as typed: free text is a valid value.
    if (refer.LookupByText(m_listForm, m_box->text().trimmed(), m_filter, m_byKey ? 1 : 0, QString()) == 1) {
        write(refer);
        m_box->setText(refer.Name);
        m_settled = refer.Name;
    } else {
        if (!m_byKey)
            m_form->dst_List->setValue(m_field, m_settled);
        m_box->setText(m_settled);
        m_box->setFocus();
    }
    refer.FreeListForm();
}
