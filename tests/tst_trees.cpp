// The tree list and tree edit bases, driven through the three code trees: tree ids, delete
// blockers (also when they appear between the check and the delete), bad parent data, pick keys.
#include "AppPaths.h"
#include "Dept.h"
#include "DeptEdit.h"
#include "Global.h"
#include "GridStorage.h"
#include "IniFile.h"
#include "ProductClass.h"
#include "ProductClassEdit.h"
#include "EditCases.h"
#include "TestDb.h"
#include "UnitClass.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
// Inserts a tree row whose id and code are the same text and returns what insert returns. The
// callers use that value as the row's autoid, the key a child's pid and the UPDATE by autoid refer
// to. The table name is spliced into the SQL text. stop defaults to 0, and an empty QVariant
// stores NULL.
qint64 addNode(const QString &table, const QString &id, const QString &name, qint64 pid, const QVariant &stop = 0)
{
    return insert(QStringLiteral("INSERT INTO %1 (id,code,name,pid,stop) VALUES (?,?,?,?,?)").arg(table),
                  {id, id, name, pid, stop});
}

// Lists every id of a table as text, sorted, so whole-table contents can be compared. As text,
// "001001" sorts between "001" and "002".
QStringList ids(const QString &table)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT id FROM %1 ORDER BY id").arg(table));
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.text(i, QStringLiteral("id"));
    return out;
}

// Every record reachable from the top of the tree, each once.
int reachable(const QAbstractItemModel *m, const QModelIndex &parent = QModelIndex())
{
    // The recursion counts each row plus everything under it through column 0. It ends only if the
    // model's tree has no cycle, so badParents also checks that the model breaks the cycle in its
    // data.
    int n = 0;
    for (int i = 0; i < m->rowCount(parent); ++i)
        n += 1 + reachable(m, m->index(i, 0, parent));
    return n;
}
}

class tst_trees : public QObject
{
    Q_OBJECT
private:
    // One database shared by every test, created in initTestCase and deleted in cleanupTestCase;
    // reset clears the tables between tests.
    TestDb *db = nullptr;
    // Directory that receives the screenshots.
    QString shots;

