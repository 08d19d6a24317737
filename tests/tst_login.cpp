// Start-up's login: the connection chain with its fallbacks, the user list, the login checks and the
// login state; the connection settings dialog. Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "AppPaths.h"
#include "AppTerminate.h"
#include "ConnectConfig.h"
#include "Connet.h"
#include "GetDNSIP.h"
#include "Global.h"
#include "IniFile.h"
#include "Login.h"
#include "Msg.h"
#include "PasswordHash.h"

#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QMessageBox>
#include <QPushButton>
#include <QWindow>
#include <QtTest>

namespace {
// The login with the server's answer to an empty master password given by the test.
class TestLogin : public Tfm_Login
{
public:
    // A negative value hands the question to the base class, which asks the server; 0 or 1 answers
    // it here, so the fallback can be driven without a server that really accepts an empty
    // password.
    int emptyAnswer = -1;       // -1 asks the server; 0 refused, 1 accepted
    // Works by replacing Config.ini with a directory of the same path; the test removes that
    // directory again at the end.
    bool blockConfig = false;   // Config.ini cannot be written after the chain read it
    // Counts only the answers given here, not calls passed on to the base class, so a test can
    // check that the fallback ran once.
    int emptyAsked = 0;

protected:
    // Asked by the login's connection chain after the configured password fails; on refusal the
    // error text is appended to the failure message, as in the row expecting "...\rempty password
    // refused".
    bool masterOpensWithEmptyPassword(const ConnectParams &main, QString *error) override
    {
        if (emptyAnswer < 0)
            return Tfm_Login::masterOpensWithEmptyPassword(main, error);
        ++emptyAsked;
        // Done at the moment of the question, after the chain has read Config.ini, so the read
        // still succeeds and only the later write of the emptied password fails.
        if (blockConfig) {
            QFile::remove(AppPaths::configFile());
            QDir().mkpath(AppPaths::configFile());
        }
        if (emptyAnswer == 0) {
            *error = QStringLiteral("empty password refused");
            return false;
        }
        return true;
    }
};

// Points the connection section of Config.ini at a database. Alias and password are passed apart
// from p so tests can name a database or password that differs from the one TestDb set up.
void writeConnect(const ConnectParams &p, const QString &alias, const QString &password)
{
    // Loading the existing file first keeps its other sections and keys when the connection keys
    // are stored back.
    IniFile ini(AppPaths::configFile());
    ConnectConfig c = ConnectConfig::load(ini);
    c.Driver = SqlDialect::driverName(p.driver);
    // For SQLite the server and user are fixed placeholders; only PostgreSQL takes them from p.
    c.ServerName = p.driver == DbDriver::PostgreSQL ? p.host : QStringLiteral("127.0.0.1");
    // A port of 0 or less is written as 1433, which connectSettingsChecks shows is read back as
    // port 0, the same as an empty port.
    c.DBPort = p.port > 0 ? QString::number(p.port) : QStringLiteral("1433");
    c.UserName = p.driver == DbDriver::PostgreSQL ? p.user : QStringLiteral("sa");
    c.Password = password;
    c.DBAlias = alias;
    c.store(ini);
    // QVERIFY in a helper only returns from the helper: the failure is recorded, but the calling
    // test carries on.
    QVERIFY(ini.save());
}
}

// QTest runs init before and cleanup after each slot and each data row, so every row gets its own
// database, Config.ini and message catcher.
class tst_login : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void connectionChain_data();
    void connectionChain();
    void emptyPasswordFallback_data();
    void emptyPasswordFallback();
    void loginChecks_data();
    void loginChecks();
    void loginFillsState();
    void failedReadLeavesNoState_data();
    void failedReadLeavesNoState();
    void enterInPasswordLogsIn();
    void popupsOpenOverTheLogin();
    void newDatabasePasswordByKeyboard();
    void connectSettings();
    void connectSettingsChecks_data();
    void connectSettingsChecks();
    void configBecomesPrivate();
    void aliasInOtherCase();

private:
    // The database for the current row; it is rebuilt by init.
    std::unique_ptr<TestDb> db;
    // Catches the messages and modal dialogs that the code under test would show; texts collects
    // the message texts in order.
    std::unique_ptr<TestPrompter> msgs;
    // Read by the onPick handler set in init, so a test can change it before the dialog appears.
    bool adminAnswer = true; // the password dialog confirmed or cancelled
    // Reset to 0 in init; counts only AdminPasswordDialog prompts.
    int adminAsked = 0;
    // Returns the new AutoID, or -1 when the insert fails; callers check for > 0.
    qint64 addUser(const QString &code, const QString &name, const QString &password, int stop, int admin);
};

