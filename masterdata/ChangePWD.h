#pragma once
#include "BaseForm.h"

class QLineEdit;

// The logged-in user changes his or her own password. No right is needed.
class Tfm_ChangePWD : public Tfm_SaveExitForm
{
    Q_OBJECT
public:
    explicit Tfm_ChangePWD(QWidget *parent = nullptr);

    QLineEdit *edt_Old;
    QLineEdit *edt_New;
    QLineEdit *edt_Confirm;

public slots:
    void btn_SaveClick() override;

protected:
    void FormShow() override {} // keeps its designed look
};
