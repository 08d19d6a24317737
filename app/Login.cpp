#include "Login.h"

#include "AppPaths.h"
#include "AppTerminate.h"
#include "Connet.h"
#include "DM.h"
#include "GetDNSIP.h"
#include "Global.h"
#include "IniFile.h"
#include "Msg.h"
#include "Prompt.h"
#include "PasswordHash.h"
#include "ReportDefaults.h"
#include "UserStore.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

const QString Tfm_Login::LoginSection = QStringLiteral("Login");

namespace {
const QString ConnectFailedText = QStringLiteral("对不起,连接数据库失败!\r");
}

const QString Tfm_Login::NoDatabaseText =
    QStringLiteral("数据库尚不存在,未能登录。\r请单击\"登录\"按钮,设置系统管理员 ADMIN 的密码后新建数据库;\r单击\"退出\"结束程序。");

Tfm_Login::Tfm_Login(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setObjectName(QStringLiteral("fm_Login"));
    setWindowTitle(QStringLiteral("Norvale.销售送货开单软件 V21"));
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setFixedSize(467, 248);
    setAutoFillBackground(true);
    QPalette pal = palette();
    QLinearGradient g(0, 0, 0, 248);
    g.setColorAt(0, QColor(0x2B, 0x5F, 0x9E));
    g.setColorAt(0.45, QColor(0x4A, 0x86, 0xC8));
    g.setColorAt(0.46, QColor(0xF2, 0xF5, 0xFA));
    g.setColorAt(1, QColor(0xE1, 0xE8, 0xF2));
    pal.setBrush(QPalette::Window, g);
    setPalette(pal);

    auto *title = new QLabel(QStringLiteral("Norvale . 销售送货开单软件"), this);
    QFont tf = title->font();
    tf.setPixelSize(24);
    tf.setBold(true);
    title->setFont(tf);
    title->setStyleSheet(QStringLiteral("color: white;"));
    auto *version = new QLabel(QStringLiteral("V.21.01"), this);
    version->setStyleSheet(QStringLiteral("color: white;"));

    cmb_User = new QComboBox(this);
    cmb_User->setObjectName(QStringLiteral("cmb_User"));
    cmb_User->setEditable(false);
    cmb_User->setMinimumWidth(200);
    edt_PWD = new QLineEdit(this);
    edt_PWD->setObjectName(QStringLiteral("edt_PWD"));
    edt_PWD->setEchoMode(QLineEdit::Password);
    btn_Login = new QPushButton(QStringLiteral(" 登录"), this);
    btn_Login->setObjectName(QStringLiteral("btn_Login"));
    btn_Cancel = new QPushButton(QStringLiteral(" 退出"), this);
    btn_Cancel->setObjectName(QStringLiteral("btn_Cancel"));
    btn_Con = new QPushButton(QStringLiteral("设置"), this);
    btn_Con->setObjectName(QStringLiteral("btn_Con"));
    btn_Con->setToolTip(QStringLiteral("数据库连接参数配置"));
    btn_Con->setFlat(true);
    for (QPushButton *b : {btn_Login, btn_Cancel})
        b->setMinimumWidth(72);
    lbl_IP = new QLabel(this);
    lbl_IP->setObjectName(QStringLiteral("lbl_IP"));

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("用户名："), this), 0, 0);
    form->addWidget(cmb_User, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("密  码："), this), 1, 0);
    form->addWidget(edt_PWD, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btn_Login);
    buttons->addWidget(btn_Cancel);
    form->addLayout(buttons, 2, 1);

    auto *top = new QHBoxLayout;
    top->addWidget(title);
    top->addStretch();
    top->addWidget(version, 0, Qt::AlignBottom);
    auto *bottom = new QHBoxLayout;
    bottom->addWidget(lbl_IP);
    bottom->addStretch();
    bottom->addWidget(btn_Con);

    auto *lay = new QVBoxLayout(this);
    lay->setContentsMargins(24, 18, 24, 8);
    lay->addLayout(top);
    lay->addSpacing(46);
    auto *centre = new QHBoxLayout;
    centre->addStretch();
    centre->addLayout(form);
    centre->addStretch();
    lay->addLayout(centre);
    lay->addStretch();
    lay->addLayout(bottom);

    QWidget::setTabOrder(cmb_User, edt_PWD);
    QWidget::setTabOrder(edt_PWD, btn_Login);
    QWidget::setTabOrder(btn_Login, btn_Cancel);

    connect(btn_Login, &QPushButton::clicked, this, &Tfm_Login::btn_LoginClick);
    connect(btn_Cancel, &QPushButton::clicked, this, &Tfm_Login::btn_CancelClick);
    connect(btn_Con, &QPushButton::clicked, this, &Tfm_Login::btn_ConClick);
}

