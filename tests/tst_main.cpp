// The main window: rights gating, opening and closing child windows, the window list, the navigation
// window and the exit question. Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "AppPaths.h"
#include "AppWindows.h"
#include "AppWindowsRegistration.h"
#include "BaseForm.h"
#include "Global.h"
#include "Main.h"
#include "MenuRights.h"
#include "Navigate.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QStackedWidget>
#include <QToolButton>
#include <QTimer>
#include <QtTest>

namespace {
// A list window stand-in that joins the window list like the real ones.
class FakeList : public Tfm_BaseForm
{
public:
    // Every list registered in initTestCase is a FakeList, so all of them carry this same title; a
    // check on a ticked window-list caption therefore shows that one entry is ticked, but not
    // which list it belongs to.
    explicit FakeList(QWidget *parent = nullptr) : Tfm_BaseForm(parent) { setWindowTitle(QStringLiteral("部门信息")); }
    // Leaves the window list as it is destroyed, so the list holds no pointer to a deleted widget;
    // childWindows relies on this when it expects an empty list after close all.
    ~FakeList() override { AppWindows::removeFromWindowList(this); }

protected:
    // Calls the base first, then joins the window list only when hosted in the MDI area, so a list
    // shown any other way stays out of it.
    void FormShow() override
    {
        Tfm_BaseForm::FormShow();
        if (isMdiChild())
            AppWindows::addToWindowList(this);
    }
};
}

// Each test function and data row gets a fresh database and prompter from init and builds its own
// main window. Most tests end by queuing a yes answer before their window goes away, as the no
// branch of exitQuestion does before it deletes its window.
class tst_main : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void menus_data();
    void menus();
    void rightsGating_data();
    void rightsGating();
    void gatedHandlersCheckRights();
    void commandRights_data();
    void commandRights();
    void childWindows();
    void closingADialogReturnsToItsList();
    void billWindowsArePlacedInside();
    void windowCommandsLeavePlacedWindows_data();
    void windowCommandsLeavePlacedWindows();
    void navigation();
    void navigationRunsCommands_data();
    void navigationRunsCommands();
    void exitQuestion_data();
    void exitQuestion();

private:
    // Adds rights and removes none, so calls add up within one test; the codes go in as bound
    // parameters, so a user code holding a quote is stored as is.
    void grant(const QString &user, const QStringList &codes);
    // With held false the command is reached past the menu and must be refused; with held true it
    // is triggered through the menu and must open exactly what entry.opens says.
    void runMenuEntry(const MenuRight &entry, bool held);
    // Created afresh in init and released in cleanup; the prompter is always released before the
    // database.
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TestPrompter> msgs;
};

namespace {
// The entry of the main window's menus that shows caption.
QAction *menuEntry(const Tfm_Main &w, const QString &caption)
{
    // Searches one level only, the entries inside each top-level menu, and returns the first
    // caption match; a top-level action with no menu, such as exit, is never found, and the result
    // is null when nothing matches.
    for (QAction *top : w.menuBar()->actions())
        if (QMenu *m = top->menu())
            for (QAction *a : m->actions())
                if (a->text() == caption)
                    return a;
    return nullptr;
}

int modalOpened = 0;
// A modal dialog stand-in that records it was opened and closes itself as soon as it runs.
QWidget *selfClosingDialog(QWidget *parent)
{
    // Counts creations, not shows. The reject is queued with the dialog as context, so it fires
    // once an event loop runs, for example the one a modal exec starts, and it is dropped if the
    // dialog is deleted first.
    auto *d = new QDialog(parent);
    ++modalOpened;
    QTimer::singleShot(0, d, &QDialog::reject);
    return d;
}
}

