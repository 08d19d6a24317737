#pragma once
#include "BaseSingleEdit.h"
#include "Editors.h"

#include <QDate>

class QComboBox;

class QLineEdit;
class TReferBox;

// One employee. The department and birth date boxes are not bound to the record: the department
// changes only through the picker or a typed lookup, the birth date is written when saving.
class Tfm_EmployeeEdit : public Tfm_BaseSingleEdit, public TCodedPage
{
    Q_OBJECT
public:
    explicit Tfm_EmployeeEdit(QWidget *parent = nullptr);

    QComboBox *cmb_Sex;
    TDateBox *dt_Birthday; // blank for no date
    QLineEdit *edt_Deptname;
    QAction *edt_DeptnameButton;
    QLineEdit *edt_duty;
    QLineEdit *edt_cardno;
    QLineEdit *edt_Address;
    QLineEdit *edt_Phone;
    QLineEdit *edt_Mobile;
    QLineEdit *edt_Memo;

    QDate birthday() const;              // null when the box is blank
    void setBirthday(const QDate &date); // a null date blanks the box

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void dst_ListNewRecord();
    void dst_ListAfterScroll();
    void edt_DeptnamePropertiesButtonClick();
    void edt_DeptnamePropertiesValidate();

protected:
    void FormShow() override;

private:
    void showSex();
    bool editing() const;
    TReferBox *m_dept;
};
