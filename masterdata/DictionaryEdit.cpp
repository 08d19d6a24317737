#include "DictionaryEdit.h"

#include "Global.h"
#include "ListFilter.h"
#include "Msg.h"
#include "Records.h"
#include "WindowKeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QTabWidget>

Tfm_DictionaryEdit::Tfm_DictionaryEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    setObjectName(QStringLiteral("fm_DictionaryEdit"));
    setWindowTitle(QStringLiteral("系统字典"));
    const RecordPage page = addRecordPage(QString());
    PageControl1 = page.pages;
    TabSheet1 = page.sheet;
    edt_Code = newLineEdit(TabSheet1, "edt_Code");
    edt_Name = newLineEdit(TabSheet1, "edt_Name");
    edt_PY = newLineEdit(TabSheet1, "edt_PY");
    edt_PY->setFocusPolicy(Qt::ClickFocus);
    edt_memo = newLineEdit(TabSheet1, "edt_memo");
    chk_Stop = new QCheckBox(TabSheet1);
    chk_Stop->setObjectName(QStringLiteral("chk_Stop"));
    QFormLayout *form = page.form;
    form->addRow(QStringLiteral("编    码："), edt_Code);
    form->addRow(QStringLiteral("名    称："), edt_Name);
    form->addRow(QStringLiteral("助 记 码："), edt_PY);
    form->addRow(QStringLiteral("备注信息："), edt_memo);
    form->addRow(QStringLiteral("是否停用："), chk_Stop);

    const Records::RecordType &record = Records::byKey(WindowKeys::Dictionary);
    dst_List->CommandText = QLatin1String(record.editSelect);
    dst_List->TableName = QLatin1String(record.tableName);
    dst_List->bind(edt_Code, QStringLiteral("code"));
    dst_List->bind(edt_Name, QStringLiteral("name"));
    dst_List->bind(edt_PY, QStringLiteral("py"));
    dst_List->bind(edt_memo, QStringLiteral("memo"));
    dst_List->bind(chk_Stop, QStringLiteral("stop"), 1, 0);
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_DictionaryEdit::dst_ListNewRecord);
    connect(edt_Name, &QLineEdit::textEdited, this, &Tfm_DictionaryEdit::edt_NamePropertiesChange);
}

void Tfm_DictionaryEdit::setTabCaption(const QString &caption)
{
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), caption);
}

void Tfm_DictionaryEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("code"));
}

void Tfm_DictionaryEdit::dst_ListNewRecord()
{
    dst_List->setValue(QStringLiteral("code"), NextCode(QStringLiteral("tBase"), QStringLiteral("code"),
                                                         QStringLiteral("autoid"), ListFilter::categoryOfRows(),
                                                         {CategoryCode}));
    dst_List->setValue(QStringLiteral("ccode"), CategoryCode);
    dst_List->setValue(QStringLiteral("stop"), 0);
    edt_Name->setFocus();
}

void Tfm_DictionaryEdit::edt_NamePropertiesChange()
{
    SetPyFromName(edt_Name->text());
}

void Tfm_DictionaryEdit::btn_ContinueClick(QObject *Sender)
{
    static const SaveChecks Checks{QStringLiteral("对不起,编码不能为空!"), EmptyNameText};
    if (!CheckBeforeSave(Checks, edt_Code, edt_Name))
        return;
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
}
