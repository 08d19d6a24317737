// The user list and the user dialog: the ADMIN guards, search, delete, adding a user with the
// default password, duplicate codes, the rights tree and its transactional save, navigation.
#include "AppWindows.h"
#include "Global.h"
#include "ListCases.h"
#include "MasterDataWindows.h"
#include "PasswordHash.h"
#include "Refer.h"
#include "EditCases.h"
#include "TestDb.h"
#include "User.h"
#include "UserEdit.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QToolButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QtTest>

#include <memory>

namespace {
using ListCases::listedCodes;
// Inserts a user directly, without a password, so OptPWD stays NULL. Returns the new AutoID, or -1
// when the insert failed or returned no row; callers check for a value above 0.
qint64 insertUser(const QString &code, const QString &name, const QString &py, int admin = 0, int stop = 0)
{
    const DbResult r = fm_DM->query(
        QStringLiteral("INSERT INTO tUser (OptCode,OptName,OptPY,bAdmin,Stop) VALUES (?,?,?,?,?) RETURNING AutoID"),
        {code, name, py, admin, stop});
    return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
}

// Writes one rights row for the user code, always with FLAG 2. State 2 is ticked, and 3 is used
// for partly ticked parents. Rows are keyed by the user's code, not by AutoID.
void grant(const QString &user, const QString &code, int state = 2)
{
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,?,2)"),
                        {user, code, state}));
}

// The rights of a user as "code:state", in code order.
QStringList rightsOf(const QString &user)
{
    // Ordered by code as text, so a parent code sorts before its children: "0101" comes before
    // "010101".
    const DbResult r = fm_DM->query(
        QStringLiteral("SELECT AUTHCODE,STATEINDEX FROM TRUAUTH WHERE PID=? AND FLAG=2 ORDER BY AUTHCODE"), {user});
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.text(i, QStringLiteral("AUTHCODE")) + QLatin1Char(':') + r.text(i, QStringLiteral("STATEINDEX"));
    return out;
}

// The user list as the main window opens it: an MDI child named fm_Userchild.
struct ListWindow
{
    // The area takes ownership of the list once it is added as a subwindow, so the list lives as
    // long as this struct.
    QMdiArea area;
    Tfm_User *list;
    ListWindow()
    {
        list = new Tfm_User;
        // Tests check that this name comes back in the dialog's CallerName.
        list->setObjectName(QStringLiteral("fm_Userchild"));
        area.addSubWindow(list);
        area.resize(1000, 640);
        area.show();
        list->show();
    }
    // The first user dialog anywhere under the area, or null when none is open.
    Tfm_UserEdit *dialog() const { return area.findChild<Tfm_UserEdit *>(); }
    bool select(const QString &code)
    {
        // Returns false when no listed record has that code, for example a stopped user or a code
        // stored with other case or blanks.
        return list->setCurrentRecord(list->qry_List->findRecord(QStringLiteral("OptCode"), code));
    }
    // The dialog the list's command opens on the user with code; null when the user is not listed.
    Tfm_UserEdit *open(const QString &code, void (Tfm_User::*command)())
    {
        if (!select(code))
            return nullptr;
        (list->*command)();
        return dialog();
    }
};

// Closes the dialog if it still exists, then runs the pending deferred deletions. A dialog that
// deletes itself on close is then gone before the next step.
void closeDialog(QPointer<Tfm_UserEdit> &dlg)
{
    if (dlg)
        dlg->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}
}

class tst_users : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase and deleted in cleanupTestCase.
    TestDb *db = nullptr;
    QString grabDir;
    // AutoID of the seeded ADMIN row. resetUsers keeps only this row.
    qint64 adminId = 0;

    // ADMIN (built in), E001 and E002, and a stopped user; no rights; an administrator logged in.
    void resetUsers()
    {
        // The rights are cleared first, so no test sees rights written by another.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser WHERE AutoID<>?"), {adminId}));
        // Restores the code, because adminGuards stores it with other case or blanks.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tUser SET OptCode='ADMIN'")));
        // E001's name holds a quote, for the search cases. E002 is an administrator, and E003 is
        // stopped.
        QVERIFY(insertUser(QStringLiteral("E001"), QStringLiteral("O'Brien张三"), QStringLiteral("OBZS")) > 0);
        QVERIFY(insertUser(QStringLiteral("E002"), QStringLiteral("李四"), QStringLiteral("LS"), 1) > 0);
        QVERIFY(insertUser(QStringLiteral("E003"), QStringLiteral("王五"), QStringLiteral("WW"), 0, 1) > 0);
        // Puts back the new-user password setting, because addUser deletes the row or changes its
        // value.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='530917' WHERE AutoID=16")));
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
    }
    // Logs in as a user who is not an administrator and grants the listed right codes to that user
    // code. From then on, rights checks see only those grants.
    void loginAs(const QString &code, const QStringList &rights)
    {
        gIsAdmin = false;
        gUserCode = code;
        for (const QString &r : rights)
            grant(code, r);
    }
    void shot(QWidget *w, const QString &name)
    {
        // Saves a screenshot of the widget into grabDir and fails the test if the file cannot be
        // written.
        QVERIFY(w->grab().save(grabDir + QLatin1Char('/') + name));
    }