// Clears the terminate flag and the login state first, so nothing set by an earlier row carries
// into this one.
void tst_login::init()
{
    ClearTerminateRequest();
    ClearLoginState();
    msgs.reset();
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
    // Config.ini then names the freshly set up database, so a login shown without changes connects
    // to it.
    writeConnect(db->params, db->params.database, db->params.password);
    msgs = std::make_unique<TestPrompter>();
    // The new database's password dialog: typed twice and confirmed, or cancelled.
    adminAnswer = true;
    adminAsked = 0;
    // Any other dialog is answered Rejected and not counted. Typing the same password twice and
    // pressing OK makes the dialog accept, so result() is Accepted.
    msgs->onPick = [this](QDialog *dialog) {
        auto *dlg = qobject_cast<AdminPasswordDialog *>(dialog);
        if (!dlg)
            return int(QDialog::Rejected);
        ++adminAsked;
        if (!adminAnswer) {
            dlg->reject();
            return dlg->result();
        }
        dlg->edt_PWD1->setText(QStringLiteral("Start#1"));
        dlg->edt_PWD2->setText(QStringLiteral("Start#1"));
        dlg->btn_OKClick();
        return dlg->result();
    };
}

// The prompter is released before the database, the reverse of the order init creates them.
void tst_login::cleanup()
{
    msgs.reset();
    db.reset();
}

qint64 tst_login::addUser(const QString &code, const QString &name, const QString &password, int stop, int admin)
{
    // The stored password goes through PasswordHash::hash, and OptPY is left empty. Stop=1 makes a
    // stopped user, and admin=1 an administrator.
    const DbResult r = fm_DM->query(QStringLiteral("INSERT INTO tUser (OptCode,OptName,OptPY,OptPWD,bAdmin,Stop) "
                                                   "VALUES (?,?,'',?,?,?) RETURNING AutoID"),
                                    {code, name, PasswordHash::hash(password), admin, stop});
    return r.ok ? r.integer(0, QStringLiteral("AutoID")) : -1;
}

// A row gives the situation, whether the new database's password prompt is confirmed, how often it
// is shown, whether users end up listed, and the start of the one expected message.
void tst_login::connectionChain_data()
{
    QTest::addColumn<QString>("situation");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("usersListed");
    QTest::addColumn<QString>("message");
    QTest::newRow("database present") << "present" << true << 0 << true << "";
    QTest::newRow("missing: created from the scripts") << "missing" << true << 1 << true << "";
    QTest::newRow("missing: password prompt cancelled") << "missing" << false << 1 << false << Tfm_Login::NoDatabaseText;
    QTest::newRow("bad database name") << "badname" << true << 0 << false << "对不起,连接数据库失败!\r";
    // These rows need a server, port, host and password, which only PostgreSQL has.
    if (TestDb::engine() == DbDriver::PostgreSQL) {
        QTest::newRow("wrong server password") << "wrongpw" << true << 0 << false << "对不起,连接数据库失败!\r";
        QTest::newRow("server unreachable") << "noserver" << true << 0 << false << "对不起,连接数据库失败!\r";
        QTest::newRow("server name not resolved") << "badhost" << true << 0 << false
                                                  << "对不起,连接数据库失败!\r无法解析服务器名 -bad.example";
    }
}

