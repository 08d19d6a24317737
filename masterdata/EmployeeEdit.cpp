/*
 * Edits one employee on a coded page. The sex combo is kept in step with the record by hand: a
 * change of the sex field or of the record's state redraws it, and a user pick writes sex only in
 * Edit or Insert state. The department box is served by a TReferBox on deptid, which is settled
 * after each scroll. The birth date box is filled on the first show and written back on save only
 * when it differs from the stored date. In EditMode 0 the department and birth date boxes are
 * locked.
 */
#include "EmployeeEdit.h"

#include "Editors.h"
#include "Global.h"
#include "Msg.h"
#include "Records.h"
#include "ReferBox.h"
#include "WindowKeys.h"

#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTabWidget>

Tfm_EmployeeEdit::Tfm_EmployeeEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    setObjectName(QStringLiteral("fm_EmployeeEdit"));
    setWindowTitle(QStringLiteral("员工信息"));
    QFormLayout *form = addCodedPage(this, Records::byKey(WindowKeys::Employee), QStringLiteral("员工信息"), 30, 100);
    cmb_Sex = new QComboBox(TabSheet1);
    cmb_Sex->setObjectName(QStringLiteral("cmb_Sex"));
    // The empty first item stands for no sex. Setting an unknown value gives findText -1, which
    // clears the combo.
    cmb_Sex->addItems({QString(), QStringLiteral("男"), QStringLiteral("女")});
    dt_Birthday = new TDateBox(TabSheet1);
    dt_Birthday->setObjectName(QStringLiteral("dt_Birthday"));
    edt_Deptname = newLineEdit(TabSheet1, "edt_Deptname");
    edt_DeptnameButton = TReferBox::addPickerButton(edt_Deptname, "edt_DeptnameButton");
    edt_duty = newLineEdit(TabSheet1, "edt_duty", 50);
    edt_cardno = newLineEdit(TabSheet1, "edt_cardno", 50);
    edt_Address = newLineEdit(TabSheet1, "edt_Address", 100);
    edt_Phone = newLineEdit(TabSheet1, "edt_Phone", 50);
    edt_Mobile = newLineEdit(TabSheet1, "edt_Mobile", 50);
    chk_Stop = addStopBox(TabSheet1, QStringLiteral("stop"));
    edt_Memo = newLineEdit(TabSheet1, "edt_Memo", 300);

    form->addRow(QStringLiteral("员工编号："), edt_Code);
    form->addRow(QStringLiteral("员工姓名："), edt_Name);
    form->addRow(QStringLiteral("助记码："), edt_PY);
    form->addRow(QStringLiteral("性  别："), cmb_Sex);
    form->addRow(QStringLiteral("出生日期："), dt_Birthday);
    form->addRow(QStringLiteral("所在部门："), edt_Deptname);
    form->addRow(QStringLiteral("职    务："), edt_duty);
    form->addRow(QStringLiteral("身份证："), edt_cardno);
    form->addRow(QStringLiteral("家庭住址："), edt_Address);
    form->addRow(QStringLiteral("电  话："), edt_Phone);
    form->addRow(QStringLiteral("手  机："), edt_Mobile);
    form->addRow(QStringLiteral("是否停用："), chk_Stop);
    form->addRow(QStringLiteral("备注信息："), edt_Memo);

    dst_List->bind(edt_duty, QStringLiteral("duty"));
    dst_List->bind(edt_cardno, QStringLiteral("cardno"));
    dst_List->bind(edt_Address, QStringLiteral("address"));
    dst_List->bind(edt_Phone, QStringLiteral("phone"));
    dst_List->bind(edt_Mobile, QStringLiteral("mobile"));
    dst_List->bind(edt_Memo, QStringLiteral("memo"));
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_EmployeeEdit::dst_ListNewRecord);
    // Field names are compared without regard to case, since this file uses both code and CODE for
    // the same field.
    connect(dst_List, &TRecordSet::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("sex"), Qt::CaseInsensitive) == 0)
            showSex();
    });
    connect(dst_List, &TRecordSet::stateChanged, this, &Tfm_EmployeeEdit::showSex);
    connect(cmb_Sex, &QComboBox::activated, this, [this] {
        // Outside Edit and Insert state the pick is not written, so showSex puts the combo back to
        // the record's value.
        if (editing())
            dst_List->setValue(QStringLiteral("sex"), cmb_Sex->currentText());
        showSex();
    });
    // The department reference stores deptid and shows DeptName in the box; its picker button
    // opens the department window.
    m_dept = TReferBox::key(this, edt_Deptname, edt_DeptnameButton, WindowKeys::Dept, QStringLiteral("deptid"),
                            QStringLiteral("DeptName"));
}

