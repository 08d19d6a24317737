#pragma once
#include "BaseOperate.h"

// The line query: one row per bill line, the header's columns joined to each line, the header
// cells of one bill merged.
class Tfm_LSMXCX : public Tfm_BaseOperate
{
    Q_OBJECT
public:
    explicit Tfm_LSMXCX(QWidget *parent = nullptr);

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID) override;

    QDateEdit *dt_Begin;
    QDateEdit *dt_End;
    QLineEdit *edt_BillNo;
    QLineEdit *edt_Handler;
    QLineEdit *edt_CusName;
    QLineEdit *edt_ConName;
    QLineEdit *edt_Phone;
    QLineEdit *edt_Address;
    QLineEdit *edt_fkfs;
    QLineEdit *edt_Memo;
    QLineEdit *edt_SPName;
    QLineEdit *edt_SPCode;
    QLineEdit *edt_SPXH;
    QLineEdit *edt_SPPP;
    QLineEdit *edt_MXMemo;

public slots:
    void edt_HandlerPropertiesButtonClick();
    void edt_CusNamePropertiesButtonClick();
    void edt_fkfsPropertiesButtonClick();
    void edt_SPNamePropertiesButtonClick();
    void edt_SPXHPropertiesButtonClick();
    void edt_SPPPPropertiesButtonClick();

protected:
    void listReloaded() override;

private:
    void FormCreate();
    void placeSpans();
    QList<QPair<int, int>> m_runs; // (first view row, rows) of each bill of more than one line
};