bool Tfm_Login::FormKeyDown(QKeyEvent *event)
{
    // Enter in the password box logs in, like the 登录 button.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && QApplication::focusWidget() == edt_PWD) {
        btn_LoginClick();
        return true;
    }
    return Tfm_BaseForm::FormKeyDown(event);
}

bool Tfm_Login::eventFilter(QObject *watched, QEvent *event)
{
    // A window manager that takes a borderless window into its frame reports the window at the frame's
    // corner (0,0), while it stays centred on the screen. Popups (the user list) and message boxes are
    // placed from that position and would open at the screen's top-left corner: once the window is on
    // the screen, its position is set again so that the window system reports the real one.
    if (event->type() == QEvent::Expose && watched == windowHandle() && windowHandle()->isExposed()
        && windowHandle()->position() != geometry().topLeft())
        windowHandle()->setPosition(geometry().topLeft());
    return Tfm_BaseForm::eventFilter(watched, event);
}

void Tfm_Login::FormShow()
{
    Tfm_BaseForm::FormShow();
    if (m_shown) // the connection chain runs once, when the start-up shows the dialog
        return;
    m_shown = true;
    windowHandle()->installEventFilter(this);
    m_config = ConnectConfig::load(IniFile(AppPaths::configFile()));
    // The embedded database has no server to look up.
    gServerName = m_config.driver() == DbDriver::SQLite ? QStringLiteral("127.0.0.1") : ResolveHostIP(m_config.ServerName);
    edt_PWD->setText(IniFile::read(AppPaths::configFile(), LoginSection, QStringLiteral("DefaultPWD"),
                                   QStringLiteral("271604")));
    lbl_IP->setText(QStringLiteral("IP:") + gServerName);
    // A failed lookup is no server: nothing connects to a host named after the failure.
    if (gServerName == LookupFailedText) {
        Msg::info(ConnectFailedText + QStringLiteral("无法解析服务器名 %1").arg(m_config.ServerName.trimmed()), this);
        return;
    }
    if (connectWithFallbacks())
        loadUsers();
}

bool Tfm_Login::connectWithFallbacks()
{
    const ConnectParams main = m_config.params(gServerName);
    QString error;
    if (fm_DM->open(main, &error))
        return true;

    // The server answers (master database) but the database may be missing: create it from the
    // program's scripts, and only when it does not exist.
    bool exists = false;
    QString masterError;
    if (!Tfm_DM::databaseExists(main, &exists, &masterError)) {
        if (main.driver == DbDriver::PostgreSQL) {
            // Only the last attempt of the chain is reported.
            if (masterOpensWithEmptyPassword(main, &masterError)) {
                IniFile ini(AppPaths::configFile());
                ini.writeString(ConnectConfig::Section, QStringLiteral("PWD"), EncryptStr(QString()));
                QString saveError;
                if (!ini.save(&saveError)) {
                    // Claiming a changed configuration that was not written would send the operator
                    // round the same restart for ever.
                    Msg::info(SaveConfigFailedText + QStringLiteral("\r\r") + saveError, this);
                    return false;
                }
                Msg::info(QStringLiteral("系统配置更改过,请重新运行!"), this);
                endProgram();
                return false;
            }
        }
        Msg::info(ConnectFailedText + masterError, this);
        return false;
    }
    if (!exists) {
        QString password;
        m_noDatabase = true;
        if (!askAdminPassword(&password)) {
            Msg::info(NoDatabaseText, this);
            return false;
        }
        Tfm_DM::setDefaultTemplates(DefaultTemplates());
        if (!Tfm_DM::createDatabase(main, password, &error)) {
            Msg::info(QStringLiteral("对不起,附加失败!\r\r") + error, this);
            return false;
        }
    }
    m_noDatabase = false;
    if (!fm_DM->open(main, &error)) {
        Msg::info(ConnectFailedText + error, this);
        return false;
    }
    return true;
}

bool Tfm_Login::loadUsers()
{
    cmb_User->clear();
    const DbResult r = UserStore::LoginChoices();
    if (!r.ok) {
        Msg::info(ReadFailureText + QStringLiteral("\r") + r.error, this);
        return false;
    }
    for (int i = 0; i < r.size(); ++i)
        cmb_User->addItem(r.text(i, QStringLiteral("OptName")), r.integer(i, QStringLiteral("autoid")));
    const int userId = IniFile(AppPaths::configFile()).readInteger(LoginSection, QStringLiteral("UserID"), -1);
    cmb_User->setCurrentIndex(cmb_User->findData(qint64(userId)));
    return true;
}

