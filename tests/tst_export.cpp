// The export to .xlsx: the "报表导出" command of a flat list, a tree list and the query windows on
// both engines: what is written and under which name, the right, the empty and closed lists, the
// overwrite question and failures (the writer alone: tst_xlsx_writer).
#include "BaseListCore.h"
#include "BaseOperate.h"
#include "Dept.h"
#include "Employee.h"
#include "ExcelExport.h"
#include "ExportFiles.h"
#include "Global.h"
#include "LSDJCX.h"
#include "LSMXCX.h"
#include "ListExport.h"
#include "Product.h"
#include "Units.h"
#include "TestDb.h"
#include "Workbook.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

#include <memory>
#include <sys/stat.h>
#include <unistd.h>

using ExcelExport::Cell;
using ExcelExport::CellType;
using namespace ExportFiles;

namespace {
const QString NoRight = QStringLiteral("对不起,您无该项操作权限!");

// The overwrite question about a file.
QString overwriteQuestion(const QString &file)
{
    // The expected overwrite question is the fixed text, then "\r", then the path with native
    // separators. overwrite compares it exactly against the prompter's texts.
    return QStringLiteral("文件已存在,请确认是否覆盖\r") + QDir::toNativeSeparators(file);
}

// Flat lists and query windows show a QTableView named "gd_List", the department tree a QTreeView
// named "gd_list". A null result makes writesWhatIsShown fail at its QVERIFY.
QAbstractItemView *viewOf(QWidget *w)
{
    if (auto *v = w->findChild<QTableView *>(QStringLiteral("gd_List")))
        return v;
    return w->findChild<QTreeView *>(QStringLiteral("gd_list"));
}
} // namespace