void tst_main::initTestCase()
{
    registerAppWindows();
    WindowRegistry::add(QStringLiteral("fm_SysSet"), selfClosingDialog);
    WindowRegistry::add(QStringLiteral("fm_ChangePWD"), selfClosingDialog);
    // A plain form carrying the bill window's name; billWindowsArePlacedInside finds bills by this
    // name and reads the BillMode and BillID properties they are expected to carry.
    WindowRegistry::add(QStringLiteral("fm_LSGLEdit"), [](QWidget *p) {
        auto *w = new Tfm_BaseForm(p);
        w->setObjectName(QStringLiteral("fm_LSGLEdit"));
        return w;
    });
    WindowRegistry::add(QStringLiteral("fm_Company"), selfClosingDialog);
    WindowRegistry::add(QStringLiteral("fm_About"), selfClosingDialog);
    // Ten list names, all mapped to FakeList.
    for (const char *list : {"fm_Dept", "fm_Dictionary", "fm_ProductClass", "fm_Product", "fm_UnitClass", "fm_Units",
                             "fm_Employee", "fm_User", "fm_LSDJCX", "fm_LSMXCX"})
        WindowRegistry::add(QLatin1String(list), [](QWidget *p) { return new FakeList(p); });
}

void tst_main::init()
{
    // The prompter is made only after setUp succeeds; if setUp fails, QVERIFY2 returns early and
    // msgs stays null.
    msgs.reset();
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
    msgs = std::make_unique<TestPrompter>();
    // The default user is ZHANG, not an administrator; rightsGating reads the operator name and
    // company back from the status bar as 操作员：张三 and 使用单位：诺瓦商贸.
    gIsAdmin = false;
    gUserCode = QStringLiteral("ZHANG");
    gUserName = QStringLiteral("张三");
    gDBName = db->params.database;
    gCompanyName = QStringLiteral("诺瓦商贸");
}

void tst_main::cleanup()
{
    msgs.reset();
    db.reset();
}

void tst_main::grant(const QString &user, const QStringList &codes)
{
    // A failing QVERIFY here returns only from grant; the test is marked failed, but the caller
    // keeps running.
    for (const QString &c : codes)
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,2,2)"), {user, c}));
}

void tst_main::menus_data()
{
    // Each top-level menu with its entries in order: (action objectName, caption); "-" a separator.
    QTest::addColumn<QString>("title");
    // For the exit row the entry pair is the top-level action's own objectName and caption,
    // because it has no menu.
    QTest::addColumn<QStringList>("entries");
    QTest::newRow("bills") << "【开单管理】" << QStringList{"act_LSGL", "开单录入", "act_LSDJCX", "单据查询", "act_LSMXCX", "明细查询"};
    QTest::newRow("master data") << "【基础设置】"
                                 << QStringList{"act_Company", "企业信息", "act_Dept", "部门信息", "act_Emp", "员工信息",
                                                "act_Dic", "系统字典", "act_ProductClass", "物品分类", "act_Product",
                                                "物品信息", "act_UnitClass", "往来单位分类", "act_Unit", "往来单位信息"};
    QTest::newRow("system") << "【系统管理】"
                            << QStringList{"act_User", "用户信息", "act_ChangePWD", "修改密码", "act_SysSet", "系统设置",
                                           "act_Back", "数据备份", "act_Restore", "数据恢复"};
    QTest::newRow("help") << "【系统帮助】" << QStringList{"act_Help", "帮助...", "act_About", "关于..."};
    QTest::newRow("windows") << "【窗口列表】"
                             << QStringList{"act_CurWindow", "关闭当前窗口", "act_CloseAll", "关闭所有窗口", "act_MinimizeAll",
                                            "最小化所有窗口", "-", "-", "act_ShowMain", "显示导航窗口"};
    QTest::newRow("exit") << "【退出系统】" << QStringList{"act_Exit", "【退出系统】"};
}

