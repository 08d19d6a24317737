/*
 * Edits the [Connect] settings through a fixed-size dialog. The constructor lays out a driver
 * combo box and five edit boxes. FormShow fills them from the configuration file on the first
 * show, and cmb_DriverChange enables the server, port, login and password boxes only for
 * PostgreSQL. btn_SaveClick checks the input and writes every box back to the file; on success it
 * closes the dialog and calls RequestTerminate.
 */
#include "Connet.h"

#include "AppPaths.h"
#include "AppTerminate.h"
#include "ConnectConfig.h"
#include "Global.h"
#include "IniFile.h"
#include "Msg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

Tfm_Connet::Tfm_Connet(QWidget *parent)
    : Tfm_SaveExitForm(parent)
{
    setObjectName(QStringLiteral("fm_Connet"));
    setWindowTitle(QStringLiteral("数据库连接参数配置"));
    // There are only minimise and close buttons; with no maximise button and the setFixedSize
    // below, the window stays at 360 by 240.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint
                   | Qt::WindowCloseButtonHint);

    auto *notice = new QLabel(QStringLiteral("提示：用户密码区别大小写，请注意！"), this);
    QFont bold = notice->font();
    bold.setBold(true);
    notice->setFont(bold);
    notice->setStyleSheet(QStringLiteral("color: red;"));

    // Each line edit takes its objectName from the name passed in.
    auto make = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    cmb_Driver = new QComboBox(this);
    cmb_Driver->setObjectName(QStringLiteral("cmb_Driver"));
    // The item data, not the caption, is the value stored as Driver.
    cmb_Driver->addItem(QStringLiteral("SQLite (本机)"), QStringLiteral("sqlite"));
    cmb_Driver->addItem(QStringLiteral("PostgreSQL (服务器)"), QStringLiteral("postgresql"));
    edt_SeverName = make("edt_SeverName");
    edt_Port = make("edt_Port");
    edt_Port->setMaximumWidth(60);
    edt_UserName = make("edt_UserName");
    edt_PWD = make("edt_PWD");
    edt_PWD->setEchoMode(QLineEdit::Password);
    edt_Alias = make("edt_Alias");

    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));

    auto *grid = new QGridLayout;
    grid->addWidget(new QLabel(QStringLiteral("数据库类型："), this), 0, 0);
    grid->addWidget(cmb_Driver, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("服务器IP："), this), 1, 0);
    grid->addWidget(edt_SeverName, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("端口："), this), 1, 2);
    grid->addWidget(edt_Port, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("用 户 名："), this), 2, 0);
    grid->addWidget(edt_UserName, 2, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("用户密码："), this), 3, 0);
    grid->addWidget(edt_PWD, 3, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("数据库名："), this), 4, 0);
    grid->addWidget(edt_Alias, 4, 1, 1, 3);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);

    auto *lay = new QVBoxLayout(this);
    lay->addWidget(notice);
    lay->addLayout(grid);
    lay->addLayout(buttons);
    setFixedSize(360, 240);

    connect(btn_Save, &QPushButton::clicked, this, &Tfm_Connet::btn_SaveClick);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_Connet::btn_ExitClick);
    // Switching engine enables or disables the server boxes at once.
    connect(cmb_Driver, &QComboBox::currentIndexChanged, this, &Tfm_Connet::cmb_DriverChange);
}

void Tfm_Connet::FormShow()
{
    Tfm_BaseForm::FormShow();
    const ConnectConfig c = ConnectConfig::load(IniFile(AppPaths::configFile()));
    // Any driver other than PostgreSQL is shown as SQLite.
    cmb_Driver->setCurrentIndex(c.driver() == DbDriver::PostgreSQL ? 1 : 0);
    edt_SeverName->setText(c.ServerName);
    edt_UserName->setText(c.UserName);
    edt_Port->setText(c.DBPort);
    edt_Alias->setText(c.DBAlias);
    edt_PWD->setText(c.Password);
    // Called directly because setCurrentIndex emits no change signal when the index is already 0,
    // which would leave the server boxes enabled for SQLite.
    cmb_DriverChange();
}

void Tfm_Connet::cmb_DriverChange()
{
    // The embedded database has no server, login or password.
    const bool server = cmb_Driver->currentData().toString() == QLatin1String("postgresql");
    // Disabled boxes keep their text, so switching back to PostgreSQL shows the earlier values
    // again.
    for (QLineEdit *e : {edt_SeverName, edt_Port, edt_UserName, edt_PWD})
        e->setEnabled(server);
}

void Tfm_Connet::btn_SaveClick()
{
    // The embedded database has no server, login or password to require.
    const bool server = cmb_Driver->currentData().toString() == QLatin1String("postgresql");
    // Server name, login and port are checked only for PostgreSQL; the database name is required
    // for both engines.
    if (server && edt_SeverName->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,服务器IP不能为空!"), this);
        return;
    }
    if (server && edt_UserName->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,数据库用户不能为空!"), this);
        return;
    }
    if (edt_Alias->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,数据库别名不能为空!"), this);
        return;
    }
    if (server && !ConnectConfig::portValid(edt_Port->text())) {
        Msg::info(QStringLiteral("对不起,端口必须是1到65535之间的数字!"), this);
        return;
    }
    // The password is checked even when SQLite has disabled its box, because its text is stored
    // either way.
    if (!ConnectConfig::passwordStorable(edt_PWD->text())) {
        Msg::info(QStringLiteral("对不起,用户密码含有无法保存的字符(如 ß、ï 或表情符号),请换用其他字符!"), this);
        return;
    }
    ConnectConfig c;
    // The text of disabled boxes is saved too, so the server settings survive a switch to SQLite.
    c.ServerName = edt_SeverName->text();
    c.UserName = edt_UserName->text();
    c.Password = edt_PWD->text();
    c.DBPort = edt_Port->text();
    c.DBAlias = edt_Alias->text();
    c.Driver = cmb_Driver->currentData().toString();
    IniFile ini(AppPaths::configFile());
    // store only fills the IniFile object; nothing reaches the disk until save.
    c.store(ini);
    QString error;
    // When saving fails, the dialog stays open with the cause added, so the operator can try
    // again.
    if (!ini.save(&error)) {
        Msg::info(SaveConfigFailedText + QStringLiteral("\r\r") + error, this);
        return;
    }
    Msg::info(QStringLiteral("设置成功,请重新运行软件!"), this);
    // accept closes the dialog before RequestTerminate is called, so the new settings are already
    // written when the program is asked to end.
    accept();
    RequestTerminate();
}
