// The main window: rights gating, opening and closing child windows, the window list, the navigation
// window and the exit question. Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "AppPaths.h"
#include "AppWindows.h"
#include "AppWindowsRegistration.h"
#include "BaseForm.h"
#include "Global.h"
#include "Main.h"
#include "Navigate.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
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
    explicit FakeList(QWidget *parent = nullptr) : Tfm_BaseForm(parent) { setWindowTitle(QStringLiteral("部门信息")); }
    ~FakeList() override { AppWindows::removeFromWindowList(this); }

protected:
    void FormShow() override
    {
        Tfm_BaseForm::FormShow();
        if (isMdiChild())
            AppWindows::addToWindowList(this);
    }
};
}

class tst_main : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void rightsGating_data();
    void rightsGating();
    void gatedHandlersCheckRights();
    void childWindows();
    void closingADialogReturnsToItsList();
    void billWindowsArePlacedInside();
    void windowCommandsLeavePlacedWindows_data();
    void windowCommandsLeavePlacedWindows();
    void navigation();
    void exitQuestion_data();
    void exitQuestion();
    void grabMain();

private:
    void grant(const QString &user, const QStringList &codes);
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TestPrompter> msgs;
};

namespace {
int modalOpened = 0;
// A modal dialog stand-in that records it was opened and closes itself as soon as it runs.
QWidget *selfClosingDialog(QWidget *parent)
{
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
    WindowRegistry::add(QStringLiteral("fm_LSGLEdit"), [](QWidget *p) {
        auto *w = new Tfm_BaseForm(p);
        w->setObjectName(QStringLiteral("fm_LSGLEdit"));
        return w;
    });
    WindowRegistry::add(QStringLiteral("fm_Dept"), [](QWidget *p) { return new FakeList(p); });
    WindowRegistry::add(QStringLiteral("fm_Dictionary"), [](QWidget *p) { return new FakeList(p); });
}

void tst_main::init()
{
    msgs.reset();
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
    msgs = std::make_unique<TestPrompter>();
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
    for (const QString &c : codes)
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,2,2)"), {user, c}));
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
    QTest::newRow("some rights") << false << "ZHANG" << QStringList{"0202", "050101", "0506", "020201"}
                                 << QStringList{"act_Dept", "act_LSGL", "act_LSMXCX"};
    QTest::newRow("operation code alone opens nothing") << false << "ZHANG" << QStringList{"050102", "020401"}
                                                         << QStringList();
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
    grant(QStringLiteral("OTHER"), {"0101", "0103"});

    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QVERIFY(msgs->texts.isEmpty());
    for (const auto &g : Tfm_Main::GatedActions())
        QVERIFY2(w.findChild<QAction *>(g.first)->isEnabled() == enabled.contains(g.first), qPrintable(g.first));
    for (const char *free : {"act_Company", "act_ChangePWD", "act_SysSet", "act_About", "act_Help", "act_CurWindow",
                             "act_CloseAll", "act_MinimizeAll", "act_ShowMain", "act_Exit"})
        QVERIFY2(w.findChild<QAction *>(QLatin1String(free))->isEnabled(), free);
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
    const int before = w.mdiArea->subWindowList().size();
    w.act_DeptExecute();
    QCOMPARE(msgs->last(), NoRightText);
    QCOMPARE(w.mdiArea->subWindowList().size(), before);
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

    w.act_DeptExecute();
    w.act_DeptExecute(); // the second time brings the same window forward
    QCOMPARE(w.mdiArea->subWindowList().size(), 2);
    QWidget *dept = w.mdiArea->activeSubWindow()->widget();
    QCOMPARE(dept->objectName(), QStringLiteral("fm_Deptchild"));
    QVERIFY(w.mdiArea->activeSubWindow()->isMaximized());
    QCOMPARE(AppWindows::windowList(), QList<QWidget *>{dept});
    w.act_DicExecute();
    QCOMPARE(w.mdiArea->subWindowList().size(), 3);
    QVERIFY(!w.pnl_Main->isVisible());

    // The window list ticks the active child.
    emit w.barlst_Window->aboutToShow();
    int ticked = 0;
    for (QAction *a : w.barlst_Window->actions())
        if (a->isChecked()) {
            ++ticked;
            QCOMPARE(a->text(), QStringLiteral("部门信息"));
        }
    QCOMPARE(ticked, 1);

    // Minimise all: every child but the navigation window, which keeps its state.
    w.act_MinimizeAllExecute();
    for (QMdiSubWindow *s : w.mdiArea->subWindowList())
        QCOMPARE(s->isMinimized(), s->widget()->objectName() != QLatin1String("fm_Navigatechild"));