void tst_main::menus()
{
    QFETCH(QString, title);
    QFETCH(QStringList, entries);
    // Menu content is checked as an administrator.
    gIsAdmin = true;
    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QStringList titles{"【开单管理】", "【基础设置】", "【系统管理】", "【系统帮助】", "【窗口列表】", "【退出系统】"};
    const QList<QAction *> top = w.menuBar()->actions();
    QCOMPARE(top.size(), titles.size());
    // The row's title is located in the fixed top-level order, e.g. 【系统帮助】 gives 3, and the
    // top-level count must equal the six titles.
    const int at = titles.indexOf(title);
    QCOMPARE(top[at]->text(), title);
    QStringList seen;
    if (QMenu *m = top[at]->menu()) {
        // Emitting aboutToShow lets any menu that is filled on demand build its entries before
        // they are read.
        emit m->aboutToShow();
        for (QAction *a : m->actions())
            seen << (a->isSeparator() ? QStringLiteral("-") : a->objectName())
                 << (a->isSeparator() ? QStringLiteral("-") : a->text());
    } else {
        seen << top[at]->objectName() << top[at]->text();
    }
    QCOMPARE(seen, entries);
    msgs->answers = {true};
}

void tst_main::rightsGating_data()
{
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<QStringList>("enabled"); // gated actions expected enabled
    QTest::newRow("no rights") << false << "ZHANG" << QStringList() << QStringList();
    QTest::newRow("administrator") << true << "ADMIN" << QStringList()
                                   << QStringList{"act_User", "act_Back", "act_Restore", "act_Dept", "act_Emp", "act_Dic",
                                                  "act_ProductClass", "act_Product", "act_UnitClass", "act_Unit",
                                                  "act_LSGL", "act_LSDJCX", "act_LSMXCX"};
    // Of these four codes only 0202, 050101 and 0506 enable an entry; 020201 enables nothing on
    // its own.
    QTest::newRow("some rights") << false << "ZHANG" << QStringList{"0202", "050101", "0506", "020201"}
                                 << QStringList{"act_Dept", "act_LSGL", "act_LSMXCX"};
    // Operation codes alone must leave every gated entry disabled.
    QTest::newRow("operation code alone opens nothing") << false << "ZHANG" << QStringList{"050102", "020401"}
                                                         << QStringList();
    // Exercises a user code holding a quote on the way into TRUAUTH and back out when rights are
    // read.
    QTest::newRow("quote in the user code") << false << "O'BRIEN" << QStringList{"0204"} << QStringList{"act_Dic"};
}

void tst_main::rightsGating()
{
    QFETCH(bool, admin);
    QFETCH(QString, user);
    QFETCH(QStringList, granted);
    QFETCH(QStringList, enabled);
    gIsAdmin = admin;
    gUserCode = user;
    grant(user, granted);
    // Rights held by another user must not leak to the current one.
    grant(QStringLiteral("OTHER"), {"0101", "0103"});

    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Opening the main window must show no message.
    QVERIFY(msgs->texts.isEmpty());
    for (const MenuRight &m : MenuRights) {
        QAction *a = menuEntry(w, QString::fromUtf8(m.caption));
        QVERIFY2(a && a->objectName() == QLatin1String(m.action), m.caption);
        // An entry whose right is the empty string is always enabled; a gated entry is enabled
        // only when the row lists its action.
        QVERIFY2(a->isEnabled() == (!*m.right || enabled.contains(a->objectName())), m.caption);
    }
    // Commands that need no right must be enabled for every user, including one with no rights.
    for (const char *free : {"act_Company", "act_ChangePWD", "act_SysSet", "act_About", "act_Help", "act_CurWindow",
                             "act_CloseAll", "act_MinimizeAll", "act_ShowMain", "act_Exit"})
        QVERIFY2(w.findChild<QAction *>(QLatin1String(free))->isEnabled(), free);
    // Panels 1, 3 and 4 come from the globals set in init; panels 0 and 2 are not checked.
    QCOMPARE(w.StatusPanels[1]->text(), QStringLiteral("当前数据库：") + db->params.database);
    QCOMPARE(w.StatusPanels[3]->text(), QStringLiteral("操作员：张三"));
    QCOMPARE(w.StatusPanels[4]->text(), QStringLiteral("使用单位：诺瓦商贸"));
    msgs->answers = {true};
}

