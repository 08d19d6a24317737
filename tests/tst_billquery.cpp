// The bill query and line query windows: filters and totals on both engines, the line query's
// rows and merged cells, the delete of whole bills in one transaction, the rights of each command
// and the opening of the bill window through the registry.
#include "AppWindows.h"
#include "BaseOperate.h"
#include "BillWindows.h"
#include "GridFooter.h"
#include "GridStorage.h"
#include "Global.h"
#include "LSDJCX.h"
#include "LSMXCX.h"
#include "TestDb.h"
#include "WindowRegistry.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {
// The refusal text that every command without its right is expected to prompt.
const QString NoRight = QStringLiteral("对不起,您无该项操作权限!");

// Inserts one bill header and returns its autoid from RETURNING, or -1 on error or when no row
// comes back. fkje is zje - yhe rounded to two places, and UpdateTime starts at 0. Every header
// gets the same phone "0571-1" and the same address, so the phone filter matches all bills and the
// address filter matches none.
qint64 addBill(const QString &billNo, const QDate &date, const QString &cus, const QString &handler,
               const QString &fkfs, const QString &memo, double zje, double yhe)
{
    const DbResult r = fm_DM->query(
        QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,fkfs,"
                       "InvoiceNo,zje,yhe,fkje,memo,UpdateTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0) RETURNING autoid"),
        {billNo, date.startOfDay(), QStringLiteral("管理员"), handler, cus, QStringLiteral("老王"),
         QStringLiteral("0571-1"), QStringLiteral("杭州"), fkfs, QString(), zje, yhe, RoundFloat(2, zje - yhe), memo});
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
}

// je is sl × dj rounded to two places, so the footer sums add up stored amounts: 2.25 × 6.76 =
// 15.21.
void addLine(const QString &billNo, const QString &code, const QString &name, double sl, double dj,
             const QString &memo = QString())
{
    const bool ok = fm_DM->exec(
        QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo) VALUES (?,?,?,?,?,?,?,?,?,?)"),
        {billNo, code, name, QStringLiteral("X1"), QStringLiteral("牌"), QStringLiteral("个"), sl, dj,
         RoundFloat(2, sl * dj), memo});
    if (!ok)
        qWarning("line not added");
}

int count(const QString &table)
{
    // Reads the single COUNT(*) cell as an int.
    return fm_DM->query(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).value(0, 0).toInt();
}

// Reads rows in display order through recordOfRow, so the list follows any sorting of the grid.
QStringList listed(const Tfm_BaseOperate *w, const QString &field = QStringLiteral("BillNo"))
{
    QStringList out;
    for (int row = 0; row < w->qry_List->rowCount(); ++row)
        out << w->qry_List->text(w->qry_List->recordOfRow(row), field);
    return out;
}

// An empty text sets the box to its minimum date, which the queries take as a blank side of the
// period. The "no dates" row of filters depends on this.
void setDate(QDateEdit *box, const QString &text)
{
    box->setDate(text.isEmpty() ? box->minimumDate() : QDate::fromString(text, QStringLiteral("yyyy-MM-dd")));
}

// What the bill window was asked to open.
struct Opened
{
    // Number of times the registered bill window factory ran.
    int calls = 0;
    // The BillMode and BillID properties read from the created window.
    QVariant mode, id;
    // Guarded pointer, so the check after the window is deleted reads null instead of a dangling
    // address.
    QPointer<QWidget> parent;
};
// Shared by the registry lambda and the tests; seed resets it.
Opened opened;
}

class tst_billquery : public QObject
{
    Q_OBJECT
private:
    TestDb *db = nullptr;
    QString shots;
    // Taken once, so the seeded dates and the expected period share one "today".
    QDate today = QDate::currentDate();

    void grantOnly(const QStringList &codes) { QVERIFY(TestDb::grantOnly(codes)); }

