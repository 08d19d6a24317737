#pragma once
#include "BaseSingleEdit.h"

class QAction;
class QLineEdit;
class TReferBox;

// One business partner. The class box is not bound to the record: the class changes only through
// the class picker or a typed lookup. Columns the dialog does not show (the partner kind the import
// writes, the balance) are written back as they were read.
class Tfm_UnitsEdit : public Tfm_BaseSingleEdit, public TCodedPage
{
    Q_OBJECT
public:
    explicit Tfm_UnitsEdit(QWidget *parent = nullptr);

    QLineEdit *edt_Typename;
    QAction *edt_TypenameButton;
    QLineEdit *edt_address;
    QLineEdit *edt_contact;
    QLineEdit *edt_phone;
    QLineEdit *edt_mobile;
    QLineEdit *edt_fax;
    QLineEdit *edt_post;
    QLineEdit *edt_kfh;
    QLineEdit *edt_zh;
    QLineEdit *edt_Memo;

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void dst_ListNewRecord();
    void dst_ListAfterScroll();
    void edt_TypenamePropertiesButtonClick();
    void edt_TypenamePropertiesValidate();

protected:
    void FormShow() override;

private:
    TReferBox *m_class;
};
