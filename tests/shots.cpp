// Pictures of the program's windows as a person sees them, for a look after a change; not a test.
// Fills a fresh database (the engine NVKD_TEST_ENGINE names, SQLite by default) with a few records,
// opens the windows on them and saves one PNG per window into the folder given on the command line:
//   build/tests/shots <folder>          (tools/shots.sh runs it offscreen or under a window manager)
#include "AppPaths.h"
#include "AppStart.h"
#include "AppWindowsRegistration.h"
#include "BillLines.h"
#include "BillWindows.h"
#include "ConnectConfig.h"
#include "Connet.h"
#include "Dictionary.h"
#include "Employee.h"
#include "Global.h"
#include "IniFile.h"
#include "LSGLEdit.h"
#include "Login.h"
#include "Main.h"
#include "MasterDataWindows.h"
#include "Product.h"
#include "TestDb.h"
#include "Units.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QtTest>

#include <cstdio>

namespace {
// Absolute folder set once in main before the first save; every picture is written there.
QString outDir;
// Counts pictures that could not be written and edit dialogs that did not open; main turns any
// nonzero count into exit status 1, so a script notices a missing picture.
int failures = 0;

// Renders the widget itself with grab rather than reading the screen, so it works on an offscreen
// platform too; each written path goes to standard output, one per line, and a failed write is
// reported and counted.
void save(QWidget *w, const QString &name)
{
    QTest::qWait(50); // let tool bars and grids lay themselves out
    const QString file = QDir(outDir).filePath(name + QStringLiteral(".png"));
    if (w->grab().save(file)) {
        std::printf("%s\n", qPrintable(file));
    } else {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(file));
        ++failures;
    }
}

// A tree node of Table (departments, product or partner classes) under Pid; its autoid.
qint64 node(const char *table, const QString &id, const QString &name, qint64 pid, int stop = 0)
{
    // The same text goes into id and code, and Pid is the autoid of the parent node or 0 for a
    // root: "001001" is placed under the autoid returned for "001".
    return insert(QStringLiteral("INSERT INTO %1 (id,code,name,pid,stop) VALUES (?,?,?,?,?)").arg(QLatin1String(table)),
                  {id, id, name, pid, stop});
}

QHash<QString, qint64> seed()
{
    // Keyed by product code (P01 to P03) for the bill, and by "partners" for the autoid of the
    // partner class that the Units window chooses.
    QHash<QString, qint64> ids;
    // Emptying these tables first makes the seeded rows the only ones the windows show, whatever
    // the fresh database came with.
    for (const char *t : {"tDepartment", "tEmployee", "tProductClass", "tProduct", "tUnitClass", "tUnit", "tBase"})
        fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
    // Two roots and one child, so the department tree shows a nested level.
    const qint64 sales = node("tDepartment", QStringLiteral("001"), QStringLiteral("销售部"), 0);
    node("tDepartment", QStringLiteral("001001"), QStringLiteral("销售一组"), sales);
    node("tDepartment", QStringLiteral("002"), QStringLiteral("财务部"), 0);
    const struct
    {
        const char *code, *name, *py;
        int stop;
    } people[] = {{"E01", "张三", "ZS", 0}, {"E02", "李四", "LS", 0}, {"E03", "王五", "WW", 0}, {"E04", "离职", "LZ", 1}};
    for (const auto &p : people)
        insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,deptid,stop) VALUES (?,?,?,?,?)"),
               {QLatin1String(p.code), QString::fromUtf8(p.name), QLatin1String(p.py), sales, p.stop});

    const qint64 drinks = node("tProductClass", QStringLiteral("001"), QStringLiteral("饮料"), 0);
    node("tProductClass", QStringLiteral("002"), QStringLiteral("零食"), 0);
    // Prices with one and with four decimals, and a third product that is stopped and has no model
    // or unit; all three go into the first class, leaving the second one empty.
    const struct
    {
        const char *code, *name, *spxh, *spdw;
        double lsj;
        int stop;
    } goods[] = {{"P01", "可乐", "500ml", "瓶", 3.5, 0}, {"P02", "橙汁", "1L", "盒", 12.3456, 0}, {"P03", "停售", "", "", 0, 1}};
    // Each product's autoid is kept under its code, as AddProductLines later takes autoids.
    for (const auto &g : goods)
        ids[QLatin1String(g.code)] =
            insert(QStringLiteral("INSERT INTO tProduct (code,name,py,typeid,spxh,spdw,lsj,stop) VALUES (?,?,?,?,?,?,?,?)"),
                   {QLatin1String(g.code), QString::fromUtf8(g.name), QString(), drinks, QString::fromUtf8(g.spxh),
                    QString::fromUtf8(g.spdw), g.lsj, g.stop});

    ids[QStringLiteral("partners")] = node("tUnitClass", QStringLiteral("001"), QStringLiteral("客户"), 0);
    // Both partners go under the one partner class.
    const struct
    {
        const char *code, *name, *address, *contact;
    } partners[] = {{"D01", "东方商店", "东路1号", "李四"}, {"D02", "街角便利店", "西路2号", "王五"}};
    for (const auto &p : partners)
        insert(QStringLiteral("INSERT INTO tUnit (code,name,py,typeid,address,contact,stop) VALUES (?,?,?,?,?,?,0)"),
               {QLatin1String(p.code), QString::fromUtf8(p.name), QString(), ids[QStringLiteral("partners")],
                QString::fromUtf8(p.address), QString::fromUtf8(p.contact)});

    // Three rows of ccode 3, one of them stopped, and one row of ccode 23, so the stopped-row box
    // of the dictionary window has a row to act on.
    const struct
    {
        const char *code, *name, *py;
        int stop, ccode;
    } base[] = {{"A01", "可口", "KK", 0, 3}, {"A02", "百事", "BS", 0, 3}, {"A03", "停用牌", "TYP", 1, 3}, {"F01", "现金", "XJ", 0, 23}};
    for (const auto &b : base)
        insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,?,?)"),
               {QLatin1String(b.code), QString::fromUtf8(b.name), QLatin1String(b.py), b.stop, b.ccode});
    return ids;
}