// Each row spoils one link of Config.ini, shows the login, and checks where the chain ends:
// connected with users listed, or one failure message.
void tst_login::connectionChain()
{
    QFETCH(QString, situation);
    QFETCH(bool, answer);
    QFETCH(int, asked);
    QFETCH(bool, usersListed);
    QFETCH(QString, message);

    ConnectParams p = db->params;
    QString alias = p.database;
    QString password = p.password;
    // A name no database has yet, so the chain reaches its create step.
    if (situation == QLatin1String("missing"))
        alias = TestDb::uniqueName();
    // A path-like name must be refused without asking for a password, so asked is 0 in that row.
    if (situation == QLatin1String("badname"))
        alias = QStringLiteral("../../etc/x");
    if (situation == QLatin1String("wrongpw"))
        password = QStringLiteral("not-the-password");
    if (situation == QLatin1String("badhost"))
        p.host = QStringLiteral("-bad.example"); // refused by the lookup without running it
    if (situation == QLatin1String("noserver"))
        p.port = 1; // nothing listens there
    writeConnect(p, alias, password);
    // Closed so the login has to open the connection itself from Config.ini.
    fm_DM->close();

    TestLogin login;
    adminAnswer = answer;
    // The chain runs in the show handler, so it has finished once the window is exposed and the
    // checks below run.
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));

    QCOMPARE(adminAsked, asked);
    // The list is filled exactly when the connection ends up open, so both checks use usersListed.
    QCOMPARE(login.cmb_User->count() > 0, usersListed);
    QCOMPARE(fm_DM->isOpen(), usersListed);
    if (message.isEmpty())
        QVERIFY2(msgs->texts.isEmpty(), qPrintable(msgs->texts.join(QLatin1Char('|'))));
    else {
        QCOMPARE(msgs->texts.size(), 1); // only the last failure of the chain is reported
        QVERIFY(msgs->last().startsWith(message));
    }
    QVERIFY(!TerminateRequested());
    QVERIFY(fm_DM->params().host != LookupFailedText); // never a server named after the failure

    // The database the chain aimed at: the row's params with the alias written to Config.ini.
    ConnectParams created = p;
    created.database = alias;
    if (situation == QLatin1String("missing")) {
        bool exists = true;
        QString error;
        fm_DM->close();
        QVERIFY(Tfm_DM::databaseExists(created, &exists, &error));
        QCOMPARE(exists, answer); // nothing left behind when the operator cancels
        // For SQLite a cancelled creation must also leave no file on disk.
        if (created.driver == DbDriver::SQLite && !answer)
            QVERIFY(!QFileInfo::exists(created.sqliteFile()));
        // Only the cancelled row gets here. Clicking login reruns the chain, which shows the
        // password prompt a second time, hence adminAsked becomes 2.
        if (!answer) {
            // 登录 asks for the new database's password again; this time the operator gives it.
            adminAnswer = true;
            msgs->clear();
            login.btn_LoginClick();
            QCOMPARE(adminAsked, 2);
            QVERIFY(login.cmb_User->count() > 0);
            QVERIFY(msgs->texts.isEmpty());
            QVERIFY(fm_DM->isOpen());
            fm_DM->close();
            // Lets the cancelled row go on to the admin login below, like the confirmed row.
            answer = true;
        }
        if (answer) {
            // The new database's administrator logs in with the password chosen at creation.
            QVERIFY(fm_DM->open(created, &error));
            login.cmb_User->setCurrentIndex(0);
            // The lower-case "start#1" still matches the "Start#1" given at creation, because the
            // login check ignores letter case (see the "other case and blanks" row of
            // loginChecks).
            login.edt_PWD->setText(QStringLiteral("start#1"));
            login.btn_LoginClick();
            QCOMPARE(login.result(), int(QDialog::Accepted));
            QCOMPARE(gUserCode, QStringLiteral("ADMIN"));
            fm_DM->close();
            // Dropped so the uniquely named databases do not pile up on the server or on disk.
            TestDb::dropDatabase(created);
        }
    }
}

// Refused leaves "secret" in Config.ini and the program running. Accepted empties the stored
// password and requests an end. Accepted with an unwritable file reports the save failure and
// keeps running; "-" then means the config path is still a directory.
void tst_login::emptyPasswordFallback_data()
{
    QTest::addColumn<int>("emptyAnswer");
    QTest::addColumn<bool>("blockConfig");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("ends");
    QTest::addColumn<QString>("storedPassword"); // what Config.ini holds afterwards; "-" unreadable
    QTest::newRow("refused: the last attempt is reported")
        << 0 << false << "对不起,连接数据库失败!\rempty password refused" << false << "secret";
    QTest::newRow("accepted: password emptied, program ends")
        << 1 << false << "系统配置更改过,请重新运行!" << true << "";
    QTest::newRow("accepted but Config.ini not writable: reported, program goes on")
        << 1 << true << "对不起,保存配置失败!\r\r" << false << "-";
}

// The config is a PostgreSQL one whatever engine the suite runs on, since the first connection
// only has to fail.
void tst_login::emptyPasswordFallback()
{
    QFETCH(int, emptyAnswer);
    QFETCH(bool, blockConfig);
    QFETCH(QString, message);
    QFETCH(bool, ends);
    QFETCH(QString, storedPassword);

    // A PostgreSQL server that refuses the configured password (nothing listens on port 1).
    ConnectParams p;
    p.driver = DbDriver::PostgreSQL;
    p.host = QStringLiteral("127.0.0.1");
    p.port = 1;
    p.user = QStringLiteral("postgres");
    p.database = QStringLiteral("nvkd_absent");
    writeConnect(p, p.database, QStringLiteral("secret"));
    fm_DM->close();

    TestLogin login;
    login.emptyAnswer = emptyAnswer;
    login.blockConfig = blockConfig;
    login.show(); // the chain runs in the show handler; an end closes the login right after it
    // QTRY_COMPARE polls because in the ending row the login closes only after the show handler
    // returns.
    QTRY_COMPARE(login.isVisible(), !ends);
    QCOMPARE(login.emptyAsked, 1);
    // No connection was ever made, so no database creation prompt is shown.
    QCOMPARE(adminAsked, 0);
    QCOMPARE(msgs->texts.size(), 1);
    // Messages ending in "\r" are followed by the driver's own error text, which differs between
    // systems, so only their start is compared; the others must match whole.
    if (message.endsWith(QLatin1Char('\r')))
        QVERIFY2(msgs->last().startsWith(message), qPrintable(msgs->last()));
    else
        QCOMPARE(msgs->last(), message);
    QCOMPARE(TerminateRequested(), ends);
    QCOMPARE(login.cmb_User->count(), 0);
    if (storedPassword == QLatin1String("-")) {
        // rmdir both removes the directory made by blockConfig and shows that nothing was written
        // in its place.
        QVERIFY(QDir().rmdir(AppPaths::configFile()));
    } else {
        QCOMPARE(ConnectConfig::load(IniFile(AppPaths::configFile())).Password, storedPassword);
        // Even an emptied password is written as a PWD key rather than the key being dropped.
        QVERIFY(IniFile(AppPaths::configFile()).hasKey(ConnectConfig::Section, QStringLiteral("PWD")));
    }
}