void tst_main::gatedHandlersCheckRights()
{
    // A handler reached without its right (not through the menu) refuses.
    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Counts the sub-windows already open, i.e. the navigation window, so only windows the command
    // adds are compared.
    const int before = w.mdiArea->subWindowList().size();
    // runCommand skips the menu's enabled state; ZHANG holds no rights in the fresh database, so
    // the handler itself must refuse and open nothing.
    w.runCommand(QStringLiteral("act_Dept"));
    QCOMPARE(msgs->last(), NoRightText);
    QCOMPARE(w.mdiArea->subWindowList().size(), before);
    msgs->answers = {true};
}

void tst_main::commandRights_data()
{
    // Supplies the integer column "entry", one row per MenuRights index.
    addMenuRightRows();
}

void tst_main::commandRights()
{
    // A gated command is refused to a user who holds every other right of the menu and all the
    // command's own operations, and opens for a user who holds its right alone; the others open
    // for a user without any right.
    QFETCH(int, entry);
    const MenuRight &m = MenuRights[entry];
    const QString right = QString::fromLatin1(m.right);
    // Ungated entries skip the refusal half and are checked only for a user holding no right.
    if (!right.isEmpty()) {
        QStringList others;
        for (const MenuRight &o : MenuRights)
            if (*o.right && right != QLatin1String(o.right))
                others << QLatin1String(o.right);
        // Adds the command's own operation codes, e.g. right 0202 gives 020201 through 020209;
        // none of them may open it.
        for (int op = 1; op <= 9; ++op)
            others << right + QStringLiteral("0") + QString::number(op);
        QVERIFY(TestDb::grantOnly(others));
        runMenuEntry(m, false);
        // runMenuEntry reports a failure only by returning from itself, so this check stops the
        // test before the held half.
        if (QTest::currentTestFailed())
            return;
    }
    // An empty right grants an empty list, so an ungated command is run by a user without any
    // right.
    QVERIFY(TestDb::grantOnly(right.isEmpty() ? QStringList() : QStringList{right}));
    runMenuEntry(m, true);
}

void tst_main::runMenuEntry(const MenuRight &entry, bool held)
{
    Tfm_Main w; // the rights are read when the main window shows
    // Gives the MDI area a fixed size so child windows have room to open.
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QAction *a = menuEntry(w, QString::fromUtf8(entry.caption));
    QVERIFY(a);
    QCOMPARE(a->objectName(), QLatin1String(entry.action));
    // The action's enabled state must match whether the right is held.
    QCOMPARE(a->isEnabled(), held);
    // Clears the prompts, file choices and modal count so only the command below is counted.
    msgs->clear();
    msgs->fileChoices.clear();
    modalOpened = 0;
    const int windows = w.mdiArea->subWindowList().size();
    // A disabled QAction ignores trigger(), so the refusal case has to go through runCommand
    // instead.
    if (held)
        a->trigger();
    else
        w.runCommand(a->objectName()); // the navigation window's way in, past the menu
    QCOMPARE(msgs->texts, held ? QStringList() : QStringList{NoRightText});
    QCOMPARE(w.mdiArea->subWindowList().size() - windows, held && entry.opens == Opens::Window ? 1 : 0);
    QCOMPARE(modalOpened, held && entry.opens == Opens::Modal ? 1 : 0);
    QCOMPARE(msgs->fileChoices.size(), held && entry.opens == Opens::File ? 1 : 0);
    msgs->answers = {true};
}