private slots:
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
        const DbResult r = fm_DM->query(QStringLiteral("SELECT AutoID FROM tUser WHERE OptCode='ADMIN'"));
        // The seeded database must hold exactly one ADMIN row, because resetUsers keeps that row
        // and no other.
        QVERIFY(r.ok && r.size() == 1);
        adminId = r.integer(0, QStringLiteral("AutoID"));
        // The NVKD_GRAB_DIR environment variable overrides the screenshot folder, which otherwise
        // goes under the temp path.
        grabDir = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-users"));
        QDir().mkpath(grabDir);
    }
    void cleanupTestCase()
    {
        delete db;
    }

    // A new firm's first start, beside the seeded administrator: a user added, given rights, then
    // edited, each through the dialog's save button. Runs before any test here changes the users.
    void firstStart()
    {
        // Test functions run in declaration order, so this one still sees the seeded database,
        // with only ADMIN listed.
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
        ListWindow w;
        QCOMPARE(listedCodes(w.list, QStringLiteral("OptCode")), QStringList{"ADMIN"});
        TestPrompter rec;
        w.list->act_AddExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        // As the employee picker hands them over.
        QVERIFY(dlg->dst_List->setValue(QStringLiteral("OptCode"), QStringLiteral("E001")));
        QVERIFY(dlg->dst_List->setValue(QStringLiteral("OptName"), QStringLiteral("张三")));
        // Saving with only code and name set must work: the password and flags come from defaults.
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        // Runs the dialog's deferred deletion, so the QPointer can prove it closed after the save.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlg);
        // OptPY "ZS" is worked out from the name 张三, and Stop defaults to 0.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E001' AND OptPY='ZS' AND Stop=0")), 1);

        rec.clear();
        dlg = w.open(QStringLiteral("E001"), &Tfm_User::act_AuthExecute);
        QVERIFY(dlg);
        QCOMPARE(dlg->trv_Auth->topLevelItem(0)->text(0), QStringLiteral("用户权限〖张三〗"));
        // Ticking module 0102 is stored as 0102:2. Its group 01 and the root 00 are partly ticked,
        // so they are stored with state 3; unticked nodes are not stored.
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("0102")), 2);
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"设置用户权限成功!"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlg);
        QCOMPARE(rightsOf(QStringLiteral("E001")), (QStringList{"00:3", "01:3", "0102:2"}));

        rec.clear();
        dlg = w.open(QStringLiteral("E001"), &Tfm_User::act_EditExecute);
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 2);
        dlg->chk_Stop->click();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlg);
        // The edit set Stop only on E001; ADMIN stays an active administrator.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E001' AND Stop=1")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='ADMIN' AND bAdmin=1 AND Stop=0")), 1);
    }

    // User codes and names are stored trimmed: the user saves again, and "k9" is its duplicate.
    void codeStoredTrimmed()
    {
        // The shared case needs an administrator logged in, because only administrators get every
        // user command.
        gIsAdmin = true;
        EditCases::codeStoredTrimmed(EditCases::opener<Tfm_UserEdit>(), QStringLiteral("tUser"), QStringLiteral("OptCode"),
                                     QStringLiteral("OptName"), QStringLiteral("对不起,该用户编码已存在!"));
    }

    // Runs after every test function, so a test that logged in as E001 does not leave the next one
    // without rights.
    void cleanup()
    {
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
    }

    // ---- the list ------------------------------------------------------------------------------

    // The list as the main window's command opens it, through the registry.
    void listColumnsAndToolBar()
    {
        resetUsers();
        // Registers the master-data windows, so the registry can build the list from its form
        // name.
        registerMasterDataWindows();
        QVERIFY(WindowRegistry::has(QStringLiteral("fm_User")));
        {
            // The list built through the registry is deleted at the end of this block, before the
            // MDI copy below is opened.
            std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("fm_User")));
            auto *list = qobject_cast<Tfm_User *>(w.get());
            QVERIFY(list);
            QCOMPARE(list->ModuleName, QStringLiteral("用户信息"));
            QCOMPARE(list->FormCode, QStringLiteral("fm_User"));
            QCOMPARE(list->KeyFieldName, QStringLiteral("Autoid"));
            QCOMPARE(list->windowTitle(), QStringLiteral("用户信息"));
        }
        ListWindow w;
        Tfm_User *list = w.list;
        // E003 is stopped, so it is hidden until "show stopped" is ticked.
        QCOMPARE(listedCodes(list, QStringLiteral("OptCode")), (QStringList{"ADMIN", "E001", "E002"})); // stopped users hidden
        const QStringList captions{"用户编码", "用户姓名", "助记码", "是否管理员", "是否停用"};
        for (int i = 0; i < captions.size(); ++i)
            QCOMPARE(list->qry_List->headerData(i, Qt::Horizontal).toString(), captions[i]);
        // 是否管理员 is a check box ticked for administrators.
        const int e002 = list->qry_List->rowOfRecord(list->qry_List->findRecord(QStringLiteral("OptCode"), QStringLiteral("E002")));
        QCOMPARE(list->qry_List->data(list->qry_List->index(e002, 3), Qt::CheckStateRole).toInt(), int(Qt::Checked));
        const int e001 = list->qry_List->rowOfRecord(list->qry_List->findRecord(QStringLiteral("OptCode"), QStringLiteral("E001")));
        QCOMPARE(list->qry_List->data(list->qry_List->index(e001, 3), Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // The rights command stands right after the delete command.
        QCOMPARE(list->btn_Auth->text(), QStringLiteral(" 权 限 "));
        QCOMPARE(list->act_Auth->objectName(), QStringLiteral("act_Auth"));
        // The layout index of the rights button is one past that of the delete button.
        QCOMPARE(list->toolBarLayout()->indexOf(list->btn_Auth), list->toolBarLayout()->indexOf(list->btn_Delete) + 1);
        QVERIFY(list->btn_Auth->isVisible());
        QVERIFY(!list->btn_Select->isVisible());
        QVERIFY(list->btn_Report->isVisible());
        QCOMPARE(list->toolBarLayout()->indexOf(list->btn_Report), list->toolBarLayout()->indexOf(list->btn_Show) + 1);
        QVERIFY(list->btn_Report->isVisible()); // the print drop-down with the export
        QVERIFY(list->btn_Report->menu()->actions().contains(list->btn_Export));

        list->chk_ShowStop->click();
        QCOMPARE(listedCodes(list, QStringLiteral("OptCode")), (QStringList{"ADMIN", "E001", "E002", "E003"}));
        // With stopped users shown, E003 sorts fourth (row 3) and is drawn in red.
        QCOMPARE(list->qry_List->data(list->qry_List->index(3, 0), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
        shot(&w.area, QStringLiteral("user_list.png"));
        list->chk_ShowStop->click();
    }

    void search_data()
    {
        // item indexes the search combo: 0 searches any column, 1 the code, 2 the name, 3 the
        // mnemonic.
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("expected");
        // Matching ignores case, so "e00" finds E001 and E002.
        QTest::newRow("code") << 1 << "e00" << QStringList{"E001", "E002"};
        QTest::newRow("code does not look at names") << 1 << "李" << QStringList{};
        QTest::newRow("name") << 2 << "李四" << QStringList{"E002"};
        QTest::newRow("name with a quote") << 2 << "o'brien" << QStringList{"E001"};
        QTest::newRow("quote in any column") << 0 << "'" << QStringList{"E001"};
        QTest::newRow("mnemonic") << 3 << "ls" << QStringList{"E002"};
        QTest::newRow("mnemonic does not look at codes") << 3 << "E0" << QStringList{};
        QTest::newRow("any column") << 0 << "ad" << QStringList{"ADMIN"};
        // Text made only of blanks adds no filter, so all three active users stay listed.
        QTest::newRow("blanks add nothing") << 0 << "  " << QStringList{"ADMIN", "E001", "E002"};
        // "WW" is the stopped E003's mnemonic, and a search never shows stopped users.
        QTest::newRow("stopped stay hidden") << 0 << "WW" << QStringList{};
        QTest::newRow("injection text is data") << 0 << "x' OR '1'='1" << QStringList{};
    }
    void search()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(QStringList, expected);
        resetUsers();
        ListWindow w;
        w.list->cmb_Query->setCurrentIndex(item);
        w.list->edt_Value->setText(text);
        // Applies the filter the same way the key handler of the search box does.
        w.list->edt_ValueKeyPress();
        QCOMPARE(listedCodes(w.list, QStringLiteral("OptCode")), expected);
        // Whatever was typed, the built filter text holds no single quote.
        QVERIFY(!w.list->FilterText.contains(QLatin1Char('\'')));
    }

    // ---- the ADMIN guards ----------------------------------------------------------------------

    void adminGuards_data()
    {
        // The stored code of the built-in user, written in different forms. IsBuiltInUser must
        // recognise each of them.
        QTest::addColumn<QString>("adminCode");
        QTest::newRow("upper case") << "ADMIN";
        QTest::newRow("lower case") << "admin";
        QTest::newRow("blanks around") << "  Admin ";
    }
    void adminGuards()
    {
        QFETCH(QString, adminCode);
        resetUsers();
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tUser SET OptCode=? WHERE OptCode='ADMIN'"), {adminCode}));
        // E001 gets edit, delete and view rights. The refusals below therefore come from the
        // built-in guard, not from a missing right.
        loginAs(QStringLiteral("E001"), {"010102", "010103", "010104"});
        ListWindow w;
        TestPrompter rec;
        // When the stored code differs in case or has blanks, the lookup by code can fail, and row
        // 0 is used instead. The next line then checks that this row is the built-in user.
        QVERIFY(w.select(adminCode.trimmed()) || w.list->setCurrentRecord(0));
        QVERIFY(Tfm_User::IsBuiltInUser(w.list->currentText(QStringLiteral("OptCode"))));

        w.list->act_EditExecute();
        QCOMPARE(rec.last(), QStringLiteral("对不起,Admin用户是系统内置用户,不能编辑!"));
        QVERIFY(!w.dialog());
        // The double click runs the window's own edit command, so it is refused as well.
        rec.clear();
        w.list->gd_ListCellDblClick();
        QCOMPARE(rec.texts, QStringList{"对不起,Admin用户是系统内置用户,不能编辑!"});
        QVERIFY(!w.dialog());

        rec.clear();
        w.list->act_DelExecute();
        QCOMPARE(rec.texts, QStringList{"对不起,Admin用户是系统内置用户,不能删除!"});
        // The count uses the code exactly as stored, so it proves the built-in row itself is still
        // there.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode=?"), {adminCode}), 1);

        // Nor does ADMIN go with a multi-row delete started on another row.
        rec.clear();
        // Selects ADMIN and E002 together. Afterwards E002 is the current row while ADMIN is still
        // in the selection, and the delete must still be refused.
        w.list->selectRecords({w.list->currentRecord(), w.list->qry_List->findRecord(QStringLiteral("OptCode"), QStringLiteral("E002"))});
        QVERIFY(Tfm_User::IsBuiltInUser(w.list->qry_List->text(w.list->selectedRecords().first(), QStringLiteral("OptCode"))));
        QCOMPARE(w.list->currentText(QStringLiteral("OptCode")), QStringLiteral("E002"));
        w.list->act_DelExecute();
        QCOMPARE(rec.texts, QStringList{"对不起,Admin用户是系统内置用户,不能删除!"});
        // All four users are left: the refused delete removed neither row.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser")), 4);

        // ADMIN can be viewed.
        rec.clear();
        QVERIFY(w.select(adminCode.trimmed()) || w.list->setCurrentRecord(0));
        w.list->act_ViewExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 0);
        // The stored code may differ in case and blanks, so it is trimmed and upper-cased before
        // comparing.
        QCOMPARE(dlg->edt_Code->text().trimmed().toUpper(), QStringLiteral("ADMIN"));
        QVERIFY(rec.texts.isEmpty());
        closeDialog(dlg);

        // With the view right alone, the double click views ADMIN.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH WHERE AUTHCODE='010102'")));
        w.list->gd_ListCellDblClick();
        dlg = w.dialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 0);
        closeDialog(dlg);
    }

    void commandsNeedRightsAndRows_data()
    {
        // Pairs each list command with the right it needs: 010102 edit, 010103 delete, 010104
        // view, 010109 rights.
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("right");
        QTest::newRow("edit") << "edit" << "010102";
        QTest::newRow("delete") << "delete" << "010103";
        QTest::newRow("view") << "view" << "010104";
        QTest::newRow("rights") << "rights" << "010109";
    }
    void commandsNeedRightsAndRows()
    {
        QFETCH(QString, command);
        QFETCH(QString, right);
        resetUsers();
        const QStringList all{"010101", "010102", "010103", "010104", "010109"};
        QStringList others = all;
        others.removeAll(right);
        // E001 holds every right on the list except the one under test.
        loginAs(QStringLiteral("E001"), others);
        ListWindow w;
        w.select(QStringLiteral("E002"));
        auto run = [&] {
            if (command == QLatin1String("edit"))
                w.list->act_EditExecute();
            else if (command == QLatin1String("delete"))
                w.list->act_DelExecute();
            else if (command == QLatin1String("view"))
                w.list->act_ViewExecute();
            else
                w.list->act_AuthExecute();
        };
        {
            // The first recorder exists only in this block, so its messages are not mixed with the
            // second run's.
            TestPrompter rec;
            run();
            QCOMPARE(rec.texts, QStringList{"对不起,您无该项操作权限!"});
            QVERIFY(!w.dialog());
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser")), 4);
        }
        grant(QStringLiteral("E001"), right);
        // Filtering on "nobody" empties the list. With the right now held, the command must report
        // that there is no data and must not open a dialog.
        w.list->edt_Value->setText(QStringLiteral("nobody"));
        w.list->edt_ValueKeyPress();
        TestPrompter rec;
        run();
        QCOMPARE(rec.texts, QStringList{"对不起,当前无数据!"});
        QVERIFY(!w.dialog());
    }

    // A user who holds 010103 but not 010102 deletes users; their rights rows stay.
    void deleteWithDeleteRightOnly()
    {
        resetUsers();
        // A rights row for E002, to show that deleting the user leaves its rights rows in place.
        grant(QStringLiteral("E002"), QStringLiteral("0203"));
        loginAs(QStringLiteral("E001"), {"010103"});
        ListWindow w;
        QVERIFY(w.select(QStringLiteral("E002")));
        TestPrompter rec;
        w.list->act_DelExecute();
        // The recorder answers the confirmation, which states the count of one record, and the
        // success message follows.
        QCOMPARE(rec.texts, (QStringList{"请确认是否删除当前选中的［1］条记录", "删除记录成功!"}));
        QCOMPARE(listedCodes(w.list, QStringLiteral("OptCode")), (QStringList{"ADMIN", "E001"}));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E002'")), 0);
        // The rights row for E002 survives the delete, because rights are keyed by the user code.
        QCOMPARE(rightsOf(QStringLiteral("E002")), QStringList{"0203:2"});
        rec.clear();
        w.list->act_EditExecute();
        // The delete right does not bring the edit right with it.
        QCOMPARE(rec.texts, QStringList{"对不起,您无该项操作权限!"});
    }

    // ---- adding and editing users ---------------------------------------------------------------

    void addUser_data()
    {
        QTest::addColumn<QVariant>("setting"); // invalid: no row 16
        QTest::addColumn<QString>("password");
        // A changed setting is trimmed and upper-cased: " abc123 " gives ABC123. An empty value or
        // a missing row falls back to 530917.
        QTest::newRow("seeded setting") << QVariant(QStringLiteral("530917")) << "530917";
        QTest::newRow("changed setting") << QVariant(QStringLiteral(" abc123 ")) << "ABC123";
        QTest::newRow("empty setting") << QVariant(QString()) << "530917";
        QTest::newRow("no setting row") << QVariant() << "530917";
    }
    void addUser()
    {
        QFETCH(QVariant, setting);
        QFETCH(QString, password);
        resetUsers();
        // The row is always deleted first and is inserted again only for a valid setting. An
        // invalid QVariant therefore stands for a missing row.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tSysSet WHERE AutoID=16")));
        if (setting.isValid())
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tSysSet (AutoID,Code,Name,SetValue) VALUES (16,'0016',?,?)"),
                                {QStringLiteral("新建用户的初始密码"), setting.toString()}));
        ListWindow w;
        TestPrompter rec;
        w.list->act_AddExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        // EditMode 1 is add, with RecordID -1 until the user is saved.
        QCOMPARE(dlg->EditMode, 1);
        QCOMPARE(dlg->RecordID, qint64(-1));
        QCOMPARE(dlg->CallerName, QStringLiteral("fm_Userchild"));
        QCOMPARE(dlg->objectName(), QStringLiteral("fm_UserEdit"));
        // The rights are set only for a saved user; the code comes from the picker alone.
        QVERIFY(!dlg->pg_Role->isTabVisible(dlg->pg_Role->indexOf(dlg->TabSheet2)));
        QVERIFY(dlg->pg_Role->currentWidget() == dlg->TabSheet1);
        QVERIFY(dlg->edt_CodeButton->isVisible());
        // Code, name and mnemonic are read-only: they are filled only by the employee picker or
        // through dst_List.
        QVERIFY(dlg->edt_Code->isReadOnly() && dlg->edt_Name->isReadOnly() && dlg->edt_PY->isReadOnly());
        QVERIFY(!dlg->pnl_Navigate->isVisible());
        QVERIFY(dlg->chk_Admin->isEnabled() && dlg->chk_Stop->isEnabled());

        // Writes the values the picker would hand over straight into the dialog's data set.
        QVERIFY(dlg->dst_List->setValue(QStringLiteral("OptCode"), QStringLiteral("E100")));
        QVERIFY(dlg->dst_List->setValue(QStringLiteral("OptName"), QStringLiteral("赵六")));
        QCOMPARE(dlg->edt_PY->text(), QStringLiteral("ZL")); // the initials follow the name
        dlg->chk_Stop->click();
        // The screenshot is taken for one data row only.
        if (setting == QVariant(QStringLiteral("530917")))
            shot(dlg, QStringLiteral("user_edit_add.png"));
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM tUser WHERE OptCode='E100'"));
        QVERIFY2(r.ok && r.size() == 1, qPrintable(r.error));
        QCOMPARE(r.text(0, QStringLiteral("OptName")), QStringLiteral("赵六"));
        QCOMPARE(r.text(0, QStringLiteral("OptPY")), QStringLiteral("ZL"));
        QCOMPARE(r.integer(0, QStringLiteral("bAdmin")), 0);
        QCOMPARE(r.integer(0, QStringLiteral("Stop")), 1);
        // Stored as a hash; the new user logs in with the default password.
        const QString hash = r.text(0, QStringLiteral("OptPWD"));
        // The password is stored as an Argon2id hash, never as plain text.
        QVERIFY(hash.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!hash.contains(password));
        QVERIFY(PasswordHash::verify(hash, password));
        // A wrong password, the right one with a character added, must fail against the hash.
        QVERIFY(!PasswordHash::verify(hash, password + QLatin1Char('1')));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlg);
    }

    // Only an administrator sets or clears bAdmin: for anyone else the box is disabled, and even a
    // box ticked behind its back leaves the stored value.
    void adminBoxOnlyForAdministrators_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("stored");
        // Mode 1 adds E100 with only the add right. Mode 2 edits E001's own record or the
        // administrator E002 with the edit right. stored is the bAdmin value expected after the
        // save.
        QTest::newRow("add-user right only") << 1 << "E001" << "010101" << "E100" << 0;
        QTest::newRow("own record") << 2 << "E001" << "010102" << "E001" << 0;
        QTest::newRow("an administrator's record") << 2 << "E001" << "010102" << "E002" << 1;
    }
    void adminBoxOnlyForAdministrators()
    {
        QFETCH(int, mode);
        QFETCH(QString, user);
        QFETCH(QString, right);
        QFETCH(QString, target);
        QFETCH(int, stored);
        resetUsers();
        loginAs(user, {right});
        ListWindow w;
        TestPrompter rec;
        if (mode == 1) {
            w.list->act_AddExecute();
        } else {
            QVERIFY(w.select(target));
            w.list->act_EditExecute();
        }
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        if (mode == 1) {
            QVERIFY(dlg->dst_List->setValue(QStringLiteral("OptCode"), target));
            QVERIFY(dlg->dst_List->setValue(QStringLiteral("OptName"), QStringLiteral("赵六")));
        }
        QVERIFY(!dlg->chk_Admin->isEnabled());
        QVERIFY(dlg->chk_Stop->isEnabled());
        if (mode == 2 && stored)
            shot(dlg, QStringLiteral("user_edit_not_admin.png"));
        // A click on a disabled box changes nothing. setChecked then flips the box directly, and
        // the save must still keep the stored value.
        dlg->chk_Admin->click(); // does nothing on a disabled box
        dlg->chk_Admin->setChecked(!stored);
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode=? AND bAdmin=?"), {target, stored}), 1);
        closeDialog(dlg);
    }

    void saveAndAddTwoUsers()
    {
        resetUsers();
        ListWindow w;
        TestPrompter rec;
        w.list->act_AddExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        dlg->dst_List->setValue(QStringLiteral("OptCode"), QStringLiteral("E101"));
        dlg->dst_List->setValue(QStringLiteral("OptName"), QStringLiteral("甲"));
        // Only E101 is made an administrator. Checking E102 with bAdmin 0 proves that "保存并添加"
        // clears the box for the next user.
        dlg->chk_Admin->click();
        dlg->btn_Continue->click();
        QCOMPARE(rec.last(), QStringLiteral("操作成功!"));
        // The dialog stays open after "保存并添加", with an empty code ready for the next user.
        QVERIFY(dlg && dlg->edt_Code->text().isEmpty());
        dlg->dst_List->setValue(QStringLiteral("OptCode"), QStringLiteral("E102"));
        dlg->dst_List->setValue(QStringLiteral("OptName"), QStringLiteral("乙"));
        dlg->btn_Continue->click();
        dlg->btn_Exit->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Leaving the dialog reloads the list, and both new users appear in code order.
        QCOMPARE(listedCodes(w.list, QStringLiteral("OptCode")), (QStringList{"ADMIN", "E001", "E002", "E101", "E102"}));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E101' AND bAdmin=1")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E102' AND bAdmin=0 AND Stop=0")), 1);
        const DbResult r = fm_DM->query(QStringLiteral("SELECT OptPWD FROM tUser WHERE OptCode='E102'"));
        // E102 got the seeded default password, because resetUsers restored the setting.
        QVERIFY(PasswordHash::verify(r.text(0, QStringLiteral("OptPWD")), QStringLiteral("530917")));
    }

    void refusedSaves_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("message");
        // Code and name are trimmed before the checks, so blanks count as empty. A duplicate code
        // is found whatever its case. In edit mode, a code taken by another user gets its own
        // message.
        QTest::newRow("add: no code") << 1 << "" << "赵六" << "对不起,用户编码不能为空!";
        QTest::newRow("add: blank code") << 1 << "  " << "赵六" << "对不起,用户编码不能为空!";
        QTest::newRow("add: no name") << 1 << "E100" << " " << "对不起,用户姓名不能为空!";
        QTest::newRow("add: code taken") << 1 << "E002" << "赵六" << "对不起,该用户编码已存在!";
        QTest::newRow("add: code taken, other case") << 1 << "e002" << "赵六" << "对不起,该用户编码已存在!";
        QTest::newRow("edit: code of another user") << 2 << "E002" << "张三" << "对不起,该用户编码和已有编码重复!";
    }
    void refusedSaves()
    {
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, message);
        resetUsers();
        ListWindow w;
        QVERIFY(w.select(QStringLiteral("E001")));
        TestPrompter rec;
        if (mode == 1)
            w.list->act_AddExecute();
        else
            w.list->act_EditExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, mode);
        // Sets values the read-only fields could not take by typing, including blank or taken
        // codes.
        dlg->dst_List->setValue(QStringLiteral("OptCode"), code);
        dlg->dst_List->setValue(QStringLiteral("OptName"), name);
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{message});
        // After a refused save the dialog stays open, no user is added, and E001 keeps its stored
        // name.
        QVERIFY(dlg && dlg->isVisible());
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser")), 4);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E001' AND OptName=?"),
                       {QStringLiteral("O'Brien张三")}),
                 1);
        closeDialog(dlg);
    }

    void editUser()
    {
        resetUsers();
        ListWindow w;
        TestPrompter rec;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("E002"), &Tfm_User::act_EditExecute);
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 2);
        // In edit mode the code cannot be picked again, "保存并添加" is disabled, and the rights tab is
        // shown.
        QVERIFY(!dlg->edt_CodeButton->isVisible());
        QVERIFY(!dlg->btn_Continue->isEnabled());
        QVERIFY(dlg->pg_Role->isTabVisible(dlg->pg_Role->indexOf(dlg->TabSheet2)));
        QVERIFY(dlg->chk_Admin->isChecked());
        dlg->chk_Admin->click();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E002' AND bAdmin=0 AND Stop=0")), 1);
        // After the save the list stays on the edited user.
        QCOMPARE(w.list->currentText(QStringLiteral("OptCode")), QStringLiteral("E002"));
    }

    // The picker button hands over the employee's code and name; stopped employees are offered.
    void pickEmployee()
    {
        resetUsers();
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tEmployee")));
        // The only employee is stopped, so the pick succeeds only if stopped employees are
        // offered.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tEmployee (code,name,py,stop) VALUES ('E200','孙七','SQ',1)")));
        QString pickedFrom;
        ListWindow w;
        TestPrompter rec;
        // Records which list the picker opened and chooses E200 in it.
        rec.onPick = [&](QDialog *list) {
            pickedFrom = list->objectName();
            return TestPrompter::chooseRecord(list, QStringLiteral("code"), QStringLiteral("E200"));
        };
        w.list->act_AddExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        dlg->edt_CodeButton->trigger();
        QCOMPARE(pickedFrom, QStringLiteral("fm_Employee"));
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("E200"));
        QCOMPARE(dlg->edt_Name->text(), QStringLiteral("孙七"));
        // The mnemonic comes from the employee's py column, "SQ".
        QCOMPARE(dlg->edt_PY->text(), QStringLiteral("SQ"));
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E200' AND OptName=?"), {QStringLiteral("孙七")}),
                 1);
    }

    // ---- the rights tree -----------------------------------------------------------------------

    void rightsTreeFromCatalogue()
    {
        resetUsers();
        // A group whose caption differs in letter case from its children's PATH, and an orphan.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TAUTHLIST (CODE,PCODE,NAME,PATH) VALUES ('09','00','Extra','权限列表')")));
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TAUTHLIST (CODE,PCODE,NAME,PATH) VALUES ('0901','09','附加',?)"),
                            {QStringLiteral("权限列表\\EXTRA\\")}));
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TAUTHLIST (CODE,PCODE,NAME,PATH) VALUES ('9901','99','孤儿',?)"),
                            {QStringLiteral("权限列表\\不存在")}));
        Tfm_UserEdit dlg;
        dlg.BuildRightsTree();
        QDir().mkpath(grabDir);
        // The extra rows are removed before any check, so a failing check cannot leave them for
        // later tests.
        fm_DM->exec(QStringLiteral("DELETE FROM TAUTHLIST WHERE CODE IN ('09','0901','9901')"));

        // Two top-level nodes: the root and the orphan 9901.
        QCOMPARE(dlg.trv_Auth->topLevelItemCount(), 2);
        QTreeWidgetItem *root = dlg.trv_Auth->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("权限列表"));
        // The root carries code "00" and has no parent code. The catalogue group 09 hangs below it
        // through PCODE '00'.
        QCOMPARE(Tfm_UserEdit::NodeCode(root), QStringLiteral("00"));
        QCOMPARE(Tfm_UserEdit::NodeParentCode(root), QString());
        QVERIFY(root->isExpanded());
        QCOMPARE(dlg.trv_Auth->currentItem(), root);
        QTreeWidgetItem *orphan = dlg.trv_Auth->topLevelItem(1);
        QCOMPARE(Tfm_UserEdit::NodeCode(orphan), QStringLiteral("9901"));
        QCOMPARE(Tfm_UserEdit::NodeParentCode(orphan), QStringLiteral("99"));
        QCOMPARE(dlg.findNode(QStringLiteral("0901"))->parent(), dlg.findNode(QStringLiteral("09")));

        // Every catalogue row is one node, below the node its PATH names.
        const DbResult r = fm_DM->query(QStringLiteral("SELECT CODE,PCODE,NAME FROM TAUTHLIST"));
        QVERIFY(r.ok && r.size() > 100);
        int nodes = 0;
        for (QTreeWidgetItemIterator it(dlg.trv_Auth); *it; ++it)
            ++nodes;
        // After the delete, the query returns only catalogue rows. The tree adds the root and the
        // three extra nodes to them: r.size() + 4.
        QCOMPARE(nodes, r.size() + 4); // the root, 09, 0901, 9901
        for (int i = 0; i < r.size(); ++i) {
            QTreeWidgetItem *node = dlg.findNode(r.text(i, QStringLiteral("CODE")));
            QVERIFY(node);
            QCOMPARE(node->text(0), r.text(i, QStringLiteral("NAME")));
            QVERIFY(node->parent());
            QCOMPARE(Tfm_UserEdit::NodeCode(node->parent()), r.text(i, QStringLiteral("PCODE")));
            // A freshly built tree has every node unticked, which is state 1.
            QCOMPARE(Tfm_UserEdit::NodeState(node), 1);
        }
        // Operation 010109 must sit below its module 0101.
        QCOMPARE(dlg.findNode(QStringLiteral("010109"))->parent(), dlg.findNode(QStringLiteral("0101")));
    }

    void nodeStates()
    {
        Tfm_UserEdit dlg;
        auto *parent = new QTreeWidgetItem(dlg.trv_Auth, QStringList{QStringLiteral("p")});
        auto *a = new QTreeWidgetItem(parent, QStringList{QStringLiteral("a")});
        auto *b = new QTreeWidgetItem(parent, QStringList{QStringLiteral("b")});
        // Auto-tristate makes Qt work out each parent's state from its children.
        for (QTreeWidgetItem *i : {parent, a, b})
            i->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
        for (QTreeWidgetItem *i : {parent, a, b})
            Tfm_UserEdit::SetNodeState(i, 1);
        QCOMPARE(Tfm_UserEdit::NodeState(parent), 1);
        // With a ticked and b unticked, the parent reads 3, partly ticked. Once b is ticked too it
        // reads 2. Unticking the parent clears both children.
        Tfm_UserEdit::SetNodeState(a, 2);
        QCOMPARE(Tfm_UserEdit::NodeState(a), 2);
        QCOMPARE(Tfm_UserEdit::NodeState(parent), 3);
        Tfm_UserEdit::SetNodeState(b, 2);
        QCOMPARE(Tfm_UserEdit::NodeState(parent), 2);
        Tfm_UserEdit::SetNodeState(parent, 1);
        QCOMPARE(Tfm_UserEdit::NodeState(a), 1);
        QCOMPARE(Tfm_UserEdit::NodeState(b), 1);
    }

    void rightsSaveAndLoad()
    {
        resetUsers();
        // The save replaces this user's rows, while E002's row must be left alone.
        grant(QStringLiteral("E001"), QStringLiteral("0203")); // replaced by the save
        grant(QStringLiteral("E002"), QStringLiteral("0203")); // another user's: untouched
        ListWindow w;
        TestPrompter rec;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("E001"), &Tfm_User::act_AuthExecute);
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 2);
        QCOMPARE(dlg->CallerName, QStringLiteral("fm_Userchild"));
        // The dialog edits the list's current record, with RecordID equal to its Autoid.
        QCOMPARE(dlg->RecordID, w.list->currentText(QStringLiteral("Autoid")).toLongLong());
        QVERIFY(dlg->rightsPageActive());
        // The rights command shows only the rights page; the details tab is hidden.
        QVERIFY(!dlg->pg_Role->isTabVisible(dlg->pg_Role->indexOf(dlg->TabSheet1)));
        QCOMPARE(dlg->trv_Auth->topLevelItem(0)->text(0), QStringLiteral("用户权限〖O'Brien张三〗"));
        // The saved 0203 loads ticked, and its group 02 shows partly ticked (state 3).
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 2);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("02"))), 3);

        // Ticking one operation leaves its module, group and the root partly ticked.
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("0203")), 1);
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("010101")), 2);
        // Ticking one operation of 0101 leaves the module partly ticked.
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0101"))), 3);
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("0102")), 2);
        dlg->findNode(QStringLiteral("01"))->setExpanded(true);
        dlg->findNode(QStringLiteral("0101"))->setExpanded(true);
        shot(dlg, QStringLiteral("user_rights.png"));
        // Hiding and showing the dialog must not reload the rights from the database.
        dlg->hide(); // shown again: the ticks not saved yet stay
        dlg->show();
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("010101"))), 2);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 1);
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"设置用户权限成功!"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!dlg);
        // Only ticked and partly ticked nodes are saved. 0203 was unticked, so 02 is gone, while
        // 00, 01 and 0101 are partial (3) and 010101 and 0102 are ticked (2).
        QCOMPARE(rightsOf(QStringLiteral("E001")), (QStringList{"00:3", "01:3", "0101:3", "010101:2", "0102:2"}));
        // The save touched only E001's rows.
        QCOMPARE(rightsOf(QStringLiteral("E002")), QStringList{"0203:2"});
        // The user record was not written.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E001' AND bAdmin=0 AND OptPWD IS NULL")), 1);

        // Both the operation and its module grant their rights.
        loginAs(QStringLiteral("E001"), {});
        QVERIFY(HasRight(QStringLiteral("010101")));
        QVERIFY(HasRight(QStringLiteral("0101")));
        QVERIFY(HasRight(QStringLiteral("0102")));
        QVERIFY(!HasRight(QStringLiteral("010102")));
        QVERIFY(!HasRight(QStringLiteral("0203")));
        // Restores the administrator before the dialog is opened again.
        gIsAdmin = true;

        // Shown again as saved; saving with nothing ticked deletes every right of the user.
        rec.clear();
        w.list->act_AuthExecute();
        dlg = w.dialog();
        QVERIFY(dlg);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("010101"))), 2);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("010102"))), 1);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0101"))), 3);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0102"))), 2);
        // Unticking the root unticks every node, so the save leaves no rows for E001.
        Tfm_UserEdit::SetNodeState(dlg->trv_Auth->topLevelItem(0), 1);
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"设置用户权限成功!"});
        QCOMPARE(rightsOf(QStringLiteral("E001")), QStringList{});
        QCOMPARE(rightsOf(QStringLiteral("E002")), QStringList{"0203:2"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Deleting a user and adding one with the same code later brings the old rights back.
    void rightsFollowTheCode()
    {
        resetUsers();
        // The rights row outlives the deleted user and is picked up again by a new user with the
        // same code.
        grant(QStringLiteral("E001"), QStringLiteral("0203"));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser WHERE OptCode='E001'")));
        QVERIFY(insertUser(QStringLiteral("E001"), QStringLiteral("新张三"), QStringLiteral("XZS")) > 0);
        ListWindow w;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("E001"), &Tfm_User::act_AuthExecute);
        QVERIFY(dlg);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 2);
        closeDialog(dlg);
    }

    void failedRightsSaveRollsBack()
    {
        resetUsers();
        grant(QStringLiteral("E001"), QStringLiteral("0203"));
        grant(QStringLiteral("E001"), QStringLiteral("02"), 3);
        grant(QStringLiteral("E001"), QStringLiteral("00"), 3);
        // The database refuses one of the rows that the save writes.
        if (fm_DM->driver() == DbDriver::SQLite) {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON TRUAUTH WHEN NEW.AUTHCODE='0102' "
                                               "BEGIN SELECT RAISE(ABORT,'refused'); END")));
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE FUNCTION f_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                               "'BEGIN RAISE EXCEPTION ''refused''; END'")));
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER t_refuse BEFORE INSERT ON TRUAUTH FOR EACH ROW "
                                               "WHEN (NEW.AUTHCODE = '0102') EXECUTE FUNCTION f_refuse()")));
        }
        ListWindow w;
        TestPrompter rec;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("E001"), &Tfm_User::act_AuthExecute);
        QVERIFY(dlg);
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("010101")), 2);
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("0102")), 2);
        dlg->btn_Save->click();
        // The trigger is dropped before the checks, so a failed check cannot leave it for other
        // tests.
        fm_DM->exec(QStringLiteral("DROP TRIGGER t_refuse") + (fm_DM->driver() == DbDriver::SQLite ? QString() : QStringLiteral(" ON TRUAUTH")));
        if (fm_DM->driver() == DbDriver::PostgreSQL)
            fm_DM->exec(QStringLiteral("DROP FUNCTION f_refuse()"));
        QCOMPARE(rec.texts, QStringList{"对不起,设置用户权限失败!"});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(dlg && dlg->isVisible());
        // After the failure no transaction is left open. The rows removed at the start of the save
        // are back: 00, 02 and 0203, as granted.
        QVERIFY(!fm_DM->inTransaction());
        QCOMPARE(rightsOf(QStringLiteral("E001")), (QStringList{"00:3", "02:3", "0203:2"}));

        // Saved again once the database takes it.
        rec.clear();
        // The same ticks are saved again, now without the trigger.
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"设置用户权限成功!"});
        // 0203 is a module: shown ticked, all its operations were ticked with it.
        QStringList expected{"00:3", "01:3", "0101:3", "010101:2", "0102:2", "02:3", "0203:2"};
        // 0203 loaded ticked, so each of its eight operations, 020301 to 020308, was ticked with
        // it and is saved.
        for (int op = 1; op <= 8; ++op)
            expected << QStringLiteral("02030%1:2").arg(op);
        QCOMPARE(rightsOf(QStringLiteral("E001")), expected);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The rights page of the edit dialog sets rights only for holders of the rights command's right.
    void rightsPageNeedsRightsRight()
    {
        resetUsers();
        grant(QStringLiteral("E002"), QStringLiteral("0203"));
        // E001 may edit users but does not hold 010109, the right of the rights command.
        loginAs(QStringLiteral("E001"), {"010102"});
        ListWindow w;
        TestPrompter rec;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("E002"), &Tfm_User::act_EditExecute);
        QVERIFY(dlg);
        // Switching to the rights page loads E002's rights into the tree.
        dlg->pg_Role->setCurrentWidget(dlg->TabSheet2); // loads the rights
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 2);
        QCOMPARE(dlg->trv_Auth->topLevelItem(0)->text(0), QStringLiteral("用户权限〖李四〗"));
        Tfm_UserEdit::SetNodeState(dlg->trv_Auth->topLevelItem(0), 2);
        dlg->btn_Save->click();
        // The save checks the rights right at the moment it is clicked. It is refused, and E002's
        // rows stay as they were.
        QCOMPARE(rec.texts, QStringList{"对不起,您无该项操作权限!"});
        QCOMPARE(rightsOf(QStringLiteral("E002")), QStringList{"0203:2"});

        // Granting the right while the dialog is still open is enough for the next click.
        grant(QStringLiteral("E001"), QStringLiteral("010109"));
        rec.clear();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"设置用户权限成功!"});
        // The root was ticked, so every catalogue node is saved: more than 100 rows.
        QVERIFY(rightsOf(QStringLiteral("E002")).size() > 100);
        // On the rights page only the rights were saved.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tUser WHERE OptCode='E002' AND bAdmin=1")), 1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A user that cannot be read gets no rights.
    void rightsOfMissingUser()
    {
        resetUsers();
        ListWindow w;
        QVERIFY(w.select(QStringLiteral("E001")));
        // The row is deleted after it was selected, so the list still shows E001 while the
        // database no longer has the user.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser WHERE OptCode='E001'")));
        TestPrompter rec;
        w.list->act_AuthExecute();
        QPointer<Tfm_UserEdit> dlg = w.dialog();
        QVERIFY(dlg);
        Tfm_UserEdit::SetNodeState(dlg->findNode(QStringLiteral("0203")), 2);
        rec.clear();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"对不起,设置用户权限失败!"});
        // The failed save wrote no rights rows at all.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM TRUAUTH")), 0);
        closeDialog(dlg);
    }

    // ---- navigation in view mode ---------------------------------------------------------------

    void viewNavigation()
    {
        resetUsers();
        grant(QStringLiteral("E002"), QStringLiteral("0203"));
        ListWindow w;
        TestPrompter rec;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("ADMIN"), &Tfm_User::act_ViewExecute);
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 0);
        QVERIFY(dlg->pnl_Navigate->isVisible());
        QVERIFY(!dlg->btn_Save->isEnabled() && !dlg->btn_Continue->isEnabled());
        QCOMPARE(dlg->btn_First->text(), QStringLiteral("首页"));
        QCOMPARE(dlg->btn_Pri->text(), QStringLiteral("上一页"));
        QCOMPARE(dlg->btn_Next->text(), QStringLiteral("下一页"));
        QCOMPARE(dlg->btn_End->text(), QStringLiteral("末页"));
        shot(dlg, QStringLiteral("user_edit_view.png"));

        // "上一页" on the first record does not move; it only shows a message.
        dlg->btn_Pri->click();
        QCOMPARE(rec.texts, QStringList{"当前已是第一条记录!"});
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("ADMIN"));

        rec.clear();
        dlg->btn_Next->click();
        QVERIFY(rec.texts.isEmpty());
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("E001"));
        // Each move also moves the list's current row, and RecordID follows it.
        QCOMPARE(w.list->currentText(QStringLiteral("OptCode")), QStringLiteral("E001"));
        QCOMPARE(dlg->RecordID, w.list->currentText(QStringLiteral("AutoID")).toLongLong());
        QVERIFY(dlg->edt_Code->isReadOnly() && !dlg->chk_Admin->isEnabled()); // still read-only

        // On the rights page each move shows the rights of the record moved to.
        dlg->pg_Role->setCurrentWidget(dlg->TabSheet2);
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 1);
        dlg->btn_End->click();
        // "末页" stops at E002, because the stopped E003 is not listed.
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("E002"));
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 2);
        QCOMPARE(dlg->trv_Auth->topLevelItem(0)->text(0), QStringLiteral("用户权限〖李四〗"));
        QVERIFY(dlg->chk_Admin->isChecked() && !dlg->chk_Admin->isEnabled());

        dlg->btn_Next->click();
        QCOMPARE(rec.texts, QStringList{"当前已是最后一条记录!"});
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("E002"));

        rec.clear();
        dlg->btn_First->click();
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("ADMIN"));
        QCOMPARE(w.list->currentText(QStringLiteral("OptCode")), QStringLiteral("ADMIN"));
        QCOMPARE(Tfm_UserEdit::NodeState(dlg->findNode(QStringLiteral("0203"))), 1);
        dlg->btn_Pri->click();
        QCOMPARE(rec.texts, QStringList{"当前已是第一条记录!"});
        // Moving through the records leaves the list's multi-row selection switched on.
        QVERIFY(w.list->multiSelect());
        closeDialog(dlg);
    }

    // A dialog that is not the user list's own acts on no list.
    void navigationNeedsItsName()
    {
        resetUsers();
        ListWindow w;
        QPointer<Tfm_UserEdit> dlg = w.open(QStringLiteral("E001"), &Tfm_User::act_ViewExecute);
        QVERIFY(dlg);
        // Under any name other than its own, the dialog's navigation finds no list: no record
        // moves and no message is shown.
        dlg->setObjectName(QStringLiteral("other"));
        TestPrompter rec;
        dlg->btn_Next->click();
        dlg->btn_Pri->click();
        QVERIFY(rec.texts.isEmpty());
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("E001"));
        QCOMPARE(w.list->currentText(QStringLiteral("OptCode")), QStringLiteral("E001"));
        closeDialog(dlg);
    }
};

QTEST_MAIN(tst_users)
#include "tst_users.moc"
