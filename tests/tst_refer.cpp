// The lookup picker: typed text resolved against code, name and initials, the list windows opened
// as modal pickers (answered through the test prompter), and what each kind hands back.
#include "BaseSingle.h"
#include "Dictionary.h"
#include "EmployeeEdit.h"
#include "Global.h"
#include "MasterDataWindows.h"
#include "ProductEdit.h"
#include "Refer.h"
#include "ReferBox.h"
#include "TestDb.h"
#include "UnitsEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
// Adds one node of a class tree and returns what insert gives back, which the tests keep as the
// node's autoid and later pass as a pid or a key column. The tree id is written to both id and
// code, and stop defaults to 0 so the node is active.
qint64 addNode(const QString &table, const QString &id, const QString &name, const QString &py, qint64 pid,
               int stop = 0)
{
    // Only the table name is formatted into the SQL; every value is bound. Code equal to the tree
    // id is why selecting a product class gives back Code "001".
    return insert(QStringLiteral("INSERT INTO %1 (id,code,name,py,pid,stop) VALUES (?,?,?,?,?,?)").arg(table),
                  {id, id, name, py, pid, stop});
}

// Employees get no department here. seed passes stop 1 only for X09, the record that lookups and
// mode-1 pickers must not return.
qint64 addEmployee(const QString &code, const QString &name, const QString &py, int stop = 0)
{
    return insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,stop) VALUES (?,?,?,?)"),
                  {code, name, py, stop});
}

// ccode is the dictionary category. seed puts B01 and B02 in category 22 and B03 in category 3, so
// B03's name (the same as B01's) only shows whether the category filter holds.
qint64 addBase(const QString &code, const QString &name, const QString &py, int stop, int ccode)
{
    return insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,?,?)"),
                  {code, name, py, stop, ccode});
}

// Types into a box as the keyboard does and leaves it.
void retype(QLineEdit *box, const QString &text)
{
    // Selecting all and pressing Backspace empties the box through the widget's own key handling,
    // so an empty text still clears an entry, as the "cleared" rows need.
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    for (const QChar c : text) {
        // Each character goes as a key press that carries only its text under Key_unknown, which
        // lets characters with no Qt key code, such as Chinese, be inserted like typed ones.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
    }
    // Focus never leaves the box in the test, so the signal that ends an edit is emitted directly;
    // a lookup starts from this signal.
    emit box->editingFinished();
}

// The edit dialogs whose box takes a tree entry through the reference box: the table, the record
// edited, its key column, the box, the list it picks from and the entry it starts on.
struct BoxDialog
{
    // table and code name the edited record; keyColumn is where it stores the tree entry's autoid;
    // box is the line edit's object name; list is the object name the picker window must have;
    // start is the name the box shows for entry "002".
    const char *table, *code, *keyColumn, *box, *list, *start;
    // The factory hands each dialog back as its common base, so one constant table covers all
    // three kinds.
    TBaseEditCore *(*create)();
};

// The order matters. Its index is the dialog number that seedBoxes uses to choose the tree (0
// departments, 1 partner classes, 2 product classes) and that referBox_data uses to order its
// rows.
const BoxDialog BoxDialogs[] = {
    {"tEmployee", "E03", "deptid", "edt_Deptname", "fm_Dept", "财务部",
     [] { return static_cast<TBaseEditCore *>(new Tfm_EmployeeEdit); }},
    {"tUnit", "D03", "typeid", "edt_Typename", "fm_UnitClass", "供应商",
     [] { return static_cast<TBaseEditCore *>(new Tfm_UnitsEdit); }},
    {"tProduct", "P03", "typeid", "edt_Typename", "fm_ProductClass", "零食",
     [] { return static_cast<TBaseEditCore *>(new Tfm_ProductEdit); }},
};

// What the prompter saw of the picker and how it answered.
struct Pick
{
    // Counts how often the prompter was asked to show a picker in one test row; init resets it.
    int calls = 0;
    QString objectName;
    // Stays -1 when no picker opened, so a row can tell a picker in mode 0 from none at all.
    int selectMode = -1;
    bool modal = false;
    bool switchHidden = false;
    // Only the dictionary list sets this, so its true default is never checked for other kinds.
    bool categoryEnabled = true;
    QString category;
    QStringList listed; // codes, in record order
    QString choose;     // code of the row to confirm; empty cancels
    // Returns a negative number to report that the picker was left without a pick; otherwise the
    // dialog's own result counts.
    std::function<int(TBaseListCore *list)> drive; // the operator's keys and clicks, in place of choose
};

// The codes a list window holds, in record order.
QStringList listedCodes(const TBaseListCore *list)
{
    // Reads the window's loaded result set by row, so the order is the query's and not the view's
    // sorting.
    QStringList out;
    for (int r = 0; r < list->listCount(); ++r)
        out << list->listResult().text(r, QStringLiteral("code"));
    return out;
}

// The grid of a flat list (gd_List) or the tree of a tree list (gd_list).
QAbstractItemView *listView(QWidget *list)
{
    // Flat lists name their grid gd_List and tree lists name theirs gd_list; the grid is tried
    // first.
    auto *view = list->findChild<QAbstractItemView *>(QStringLiteral("gd_List"));
    return view ? view : list->findChild<QAbstractItemView *>(QStringLiteral("gd_list"));
}

