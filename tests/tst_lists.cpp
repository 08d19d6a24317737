// The flat list and edit bases, driven through the dictionary: filters against real rows, pick
// modes, multi-row delete, the edit dialog's modes and saves, layouts, the window list.
#include "AppPaths.h"
#include "AppWindows.h"
#include "Dictionary.h"
#include "DictionaryEdit.h"
#include "Global.h"
#include "GridStorage.h"
#include "IniFile.h"
#include "ListCases.h"
#include "ListFilter.h"
#include "MasterDataWindows.h"
#include "Dept.h"
#include "EditCases.h"
#include "TestDb.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
using ListCases::listedCodes;
// Inserts one tBase row and returns the id that insert gives back. The tests use that id as the
// row's autoid in locate() and in WHERE autoid=?.
qint64 addBase(const QString &code, const QString &name, const QString &py, const QVariant &stop, int ccode,
               const QString &memo = QString())
{
    return insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,memo,ccode) VALUES (?,?,?,?,?,?)"),
                  {code, name, py, stop, memo, ccode});
}

// Collects the code column of every row, in the order of the result, so the ORDER BY of the query
// decides the order of the list.
QStringList codes(const DbResult &r)
{
    QStringList out;
    for (int i = 0; i < r.size(); ++i)
        out << r.text(i, QStringLiteral("code"));
    return out;
}

// Finds a child widget by object name. When none is found it logs a warning and returns null.
template <class T> T *child(QWidget *w, const char *name)
{
    T *c = w->findChild<T *>(QLatin1String(name));
    if (!c)
        qWarning("no child %s", name);
    return c;
}
}

class tst_lists : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase and deleted in cleanupTestCase.
    TestDb *db = nullptr;
    // Folder that screenshots go to: NVKD_SHOTS if that variable is set, else a folder under the
    // temp directory. initTestCase creates it.
    QString shots;

    // Empties tBase and the rights table and makes the user the admin U1. doubleClick turns admin
    // off, so running this at the start of each test puts it back even after a failed check.
    void resetBase()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tBase")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH")));
        gIsAdmin = true;
        gUserCode = QStringLiteral("U1");
    }
    // The filter rows: category 3 plus rows of other categories that must never show.
    void seedFilterRows()
    {
        resetBase();
        addBase(QStringLiteral("A01"), QStringLiteral("O'Neil"), QStringLiteral("ON"), 0, 3);
        addBase(QStringLiteral("A02"), QStringLiteral("100%棉"), QStringLiteral("BFM"), 0, 3);
        addBase(QStringLiteral("A03"), QStringLiteral("100棉"), QStringLiteral("BM"), 0, 3);
        addBase(QStringLiteral("A04"), QStringLiteral("a\\b"), QStringLiteral("AB"), 0, 3);
        addBase(QStringLiteral("A05"), QStringLiteral("ab"), QStringLiteral("AB2"), 0, 3);
        // B01 is stopped (stop 1): it is listed only when the switch or pick-all lets stopped rows
        // through.
        addBase(QStringLiteral("B01"), QStringLiteral("停用的"), QStringLiteral("TYD"), 1, 3);
        // B02 (stop 2) is built-in. It counts as active in lists, but it blocks delete and edit.
        addBase(QStringLiteral("B02"), QStringLiteral("内置"), QStringLiteral("NZ"), 2, 3);
        // C01 has a NULL stop. The dictionary clause lists it, while the tree clause hides it.
        addBase(QStringLiteral("C01"), QStringLiteral("无状态"), QStringLiteral("WZT"), QVariant(), 3);
        addBase(QStringLiteral("A01"), QStringLiteral("O'Neil 单位"), QStringLiteral("ON"), 0, 5);
        addBase(QStringLiteral("SMS"), QStringLiteral("短信账号"), QString(), 0, 9999);
    }

