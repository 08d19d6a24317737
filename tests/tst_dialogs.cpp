// The company record dialog and the password change dialog, driven through their buttons on a
// fresh database.
#include "ChangePWD.h"
#include "Company.h"
#include "Global.h"
#include "MasterDataWindows.h"
#include "PasswordHash.h"
#include "RecordSet.h"
#include "EditCases.h"
#include "TestDb.h"
#include "WindowRegistry.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QtTest>

namespace {
// The texts the dialogs hand to the prompter, compared word for word against TestPrompter::texts:
// Saved follows a company save, Question is the confirmation asked before a password is written,
// and Changed follows a password that was written.
const QString Saved = QStringLiteral("保存成功!");
const QString Question = QStringLiteral("请确认是否修改密码");
const QString Changed = QStringLiteral("修改密码成功!");

// Returns every tBase row with ccode 9999, the rows the company dialog keeps its account in,
// oldest first; tests compare the count to 0 or 1 to see whether a save created the row, reused
// it, or left it alone.
DbResult accountRows()
{
    return fm_DM->query(QStringLiteral("SELECT code,name,py,stop,ccode FROM tBase WHERE ccode=9999 ORDER BY autoid"));
}

// Returns the OptPWD hash of the given user, or a null QString when the query fails or no row
// matches, so a deleted user reads as empty instead of failing inside the helper.
QString storedPwd(qint64 userId)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT OptPWD FROM tUser WHERE AutoID=?"), {userId});
    return r.ok && !r.isEmpty() ? r.text(0, QStringLiteral("OptPWD")) : QString();
}

// A prompter that runs a step of its own when the question comes, as another workstation
// would between the read and the write.
class InterferingMsgs : public TestPrompter
{
public:
    // The step runs from inside the prompter's message hook, while the dialog waits for the answer
    // to its question, so whatever it does to the database lands after the dialog's checks and
    // before its write.
    explicit InterferingMsgs(std::function<void()> onQuestion)
    {
        // Assigning onMessage replaces whatever hook TestPrompter set; only a Question message
        // runs the step, and messages of any other kind trigger nothing here.
        onMessage = [onQuestion](Msg::Kind kind, const QString &) {
            if (kind == Msg::Question)
                onQuestion();
        };
    }
};
}

// QtTest runs the private slots in the order they are declared, and the tests share one database:
// company_firstStart relies on running before any resetCompany call, and changePwd_writeFailure
// can replace the U1 row and with it userId.
class tst_dialogs : public QObject
{
    Q_OBJECT
private:
    // Owned here: created by TestDb::started in initTestCase and deleted in cleanupTestCase.
    TestDb *db = nullptr;
    // Folder for the dialog screenshots, taken from NVKD_GRAB_DIR or else a folder under the
    // system temp path.
    QString grabDir;
    // AutoID of user U1, inserted in initTestCase; setPassword and storedPwd address the row
    // through it.
    qint64 userId = 0;

    // Clears the company table, the account rows and every TRUAUTH row, then makes U1 the current
    // user and an administrator; with withRow it inserts one company row with all nine fields
    // filled, the values company_showsRecord checks box by box. A failing QVERIFY here returns
    // only from this helper, and the calling test then fails at its own checks.
    void resetCompany(bool withRow)
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tCompany")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tBase WHERE ccode=9999")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH")));
        // Administrator by default so saves pass the rights check; company_rights overrides this
        // after the reset.
        gIsAdmin = true;
        gUserCode = QStringLiteral("U1");
        if (withRow)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tCompany (name,jcname,contact,phone,address,fax,post,kfh,zh) "
                                               "VALUES (?,?,?,?,?,?,?,?,?)"),
                                {QStringLiteral("诺维尔贸易有限公司"), QStringLiteral("诺维尔"), QStringLiteral("张三"),
                                 QStringLiteral("0571-1234567"), QStringLiteral("杭州市西湖区文三路1号"),
                                 QStringLiteral("0571-1234568"), QStringLiteral("310000"),
                                 QStringLiteral("工商银行文三路支行"), QStringLiteral("6222000011112222")}));
    }
    // Values are bound as given, so an invalid QVariant stores NULL in that column, which the "all
    // NULL" round-trip row relies on; stop is 0 and ccode 9999 so accountRows finds the row.
    void addAccount(const QVariant &code, const QVariant &name, const QVariant &py)
    {
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,0,9999)"),
                            {code, name, py}));
    }
    // Stores the hash of plain for U1 and points gUserID at U1, which is where the password dialog
    // looks the user up; tests that change gUserID restore it afterwards.
    void setPassword(const QString &plain)
    {
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tUser SET OptPWD=? WHERE AutoID=?"),
                            {PasswordHash::hash(plain), userId}));
        gUserID = QString::number(userId);
    }