// The cell of a view that shows text (a code or a name), at any depth; invalid when none does.
QModelIndex cellShowing(QAbstractItemView *view, const QString &text)
{
    // Searches one column at a time from row 0. MatchRecursive reaches child rows, such as
    // "001001" under "001", and a hit count of 1 stops at the first match, so the leftmost column
    // holding the text wins.
    const QAbstractItemModel *m = view->model();
    for (int c = 0; c < m->columnCount(); ++c) {
        const QModelIndexList found =
            m->match(m->index(0, c), Qt::DisplayRole, text, 1, Qt::MatchExactly | Qt::MatchRecursive);
        if (!found.isEmpty())
            return found.first();
    }
    return {};
}

// Compares row and parent but not column, so the highlight counts as on the row whichever cell of
// that row is current.
bool onRowOf(QAbstractItemView *view, const QModelIndex &cell)
{
    const QModelIndex at = view->currentIndex();
    return at.isValid() && at.row() == cell.row() && at.parent() == cell.parent();
}

// scrollTo comes first so visualRect gives an on-screen rectangle. The click lands at its centre
// in viewport coordinates, where item views take mouse events.
void clickCell(QAbstractItemView *view, const QModelIndex &cell, bool twice = false)
{
    view->scrollTo(cell);
    const QPoint at = view->visualRect(cell).center();
    if (twice)
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
    else
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
}
}

class tst_refer : public QObject
{
    Q_OBJECT
private:
    // Started once for the whole run and deleted in cleanupTestCase after the prompter.
    TestDb *db = nullptr;
    // Its onPick handler stands in for the operator of every modal picker the code under test
    // opens.
    TestPrompter *prompt = nullptr;
    // seed keys plain codes and the tree ids of tDepartment, with pc and uc before class ids of
    // the other trees; seedPickRows keys class ids after their table name instead.
    QHash<QString, qint64> ids; // code -> autoid
    // Filled by the onPick handler and read by the test after the call under test returns; init
    // resets it for each row.
    Pick pick;