    // Four bills over a month and a half; B2 has no lines.
    void seed()
    {
        // Lines first, then headers, so each test starts from the same four bills.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        // gQueryMonths = 1 makes the default period one month. That takes in B2 (-10 days), B3 and
        // B4, but not B1 (-40 days).
        gIsAdmin = true;
        gQueryMonths = 1;
        opened = Opened();
        // Header totals over all four bills: zje 100 + 20.10 + 30.20 + 0.70 = 151.00, yhe 0.10,
        // fkje 150.90.
        addBill(QStringLiteral("B1"), today.addDays(-40), QStringLiteral("甲公司"), QStringLiteral("张三"),
                QStringLiteral("现金"), QString(), 100, 0);
        addBill(QStringLiteral("B2"), today.addDays(-10), QStringLiteral("O'Neil"), QStringLiteral("李四"),
                QStringLiteral("月结"), QStringLiteral("急件"), 20.10, 0.10);
        addBill(QStringLiteral("B3"), today.addDays(-5), QStringLiteral("甲公司"), QStringLiteral("张三"),
                QStringLiteral("现金"), QString(), 30.20, 0);
        addBill(QStringLiteral("B4"), today, QStringLiteral("乙公司"), QStringLiteral("王五"),
                QStringLiteral("现金"), QString(), 0.70, 0);
        // Lines in the default period: sl 1.5 + 2.25 + 0.1 = 3.85 and je 15 + 15.21 + 0.70 =
        // 30.91. B1's line only shows with an open start.
        addLine(QStringLiteral("B1"), QStringLiteral("P1"), QStringLiteral("螺丝"), 10, 10);
        addLine(QStringLiteral("B3"), QStringLiteral("P1"), QStringLiteral("螺丝"), 1.5, 10, QStringLiteral("加急"));
        addLine(QStringLiteral("B3"), QStringLiteral("P2"), QStringLiteral("螺母"), 2.25, 6.76);
        addLine(QStringLiteral("B4"), QStringLiteral("P2"), QStringLiteral("螺母"), 0.1, 7);
    }

    template <class W> W *open()
    {
        auto *w = new W;
        // The object name is FormCode plus "child". layoutKept looks up the stored grid layout
        // under that name.
        w->setObjectName(w->FormCode + QStringLiteral("child"));
        w->show();
        return w;
    }