    // Empties the three tree tables and the tables that refer to them, then restores the admin
    // flag, which commandChecks clears.
    void reset()
    {
        for (const char *t : {"tDepartment", "tProductClass", "tUnitClass", "tEmployee", "tProduct", "tUnit"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        gIsAdmin = true;
    }
    // A list inside an MDI area as the main window shows it; edit dialogs open modeless beside it.
    struct Mdi
    {
        // The area owns the list once it is added as a subwindow, so the list is deleted with the
        // area.
        QMdiArea area;
        Tfm_Dept *list = new Tfm_Dept;
        Mdi()
        {
            // The edit dialog reports this object name as its CallerName, which commandChecks
            // checks.
            list->setObjectName(QStringLiteral("fm_Deptchild"));
            area.addSubWindow(list)->showMaximized();
            area.resize(900, 560);
            area.show();
        }
        // Finds the first edit dialog under the area, or null when none is open.
        Tfm_DeptEdit *dialog() { return area.findChild<Tfm_DeptEdit *>(); }
        void select(const QString &id)
        {
            // locate moves the list's current record to the row with that id; if no such row
            // exists, the test fails.
            QVERIFY(list->locate(QStringLiteral("id"), id));
        }
    };

private slots:
    void initTestCase()
    {
        // started() returns null when the database cannot be prepared, which fails the whole run.
        QVERIFY((db = TestDb::started()));
        // NVKD_SHOTS overrides the screenshot directory; mkpath creates any missing levels and
        // succeeds if the directory already exists.
        shots = qEnvironmentVariable("NVKD_SHOTS", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        QDir().mkpath(shots);
    }
    void cleanupTestCase() { delete db; }

    // Tree nodes keep their codes and names trimmed, and save again after that.
    void codeStoredTrimmed()
    {
        // Each dialog the shared case opens is set up as a top-level add: AddKind 1 with ParentID
        // "0".
        EditCases::codeStoredTrimmed(EditCases::opener<Tfm_DeptEdit>([](Tfm_DeptEdit *dlg) {
                                         dlg->AddKind = 1;
                                         dlg->ParentID = QStringLiteral("0");
                                     }),
                                     QStringLiteral("tDepartment"), QStringLiteral("code"), QStringLiteral("name"), QString());
    }

    void treeIds()
    {
        reset();
        Mdi m;
        // Records every message while it is in scope.
        TestPrompter rec;
        // Empty tree: both add commands start at the top.
        m.list->dxBarButton3Click();
        QPointer<Tfm_DeptEdit> dlg = m.dialog();
        QVERIFY(dlg);
        QCOMPARE(dlg->ParentID, QStringLiteral("0"));
        QCOMPARE(dlg->windowTitle(), QStringLiteral("添加下级"));
        // The first node of an empty tree gets code 001.
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("001"));
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("销售部"));
        // The initials field fills itself from the name as it is typed.
        QCOMPARE(dlg->edt_PY->text(), QStringLiteral("XSB"));
        EditCases::typeInto(dlg->edt_Fzr, QStringLiteral("张三"));
        dlg->btn_Save->click();
        // QPointer turns null once the dialog is deleted, and QTRY_VERIFY polls until that
        // happens, so a save ends with the dialog deleting itself.
        QTRY_VERIFY(!dlg);
        QCOMPARE(ids(QStringLiteral("tDepartment")), QStringList{"001"});
        // After the save, the list's current row is the new record.
        QCOMPARE(m.list->currentText(QStringLiteral("fzr")), QStringLiteral("张三"));

        // A sibling of a top-level node is another top-level node.
        m.list->dxBarButton2Click();
        dlg = m.dialog();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("添加同级"));
        QCOMPARE(dlg->ParentID, QStringLiteral("0"));
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("财务部"));
        dlg->btn_Save->click();
        QTRY_VERIFY(!dlg);