    // The tree of the dialog's kind and its record on the entry "002"; tree id -> autoid.
    QHash<QString, qint64> seedBoxes(int dialog)
    {
        // The record tables are cleared along with the trees, so the one record inserted below is
        // the only one with its code.
        for (const char *t : {"tDepartment", "tProductClass", "tUnitClass", "tEmployee", "tUnit", "tProduct"})
            fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t)));
        // Triples of tree id, name and initials. A child always follows its parent, so the
        // parent's autoid is already in out when the child is added.
        const QStringList trees[] = {
            {"001", "销售部", "XSB", "001001", "销售一组", "XSYZ", "002", "财务部", "CWB", "003", "停用部", "TYB"},
            {"001", "客户", "KH", "001001", "零售客户", "LSKH", "002", "供应商", "GYS", "003", "停用分类", "TYFL"},
            {"001", "饮料", "YL", "001001", "果汁", "GZ", "002", "零食", "LS", "003", "饮具", "YJ", "004", "停用类", "TYL"},
        };
        // Must follow the order of BoxDialogs, since the same index picks the dialog.
        const QString table = QLatin1String(dialog == 0 ? "tDepartment" : dialog == 1 ? "tUnitClass" : "tProductClass");
        const QStringList &t = trees[dialog];
        QHash<QString, qint64> out;
        for (int i = 0; i < t.size(); i += 3) {
            const QString id = t[i];
            // A six-character id hangs under its first three characters: "001001" gets out["001"]
            // as pid, and three-character ids get 0 as top-level nodes.
            const qint64 parent = id.size() > 3 ? out.value(id.left(3)) : 0;
            // The name decides the stop flag, so 停用部, 停用分类 and 停用类 are the only stopped entries.
            const bool stopped = t[i + 1].startsWith(QStringLiteral("停用"));
            out[id] = addNode(table, id, t[i + 1], t[i + 2], parent, stopped ? 1 : 0);
        }
        const BoxDialog &kind = BoxDialogs[dialog];
        const QString extra = dialog == 1 ? QStringLiteral(",Prop") : QString();
        // For dialog 1 this builds "INSERT INTO tUnit (code,name,py,stop,typeid,Prop) VALUES
        // (?,?,'',0,?,'客户')". The other two kinds leave %3 and %4 empty. The key column gets the
        // autoid of entry "002", which is the start every referBox row compares against.
        insert(QStringLiteral("INSERT INTO %1 (code,name,py,stop,%2%3) VALUES (?,?,'',0,?%4)")
                   .arg(QLatin1String(kind.table), QLatin1String(kind.keyColumn), extra,
                        dialog == 1 ? QStringLiteral(",'客户'") : QString()),
               {QLatin1String(kind.code), QStringLiteral("记录"), out.value(QStringLiteral("002"))});
        return out;
    }

    // The data behind lookup, select and the other fixed-row tests. 张三 and 张四 both start with 张 so
    // that text has several matches, O'Neil puts a quote in the typed text, and X09 and 003 are
    // stopped.
    void seed()
    {
        // QVERIFY here only leaves seed on a failed delete, and the calling test then fails on its
        // own checks.
        for (const char *t : {"tDepartment", "tProductClass", "tUnitClass", "tEmployee", "tBase"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        ids.clear();
        ids[QStringLiteral("001")] = addNode(QStringLiteral("tDepartment"), QStringLiteral("001"), QStringLiteral("销售部"), QStringLiteral("XSB"), 0);
        ids[QStringLiteral("001001")] = addNode(QStringLiteral("tDepartment"), QStringLiteral("001001"), QStringLiteral("销售一组"), QStringLiteral("XSYZ"), ids[QStringLiteral("001")]);
        ids[QStringLiteral("002")] = addNode(QStringLiteral("tDepartment"), QStringLiteral("002"), QStringLiteral("财务部"), QStringLiteral("CWB"), 0);
        ids[QStringLiteral("003")] = addNode(QStringLiteral("tDepartment"), QStringLiteral("003"), QStringLiteral("停用部"), QStringLiteral("TYB"), 0, 1);
        ids[QStringLiteral("pc001")] = addNode(QStringLiteral("tProductClass"), QStringLiteral("001"), QStringLiteral("饮料"), QStringLiteral("YL"), 0);
        ids[QStringLiteral("uc001")] = addNode(QStringLiteral("tUnitClass"), QStringLiteral("001"), QStringLiteral("客户"), QStringLiteral("KH"), 0);
        ids[QStringLiteral("E01")] = addEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QStringLiteral("ZS"));
        ids[QStringLiteral("E02")] = addEmployee(QStringLiteral("E02"), QStringLiteral("O'Neil"), QStringLiteral("ON"));
        ids[QStringLiteral("E03")] = addEmployee(QStringLiteral("E03"), QStringLiteral("张四"), QStringLiteral("ZS4"));
        ids[QStringLiteral("X09")] = addEmployee(QStringLiteral("X09"), QStringLiteral("离职"), QStringLiteral("LZ"), 1);
        // B02 carries stop 2, and the test expects lookups and mode-1 pickers to return it all the
        // same.
        ids[QStringLiteral("B01")] = addBase(QStringLiteral("B01"), QStringLiteral("大号"), QStringLiteral("DH"), 0, 22);
        ids[QStringLiteral("B02")] = addBase(QStringLiteral("B02"), QStringLiteral("内置型号"), QStringLiteral("NZXH"), 2, 22);
        ids[QStringLiteral("B03")] = addBase(QStringLiteral("B03"), QStringLiteral("大号"), QStringLiteral("DH"), 0, 3);
    }

private slots:
    void initTestCase()
    {
        // The test database must be up before any window queries it; QVERIFY aborts the whole run
        // otherwise.
        QVERIFY((db = TestDb::started()));
        // Registers the list windows by form name, so LookupByText, SelectFromList and TReferBox
        // can open them.
        registerMasterDataWindows();
        gIsAdmin = true;
        gUserCode = QStringLiteral("U1");
        prompt = new TestPrompter;
        // Runs in place of the modal exec of a picker. It notes what the window showed before any
        // answer, then lets the row's drive act on it or confirms the row whose code is
        // pick.choose.
        prompt->onPick = [this](QDialog *w) {
            auto *list = qobject_cast<TBaseListCore *>(w);
            ++pick.calls;
            pick.objectName = w->objectName();
            pick.selectMode = list->SelectMode;
            // A window only counts as modal when it is also visible at the moment the prompter is
            // reached.
            pick.modal = list->isModal() && list->isVisible();
            pick.switchHidden = list->chk_ShowStop->isHidden();
            if (auto *dict = qobject_cast<Tfm_Dictionary *>(w)) {
                pick.categoryEnabled = dict->cmb_Type->isEnabled();
                pick.category = dict->cmb_Type->currentText();
            }
            pick.listed = listedCodes(list);
            if (pick.drive) {
                const int result = pick.drive(list);
                // A drive that returns without closing the window gets it rejected, so no picker
                // stays open after the call.
                if (list->isVisible())
                    list->reject();
                // A negative drive result reports Rejected even if the dialog was accepted
                // meanwhile.
                return result < 0 ? int(QDialog::Rejected) : list->result();
            }
            return TestPrompter::chooseRecord(w, QStringLiteral("code"), pick.choose);
        };
    }
    void cleanupTestCase()
    {
        delete prompt;
        delete db;
    }
    void init()
    {
        // A fresh Pick per row keeps one row's choose and drive from answering the next row's
        // picker.
        pick = Pick();
    }

    // ---- typed text ----------------------------------------------------------------------------

    void lookup_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("choose");   // the picker's answer, when one opens
        // 1 for found or picked; 2 for failure or cancel, as the rows expect.
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("idOf");     // code of the expected record; "" for ID "0"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("pickerOpened");

        // Blank text gives result 1 with ID "0" and empty Name and Code, as the later checks show;
        // with an unknown kind it still gives 1, but any text for an unknown kind gives 2.
        QTest::newRow("blank text") << "fm_Employee" << "   " << "" << "" << 1 << "" << "" << "" << false;
        QTest::newRow("blank, unknown kind") << "fm_Nothing" << "" << "" << "" << 1 << "" << "" << "" << false;
        QTest::newRow("text, unknown kind") << "fm_Nothing" << "张" << "" << "" << 2 << "" << "" << "" << false;
        // Code and initials match after trimming and without regard to case. Only employee rows
        // expect a Code back.
        QTest::newRow("employee by code") << "fm_Employee" << " e01 " << "" << "" << 1 << "E01" << "张三" << "E01" << false;
        QTest::newRow("employee by initials") << "FM_EMPLOYEE" << "zs4" << "" << "" << 1 << "E03" << "张四" << "E03" << false;
        QTest::newRow("employee with a quote") << "fm_Employee" << "O'N" << "" << "" << 1 << "E02" << "O'Neil" << "E02" << false;
        // Several employees match 张, and with no picker allowed the typed text is kept as Name
        // with ID "0".
        QTest::newRow("employee, several kept") << "fm_Employee" << "张" << "" << "" << 1 << "" << "张" << "" << false;
        QTest::newRow("employee, stopped not found") << "fm_Employee" << "离职" << "" << "" << 1 << "" << "离职" << "" << false;
        QTest::newRow("dictionary, category 22") << "fm_Dictionary" << "大号" << "22" << "" << 1 << "B01" << "大号" << "" << false;
        QTest::newRow("dictionary, built-in found") << "fm_Dictionary" << "NZ" << "22" << "" << 1 << "B02" << "内置型号" << "" << false;
        // A category filter that is not a number gives 2 rather than a lookup.
        QTest::newRow("dictionary, bad category") << "fm_Dictionary" << "大号" << "x" << "" << 2 << "" << "" << "" << false;
        QTest::newRow("dept, one match") << "fm_Dept" << "财务" << "" << "" << 1 << "002" << "财务部" << "" << false;
        QTest::newRow("dept, several: picked") << "fm_Dept" << "销售" << "" << "001001" << 1 << "001001" << "销售一组" << "" << true;
        // 停用 matches only the stopped department, so the picker opens and an empty choose cancels
        // it, which gives 2.
        QTest::newRow("dept, none: cancelled") << "fm_Dept" << "停用" << "" << "" << 2 << "" << "" << "" << true;
        QTest::newRow("product class") << "fm_ProductClass" << "YL" << "" << "" << 1 << "pc001" << "饮料" << "" << false;
        // 无 matches nothing, so the picker opens and the pick of 001 is returned as the found
        // class.
        QTest::newRow("partner class, none: picked") << "fm_UnitClass" << "无" << "" << "001" << 1 << "uc001" << "客户" << "" << true;
    }
    void lookup()
    {
        QFETCH(QString, form);
        QFETCH(QString, text);
        QFETCH(QString, filter);
        QFETCH(QString, choose);
        QFETCH(int, result);
        QFETCH(QString, idOf);
        QFETCH(QString, name);
        QFETCH(QString, code);
        QFETCH(bool, pickerOpened);
        seed();
        pick.choose = choose;
        // rec collects the message texts shown while it lives; lookups are expected to show none.
        TestPrompter rec;
        TRefer refer;
        // The fourth argument is 1 exactly in the rows that expect a picker, and 0 keeps the
        // lookup from opening one.
        QCOMPARE(refer.LookupByText(form, text, filter, pickerOpened ? 1 : 0, QString()), result);
        QCOMPARE(pick.calls, pickerOpened ? 1 : 0);
        QVERIFY(rec.texts.isEmpty());
        if (pickerOpened) {
            QCOMPARE(pick.objectName, form);
            QCOMPARE(pick.selectMode, 1);
            QVERIFY(pick.modal);
            // The picker lists active departments only, so the stopped 003 never appears.
            QVERIFY(!pick.listed.contains(QStringLiteral("003"))); // active departments only
            // The window stays held by the TRefer after the pick until FreeListForm releases it.
            QVERIFY(refer.ListForm);
        } else {
            QVERIFY(!refer.ListForm);
        }
        if (result == 1) {
            // ID is the autoid as decimal text, or "0" when the row expects no record.
            QCOMPARE(refer.ID, idOf.isEmpty() ? QStringLiteral("0") : QString::number(ids.value(idOf)));
            QCOMPARE(refer.Name, name);
            QCOMPARE(refer.Code, code);
            QVERIFY(refer.TypeName.isEmpty());
        }
        refer.FreeListForm();
        QVERIFY(!refer.ListForm);
    }

    // ---- the reference box of the edit dialogs ----------------------------------------------------

    // Typed text with one match, several (the picker), none, a cancel, a clear, the button; every
    // dialog's record starts on the tree entry "002".
    void referBox_data()
    {
        QTest::addColumn<int>("dialog");      // index into BoxDialogs
        QTest::addColumn<QString>("typed");   // "<button>" presses the box's button
        QTest::addColumn<QString>("choose");  // the picker's answer
        QTest::addColumn<int>("pickerCalls");
        QTest::addColumn<QString>("shown");
        // The stored key is the autoid of this tree id, or 0 when the box is cleared.
        QTest::addColumn<QString>("storedOf"); // tree id of the stored entry; "" for 0
        struct Row
        {
            const char *row, *typed, *choose;
            int calls;
            const char *shown, *storedOf;
        };
        // Departments have no row for text that matches nothing; the partner class rows show that
        // such text opens the picker and a cancel keeps the start.
        const QList<Row> employee{
            {"one match", "一组", "", 0, "销售一组", "001001"},
            {"several: picked", "销售", "001001", 1, "销售一组", "001001"},
            {"several: cancelled, unchanged", "销售", "", 1, "财务部", "002"},
            {"cleared", "", "", 0, "", ""},
            {"button: picked", "<button>", "001", 1, "销售部", "001"},
            {"button: cancelled", "<button>", "", 1, "财务部", "002"},
        };
        const QList<Row> partner{
            {"one match", "零售", "", 0, "零售客户", "001001"},
            {"several: picked", "客户", "001001", 1, "零售客户", "001001"},
            {"several: cancelled, unchanged", "客户", "", 1, "供应商", "002"},
            {"none: picker, cancelled", "不存在", "", 1, "供应商", "002"},
            {"stopped entry not found", "停用", "", 1, "供应商", "002"},
            {"cleared", "", "", 0, "", ""},
            {"button: picked", "<button>", "001", 1, "客户", "001"},
            {"button: cancelled", "<button>", "", 1, "供应商", "002"},
        };
        const QList<Row> product{
            {"one match", "果", "", 0, "果汁", "001001"},
            {"by initials", "ls", "", 0, "零食", "002"},
            {"several: picked", "饮", "003", 1, "饮具", "003"},
            {"several: cancelled, unchanged", "饮", "", 1, "零食", "002"},
            {"cleared", "", "", 0, "", ""},
            {"button: picked", "<button>", "001", 1, "饮料", "001"},
            {"button: cancelled", "<button>", "", 1, "零食", "002"},
        };
        const QList<Row> *kinds[] = {&employee, &partner, &product};
        const char *names[] = {"employee department", "partner class", "product class"};
        // Row names join the kind and the row, as in "employee department, one match".
        for (int dialog = 0; dialog < 3; ++dialog)
            for (const Row &r : *kinds[dialog])
                QTest::addRow("%s, %s", names[dialog], r.row)
                    << dialog << QString::fromUtf8(r.typed) << QString::fromUtf8(r.choose) << r.calls
                    << QString::fromUtf8(r.shown) << QString::fromUtf8(r.storedOf);
    }
    void referBox()
    {
        QFETCH(int, dialog);
        QFETCH(QString, typed);
        QFETCH(QString, choose);
        QFETCH(int, pickerCalls);
        QFETCH(QString, shown);
        QFETCH(QString, storedOf);
        const BoxDialog &kind = BoxDialogs[dialog];
        const QHash<QString, qint64> tree = seedBoxes(dialog);
        // Reads back the record's key column before and after the save, to see what the box handed
        // to the record.
        const QString selectKey =
            QStringLiteral("SELECT autoid,%1 FROM %2 WHERE code=?").arg(QLatin1String(kind.keyColumn), QLatin1String(kind.table));
        const DbResult before = fm_DM->query(selectKey, {QLatin1String(kind.code)});
        // Exactly one record must carry the code, or the stored key read later could be another
        // record's.
        QVERIFY(before.ok && before.size() == 1);
        pick.choose = choose;
        TestPrompter rec;
        QPointer<TBaseEditCore> dlg = kind.create();
        // Opens the seeded record for editing, so the box starts on the name of entry "002".
        dlg->EditMode = 2;
        dlg->RecordID = before.integer(0, QStringLiteral("autoid"));
        dlg->show();
        auto *box = dlg->findChild<QLineEdit *>(QLatin1String(kind.box));
        QVERIFY(box);
        QCOMPARE(box->text(), QString::fromUtf8(kind.start));
        if (typed == QLatin1String("<button>"))
            dlg->findChild<QAction *>(QLatin1String(kind.box) + QStringLiteral("Button"))->trigger();
        else
            retype(box, typed);
        QCOMPARE(pick.calls, pickerCalls);
        if (pickerCalls)
            QCOMPARE(pick.objectName, QLatin1String(kind.list));
        QCOMPARE(box->text(), shown);
        // Saving must succeed with only the success message, whatever the box did before.
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        const DbResult after = fm_DM->query(selectKey, {QLatin1String(kind.code)});
        // An empty storedOf means the cleared box stored 0.
        QCOMPARE(after.integer(0, QLatin1String(kind.keyColumn)), storedOf.isEmpty() ? 0 : tree.value(storedOf));
        // The dialog goes away on its own after a successful save; the QPointer becomes null once
        // it is deleted, and QTRY_VERIFY waits for that.
        QTRY_VERIFY(!dlg);
    }

    // The lookup box on a form of its own (no edit dialog): what reaches the form from typed text,
    // the button (only while the form lets it pick) and a picker that is cancelled.
    void lookupBoxOnAnyForm_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("typed");  // "<button>" presses the box's button
        QTest::addColumn<bool>("canPick");
        QTest::addColumn<QString>("choose"); // the picker's answer; empty cancels
        QTest::addColumn<int>("pickerCalls");
        QTest::addColumn<QString>("reached"); // what the form was handed
        // "found" means Found ran; an ID of "0" adds "0 " before the name, so several employees
        // matching 张 report the typed text kept.
        QTest::newRow("code") << "fm_Employee" << "e01" << true << "" << 0 << "found 张三";
        QTest::newRow("several: free text") << "fm_Employee" << "张" << true << "" << 0 << "found 0 张";
        QTest::newRow("button") << "fm_Employee" << "<button>" << true << "E03" << 1 << "picked 张四";
        QTest::newRow("button: cancelled") << "fm_Employee" << "<button>" << true << "" << 1 << "";
        // With CanPick false the button opens no picker and nothing reaches the form.
        QTest::newRow("button: not now") << "fm_Employee" << "<button>" << false << "E03" << 0 << "";
        QTest::newRow("tree: picked") << "fm_Dept" << "销售" << true << "001001" << 1 << "found 销售一组";
        // Tree kinds open the picker when nothing matches; a cancel then reports the text through
        // Missed.
        QTest::newRow("tree: none") << "fm_Dept" << "不存在" << true << "" << 1 << "missed 不存在";
    }
    void lookupBoxOnAnyForm()
    {
        QFETCH(QString, form);
        QFETCH(QString, typed);
        QFETCH(bool, canPick);
        QFETCH(QString, choose);
        QFETCH(int, pickerCalls);
        QFETCH(QString, reached);
        seed();
        pick.choose = choose;
        QWidget window;
        auto *box = new QLineEdit(&window);
        // The button is added before attach so the lookup can listen to it.
        QAction *button = TReferBox::addPickerButton(box, "boxButton");
        TReferBox lookup(form);
        lookup.attach(box, button);
        QStringList seen;
        // Asked each time the button is used, so a form can refuse a pick for the moment.
        lookup.CanPick = [canPick] { return canPick; };
        lookup.Picked = [&seen](const TReferHit &hit) { seen << QStringLiteral("picked ") + hit.Name; };
        lookup.Found = [&seen](const TReferHit &hit, const QString &) {
            seen << QStringLiteral("found ") + (hit.ID == QLatin1String("0") ? QStringLiteral("0 ") : QString()) + hit.Name;
        };
        lookup.Missed = [&seen](const QString &text) { seen << QStringLiteral("missed ") + text; };
        window.show();
        if (typed == QLatin1String("<button>")) {
            button->trigger();
            emit box->editingFinished(); // nothing typed: nothing looked up
        } else {
            retype(box, typed);
        }
        QCOMPARE(pick.calls, pickerCalls);
        if (pickerCalls)
            QCOMPARE(pick.objectName, form);
        QCOMPARE(seen, reached.isEmpty() ? QStringList() : QStringList{reached});
    }

    // Every picker button of the program shows the one icon, read once, whichever window holds it.
    void pickerButtonsShareOneIcon()
    {
        QWidget first, second;
        QAction *a = TReferBox::addPickerButton(new QLineEdit(&first), "aButton");
        QAction *b = TReferBox::addPickerButton(new QLineEdit(&second), "bButton");
        // availableSizes being non-empty shows the icon has an image behind it and not just a
        // handle.
        QVERIFY(!a->icon().isNull());
        QVERIFY(!a->icon().availableSizes().isEmpty());
        // Equal cache keys mean both actions hold the same icon data, though the edits sit in
        // different windows.
        QCOMPARE(b->icon().cacheKey(), a->icon().cacheKey());
    }

    // ---- picking from the list -----------------------------------------------------------------

    void select_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QString>("choose");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("selectMode");
        QTest::addColumn<QString>("idOf");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");

        QTest::newRow("department") << "fm_Dept" << "" << "1" << "001001" << 1 << 1 << "001001" << "销售一组" << "";
        // The mode is trimmed before use: " 1 " gives SelectMode 1.
        QTest::newRow("product class: code is the tree id") << "fm_ProductClass" << "" << " 1 " << "001" << 1 << 1 << "pc001" << "饮料" << "001";
        QTest::newRow("partner class") << "fm_UnitClass" << "" << "1" << "001" << 1 << 1 << "uc001" << "客户" << "";
        QTest::newRow("employee") << "fm_Employee" << "" << "1" << "E03" << 1 << 1 << "E03" << "张四" << "E03";
        // Mode 2 lists stopped employees, so X09 can be chosen; in mode 1 it is not listed, the
        // pick finds no row and the result is 2.
        QTest::newRow("employee, stopped in mode 2") << "fm_Employee" << "" << "2" << "X09" << 1 << 2 << "X09" << "离职" << "X09";
        QTest::newRow("employee, stopped hidden in mode 1") << "fm_Employee" << "" << "1" << "X09" << 2 << 1 << "" << "" << "";
        // Filter 22 lists B01 and B02 only, the built-in B02 included, and leaves out B03 of
        // category 3.
        QTest::newRow("dictionary, models") << "fm_Dictionary" << "22" << "1" << "B02" << 1 << 1 << "B02" << "内置型号" << "";
        QTest::newRow("cancelled") << "fm_Employee" << "" << "1" << "" << 2 << 1 << "" << "" << "";
        // A mode that is not a number opens the list with SelectMode 0. It still shows modally,
        // but even choosing E01 gives 2.
        QTest::newRow("no mode: manage, nothing to pick") << "fm_Employee" << "" << "x" << "E01" << 2 << 0 << "" << "" << "";
    }
    void select()
    {
        QFETCH(QString, form);
        QFETCH(QString, filter);
        QFETCH(QString, mode);
        QFETCH(QString, choose);
        QFETCH(int, result);
        QFETCH(int, selectMode);
        QFETCH(QString, idOf);
        QFETCH(QString, name);
        QFETCH(QString, code);
        seed();
        pick.choose = choose;
        TRefer refer;
        QCOMPARE(refer.SelectFromList(form, filter, QString(), mode, QString()), result);
        QCOMPARE(pick.calls, 1);
        QCOMPARE(pick.objectName, form);
        QCOMPARE(pick.selectMode, selectMode);
        QVERIFY(pick.modal);
        // The switch that shows stopped records is hidden in every picker, so what the mode allows
        // cannot be widened there.
        QVERIFY(pick.switchHidden);
        QVERIFY(refer.ListForm && refer.ListForm->objectName() == form);
        if (form == QLatin1String("fm_Dictionary")) {
            // The dictionary picker shows its category fixed by the filter and disabled.
            QVERIFY(!pick.categoryEnabled);
            QCOMPARE(pick.category, QStringLiteral("规格型号"));
            QCOMPARE(pick.listed, (QStringList{"B01", "B02"}));
        }
        if (result == 1) {
            QCOMPARE(refer.ID, QString::number(ids.value(idOf)));
            QCOMPARE(refer.Name, name);
            QCOMPARE(refer.Code, code);
        }
        QPointer<QWidget> list = refer.ListForm;
        // Releasing the window deletes it, which the QPointer turns into null.
        refer.FreeListForm();
        QVERIFY(!list);
    }

    // ---- the operator's own pick: keys and clicks -------------------------------------------------

    // Two classes (001, 002) of each tree, and per kind four records alternating between them.
    void seedPickRows()
    {
        for (const char *t : {"tDepartment", "tProductClass", "tUnitClass", "tEmployee", "tProduct", "tUnit", "tBase"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        ids.clear();
        const struct
        {
            const char *classTable, *table, *prefix, *classColumn;
        } kinds[] = {{"tDepartment", "tEmployee", "E", "deptid"},
                     {"tUnitClass", "tUnit", "D", "typeid"},
                     {"tProductClass", "tProduct", "P", "typeid"}};
        for (const auto &k : kinds) {
            // Both class nodes are top-level with empty initials; the tests reach them by name,
            // not by typed text.
            const qint64 first = addNode(QLatin1String(k.classTable), QStringLiteral("001"), QStringLiteral("一类"), {}, 0);
            const qint64 second = addNode(QLatin1String(k.classTable), QStringLiteral("002"), QStringLiteral("二类"), {}, 0);
            ids[QLatin1String(k.classTable) + QStringLiteral("001")] = first;
            ids[QLatin1String(k.classTable) + QStringLiteral("002")] = second;
            for (int i = 1; i <= 4; ++i) {
                const QString code = QLatin1String(k.prefix) + QStringLiteral("0%1").arg(i);
                // Odd numbers go to class 001 and even ones to 002, so class 001 holds the first
                // and third records and class 002 the second and fourth.
                ids[code] = insert(QStringLiteral("INSERT INTO %1 (code,name,py,stop,%2) VALUES (?,?,?,0,?)")
                                       .arg(QLatin1String(k.table), QLatin1String(k.classColumn)),
                                   {code, QStringLiteral("名") + code, code, i % 2 ? first : second});
            }
        }
        // All four dictionary rows are in category 22, the filter the dictionary rows of
        // pickHighlighted use.
        for (int i = 1; i <= 4; ++i) {
            const QString code = QStringLiteral("B0%1").arg(i);
            ids[code] = addBase(code, QStringLiteral("名") + code, code, 0, 22);
        }
    }

    // Whatever way the operator reaches a row (arrow keys or a click, in the grid alone or after
    // choosing a class in the tree beside it), Enter, a double click and 选择 take that row.
    void pickHighlighted_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("way");
        QTest::addColumn<QString>("target");     // code of the row to go to
        const struct
        {
            const char *form, *filter;
            bool classTree; // a class tree beside the grid
            const char *prefix;
        } kinds[] = {{"fm_Employee", "", true, "E"},
                     {"fm_Units", "", true, "D"},
                     {"fm_Product", "", true, "P"},
                     {"fm_Dictionary", "22", false, "B"},
                     {"fm_Dept", "", false, ""}};
        // keys: Down to the row; click: a click on it; class: a click on class 001 in the tree first.
        // manage: the same list opened without a pick mode, where Enter only moves the focus on.
        const char *ways[] = {"keys, Enter", "keys, 选择", "click, Enter", "click, 选择", "double click",
                              "class, click, Enter", "class, double click", "class, Enter in the tree",
                              "manage, keys, Enter"};
        // 3 class-tree kinds times 9 ways plus 2 other kinds times the 5 plain ways gives 37 rows.
        for (const auto &k : kinds)
            for (const char *way : ways) {
                // Only the class trees reach the tree beside a grid; a tree list moves no focus on Enter.
                const bool besideTree = QByteArray(way).startsWith("class") || QByteArray(way).startsWith("manage");
                if (besideTree && !k.classTree)
                    continue;
                // In the class 001 the third record is the second row; without a class it is the third.
                const QString target = *k.prefix ? QLatin1String(k.prefix) + QStringLiteral("03") : QStringLiteral("002");
                QTest::addRow("%s, %s", k.form, way) << QString::fromLatin1(k.form) << QString::fromLatin1(k.filter)
                                                     << QString::fromUtf8(way) << target;
            }
    }
    void pickHighlighted()
    {
        QFETCH(QString, form);
        QFETCH(QString, filter);
        QFETCH(QString, way);
        QFETCH(QString, target);
        seedPickRows();
        // The drive only records what went wrong and returns -1; the test fails on it after
        // SelectFromList returns.
        QString failure; // the drive cannot fail the test itself: it runs inside the picker call
        QStringList listedAfterTreeEnter;
        bool openAfterTreeEnter = false;
        const bool manage = way.startsWith(QLatin1String("manage"));
        QStringList listedBeforeEnter, listedAfterEnter;
        bool rowKept = false, focusMoved = false;
        pick.drive = [&](TBaseListCore *list) -> int {
            // Key presses go to the focus widget, which only exists in a window that is active.
            list->activateWindow();
            if (!QTest::qWaitForWindowActive(list)) {
                failure = QStringLiteral("the picker never became active");
                return -1;
            }
            QAbstractItemView *view = listView(list);
            if (way.startsWith(QLatin1String("class"))) {
                // The class tree is found by an object name starting with trv_, and there must be
                // exactly one.
                const QList<QTreeView *> trees = list->findChildren<QTreeView *>(QRegularExpression(QStringLiteral("^trv_")));
                QTreeView *tree = trees.size() == 1 ? trees.first() : nullptr;
                const QModelIndex node = tree ? cellShowing(tree, QStringLiteral("一类")) : QModelIndex();
                if (!node.isValid()) {
                    failure = QStringLiteral("no class node 一类");
                    return -1;
                }
                clickCell(tree, node);
                if (way.endsWith(QLatin1String("Enter in the tree"))) {
                    // Enter on the class tree moves on; it picks nothing and keeps the class chosen.
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
                    // If Enter in the tree closed the picker, the drive returns at once and the
                    // test then fails on openAfterTreeEnter.
                    openAfterTreeEnter = list->isVisible();
                    listedAfterTreeEnter = listedCodes(list);
                    if (!openAfterTreeEnter)
                        return list->result();
                }
            }
            // After choosing class 001 the grid shows only that class's records, and the target
            // X03 is one of them.
            const QModelIndex cell = cellShowing(view, target);
            if (!cell.isValid()) {
                failure = QStringLiteral("row %1 is not listed").arg(target);
                return -1;
            }
            if (way.contains(QLatin1String("keys"))) {
                view->setFocus(Qt::TabFocusReason); // where a picker puts it; a managed list needs a Tab
                // Ten presses are enough for every list here; the loop stops as soon as the
                // highlight reaches the target's row.
                for (int i = 0; i < 10 && !onRowOf(view, cell); ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
            } else if (way.endsWith(QLatin1String("double click"))) {
                // A single click before the double click lets the view take the press as on a row
                // it already knows.
                clickCell(view, cell);
                clickCell(view, cell, true);
                // The double click is expected to close the picker with acceptance, so nothing
                // more is sent.
                return list->result();
            } else {
                clickCell(view, cell);
            }
            if (!onRowOf(view, cell)) {
                failure = QStringLiteral("the highlight is not on %1").arg(target);
                return -1;
            }
            if (manage) {
                listedBeforeEnter = listedCodes(list);
                // Enter goes straight to the view, since the point is what it does where the
                // highlight stands.
                QTest::keyClick(view, Qt::Key_Return);
                listedAfterEnter = listedCodes(list);
                rowKept = onRowOf(view, cell);
                focusMoved = QApplication::focusWidget() != view;
                // Returning -1 makes onPick reject the managed list, which is why the test expects
                // result 2.
                return -1;
            }
            if (way.endsWith(QStringLiteral("选择")))
                list->btn_Select->click();
            else
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            return list->result();
        };
        TestPrompter rec;
        TRefer refer;
        // An empty mode opens the list without a pick mode.
        const int result = refer.SelectFromList(form, filter, QString(), manage ? QString() : QStringLiteral("1"), QString());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        QVERIFY(rec.texts.isEmpty());
        if (manage) {
            // Enter moves the focus on and leaves the list and its highlighted row as they were.
            QCOMPARE(result, 2);
            QVERIFY(focusMoved);
            QVERIFY(rowKept);
            QCOMPARE(listedAfterEnter, listedBeforeEnter);
            return;
        }
        if (way.endsWith(QLatin1String("Enter in the tree"))) {
            QVERIFY(openAfterTreeEnter);
            // Class 001 holds two of the four records, so only two remain listed after choosing
            // it.
            QCOMPARE(listedAfterTreeEnter.size(), 2); // the class's records only
        }
        QCOMPARE(result, 1);
        // For departments the picked class node is the answer, keyed in ids by its table and tree
        // id.
        QCOMPARE(refer.ID, QString::number(ids.value(form == QLatin1String("fm_Dept") ? QStringLiteral("tDepartment") + target : target)));
        QCOMPARE(refer.Name, form == QLatin1String("fm_Dept") ? QStringLiteral("二类") : QStringLiteral("名") + target);
        refer.FreeListForm();
    }

    void unknownKinds_data()
    {
        QTest::addColumn<QString>("form");
        QTest::newRow("unknown") << "fm_Nothing";
    }
    void unknownKinds()
    {
        QFETCH(QString, form);
        TRefer refer;
        // An unknown form name gives 2 without opening any window and leaves ID and Name empty.
        QCOMPARE(refer.SelectFromList(form, QString(), QString(), QStringLiteral("1"), QString()), 2);
        QCOMPARE(pick.calls, 0);
        QVERIFY(!refer.ListForm);
        QVERIFY(refer.ID.isEmpty() && refer.Name.isEmpty());
    }

    // A picker object that goes away takes its list window with it.
    void freedWithThePicker()
    {
        seed();
        QPointer<QWidget> list;
        {
            TRefer refer;
            // pick.choose is empty, so the picker is cancelled and gives 2, but the window stays
            // held.
            QCOMPARE(refer.SelectFromList(QStringLiteral("fm_Dept"), {}, {}, QStringLiteral("1"), {}), 2);
            list = refer.ListForm;
            QVERIFY(list);
        }
        // Leaving the block destroys the TRefer, and its window is deleted with it.
        QVERIFY(!list);
    }

    // Without a database the lookup fails quietly.
    void lookupFailure()
    {
        seed();
        TestPrompter rec;
        // With the table renamed the employee query cannot run, which stands for a database that
        // fails.
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tEmployee RENAME TO tEmployeeX")));
        TRefer refer;
        const int r = refer.LookupByText(QStringLiteral("fm_Employee"), QStringLiteral("张"), {}, 0, {});
        // The name is restored before any comparison, so a failing check cannot leave later tests
        // without the table.
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tEmployeeX RENAME TO tEmployee")));
        QCOMPARE(r, 2);
        QVERIFY(rec.texts.isEmpty());
        QVERIFY(refer.ID.isEmpty() && refer.Name.isEmpty());
    }
};

// QTEST_MAIN creates the application object that the windows need and runs the private slots in
// order, once per data row.
QTEST_MAIN(tst_refer)
#include "tst_refer.moc"