void tst_main::childWindows()
{
    gIsAdmin = true;
    Tfm_Main w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.mdiArea->subWindowList().size(), 1); // the navigation window comes first
    QCOMPARE(w.mdiArea->subWindowList().first()->widget()->objectName(), QStringLiteral("fm_Navigatechild"));

    // Running the command twice must still add only one window.
    w.runCommand(QStringLiteral("act_Dept"));
    w.runCommand(QStringLiteral("act_Dept")); // the second time brings the same window forward
    QCOMPARE(w.mdiArea->subWindowList().size(), 2);
    QWidget *dept = w.mdiArea->activeSubWindow()->widget();
    QCOMPARE(dept->objectName(), QStringLiteral("fm_Deptchild"));
    // List windows open maximized.
    QVERIFY(w.mdiArea->activeSubWindow()->isMaximized());
    // The navigation window is not in the window list; only the list joined through
    // FakeList::FormShow is.
    QCOMPARE(AppWindows::windowList(), QList<QWidget *>{dept});
    w.runCommand(QStringLiteral("act_Dic"));
    QCOMPARE(w.mdiArea->subWindowList().size(), 3);
    // The main panel is expected hidden once child windows are open.
    QVERIFY(!w.pnl_Main->isVisible());

    // The window list ticks the active child.
    emit w.barlst_Window->aboutToShow();
    int ticked = 0;
    for (QAction *a : w.barlst_Window->actions())
        if (a->isChecked()) {
            ++ticked;
            // Every FakeList has this caption, so the count of one is what proves a single tick.
            QCOMPARE(a->text(), QStringLiteral("部门信息"));
        }
    QCOMPARE(ticked, 1);

    // Minimise all: every child but the navigation window, which keeps its state.
    w.act_MinimizeAllExecute();
    // Expects minimized exactly when the child is not the navigation window.
    for (QMdiSubWindow *s : w.mdiArea->subWindowList())
        QCOMPARE(s->isMinimized(), s->widget()->objectName() != QLatin1String("fm_Navigatechild"));

    // Close current: the navigation window stays; close all keeps only it.
    w.act_ShowMainExecute();
    w.act_CurWindowExecute();
    QCOMPARE(w.mdiArea->subWindowList().size(), 3);
    // Closing may delete the widget later, so a guarded pointer and QTRY wait for it.
    QPointer<QWidget> pd(dept);
    w.act_CloseAllExecute();
    QTRY_COMPARE(w.mdiArea->subWindowList().size(), 1);
    QTRY_VERIFY(pd.isNull());
    QVERIFY(AppWindows::windowList().isEmpty());
    // Its own close button does not close it either.
    w.mdiArea->subWindowList().first()->close();
    QCOMPARE(w.mdiArea->subWindowList().size(), 1);
    msgs->answers = {true};
}

void tst_main::closingADialogReturnsToItsList()
{
    gIsAdmin = true;
    Tfm_Main w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Returns the list's widget, compared later with the active window's widget.
    QWidget *list = w.ShowMDIChild(QStringLiteral("fm_Dept"));
    QVERIFY(list);
    // An edit dialog placed over the list, as the lists place them.
    auto *dlg = new Tfm_BaseForm;
    // Turned on only while the dialog frame is added and activated, so the frame is not maximized
    // over the list, then turned back off for the windows that follow.
    w.mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    QMdiSubWindow *frame = w.mdiArea->addSubWindow(dlg);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    w.mdiArea->setActiveSubWindow(frame);
    w.mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
    QCOMPARE(w.mdiArea->activeSubWindow(), frame);
    // Once the dialog is closed, the list must become active again; QTRY waits, because activation
    // may settle only after events run.
    dlg->close();
    QTRY_VERIFY(w.mdiArea->activeSubWindow() && w.mdiArea->activeSubWindow()->widget() == list);
    msgs->answers = {true};
}

void tst_main::windowCommandsLeavePlacedWindows_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<bool>("deptOpen");      // the list under the dialog, used last
    QTest::addColumn<bool>("dicOpen");       // the list opened before it
    QTest::addColumn<bool>("deptMinimised");
    // Close current closes the list even though the dialog's frame is the active sub-window.
    QTest::newRow("close current closes the list used last") << "act_CurWindow" << false << true << false;
    QTest::newRow("close all closes the lists") << "act_CloseAll" << false << false << false;
    QTest::newRow("minimise all minimises the lists") << "act_MinimizeAll" << true << true << true;
}