class tst_export : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase and deleted in cleanupTestCase. Its baseDir() is where the default
    // "Export" folder is expected.
    TestDb *db = nullptr;
    // Holds the targets of stops(), one file per host and state.
    QTemporaryDir tmp;
    // Folder for the screenshots of menu(), taken from NVKD_GRAB_DIR or else a folder under the
    // system temp path.
    QString shots;

    // Wraps TestDb::grantOnly in QVERIFY so stops() can restrict the rights in one call.
    void grantOnly(const QStringList &codes)
    {
        QVERIFY(TestDb::grantOnly(codes));
    }

    // Runs before every test through init(). It empties the six tables and sets gIsAdmin, so each
    // test starts with full rights and the same rows. Several texts start with "+", "-", "@" or
    // "=", and the expected types in writesWhatIsShown require them to be written as text.
    void seed()
    {
        gIsAdmin = true;
        for (const char *t : {"tEmployee", "tProduct", "tUnit", "tDepartment", "tRKDetail", "tRKMaster"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // A stopped employee gets an empty duty, so E02's duty column exports as an empty cell
        // while E01 shows one.
        const auto emp = [](const char *code, const char *name, const QString &sex, const QVariant &birthday,
                            const QString &phone, const QString &mobile, const QString &address, int stop,
                            const QString &memo) {
            return fm_DM->exec(QStringLiteral("INSERT INTO tEmployee (code,name,py,sex,birthday,duty,cardno,phone,mobile,"
                                              "address,stop,memo) VALUES (?,?,?,?,?,?,?,?,?,?,?,?)"),
                               {QString::fromUtf8(code), QString::fromUtf8(name), QStringLiteral("PY"), sex, birthday,
                                stop ? QString() : QStringLiteral("经理"), QStringLiteral("330100"), phone, mobile,
                                address, stop, memo});
        };
        QVERIFY(emp("E01", "张三", QStringLiteral("男"), QDate(1990, 5, 4), QStringLiteral("+86-571"),
                    QStringLiteral("13800000000"), QStringLiteral("-"), 0, QStringLiteral("@备注")));
        QVERIFY(emp("E02", "李四", QStringLiteral("女"), QVariant(), QString(), QString(), QString(), 1, QString()));

        const auto product = [](const char *code, const QString &name, const QVariant &lsj) {
            return fm_DM->exec(QStringLiteral("INSERT INTO tProduct (code,name,py,lsj,stop) VALUES (?,?,?,?,0)"),
                               {QString::fromUtf8(code), name, QStringLiteral("LS"), lsj});
        };
        // P03's price of 0 is expected to export as an empty cell, unlike P01's 3.5 and P02's
        // 12.3456.
        QVERIFY(product("P01", QStringLiteral("螺丝"), 3.5));
        QVERIFY(product("P02", QStringLiteral("+螺母"), 12.3456));
        QVERIFY(product("P03", QStringLiteral("=1+2"), 0));
        for (const char *code : {"U01", "U02"})
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tUnit (code,name,phone,stop) VALUES (?,?,'0571',0)"),
                                {QString::fromUtf8(code), QStringLiteral("客户") + QString::fromUtf8(code)}));

        // Returns the new autoid from RETURNING, or -1 when the insert fails or returns no row.
        // The callers' "> 0" checks catch that.
        const auto node = [](const char *id, const QString &name, qint64 pid) {
            const DbResult r = fm_DM->query(
                QStringLiteral("INSERT INTO tDepartment (id,code,name,pid,phone,stop) VALUES (?,?,?,?,?,0) RETURNING autoid"),
                {QString::fromUtf8(id), QString::fromUtf8(id), name, pid, QStringLiteral("0571")});
            return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
        };
        const qint64 sales = node("001", QStringLiteral("销售部"), 0);
        QVERIFY(sales > 0);
        QVERIFY(node("001001", QStringLiteral("=SUM(1)"), sales) > 0);
        QVERIFY(node("002", QStringLiteral("财务部"), 0) > 0);

        // Each bill has no discount and is paid in full, fkje equal to zje. B2's total is 0 and it
        // gets no lines.
        const auto bill = [](const char *no, const QDate &date, const QString &cus, double zje) {
            return fm_DM->exec(
                QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,fkfs,"
                               "zje,yhe,fkje,memo,UpdateTime) VALUES (?,?,?,?,?,?,?,?,?,?,0,?,?,0)"),
                {QString::fromUtf8(no), date.startOfDay(), QStringLiteral("管理员"), QStringLiteral("张三"), cus,
                 QStringLiteral("老王"), QStringLiteral("0571-1"), QStringLiteral("杭州"), QStringLiteral("现金"), zje,
                 zje, QString()});
        };
        // je is RoundFloat(2, sl*dj). This gives 10*10 = 100 and 2.25*6.76 = 15.21, together
        // 115.21, which is exactly B1's zje and the line query's footer amount.
        const auto line = [](const char *no, const char *code, const QString &name, double sl, double dj) {
            return fm_DM->exec(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo) "
                                              "VALUES (?,?,?,?,?,?,?,?,?,?)"),
                               {QString::fromUtf8(no), QString::fromUtf8(code), name, QStringLiteral("X1"),
                                QStringLiteral("牌"), QStringLiteral("个"), sl, dj, RoundFloat(2, sl * dj), QString()});
        };
        QVERIFY(bill("B1", QDate(2024, 3, 5), QStringLiteral("甲公司"), 115.21));
        QVERIFY(bill("B2", QDate(2024, 3, 6), QStringLiteral("乙公司"), 0));
        QVERIFY(line("B1", "P1", QStringLiteral("螺丝"), 10, 10));
        QVERIFY(line("B1", "P2", QStringLiteral("@螺母"), 2.25, 6.76));
    }

    // The windows as the tests use them, opened, loaded and arranged as a user left them.
    std::unique_ptr<QWidget> openHost(const QString &host)
    {
        // Each host gets an object name ending in "child". The unique_ptr deletes the window when
        // the test function ends.
        std::unique_ptr<QWidget> w;
        if (host == QLatin1String("employees")) {
            auto *l = new Tfm_Employee;
            w.reset(l);
            l->setObjectName(QStringLiteral("fm_Employeechild"));
            l->show();
            // Stopped employees are shown, so E02 is listed next to E01, and the list is reloaded
            // after the change.
            l->chk_ShowStop->setChecked(true);
            l->LoadList();
            // Initials and card number hidden, the name moved to the front, sorted by code downwards.
            QHeaderView *h = l->gd_List->horizontalHeader();
            // These changes are what the expected flat-list export shows: no py or cardno column,
            // the name first, and E02 above E01.
            l->gd_List->setColumnHidden(l->qry_List->columnIndex(QStringLiteral("gd_Listpy")), true);
            l->gd_List->setColumnHidden(l->qry_List->columnIndex(QStringLiteral("gd_Listcardno")), true);
            h->moveSection(h->visualIndex(l->qry_List->columnIndex(QStringLiteral("gd_Listname"))), 0);
            l->gd_List->sortByColumn(l->qry_List->columnIndex(QStringLiteral("gd_Listcode")), Qt::DescendingOrder);
        } else if (host == QLatin1String("products")) {
            auto *l = new Tfm_Product;
            w.reset(l);
            l->setObjectName(QStringLiteral("fm_Productchild"));
            l->show();
        } else if (host == QLatin1String("partners")) {
            auto *l = new Tfm_Units;
            w.reset(l);
            l->setObjectName(QStringLiteral("fm_Unitschild"));
            l->show();
        } else if (host == QLatin1String("departments")) {
            auto *l = new Tfm_Dept;
            w.reset(l);
            l->setObjectName(QStringLiteral("fm_Deptchild"));
            l->show();
            // The tree's own order does not matter: the data set's order is written.
            l->gd_list->sortByColumn(0, Qt::DescendingOrder);
        } else if (host == QLatin1String("lines") || host == QLatin1String("bills")) {
            Tfm_BaseOperate *q = nullptr;
            if (host == QLatin1String("lines"))
                q = new Tfm_LSMXCX;
            else
                q = new Tfm_LSDJCX;
            w.reset(q);
            // Query windows take their name from FormCode with the same "child" suffix.
            q->setObjectName(q->FormCode + QStringLiteral("child"));
            q->show();
            // A range covering all of 2024 brings in both bills, dated in March 2024.
            q->findChild<QDateEdit *>(QStringLiteral("dt_Begin"))->setDate(QDate(2024, 1, 1));
            q->findChild<QDateEdit *>(QStringLiteral("dt_End"))->setDate(QDate(2024, 12, 31));
            q->act_QueryExecute();
            if (host == QLatin1String("lines")) // sorted by amount: the bill without lines comes first
                q->gd_List->sortByColumn(q->qry_List->columnIndex(QStringLiteral("gd_Listje")), Qt::AscendingOrder);
        }
        return w;
    }