    void grab(QWidget *w, const QString &name)
    {
        // A fixed size, so that every screenshot has the same layout.
        w->resize(1200, 600);
        QCoreApplication::processEvents();
        w->grab().save(shots + QLatin1Char('/') + name + QStringLiteral(".png"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
        registerBillWindows();
        // A stand-in bill window, so that the queries are checked apart from it.
        WindowRegistry::add(QStringLiteral("fm_LSGLEdit"), [](QWidget *parent) {
            auto *w = new QWidget(parent);
            w->setObjectName(QStringLiteral("standIn"));
            ++opened.calls;
            opened.parent = parent;
            QTimer::singleShot(0, w, [w] {
                opened.mode = w->property("BillMode");
                opened.id = w->property("BillID");
            });
            return w;
        });
        // Screenshots go to NVKD_GRAB_DIR when it is set, otherwise to a folder under the
        // temporary directory.
        shots = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        QDir().mkpath(shots);
    }
    void cleanupTestCase() { delete db; }

    void filters_data()
    {
        QTest::addColumn<QString>("begin"); // "" blank, "*" leave the default
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("bills");
        const QString d40 = today.addDays(-40).toString(Qt::ISODate);
        const QString d10 = today.addDays(-10).toString(Qt::ISODate);
        const QString d5 = today.addDays(-5).toString(Qt::ISODate);
        // The end date is inclusive: "only end" at -10 days takes in B2, and "one day" at -40 days
        // finds B1. " b3 " matches B3, so filter text is trimmed and compared case-blind. In "B_"
        // the underscore matches any one character, so all four bills match.
        QTest::newRow("default period") << "*" << "*" << "" << "" << QStringList{"B2", "B3", "B4"};
        QTest::newRow("no dates") << "" << "" << "" << "" << QStringList{"B1", "B2", "B3", "B4"};
        QTest::newRow("only end") << "" << d10 << "" << "" << QStringList{"B1", "B2"};
        QTest::newRow("only start") << d5 << "" << "" << "" << QStringList{"B3", "B4"};
        QTest::newRow("one day") << d40 << d40 << "" << "" << QStringList{"B1"};
        QTest::newRow("bill no") << "" << "" << "edt_BillNo" << " b3 " << QStringList{"B3"};
        QTest::newRow("quote") << "" << "" << "edt_CusName" << "O'N" << QStringList{"B2"};
        QTest::newRow("customer") << "" << "" << "edt_CusName" << "甲" << QStringList{"B1", "B3"};
        QTest::newRow("handler") << "" << "" << "edt_Handler" << "王" << QStringList{"B4"};
        QTest::newRow("settlement") << "" << "" << "edt_fkfs" << "月" << QStringList{"B2"};
        QTest::newRow("memo") << "" << "" << "edt_Memo" << "急" << QStringList{"B2"};
        QTest::newRow("phone") << "" << "" << "edt_Phone" << "0571" << QStringList{"B1", "B2", "B3", "B4"};
        QTest::newRow("wildcard") << "" << "" << "edt_BillNo" << "B_" << QStringList{"B1", "B2", "B3", "B4"};
        QTest::newRow("nothing") << "" << "" << "edt_Address" << "上海" << QStringList{};
    }
    void filters()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, box);
        QFETCH(QString, text);
        QFETCH(QStringList, bills);
        seed();
        TestPrompter rec;
        auto *w = open<Tfm_LSDJCX>();
        if (begin != QLatin1String("*"))
            setDate(w->dt_Begin, begin);
        if (end != QLatin1String("*"))
            setDate(w->dt_End, end);
        if (!box.isEmpty()) {
            auto *edit = w->findChild<QLineEdit *>(box);
            QVERIFY(edit);
            edit->setText(text);
            // Enter in a filter box runs the query without act_QueryExecute.
            QTest::keyClick(edit, Qt::Key_Return); // Enter reloads
        } else {
            w->act_QueryExecute();
        }
        QCOMPARE(listed(w), bills);
        // A query that succeeds shows no prompt, even when it finds nothing.
        QVERIFY(rec.texts.isEmpty());
        delete w;
    }

