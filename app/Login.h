#pragma once
#include "BaseForm.h"
#include "ConnectConfig.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The login dialog, the first window of the process: connects with the fallbacks (master database,
// creating a missing database, the empty password), lists the users and logs one in, filling the
// login state.
class Tfm_Login : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_Login(QWidget *parent = nullptr);

    QComboBox *cmb_User;
    QLineEdit *edt_PWD;
    QPushButton *btn_Login;
    QPushButton *btn_Cancel;
    QPushButton *btn_Con;
    QLabel *lbl_IP;

    static const QString LoginSection; // "Login"
    // Shown when the operator cancels the password of a new database; 登录 then asks again.
    static const QString NoDatabaseText;

public slots:
    void btn_LoginClick();
    void btn_CancelClick();
    void btn_ConClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    // A new database needs the administrator's password, typed twice. False when the operator cancels.
    bool askAdminPassword(QString *password);
    // The settings dialog, modal.
    void showConnectSettings();
    // Whether the server's master database opens with an empty password (PostgreSQL only).
    virtual bool masterOpensWithEmptyPassword(const ConnectParams &main, QString *error);

private:
    bool connectWithFallbacks();
    bool loadUsers();
    void endProgram();

    ConnectConfig m_config;
    bool m_shown = false;
    bool m_noDatabase = false; // the database does not exist and was not created yet
};

// Asks for the administrator's password of a new database, twice.
class AdminPasswordDialog : public QDialog
{
    Q_OBJECT
public:
    explicit AdminPasswordDialog(QWidget *parent = nullptr);
    QString password() const;
    QLineEdit *edt_PWD1;
    QLineEdit *edt_PWD2;

public slots:
    void btn_OKClick();

protected:
    void keyPressEvent(QKeyEvent *event) override;
};
