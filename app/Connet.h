#pragma once
#include "BaseForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The connection settings dialog "数据库连接参数配置": edits [Connect] of Config.ini. Saving ends the
// program so that the next start uses the new settings.
class Tfm_Connet : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_Connet(QWidget *parent = nullptr);

    QComboBox *cmb_Driver;
    QLineEdit *edt_SeverName;
    QLineEdit *edt_Port;
    QLineEdit *edt_UserName;
    QLineEdit *edt_PWD;
    QLineEdit *edt_Alias;
    QPushButton *btn_Save;
    QPushButton *btn_Exit;

public slots:
    void btn_SaveClick();
    void btn_ExitClick();

protected:
    void FormShow() override;

private:
    void cmb_DriverChange();
};
