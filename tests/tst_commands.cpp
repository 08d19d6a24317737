// The command table of the main window: every command is complete, opens a window that the build
// registers, and is gated by a right of the catalogue that the window itself works under. Runs on
// SQLite and on PostgreSQL.
#include "TestDb.h"

#include "AppWindowsRegistration.h"
#include "BaseListCore.h"
#include "BaseOperate.h"
#include "BillWindows.h"
#include "Commands.h"
#include "Global.h"
#include "LSGLEdit.h"
#include "MasterDataWindows.h"
#include "MenuRights.h"
#include "Rights.h"
#include "WindowRegistry.h"

#include <QSet>
#include <QtTest>

class tst_commands : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyCommandIsComplete();
    void windowsWorkUnderTheCommandsRight_data();
    void windowsWorkUnderTheCommandsRight();

private:
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TestPrompter> msgs;
};

void tst_commands::initTestCase()
{
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
    msgs = std::make_unique<TestPrompter>();
    gIsAdmin = true;
    registerAppWindows();
    registerMasterDataWindows();
    registerBillWindows();
}

void tst_commands::cleanupTestCase()
{
    msgs.reset();
    db.reset();
}

void tst_commands::everyCommandIsComplete()
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT CODE FROM TAUTHLIST"));
    QVERIFY2(r.ok, qPrintable(r.error));
    QSet<QString> catalogue;
    for (int i = 0; i < r.size(); ++i)
        catalogue.insert(r.text(i, QStringLiteral("CODE")));

    QSet<QString> actions;
    for (const Command &c : Commands::all()) {
        const QByteArray what = c.action.toUtf8();
        QVERIFY2(c.action.startsWith(QLatin1String("act_")), what);
        QVERIFY2(!actions.contains(c.action), what + " twice");
        actions.insert(c.action);
        QVERIFY2(!c.caption.isEmpty(), what);
        QVERIFY2(Commands::menus().contains(c.menu), what);
        QCOMPARE(Commands::find(c.action), &c);
        if (c.kind == CommandKind::Own)
            QVERIFY2(c.form.isEmpty(), what);
        else
            QVERIFY2(WindowRegistry::has(c.form), what + " has no window");
        if (!c.right.isEmpty())
            QVERIFY2(catalogue.contains(c.right), what + " has no right in the catalogue");
    }
    QVERIFY(!Commands::find(QStringLiteral("act_Nothing")));
    QCOMPARE(Commands::all().size(), qsizetype(std::size(MenuRights))); // no command beyond the menu's
    QCOMPARE(Commands::menus(), (QStringList{"【开单管理】", "【基础设置】", "【系统管理】", "【系统帮助】"}));
}

void tst_commands::windowsWorkUnderTheCommandsRight_data()
{
    addMenuRightRows();
}

void tst_commands::windowsWorkUnderTheCommandsRight()
{
    // Every menu command carries the firm's right for it (none for the free ones), and the right
    // that opens a window is the one its own commands build on: a list's module code, or the bill
    // window's code with the add operation.
    QFETCH(int, entry);
    const MenuRight &m = MenuRights[entry];
    const Command *c = Commands::find(QLatin1String(m.action));
    QVERIFY(c);
    QCOMPARE(c->caption, QString::fromUtf8(m.caption));
    QCOMPARE(c->right, QLatin1String(m.right));
    if (c->form.isEmpty() || c->right.isEmpty())
        return;
    std::unique_ptr<QWidget> w(WindowRegistry::create(c->form));
    QVERIFY(w);
    QString code;
    if (auto *list = qobject_cast<TBaseListCore *>(w.get()))
        code = list->RightCode;
    else if (auto *query = qobject_cast<Tfm_BaseOperate *>(w.get()))
        code = query->RightCode;
    else if (auto *bill = qobject_cast<Tfm_LSGLEdit *>(w.get()))
        code = bill->RightCode + Rights::Add;
    QCOMPARE(code, c->right);
}

QTEST_MAIN(tst_commands)
#include "tst_commands.moc"