        // Children of 001, two in a row with save-and-add; the code may be overwritten.
        m.select(QStringLiteral("001"));
        // Children store the parent's autoid, not its id, as their ParentID and pid.
        const QString parent001 = m.list->currentText(QStringLiteral("autoid"));
        m.list->dxBarButton3Click();
        dlg = m.dialog();
        QCOMPARE(dlg->ParentID, parent001);
        // A child's code is the parent's id followed by a three-digit number, so 001 gives 001001.
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("001001"));
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("一组"));
        // Save-and-add stores the row, keeps the dialog open and proposes the next code, 001002.
        dlg->btn_Continue->click();
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("001002"));
        dlg->edt_Code->selectAll();
        // The code is overwritten with X2 while the id stays 001002, so id and code no longer
        // match.
        EditCases::typeInto(dlg->edt_Code, QStringLiteral("X2"));
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("二组"));
        dlg->btn_Save->click();
        QTRY_VERIFY(!dlg);
        QCOMPARE(ids(QStringLiteral("tDepartment")), (QStringList{"001", "001001", "001002", "002"}));
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT code FROM tDepartment WHERE id='001002'")).text(0, QStringLiteral("code")),
                 QStringLiteral("X2"));
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tDepartment WHERE pid=?"), {parent001.toLongLong()})
                     .integer(0, QStringLiteral("n")),
                 2);
        // The list's model shows both children under 001.
        QCOMPARE(m.list->qry_List->rowCount(m.list->qry_List->indexOfRecord(
                     m.list->qry_List->findRecord(QStringLiteral("id"), QStringLiteral("001")))),
                 2);

        // Delete the last child: its number is handed out again.
        m.select(QStringLiteral("001002"));
        // No answer is queued, so the confirmation question lets the delete go through.
        m.list->act_DelExecute();
        QCOMPARE(rec.last(), QStringLiteral("删除记录成功!"));
        m.select(QStringLiteral("001001"));
        m.list->dxBarButton2Click();
        dlg = m.dialog();
        // The next number is taken from the rows that exist now, so the deleted 001002 is proposed
        // again for a sibling of 001001.
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("001002"));

        // Taken by someone else before the save: the next free id, and the code with it.
        addNode(QStringLiteral("tDepartment"), QStringLiteral("001002"), QStringLiteral("别处加的"), parent001.toLongLong());
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("三组"));
        dlg->btn_Save->click();
        QTRY_VERIFY(!dlg);
        // The save moved on to 001003, and the code followed because the user had not changed it.
        QCOMPARE(ids(QStringLiteral("tDepartment")), (QStringList{"001", "001001", "001002", "001003", "002"}));
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT code FROM tDepartment WHERE name=?"), {QStringLiteral("三组")})
                     .text(0, QStringLiteral("code")),
                 QStringLiteral("001003"));

        // Editing keeps the dialog's caption and the node's place.
        m.select(QStringLiteral("001003"));
        // Edit mode makes the code read-only and keeps the title used for existing nodes.
        m.list->act_EditExecute();
        dlg = m.dialog();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("部门信息"));
        QVERIFY(dlg->edt_Code->isReadOnly());
        // typeInto appends to the existing name, so 三组 becomes 三组甲.
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("甲"));
        dlg->btn_Save->click();
        QTRY_VERIFY(!dlg);
        // After the save, the current row is still the edited node.
        QCOMPARE(m.list->currentText(QStringLiteral("id")), QStringLiteral("001003"));
        QCOMPARE(m.list->currentText(QStringLiteral("name")), QStringLiteral("三组甲"));

        // Screenshots only; whether they are saved is not checked.
        m.list->grab().save(shots + QStringLiteral("/dept_tree.png"));
        m.list->act_EditExecute();
        dlg = m.dialog();
        m.area.grab().save(shots + QStringLiteral("/dept_tree_with_dialog.png"));
        dlg->close();
    }

    void deleteBlockers_data()
    {
        // what names the blocker and when it appears; rows starting with "race" add it only while
        // the confirmation question is open.
        QTest::addColumn<QString>("what");
        QTest::addColumn<QString>("message");
        QTest::newRow("child") << "child" << "对不起,当前部门有下级部门,不能删除!";
        QTest::newRow("stopped child") << "stoppedchild" << "对不起,当前部门有下级部门,不能删除!";
        QTest::newRow("stopped employee") << "employee" << "对不起,当前部门有员工信息,不能删除!";
        QTest::newRow("child added after the check") << "racechild" << "对不起,当前部门有下级部门,不能删除!";
        QTest::newRow("employee added after the check") << "raceemployee" << "对不起,当前部门有员工信息,不能删除!";
    }
    void deleteBlockers()
    {
        QFETCH(QString, what);
        QFETCH(QString, message);
        reset();
        const qint64 node = addNode(QStringLiteral("tDepartment"), QStringLiteral("001"), QStringLiteral("部"), 0);
        // The child is stored with stop 1, so a stopped child blocks the delete as well.
        auto addChild = [&] { addNode(QStringLiteral("tDepartment"), QStringLiteral("001001"), QStringLiteral("子"), node, 1); };
        auto addEmployee = [&] {
            // The employee is stopped too and still blocks.
            fm_DM->exec(QStringLiteral("INSERT INTO tEmployee (code,name,deptid,stop) VALUES ('E1','员工',?,1)"), {node});
        };
        if (what == QLatin1String("child") || what == QLatin1String("stoppedchild"))
            addChild();
        if (what == QLatin1String("employee"))
            addEmployee();
        Tfm_Dept list;
        list.show();
        QVERIFY(list.locate(QStringLiteral("id"), QStringLiteral("001")));
        TestPrompter rec;
        if (what.startsWith(QLatin1String("race"))) {
            // The blocker appears while the question is open.
            rec.onMessage = [&](Msg::Kind kind, const QString &) {
                if (kind == Msg::Question) {
                    if (what == QLatin1String("racechild"))
                        addChild();
                    else
                        addEmployee();
                }
            };
        }
        list.act_DelExecute();
        // The blocker message is the last one shown, with no success message after it.
        QCOMPARE(rec.last(), message);
        // Node 001 is still the first id, so it was not deleted.
        QCOMPARE(ids(QStringLiteral("tDepartment")).first(), QStringLiteral("001"));
    }

    void otherMembers()
    {
        reset();
        // The class's autoid becomes the product's typeid, which blocks deleting the class.
        const qint64 cls = addNode(QStringLiteral("tProductClass"), QStringLiteral("001"), QStringLiteral("饮料"), 0);
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tProduct (code,name,typeid) VALUES ('P1','可乐',?)"), {cls}));
        addNode(QStringLiteral("tUnitClass"), QStringLiteral("001"), QStringLiteral("客户"), 0);
        TestPrompter rec;
        Tfm_ProductClass pc;
        pc.show();
        QCOMPARE(pc.windowTitle(), QStringLiteral("物品分类"));
        // The delete acts on the list's current row, which here is the only class.
        pc.act_DelExecute();
        QCOMPARE(rec.last(), QStringLiteral("对不起,当前分类有物品信息,不能删除!"));
        Tfm_UnitClass uc;
        uc.show();
        // Column 3 of the unit class list is headed ID.
        QCOMPARE(uc.qry_List->headerData(3, Qt::Horizontal).toString(), QStringLiteral("ID"));
        // A class with nothing referring to it is deleted, leaving the table empty.
        uc.act_DelExecute();
        QCOMPARE(rec.last(), QStringLiteral("删除记录成功!"));
        QCOMPARE(ids(QStringLiteral("tUnitClass")), QStringList{});
    }

    void badParents()
    {
        reset();
        const qint64 a = addNode(QStringLiteral("tDepartment"), QStringLiteral("001"), QStringLiteral("甲"), 0);
        const qint64 b = addNode(QStringLiteral("tDepartment"), QStringLiteral("002"), QStringLiteral("乙"), 0);
        const qint64 c = addNode(QStringLiteral("tDepartment"), QStringLiteral("003"), QStringLiteral("丙"), 0);
        // pid 99999 matches no row, which makes this node an orphan.
        addNode(QStringLiteral("tDepartment"), QStringLiteral("004"), QStringLiteral("孤儿"), 99999);
        const qint64 self = addNode(QStringLiteral("tDepartment"), QStringLiteral("005"), QStringLiteral("自己"), 0);
        addNode(QStringLiteral("tDepartment"), QStringLiteral("001001"), QStringLiteral("甲子"), a);
        // b -> c -> b: a cycle; self -> self.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET pid=? WHERE autoid=?"), {c, b}));
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET pid=? WHERE autoid=?"), {b, c}));
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET pid=? WHERE autoid=?"), {self, self}));
        Tfm_Dept list;
        list.show();
        // All six rows are loaded: 001 to 005 plus 001001.
        QCOMPARE(list.qry_List->recordCount(), 6);
        // Every row is reachable exactly once, so neither the cycle nor the self-parent drops or
        // repeats a row.
        QCOMPARE(reachable(list.qry_List), 6);
        QVERIFY(list.locate(QStringLiteral("id"), QStringLiteral("004")));
        // The orphan is placed at the top level.
        QVERIFY(!list.gd_list->currentIndex().parent().isValid()); // the orphan is at the top
        QVERIFY(list.locate(QStringLiteral("id"), QStringLiteral("001001")));
        // The pid column shows the parent's autoid as text.
        QCOMPARE(list.currentText(QStringLiteral("pid")), QString::number(a));
        // The valid child stays under its parent despite the bad rows around it.
        QVERIFY(list.gd_list->currentIndex().parent().isValid());
    }

    void stopAndSearch()
    {
        reset();
        addNode(QStringLiteral("tDepartment"), QStringLiteral("001"), QStringLiteral("在用"), 0, 0);
        addNode(QStringLiteral("tDepartment"), QStringLiteral("002"), QStringLiteral("停用"), 0, 1);
        // A NULL stop flag; the count below shows it is hidden like a stopped row.
        addNode(QStringLiteral("tDepartment"), QStringLiteral("003"), QStringLiteral("没填"), 0, QVariant());
        Tfm_Dept list;
        list.show();
        // By default only the row with stop 0 is listed.
        QCOMPARE(list.qry_List->recordCount(), 1);
        list.chk_ShowStop->click();
        QCOMPARE(list.qry_List->recordCount(), 3);
        const int stopped = list.qry_List->findRecord(QStringLiteral("id"), QStringLiteral("002"));
        // Stopped rows are drawn in red.
        QCOMPARE(list.qry_List->data(list.qry_List->indexOfRecord(stopped), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));
        list.cmb_Query->setCurrentIndex(2);
        list.edt_Value->setText(QStringLiteral("停"));
        // The search keeps only 停用 out of the three names.
        list.edt_ValuePropertiesButtonClick();
        QCOMPARE(list.qry_List->recordCount(), 1);
        list.chk_ShowStop->click();
        // Hiding stopped rows again also drops 停用, so the filter and the search apply together.
        QCOMPARE(list.qry_List->recordCount(), 0);
        list.close();
    }

    void pickKeys()
    {
        reset();
        const qint64 a = addNode(QStringLiteral("tDepartment"), QStringLiteral("001"), QStringLiteral("甲"), 0);
        addNode(QStringLiteral("tDepartment"), QStringLiteral("001001"), QStringLiteral("甲子"), a);
        Tfm_Dept list;
        // SelectMode 1 opens the list as a picker that ends in accept or reject.
        list.SelectMode = 1;
        list.OpenPicker();
        // Keyboard input below needs the window to be active.
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QVERIFY(list.locate(QStringLiteral("id"), QStringLiteral("001")));
        // Collapsed first, so the expansion caused by Enter can be seen.
        list.gd_list->collapseAll();
        list.gd_list->setFocus();
        // Enter on a node with children expands it and keeps the picker open.
        QTest::keyClick(list.gd_list, Qt::Key_Return);
        QVERIFY(list.isVisible());
        QVERIFY(list.gd_list->isExpanded(list.gd_list->currentIndex()));
        QCOMPARE(QApplication::focusWidget(), list.gd_list); // no focus move in a tree list
        // Arrow keys also leave focus in the tree.
        QTest::keyClick(list.gd_list, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), list.gd_list);
        // A double click on a node with children picks nothing either.
        QVERIFY(list.locate(QStringLiteral("id"), QStringLiteral("001")));
        // A double click on a parent does not close the picker.
        list.gd_listDblClick();
        QVERIFY(list.isVisible());
        // Enter on a leaf picks it.
        QVERIFY(list.locate(QStringLiteral("id"), QStringLiteral("001001")));
        // Return on a leaf accepts the picker.
        QTest::keyClick(list.gd_list, Qt::Key_Return);
        QVERIFY(!list.isVisible());
        QCOMPARE(list.result(), int(QDialog::Accepted));
        // The picked record stays current, so the caller can read it.
        QCOMPARE(list.currentText(QStringLiteral("name")), QStringLiteral("甲子"));
    }

    // Each command asks for its own right first, then for rows; the double click on a leaf edits
    // or views by the rights held, and on a node with children does nothing.
    void commandChecks_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<bool>("rows");
        QTest::addColumn<QString>("node");
        // Otherwise it is the opened dialog's EditMode: 1 for add, 2 for edit, 0 for view.
        QTest::addColumn<int>("openedMode"); // -1: no dialog
        QTest::addColumn<QStringList>("messages");
        const QStringList all{"020201", "020202", "020203", "020204"};
        const QString noRight = QStringLiteral("对不起,您无该项操作权限!");
        const QString noData = QStringLiteral("对不起,当前无数据!");
        QTest::newRow("add with right") << "add" << QStringList{"020201"} << true << "001" << 1 << QStringList{};
        QTest::newRow("add without right") << "add" << QStringList{"020202"} << true << "001" << -1 << QStringList{noRight};
        QTest::newRow("edit") << "edit" << QStringList{"020202"} << true << "001" << 2 << QStringList{};
        // Without the right the no-right text comes first, even though there are no rows.
        QTest::newRow("edit without right, empty") << "edit" << QStringList{"020201"} << false << "" << -1 << QStringList{noRight};
        QTest::newRow("edit, empty") << "edit" << all << false << "" << -1 << QStringList{noData};
        QTest::newRow("view") << "view" << QStringList{"020204"} << true << "001" << 0 << QStringList{};
        QTest::newRow("view without right") << "view" << QStringList{"020202"} << true << "001" << -1 << QStringList{noRight};
        QTest::newRow("view, empty") << "view" << all << false << "" << -1 << QStringList{noData};
        QTest::newRow("delete without right, empty") << "delete" << QStringList{"020202"} << false << "" << -1 << QStringList{noRight};
        QTest::newRow("delete, empty") << "delete" << all << false << "" << -1 << QStringList{noData};
        // A node with children is refused before any question, so only one message appears.
        QTest::newRow("delete with children: blocked before the question")
            << "delete" << all << true << "001" << -1 << QStringList{"对不起,当前部门有下级部门,不能删除!"};
        QTest::newRow("delete a leaf: question, then done")
            << "delete" << all << true << "001001" << -1 << QStringList{"请确认是否删除当前记录", "删除记录成功!"};
        QTest::newRow("double click, edit right") << "dblclick" << all << true << "001001" << 2 << QStringList{};
        QTest::newRow("double click, view right only") << "dblclick" << QStringList{"020204"} << true << "001001" << 0 << QStringList{};
        QTest::newRow("double click, no right") << "dblclick" << QStringList{} << true << "001001" << -1 << QStringList{noRight};
        QTest::newRow("double click on a node with children") << "dblclick" << all << true << "001" << -1 << QStringList{};
    }
    void commandChecks()
    {
        QFETCH(QString, command);
        QFETCH(QStringList, rights);
        QFETCH(bool, rows);
        QFETCH(QString, node);
        QFETCH(int, openedMode);
        QFETCH(QStringList, messages);
        reset();
        // Rights from earlier data rows would otherwise still be granted.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH")));
        if (rows) {
            const qint64 a = addNode(QStringLiteral("tDepartment"), QStringLiteral("001"), QStringLiteral("甲"), 0);
            addNode(QStringLiteral("tDepartment"), QStringLiteral("001001"), QStringLiteral("甲子"), a);
        }
        // As a non-admin the user has only the rights inserted below.
        gIsAdmin = false;
        gUserCode = QStringLiteral("U1");
        for (const QString &r : rights)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,2,2)"),
                                {gUserCode, r}));
        Mdi m;
        if (!node.isEmpty())
            m.select(node);
        // Read before the command runs; it is empty when there are no rows.
        const QString current = m.list->currentText(QStringLiteral("autoid"));
        TestPrompter rec;
        if (command == QLatin1String("add"))
            m.list->btn_Add->click();
        else if (command == QLatin1String("edit"))
            m.list->act_EditExecute();
        else if (command == QLatin1String("view"))
            m.list->act_ViewExecute();
        else if (command == QLatin1String("delete"))
            m.list->act_DelExecute();
        else
            m.list->gd_listDblClick();
        // Restored before the checks, because a failing check returns from the function early.
        gIsAdmin = true;
        QCOMPARE(rec.texts, messages);
        Tfm_DeptEdit *dlg = m.dialog();
        QCOMPARE(dlg ? dlg->EditMode : -1, openedMode);
        if (dlg) {
            QCOMPARE(dlg->CallerName, QStringLiteral("fm_Deptchild"));
            // An add gets RecordID -1; edit and view get the current row's autoid.
            QCOMPARE(dlg->RecordID, openedMode == 1 ? -1 : current.toLongLong());
            dlg->close();
        }
        // A successful delete of the leaf leaves only 001.
        if (command == QLatin1String("delete") && messages.size() == 2)
            QCOMPARE(ids(QStringLiteral("tDepartment")), QStringList{"001"});
    }

    // The pick modes hide the same buttons as in the flat lists.
    void treePickModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("picking");
        QTest::addColumn<bool>("switchShown");
        // The number of rows the picker lists; the second row is stopped.
        QTest::addColumn<int>("listed");
        QTest::newRow("manage") << 0 << false << true << 1;
        QTest::newRow("pick active") << 1 << true << false << 1;
        QTest::newRow("pick all") << 2 << true << true << 2;
        // 7 is not a pick mode; OpenPicker resets it to 0 and the list acts as in manage mode.
        QTest::newRow("7 is manage") << 7 << false << true << 1;
    }
    void treePickModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, picking);
        QFETCH(bool, switchShown);
        QFETCH(int, listed);
        reset();
        addNode(QStringLiteral("tUnitClass"), QStringLiteral("001"), QStringLiteral("客户"), 0);
        addNode(QStringLiteral("tUnitClass"), QStringLiteral("002"), QStringLiteral("停了"), 0, 1);
        Tfm_UnitClass list;
        list.SelectMode = mode;
        list.OpenPicker();
        // Non-picking modes come back as 0.
        QCOMPARE(list.SelectMode, picking ? mode : 0);
        QCOMPARE(list.btn_Select->isVisible(), picking);
        for (QToolButton *b : {list.btn_Edit, list.btn_Delete, list.btn_View, list.btn_Show})
            QCOMPARE(b->isVisible(), !picking);
        QVERIFY(list.btn_Add->isVisible() && list.btn_Exit->isVisible());
        // The query button is hidden in every mode.
        QVERIFY(!list.btn_Query->isVisible());
        // The stop switch is hidden only when picking active rows.
        QCOMPARE(list.chk_ShowStop->isVisible(), switchShown);
        QCOMPARE(list.qry_List->recordCount(), listed);
        QCOMPARE(list.btn_Add->text(), QStringLiteral("添 加"));
        // Closes the picker without a pick.
        list.reject();
    }

    void layoutAtEveryClose()
    {
        reset();
        // The layout file's path comes from the form name joined with the grid name.
        const QString file = TGirdStorage::filePath(QStringLiteral("fm_Deptgd_list"));
        // Removed first, so its existence afterwards proves the close wrote it.
        QFile::remove(file);
        {
            // The scope destroys the list after its close.
            Tfm_Dept list;
            list.show();
            list.close();
        }
        QVERIFY(QFile::exists(file));
        IniFile ini(file);
        const QString s = QStringLiteral("gd_list.gd_list/gd_listname: TcxDBTreeListColumn");
        // Each column section holds exactly these three keys, in this order.
        QCOMPARE(ini.keys(s), (QStringList{"RealWidth", "ColIndex", "Visible"}));
        // The name column gets width 260 and position 3, the phone column position 0, and the memo
        // column is hidden.
        ini.writeString(s, QStringLiteral("RealWidth"), QStringLiteral("260"));
        ini.writeString(s, QStringLiteral("ColIndex"), QStringLiteral("3"));
        ini.writeString(QStringLiteral("gd_list.gd_list/gd_listphone: TcxDBTreeListColumn"), QStringLiteral("ColIndex"),
                        QStringLiteral("0"));
        ini.writeString(QStringLiteral("gd_list.gd_list/gd_listmemo: TcxDBTreeListColumn"), QStringLiteral("Visible"),
                        QStringLiteral("False"));
        QVERIFY(ini.save());
        Tfm_Dept list;
        list.show();
        // Reopening applies the file: section 0, the name column, has width 260 at visual position
        // 3, and section 6, matching the memo entry, is hidden.
        QCOMPARE(list.gd_list->header()->sectionSize(0), 260);
        QCOMPARE(list.gd_list->header()->visualIndex(0), 3);
        QVERIFY(list.gd_list->header()->isSectionHidden(6));
        list.close();
    }
};

// QTEST_MAIN creates the application and runs every private slot; the moc include is needed for
// the Q_OBJECT class declared in this file.
QTEST_MAIN(tst_trees)
#include "tst_trees.moc"