void tst_main::windowCommandsLeavePlacedWindows()
{
    // An edit dialog placed inside the main window is no MDI child: the window commands leave it
    // alone, and it does not take the active child's place in the window list.
    QFETCH(QString, command);
    QFETCH(bool, deptOpen);
    QFETCH(bool, dicOpen);
    QFETCH(bool, deptMinimised);
    gIsAdmin = true;
    Tfm_Main w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Guarded pointers show which lists the command closes.
    QPointer<QWidget> dic = w.ShowMDIChild(QStringLiteral("fm_Dictionary"));
    QPointer<QWidget> dept = w.ShowMDIChild(QStringLiteral("fm_Dept"));
    QVERIFY(dic && dept);
    auto *dlg = new Tfm_BaseForm;
    QPointer<QWidget> pdlg(dlg);
    // placeInArea returns the dialog's frame and leaves it as the active sub-window.
    QMdiSubWindow *frame = AppWindows::placeInArea(w.mdiArea, dlg); // as the lists place them
    QCOMPARE(w.mdiArea->activeSubWindow(), frame);

    emit w.barlst_Window->aboutToShow();
    QStringList ticked;
    for (QAction *a : w.barlst_Window->actions())
        if (a->isChecked())
            ticked << a->text();
    // Both FakeLists share this caption, so this checks that one list entry is ticked and that the
    // dialog adds no ticked entry.
    QCOMPARE(ticked, QStringList{QStringLiteral("部门信息")});

    w.findChild<QAction *>(command)->trigger();
    QTRY_COMPARE(!dept.isNull(), deptOpen);
    QTRY_COMPARE(!dic.isNull(), dicOpen);
    if (dept)
        QCOMPARE(qobject_cast<QMdiSubWindow *>(dept->parentWidget())->isMinimized(), deptMinimised);
    QVERIFY(pdlg);
    QVERIFY(frame->isVisible());
    QVERIFY(!frame->isMinimized());
    QVERIFY(w.findChild<Tfm_Navigate *>(QStringLiteral("fm_Navigatechild")));
    // The window commands leave the dialog alone, so the test deletes its frame itself.
    delete frame;
    msgs->answers = {true};
}

void tst_main::billWindowsArePlacedInside()
{
    // Each bill command opens a new bill window inside the main window, in add mode, outside the
    // window list and untouched by the window commands.
    gIsAdmin = true;
    Tfm_Main w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const int before = w.mdiArea->subWindowList().size();
    QAction *act_LSGL = w.findChild<QAction *>(QStringLiteral("act_LSGL"));
    // Triggered twice, and unlike a list, each trigger must add a new window.
    act_LSGL->trigger();
    act_LSGL->trigger();
    QList<QWidget *> bills;
    for (QMdiSubWindow *s : w.mdiArea->subWindowList())
        if (s->widget()->objectName() == QLatin1String("fm_LSGLEdit"))
            bills << s->widget();
    QCOMPARE(bills.size(), 2);
    QCOMPARE(w.mdiArea->subWindowList().size(), before + 2);
    for (QWidget *b : bills) {
        // BillMode 1 with BillID "-1" is what the test takes as add mode.
        QCOMPARE(b->property("BillMode").toInt(), 1);
        QCOMPARE(b->property("BillID").toString(), QStringLiteral("-1"));
        QVERIFY(!AppWindows::windowList().contains(b));
        QVERIFY(!qobject_cast<QMdiSubWindow *>(b->parentWidget())->isMaximized());
    }
    // Made active in turn, as clicks and Ctrl+Tab make them, every window keeps its state.
    QMdiSubWindow *navigate = w.mdiArea->subWindowList().first();
    QVERIFY(navigate->isMaximized());
    for (QWidget *b : bills) {
        // Switching from the maximized navigation window to a bill must neither unmaximize the
        // navigation window nor maximize the bill.
        w.mdiArea->setActiveSubWindow(navigate);
        w.mdiArea->setActiveSubWindow(qobject_cast<QMdiSubWindow *>(b->parentWidget()));
        QVERIFY(navigate->isMaximized());
        QTRY_VERIFY(!qobject_cast<QMdiSubWindow *>(b->parentWidget())->isMaximized());
    }
    // Close all must leave both bills open, so the count is unchanged.
    w.act_CloseAllExecute();
    QCOMPARE(w.mdiArea->subWindowList().size(), before + 2);
    msgs->answers = {true};
}