    void datesClearedFromKeyboard_data()
    {
        QTest::addColumn<bool>("lineQuery");
        QTest::addColumn<bool>("clearEnd");
        QTest::addColumn<QStringList>("bills");
        // With only the start cleared, the end keeps its default of today, so all four bills still
        // show. The line query lists B3 once per line, and B2 once although it has no lines.
        QTest::newRow("bills, both cleared") << false << true << QStringList{"B1", "B2", "B3", "B4"};
        QTest::newRow("bills, start cleared") << false << false << QStringList{"B1", "B2", "B3", "B4"};
        QTest::newRow("lines, both cleared") << true << true << QStringList{"B1", "B2", "B3", "B3", "B4"};
    }
    void datesClearedFromKeyboard()
    {
        // Delete empties a date box, which then shows nothing and leaves that side of the period open.
        QFETCH(bool, lineQuery);
        QFETCH(bool, clearEnd);
        QFETCH(QStringList, bills);
        seed();
        TestPrompter rec;
        Tfm_BaseOperate *w = lineQuery ? static_cast<Tfm_BaseOperate *>(open<Tfm_LSMXCX>())
                                       : static_cast<Tfm_BaseOperate *>(open<Tfm_LSDJCX>());
        auto *begin = w->findChild<QDateEdit *>(QStringLiteral("dt_Begin"));
        auto *end = w->findChild<QDateEdit *>(QStringLiteral("dt_End"));
        QVERIFY(begin && end);
        QApplication::setActiveWindow(w);
        begin->setFocus();
        QTest::keyClick(begin, Qt::Key_Delete);
        QCOMPARE(begin->text().trimmed(), QString());
        if (clearEnd) {
            end->setFocus();
            // Ctrl+A selects all sections, so Backspace empties the whole end box.
            QTest::keyClick(end, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(end, Qt::Key_Backspace);
            QCOMPARE(end->text().trimmed(), QString());
        }
        begin->clearFocus();
        end->clearFocus();
        QCOMPARE(begin->text().trimmed(), QString()); // still blank once left
        w->act_QueryExecute();
        QCOMPARE(listed(w), bills);
        QVERIFY(rec.texts.isEmpty());
        if (clearEnd && !lineQuery)
            grab(w, QStringLiteral("billquery_dates_cleared"));
        delete w;
    }

    void totalsAndDisplay()
    {
        seed();
        auto *w = open<Tfm_LSDJCX>();
        setDate(w->dt_Begin, QString());
        w->act_QueryExecute();
        // The bill number column's footer shows the row count; the money columns show their sums
        // with two places.
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_ListBillNo")), QStringLiteral("记录数：4"));
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_Listzje")), QStringLiteral("151.00"));
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_Listyhe")), QStringLiteral("0.10"));
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_Listfkje")), QStringLiteral("150.90"));
        const int dateCol = w->qry_List->columnIndex(QStringLiteral("gd_ListdtDate"));
        // Row 0 is B1, the oldest bill, since the begin box was left blank. Dates show in ISO form
        // and money with two places ("20.10").
        QCOMPARE(w->qry_List->index(0, dateCol).data().toString(), today.addDays(-40).toString(Qt::ISODate));
        const int zjeCol = w->qry_List->columnIndex(QStringLiteral("gd_Listzje"));
        QCOMPARE(w->qry_List->index(1, zjeCol).data().toString(), QStringLiteral("20.10"));
        QCOMPARE(w->windowTitle(), QStringLiteral("单据查询"));
        QCOMPARE(w->RightCode, QStringLiteral("0505"));
        QCOMPARE(w->btn_Report->text(), QStringLiteral("打 印"));
        QVERIFY(w->btn_Report->isVisible());
        // The report button is labelled for printing, and export sits in its drop-down menu.
        QVERIFY(w->btn_Report->menu()->actions().contains(w->btn_Export));
        grab(w, QStringLiteral("billquery_LSDJCX"));
        delete w;
    }

    void lineQuery()
    {
        seed();
        TestPrompter rec;
        auto *w = open<Tfm_LSMXCX>();
        QCOMPARE(w->RightCode, QStringLiteral("0506"));
        QCOMPARE(w->ModuleName, QStringLiteral("零售明细查询"));
        QCOMPARE(w->windowTitle(), QStringLiteral("明细查询"));
        // B2 has no lines and still shows as one row; B3's two lines share merged header cells.
        QCOMPARE(listed(w), (QStringList{"B2", "B3", "B3", "B4"}));
        QCOMPARE(listed(w, QStringLiteral("spname")), (QStringList{"", "螺丝", "螺母", "螺母"}));
        const int cus = w->qry_List->columnIndex(QStringLiteral("gd_ListCusName"));
        const int sl = w->qry_List->columnIndex(QStringLiteral("gd_Listsl"));
        // B3's two lines share one merged customer cell, while line columns such as sl stay one
        // row per line. B2, in row 0, has nothing to merge.
        QCOMPARE(w->gd_List->rowSpan(1, cus), 2);
        QCOMPARE(w->gd_List->rowSpan(1, sl), 1);
        QCOMPARE(w->gd_List->rowSpan(0, cus), 1);
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_ListBillNo")), QStringLiteral("记录数：4"));
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_Listsl")), QStringLiteral("3.85"));
        QCOMPARE(w->gd_ListFooter->summaryText(QStringLiteral("gd_Listje")), QStringLiteral("30.91"));
        grab(w, QStringLiteral("billquery_LSMXCX"));
        // A line filter drops the bill without lines; the header memo and the line memo differ.
        w->edt_SPName->setText(QStringLiteral("螺母"));
        QTest::keyClick(w->edt_SPName, Qt::Key_Return);
        QCOMPARE(listed(w), (QStringList{"B3", "B4"}));
        w->edt_SPName->clear();
        // edt_MXMemo filters the line memo: only B3's P1 line has "加急". edt_Memo below filters the
        // header memo, which only B2 has.
        w->edt_MXMemo->setText(QStringLiteral("加急"));
        w->act_QueryExecute();
        QCOMPARE(listed(w, QStringLiteral("spcode")), (QStringList{"P1"}));
        w->edt_MXMemo->clear();
        w->edt_Memo->setText(QStringLiteral("急件"));
        w->act_QueryExecute();
        QCOMPARE(listed(w), (QStringList{"B2"}));
        // Sorting and unsorting keep the merging within one bill.
        w->edt_Memo->clear();
        w->act_QueryExecute();
        // Descending by sl: B3 2.25, B3 1.5, B4 0.1, and B2 with no line last. B3's rows stay
        // adjacent and merged.
        w->gd_List->sortByColumn(w->qry_List->columnIndex(QStringLiteral("gd_Listsl")), Qt::DescendingOrder);
        QCOMPARE(listed(w), (QStringList{"B3", "B3", "B4", "B2"}));
        QCOMPARE(w->gd_List->rowSpan(0, cus), 2);
        QCOMPARE(w->gd_List->rowSpan(2, cus), 1);
        // Two bills of one customer side by side keep their own customer cells.
        setDate(w->dt_Begin, QString());
        w->act_QueryExecute();
        w->gd_List->sortByColumn(cus, Qt::AscendingOrder);
        QCOMPARE(listed(w, QStringLiteral("CusName")).mid(2), (QStringList{"甲公司", "甲公司", "甲公司"}));
        QCOMPARE(listed(w).mid(2), (QStringList{"B1", "B3", "B3"}));
        QCOMPARE(w->gd_List->rowSpan(2, cus), 1);
        QCOMPARE(w->gd_List->rowSpan(3, cus), 2);
        // Back to the default begin, so the unsorted order can be compared with the first listing.
        setDate(w->dt_Begin, BillQuery::DefaultBegin(today, 1).toString(Qt::ISODate));
        w->act_QueryExecute();
        w->act_UnsortExecute();
        QCOMPARE(listed(w), (QStringList{"B2", "B3", "B3", "B4"}));
        QCOMPARE(w->gd_List->rowSpan(1, cus), 2);
        QVERIFY(rec.texts.isEmpty());
        delete w;
    }

    void deleteBills()
    {
        seed();
        TestPrompter rec;
        auto *w = open<Tfm_LSMXCX>();
        // With the line filter and the default period, B3 shows only its 螺母 line. Clearing the
        // begin date then adds nothing, since B1 has no 螺母 line.
        w->edt_SPName->setText(QStringLiteral("螺母")); // B3's other line is not shown
        w->act_QueryExecute();
        setDate(w->dt_Begin, QString());
        w->act_QueryExecute();
        QCOMPARE(listed(w), (QStringList{"B3", "B4"}));
        w->edt_SPName->clear();
        w->act_QueryExecute();
        QCOMPARE(listed(w), (QStringList{"B1", "B2", "B3", "B3", "B4"}));
        // Two lines of B3 and B1's line: the question counts rows, both bills go whole.
        w->selectRecords({2, 3, 0});
        // The first question is declined: nothing is deleted, the selection is cleared and the
        // current row goes back to 0.
        rec.answers = {false};
        w->act_DelExecute();
        QCOMPARE(rec.last(), QStringLiteral("请确认是否删除当前选中的［3］条记录所在的单据"));
        QCOMPARE(count(QStringLiteral("tRKMaster")), 4);
        QVERIFY(w->selectedRecords().isEmpty());
        QCOMPARE(w->currentRecord(), 0);
        w->selectRecords({2, 3, 0});
        rec.clear();
        w->act_DelExecute();
        QCOMPARE(rec.texts, (QStringList{"请确认是否删除当前选中的［3］条记录所在的单据", "删除记录成功!"}));
        // B1 and B3 are gone with all their lines, so only B4's line remains in tRKDetail.
        QCOMPARE(listed(w), (QStringList{"B2", "B4"}));
        QCOMPARE(count(QStringLiteral("tRKDetail")), 1);
        // No selection: the focused row's bill, asked with the count 1.
        w->setMultiSelect(false);
        w->setMultiSelect(true);
        rec.clear();
        w->act_DelExecute();
        QCOMPARE(rec.texts.first(), QStringLiteral("请确认是否删除当前选中的［1］条记录所在的单据"));
        QCOMPARE(listed(w), (QStringList{"B4"}));
        delete w;
    }

    void deleteFailureKeepsAll()
    {
        seed();
        TestPrompter rec;
        // The header delete fails after the lines were deleted: the transaction must restore them.
        const bool pg = TestDb::engine() == DbDriver::PostgreSQL;
        if (pg) {
            QVERIFY(fm_DM->exec(QStringLiteral(
                "CREATE FUNCTION keep_b4() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                "IF OLD.BillNo = 'B4' THEN RAISE EXCEPTION 'B4 is kept'; END IF; RETURN OLD; END $$")));
            QVERIFY(fm_DM->exec(QStringLiteral(
                "CREATE TRIGGER keep_b4 BEFORE DELETE ON tRKMaster FOR EACH ROW EXECUTE FUNCTION keep_b4()")));
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER keep_b4 BEFORE DELETE ON tRKMaster WHEN OLD.BillNo='B4' "
                                               "BEGIN SELECT RAISE(ABORT,'B4 is kept'); END")));
        }
        auto *w = open<Tfm_LSDJCX>();
        QCOMPARE(listed(w), (QStringList{"B2", "B3", "B4"}));
        // Rows 1 and 2 of the default list are B3 and B4. B3 is deleted before B4 fails, so the
        // restored counts (4 headers, 4 lines) show that the whole delete was rolled back.
        w->selectRecords({1, 2});
        w->act_DelExecute();
        // The failure prompt starts with the program's text and a carriage return, then carries
        // the engine's error.
        QVERIFY2(rec.last().startsWith(QStringLiteral("删除记录失败,\r")), qPrintable(rec.last()));
        QVERIFY(rec.last().contains(QStringLiteral("B4 is kept")));
        QCOMPARE(count(QStringLiteral("tRKMaster")), 4);
        QCOMPARE(count(QStringLiteral("tRKDetail")), 4);
        QCOMPARE(listed(w), (QStringList{"B2", "B3", "B4"}));
        QVERIFY(w->selectedRecords().isEmpty());
        // PostgreSQL needs the table in DROP TRIGGER and also keeps the function, which is dropped
        // on its own.
        QVERIFY(fm_DM->exec(QStringLiteral("DROP TRIGGER keep_b4") + (pg ? QStringLiteral(" ON tRKMaster") : QString())));
        if (pg)
            QVERIFY(fm_DM->exec(QStringLiteral("DROP FUNCTION keep_b4()")));
        delete w;
    }

    void rights_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("right");
        QTest::addColumn<int>("mode");
        // Mode 1 opens a new bill with id -1; modes 2 and 0 open the current bill for editing or
        // viewing.
        QTest::newRow("add") << "act_Add" << "050101" << 1;
        QTest::newRow("edit") << "act_Edit" << "050102" << 2;
        QTest::newRow("view") << "act_View" << "050104" << 0;
        QTest::newRow("double click") << "dblclick" << "050104" << 0;
    }
    void rights()
    {
        QFETCH(QString, command);
        QFETCH(QString, right);
        QFETCH(int, mode);
        seed();
        TestPrompter rec;
        QWidget mainWindow;
        AppWindows::setMainWindow(&mainWindow);
        auto *w = open<Tfm_LSMXCX>();
        // Row 2 is B3's second line, so the bill window must get B3's autoid, not a line id.
        w->setCurrentRecord(w->qry_List->recordOfRow(2)); // B3's second line
        const auto run = [&] {
            if (command == QLatin1String("dblclick"))
                w->gd_ListCellDblClick();
            else
                w->findChild<QAction *>(command)->trigger();
        };
        // Every right but the one this command needs.
        grantOnly({QStringLiteral("050101"), QStringLiteral("050102"), QStringLiteral("050103"),
                   QStringLiteral("050104"), QStringLiteral("0506")});
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH WHERE AUTHCODE=?"), {right}));
        run();
        QCOMPARE(rec.last(), NoRight);
        QCOMPARE(opened.calls, 0);
        // With only the needed right, the command runs with no prompt and opens the bill window
        // exactly once.
        grantOnly({right});
        rec.clear();
        run();
        QVERIFY(rec.texts.isEmpty());
        QCOMPARE(opened.calls, 1);
        QCoreApplication::processEvents();
        // The bill window's parent is the main window set through AppWindows, not the query
        // window.
        QCOMPARE(opened.parent.data(), &mainWindow);
        QCOMPARE(opened.mode.toInt(), mode);
        const QString b3 = fm_DM->query(QStringLiteral("SELECT autoid FROM tRKMaster WHERE BillNo='B3'")).text(0, QStringLiteral("autoid"));
        QCOMPARE(opened.id.toString(), mode == 1 ? QStringLiteral("-1") : b3);
        AppWindows::setMainWindow(nullptr);
        delete w;
    }

