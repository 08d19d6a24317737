#pragma once
#include "BaseForm.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The connection settings dialog "数据库连接参数配置": edits [Connect] of Config.ini. Saving ends the
// program so that the next start uses the new settings.
class Tfm_Connet : public Tfm_SaveExitForm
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

public slots:
    void btn_SaveClick() override;

protected:
    void FormShow() override;

private:
    void cmb_DriverChange();
};