private slots:
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
        QVERIFY(tmp.isValid());
        // Screenshots go to NVKD_GRAB_DIR when it is set.
        shots = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        QDir().mkpath(shots);
    }
    void cleanupTestCase()
    {
        delete db;
    }
    // seed() runs before each test function and before each data row.
    void init()
    {
        seed();
    }

    // ---- the command in each kind of window --------------------------------------------------

    void menu_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("flat list") << "employees";
        QTest::newRow("tree list") << "departments";
        QTest::newRow("line query") << "lines";
        QTest::newRow("bill query") << "bills";
    }
    // In every kind of window, the export action must sit in the report button's "pop_Print" menu.
    // A screenshot per host is saved for inspection.
    void menu()
    {
        QFETCH(QString, host);
        std::unique_ptr<QWidget> w = openHost(host);
        auto *report = w->findChild<QToolButton *>(QStringLiteral("btn_Report"));
        QVERIFY(report);
        QCOMPARE(report->text(), QStringLiteral("打 印"));
        QVERIFY(report->isVisible());
        QMenu *menu = report->menu();
        QVERIFY(menu);
        QCOMPARE(menu->objectName(), QStringLiteral("pop_Print"));
        auto *exportAction = w->findChild<QAction *>(QStringLiteral("btn_Export"));
        QVERIFY(exportAction);
        QVERIFY(menu->actions().contains(exportAction));
        QCOMPARE(exportAction->text(), QStringLiteral("报表导出"));
        w->grab().save(shots + QStringLiteral("/export-") + host + QStringLiteral(".png"));
    }

    void writesWhatIsShown_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QList<QStringList>>("texts"); // header, rows, footer
        QTest::addColumn<QList<QList<int>>>("types");

        // Date cells are compared through dateCell rather than a literal text.
        const QString birthday = dateCell(QDate(1990, 5, 4));
        QTest::newRow("flat list, hidden and moved columns, sorted")
            << "employees"
            << QList<QStringList>{{"员工姓名", "员工编号", "所属部门", "职务", "性别", "生日", "电话", "手机", "住址", "是否停用", "备注"},
                                  {"李四", "E02", "", "", "女", "", "", "", "", "True", ""},
                                  {"张三", "E01", "", "经理", "男", birthday, "+86-571", "13800000000", "-", "False", "@备注"}}
            << QList<QList<int>>{{T, T, T, T, T, T, T, T, T, T, T},
                                 {T, T, E, E, T, E, E, E, E, B, E},
                                 {T, T, E, T, T, D, T, T, T, B, T}};
        // The product footer is the text "合计：3" in the first column, counting the three products,
        // with every other cell empty.
        QTest::newRow("flat list with a footer")
            << "products"
            << QList<QStringList>{{"物品编码", "物品名称", "助记码", "物品分类", "物品品牌", "规格型号", "单位", "生产厂家", "产地", "默认售价", "是否停用", "备注"},
                                  {"P01", "螺丝", "LS", "", "", "", "", "", "", "3.5", "False", ""},
                                  {"P02", "+螺母", "LS", "", "", "", "", "", "", "12.3456", "False", ""},
                                  {"P03", "=1+2", "LS", "", "", "", "", "", "", "", "False", ""},
                                  {"合计：3", "", "", "", "", "", "", "", "", "", "", ""}}
            << QList<QList<int>>{{T, T, T, T, T, T, T, T, T, T, T, T},
                                 {T, T, T, E, E, E, E, E, E, N, B, E},
                                 {T, T, T, E, E, E, E, E, E, N, B, E},
                                 {T, T, T, E, E, E, E, E, E, E, B, E},
                                 {T, E, E, E, E, E, E, E, E, E, E, E}};
        // The partner list's footer is a bare count: a number under the code column.
        QTest::newRow("flat list whose footer is a count")
            << "partners"
            << QList<QStringList>{{"单位编码", "单位名称", "助记码", "所属分类", "单位地址", "联系人", "联系电话", "手机号码", "传真", "邮编", "开户银行", "银行帐号", "是否停用", "备注"},
                                  {"U01", "客户U01", "", "", "", "", "0571", "", "", "", "", "", "False", ""},
                                  {"U02", "客户U02", "", "", "", "", "0571", "", "", "", "", "", "False", ""},
                                  {"2", "", "", "", "", "", "", "", "", "", "", "", "", ""}}
            << QList<QList<int>>{QList<int>(14, T),
                                 {T, T, E, E, E, E, T, E, E, E, E, E, B, E},
                                 {T, T, E, E, E, E, T, E, E, E, E, E, B, E},
                                 {N, E, E, E, E, E, E, E, E, E, E, E, E, E}};
        // The tree is sorted downwards in openHost, yet the rows come out as 001, 001001, 002. The
        // stop flag is written as the text "0", not as a boolean.
        QTest::newRow("tree list: fields but the keys, as text")
            << "departments"
            << QList<QStringList>{{"部门编码", "部门名称", "助记码", "部门电话", "部门主管", "是否停用", "备注"},
                                  {"001", "销售部", "", "0571", "", "0", ""},
                                  {"001001", "=SUM(1)", "", "0571", "", "0", ""},
                                  {"002", "财务部", "", "0571", "", "0", ""}}
            << QList<QList<int>>{{T, T, T, T, T, T, T}, {T, T, E, T, E, T, E}, {T, T, E, T, E, T, E}, {T, T, E, T, E, T, E}};
        const QString d5 = dateCell(QDate(2024, 3, 5)), d6 = dateCell(QDate(2024, 3, 6));
        // B2 has no lines, so its amount is empty and it sorts first in ascending order. The
        // footer counts 3 rows and sums quantity 10+2.25 = 12.25 and amount 100+15.21 = 115.21.
        QTest::newRow("line query with its footer, sorted by amount")
            << "lines"
            << QList<QStringList>{{"单据编号", "开单日期", "客户名称", "联系人", "联系电话 ", "客户地址", "结款方式", "物品编码", "物品名称",
                                   "规格型号", "物品品牌", "单位", "数量", "单价", "金额", "明细备注", "经办人", "开单员", "主备注"},
                                  {"B2", d6, "乙公司", "老王", "0571-1", "杭州", "现金", "", "", "", "", "", "", "", "", "", "张三", "管理员", ""},
                                  {"B1", d5, "甲公司", "老王", "0571-1", "杭州", "现金", "P2", "@螺母", "X1", "牌", "个", "2.25", "6.76", "15.21", "", "张三", "管理员", ""},
                                  {"B1", d5, "甲公司", "老王", "0571-1", "杭州", "现金", "P1", "螺丝", "X1", "牌", "个", "10", "10", "100", "", "张三", "管理员", ""},
                                  {"记录数：3", "", "", "", "", "", "", "", "", "", "", "", "12.25", "", "115.21", "", "", "", ""}}
            << QList<QList<int>>{QList<int>(19, T),
                                 {T, D, T, T, T, T, T, E, E, E, E, E, E, E, E, E, T, T, E},
                                 {T, D, T, T, T, T, T, T, T, T, T, T, N, N, N, E, T, T, E},
                                 {T, D, T, T, T, T, T, T, T, T, T, T, N, N, N, E, T, T, E},
                                 {T, E, E, E, E, E, E, E, E, E, E, E, N, E, N, E, E, E, E}};
        // Both bills appear in query order, and the footer sums the totals 115.21+0 and the
        // payable amounts the same way.
        QTest::newRow("bill query with its footer")
            << "bills"
            << QList<QStringList>{{"单据编号", "开单日期", "客户名称", "联系人", "联系电话", "客户地址", "结款方式", "发票号", "总金额",
                                   "优惠金额", "应收金额", "经办人", "开单员", "备注"},
                                  {"B1", d5, "甲公司", "老王", "0571-1", "杭州", "现金", "", "115.21", "0", "115.21", "张三", "管理员", ""},
                                  {"B2", d6, "乙公司", "老王", "0571-1", "杭州", "现金", "", "0", "0", "0", "张三", "管理员", ""},
                                  {"记录数：2", "", "", "", "", "", "", "", "115.21", "0", "115.21", "", "", ""}}
            << QList<QList<int>>{QList<int>(14, T),
                                 {T, D, T, T, T, T, T, E, N, N, N, T, T, E},
                                 {T, D, T, T, T, T, T, E, N, N, N, T, T, E},
                                 {T, E, E, E, E, E, E, E, N, N, N, E, E, E}};
    }
    void writesWhatIsShown()
    {
        QFETCH(QString, host);
        QFETCH(QList<QStringList>, texts);
        QFETCH(QList<QList<int>>, types);
        // The window is opened as a user left it, with hidden, moved and sorted columns where
        // openHost sets them.
        std::unique_ptr<QWidget> w = openHost(host);
        TestPrompter rec;

        // The user's place in the list: a current row and a selection.
        QAbstractItemView *view = viewOf(w.get());
        QVERIFY(view);
        QAbstractItemModel *model = view->model();
        QVERIFY(model->rowCount() >= 2);
        // Row 1 becomes current and, where several rows may be selected, row 0 joins the
        // selection. Both are recorded to check afterwards that the export leaves them as they
        // were.
        view->selectionModel()->setCurrentIndex(model->index(1, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        if (view->selectionMode() == QAbstractItemView::ExtendedSelection)
            view->selectionModel()->select(model->index(0, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        const QModelIndex current = view->currentIndex();
        const QModelIndexList selected = view->selectionModel()->selectedRows();

        QString folder, proposed;
        // The save dialog's callback records the proposed folder and name. It answers with a
        // ".xls" path, which the export turns into the ".xlsx" file checked below.
        rec.onFile = [&](const FileChoice &choice) {
            folder = choice.Folder;
            proposed = choice.FileName;
            return QDir(folder).filePath(proposed + QStringLiteral(".xls")); // the dialog's name gets the workbook's extension
        };
        w->findChild<QAction *>(QStringLiteral("btn_Export"))->trigger();
        QCOMPARE(rec.texts, QStringList{QStringLiteral("导出完成!")});
        // The proposed folder is "Export" under the database's base folder.
        QCOMPARE(folder, QDir(db->baseDir()).filePath(QStringLiteral("Export")));
        QCOMPARE(rec.fileChoices.size(), 1);
        QVERIFY(rec.fileChoices[0].Save);
        QCOMPARE(rec.fileChoices[0].DialogName, QStringLiteral("SaveDialog1"));
        // Lists derive from TBaseListCore and query windows from Tfm_BaseOperate; either way, the
        // module name starts the proposed file name.
        const auto *core = qobject_cast<TBaseListCore *>(w.get());
        const QString module = core ? core->ModuleName : qobject_cast<Tfm_BaseOperate *>(w.get())->ModuleName;
        // The proposed name is the module name followed by today's date as yyyyMMdd, eight digits.
        QCOMPARE(proposed, module + QDate::currentDate().toString(QStringLiteral("yyyyMMdd")));
        const QString file = QDir(folder).filePath(proposed + QStringLiteral(".xlsx"));
        QVERIFY(QFile::exists(file));

        // One row and one column more than expected are read back, so that any text right of or
        // below the shown data would be caught.
        const ReadBack got = readBack(file, texts.size() + 1, texts.first().size() + 1);
        QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
        for (int r = 0; r < texts.size(); ++r) {
            QCOMPARE(got.texts[r].mid(0, texts[r].size()), texts[r]);
            QCOMPARE(got.types[r].mid(0, types[r].size()), types[r]);
            QCOMPARE(got.texts[r].last(), QString()); // nothing right of the shown columns
        }
        QCOMPARE(got.texts.last(), QStringList(texts.first().size() + 1, QString())); // nothing below

        // The export must not move the current row or change the selection.
        QCOMPARE(view->currentIndex(), current);
        QCOMPARE(view->selectionModel()->selectedRows(), selected);
    }

    // Right, closed list, empty list and a cancelled dialog: each stops the command.
    void stops_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("right");
        QTest::addColumn<QString>("state"); // rights, allrights, closed, empty, cancel
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("asked");
        // Refusal, empty-list and completion texts. Closed lists and cancelled dialogs expect no
        // message at all.
        const QStringList noRight{QStringLiteral("对不起,您无该项操作权限!")};
        const QStringList noData{QStringLiteral("当前无数据!")};
        const QStringList done{QStringLiteral("导出完成!")};
        // Host and right-prefix pairs. "others" grants suffixes 01 to 07 and 09 and expects the
        // refusal; "export" grants 08 alone and expects completion. Suffix 08 is therefore the one
        // the export command checks.
        const QList<QPair<QString, QString>> hosts{{"employees", "0203"}, {"departments", "0202"}, {"lines", "0506"}, {"bills", "0505"}};
        for (const auto &h : hosts) {
            const QByteArray n = h.first.toUtf8();
            QTest::newRow(n + " every right but export") << h.first << h.second << "others" << noRight << false;
            QTest::newRow(n + " export right alone") << h.first << h.second << "export" << done << true;
            QTest::newRow(n + " closed") << h.first << h.second << "closed" << QStringList() << false;
            QTest::newRow(n + " no rows") << h.first << h.second << "empty" << noData << false;
            QTest::newRow(n + " cancelled") << h.first << h.second << "cancel" << QStringList() << true;
        }
    }
    void stops()
    {
        QFETCH(QString, host);
        QFETCH(QString, right);
        QFETCH(QString, state);
        QFETCH(QStringList, messages);
        QFETCH(bool, asked);
        std::unique_ptr<QWidget> w = openHost(host);
        if (state == QLatin1String("others"))
            grantOnly({right + "01", right + "02", right + "03", right + "04", right + "05", right + "06", right + "07", right + "09"});
        else if (state == QLatin1String("export"))
            grantOnly({right + QStringLiteral("08")});
        // A closed data set must stop the command silently, before any file dialog.
        if (state == QLatin1String("closed")) {
            if (auto *l = qobject_cast<Tfm_BaseOperate *>(w.get()))
                l->qry_List->close();
            else if (auto *t = qobject_cast<Tfm_Dept *>(w.get()))
                t->qry_List->close();
            else
                qobject_cast<Tfm_Employee *>(w.get())->qry_List->close();
        }
        // A filter matching nothing gives an empty list, which must stop the command with the
        // no-data message and without a dialog.
        if (state == QLatin1String("empty")) {
            if (auto *l = qobject_cast<Tfm_BaseOperate *>(w.get())) {
                l->findChild<QLineEdit *>(QStringLiteral("edt_BillNo"))->setText(QStringLiteral("nothing"));
                l->act_QueryExecute();
            } else {
                auto *core = qobject_cast<TBaseListCore *>(w.get());
                core->edt_Value->setText(QStringLiteral("nothing"));
                core->LoadList();
                QCOMPARE(core->listCount(), 0);
            }
        }
        TestPrompter rec;
        bool wasAsked = false;
        // Each row writes to its own file in tmp, so the existence check below sees only this
        // row's export.
        const QString target = tmp.filePath(host + state + QStringLiteral(".xlsx"));
        // Cancelling answers the dialog with an empty path.
        rec.onFile = [&](const FileChoice &) {
            wasAsked = true;
            return state == QLatin1String("cancel") ? QString() : target;
        };
        w->findChild<QAction *>(QStringLiteral("btn_Export"))->trigger();
        // Full rights are restored before the comparisons, so a failing QCOMPARE, which returns at
        // once, still leaves gIsAdmin set.
        gIsAdmin = true;
        QCOMPARE(rec.texts, messages);
        QCOMPARE(wasAsked, asked);
        // A file exists only when the export reported completion.
        QCOMPARE(QFile::exists(target), messages == QStringList{QStringLiteral("导出完成!")});
    }

    // The name typed is the file written, with ".xlsx" added; a file that the name's dots would once
    // have cut it to stays as it was.
    void chosenName_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("written");
        // "v1.2" and "3.5月销售" get ".xlsx" appended rather than having their last dot part
        // replaced. "销售.XLSX" already ends in the extension in upper case and is kept as typed.
        for (const char *host : {"employees", "departments", "bills"}) {
            const QByteArray h(host);
            QTest::newRow(h + ", dots in the name") << host << "v1.2" << "v1.2.xlsx";
            QTest::newRow(h + ", Chinese after a number with a point") << host << "3.5月销售" << "3.5月销售.xlsx";
            QTest::newRow(h + ", upper-case extension") << host << "销售.XLSX" << "销售.XLSX";
        }
    }
    void chosenName()
    {
        QFETCH(QString, host);
        QFETCH(QString, typed);
        QFETCH(QString, written);
        std::unique_ptr<QWidget> w = openHost(host);
        QTemporaryDir dir;
        // These are the files that cutting at a dot would hit: v1, 3 and 销售. They must end
        // unchanged and cause no overwrite question, as only the completion message is expected.
        for (const char *old : {"v1.xlsx", "3.xlsx", "销售.xlsx"})
            QVERIFY(writeFile(dir.filePath(QString::fromUtf8(old)), OldBytes));
        TestPrompter rec;
        // The save dialog returns the name as typed inside the temporary folder.
        rec.files = {dir.filePath(typed)};
        w->findChild<QAction *>(QStringLiteral("btn_Export"))->trigger();
        QCOMPARE(rec.texts, QStringList{QStringLiteral("导出完成!")});
        QStringList expected{QStringLiteral("v1.xlsx"), QStringLiteral("3.xlsx"), QStringLiteral("销售.xlsx"), written};
        expected.sort();
        // Only the written file is new in the folder; entries() is compared sorted.
        QCOMPARE(entries(dir.path()), expected);
        for (const char *old : {"v1.xlsx", "3.xlsx", "销售.xlsx"})
            QCOMPARE(content(dir.filePath(QString::fromUtf8(old))), OldBytes);
        // Reading back one cell shows the written file is a readable workbook.
        QVERIFY(readBack(dir.filePath(written), 1, 1).error.isEmpty());
    }

    // An existing file: every list asks first, naming the file that would be replaced.
    void overwrite_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("yes");
        // The "no" and "yes" answers are tried on every host, for a name chosen with ".xls" and a
        // name with dots.
        for (const char *host : {"employees", "departments", "lines", "bills"}) {
            const QByteArray h(host);
            // Chosen as ".xls": the question is about the file that is written.
            QTest::newRow(h + ", no") << host << "exists.xls" << "exists.xlsx" << false;
            QTest::newRow(h + ", yes") << host << "exists.xls" << "exists.xlsx" << true;
            QTest::newRow(h + ", dots in the name, no") << host << "v1.2" << "v1.2.xlsx" << false;
            QTest::newRow(h + ", dots in the name, yes") << host << "v1.2" << "v1.2.xlsx" << true;
        }
    }
    void overwrite()
    {
        QFETCH(QString, host);
        QFETCH(QString, typed);
        QFETCH(QString, file);
        QFETCH(bool, yes);
        std::unique_ptr<QWidget> w = openHost(host);
        QTemporaryDir dir;
        const QString target = dir.filePath(file);
        // The target already exists with the old bytes. v1.xlsx is also present, so that "v1.2"
        // must not be taken for it.
        QVERIFY(writeFile(target, OldBytes));
        QVERIFY(writeFile(dir.filePath(QStringLiteral("v1.xlsx")), OldBytes));
        const QStringList before = entries(dir.path());
        TestPrompter rec;
        // The queued answer replies to the overwrite question. The dialog returns the typed name.
        rec.answers = {yes};
        rec.files = {dir.filePath(typed)};
        w->findChild<QAction *>(QStringLiteral("btn_Export"))->trigger();
        // Answering no ends the command after the question. Answering yes adds the completion
        // message.
        QStringList messages{overwriteQuestion(target)};
        if (yes)
            messages << QStringLiteral("导出完成!");
        QCOMPARE(rec.texts, messages);
        QCOMPARE(rec.captions.first(), QStringLiteral("确认"));
        // The file's content changes only when the overwrite was accepted.
        QCOMPARE(content(target) != OldBytes, yes);
        if (yes)
            QVERIFY(readBack(target, 1, 1).error.isEmpty());
        // No file is added or removed, whatever the answer.
        QCOMPARE(entries(dir.path()), before);
        QCOMPARE(content(dir.filePath(QStringLiteral("v1.xlsx"))), OldBytes);
    }

    // Texts longer than a sheet cell takes are cut to its limit, and the end of the export says how
    // many were.
    void cutTexts_data()
    {
        QTest::addColumn<QString>("host");
        QTest::newRow("flat list") << "employees";
        QTest::newRow("tree list") << "departments";
    }
    void cutTexts()
    {
        QFETCH(QString, host);
        // Every text is MaxTextLength + 10 characters long, so each one is cut.
        const QString longText(ExcelExport::MaxTextLength + 10, QChar(0x5B57));
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tEmployee SET memo=?"), {longText}));
        // Department 002 keeps its memo. Both lists therefore hold exactly two long texts: two
        // employees, or departments 001 and 001001. The message below reports 2 for either host.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET memo=? WHERE code<>'002'"), {longText}));
        std::unique_ptr<QWidget> w = openHost(host);
        QTemporaryDir dir;
        TestPrompter rec;
        rec.files = {dir.filePath(QStringLiteral("long.xlsx"))};
        w->findChild<QAction *>(QStringLiteral("btn_Export"))->trigger();
        QCOMPARE(rec.texts, QStringList{QStringLiteral("导出完成!\r有2个单元格的文本超过工作表每格32767个字符的上限,只写入了前32767个字符")});
    }

    // A target that cannot be written: "导出失败!" with the reason, before any overwrite question;
    // the old file stays as it was.
    void failingTarget_data()
    {
        QTest::addColumn<QString>("host");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("typedWithExtension"); // else the name typed lacks ".xlsx"
        QTest::addColumn<QString>("reason");
        // Each row names a failure kind that makeTarget builds and the text the failure message
        // must contain.
        QTest::newRow("flat list, read-only file") << "products" << "readonly" << true << "是只读的";
        QTest::newRow("tree list, read-only file") << "departments" << "readonly" << true << "是只读的";
        QTest::newRow("tree list, a folder of that name") << "departments" << "folder" << true << "是一个文件夹";
        QTest::newRow("flat list, a folder of the name with its extension") << "employees" << "folder" << false << "是一个文件夹";
        QTest::newRow("tree list, a folder of the name with its extension") << "departments" << "folder" << false << "是一个文件夹";
        QTest::newRow("bill query, a folder of the name with its extension") << "bills" << "folder" << false << "是一个文件夹";
        QTest::newRow("line query, folder gone") << "lines" << "missing" << true << "不存在";
        QTest::newRow("flat list, a file where the folder should be") << "employees" << "underfile" << true << "是一个文件,不是文件夹";
        QTest::newRow("tree list, a file where the folder should be") << "departments" << "underfile" << false << "是一个文件,不是文件夹";
        QTest::newRow("flat list, name too long") << "employees" << "toolong" << false << "文件名过长";
        QTest::newRow("tree list, name too long") << "departments" << "toolong" << false << "文件名过长";
    }
    void failingTarget()
    {
        QFETCH(QString, host);
        QFETCH(QString, kind);
        QFETCH(bool, typedWithExtension);
        QFETCH(QString, reason);
        std::unique_ptr<QWidget> w = openHost(host);
        QTemporaryDir dir;
        QString target;
        // makeTarget builds the given failure kind in the folder and returns the path that will be
        // typed.
        QVERIFY(makeTarget(dir.path(), kind, &target));
        const QStringList before = entries(dir.path());
        TestPrompter rec;
        // Without the extension, chopped(5) removes ".xlsx", so the export must add it back before
        // it meets the failure.
        rec.files = {typedWithExtension ? target : target.chopped(5)};
        w->findChild<QAction *>(QStringLiteral("btn_Export"))->trigger();
        QCOMPARE(rec.texts.size(), 1); // no question about a file that cannot be written
        const QString last = rec.last();
        QVERIFY2(last.startsWith(QStringLiteral("导出失败!\r")) && last.contains(reason), qPrintable(last));
        // The failure is shown under the caption "提示", unlike the overwrite question's "确认".
        QCOMPARE(rec.captions.last(), QStringLiteral("提示"));
        // Nothing in the folder is created or removed, and oldKept checks that the old target is
        // as it was.
        QCOMPARE(entries(dir.path()), before);
        QVERIFY(oldKept(target, kind));
    }
};

QTEST_MAIN(tst_export)
#include "tst_export.moc"