void tst_login::loginChecks_data()
{
    // Matched against the "(CODE)" ending of the list entries.
    QTest::addColumn<QString>("user");    // code of the user to choose; empty: none
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message"); // empty: logged in
    QTest::newRow("no user chosen") << "" << "x" << "对不起,用户名不能为空!";
    QTest::newRow("wrong password") << "ZHANG" << "wrong" << "对不起,密码错误!";
    // Upper and lower case are treated alike and surrounding blanks are dropped, so "  pa55word "
    // matches "Pa55Word".
    QTest::newRow("other case and blanks") << "ZHANG" << "  pa55word " << "";
    QTest::newRow("exact password") << "ZHANG" << "Pa55Word" << "";
    // A stopped user is listed but refused at login.
    QTest::newRow("stopped user") << "LI" << "Pa55Word" << "对不起,该用户不存在!";
    // The check reads the user again at the click, so a row deleted after the list was filled is
    // refused.
    QTest::newRow("user deleted since the list was loaded") << "GONE" << "Pa55Word" << "对不起,该用户不存在!";
    QTest::newRow("empty password against a set one") << "ZHANG" << "" << "对不起,密码错误!";
}

void tst_login::loginChecks()
{
    QFETCH(QString, user);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QVERIFY(addUser(QStringLiteral("ZHANG"), QStringLiteral("张三"), QStringLiteral("Pa55Word"), 0, 0) > 0);
    QVERIFY(addUser(QStringLiteral("LI"), QStringLiteral("李四"), QStringLiteral("Pa55Word"), 1, 0) > 0);
    // The id is kept to delete this user after the login's list is filled.
    const qint64 gone = addUser(QStringLiteral("GONE"), QStringLiteral("王五"), QStringLiteral("Pa55Word"), 0, 0);

    TestLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // ADMIN from the test database plus the three added here, including the stopped LI.
    QCOMPARE(login.cmb_User->count(), 4); // stopped users are listed too
    QCOMPARE(login.cmb_User->itemText(0), QStringLiteral("系统管理员(ADMIN)"));
    QCOMPARE(login.edt_PWD->text(), QStringLiteral("271604")); // the pre-filled password setting
    QCOMPARE(login.cmb_User->currentIndex(), -1);               // no remembered user yet
    if (user == QLatin1String("GONE"))
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser WHERE AutoID=?"), {gone}));

    // An empty user code selects nothing, so the index stays -1 for the "no user chosen" row.
    for (int i = 0; i < login.cmb_User->count(); ++i)
        if (!user.isEmpty() && login.cmb_User->itemText(i).endsWith(QLatin1Char('(') + user + QLatin1Char(')')))
            login.cmb_User->setCurrentIndex(i);
    login.edt_PWD->setText(typed);
    login.btn_LoginClick();

    if (message.isEmpty()) {
        QVERIFY2(msgs->texts.isEmpty(), qPrintable(msgs->texts.join(QLatin1Char('|'))));
        QCOMPARE(login.result(), int(QDialog::Accepted));
        // The user is remembered and preselected next time.
        TestLogin again;
        again.show();
        QVERIFY(QTest::qWaitForWindowExposed(&again));
        QCOMPARE(again.cmb_User->currentText(), QStringLiteral("张三(ZHANG)"));
        QCOMPARE(IniFile::read(AppPaths::configFile(), QStringLiteral("Login"), QStringLiteral("UName")),
                 QStringLiteral("张三(ZHANG)"));
    } else {
        QCOMPARE(msgs->texts, QStringList{message});
        // A refused login keeps the dialog open and sets no login state.
        QVERIFY(login.isVisible());
        QVERIFY(gUserCode.isEmpty());
    }
}