    // Close current: the navigation window stays; close all keeps only it.
    w.act_ShowMainExecute();
    w.act_CurWindowExecute();
    QCOMPARE(w.mdiArea->subWindowList().size(), 3);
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
    QWidget *list = w.ShowMDIChild(QStringLiteral("fm_Dept"));
    QVERIFY(list);
    // An edit dialog placed over the list, as the lists place them.
    auto *dlg = new Tfm_BaseForm;
    w.mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    QMdiSubWindow *frame = w.mdiArea->addSubWindow(dlg);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    w.mdiArea->setActiveSubWindow(frame);
    w.mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
    QCOMPARE(w.mdiArea->activeSubWindow(), frame);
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
    QPointer<QWidget> dic = w.ShowMDIChild(QStringLiteral("fm_Dictionary"));
    QPointer<QWidget> dept = w.ShowMDIChild(QStringLiteral("fm_Dept"));
    QVERIFY(dic && dept);
    auto *dlg = new Tfm_BaseForm;
    QPointer<QWidget> pdlg(dlg);
    w.mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    QMdiSubWindow *frame = w.mdiArea->addSubWindow(dlg);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    frame->show();
    w.mdiArea->setActiveSubWindow(frame);
    w.mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, false);
    QCOMPARE(w.mdiArea->activeSubWindow(), frame);

    emit w.barlst_Window->aboutToShow();
    QStringList ticked;
    for (QAction *a : w.barlst_Window->actions())
        if (a->isChecked())
            ticked << a->text();
    QCOMPARE(ticked, QStringList{QStringLiteral("部门信息")});

    w.findChild<QAction *>(command)->trigger();
    QTest::qWait(50);
    QCOMPARE(!dept.isNull(), deptOpen);
    QCOMPARE(!dic.isNull(), dicOpen);
    if (dept)
        QCOMPARE(qobject_cast<QMdiSubWindow *>(dept->parentWidget())->isMinimized(), deptMinimised);
    QVERIFY(pdlg);
    QVERIFY(frame->isVisible());
    QVERIFY(!frame->isMinimized());
    QVERIFY(w.findChild<Tfm_Navigate *>(QStringLiteral("fm_Navigatechild")));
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
    w.act_LSGL->trigger();
    w.act_LSGL->trigger();
    QList<QWidget *> bills;
    for (QMdiSubWindow *s : w.mdiArea->subWindowList())
        if (s->widget()->objectName() == QLatin1String("fm_LSGLEdit"))
            bills << s->widget();
    QCOMPARE(bills.size(), 2);
    QCOMPARE(w.mdiArea->subWindowList().size(), before + 2);
    for (QWidget *b : bills) {
        QCOMPARE(b->property("BillMode").toInt(), 1);
        QCOMPARE(b->property("BillID").toString(), QStringLiteral("-1"));
        QVERIFY(!AppWindows::windowList().contains(b));
        QVERIFY(!qobject_cast<QMdiSubWindow *>(b->parentWidget())->isMaximized());
    }
    w.act_CloseAllExecute();
    QCOMPARE(w.mdiArea->subWindowList().size(), before + 2);
    msgs->answers = {true};
}

void tst_main::navigation()
{
    grant(QStringLiteral("ZHANG"), {"0202"});
    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    auto *nav = w.findChild<Tfm_Navigate *>(QStringLiteral("fm_Navigatechild"));
    QVERIFY(nav);
    QCOMPARE(nav->nb_YW->currentWidget()->objectName(), QStringLiteral("XS"));
    nav->RzBmpButton5->click();
    QCOMPARE(nav->nb_YW->currentWidget()->objectName(), QStringLiteral("XT"));
    QCOMPARE(nav->nb_CX->currentWidget()->objectName(), QStringLiteral("XT"));
    nav->btn_User->click();
    QCOMPARE(msgs->last(), NoRightText);
    nav->SpeedButton29->click(); // products: right 0206 missing
    QCOMPARE(msgs->texts.size(), 2);
    msgs->clear();
    modalOpened = 0;
    nav->btn_Sysset->click(); // no right needed
    nav->btn_ChangePWD->click();
    QVERIFY(msgs->texts.isEmpty());
    QCOMPARE(modalOpened, 2);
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
    const QString record = QDir(AppPaths::baseDir()).filePath(QStringLiteral("Record"));
    QVERIFY(QDir().mkpath(record + QStringLiteral("/sub")));

    auto *w = new Tfm_Main;
    w->setAttribute(Qt::WA_DeleteOnClose);
    QPointer<Tfm_Main> pw(w);
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    msgs->clear();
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
        QTRY_VERIFY(pw.isNull());
    } else {
        QVERIFY(w->isVisible());
        msgs->answers = {true};
        delete w;
    }
}

void tst_main::grabMain()
{
    gIsAdmin = true;
    Tfm_Main w;
    w.resize(1100, 720);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QString out = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath());
    QVERIFY(w.grab().save(out + QStringLiteral("/main_%1.png").arg(TestDb::engineName())));
    msgs->answers = {true};
}

QTEST_MAIN(tst_main)
#include "tst_main.moc"
