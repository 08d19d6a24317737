#pragma once
#include "BaseForm.h"

class QLineEdit;
class QPushButton;

// The logged-in user changes his or her own password. No right is needed.
class Tfm_ChangePWD : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_ChangePWD(QWidget *parent = nullptr);

    QLineEdit *edt_Old;
    QLineEdit *edt_New;
    QLineEdit *edt_Confirm;
    QPushButton *btn_Save;
    QPushButton *btn_Exit;

public slots:
    void btn_SaveClick();
    void btn_ExitClick();

protected:
    void FormShow() override {} // keeps its designed look
};