private slots:
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
        // The screenshot folder is read once here and used by editDialogModes.
        shots = qEnvironmentVariable("NVKD_SHOTS", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        QDir().mkpath(shots);
    }
    void cleanupTestCase()
    {
        delete db;
    }

    // Dictionary entries keep their codes and names trimmed, and save again after that.
    void codeStoredTrimmed()
    {
        // Opens the edit dialog with category 3 set before it shows, then runs the shared
        // trimmed-code checks on tBase.
        EditCases::codeStoredTrimmed(
            EditCases::opener<Tfm_DictionaryEdit>([](Tfm_DictionaryEdit *dlg) { dlg->CategoryCode = 3; }),
            QStringLiteral("tBase"), QStringLiteral("code"), QStringLiteral("name"), QString());
    }

    // ---- filter building against real rows ---------------------------------------------------

    void filter_data()
    {
        QTest::addColumn<int>("item");
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("selectMode");
        QTest::addColumn<bool>("showStop");
        QTest::addColumn<QString>("stopClause");
        QTest::addColumn<QStringList>("expected");
        // notStopped hides only stop 1 here (B02 and C01 stay), while activeOnly keeps only the
        // stop-0 rows, as the tree row shows.
        const QString dic = ListFilter::notStopped();
        const QString tree = ListFilter::activeOnly();
        const QStringList active{"A01", "A02", "A03", "A04", "A05", "B02", "C01"};
        const QStringList all{"A01", "A02", "A03", "A04", "A05", "B01", "B02", "C01"};
        // selectMode 0 follows the switch, 1 lists active rows and 2 lists all rows whatever the
        // switch says, and an unknown mode such as 7 acts like 0.
        QTest::newRow("no text, manage, switch off") << 0 << "" << 0 << false << dic << active;
        QTest::newRow("no text, manage, switch on") << 0 << "" << 0 << true << dic << all;
        QTest::newRow("blanks add no condition") << 0 << "   " << 0 << false << dic << active;
        QTest::newRow("pick active ignores switch") << 0 << "" << 1 << true << dic << active;
        QTest::newRow("pick all ignores switch") << 0 << "" << 2 << false << dic << all;
        QTest::newRow("mode 7 is manage") << 0 << "" << 7 << false << dic << active;
        QTest::newRow("tree clause hides empty stop") << 0 << "" << 0 << false << tree
                                                      << QStringList{"A01", "A02", "A03", "A04", "A05"};
        // Item 0 and item 9 search every column, 1 the code, 2 the name and 3 the initials. A
        // quote is found in the name "O'Neil" but not in any code.
        QTest::newRow("quote in all columns") << 0 << "'" << 0 << false << dic << QStringList{"A01"};
        QTest::newRow("quote by name, case-blind") << 2 << "o'neil" << 0 << false << dic << QStringList{"A01"};
        QTest::newRow("quote by code finds nothing") << 1 << "'" << 0 << false << dic << QStringList{};
        // A percent sign in the text is not escaped and acts as a wildcard: "0%棉" matches both
        // "100%棉" and "100棉".
        QTest::newRow("percent acts as wildcard") << 2 << "0%棉" << 0 << false << dic << QStringList{"A02", "A03"};
        // An underscore matches any one character. Pick-all mode is used so that the stopped B01
        // is included too. Only one A01 is listed because the category-5 twin is filtered out.
        QTest::newRow("underscore acts as wildcard") << 1 << "_01" << 2 << false << dic << QStringList{"A01", "B01", "C01"};
        // The C++ literal is a\b. The backslash must match itself, so "ab" (A05) is not found.
        QTest::newRow("backslash is literal") << 2 << "a\\b" << 0 << false << dic << QStringList{"A04"};
        // The search is case-blind: "bm" matches the initials "BM" only.
        QTest::newRow("by initials") << 3 << "bm" << 0 << false << dic << QStringList{"A03"};
        QTest::newRow("item 9 searches all") << 9 << "nz" << 0 << false << dic << QStringList{"B02"};
        QTest::newRow("stopped found when shown") << 0 << "TYD" << 0 << true << dic << QStringList{"B01"};
        QTest::newRow("stopped hidden in pick active") << 0 << "TYD" << 1 << true << dic << QStringList{};
        // The text is bound as a parameter, so the quotes inside it are matched as data and no row
        // contains them.
        QTest::newRow("injection text is data") << 0 << "x' OR '1'='1" << 2 << false << dic << QStringList{};
    }
    void filter()
    {
        QFETCH(int, item);
        QFETCH(QString, text);
        QFETCH(int, selectMode);
        QFETCH(bool, showStop);
        QFETCH(QString, stopClause);
        QFETCH(QStringList, expected);
        seedFilterRows();
        QVariantList args;
        // build returns the SQL tail and appends its parameter values to args. The category
        // condition with {3} limits the rows to category 3.
        const QString tail = ListFilter::build(ListFilter::categoryCondition(true), {3}, item, text, selectMode,
                                               showStop, stopClause, fm_DM->driver(), &args);
        // listSelect joins the base select, the filter tail and the order, giving a list ordered
        // by code.
        const DbResult r = fm_DM->query(
            ListFilter::listSelect(QStringLiteral("select A.code from tBase A"), tail, QStringLiteral(" order by A.code")),
            args);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(codes(r), expected);
    }

    // The window builds the same filter from its widgets; no category lists nothing.
    void dictionaryListsOneCategory()
    {
        seedFilterRows();
        Tfm_Dictionary list;
        list.show();
        // A new list window starts on category "3".
        QCOMPARE(list.categoryCode(), QStringLiteral("3"));
        QCOMPARE(listedCodes(&list), (QStringList{"A01", "A02", "A03", "A04", "A05", "B02", "C01"}));
        // Row 5 of the active list is B02 (built-in, stop 2), which has no red foreground; only
        // stopped rows are painted red.
        QVERIFY(list.qry_List->data(list.qry_List->index(5, 0), Qt::ForegroundRole).isNull()); // built-in: not red

        // Calling the key-press handler reloads the list. The quote ends up inside the bound
        // argument "%'%" and not in the SQL text.
        list.edt_Value->setText(QStringLiteral("'"));
        list.edt_ValueKeyPress();
        QCOMPARE(listedCodes(&list), QStringList{"A01"});
        QVERIFY(list.FilterArgs.contains(QVariant(QStringLiteral("%'%"))));
        QVERIFY(!list.FilterText.contains(QLatin1Char('\'')));

        list.edt_Value->clear();
        // Clicking the switch reloads the list and stores the setting that is read back further
        // down.
        list.chk_ShowStop->click(); // reloads
        QVERIFY(listedCodes(&list).contains(QStringLiteral("B01")));
        // B01 is found by its position in the reloaded list, since the row indices change once
        // stopped rows are shown.
        const int stoppedRow = listedCodes(&list).indexOf(QStringLiteral("B01"));
        QCOMPARE(list.qry_List->data(list.qry_List->index(stoppedRow, 0), Qt::ForegroundRole).value<QBrush>().color(),
                 QColor(Qt::red));

        // Index 2 of the type box is the category with ccode 5, where only the second A01 lives.
        list.cmb_Type->setCurrentIndex(2); // 计量单位: reloads
        QCOMPARE(listedCodes(&list), QStringList{"A01"});
        // With no category chosen the list is empty, and the account row of category 9999 does not
        // appear either.
        list.cmb_Type->setCurrentIndex(-1); // no category: nothing, never the account row
        QCOMPARE(list.qry_List->rowCount(), 0);
        // chooseCategory selects by code and returns true. A code that is not in the box returns
        // false and leaves the list empty.
        QVERIFY(list.chooseCategory(QStringLiteral("22")));
        QCOMPARE(list.cmb_Type->currentText(), QStringLiteral("规格型号"));
        QVERIFY(!list.chooseCategory(QStringLiteral("9999")));
        QCOMPARE(list.qry_List->rowCount(), 0);

        // With no category chosen, edit and delete only prompt the same message and do nothing
        // else.
        TestPrompter rec;
        list.act_EditExecute();
        list.act_DelExecute();
        QCOMPARE(rec.texts, (QStringList{"对不起,请先选择信息分类", "对不起,请先选择信息分类"}));
        list.close();

        // The switch is kept per window name.
        QCOMPARE(IniFile::read(AppPaths::configFile(), QStringLiteral("ShowStop"), QStringLiteral("fm_Dictionary")),
                 QStringLiteral("1"));
        // A window named fm_Dictionarychild reads its own key, which is not set, and starts
        // unticked, while another default-named window reads "1" and starts ticked.
        Tfm_Dictionary again;
        again.setObjectName(QStringLiteral("fm_Dictionarychild"));
        again.show();
        QVERIFY(!again.chk_ShowStop->isChecked());
        Tfm_Dictionary picker;
        picker.show();
        QVERIFY(picker.chk_ShowStop->isChecked());
        // Puts the stored switch back to 0 so that later tests start unticked.
        IniFile::write(AppPaths::configFile(), QStringLiteral("ShowStop"), QStringLiteral("fm_Dictionary"), QStringLiteral("0"));
    }

    void toolBar()
    {
        resetBase();
        Tfm_Dictionary list;
        list.show();
        // Captions contain blanks between the characters, and those blanks must match exactly.
        const QList<QPair<const char *, QString>> captions{
            {"btn_Add", " 添 加 "}, {"btn_Edit", " 编 辑 "}, {"btn_Delete", " 删 除 "}, {"btn_View", " 查 看 "},
            {"btn_Query", " 查 询 "}, {"btn_Show", "显 示"}, {"btn_Select", " 选 择 "}, {"btn_Exit", " 退 出 "}};
        for (const auto &c : captions)
            QCOMPARE(child<QToolButton>(&list, c.first)->text(), c.second);
        QVERIFY(!list.btn_View->isVisible()); // the dictionary has no view button
        QVERIFY(!list.btn_Query->isVisible());
        QVERIFY(!list.cmb_Query->isVisible());
        QCOMPARE(list.btn_Report->text(), QStringLiteral("打 印"));
        QVERIFY(list.btn_Report->isVisible());
        // The export action is reached through the print button's drop-down menu.
        QVERIFY(list.btn_Report->menu()->actions().contains(list.btn_Export)); // the print drop-down holds the export
        QCOMPARE(list.lbl_ID->text(), QStringLiteral("ID:"));
        // setCurrentIndex does not emit activated, so the test emits it by hand. Only then does
        // the label show the category code "22".
        list.cmb_Type->setCurrentIndex(1);
        emit list.cmb_Type->activated(1);
        QCOMPARE(list.lbl_ID->text(), QStringLiteral("ID:22"));
    }

    // ---- pick modes --------------------------------------------------------------------------

    void pickModes_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("picking");
        QTest::addColumn<bool>("switchShown");
        QTest::addColumn<bool>("stoppedListed");
        // Each row gives the mode, whether it acts as a picker, whether the switch is shown and
        // whether the stopped B01 is listed.
        QTest::newRow("manage") << 0 << false << true << false;
        QTest::newRow("pick active") << 1 << true << false << false;
        QTest::newRow("pick all") << 2 << true << true << true;
        QTest::newRow("7 is manage") << 7 << false << true << false;
    }
    void pickModes()
    {
        QFETCH(int, mode);
        QFETCH(bool, picking);
        QFETCH(bool, switchShown);
        QFETCH(bool, stoppedListed);
        seedFilterRows();
        Tfm_Dictionary list;
        list.SelectMode = mode;
        // OpenPicker shows the window modally, as the next checks expect.
        list.OpenPicker();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QVERIFY(list.isModal());
        // A mode that is not a pick mode (7) is reset to 0.
        QCOMPARE(list.SelectMode, picking ? mode : 0);
        QCOMPARE(list.btn_Select->isVisible(), picking);
        for (QToolButton *b : {list.btn_Edit, list.btn_Delete, list.btn_Show})
            QCOMPARE(b->isVisible(), !picking);
        QVERIFY(list.btn_Add->isVisible() && list.btn_Exit->isVisible());
        QCOMPARE(list.chk_ShowStop->isVisible(), switchShown);
        QCOMPARE(listedCodes(&list).contains(QStringLiteral("B01")), stoppedListed);
        // Only the manage mode allows choosing several rows at once.
        QCOMPARE(list.gd_List->selectionMode() == QAbstractItemView::ExtendedSelection, !picking);

        // Enter in the grid and a double click pick only in pick modes.
        list.setCurrentRecord(list.qry_List->findRecord(QStringLiteral("code"), QStringLiteral("A03")));
        list.gd_List->setFocus();
        TestPrompter rec;
        QTest::keyClick(list.gd_List, Qt::Key_Return);
        // In a pick mode, Return accepts and hides the window with A03 current. In manage mode
        // Return leaves the window open, and so does act_SelectExecute.
        QCOMPARE(list.isVisible(), !picking);
        if (picking) {
            QCOMPARE(list.result(), int(QDialog::Accepted));
            QCOMPARE(list.currentText(QStringLiteral("code")), QStringLiteral("A03"));
            // Opening the picker again and rejecting it gives Rejected, so a pick made before does
            // not linger in the result.
            list.OpenPicker();
            list.reject(); // closed without a pick
            QCOMPARE(list.result(), int(QDialog::Rejected));
        } else {
            list.act_SelectExecute();
            QVERIFY(list.isVisible());
        }
    }

    // ---- delete ------------------------------------------------------------------------------

    void multiDelete()
    {
        seedFilterRows();
        TestPrompter rec;
        Tfm_Dictionary list;
        list.show();
        // Finds the record handle of a code in category 3; selectRecords, rowOfRecord and
        // setCurrentRecord all work with these handles.
        auto rec_ = [&](const char *code) { return list.qry_List->findRecord(QStringLiteral("code"), QLatin1String(code)); };

        // Exactly the selected rows, and the question names how many.
        list.selectRecords({rec_("A01"), rec_("A03"), rec_("C01")});
        list.act_DelExecute();
        QCOMPARE(rec.texts, (QStringList{"请确认是否删除当前选中的［3］条记录", "删除记录成功!"}));
        QCOMPARE(listedCodes(&list), (QStringList{"A02", "A04", "A05", "B02"}));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tBase WHERE ccode=5")), 1);

        // Nothing selected: the focused row alone; No keeps it.
        rec.clear();
        // With no selection, the current row (index 1) is the one offered for delete. Answering No
        // keeps all four rows.
        list.gd_List->clearSelection();
        list.gd_List->selectionModel()->setCurrentIndex(list.qry_List->index(1, 0), QItemSelectionModel::NoUpdate);
        rec.answers = {false};
        list.act_DelExecute();
        QCOMPARE(rec.texts, QStringList{"请确认是否删除当前选中的［1］条记录"});
        QCOMPARE(list.qry_List->rowCount(), 4);

        // A built-in entry anywhere in the selection blocks the whole delete.
        rec.clear();
        // One built-in row in the selection blocks the delete of every selected row. The message
        // names the row's code and name.
        list.selectRecords({rec_("A02"), rec_("B02"), rec_("A04")});
        list.act_DelExecute();
        QCOMPARE(rec.texts, QStringList{"对不起,(B02)内置 是系统内置数据,不能删除!"});
        QCOMPARE(list.qry_List->rowCount(), 4);

        // A focused stopped entry blocks; stopped entries that are only selected do not.
        list.chk_ShowStop->click();
        rec.clear();
        list.setCurrentRecord(rec_("B01"));
        list.act_DelExecute();
        QCOMPARE(rec.texts, QStringList{"对不起,当前记录已停用,不能删除!"});
        // A05 is current and B01 is only selected: both are deleted, which leaves A02, A04 and
        // B02.
        list.setCurrentRecord(rec_("A05"));
        list.gd_List->selectionModel()->select(list.qry_List->index(list.qry_List->rowOfRecord(rec_("B01")), 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        rec.clear();
        list.act_DelExecute();
        QCOMPARE(rec.last(), QStringLiteral("删除记录成功!"));
        QCOMPARE(listedCodes(&list), (QStringList{"A02", "A04", "B02"}));
        list.chk_ShowStop->click();
    }

    void largeSelectionDelete()
    {
        resetBase();
        // A recursive query inserts 1200 rows K1 to K1200 in category 3. Ordered by code, ZZZ
        // sorts after every K code and is row 1200.
        QVERIFY(fm_DM->exec(QStringLiteral(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 1200) "
            "INSERT INTO tBase (code,name,py,stop,ccode) SELECT 'K' || i, 'N' || i, 'P', 0, 3 FROM n")));
        addBase(QStringLiteral("ZZZ"), QStringLiteral("keep"), QString(), 0, 3);
        TestPrompter rec;
        Tfm_Dictionary list;
        list.show();
        QCOMPARE(list.qry_List->rowCount(), 1201);
        list.gd_List->selectAll();
        // Every row except ZZZ is selected, so the confirmation names 1200 and only ZZZ remains
        // after the delete.
        list.gd_List->selectionModel()->select(list.qry_List->index(1200, 0),
                                               QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
        list.act_DelExecute();
        QCOMPARE(rec.texts, (QStringList{"请确认是否删除当前选中的［1200］条记录", "删除记录成功!"}));
        QCOMPARE(listedCodes(&list), QStringList{"ZZZ"});
    }

    // ---- rights and the double click -----------------------------------------------------------

    void doubleClick_data()
    {
        QTest::addColumn<QStringList>("rights");
        QTest::addColumn<QString>("code");
        // The rights are inserted as rights rows for the current user. openedMode is the EditMode
        // the dialog opens with, and -1 means no dialog opens.
        QTest::addColumn<int>("openedMode"); // -1: no dialog
        QTest::addColumn<QString>("message");
        QTest::newRow("edit right") << QStringList{"020402"} << "A01" << 2 << "";
        QTest::newRow("built-in refused on double click")
            << QStringList{"020402", "020404"} << "B02" << -1 << "对不起,(B02)内置 是系统内置数据,不能编辑!";
        // With the view right alone, the dialog opens in mode 0, even for the built-in B02 that
        // the edit case refuses.
        QTest::newRow("view right only") << QStringList{"020404"} << "A01" << 0 << "";
        QTest::newRow("view right only, built-in") << QStringList{"020404"} << "B02" << 0 << "";
        QTest::newRow("no right") << QStringList{} << "A01" << -1 << "对不起,您无该项操作权限!";
    }
    void doubleClick()
    {
        QFETCH(QStringList, rights);
        QFETCH(QString, code);
        QFETCH(int, openedMode);
        QFETCH(QString, message);
        seedFilterRows();
        // Turned off so that the rights rows decide; it is set back at the end, and resetBase sets
        // it again too.
        gIsAdmin = false;
        for (const QString &r : rights)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,2,2)"),
                                {gUserCode, r}));
        QMdiArea area;
        auto *list = new Tfm_Dictionary;
        // The list carries the child name, which the dialog takes as its CallerName.
        list->setObjectName(QStringLiteral("fm_Dictionarychild"));
        area.addSubWindow(list);
        area.show();
        list->show();
        TestPrompter rec;
        list->setCurrentRecord(list->qry_List->findRecord(QStringLiteral("code"), code));
        list->gd_ListCellDblClick();
        // The dialog is looked for among the area's children, which checks that it opened inside
        // the area.
        auto *dlg = area.findChild<Tfm_DictionaryEdit *>();
        QCOMPARE(rec.last(), message);
        QCOMPARE(dlg ? dlg->EditMode : -1, openedMode);
        if (dlg) {
            QCOMPARE(dlg->CallerName, QStringLiteral("fm_Dictionarychild"));
            QCOMPARE(dlg->edt_Code->text(), code);
            dlg->close();
        }
        gIsAdmin = true;
    }

    // ---- the edit dialog -----------------------------------------------------------------------

    void editDialogModes()
    {
        resetBase();
        // 09 is inserted first and 03 after it, so the newest entry of category 3 is 03. The code
        // proposed next is 04, not 10, and the category-5 row plays no part.
        addBase(QStringLiteral("09"), QStringLiteral("旧的"), QStringLiteral("JD"), 0, 3);
        const qint64 newest = addBase(QStringLiteral("03"), QStringLiteral("新的"), QStringLiteral("XD"), 0, 3, QStringLiteral("m"));
        addBase(QStringLiteral("77"), QStringLiteral("别类"), QString(), 0, 5);
        QMdiArea area;
        auto *list = new Tfm_Dictionary;
        list->setObjectName(QStringLiteral("fm_Dictionarychild"));
        area.addSubWindow(list);
        area.resize(900, 600);
        area.show();
        list->show();
        QVERIFY(AppWindows::windowList().contains(list));
        TestPrompter rec;

        // Add: code follows the newest entry of the category, not its greatest code.
        list->act_AddExecute();
        QPointer<Tfm_DictionaryEdit> dlg = area.findChild<Tfm_DictionaryEdit *>();
        QVERIFY(dlg);
        QCOMPARE(dlg->EditMode, 1);
        QCOMPARE(dlg->RecordID, qint64(-1));
        QCOMPARE(dlg->CategoryCode, 3);
        // The first tab is titled with the name of the category.
        QCOMPARE(dlg->PageControl1->tabText(0), QStringLiteral("商品品牌"));
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("04"));
        QVERIFY(dlg->btn_Save->isEnabled() && dlg->btn_Continue->isEnabled());
        QCOMPARE(dlg->btn_Save->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(dlg->btn_Continue->text(), QStringLiteral("保存并添加"));
        QCOMPARE(dlg->btn_Exit->text(), QStringLiteral("退出(&X)"));
        // Typing the name fills in the initials, here HS.
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("红色"));
        QCOMPARE(dlg->edt_PY->text(), QStringLiteral("HS"));
        dlg->grab().save(shots + QStringLiteral("/dictionary_edit_add.png"));

        // Save and add: written, dialog stays with the next code.
        dlg->btn_Continue->click();
        QCOMPARE(rec.last(), QStringLiteral("操作成功!"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tBase WHERE code='04' AND name=? AND py='HS' AND ccode=3 AND stop=0"),
                       {QStringLiteral("红色")}),
                 1);
        QCOMPARE(dlg->Modified, 1);
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("05"));
        QCOMPARE(list->qry_List->rowCount(), 2); // not reloaded yet

        // An empty code is refused before anything is written.
        rec.clear();
        dlg->edt_Code->clear();
        EditCases::typeInto(dlg->edt_Code, QStringLiteral(" "));
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"对不起,编码不能为空!"});
        dlg->edt_Code->clear();
        EditCases::typeInto(dlg->edt_Code, QStringLiteral("05"));
        rec.clear();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"对不起,名称不能为空!"});
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("蓝色"));
        dlg->btn_Save->click();
        // The QPointer becomes null once the dialog has been deleted; QTRY waits for the deferred
        // delete to happen.
        QTRY_VERIFY(!dlg); // closed and freed
        QCOMPARE(listedCodes(list), (QStringList{"03", "04", "05", "09"}));
        // After the reload the last row, 09, is the current one.
        QCOMPARE(list->currentText(QStringLiteral("code")), QStringLiteral("09")); // the last row

        // View: nothing can be changed or saved.
        list->locate(QStringLiteral("autoid"), newest);
        list->act_ViewExecute();
        dlg = area.findChild<Tfm_DictionaryEdit *>();
        QVERIFY(dlg);
        QVERIFY(!dlg->btn_Save->isEnabled() && !dlg->btn_Continue->isEnabled());
        QVERIFY(dlg->edt_Name->isReadOnly() && dlg->edt_Code->isReadOnly() && !dlg->chk_Stop->isEnabled());
        QCOMPARE(dlg->edt_Name->text(), QStringLiteral("新的"));
        dlg->btn_Exit->click();
        QTRY_VERIFY(!dlg);

        // Edit: code read-only, save and add off; the list comes back to the same record.
        list->locate(QStringLiteral("autoid"), newest);
        list->act_EditExecute();
        dlg = area.findChild<Tfm_DictionaryEdit *>();
        QVERIFY(dlg);
        QVERIFY(dlg->edt_Code->isReadOnly());
        QVERIFY(!dlg->btn_Continue->isEnabled());
        dlg->edt_Name->selectAll();
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("改过"));
        dlg->btn_Save->click();
        QTRY_VERIFY(!dlg);
        QCOMPARE(list->currentText(QStringLiteral("autoid")), QString::number(newest));
        QCOMPARE(list->currentText(QStringLiteral("name")), QStringLiteral("改过"));
        // The untouched memo keeps its value, and the initials are worked out again from the new
        // name (GG).
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tBase WHERE autoid=? AND memo='m' AND py='GG'"), {newest}), 1);

        // Exit after save-and-add reloads the list once; the modal result is OK.
        list->act_AddExecute();
        dlg = area.findChild<Tfm_DictionaryEdit *>();
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("甲"));
        dlg->btn_Continue->click();
        // After save and add the list still has 4 rows; closing the dialog with Exit reloads it
        // once, giving 5.
        QCOMPARE(list->qry_List->rowCount(), 4);
        dlg->btn_Exit->click();
        QCOMPARE(list->qry_List->rowCount(), 5);

        list->close();
        // Closing the list takes it off the window list.
        QTRY_VERIFY(AppWindows::windowList().isEmpty());
    }

    // A list inside the main window with its modeless edit dialog: the dialog stays in front of
    // the list, a second 添加 brings it forward, and after 保存 the list is the active window again
    // with the saved record current. Minimising and restoring the list, or activating it again,
    // shows it as it was: its show handler does not run a second time.
    void windowsInsideMainWindow()
    {
        resetBase();
        addBase(QStringLiteral("01"), QStringLiteral("甲"), QStringLiteral("J"), 0, 3);
        addBase(QStringLiteral("02"), QStringLiteral("乙"), QStringLiteral("Y"), 0, 3);
        addBase(QStringLiteral("03"), QStringLiteral("丙"), QStringLiteral("B"), 1, 3);
        // The child's stored switch is set to 0 so that the list starts without stopped rows.
        IniFile::write(AppPaths::configFile(), QStringLiteral("ShowStop"), QStringLiteral("fm_Dictionarychild"),
                       QStringLiteral("0"));
        TestPrompter rec;
        QMdiArea area;
        area.resize(900, 600);
        auto *navigate = new QWidget;
        navigate->setObjectName(QStringLiteral("fm_Navigatechild"));
        QMdiSubWindow *navFrame = area.addSubWindow(navigate);
        auto *list = new Tfm_Dictionary;
        list->setObjectName(QStringLiteral("fm_Dictionarychild"));
        QMdiSubWindow *listFrame = area.addSubWindow(list);
        area.show();
        navFrame->showMaximized();
        listFrame->showMaximized();
        area.setActiveSubWindow(listFrame);
        QCOMPARE(listedCodes(list), (QStringList{"01", "02"}));

        // The operator's state: the switch ticked, the second row current.
        list->chk_ShowStop->click();
        QCOMPARE(listedCodes(list), (QStringList{"01", "02", "03"}));
        list->setCurrentRecord(list->qry_List->findRecord(QStringLiteral("code"), QStringLiteral("02")));
        // This row is added straight into the table. The checks below expect it not to be listed,
        // which proves that minimising, restoring and activating the window do not reload the
        // list.
        addBase(QStringLiteral("04"), QStringLiteral("丁"), QStringLiteral("D"), 0, 3); // not listed until a reload
        listFrame->showMinimized();
        listFrame->showNormal();
        listFrame->showMaximized();
        area.setActiveSubWindow(navFrame);
        area.setActiveSubWindow(listFrame);
        list->show();
        QVERIFY(list->chk_ShowStop->isChecked());
        QCOMPARE(listedCodes(list), (QStringList{"01", "02", "03"}));
        QCOMPARE(list->currentText(QStringLiteral("code")), QStringLiteral("02"));

        list->act_AddExecute();
        const auto dialogs = [&area] { return area.findChildren<Tfm_DictionaryEdit *>(); };
        QCOMPARE(dialogs().size(), 1);
        QPointer<Tfm_DictionaryEdit> dlg = dialogs().constFirst();
        // placedFrame gives the sub-window the dialog was placed in.
        QMdiSubWindow *dlgFrame = AppWindows::placedFrame(dlg);
        QVERIFY(dlgFrame);
        QCOMPARE(area.activeSubWindow(), dlgFrame);
        // Later entries in the stacking order lie higher, so a larger index than the list's frame
        // means the frame is in front of it.
        const auto inFront = [&](QMdiSubWindow *frame) {
            const QList<QMdiSubWindow *> order = area.subWindowList(QMdiArea::StackingOrder);
            return order.indexOf(frame) > order.indexOf(listFrame);
        };
        // A click on the list (it becomes the active window) leaves the dialog in front of it.
        area.setActiveSubWindow(listFrame);
        QVERIFY(inFront(dlgFrame));
        QVERIFY(dlgFrame->isVisible());
        // A second 添加 brings the open dialog forward instead of stacking a twin over it.
        list->act_AddExecute();
        QCOMPARE(dialogs().size(), 1);
        QCOMPARE(area.activeSubWindow(), dlgFrame);
        // Editing another record opens a second dialog beside the first, not exactly over it.
        area.setActiveSubWindow(listFrame);
        list->act_EditExecute();
        QCOMPARE(dialogs().size(), 2);
        QMdiSubWindow *editFrame = area.activeSubWindow();
        // The second dialog has a frame of its own, as placedFrame reports, and the next check
        // shows it at a different position.
        QVERIFY(editFrame != dlgFrame && AppWindows::placedFrame(editFrame->widget()) == editFrame);
        QVERIFY(editFrame->pos() != dlgFrame->pos());
        QVERIFY(inFront(editFrame));
        qobject_cast<Tfm_DictionaryEdit *>(editFrame->widget())->btn_Exit->click();
        QTRY_COMPARE(dialogs().size(), 1);

        // 保存: the list reloads, the saved record is current and the list is the active window.
        area.setActiveSubWindow(dlgFrame);
        dlg->edt_Code->setText(QStringLiteral("05"));
        dlg->edt_Name->setText(QStringLiteral("戊"));
        rec.clear();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{QStringLiteral("操作成功!")});
        QTRY_VERIFY(dlg.isNull());
        QTRY_COMPARE(area.activeSubWindow(), listFrame);
        // The save reloads the list, so 04, which was added behind the window's back, now appears
        // together with the saved 05.
        QCOMPARE(listedCodes(list), (QStringList{"01", "02", "03", "04", "05"}));
        QCOMPARE(list->currentText(QStringLiteral("code")), QStringLiteral("05"));
        QVERIFY(listFrame->isMaximized());
    }

    void concurrentChange_data()
    {
        QTest::addColumn<QString>("elsewhere");
        QTest::addColumn<bool>("saved");
        // A change to the name, or a delete, made elsewhere refuses the save. A change to another
        // column does not, and the memo written elsewhere survives the save.
        QTest::newRow("name changed elsewhere") << "UPDATE tBase SET name='别人改的' WHERE autoid=?" << false;
        QTest::newRow("deleted elsewhere") << "DELETE FROM tBase WHERE autoid=?" << false;
        QTest::newRow("other column changed elsewhere") << "UPDATE tBase SET memo='别人的备注' WHERE autoid=?" << true;
    }
    void concurrentChange()
    {
        QFETCH(QString, elsewhere);
        QFETCH(bool, saved);
        resetBase();
        const qint64 id = addBase(QStringLiteral("01"), QStringLiteral("原名"), QStringLiteral("YM"), 0, 3);
        auto *dlg = new Tfm_DictionaryEdit;
        QPointer<Tfm_DictionaryEdit> guard(dlg);
        dlg->EditMode = 2;
        dlg->RecordID = id;
        dlg->show();
        QCOMPARE(dlg->edt_Name->text(), QStringLiteral("原名"));
        QVERIFY(fm_DM->exec(elsewhere, {id}));
        dlg->edt_Name->selectAll();
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("我改的"));
        TestPrompter rec;
        dlg->btn_Save->click();
        if (saved) {
            QCOMPARE(rec.texts, QStringList{"操作成功!"});
            QTRY_VERIFY(!guard);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tBase WHERE name=? AND memo=?"),
                           {QStringLiteral("我改的"), QStringLiteral("别人的备注")}),
                     1);
        } else {
            // The write error is the prefix, then "\r", then the record set's text for a row that
            // was changed elsewhere. The dialog stays open with the typed name, and nothing is
            // written.
            QCOMPARE(rec.texts, QStringList{QStringLiteral("写数据表失败,\r") + TRecordSet::ChangedElsewhereText});
            QVERIFY(guard && guard->isVisible()); // stays open with the typed text
            QCOMPARE(guard->edt_Name->text(), QStringLiteral("我改的"));
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tBase WHERE name=?"), {QStringLiteral("我改的")}), 0);
            guard->close();
        }
    }

    void closeAfterSaveAndAddIsOk()
    {
        resetBase();
        auto *dlg = new Tfm_DictionaryEdit;
        QPointer<Tfm_DictionaryEdit> guard(dlg);
        dlg->EditMode = 1;
        dlg->RecordID = -1;
        dlg->CategoryCode = 23;
        dlg->setModal(true);
        dlg->show();
        // With no entries in category 23 no code is proposed. After A1 is saved, the code proposed
        // next is A2.
        QCOMPARE(dlg->edt_Code->text(), QString()); // a category without entries proposes nothing
        EditCases::typeInto(dlg->edt_Code, QStringLiteral("A1"));
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("现金"));
        TestPrompter rec;
        dlg->btn_Continue->click();
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("A2"));
        int result = -1;
        // Connected before the close so that the finished signal is caught. Closing after a save
        // and add reports Accepted, and the dialog deletes itself.
        connect(dlg, &QDialog::finished, this, [&](int r) { result = r; });
        dlg->close();
        QCOMPARE(result, int(QDialog::Accepted));
        QTRY_VERIFY(!guard);
    }

    // From a picker the dialog is modal (exec'd); saving reloads the picker's list.
    void addFromPicker()
    {
        resetBase();
        Tfm_Dictionary list;
        list.SelectMode = 1;
        list.OpenPicker();
        TestPrompter rec;
        bool wasModal = false;
        // The zero timer fires inside the event loop of the modal dialog that act_AddExecute runs.
        // It checks that the dialog is the active modal widget, saves it, and rejects it if it is
        // still open so that the loop ends.
        QTimer::singleShot(0, this, [&] {
            auto *dlg = list.findChild<Tfm_DictionaryEdit *>();
            if (!dlg)
                return;
            wasModal = dlg->isModal() && QApplication::activeModalWidget() == dlg;
            EditCases::typeInto(dlg->edt_Code, QStringLiteral("01"));
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("乙"));
            dlg->btn_Save->click();
            if (dlg->isVisible())
                dlg->reject(); // never leave the test waiting
        });
        list.act_AddExecute();
        QVERIFY(wasModal);
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        // The save reloaded the picker's list, and the new row is its current one.
        QCOMPARE(list.qry_List->rowCount(), 1);
        QCOMPARE(list.currentText(QStringLiteral("name")), QStringLiteral("乙"));
        list.reject();
    }

    void readFailure()
    {
        resetBase();
        auto *dlg = new Tfm_DictionaryEdit;
        dlg->EditMode = 2;
        dlg->RecordID = -1;
        // Pointing the dataset at a table that does not exist makes the read fail when the dialog
        // shows, which gives the read message and leaves the dataset closed.
        dlg->dst_List->CommandText = QStringLiteral("select * from tNoSuchTable where autoid=?");
        TestPrompter rec;
        dlg->show();
        QCOMPARE(rec.texts, QStringList{"对不起,读取数据表失败!"});
        QVERIFY(!dlg->dst_List->isOpen());
        dlg->edt_Code->setText(QStringLiteral("01")); // the editors take nothing without a record
        dlg->edt_Name->setText(QStringLiteral("x"));
        // With no record open, the save ends in the write failure message.
        dlg->btn_Save->click();
        QVERIFY(rec.last().startsWith(QStringLiteral("写数据表失败,\r")));
        dlg->close();
    }

    // ---- layouts -------------------------------------------------------------------------------

    void layoutRoundTrip()
    {
        resetBase();
        addBase(QStringLiteral("01"), QStringLiteral("甲"), QString(), 0, 3);
        // The list named fm_Dictionarychild and a picker with the default name each keep their own
        // layout file, and both files are removed first.
        const QString childFile = TGirdStorage::filePath(QStringLiteral("fm_Dictionarychildgd_List"));
        const QString pickerFile = TGirdStorage::filePath(QStringLiteral("fm_Dictionarygd_List"));
        QFile::remove(childFile);
        QFile::remove(pickerFile);
        {
            Tfm_Dictionary list;
            list.setObjectName(QStringLiteral("fm_Dictionarychild"));
            list.show();
            // Closing an untouched list writes no file.
            list.close(); // untouched: nothing written
        }
        QVERIFY(!QFile::exists(childFile));
        {
            Tfm_Dictionary list;
            list.setObjectName(QStringLiteral("fm_Dictionarychild"));
            list.show();
            QHeaderView *h = list.gd_List->horizontalHeader();
            // Section 1 (name) is widened to 333, section 4 (memo) is moved to the front, and
            // section 2 (py) is hidden.
            h->resizeSection(1, 333);
            h->moveSection(h->visualIndex(4), 0); // memo first
            h->setSectionHidden(2, true);
            list.close();
        }
        QVERIFY(QFile::exists(childFile));
        QVERIFY(!QFile::exists(pickerFile)); // the picker keeps its own file
        IniFile ini(childFile);
        // One section is written per column; the grid has five columns.
        QCOMPARE(ini.sections().size(), 5);
        const QString s = QStringLiteral("fm_Dictionarychild.gd_List/gd_Listname: TcxGridDBColumn");
        QCOMPARE(ini.readString(s, QStringLiteral("Width")), QStringLiteral("333"));
        // Name's Index is 2 because memo was moved in front of it, and the keys are written in the
        // order Width, Index, Visible.
        QCOMPARE(ini.readString(s, QStringLiteral("Index")), QStringLiteral("2"));
        QCOMPARE(ini.readString(s, QStringLiteral("Visible")), QStringLiteral("True"));
        QCOMPARE(ini.readString(QStringLiteral("fm_Dictionarychild.gd_List/gd_Listpy: TcxGridDBColumn"),
                                QStringLiteral("Visible")),
                 QStringLiteral("False"));
        QCOMPARE(ini.keys(s), (QStringList{"Width", "Index", "Visible"}));

        // Garbage and columns of another version are passed over.
        ini.writeString(QStringLiteral("fm_Dictionarychild.gd_List/gd_Listcode: TcxGridDBColumn"), QStringLiteral("Width"),
                        QStringLiteral("abc"));
        ini.writeString(QStringLiteral("fm_Dictionarychild.gd_List/gd_Listcode: TcxGridDBColumn"), QStringLiteral("Index"),
                        QStringLiteral("-5"));
        ini.writeString(QStringLiteral("fm_Dictionarychild.gd_List/gd_Listgone: TcxGridDBColumn"), QStringLiteral("Width"),
                        QStringLiteral("50"));
        ini.writeString(QStringLiteral("fm_Dictionarychild.gd_List/gd_Listmemo: TcxGridDBColumn"), QStringLiteral("Width"),
                        QStringLiteral("999999"));
        QVERIFY(ini.save());
        {
            Tfm_Dictionary list;
            list.setObjectName(QStringLiteral("fm_Dictionarychild"));
            list.show();
            QHeaderView *h = list.gd_List->horizontalHeader();
            QCOMPARE(h->count(), 5);
            QCOMPARE(h->sectionSize(1), 333);
            QCOMPARE(h->visualIndex(4), 0);
            QVERIFY(h->isSectionHidden(2));
            // Code keeps its designed 100 and memo its designed 240; the saved layout loads
            // without counting as a change.
            QCOMPARE(h->sectionSize(0), 100); // designed width kept
            QCOMPARE(h->sectionSize(4), 240);
            QVERIFY(!list.layoutChanged());
            list.close();
        }
        // Picker name: separate file.
        {
            // The picker has the default name, so it does not read the child file: py is visible
            // there. Resizing it and rejecting writes the picker's own file.
            Tfm_Dictionary list;
            list.SelectMode = 1;
            list.OpenPicker();
            QVERIFY(!list.gd_List->horizontalHeader()->isSectionHidden(2));
            list.gd_List->horizontalHeader()->resizeSection(0, 120);
            list.reject();
        }
        QVERIFY(QFile::exists(pickerFile));
    }

    // ---- keys, reloads and lost records -----------------------------------------------------------

    // Enter in a picker takes the row the user is on, whichever cell of it has the focus.
    void pickEnterKeepsRow_data()
    {
        QTest::addColumn<int>("column");
        // One row for each of the five columns, so Return is tried with each cell of A03 focused.
        for (int c = 0; c < 5; ++c)
            QTest::newRow(qPrintable(QStringLiteral("column %1").arg(c))) << c;
    }
    void pickEnterKeepsRow()
    {
        QFETCH(int, column);
        seedFilterRows();
        Tfm_Dictionary list;
        list.SelectMode = 1;
        list.OpenPicker();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        const int row = list.qry_List->rowOfRecord(list.qry_List->findRecord(QStringLiteral("code"), QStringLiteral("A03")));
        list.gd_List->setCurrentIndex(list.qry_List->index(row, column));
        list.gd_List->setFocus();
        QTest::keyClick(list.gd_List, Qt::Key_Return);
        QVERIFY(!list.isVisible());
        QCOMPARE(list.result(), int(QDialog::Accepted));
        QCOMPARE(list.currentText(QStringLiteral("code")), QStringLiteral("A03"));
    }

    // Enter in the search box reloads the list once.
    void searchEnterLoadsOnce()
    {
        seedFilterRows();
        // Overrides LoadList to count the calls. Showing the window loads once, and Return in the
        // search box must load exactly once more.
        struct Counting : Tfm_Dictionary
        {
            int loads = 0;
            void LoadList() override
            {
                ++loads;
                Tfm_Dictionary::LoadList();
            }
        } list;
        list.show();
        list.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&list));
        QCOMPARE(list.loads, 1);
        list.edt_Value->setFocus();
        list.edt_Value->setText(QStringLiteral("棉"));
        QTest::keyClick(list.edt_Value, Qt::Key_Return);
        QCOMPARE(list.loads, 2);
        QCOMPARE(listedCodes(&list), (QStringList{"A02", "A03"}));
        list.close();
    }

    // A reload keeps the columns as the user left them.
    void reloadKeepsColumns()
    {
        seedFilterRows();
        Tfm_Dictionary list;
        list.show();
        QHeaderView *h = list.gd_List->horizontalHeader();
        h->resizeSection(1, 277);
        h->moveSection(h->visualIndex(4), 0);
        // The refresh keeps the width and order the user set, which counts as a changed layout.
        list.act_RefreshExecute();
        QCOMPARE(h->sectionSize(1), 277);
        QCOMPARE(h->visualIndex(4), 0);
        QVERIFY(list.layoutChanged());
        // Renamed before closing so that the changed layout is written to a throwaway file, which
        // is then removed, and the picker's file stays as it was.
        list.setObjectName(QStringLiteral("fm_DictionaryReload"));
        list.close();
        QFile::remove(TGirdStorage::filePath(QStringLiteral("fm_DictionaryReloadgd_List")));
    }

    // A blocked delete leaves the user's selection as it was.
    void blockedDeleteKeepsSelection()
    {
        seedFilterRows();
        TestPrompter rec;
        Tfm_Dictionary list;
        list.show();
        auto rec_ = [&](const char *code) { return list.qry_List->findRecord(QStringLiteral("code"), QLatin1String(code)); };
        const QList<int> chosen{rec_("A02"), rec_("B02"), rec_("A04")};
        list.selectRecords(chosen);
        list.act_DelExecute();
        QCOMPARE(rec.texts, QStringList{"对不起,(B02)内置 是系统内置数据,不能删除!"});
        QList<int> selected = list.selectedRecords();
        std::sort(selected.begin(), selected.end());
        QList<int> expected = chosen;
        std::sort(expected.begin(), expected.end());
        QCOMPARE(selected, expected);
        // The row that blocked the delete, B02, becomes the current one, and the selection itself
        // is kept.
        QCOMPARE(list.currentText(QStringLiteral("code")), QStringLiteral("B02"));
    }

    // Editing a record that is no longer there saves nothing and says so.
    void editMissingRecord_data()
    {
        QTest::addColumn<bool>("goneBeforeOpen");
        QTest::newRow("gone before the dialog opened") << true;
        QTest::newRow("gone while the dialog was open, nothing typed") << false;
    }
    void editMissingRecord()
    {
        QFETCH(bool, goneBeforeOpen);
        resetBase();
        const qint64 id = addBase(QStringLiteral("01"), QStringLiteral("原名"), QStringLiteral("YM"), 0, 3);
        if (goneBeforeOpen)
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tBase WHERE autoid=?"), {id}));
        auto *dlg = new Tfm_DictionaryEdit;
        QPointer<Tfm_DictionaryEdit> guard(dlg);
        dlg->EditMode = 2;
        dlg->RecordID = id;
        dlg->show();
        TestPrompter rec;
        // With the record gone before the dialog opened, the editors stay empty and take no
        // typing, so the save stops at the empty code check.
        if (goneBeforeOpen) {
            // Nothing to edit: the editors stay empty and take no input.
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("新名"));
            QCOMPARE(dlg->edt_Name->text(), QString());
            dlg->btn_Save->click();
            QCOMPARE(rec.texts, QStringList{"对不起,编码不能为空!"});
            rec.clear();
            // The qualified call runs the base class's save directly and skips the dialog's own
            // checks. It reaches the write, which then reports that the row was changed elsewhere.
            dlg->Tfm_BaseSingleEdit::btn_ContinueClick(dlg->btn_Save); // the base's save on its own
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tBase WHERE autoid=?"), {id}));
            dlg->btn_Save->click();
        }
        QCOMPARE(rec.texts, QStringList{QStringLiteral("写数据表失败,\r") + TRecordSet::ChangedElsewhereText});
        QVERIFY(guard && guard->isVisible());
        // The failed save inserts nothing in place of the row that is gone.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tBase")), 0);
        guard->close();
    }

    // ---- registration and placement ------------------------------------------------------------

    void registry()
    {
        // The windows must be registered before WindowRegistry::create can build them by name.
        registerMasterDataWindows();
        for (const char *name : {"fm_Dictionary", "fm_Dept", "fm_ProductClass", "fm_UnitClass"}) {
            // Each name builds a widget carrying that object name and based on TBaseListCore; the
            // unique_ptr deletes it at the end of each pass.
            std::unique_ptr<QWidget> w(WindowRegistry::create(QLatin1String(name)));
            QVERIFY2(w, name);
            QCOMPARE(w->objectName(), QLatin1String(name));
            QVERIFY(qobject_cast<TBaseListCore *>(w.get()));
        }
        std::unique_ptr<QWidget> d(WindowRegistry::create(QStringLiteral("fm_Dept")));
        QVERIFY(qobject_cast<Tfm_Dept *>(d.get()));
    }

    // The edit dialog of a maximized list opens beside it, not maximized, and stays off the window list.
    void editDialogBesideMaximizedList()
    {
        seedFilterRows();
        // The saved layout file is removed so that an earlier layout cannot change the size of the
        // list.
        QFile::remove(TGirdStorage::filePath(QStringLiteral("fm_Dictionarychildgd_List")));
        QMdiArea area;
        auto *list = new Tfm_Dictionary;
        list->setObjectName(QStringLiteral("fm_Dictionarychild"));
        area.addSubWindow(list)->showMaximized();
        area.resize(1000, 520);
        area.show();
        // The switch is clicked once here and once after the checks, so the stored setting ends as
        // it started.
        list->chk_ShowStop->click();
        TestPrompter rec;
        list->locate(QStringLiteral("code"), QStringLiteral("A01"));
        list->act_EditExecute();
        auto *dlg = area.findChild<Tfm_DictionaryEdit *>();
        QVERIFY(dlg);
        // The dialog of a maximized list opens unmaximized beside it, the list stays maximized,
        // and the dialog does not appear on the window list.
        QVERIFY(!dlg->mdiSubWindow()->isMaximized());
        QVERIFY(list->mdiSubWindow()->isMaximized());
        QVERIFY(!AppWindows::windowList().contains(dlg));
        dlg->close();
        list->chk_ShowStop->click();
    }
};

QTEST_MAIN(tst_lists)
#include "tst_lists.moc"