void tst_login::loginFillsState()
{
    QVERIFY(addUser(QStringLiteral("ZHANG"), QStringLiteral("张三"), QStringLiteral("pw"), 0, 0) > 0);
    // The blanks around the company name are there to show they are trimmed; gCompanyName is
    // compared without them.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tCompany SET name=?, address=?, phone=?, fax=?"),
                        {QStringLiteral(" 诺瓦商贸 "), QStringLiteral("人民路1号"), QStringLiteral("0571-1234"),
                         QStringLiteral("0571-5678")}));
    // The tSysSet row with AutoID 15 holds the value that ends up in gQueryMonths.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='3' WHERE AutoID=15")));

    TestLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    login.cmb_User->setCurrentIndex(login.cmb_User->findText(QStringLiteral("张三(ZHANG)")));
    // "PW" against the stored "pw" passes, because letter case is ignored.
    login.edt_PWD->setText(QStringLiteral("PW"));
    login.btn_LoginClick();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(!gIsAdmin);
    QCOMPARE(gUserCode, QStringLiteral("ZHANG"));
    QCOMPARE(gUserName, QStringLiteral("张三"));
    QVERIFY(!gUserID.isEmpty());
    QCOMPARE(gCompanyName, QStringLiteral("诺瓦商贸"));
    QCOMPARE(gCompanyAddress, QStringLiteral("人民路1号"));
    QCOMPARE(gCompanyPhone, QStringLiteral("0571-1234"));
    QCOMPARE(gCompanyFax, QStringLiteral("0571-5678"));
    QCOMPARE(gDBName, db->params.database);
    QCOMPARE(gQueryMonths, 3);

    // A months value that is not a number counts as 1.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='three' WHERE AutoID=15")));
    // No user is chosen here: the second login relies on ZHANG being preselected as the remembered
    // user.
    TestLogin second;
    second.show();
    QVERIFY(QTest::qWaitForWindowExposed(&second));
    second.edt_PWD->setText(QStringLiteral("pw"));
    second.btn_LoginClick();
    QCOMPARE(gQueryMonths, 1);
}

// Each row renames one of the two tables that login reads after the password has passed.
void tst_login::failedReadLeavesNoState_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("company") << "tCompany";
    QTest::newRow("settings") << "tSysSet";
}

// A password that passes and then a read that fails: nothing of the login state is set, and a
// later login that reads everything sets it whole.
void tst_login::failedReadLeavesNoState()
{
    QFETCH(QString, table);
    TestLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    login.cmb_User->setCurrentIndex(0);
    login.edt_PWD->setText(TestDb::AdminPassword);
    // Renamed after the list is loaded and the password typed, so the user lookup works and only
    // the later read fails.
    QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE %1 RENAME TO tGone").arg(table)));
    login.btn_LoginClick();
    // Renamed back at once, before any check could return early, so the retry below and later rows
    // find the table.
    QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tGone RENAME TO %1").arg(table)));
    QCOMPARE(msgs->texts.size(), 1);
    QVERIFY2(msgs->texts.first().startsWith(ReadFailureText + QStringLiteral("\r")), qPrintable(msgs->texts.first()));
    QVERIFY(login.isVisible());
    QVERIFY(!gIsAdmin);
    QVERIFY(gUserID.isEmpty());
    QVERIFY(gUserCode.isEmpty());
    QVERIFY(gUserName.isEmpty());
    QVERIFY(gCompanyName.isEmpty());
    QVERIFY(gDBName.isEmpty());
    // 0 is the value left by ClearLoginState in init, so it shows nothing was written.
    QCOMPARE(gQueryMonths, 0);

    // The same dialog retried with the table restored must set the whole state.
    login.btn_LoginClick();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(gIsAdmin);
    QCOMPARE(gUserCode, QStringLiteral("ADMIN"));
    QCOMPARE(gDBName, db->params.database);
}

void tst_login::enterInPasswordLogsIn()
{
    TestLogin login;
    login.show();
    // Waiting for the window to become active, not just exposed, is needed for the key event to
    // reach the focused password box.
    QVERIFY(QTest::qWaitForWindowActive(&login));
    login.cmb_User->setCurrentIndex(0);
    login.edt_PWD->setText(TestDb::AdminPassword);
    login.edt_PWD->setFocus();
    // Return in the password box logs in the same way as the login button.
    QTest::keyClick(login.edt_PWD, Qt::Key_Return);
    QCOMPARE(login.result(), int(QDialog::Accepted));
    QVERIFY(gIsAdmin);
}