// A list maximized in a workspace, then the edit dialog of the record with Code beside it.
void listAndDialog(TBaseListCore *list, const QString &name, const QString &code, const QSize &size,
                   const std::function<void()> &prepare = {})
{
    // The area is a local: addSubWindow reparents the list into a subwindow of the area, so the
    // list main created with new is destroyed with the area when this function returns.
    QMdiArea area;
    // For the Employee list the name becomes fm_Employeechild.
    list->setObjectName(QStringLiteral("fm_%1child").arg(name));
    area.addSubWindow(list)->showMaximized();
    // The maximized subwindow follows the area, so this size is the picture's size.
    area.resize(size);
    area.show();
    // Prepare runs once the list is shown and before the first picture, so a chosen class or a
    // clicked box is already in the list picture.
    if (prepare)
        prepare();
    save(&area, name.toLower() + QStringLiteral("_list"));
    // Selecting the row whose code matches makes act_EditExecute open that record.
    list->locate(QStringLiteral("code"), code);
    list->act_EditExecute();
    QMdiSubWindow *dialog = nullptr;
    // The edit dialog is taken to be any subwindow other than the list; with several, the last in
    // the area's list wins.
    for (QMdiSubWindow *sub : area.subWindowList())
        if (sub->widget() != list)
            dialog = sub;
    // Without a dialog the failure is counted and the two remaining pictures are skipped.
    if (!dialog) {
        std::fprintf(stderr, "no edit dialog for %s\n", qPrintable(name));
        ++failures;
        return;
    }
    save(dialog->widget(), name.toLower() + QStringLiteral("_edit"));
    save(&area, name.toLower() + QStringLiteral("_list_with_dialog"));
    // Closed while the area still exists, before the area and its subwindows are destroyed on
    // return.
    dialog->widget()->close();
}
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    // Laying out at 96 dpi whatever the screen reports keeps the pictures the same size from one
    // machine to the next.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    // QApplication has already taken its own options, such as -platform, out of argv, so only the
    // folder is left to count.
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder for the pictures>\n", argv[0]);
        return 2;
    }
    // Made absolute so the printed paths hold from any working folder.
    outDir = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
    if (!QDir().mkpath(outDir)) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 2;
    }
    InitApplication();
    TestDb db;
    QString error;
    // On failure the cause goes to standard error and the program exits with 2, as for a usage
    // error.
    if (!db.setUp(&error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // Lives until main returns, so every window below, including the bill's question when it is
    // deleted, gets its answers from it.
    TestPrompter msgs; // every box is answered, none blocks
    // The registry must know the windows before WindowRegistry::create builds the bill and the two
    // queries by name.
    registerAppWindows();
    registerMasterDataWindows();
    registerBillWindows();
    // An administrator session, so the windows open as they would for an administrator.
    gIsAdmin = true;
    gUserCode = QStringLiteral("ADMIN");
    gUserName = QStringLiteral("管理员");
    // Seeding uses the database that setUp opened and comes before any window loads its rows.
    const QHash<QString, qint64> ids = seed();

    {
        // The test database's connection settings are written to the configuration file and saved
        // before the login and connection windows are built; the block destroys both windows
        // before the main window opens.
        IniFile ini(AppPaths::configFile());
        ConnectConfig c = ConnectConfig::load(ini);
        c.Driver = SqlDialect::driverName(db.params.driver);
        // SQLite has no server, so a fixed loopback address fills the server field.
        c.ServerName = db.params.driver == DbDriver::PostgreSQL ? db.params.host : QStringLiteral("127.0.0.1");
        c.UserName = db.params.user;
        c.DBAlias = db.params.database;
        c.store(ini);
        ini.save();
        Tfm_Login login;
        login.show();
        save(&login, QStringLiteral("login"));
        Tfm_Connet settings;
        settings.show();
        save(&settings, QStringLiteral("connet"));
    }
    {
        Tfm_Main w;
        // A fixed size, as for every window here, so pictures from two runs line up.
        w.resize(1100, 720);
        w.show();
        save(&w, QStringLiteral("main"));
    }
    {
        auto *list = new Tfm_Employee;
        listAndDialog(list, QStringLiteral("Employee"), QStringLiteral("E02"), {1100, 560});
    }
    {
        auto *list = new Tfm_Product;
        listAndDialog(list, QStringLiteral("Product"), QStringLiteral("P02"), {1200, 560},
                      [list] { list->chooseClass(QStringLiteral("0")); });
    }
    {
        // The partner class is chosen by its autoid, passed as text.
        auto *list = new Tfm_Units;
        listAndDialog(list, QStringLiteral("Units"), QStringLiteral("D02"), {1100, 560},
                      [list, &ids] { list->chooseClass(QString::number(ids[QStringLiteral("partners")])); });
    }
    {
        // The box is clicked as a user would click it, so its handlers run before the list
        // picture.
        auto *list = new Tfm_Dictionary;
        listAndDialog(list, QStringLiteral("Dictionary"), QStringLiteral("A01"), {1000, 520},
                      [list] { list->chk_ShowStop->click(); });
    }
    {
        QWidget *w = WindowRegistry::create(QStringLiteral("fm_LSGLEdit"));
        // Both properties are set before show.
        w->setProperty("BillMode", 1);
        w->setProperty("BillID", QStringLiteral("-1"));
        w->show();
        auto *bill = qobject_cast<Tfm_LSGLEdit *>(w);
        bill->edt_Unit->setText(QStringLiteral("东方商店"));
        bill->edt_UnitPropertiesValidate();
        // AddProductLines takes autoids joined by commas: with autoids 1 and 2 for P01 and P02 the
        // text is "1,2".
        bill->AddProductLines(QStringLiteral("%1,%2").arg(ids[QStringLiteral("P01")]).arg(ids[QStringLiteral("P02")]));
        // The quantity column of rows 0 and 1 gets row + 2, that is 2 and 3.
        for (int row : {0, 1})
            bill->dst_Detail->setData(bill->dst_Detail->index(row, TBillLines::columnOf(TBillLines::sl)), row + 2);
        save(bill, QStringLiteral("bill"));
        // Queued just before delete, because closing the bill asks whether to save.
        msgs.answers = {false}; // close without saving
        delete bill;
    }
    // The two bill queries, each maximized in a workspace as the main window opens them.
    for (const auto &query : {std::pair{"fm_LSDJCX", "bill_query"}, std::pair{"fm_LSMXCX", "line_query"}}) {
        // A new area for each query, destroyed with its window at the end of each pass.
        QMdiArea area;
        area.addSubWindow(WindowRegistry::create(QLatin1String(query.first)))->showMaximized();
        area.resize(1200, 560);
        area.show();
        save(&area, QLatin1String(query.second));
    }
    // Any picture that failed makes the exit status 1.
    return failures == 0 ? 0 : 1;
}