void tst_main::navigation()
{
    // Only the department right is held, so both refusals below come from missing rights.
    grant(QStringLiteral("ZHANG"), {"0202"});
    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *nav = w.findChild<Tfm_Navigate *>(QStringLiteral("fm_Navigatechild"));
    QVERIFY(nav);
    QCOMPARE(nav->nb_YW->currentWidget()->objectName(), QStringLiteral("XS"));
    // RzBmpButton5 switches both the business stack and the query stack to page XT.
    nav->RzBmpButton5->click();
    QCOMPARE(nav->nb_YW->currentWidget()->objectName(), QStringLiteral("XT"));
    QCOMPARE(nav->nb_CX->currentWidget()->objectName(), QStringLiteral("XT"));
    nav->findChild<QToolButton *>(QStringLiteral("btn_User"))->click();
    QCOMPARE(msgs->last(), NoRightText);
    // The second refusal brings the prompt count to two.
    nav->findChild<QToolButton *>(QStringLiteral("SpeedButton29"))->click(); // products: right 0206 missing
    QCOMPARE(msgs->texts.size(), 2);
    msgs->clear();
    modalOpened = 0;
    nav->findChild<QToolButton *>(QStringLiteral("btn_Sysset"))->click(); // no right needed
    nav->findChild<QToolButton *>(QStringLiteral("btn_ChangePWD"))->click();
    QVERIFY(msgs->texts.isEmpty());
    QCOMPARE(modalOpened, 2);
    msgs->answers = {true};
}

void tst_main::navigationRunsCommands_data()
{
    // Each button and link of the navigation window: the right it needs and what it opens (an MDI
    // child's name, the bill window's name, "modal" for a dialog, "" when not opened here).
    QTest::addColumn<QString>("control");
    QTest::addColumn<QString>("right");
    QTest::addColumn<QString>("opens");
    QTest::newRow("sales: products") << "btn_WP2" << "0206" << "fm_Productchild";
    QTest::newRow("sales: partners") << "btn_DW2" << "0208" << "fm_Unitschild";
    QTest::newRow("sales: employees") << "btn_ZY2" << "0203" << "fm_Employeechild";
    QTest::newRow("sales: new bill") << "btn_LSGL" << "050101" << "fm_LSGLEdit";
    QTest::newRow("bill query") << "lbl_LSDJCX" << "0505" << "fm_LSDJCXchild";
    QTest::newRow("line query") << "lbl_LSMXCX" << "0506" << "fm_LSMXCXchild";
    QTest::newRow("system: products") << "SpeedButton29" << "0206" << "fm_Productchild";
    QTest::newRow("system: partners") << "SpeedButton30" << "0208" << "fm_Unitschild";
    QTest::newRow("system: employees") << "SpeedButton32" << "0203" << "fm_Employeechild";
    QTest::newRow("users") << "btn_User" << "0101" << "fm_Userchild";
    // Backup and restore open nothing here, so only their refusal is checked.
    QTest::newRow("backup") << "btn_BackUp" << "0103" << "";
    QTest::newRow("restore") << "btn_Restore" << "0104" << "";
    QTest::newRow("password") << "btn_ChangePWD" << "" << "modal";
    QTest::newRow("settings") << "btn_Sysset" << "" << "modal";
}