private slots:
    // Starts the test database, prepares the screenshot folder, creates user U1 with an empty
    // password and reads its AutoID back through RETURNING, then registers the window names used
    // by registry_createsDialogs.
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
        grabDir = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-dialogs"));
        QDir().mkpath(grabDir);
        const DbResult r = fm_DM->query(
            QStringLiteral("INSERT INTO tUser (OptCode,OptName,OptPY,OptPWD,bAdmin,Stop) VALUES (?,?,?,?,0,0) RETURNING AutoID"),
            {QStringLiteral("U1"), QStringLiteral("李四"), QStringLiteral("LS"), QString()});
        // On failure the driver's error text is printed with the test result.
        QVERIFY2(r.ok && !r.isEmpty(), qPrintable(r.error));
        userId = r.value(0, 0).toLongLong();
        // Without this registration WindowRegistry::create in registry_createsDialogs has no
        // "fm_Company" or "fm_ChangePWD" to build.
        registerMasterDataWindows();
    }
    void cleanupTestCase()
    {
        delete db;
    }

    // Both registry names must produce the concrete dialog type with the given owner as parent;
    // the unique_ptrs are declared after owner and so are destroyed first, removing each dialog
    // from owner before owner deletes its children.
    void registry_createsDialogs()
    {
        QWidget owner;
        std::unique_ptr<QWidget> company(WindowRegistry::create(QStringLiteral("fm_Company"), &owner));
        QVERIFY(qobject_cast<Tfm_Company *>(company.get()));
        QCOMPARE(company->parentWidget(), &owner);
        std::unique_ptr<QWidget> pwd(WindowRegistry::create(QStringLiteral("fm_ChangePWD"), &owner));
        QVERIFY(qobject_cast<Tfm_ChangePWD *>(pwd.get()));
        QCOMPARE(pwd->parentWidget(), &owner);
    }

    // ---- company ------------------------------------------------------------------------------

    // A new firm's first start: the seeded company row holds empty texts, and the first save
    // changes it in place; a second one, with a box emptied, stores an empty text. Runs before
    // any test here touches the rows the database was created with.
    void company_firstStart()
    {
        // The database as created holds exactly one company row with empty texts; this holds only
        // because no resetCompany call has run yet.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE name='' AND phone='' AND zh=''")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany")), 1);
        gIsAdmin = true;
        TestPrompter msgs;
        {
            // Each dialog lives in its own block so it is destroyed before the rows are checked.
            Tfm_Company dlg;
            dlg.show();
            // Opening the dialog on the seeded row raises no message.
            QCOMPARE(msgs.texts, QStringList());
            QCOMPARE(dlg.edt_name->text(), QString());
            EditCases::typeInto(dlg.edt_name, QStringLiteral("诺维尔贸易有限公司"));
            EditCases::typeInto(dlg.edt_phone, QStringLiteral("0571-1234567"));
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts, QStringList{Saved});
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
        }
        // Still one row: the save updated the seeded row in place and did not insert a second one.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany")), 1);
        // Columns not typed into keep their empty text rather than turning NULL.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE name=? AND phone=? AND jcname='' AND zh=''"),
                       {QStringLiteral("诺维尔贸易有限公司"), QStringLiteral("0571-1234567")}),
                 1);
        msgs.clear();
        {
            Tfm_Company dlg;
            dlg.show();
            QCOMPARE(dlg.edt_phone->text(), QStringLiteral("0571-1234567"));
            // Select all and Backspace empties the phone box, and the save stores an empty text,
            // which the check below reads as phone=''.
            dlg.edt_phone->selectAll();
            QTest::keyClick(dlg.edt_phone, Qt::Key_Backspace);
            EditCases::typeInto(dlg.edt_jcname, QStringLiteral("诺维尔"));
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts, QStringList{Saved});
        }
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE name=? AND phone='' AND jcname=?"),
                       {QStringLiteral("诺维尔贸易有限公司"), QStringLiteral("诺维尔")}),
                 1);
        // The first save created the account row and the second reused it.
        QCOMPARE(accountRows().size(), 1);
    }

    // Checks captions, labels, the loaded record, which widgets show, and where focus lands on a
    // freshly shown dialog, then saves a screenshot.
    void company_showsRecord()
    {
        resetCompany(true);
        // The account password is stored wrapped in py; the dialog must show it unwrapped in
        // edt_SMSPWD.
        addAccount(QStringLiteral("ID7"), QStringLiteral("smsuser"), Tfm_Company::wrapAccountPwd(QStringLiteral("pw")));
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        QCOMPARE(msgs.texts, QStringList());
        QCOMPARE(dlg.windowTitle(), QStringLiteral("企业信息"));
        QCOMPARE(dlg.PageControl1->tabText(0), QStringLiteral("企业信息"));
        QCOMPARE(dlg.btn_Save->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(dlg.btn_Exit->text(), QStringLiteral("退出(&X)"));
        // Each box paired with the value resetCompany(true) wrote into its column.
        const QList<QPair<QLineEdit *, QString>> shown{
            {dlg.edt_name, "诺维尔贸易有限公司"}, {dlg.edt_jcname, "诺维尔"}, {dlg.edt_contact, "张三"},
            {dlg.edt_phone, "0571-1234567"}, {dlg.edt_address, "杭州市西湖区文三路1号"}, {dlg.edt_fax, "0571-1234568"},
            {dlg.edt_post, "310000"}, {dlg.edt_kfh, "工商银行文三路支行"}, {dlg.edt_zh, "6222000011112222"}};
        for (const auto &s : shown) {
            QCOMPARE(s.first->text(), s.second);
            QVERIFY(s.first->isVisible());
            QVERIFY(!s.first->isReadOnly());
        }
        QCOMPARE(dlg.edt_name->maxLength(), 100);
        QCOMPARE(dlg.edt_phone->maxLength(), 50);
        QStringList labels;
        // Only visible labels are collected, so the hidden account labels are left out and the
        // list holds nine entries in child order.
        for (QLabel *l : dlg.TabSheet1->findChildren<QLabel *>())
            if (l->isVisible())
                labels << l->text();
        QCOMPARE(labels, (QStringList{"单位全称：", "单位简称：", "联 系 人：", "联系电话：", "单位地址：", "传真号码：",
                                      "邮政编码：", "开户银行：", "银行帐号："}));
        // The account widgets stay hidden, yet the lines below show they are filled from the
        // account row.
        for (QWidget *w : {static_cast<QWidget *>(dlg.edt_SMSID), static_cast<QWidget *>(dlg.edt_SMSUser),
                           static_cast<QWidget *>(dlg.edt_SMSPWD), static_cast<QWidget *>(dlg.lbl_SMSID),
                           static_cast<QWidget *>(dlg.lbl_SMSUser)})
            QVERIFY(!w->isVisible());
        QCOMPARE(dlg.edt_SMSID->text(), QStringLiteral("ID7"));
        QCOMPARE(dlg.edt_SMSUser->text(), QStringLiteral("smsuser"));
        QCOMPARE(dlg.edt_SMSPWD->text(), QStringLiteral("pw"));
        QCOMPARE(dlg.edt_SMSPWD->echoMode(), QLineEdit::Password);
        QCOMPARE(dlg.focusWidget(), dlg.edt_name);
        QVERIFY(dlg.btn_Save->isEnabled());

        // The window must be exposed before grab() paints it; the engine name in the file name
        // keeps runs on different engines from overwriting each other.
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.grab().save(grabDir + QStringLiteral("/company_%1.png").arg(TestDb::engineName())));
    }

    // The account row is read without its wrapping and written back wrapped, as it was.
    void company_accountRoundTrip_data()
    {
        QTest::addColumn<QVariant>("code");
        QTest::addColumn<QVariant>("name");
        QTest::addColumn<QVariant>("py");
        QTest::addColumn<QString>("shownPwd");
        QTest::addColumn<QString>("savedCode");
        QTest::addColumn<QString>("savedName");
        QTest::addColumn<QString>("savedPy");
        // The prefix is 2 characters and the suffix 3, as company_wrapping checks, so any stored
        // py of 5 characters or fewer unwraps to an empty text.
        const QString pre = Tfm_Company::AccountPwdPrefix, suf = Tfm_Company::AccountPwdSuffix;
        // Blanks around code, name and py are dropped on reading, and the save writes the trimmed
        // values back, py wrapped again.
        QTest::newRow("wrapped, blanks around") << QVariant(" ID1 ") << QVariant(" user ")
                                                << QVariant(QStringLiteral("  ") + pre + "secret" + suf + "  ")
                                                << "secret" << "ID1" << "user" << pre + "secret" + suf;
        QTest::newRow("one character") << QVariant("I") << QVariant("U") << QVariant(pre + "x" + suf) << "x" << "I"
                                       << "U" << pre + "x" + suf;
        QTest::newRow("wrapping only") << QVariant("I") << QVariant("U") << QVariant(pre + suf) << "" << "I" << "U"
                                       << pre + suf;
        // "abcd" is 4 characters, shorter than the 5 of the wrapping, so it shows as empty and the
        // save replaces it with the bare wrapping.
        QTest::newRow("shorter than the wrapping") << QVariant("I") << QVariant("U") << QVariant("abcd") << "" << "I"
                                                   << "U" << pre + suf;
        // Quotes survive the save, so the values reach the database bound and not spliced into the
        // SQL text.
        QTest::newRow("quotes kept") << QVariant("O'ID") << QVariant("it's") << QVariant(pre + "p'w" + suf) << "p'w"
                                     << "O'ID" << "it's" << pre + "p'w" + suf;
        // NULL columns show as empty and are compared through DbResult::text as empty texts; py is
        // written back as the bare wrapping.
        QTest::newRow("all NULL") << QVariant() << QVariant() << QVariant() << "" << "" << "" << pre + suf;
    }
    // Loads the account row from the current data row, shows the dialog, saves without typing and
    // checks what was written back.
    void company_accountRoundTrip()
    {
        QFETCH(QVariant, code);
        QFETCH(QVariant, name);
        QFETCH(QVariant, py);
        QFETCH(QString, shownPwd);
        resetCompany(true);
        addAccount(code, name, py);
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        QCOMPARE(dlg.edt_SMSPWD->text(), shownPwd);
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, QStringList{Saved});
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        const DbResult r = accountRows();
        QVERIFY(r.ok);
        QCOMPARE(r.size(), 1);
        QTEST(r.text(0, QStringLiteral("code")), "savedCode");
        QTEST(r.text(0, QStringLiteral("name")), "savedName");
        QTEST(r.text(0, QStringLiteral("py")), "savedPy");
        // The save writes stop as 0.
        QCOMPARE(r.integer(0, QStringLiteral("stop")), 0);
    }

    // unwrapAccountPwd cuts 2 characters off the front and 3 off the back without comparing them
    // to the wrapping: "123456" loses "12" and "456" and leaves "3", while "12345" is exactly 5
    // characters and leaves nothing.
    void company_wrapping()
    {
        QCOMPARE(Tfm_Company::AccountPwdPrefix.size(), 2);
        QCOMPARE(Tfm_Company::AccountPwdSuffix.size(), 3);
        QCOMPARE(Tfm_Company::unwrapAccountPwd(Tfm_Company::wrapAccountPwd(QStringLiteral("abc"))), QStringLiteral("abc"));
        QCOMPARE(Tfm_Company::unwrapAccountPwd(QStringLiteral("12345")), QString());
        QCOMPARE(Tfm_Company::unwrapAccountPwd(QStringLiteral("123456")), QStringLiteral("3"));
    }

    // A new database: the first save creates the account row, later saves never a second one;
    // an empty company table gets a row only when something was typed.
    void company_firstSaves()
    {
        // No company row and no account row, as on a new database.
        resetCompany(false);
        TestPrompter msgs;
        {
            Tfm_Company dlg;
            dlg.show();
            QVERIFY(!dlg.edt_name->isReadOnly());
            // Saved with nothing typed: the dialog reports success with the information caption
            // and closes as accepted.
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts, QStringList{Saved});
            QCOMPARE(msgs.captions, QStringList{Msg::CaptionInfo});
            QCOMPARE(dlg.result(), int(QDialog::Accepted));
            QVERIFY(!dlg.isVisible());
        }
        // Nothing was typed, so no company row was inserted.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany")), 0);
        DbResult r = accountRows();
        QCOMPARE(r.size(), 1);
        // toString maps NULL to an empty text, so these checks accept either NULL or '' for code
        // and name.
        QCOMPARE(r.value(0, QStringLiteral("code")).toString(), QString());
        QCOMPARE(r.value(0, QStringLiteral("name")).toString(), QString());
        // An empty password is stored as the bare wrapping, prefix followed by suffix.
        QCOMPARE(r.text(0, QStringLiteral("py")), Tfm_Company::AccountPwdPrefix + Tfm_Company::AccountPwdSuffix);
        QCOMPARE(r.integer(0, QStringLiteral("ccode")), 9999);
        // stop is written as 0, not left NULL.
        QCOMPARE(r.value(0, QStringLiteral("stop")).isNull(), false);
        QCOMPARE(r.integer(0, QStringLiteral("stop")), 0);

        msgs.clear();
        {
            Tfm_Company dlg;
            dlg.show();
            // A quote in the name checks that the insert binds its values.
            EditCases::typeInto(dlg.edt_name, QStringLiteral("O'Neil 商贸"));
            EditCases::typeInto(dlg.edt_phone, QStringLiteral("123"));
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts, QStringList{Saved});
        }
        r = fm_DM->query(QStringLiteral("SELECT name,phone,jcname FROM tCompany"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.text(0, QStringLiteral("name")), QStringLiteral("O'Neil 商贸"));
        QCOMPARE(r.text(0, QStringLiteral("phone")), QStringLiteral("123"));
        // jcname was never typed into, so the inserted row leaves it NULL: only typed columns go
        // into the insert.
        QVERIFY(r.value(0, QStringLiteral("jcname")).isNull());
        QCOMPARE(accountRows().size(), 1);

        // The inserted row is the one shown and edited next time.
        msgs.clear();
        {
            Tfm_Company dlg;
            dlg.show();
            QCOMPARE(dlg.edt_name->text(), QStringLiteral("O'Neil 商贸"));
            EditCases::typeInto(dlg.edt_jcname, QStringLiteral("商贸"));
            dlg.btn_Save->click();
            QCOMPARE(msgs.texts, QStringList{Saved});
        }
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE jcname=?"), {QStringLiteral("商贸")}), 1);
        QCOMPARE(accountRows().size(), 1);
    }

    // Only the columns typed into are written; what others changed in other columns stays.
    void company_savesChangedColumns()
    {
        resetCompany(true);
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        dlg.edt_address->selectAll();
        EditCases::typeInto(dlg.edt_address, QStringLiteral("上海市"));
        // No WHERE is needed: resetCompany(true) left a single row.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tCompany SET fax=?"), {QStringLiteral("999")}));
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, QStringList{Saved});
        const DbResult r = fm_DM->query(QStringLiteral("SELECT address,fax,name FROM tCompany"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.text(0, QStringLiteral("address")), QStringLiteral("上海市"));
        QCOMPARE(r.text(0, QStringLiteral("fax")), QStringLiteral("999"));
        QCOMPARE(r.text(0, QStringLiteral("name")), QStringLiteral("诺维尔贸易有限公司"));
    }

    // A record changed or deleted elsewhere is not overwritten and never reported as saved.
    void company_changedElsewhere_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::newRow("same column changed") << "UPDATE tCompany SET name='别人改的'";
        QTest::newRow("row deleted") << "DELETE FROM tCompany";
    }
    // The dialog loads, the user appends to the name, another connection runs the data row's SQL,
    // then the save must fail with the record set's changed-elsewhere text, leave the dialog open
    // and leave result() at its initial 0.
    void company_changedElsewhere()
    {
        QFETCH(QString, elsewhere);
        resetCompany(true);
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        EditCases::typeInto(dlg.edt_name, QStringLiteral("新"));
        QVERIFY(fm_DM->exec(elsewhere));
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存失败\r\r") + TRecordSet::ChangedElsewhereText});
        QVERIFY(dlg.isVisible());
        QCOMPARE(dlg.result(), 0);
        // typeInto appends at the cursor, so a write from the dialog would leave a name ending in
        // the typed character, which the LIKE pattern would catch.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE name LIKE ?"), {QStringLiteral("%新")}), 0);
        // The account row is written before the company record, without a transaction.
        QCOMPARE(accountRows().size(), 1);
    }

    // stateIndex 0 inserts no TRUAUTH row; per the rows below, states 2 and 3 on code 0201 allow
    // the save, state 1 does not, and code 0202 does not count.
    void company_rights_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("stateIndex"); // 0: no TRUAUTH row
        QTest::addColumn<QString>("authCode");
        QTest::addColumn<bool>("saves");
        QTest::newRow("administrator") << true << 0 << "" << true;
        QTest::newRow("ticked") << false << 2 << "0201" << true;
        QTest::newRow("partly ticked") << false << 3 << "0201" << true;
        QTest::newRow("no row") << false << 0 << "" << false;
        QTest::newRow("unticked") << false << 1 << "0201" << false;
        QTest::newRow("another right") << false << 2 << "0202" << false;
    }
    void company_rights()
    {
        QFETCH(bool, admin);
        QFETCH(int, stateIndex);
        QFETCH(QString, authCode);
        QFETCH(bool, saves);
        resetCompany(true);
        gIsAdmin = admin;
        // The rights row is keyed by PID gUserCode, which resetCompany set to U1.
        if (stateIndex)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,?,2)"),
                                {gUserCode, authCode, stateIndex}));
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        QVERIFY(!dlg.edt_zh->isReadOnly());
        // Select all first so typing replaces the account number instead of appending to it.
        dlg.edt_zh->selectAll();
        EditCases::typeInto(dlg.edt_zh, QStringLiteral("888"));
        dlg.btn_Save->click();
        // A refused save shows NoRightText once and keeps the dialog open.
        QCOMPARE(msgs.texts, QStringList{saves ? Saved : NoRightText});
        QCOMPARE(dlg.isVisible(), !saves);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE zh='888'")), saves ? 1 : 0);
        // No account row after a refusal: the rights check comes before the account write.
        QCOMPARE(accountRows().size(), saves ? 1 : 0);
        // Restores the administrator flag; resetCompany sets it as well, so a test that stops
        // early does not leak the override.
        gIsAdmin = true;
    }

    // Failed account reads and writes end the save before the company record is written.
    void company_accountFailures_data()
    {
        QTest::addColumn<QString>("breakSql");
        QTest::addColumn<QString>("repairSql");
        QTest::addColumn<QString>("message");
        QTest::newRow("read fails") << "ALTER TABLE tBase RENAME TO tBase_off" << "ALTER TABLE tBase_off RENAME TO tBase"
                                    << "对不起,读取短信用户失败\r\r";
        QTest::newRow("write fails") << "ALTER TABLE tBase RENAME COLUMN py TO py_off"
                                     << "ALTER TABLE tBase RENAME COLUMN py_off TO py" << "对不起,更新短信用户失败!\r\r";
    }
    void company_accountFailures()
    {
        QFETCH(QString, breakSql);
        QFETCH(QString, repairSql);
        QFETCH(QString, message);
        resetCompany(true);
        addAccount(QStringLiteral("ID"), QStringLiteral("U"), Tfm_Company::wrapAccountPwd(QStringLiteral("p")));
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        EditCases::typeInto(dlg.edt_post, QStringLiteral("9"));
        // The break happens after show, so the dialog loaded normally and only the save meets the
        // damaged table.
        QVERIFY(fm_DM->exec(breakSql));
        dlg.btn_Save->click();
        // Repaired right after the click, before any check can end the test, so later tests see
        // the schema whole.
        QVERIFY(fm_DM->exec(repairSql));
        QCOMPARE(msgs.texts.size(), 1);
        QVERIFY2(msgs.last().startsWith(message), qPrintable(msgs.last()));
        // The message must be longer than its fixed start, so the database's own error text is
        // appended.
        QVERIFY(msgs.last().size() > message.size()); // the database's own text follows
        QVERIFY(dlg.isVisible());
        // "9" typed after the loaded "310000" makes "3100009", which must not have reached the
        // company row.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE post=?"), {QStringLiteral("3100009")}), 0);
        const DbResult r = accountRows();
        QCOMPARE(r.size(), 1);
        // The account row still holds the wrapped "p" it was given.
        QCOMPARE(r.text(0, QStringLiteral("py")), Tfm_Company::wrapAccountPwd(QStringLiteral("p")));

        // Repaired, the same dialog saves.
        msgs.clear();
        // The dialog keeps its typed state after a failed save, so a second click saves the same
        // post code.
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, QStringList{Saved});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE post=?"), {QStringLiteral("3100009")}), 1);
    }

    // When the account cannot be read at show, nothing was loaded and nothing can be saved: a save
    // would otherwise blank the account row that exists.
    void company_showReadFailure()
    {
        resetCompany(true);
        addAccount(QStringLiteral("ID"), QStringLiteral("U"), Tfm_Company::wrapAccountPwd(QStringLiteral("p")));
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tBase RENAME TO tBase_off")));
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tBase_off RENAME TO tBase")));
        QCOMPARE(msgs.texts.size(), 1);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("对不起,读取短信用户失败!\r\r")), qPrintable(msgs.last()));
        QCOMPARE(dlg.edt_name->text(), QString()); // the company record was not opened
        // Edits are read-only and Save disabled; click() on a disabled button does nothing, so the
        // message count stays at 1 and the account row keeps its code.
        QVERIFY(dlg.edt_name->isReadOnly());
        QVERIFY(!dlg.btn_Save->isEnabled());
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts.size(), 1);
        QCOMPARE(accountRows().value(0, QStringLiteral("code")).toString(), QStringLiteral("ID"));
        dlg.btn_Exit->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    // Exit after typing closes as rejected with no message, the company row keeps its name, and no
    // account row is created.
    void company_exitDropsChanges()
    {
        resetCompany(true);
        TestPrompter msgs;
        Tfm_Company dlg;
        dlg.show();
        EditCases::typeInto(dlg.edt_name, QStringLiteral("X"));
        dlg.btn_Exit->click();
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(msgs.texts, QStringList());
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE name=?"), {QStringLiteral("诺维尔贸易有限公司")}), 1);
        QCOMPARE(accountRows().size(), 0);
    }

    // ---- the record set under the dialogs -----------------------------------------------------

    // A column holding NULL, an empty text or a text is saved over with NULL, an empty text or a
    // text, twice in a row on the same record: the second save starts from what the first wrote.
    // A null QString is NULL to the database, as the drivers bind it.
    void recordSet_nullAndEmpty_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QVariant>("first");
        QTest::addColumn<QVariant>("second");
        // N is a null QVariant of type QString, E an empty text and NullText a QVariant holding a
        // null QString; in Qt 6 isNull() is false for NullText, which is why the check below also
        // tests toString().isNull().
        const QVariant N = QVariant(QMetaType::fromType<QString>()), E = QString(""), NullText = QString();
        QTest::newRow("NULL to a text, to empty") << N << QVariant("a") << E;
        QTest::newRow("NULL to empty, to a text") << N << E << QVariant("b");
        QTest::newRow("empty to a text, to NULL") << E << QVariant("a") << N;
        QTest::newRow("empty to NULL, to empty") << E << N << E;
        QTest::newRow("a text to empty, to a text") << QVariant("a") << E << QVariant("b");
        QTest::newRow("a text to NULL, to a text") << QVariant("a") << N << QVariant("b");
        QTest::newRow("a text to a null text, to a text") << QVariant("a") << NullText << QVariant("b");
        QTest::newRow("empty to a null text, to empty") << E << NullText << E;
    }
    void recordSet_nullAndEmpty()
    {
        QFETCH(QVariant, stored);
        QFETCH(QVariant, first);
        QFETCH(QVariant, second);
        resetCompany(false);
        // name starts as the stored value, jcname as '' and zh as NULL; the last two are checked
        // at the end as columns never set.
        const qint64 id = insert(QStringLiteral("INSERT INTO tCompany (name,jcname,zh) VALUES (?,'',NULL)"), {stored});
        QVERIFY(id > 0);
        // CommandText and TableName are set before open, which binds id to the placeholder.
        TRecordSet rs;
        rs.CommandText = QStringLiteral("SELECT * FROM tCompany WHERE autoid=?");
        rs.TableName = QStringLiteral("tCompany");
        QString error;
        QVERIFY2(rs.open({id}, &error), qPrintable(error));
        // The second pass starts from the row the first pass wrote, so a record set that kept a
        // stale copy after applyUpdates would show up here.
        for (const QVariant &value : {first, second}) {
            QVERIFY(rs.setValue(QStringLiteral("name"), value));
            QVERIFY2(rs.applyUpdates(&error), qPrintable(error));
            // NULL values are checked with IS NULL, since name=? never matches NULL.
            const bool isNull = value.isNull() || value.toString().isNull();
            QCOMPARE(countOf(isNull ? QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE autoid=? AND name IS NULL")
                                  : QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE autoid=? AND name=?"),
                           isNull ? QVariantList{id} : QVariantList{id, value}),
                     1);
        }
        // The columns not typed into are as they were.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tCompany WHERE autoid=? AND jcname='' AND zh IS NULL"), {id}), 1);
    }

    // ---- password change ----------------------------------------------------------------------

    void changePwd_layout()
    {
        setPassword(QStringLiteral("Secret1"));
        Tfm_ChangePWD dlg;
        dlg.show();
        QCOMPARE(dlg.windowTitle(), QStringLiteral("修改密码"));
        QCOMPARE(dlg.btn_Save->text(), QStringLiteral("确定(&O)"));
        QCOMPARE(dlg.btn_Exit->text(), QStringLiteral("退出(&X)"));
        QStringList labels;
        for (QLabel *l : dlg.findChildren<QLabel *>())
            labels << l->text();
        QCOMPARE(labels, (QStringList{"旧 密 码：", "新 密 码：", "密码确认："}));
        for (QLineEdit *e : {dlg.edt_Old, dlg.edt_New, dlg.edt_Confirm}) {
            QCOMPARE(e->echoMode(), QLineEdit::Password);
            // The style hint returns the masking character as an int; the dialog's edits must mask
            // with '*'.
            QCOMPARE(e->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, e), int('*'));
        }
        // Text is typed so the screenshot shows the mask characters.
        EditCases::typeInto(dlg.edt_Old, QStringLiteral("abc"));
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QVERIFY(dlg.grab().save(grabDir + QStringLiteral("/changepwd_%1.png").arg(TestDb::engineName())));
        dlg.btn_Exit->click();
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    }

    void changePwd_data()
    {
        QTest::addColumn<QString>("oldPwd");
        QTest::addColumn<QString>("newPwd");
        QTest::addColumn<QString>("confirm");
        QTest::addColumn<bool>("yes");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<QString>("validAfter"); // a spelling that logs in afterwards
        QTest::addColumn<QString>("invalidAfter");
        const QStringList done{Question, Changed};
        // " secret1 " matches "Secret1" once trimmed and compared without case; the new "  NewPw "
        // is stored so that "newpw" verifies and the old password does not.
        QTest::newRow("changed, blanks and case ignored") << " secret1 " << "  NewPw " << "NewPw" << true << done
                                                           << "newpw" << "Secret1";
        // An empty new password with a blank confirmation passes: both are empty once trimmed, and
        // the stored hash verifies the empty text.
        QTest::newRow("empty new password") << "SECRET1" << "" << "  " << true << done << "" << "Secret1";
        QTest::newRow("quote in new password") << "Secret1" << "o'ne" << "o'ne" << true << done << "O'NE" << "Secret1";
        // A mismatched confirmation gives one message, no question and no write.
        QTest::newRow("confirmation differs") << "Secret1" << "abc" << "abd" << true
                                              << QStringList{"对不起,密码确认错误!"} << "Secret1" << "abc";
        // Unlike the old password, the confirmation is compared with case: "ABC" does not confirm
        // "abc".
        QTest::newRow("confirmation differs in case") << "Secret1" << "abc" << "ABC" << true
                                                      << QStringList{"对不起,密码确认错误!"} << "Secret1" << "abc";
        // A wrong old password and a mismatched confirmation together show only the confirmation
        // message, so that check comes first.
        QTest::newRow("confirmation checked before the old password") << "wrong" << "a" << "b" << true
                                                                       << QStringList{"对不起,密码确认错误!"} << "Secret1"
                                                                       << "a";
        QTest::newRow("wrong old password") << "Secret" << "abc" << "abc" << true
                                            << QStringList{"对不起,旧密码错误!"} << "Secret1" << "abc";
        // Answering No to the question ends the change with no further message and no write.
        QTest::newRow("answered No") << "Secret1" << "abc" << "abc" << false << QStringList{Question} << "Secret1"
                                     << "abc";
    }
    // Types the three passwords, clicks OK and checks the messages, their captions, whether the
    // dialog closed, and which spellings the stored hash accepts.
    void changePwd()
    {
        QFETCH(QString, oldPwd);
        QFETCH(QString, newPwd);
        QFETCH(QString, confirm);
        QFETCH(bool, yes);
        QFETCH(QStringList, messages);
        QFETCH(QString, validAfter);
        QFETCH(QString, invalidAfter);
        setPassword(QStringLiteral("Secret1"));
        TestPrompter msgs;
        // Queues the answer for the question, if the dialog reaches it.
        msgs.answers << yes;
        Tfm_ChangePWD dlg;
        dlg.show();
        EditCases::typeInto(dlg.edt_Old, oldPwd);
        EditCases::typeInto(dlg.edt_New, newPwd);
        EditCases::typeInto(dlg.edt_Confirm, confirm);
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, messages);
        const bool changed = messages.contains(Changed);
        // Question messages carry the question caption, every other message the information
        // caption.
        for (int i = 0; i < msgs.captions.size(); ++i)
            QCOMPARE(msgs.captions[i], msgs.texts[i] == Question ? Msg::CaptionQuestion : Msg::CaptionInfo);
        QCOMPARE(dlg.isVisible(), !changed);
        // Accepted only when the password changed; otherwise result() stays 0.
        QCOMPARE(dlg.result(), changed ? int(QDialog::Accepted) : 0);
        const QString stored = storedPwd(userId);
        // Both setPassword and the dialog's write must leave an argon2id hash in OptPWD.
        QVERIFY2(stored.startsWith(QStringLiteral("$argon2id$")), qPrintable(stored));
        QVERIFY(PasswordHash::verify(stored, validAfter));
        QVERIFY(!PasswordHash::verify(stored, invalidAfter));
    }

    // A number with no user, an empty id and a text that is not a number must each be reported as
    // a missing user.
    void changePwd_noSuchUser_data()
    {
        QTest::addColumn<QString>("id");
        QTest::newRow("deleted user") << "999999";
        QTest::newRow("not logged in") << "";
        QTest::newRow("not a number") << "1 OR 1=1";
    }
    void changePwd_noSuchUser()
    {
        QFETCH(QString, id);
        setPassword(QStringLiteral("Secret1"));
        const QString before = storedPwd(userId);
        // Set after setPassword, which would otherwise point gUserID back at U1.
        gUserID = id;
        TestPrompter msgs;
        Tfm_ChangePWD dlg;
        dlg.show();
        // New password and confirmation are left empty, so they match and the save goes on to look
        // up the user.
        EditCases::typeInto(dlg.edt_Old, QStringLiteral("Secret1"));
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,该用户不存在!")});
        QVERIFY(dlg.isVisible());
        QCOMPARE(storedPwd(userId), before);
        // Restored so later tests find U1 again.
        gUserID = QString::number(userId);
    }

    // With OptPWD NULL and nothing typed, the empty old password does not match, the
    // wrong-old-password message appears and the NULL stays.
    void changePwd_noStoredPassword()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tUser SET OptPWD=NULL WHERE AutoID=?"), {userId}));
        gUserID = QString::number(userId);
        TestPrompter msgs;
        Tfm_ChangePWD dlg;
        dlg.show();
        dlg.btn_Save->click();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,旧密码错误!")});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE AutoID=? AND OptPWD IS NULL"), {userId}), 1);
    }

    // The user table is missing when Save is clicked and is restored right after, before any check
    // can end the test.
    void changePwd_readFailure()
    {
        setPassword(QStringLiteral("Secret1"));
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tUser RENAME TO tUser_off")));
        TestPrompter msgs;
        Tfm_ChangePWD dlg;
        dlg.show();
        EditCases::typeInto(dlg.edt_Old, QStringLiteral("Secret1"));
        dlg.btn_Save->click();
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tUser_off RENAME TO tUser")));
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,读取用户表失败!")});
        QVERIFY(dlg.isVisible());
    }

    // Between the confirmation and the write the row goes away or cannot be written: a failure,
    // never "修改密码成功!".
    void changePwd_writeFailure_data()
    {
        QTest::addColumn<QString>("breakSql");
        QTest::addColumn<QString>("repairSql");
        QTest::newRow("table unreadable") << "ALTER TABLE tUser RENAME TO tUser_off"
                                          << "ALTER TABLE tUser_off RENAME TO tUser";
        QTest::newRow("row deleted") << "DELETE FROM tUser WHERE OptCode='U1'" << "";
    }
    // InterferingMsgs runs breakSql while the question is shown, after the old password was
    // checked and before the write, so the write meets a missing table or a missing row.
    void changePwd_writeFailure()
    {
        QFETCH(QString, breakSql);
        QFETCH(QString, repairSql);
        setPassword(QStringLiteral("Secret1"));
        const QString before = storedPwd(userId);
        {
            InterferingMsgs msgs([&] { QVERIFY(fm_DM->exec(breakSql)); });
            Tfm_ChangePWD dlg;
            dlg.show();
            EditCases::typeInto(dlg.edt_Old, QStringLiteral("Secret1"));
            EditCases::typeInto(dlg.edt_New, QStringLiteral("x"));
            EditCases::typeInto(dlg.edt_Confirm, QStringLiteral("x"));
            dlg.btn_Save->click();
            if (!repairSql.isEmpty())
                QVERIFY(fm_DM->exec(repairSql));
            QCOMPARE(msgs.texts, (QStringList{Question, QStringLiteral("对不起,修改密码失败!")}));
            QVERIFY(dlg.isVisible());
            QCOMPARE(dlg.result(), 0);
        }
        // The deleted row comes back as U1 with its old hash under a new AutoID, and userId and
        // gUserID follow it so the final check and later uses address the new row.
        if (repairSql.isEmpty()) {
            const DbResult r = fm_DM->query(
                QStringLiteral("INSERT INTO tUser (OptCode,OptName,OptPY,OptPWD,bAdmin,Stop) VALUES (?,?,?,?,0,0) RETURNING AutoID"),
                {QStringLiteral("U1"), QStringLiteral("李四"), QStringLiteral("LS"), before});
            QVERIFY(r.ok && !r.isEmpty());
            userId = r.value(0, 0).toLongLong();
            gUserID = QString::number(userId);
        }
        // With the table case this proves no write happened; with the deleted row the hash is the
        // one just reinserted.
        QCOMPARE(storedPwd(userId), before);
    }
};

// QTEST_MAIN supplies main() and runs the slots; the moc include is needed because the Q_OBJECT
// class is declared in this .cpp file.
QTEST_MAIN(tst_dialogs)
#include "tst_dialogs.moc"
