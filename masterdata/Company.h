#pragma once
#include "BaseForm.h"

class QLabel;
class QLineEdit;
class QTabWidget;
class TRecordSet;

// The firm's own record (tCompany, first row) and, kept beside it in tBase (category 9999), the
// message-service account. The account boxes are hidden: each save writes the row back as it was
// read, or creates it empty.
class Tfm_Company : public Tfm_SaveExitForm
{
    Q_OBJECT
public:
    explicit Tfm_Company(QWidget *parent = nullptr);

    // The account password is stored between these two texts.
    static const QString AccountPwdPrefix; // 2 characters
    static const QString AccountPwdSuffix; // 3 characters

    static QString wrapAccountPwd(const QString &pwd);
    static QString unwrapAccountPwd(const QString &stored); // "" when too short to hold a password

    TRecordSet *dst_List;

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QLineEdit *edt_name;
    QLineEdit *edt_jcname;
    QLineEdit *edt_contact;
    QLineEdit *edt_phone;
    QLineEdit *edt_address;
    QLineEdit *edt_fax;
    QLineEdit *edt_post;
    QLineEdit *edt_kfh;
    QLineEdit *edt_zh;
    QLabel *lbl_SMSID;
    QLabel *lbl_SMSUser;
    QLineEdit *edt_SMSID;
    QLineEdit *edt_SMSUser;
    QLineEdit *edt_SMSPWD;

public slots:
    void btn_SaveClick() override;

protected:
    void FormShow() override;

private:
    bool companyTyped() const;
    bool m_loaded = false;
};
