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

namespace {
QLineEdit *sized(QLineEdit *e, int maxLength)
{
    e->setMaxLength(maxLength);
    return e;
}

// The labels of the fields a partner cannot be saved without.
QLabel *requiredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    label->setPalette(p);
    return label;
}
} // namespace

Tfm_UnitsEdit::Tfm_UnitsEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    setObjectName(QStringLiteral("fm_UnitsEdit"));
    setWindowTitle(QString()); // the tab names the record; the dialog itself has no caption
    const RecordPage page = addRecordPage(QStringLiteral("往来单位信息"));
    PageControl1 = page.pages;
    TabSheet1 = page.sheet;
    edt_Code = sized(newLineEdit(TabSheet1, "edt_Code"), 30);
    edt_Name = sized(newLineEdit(TabSheet1, "edt_Name"), 100);
    edt_PY = sized(newLineEdit(TabSheet1, "edt_PY"), 100);
    edt_PY->setFocusPolicy(Qt::ClickFocus);
    edt_Typename = newLineEdit(TabSheet1, "edt_Typename");
    edt_TypenameButton = TReferBox::addPickerButton(edt_Typename, "edt_TypenameButton");
    edt_address = sized(newLineEdit(TabSheet1, "edt_address"), 100);
    edt_contact = sized(newLineEdit(TabSheet1, "edt_contact"), 50);
    edt_phone = sized(newLineEdit(TabSheet1, "edt_phone"), 50);
    edt_mobile = sized(newLineEdit(TabSheet1, "edt_mobile"), 50);
    edt_fax = sized(newLineEdit(TabSheet1, "edt_fax"), 50);
    edt_post = sized(newLineEdit(TabSheet1, "edt_post"), 50);
    edt_kfh = sized(newLineEdit(TabSheet1, "edt_kfh"), 100);
    edt_zh = sized(newLineEdit(TabSheet1, "edt_zh"), 50);
    edt_Memo = sized(newLineEdit(TabSheet1, "edt_Memo"), 300);
    chk_Stop = new QCheckBox(TabSheet1);
    chk_Stop->setObjectName(QStringLiteral("chk_Stop"));
    chk_Stop->setFocusPolicy(Qt::ClickFocus);

    QFormLayout *form = page.form;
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

    dst_List->CommandText = QLatin1String(Records::byKey(WindowKeys::Units).editSelect);
    dst_List->TableName = QLatin1String(Records::byKey(WindowKeys::Units).tableName);
    dst_List->bind(edt_Code, QStringLiteral("code"));
    dst_List->bind(edt_Name, QStringLiteral("name"));
    dst_List->bind(edt_PY, QStringLiteral("py"));
    dst_List->bind(edt_address, QStringLiteral("address"));
    dst_List->bind(edt_contact, QStringLiteral("contact"));
    dst_List->bind(edt_phone, QStringLiteral("phone"));
    dst_List->bind(edt_mobile, QStringLiteral("mobile"));
    dst_List->bind(edt_fax, QStringLiteral("fax"));
    dst_List->bind(edt_post, QStringLiteral("post"));
    dst_List->bind(edt_kfh, QStringLiteral("kfh"));
    dst_List->bind(edt_zh, QStringLiteral("zh"));
    dst_List->bind(edt_Memo, QStringLiteral("memo"));
    dst_List->bind(chk_Stop, QStringLiteral("STOP"), 1, 0);
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_UnitsEdit::dst_ListNewRecord);
    connect(edt_Name, &QLineEdit::textEdited, this, &Tfm_UnitsEdit::cxDBButtonEdit2PropertiesChange);
    m_class = TReferBox::key(this, edt_Typename, edt_TypenameButton, WindowKeys::UnitClass,
                             QStringLiteral("typeid"), QStringLiteral("TypeName"));
}

void Tfm_UnitsEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    if (m_shown)
        return; // shown again: keep what was typed
    m_shown = true;
    dst_ListAfterScroll();
    if (EditMode != 1 && EditMode != 2) {
        edt_Typename->setReadOnly(true);
        edt_TypenameButton->setEnabled(false);
    }
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("CODE"));
}

void Tfm_UnitsEdit::dst_ListAfterScroll()
{
    m_class->Settle();
}

void Tfm_UnitsEdit::dst_ListNewRecord()
{
    dst_List->setValue(QStringLiteral("code"),
                       NextCode(QStringLiteral("tUnit"), QStringLiteral("CODE"), QStringLiteral("autoid")));
    dst_List->setValue(QStringLiteral("stop"), 0);
    dst_ListAfterScroll();
}

void Tfm_UnitsEdit::cxDBButtonEdit2PropertiesChange()
{
    SetPyFromName(edt_Name->text());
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
    if (!CheckBeforeSave(Checks, edt_Code, edt_Name))
        return;
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
    edt_Name->setFocus();
}
