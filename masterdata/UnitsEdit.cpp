/*
 * Edits one partner on a single coded page. The class box goes through a key TReferBox that writes
 * typeid and shows TypeName; the other text boxes are bound to their columns. FormShow settles the
 * class box on the first show and locks it outside modes 1 and 2. A new record gets the next code
 * and stop 0, and its class box is settled. A save first runs CheckBeforeSave.
 */
#include "UnitsEdit.h"

#include "Global.h"
#include "Msg.h"
#include "Records.h"
#include "ReferBox.h"
#include "WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

Tfm_UnitsEdit::Tfm_UnitsEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    setObjectName(QStringLiteral("fm_UnitsEdit"));
    setWindowTitle(QString()); // the tab names the record; the dialog itself has no caption
    QFormLayout *form = addCodedPage(this, Records::byKey(WindowKeys::Units), QStringLiteral("往来单位信息"), 30, 100);
    // Not bound: m_class writes typeid and fills this box from TypeName.
    edt_Typename = newLineEdit(TabSheet1, "edt_Typename");
    edt_TypenameButton = TReferBox::addPickerButton(edt_Typename, "edt_TypenameButton");
    edt_address = newLineEdit(TabSheet1, "edt_address", 100);
    edt_contact = newLineEdit(TabSheet1, "edt_contact", 50);
    edt_phone = newLineEdit(TabSheet1, "edt_phone", 50);
    edt_mobile = newLineEdit(TabSheet1, "edt_mobile", 50);
    edt_fax = newLineEdit(TabSheet1, "edt_fax", 50);
    edt_post = newLineEdit(TabSheet1, "edt_post", 50);
    edt_kfh = newLineEdit(TabSheet1, "edt_kfh", 100);
    edt_zh = newLineEdit(TabSheet1, "edt_zh", 50);
    edt_Memo = newLineEdit(TabSheet1, "edt_Memo", 300);
    // Click focus only, so Tab passes over the stop box.
    chk_Stop = addStopBox(TabSheet1, QStringLiteral("STOP"));
    chk_Stop->setFocusPolicy(Qt::ClickFocus);

    form->addRow(requiredLabel(QStringLiteral("单位编码："), TabSheet1), edt_Code);
    form->addRow(requiredLabel(QStringLiteral("单位名称："), TabSheet1), edt_Name);
    form->addRow(QStringLiteral("助 记 码："), edt_PY);
    form->addRow(QStringLiteral("所属分类："), edt_Typename);
    form->addRow(QStringLiteral("单位地址："), edt_address);
    form->addRow(QStringLiteral("联 系 人："), edt_contact);
    form->addRow(QStringLiteral("联系电话："), edt_phone);
    form->addRow(QStringLiteral("手机号码："), edt_mobile);
    form->addRow(QStringLiteral("传真号码："), edt_fax);
    form->addRow(QStringLiteral("邮政编码："), edt_post);
    form->addRow(QStringLiteral("开户银行："), edt_kfh);
    form->addRow(QStringLiteral("银行帐号："), edt_zh);
    form->addRow(QStringLiteral("备注信息："), edt_Memo);
    form->addRow(QStringLiteral("是否停用："), chk_Stop);

    dst_List->bind(edt_address, QStringLiteral("address"));
    dst_List->bind(edt_contact, QStringLiteral("contact"));
    dst_List->bind(edt_phone, QStringLiteral("phone"));
    dst_List->bind(edt_mobile, QStringLiteral("mobile"));
    dst_List->bind(edt_fax, QStringLiteral("fax"));
    dst_List->bind(edt_post, QStringLiteral("post"));
    dst_List->bind(edt_kfh, QStringLiteral("kfh"));
    dst_List->bind(edt_zh, QStringLiteral("zh"));
    dst_List->bind(edt_Memo, QStringLiteral("memo"));
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_UnitsEdit::dst_ListNewRecord);
    // The factory parents it to this dialog; its callbacks read and write dst_List.
    m_class = TReferBox::key(this, edt_Typename, edt_TypenameButton, WindowKeys::UnitClass,
                             QStringLiteral("typeid"), QStringLiteral("TypeName"));
}

void Tfm_UnitsEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    // Only the first show settles the class box and sets its read-only state; later shows leave
    // both alone.
    if (!firstShow())
        return;
    dst_ListAfterScroll();
    // Outside modes 1 and 2 the box is read-only and its button is disabled, the same rule the
    // picker's CanPick applies.
    if (EditMode != 1 && EditMode != 2) {
        edt_Typename->setReadOnly(true);
        edt_TypenameButton->setEnabled(false);
    }
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("CODE"));
}

void Tfm_UnitsEdit::dst_ListAfterScroll()
{
    // Shows the record's TypeName in the class box and drops any pending typed text.
    m_class->Settle();
}

void Tfm_UnitsEdit::dst_ListNewRecord()
{
    // A new partner takes the next code from tUnit and stop 0, then the class box is settled on
    // it.
    dst_List->setValue(QStringLiteral("code"),
                       NextCode(QStringLiteral("tUnit"), QStringLiteral("CODE"), QStringLiteral("autoid")));
    dst_List->setValue(QStringLiteral("stop"), 0);
    dst_ListAfterScroll();
}

void Tfm_UnitsEdit::edt_TypenamePropertiesButtonClick() { m_class->ButtonClick(); }
void Tfm_UnitsEdit::edt_TypenamePropertiesValidate() { m_class->Validate(); }

void Tfm_UnitsEdit::btn_ContinueClick(QObject *Sender)
{
    // A row deleted elsewhere meanwhile is refused like a code that belongs to another.
    static const SaveChecks Checks{QStringLiteral("对不起,单位编码不能为空!"), QStringLiteral("对不起,单位名称不能为空!"),
                                   QStringLiteral("tUnit"), QStringLiteral("对不起,该单位编码已存在!"),
                                   QStringLiteral("对不起,该单位编码和已有编码重复!"),
                                   QStringLiteral("对不起,该单位编码和已有编码重复!")};
    // A failed check returns before the base save, so nothing is written.
    if (!CheckBeforeSave(Checks, edt_Code, edt_Name))
        return;
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
    // After the save, focus goes back to the name box for the next entry.
    edt_Name->setFocus();
}