// The user list drops down under its box and a message box belongs to the login, so a window
// manager places it over the login. (The wrong position some window managers report for the
// borderless login is not reproducible here; under tools/look.sh it is.)
void tst_login::popupsOpenOverTheLogin()
{
    TestLogin login;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // The native window's position must equal the widget's own top-left, so popups placed from
    // either one land in the same place.
    QCOMPARE(login.windowHandle()->position(), login.geometry().topLeft());

    login.cmb_User->showPopup();
    // The popup is the window that holds the list view, not the view itself.
    QWidget *popup = login.cmb_User->view()->window();
    QTRY_VERIFY(popup->isVisible());
    // The combo box in global coordinates, the same system as the popup's geometry.
    const QRect box(login.cmb_User->mapToGlobal(QPoint(0, 0)), login.cmb_User->size());
    QVERIFY2(login.frameGeometry().contains(popup->geometry().topLeft()),
             qPrintable(QStringLiteral("popup at %1,%2").arg(popup->x()).arg(popup->y())));
    QCOMPARE(popup->x(), box.x());
    // The list may open below its box or above it, so the popup's top may lie anywhere from one
    // popup height above the box down to the box's bottom.
    QVERIFY(popup->y() >= box.top() - popup->height() && popup->y() <= box.bottom());
    login.cmb_User->hidePopup();

    // Created with the login as parent, so the window system gets the login as the box's transient
    // parent.
    auto msgBox = Msg::makeBox(Msg::Notice, QStringLiteral("x"), &login);
    QCOMPARE(msgBox->parentWidget(), &login);
    msgBox->show();
    QVERIFY(QTest::qWaitForWindowExposed(msgBox.get()));
    QCOMPARE(msgBox->windowHandle()->transientParent(), login.windowHandle());
    QVERIFY(login.frameGeometry().intersects(msgBox->frameGeometry()));
}

