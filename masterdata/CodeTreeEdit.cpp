/*
 * Edit dialog for one node of a code tree: the constructor lays out code, name, mnemonic, memo and
 * stop rows on a coded page and binds memo to its column. A new record gets its tree id from
 * GetChildCode under ParentID, a code equal to that id, its pid and a stop of 0. Saving re-checks
 * the id against the table before handing on to the base save.
 */
#include "CodeTreeEdit.h"

#include "Global.h"
#include "Msg.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

TCodeTreeEdit::TCodeTreeEdit(const TCodeTreeKind &kind, const QString &codeLabel, const QString &nameLabel,
                             QWidget *parent)
    : Tfm_BaseTreeListEdit(parent)
    , m_kind(kind)
{
    setWindowTitle(kind.ModuleName);
    m_form = addCodedPage(this, *kind.Record, kind.TabCaption);
    edt_memo = newLineEdit(TabSheet1, "edt_memo");
    chk_Stop = addStopBox(TabSheet1, QStringLiteral("stop"));
    m_form->addRow(codeLabel, edt_Code);
    m_form->addRow(nameLabel, edt_Name);
    m_form->addRow(QStringLiteral("助记码："), edt_PY);
    m_form->addRow(QStringLiteral("备注信息："), edt_memo);
    m_form->addRow(QStringLiteral("是否停用："), chk_Stop);

    dst_List->bind(edt_memo, QStringLiteral("memo"));
    connect(dst_List, &TRecordSet::NewRecord, this, &TCodeTreeEdit::dst_ListNewRecord);
}

QLineEdit *TCodeTreeEdit::insertEdit(const char *name, const QString &label, const QString &field)
{
    QLineEdit *e = newLineEdit(TabSheet1, name);
    int memoRow = -1;
    QFormLayout::ItemRole role;
    // The new row goes just above the memo row, so repeated calls stack their rows before it in
    // call order.
    m_form->getWidgetPosition(edt_memo, &memoRow, &role);
    m_form->insertRow(memoRow, label, e);
    dst_List->bind(e, field);
    // Tab order is spliced in: the field of the row now above the new edit leads to it, and it
    // leads on to the memo box.
    setTabOrder(m_form->itemAt(memoRow - 1, QFormLayout::FieldRole)->widget(), e);
    setTabOrder(e, edt_memo);
    return e;
}

QString TCodeTreeEdit::nextId() const
{
    return GetChildCode(m_kind.ChildCodeTable, QStringLiteral("id"), ParentID, 3);
}

void TCodeTreeEdit::FormShow()
{
    Tfm_BaseTreeListEdit::FormShow();
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("code"));
}

void TCodeTreeEdit::dst_ListNewRecord()
{
    const QString id = nextId();
    dst_List->setValue(QStringLiteral("id"), id);
    dst_List->setValue(QStringLiteral("code"), id.trimmed());
    bool ok = false;
    // A ParentID that is not a number, an empty one included, gives pid 0.
    const qint64 pid = ParentID.trimmed().toLongLong(&ok);
    dst_List->setValue(QStringLiteral("pid"), ok ? pid : 0);
    dst_List->setValue(QStringLiteral("stop"), 0);
    edt_Name->setFocus();
}

void TCodeTreeEdit::btn_ContinueClick(QObject *Sender)
{
    static const SaveChecks Checks{QString(), EmptyNameText};
    if (!CheckBeforeSave(Checks, nullptr, edt_Name))
        return;
    if (dst_List->isNewRecord()) {
        // Another workstation may have taken the proposed id meanwhile: take the next free one,
        // and the code with it while the code is still the proposed one.
        const QString id = dst_List->text(QStringLiteral("id"));
        // When the id is empty or already taken, a fresh one is requested; if that also comes back
        // empty, the save stops here.
        if (id.isEmpty() || RecordExists(m_kind.ChildCodeTable, QStringLiteral("id"), id)) {
            const QString fresh = nextId();
            if (fresh.isEmpty())
                return;
            // Example: with id '001003' and the code still '001003', both become the fresh id; a
            // code the user has changed is kept.
            if (dst_List->text(QStringLiteral("code")) == id)
                dst_List->setValue(QStringLiteral("code"), fresh);
            dst_List->setValue(QStringLiteral("id"), fresh);
        }
    }
    Tfm_BaseTreeListEdit::btn_ContinueClick(Sender);
}