    void deleteRightAndEmpty()
    {
        seed();
        TestPrompter rec;
        auto *w = open<Tfm_LSDJCX>();
        // Every right except 050103, so the delete is refused and all four bills stay.
        grantOnly({QStringLiteral("0505"), QStringLiteral("050101"), QStringLiteral("050102"), QStringLiteral("050104")});
        w->act_DelExecute();
        QCOMPARE(rec.texts, QStringList{NoRight});
        QCOMPARE(count(QStringLiteral("tRKMaster")), 4);
        // The delete and edit rights, but an empty list: both commands report that there is no
        // data instead of acting.
        grantOnly({QStringLiteral("050103"), QStringLiteral("050102")});
        w->edt_BillNo->setText(QStringLiteral("none"));
        w->act_QueryExecute();
        rec.clear();
        w->act_DelExecute();
        w->act_EditExecute();
        QCOMPARE(rec.texts, (QStringList{"对不起,当前无数据!", "对不起,当前无数据!"}));
        // Restores the admin flag that seed also sets.
        gIsAdmin = true;
        delete w;
    }

    void layoutKept()
    {
        seed();
        auto *w = open<Tfm_LSDJCX>();
        QVERIFY(!w->layoutChanged());
        // Widening a column marks the layout as changed. Closing the window stores it in a file
        // named after the object name and the grid, and the next window of this kind reads it
        // back.
        w->gd_List->setColumnWidth(2, 222);
        QVERIFY(w->layoutChanged());
        w->close();
        delete w;
        QVERIFY(QFile::exists(TGirdStorage::filePath(QStringLiteral("fm_LSDJCXchildgd_List"))));
        w = open<Tfm_LSDJCX>();
        QCOMPARE(w->gd_List->columnWidth(2), 222);
        delete w;
    }

    void openedFromRegistry()
    {
        seed();
        // Both query windows can be created by name from the registry, and each one's FormCode
        // equals the name it was registered under.
        for (const char *name : {"fm_LSDJCX", "fm_LSMXCX"}) {
            QPointer<QWidget> w = WindowRegistry::create(QLatin1String(name), nullptr);
            QVERIFY(qobject_cast<Tfm_BaseOperate *>(w.data()));
            QCOMPARE(static_cast<Tfm_BaseOperate *>(w.data())->FormCode, QLatin1String(name));
            delete w.data();
        }
    }
};

QTEST_MAIN(tst_billquery)
#include "tst_billquery.moc"