bool Tfm_EmployeeEdit::editing() const
{
    return dst_List->state() == TRecordSet::Edit || dst_List->state() == TRecordSet::Insert;
}

QDate Tfm_EmployeeEdit::birthday() const
{
    // Only a blank box is no date: a birthday on or before 1900-01-01 is as real as any other.
    return dt_Birthday->text().trimmed().isEmpty() ? QDate() : dt_Birthday->value();
}

void Tfm_EmployeeEdit::setBirthday(const QDate &date)
{
    dt_Birthday->setValue(date);
}

void Tfm_EmployeeEdit::showSex()
{
    // Signals are blocked while the combo is set from the record.
    const QSignalBlocker block(cmb_Sex);
    cmb_Sex->setCurrentIndex(cmb_Sex->findText(dst_List->text(QStringLiteral("sex"))));
    // The combo is enabled only while editing or inserting a record that is not read-only.
    cmb_Sex->setEnabled(editing() && !dst_List->isReadOnly());
}

void Tfm_EmployeeEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    // The rest runs only on the first show, so a later show keeps what the user has typed.
    if (!firstShow())
        return;
    dst_ListAfterScroll();
    // EditMode 1 starts with a blank date; every other mode shows the stored date.
    if (EditMode == 1)
        setBirthday(QDate());
    else
        setBirthday(DbResult::dateTimeOf(dst_List->value(QStringLiteral("BIRTHDAY"))).date());
    // Mode 0 locks the department box, its picker and the birth date, none of which is bound to
    // the record.
    if (EditMode == 0) {
        edt_Deptname->setReadOnly(true);
        edt_DeptnameButton->setEnabled(false);
        dt_Birthday->setReadOnly(true);
    }
    showSex();
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("CODE"));
}

void Tfm_EmployeeEdit::dst_ListAfterScroll()
{
    // Both unbound displays, department and sex, are redrawn from the current record.
    m_dept->Settle();
    showSex();
}

void Tfm_EmployeeEdit::dst_ListNewRecord()
{
    // The next code is taken over the whole employee table, with no category condition.
    dst_List->setValue(QStringLiteral("code"),
                       NextCode(QStringLiteral("TEMPLOYEE"), QStringLiteral("CODE"), QStringLiteral("autoid")));
    dst_List->setValue(QStringLiteral("stop"), 0);
    // The birth date box is not bound, so it is blanked here; otherwise it would keep the previous
    // employee's date.
    setBirthday(QDate());
    dst_ListAfterScroll();
}

void Tfm_EmployeeEdit::edt_DeptnamePropertiesButtonClick() { m_dept->ButtonClick(); }
void Tfm_EmployeeEdit::edt_DeptnamePropertiesValidate() { m_dept->Validate(); }

void Tfm_EmployeeEdit::btn_ContinueClick(QObject *Sender)
{
    static const SaveChecks Checks{QStringLiteral("对不起,员工编码不能为空!"), QStringLiteral("对不起,员工姓名不能为空!"),
                                   QStringLiteral("TEMPLOYEE"), QStringLiteral("对不起,该员工编码已存在!"),
                                   QStringLiteral("对不起,该员工编码和已有编码重复!"),
                                   QStringLiteral("对不起,该员工不存在!")};
    if (!CheckBeforeSave(Checks, edt_Code, edt_Name))
        return;
    // Written only when it changed, so an unchanged date never counts as an edit.
    const QDate date = birthday();
    if (DbResult::dateTimeOf(dst_List->value(QStringLiteral("BIRTHDAY"))).date() != date)
        dst_List->setValue(QStringLiteral("BIRTHDAY"), date.isValid() ? QVariant(date) : QVariant());
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
    // Focus goes back to the name, ready for the next entry.
    edt_Name->setFocus();
}
