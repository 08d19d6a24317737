#pragma once
#include "BaseOperate.h"

// The bill query: one row per bill header over a period, with text filters.
class Tfm_LSDJCX : public Tfm_BaseOperate
{
    Q_OBJECT
public:
    explicit Tfm_LSDJCX(QWidget *parent = nullptr);

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID) override;
    BillQuery::HeaderFilter headerFilter() const;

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

public slots:
    void edt_HandlerPropertiesButtonClick();
    void edt_CusNamePropertiesButtonClick();
    void edt_fkfsPropertiesButtonClick();

private:
    void FormCreate();
};
