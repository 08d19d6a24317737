/*
 * Edits one dictionary entry on a coded page with memo and stop boxes. A new record gets the next
 * code within the dialog's category, that category code and stop 0, and focus moves to the name. A
 * save needs both a code and a name before the base save runs.
 */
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
    QFormLayout *form = addCodedPage(this, Records::byKey(WindowKeys::Dictionary), QString());
    edt_memo = newLineEdit(TabSheet1, "edt_memo");
    chk_Stop = addStopBox(TabSheet1, QStringLiteral("stop"));
    form->addRow(QStringLiteral("编    码："), edt_Code);
    form->addRow(QStringLiteral("名    称："), edt_Name);
    form->addRow(QStringLiteral("助 记 码："), edt_PY);
    form->addRow(QStringLiteral("备注信息："), edt_memo);
    form->addRow(QStringLiteral("是否停用："), chk_Stop);

    dst_List->bind(edt_memo, QStringLiteral("memo"));
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_DictionaryEdit::dst_ListNewRecord);
}

void Tfm_DictionaryEdit::setTabCaption(const QString &caption)
{
    // The page is named after the caption of the category that was chosen in the list.
    PageControl1->setTabText(PageControl1->indexOf(TabSheet1), caption);
}

void Tfm_DictionaryEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("code"));
}

void Tfm_DictionaryEdit::dst_ListNewRecord()
{
    // The next code is counted only among rows of CategoryCode, so each category numbers its codes
    // on its own. The list sets CategoryCode before the dialog is shown.
    dst_List->setValue(QStringLiteral("code"), NextCode(QStringLiteral("tBase"), QStringLiteral("code"),
                                                         QStringLiteral("autoid"), ListFilter::categoryOfRows(),
                                                         {CategoryCode}));
    dst_List->setValue(QStringLiteral("ccode"), CategoryCode);
    dst_List->setValue(QStringLiteral("stop"), 0);
    edt_Name->setFocus();
}

void Tfm_DictionaryEdit::btn_ContinueClick(QObject *Sender)
{
    // The check texts are static, so they are built once and shared by every dialog.
    static const SaveChecks Checks{QStringLiteral("对不起,编码不能为空!"), EmptyNameText};
    if (!CheckBeforeSave(Checks, edt_Code, edt_Name))
        return;
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
}