void tst_main::navigationRunsCommands()
{
    QFETCH(QString, control);
    QFETCH(QString, right);
    QFETCH(QString, opens);
    Tfm_Main w;
    w.resize(1000, 700);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *nav = w.findChild<Tfm_Navigate *>(QStringLiteral("fm_Navigatechild"));
    QVERIFY(nav);
    QWidget *target = nav->findChild<QWidget *>(control);
    QVERIFY(target);
    // Tool buttons are clicked directly; other controls, such as the query links, get a left mouse
    // click.
    const auto press = [&] {
        if (auto *b = qobject_cast<QToolButton *>(target))
            b->click();
        else
            QTest::mouseClick(target, Qt::LeftButton);
    };
    // Counts sub-windows whose widget has the expected name; for "modal" rows this is always zero.
    const auto opened = [&] {
        int n = 0;
        for (QMdiSubWindow *s : w.mdiArea->subWindowList())
            n += s->widget()->objectName() == opens;
        return n;
    };
    modalOpened = 0;
    if (!right.isEmpty()) {
        // Grants the department right and the control's first operation code, e.g. 0206 gives
        // 020601; neither may run the command.
        grant(gUserCode, {QStringLiteral("0202"), right + QStringLiteral("01")}); // other rights open nothing
        press();
        QCOMPARE(msgs->texts, QStringList{NoRightText});
        QCOMPARE(modalOpened, 0);
        QCOMPARE(opened(), 0);
        msgs->clear();
        // Rows that open nothing here end after the refusal.
        if (opens.isEmpty()) {
            msgs->answers = {true};
            return;
        }
        // Added alongside the earlier grants, so the second press runs with the right held.
        grant(gUserCode, {right});
    }
    press();
    QVERIFY(msgs->texts.isEmpty());
    if (opens == QLatin1String("modal")) {
        QCOMPARE(modalOpened, 1);
    } else {
        QCOMPARE(opened(), 1);
        QCOMPARE(modalOpened, 0);
    }
    msgs->answers = {true};
}

void tst_main::exitQuestion_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("yes");
    QTest::newRow("exit command, yes") << "act_Exit" << true;
    QTest::newRow("exit command, no") << "act_Exit" << false;
    QTest::newRow("title bar close, yes") << "close" << true;
    QTest::newRow("title bar close, no") << "close" << false;
    QTest::newRow("navigation exit, yes") << "navigate" << true;
    QTest::newRow("navigation exit, no") << "navigate" << false;
}

void tst_main::exitQuestion()
{
    QFETCH(QString, path);
    QFETCH(bool, yes);
    // The Record directory, with a subdirectory inside it, must be gone after a yes and still
    // exist after a no.
    const QString record = QDir(AppPaths::baseDir()).filePath(QStringLiteral("Record"));
    QVERIFY(QDir().mkpath(record + QStringLiteral("/sub")));

    // Made on the heap with WA_DeleteOnClose so that a yes lets the window delete itself; the
    // guarded pointer sees that happen.
    auto *w = new Tfm_Main;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Tfm_Main> pw(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    msgs->clear();
    // A single queued answer for the single exit question.
    msgs->answers = {yes};
    if (path == QLatin1String("act_Exit"))
        w->act_Exit->trigger();
    else if (path == QLatin1String("close"))
        w->close();
    else
        w->findChild<Tfm_Navigate *>()->RzBmpButton6->click();

    QCOMPARE(msgs->texts, QStringList{QStringLiteral("请确认是否退出系统")}); // asked exactly once
    QCOMPARE(msgs->captions, QStringList{QStringLiteral("确认")});
    QCOMPARE(QDir(record).exists(), !yes);
    if (yes) {
        // Deletion may be deferred, so QTRY waits for it.
        QTRY_VERIFY(pw.isNull());
    } else {
        QVERIFY(w->isVisible());
        // Queues a yes before deleting the window that stayed open.
        msgs->answers = {true};
        delete w;
    }
}

QTEST_MAIN(tst_main)
#include "tst_main.moc"