// Enter in the first password box of a new database goes on to the confirmation; Enter there
// submits the pair.
void tst_login::newDatabasePasswordByKeyboard()
{
    // Used on its own here, without a login; any message goes to msgs, as set up by init.
    AdminPasswordDialog dlg;
    dlg.show();
    // The dialog is made active so the typed keys reach the focused box.
    QApplication::setActiveWindow(&dlg);
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    dlg.edt_PWD1->setFocus();
    QTest::keyClicks(dlg.edt_PWD1, QStringLiteral("Start#1"));
    // Enter in the first box only moves focus to the second: no message, and the dialog stays
    // open.
    QTest::keyClick(dlg.edt_PWD1, Qt::Key_Return);
    QVERIFY(msgs->texts.isEmpty());
    QVERIFY(dlg.isVisible());
    QCOMPARE(QApplication::focusWidget(), dlg.edt_PWD2);
    QTest::keyClicks(dlg.edt_PWD2, QStringLiteral("Start#2"));
    QTest::keyClick(dlg.edt_PWD2, Qt::Key_Return);
    // A mismatch is reported and the dialog stays open for another try.
    QCOMPARE(msgs->texts, QStringList{QStringLiteral("对不起,两次输入的密码不一致!")});
    QVERIFY(dlg.isVisible());
    dlg.edt_PWD2->clear();
    QTest::keyClicks(dlg.edt_PWD2, QStringLiteral("Start#1"));
    QTest::keyClick(dlg.edt_PWD2, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(dlg.password(), QStringLiteral("Start#1"));
}

void tst_login::connectSettings()
{
    // Without Config.ini the dialog shows its default values.
    QFile::remove(AppPaths::configFile());
    {
        Tfm_Connet dlg;
        dlg.show();
        QCOMPARE(dlg.edt_SeverName->text(), QStringLiteral("127.0.0.1"));
        QCOMPARE(dlg.edt_Port->text(), QStringLiteral("1433"));
        QCOMPARE(dlg.edt_UserName->text(), QStringLiteral("sa"));
        QCOMPARE(dlg.edt_PWD->text(), ConnectConfig::DefaultPassword);
        QCOMPARE(dlg.edt_PWD->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.edt_Alias->text(), QStringLiteral("NVKD"));
        // The default driver, SQLite, needs no server, so the server box is disabled.
        QVERIFY(!dlg.edt_SeverName->isEnabled()); // SQLite: no server

        // Index 1 is PostgreSQL, as in the data rows with a server.
        dlg.cmb_Driver->setCurrentIndex(1); // the server boxes are required for PostgreSQL only
        const QList<QPair<QLineEdit *, QString>> required = {
            {dlg.edt_SeverName, QStringLiteral("对不起,服务器IP不能为空!")},
            {dlg.edt_UserName, QStringLiteral("对不起,数据库用户不能为空!")},
            {dlg.edt_Alias, QStringLiteral("对不起,数据库别名不能为空!")}};
        // Blanks each required box in turn and restores it afterwards, so only one box is empty at
        // each save. The two spaces show that blanks count as empty.
        for (const auto &r : required) {
            const QString keep = r.first->text();
            r.first->setText(QStringLiteral("  "));
            dlg.btn_Save->click();
            QCOMPARE(msgs->last(), r.second);
            r.first->setText(keep);
        }
        // None of the refused saves wrote Config.ini or requested an end.
        QVERIFY(!QFileInfo::exists(AppPaths::configFile()));
        QVERIFY(!TerminateRequested());

        QVERIFY(dlg.edt_SeverName->isEnabled());
        // The password is trimmed when saved, as the check of c.Password shows, and an empty port
        // is stored as empty.
        dlg.edt_PWD->setText(QStringLiteral("  MixedCase "));
        dlg.edt_Port->setText(QString());
        dlg.btn_Save->click();
        QCOMPARE(msgs->last(), QStringLiteral("设置成功,请重新运行软件!"));
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // A successful save requests an end so the program starts again with the new settings.
        QVERIFY(TerminateRequested());
    }
    const ConnectConfig c = ConnectConfig::load(IniFile(AppPaths::configFile()));
    QCOMPARE(c.Password, QStringLiteral("MixedCase"));
    QCOMPARE(c.DBPort, QString());
    QCOMPARE(c.driver(), DbDriver::PostgreSQL);
    QFile f(AppPaths::configFile());
    QVERIFY(f.open(QIODevice::ReadOnly));
    // The password is stored in the file in a form that does not contain its plain text.
    QVERIFY(!f.readAll().contains("MixedCase"));
    // The saved file must not be readable by its group or by others.
    QVERIFY(!(QFile::permissions(AppPaths::configFile()) & (QFileDevice::ReadOther | QFileDevice::ReadGroup)));

    // A file that cannot be written is reported, never "设置成功".
    ClearTerminateRequest();
    QFile::remove(AppPaths::configFile());
    // A directory at the config path makes the save fail.
    QVERIFY(QDir().mkpath(AppPaths::configFile()));
    Tfm_Connet blocked;
    blocked.show();
    blocked.btn_Save->click();
    QVERIFY(msgs->last().startsWith(QStringLiteral("对不起,保存配置失败!")));
    QVERIFY(!TerminateRequested());
    // Removed so later rows can write Config.ini again.
    QVERIFY(QDir().rmdir(AppPaths::configFile()));
}

// What the settings dialog stores or refuses. Nothing refused reaches Config.ini.
void tst_login::connectSettingsChecks_data()
{
    QTest::addColumn<int>("driver");
    QTest::addColumn<QString>("server");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("message"); // empty: saved
    const QString portText = QStringLiteral("对不起,端口必须是1到65535之间的数字!");
    const QString pwText = QStringLiteral("对不起,用户密码含有无法保存的字符(如 ß、ï 或表情符号),请换用其他字符!");
    // SQLite needs no server and no user, so empty boxes save.
    QTest::newRow("SQLite without server and user") << 0 << "" << "" << "" << "" << "";
    // 1433 saves, and is read back as port 0 like an empty port.
    QTest::newRow("port 1433") << 1 << "db.example" << "nvkd" << "1433" << "pw" << "";
    QTest::newRow("port 5433") << 1 << "db.example" << "nvkd" << "5433" << "pw" << "";
    QTest::newRow("port 65535") << 1 << "db.example" << "nvkd" << "65535" << "pw" << "";
    QTest::newRow("port with a letter") << 1 << "db.example" << "nvkd" << "5433x" << "pw" << portText;
    QTest::newRow("port 0") << 1 << "db.example" << "nvkd" << "0" << "pw" << portText;
    QTest::newRow("port 65536") << 1 << "db.example" << "nvkd" << "65536" << "pw" << portText;
    QTest::newRow("negative port") << 1 << "db.example" << "nvkd" << "-1" << "pw" << portText;
    QTest::newRow("Chinese password") << 1 << "db.example" << "nvkd" << "" << "密码Ab1" << "";
    QTest::newRow("password with ß") << 1 << "db.example" << "nvkd" << "" << "Straße" << pwText;
    QTest::newRow("password with ï") << 1 << "db.example" << "nvkd" << "" << "naïve" << pwText;
    QTest::newRow("password with an emoji") << 1 << "db.example" << "nvkd" << "" << "pw\U0001F600" << pwText;
    // The password is checked even while SQLite hides its box.
    QTest::newRow("SQLite, emoji in the hidden password") << 0 << "" << "" << "" << "\U0001F600" << pwText;
}

void tst_login::connectSettingsChecks()
{
    QFETCH(int, driver);
    QFETCH(QString, server);
    QFETCH(QString, user);
    QFETCH(QString, port);
    QFETCH(QString, password);
    QFETCH(QString, message);
    QFile::remove(AppPaths::configFile());
    Tfm_Connet dlg;
    dlg.show();
    // The driver is set before the boxes are filled.
    dlg.cmb_Driver->setCurrentIndex(driver);
    dlg.edt_SeverName->setText(server);
    dlg.edt_UserName->setText(user);
    dlg.edt_Port->setText(port);
    dlg.edt_PWD->setText(password);
    dlg.edt_Alias->setText(QStringLiteral("NVKD"));
    dlg.btn_Save->click();
    if (!message.isEmpty()) {
        QCOMPARE(msgs->texts, QStringList{message});
        // A refused save writes no Config.ini and requests no end.
        QVERIFY(!QFileInfo::exists(AppPaths::configFile()));
        QVERIFY(!TerminateRequested());
        return;
    }
    QCOMPARE(msgs->texts, QStringList{QStringLiteral("设置成功,请重新运行软件!")});
    const ConnectConfig c = ConnectConfig::load(IniFile(AppPaths::configFile()));
    QCOMPARE(c.Password, password);
    QCOMPARE(c.DBPort, port);
    QCOMPARE(c.ServerName, server);
    // The port read back is 0 for "1433" or an empty port and the number otherwise, so "5433"
    // gives 5433.
    QCOMPARE(c.params(QStringLiteral("h")).port, port == QLatin1String("1433") || port.isEmpty() ? 0 : port.toInt());
}

// A Config.ini that others may read becomes owner-only once a password is written into it.
void tst_login::configBecomesPrivate()
{
    QFile::remove(AppPaths::configFile());
    {
        QFile f(AppPaths::configFile());
        QVERIFY(f.open(QIODevice::WriteOnly));
        // This key, set before the dialog runs, is checked at the end to be kept by the save.
        f.write("[Login]\r\nUserID=1\r\n");
    }
    // Group and others may read the file before the save.
    QVERIFY(QFile::setPermissions(AppPaths::configFile(), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                             | QFileDevice::ReadGroup | QFileDevice::ReadOther));
    Tfm_Connet dlg;
    dlg.show();
    dlg.edt_PWD->setText(QStringLiteral("secret"));
    dlg.btn_Save->click();
    QCOMPARE(msgs->last(), QStringLiteral("设置成功,请重新运行软件!"));
    // Owner, group and others (the "user" bits only repeat those that apply to the tester).
    QCOMPARE(int(QFile::permissions(AppPaths::configFile()) & 0x7077), int(QFileDevice::ReadOwner | QFileDevice::WriteOwner));
    // The save keeps keys written by others.
    QCOMPARE(IniFile(AppPaths::configFile()).readInteger(QStringLiteral("Login"), QStringLiteral("UserID"), 0), 1);
}

// An alias that differs from the existing database in letter case opens that database; nothing
// offers to create a second, empty one.
void tst_login::aliasInOtherCase()
{
    // The upper-case form of the existing database's name.
    const QString alias = db->params.database.toUpper();
    // Guards against a name with no lower-case letters, where the row would test nothing.
    QVERIFY(alias != db->params.database);
    writeConnect(db->params, alias, db->params.password);
    fm_DM->close();
    TestLogin login;
    adminAnswer = true;
    login.show();
    QVERIFY(QTest::qWaitForWindowExposed(&login));
    // The existing database is found, so no creation prompt is shown.
    QCOMPARE(adminAsked, 0);
    QVERIFY2(msgs->texts.isEmpty(), qPrintable(msgs->texts.join(QLatin1Char('|'))));
    QVERIFY(login.cmb_User->count() > 0);
    login.cmb_User->setCurrentIndex(0);
    login.edt_PWD->setText(TestDb::AdminPassword);
    login.btn_LoginClick();
    QCOMPARE(login.result(), int(QDialog::Accepted));
    // PostgreSQL opens the existing database under its real name; SQLite opens the existing file,
    // whose name is the database name plus ".db".
    if (TestDb::engine() == DbDriver::PostgreSQL)
        QCOMPARE(fm_DM->params().database, db->params.database);
    else
        QCOMPARE(QFileInfo(fm_DM->params().sqliteFile()).fileName(), db->params.database + QStringLiteral(".db"));
    bool exists = false;
    QString error;
    ConnectParams other = db->params;
    other.database = alias;
    // The other-case alias is reported as existing, and creating it is refused.
    QVERIFY(Tfm_DM::databaseExists(other, &exists, &error));
    QVERIFY(exists);
    QVERIFY(!Tfm_DM::createDatabase(other, QStringLiteral("x1"), &error));
}

// Creates the application object the widgets need and runs each slot with init and cleanup around
// it.
QTEST_MAIN(tst_login)
#include "tst_login.moc"