void Tfm_Login::btn_LoginClick()
{
    if (m_noDatabase) {
        // The new database was not made yet: 登录 asks for its administrator password again.
        if (connectWithFallbacks())
            loadUsers();
        return;
    }
    if (cmb_User->currentText().trimmed().isEmpty() || cmb_User->currentIndex() < 0) {
        Msg::info(QStringLiteral("对不起,用户名不能为空!"), this);
        return;
    }
    // Dates and times keep the program's own fixed formats whatever the desktop's locale: no check.

    m_config = ConnectConfig::load(IniFile(AppPaths::configFile()));
    LoginState state = CurrentLoginState();
    state.DBName = m_config.DBAlias.trimmed();
    QString error;
    if (!fm_DM->open(m_config.params(gServerName), &error)) {
        Msg::info(ConnectFailedText + error, this);
        return;
    }

    DbResult r = UserStore::LoginUser(cmb_User->currentData().toLongLong());
    if (!r.ok) {
        Msg::info(ReadFailureText + QStringLiteral("\r") + r.error, this);
        return;
    }
    if (r.isEmpty()) {
        Msg::info(NoSuchUserText, this);
        return;
    }
    if (!PasswordHash::verify(r.text(0, QStringLiteral("OptPWD")), edt_PWD->text())) {
        Msg::info(QStringLiteral("对不起,密码错误!"), this);
        return;
    }

    IniFile ini(AppPaths::configFile());
    ini.writeString(LoginSection, QStringLiteral("UName"), cmb_User->currentText().trimmed());
    ini.writeInteger(LoginSection, QStringLiteral("UserID"), int(r.integer(0, QStringLiteral("autoid"))));
    ini.save();

    // The state is put in place whole, and only when every read succeeded.
    if (!ReadLoginState(r, &state, &error)) {
        Msg::info(ReadFailureText + QStringLiteral("\r") + error, this);
        return;
    }
    SetLoginState(state);
    accept();
}

void Tfm_Login::btn_CancelClick()
{
    reject();
}

void Tfm_Login::btn_ConClick()
{
    showConnectSettings();
    if (TerminateRequested())
        reject();
}

void Tfm_Login::showConnectSettings()
{
    Tfm_Connet dlg(this);
    Prompt::pick(&dlg);
}

bool Tfm_Login::masterOpensWithEmptyPassword(const ConnectParams &main, QString *error)
{
    ConnectParams empty = main;
    empty.password.clear();
    bool exists = false;
    return Tfm_DM::databaseExists(empty, &exists, error);
}

void Tfm_Login::endProgram()
{
    RequestTerminate();
    // Closing from inside the show handler has to wait until the show is complete.
    QTimer::singleShot(0, this, &Tfm_Login::reject);
}

bool Tfm_Login::askAdminPassword(QString *password)
{
    AdminPasswordDialog dlg(this);
    if (Prompt::pick(&dlg) != QDialog::Accepted)
        return false;
    *password = dlg.password();
    return true;
}

// ---------------------------------------------------------------------------------------------

AdminPasswordDialog::AdminPasswordDialog(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("dlg_AdminPassword"));
    setWindowTitle(QStringLiteral("新建数据库"));
    auto *note = new QLabel(QStringLiteral("数据库尚不存在，将新建数据库。\n请设置系统管理员 ADMIN 的登录密码："), this);
    edt_PWD1 = new QLineEdit(this);
    edt_PWD1->setObjectName(QStringLiteral("edt_PWD1"));
    edt_PWD1->setEchoMode(QLineEdit::Password);
    edt_PWD2 = new QLineEdit(this);
    edt_PWD2->setObjectName(QStringLiteral("edt_PWD2"));
    edt_PWD2->setEchoMode(QLineEdit::Password);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("密    码："), edt_PWD1);
    form->addRow(QStringLiteral("确认密码："), edt_PWD2);
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    auto *lay = new QVBoxLayout(this);
    lay->addWidget(note);
    lay->addLayout(form);
    lay->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &AdminPasswordDialog::btn_OKClick);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void AdminPasswordDialog::keyPressEvent(QKeyEvent *event)
{
    // Enter in the first box goes on to the confirmation, so a half-typed pair is never submitted;
    // Enter anywhere else submits.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        if (QApplication::focusWidget() == edt_PWD1)
            edt_PWD2->setFocus(Qt::TabFocusReason);
        else
            btn_OKClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

QString AdminPasswordDialog::password() const
{
    return edt_PWD1->text();
}

void AdminPasswordDialog::btn_OKClick()
{
    if (edt_PWD1->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,密码不能为空!"), this);
        return;
    }
    if (edt_PWD1->text() != edt_PWD2->text()) {
        Msg::info(QStringLiteral("对不起,两次输入的密码不一致!"), this);
        return;
    }
    accept();
}
