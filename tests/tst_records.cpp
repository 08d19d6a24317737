// The three record windows with a class tree beside the grid (employees by department, products and
// partners by class): the tree filtering the list, the delete, and their dialogs' code proposal and
// refused saves, one table over the three.
#include "EditCases.h"
#include "Employee.h"
#include "EmployeeEdit.h"
#include "Global.h"
#include "GridFooter.h"
#include "ListCases.h"
#include "Product.h"
#include "ProductEdit.h"
#include "TestDb.h"
#include "Units.h"
#include "UnitsEdit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSplitterHandle>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {
// What differs between the three: tables, the seeded names, captions and the dialog.
struct Kind
{
    // Table the kind's records live in; reset and deleteSelected clear or count it, and the lists
    // and dialogs read from it.
    QString table;
    // Table of the tree's classes; seed fills it with the five classes and reset empties it before
    // the record table.
    QString classTable;
    QString classField;     // the record's class column
    QString classNameField; // the list's column with the class name
    QString prefix;         // of the seeded codes
    // Same order as the ids in seed, so classNames[i] is the name of class ids[i].
    QStringList classNames; // 001, 001001, 002, 003 (no records) and 004 (stopped)
    // The codes are prefix plus 01 to 05; X05 is stopped, so the lists leave it out until the
    // stopped switch is on.
    QStringList names;      // X01 (class 001), X02 (001001), X03 (002), X04 (none), X05 (001, stopped)
    QString root;           // the tree's top caption
    QString search;         // a part of X02's name alone
    // Expected text is k.footer.arg(count): with two listed products it reads 合计：2, with two
    // partners just 2; the employee list has no footer.
    QString footer;         // the count under the code column; empty when the list has none
    QString title;          // the dialog's caption
    const char *classBox;   // the dialog's class box
    // Handed unchanged to EditCases::proposedCode and EditCases::refusal, which open the kind's
    // dialog through it.
    std::function<QWidget *(int, qint64)> open;
};

// Looks up one of the three kinds by the key used in the data tables; name must be employee,
// product or partner.
const Kind &kind(const QString &name)
{
    // Built once on the first call; being static, the returned references stay valid for the whole
    // run.
    static const QHash<QString, Kind> kinds{
        {QStringLiteral("employee"),
         {"tEmployee", "tDepartment", "deptid", "DeptName", "E", {"销售部", "销售一组", "财务部", "空部门", "停用部"},
          {"张三", "李四", "王五", "赵六", "离职"}, "部门信息", "李", "", "员工信息", "edt_Deptname",
          EditCases::opener<Tfm_EmployeeEdit>()}},
        {QStringLiteral("product"),
         {"tProduct", "tProductClass", "typeid", "TypeName", "P", {"饮料", "果汁", "零食", "饮具", "停用类"},
          {"可乐", "橙汁", "薯片", "无类", "停售"}, "物品分类", "汁", "合计：%1", "", "edt_Typename",
          EditCases::opener<Tfm_ProductEdit>()}},
        {QStringLiteral("partner"),
         {"tUnit", "tUnitClass", "typeid", "TypeName", "D", {"客户", "零售客户", "供应商", "空分类", "停用分类"},
          {"华东商贸", "街角便利店", "远方工厂", "散客", "旧客户"}, "往来单位分类", "便利", "%1", "", "edt_Typename",
          EditCases::opener<Tfm_UnitsEdit>()}},
    };
    return *kinds.find(name);
}

// A list of the kind with what the test reaches in it.
struct TreeList
{
    // Owns the list window, so the window is deleted when the TreeList leaves the test's scope.
    std::unique_ptr<Tfm_BaseSingle> list;
    QWidget *panel = nullptr;
    QWidget *splitter = nullptr;
    QTreeView *tree = nullptr;
    TGridFooter *footer = nullptr;
    // Takes a class autoid as a string; returns whether the list accepted the choice.
    std::function<bool(const QString &)> choose; // "0" chooses the root
    // The list's chosen class; classes expects -1 while nothing is chosen.
    std::function<int()> chosen;
};

// A template because the three list classes are different types that share the RzPanel1 and
// Splitter1 members.
template <class L> TreeList treeList(L *l, QTreeView *tree, TGridFooter *footer)
{
    TreeList t;
    t.list.reset(l);
    t.panel = l->RzPanel1;
    t.splitter = l->Splitter1;
    t.tree = tree;
    t.footer = footer;
    return t;
}

// Any name other than employee or product opens the partner list; the employee list is given no
// footer.
TreeList openList(const QString &name)
{
    if (name == QLatin1String("employee")) {
        auto *l = new Tfm_Employee;
        TreeList t = treeList(l, l->trv_Dept, nullptr);
        t.choose = [l](const QString &id) { return l->chooseDept(id); };
        t.chosen = [l] { return l->chosenDept(); };
        return t;
    }
    if (name == QLatin1String("product")) {
        auto *l = new Tfm_Product;
        TreeList t = treeList(l, l->trv_Class, l->gd_ListFooter);
        t.choose = [l](const QString &id) { return l->chooseClass(id); };
        t.chosen = [l] { return l->chosenClass(); };
        return t;
    }
    auto *l = new Tfm_Units;
    TreeList t = treeList(l, l->trv_Class, l->gd_ListFooter);
    t.choose = [l](const QString &id) { return l->chooseClass(id); };
    t.chosen = [l] { return l->chosenClass(); };
    return t;
}
} // namespace

class tst_records : public QObject
{
    Q_OBJECT
private:
    TestDb *db = nullptr;
    // Filled by seed with the autoid insert returns for each class; the tests turn tree ids into
    // the values choose expects.
    QHash<QString, qint64> cls; // class tree id -> autoid

    // Empties the class table first, then the record table, so each case starts from empty tables,
    // and sets the global admin flag and user code the windows read.
    void reset(const Kind &k)
    {
        for (const QString &t : {k.classTable, k.table})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(t)));
        gIsAdmin = true;
        gUserCode = QStringLiteral("U1");
        cls.clear();
    }
    // py is always left empty; classId may be a null QVariant for a record without class.
    qint64 addRecord(const Kind &k, const QString &code, const QString &name, const QVariant &classId, int stop = 0)
    {
        return insert(QStringLiteral("INSERT INTO %1 (code,name,py,%2,stop) VALUES (?,?,?,?,?)").arg(k.table, k.classField),
                      {code, name, QString(), classId, stop});
    }
    void seed(const Kind &k)
    {
        reset(k);
        // The order matters: a six-character id takes as parent the autoid of its first three
        // characters, so 001001 gets cls["001"], which the loop has already inserted; top-level
        // classes get pid 0, and only 004 (i == 4) is stopped.
        const QStringList ids{"001", "001001", "002", "003", "004"};
        for (int i = 0; i < ids.size(); ++i)
            cls[ids[i]] = insert(QStringLiteral("INSERT INTO %1 (id,code,name,py,pid,stop) VALUES (?,?,?,?,?,?)").arg(k.classTable),
                                 {ids[i], ids[i], k.classNames[i], QString(), ids[i].size() > 3 ? cls[ids[i].left(3)] : 0,
                                  i == 4 ? 1 : 0});
        // X04 gets a null class; the stopped X05 sits in 001, which lets the filter tests see it
        // when 001 or a wider choice is active.
        const QStringList classOf{"001", "001001", "002", "", "001"};
        for (int i = 0; i < 5; ++i)
            addRecord(k, k.prefix + QStringLiteral("0%1").arg(i + 1), k.names[i],
                      classOf[i].isEmpty() ? QVariant() : QVariant(cls[classOf[i]]), i == 4 ? 1 : 0);
    }

private slots:
    void initTestCase()
    {
        // The assignment is inside QVERIFY, so a null database fails initTestCase and no test
        // runs.
        QVERIFY((db = TestDb::started()));
    }
    void cleanupTestCase() { delete db; }

    // ---- the lists -----------------------------------------------------------------------------

    void classes_data()
    {
        QTest::addColumn<QString>("kind");
        // An id other than root is mapped through cls to its autoid before choose is called.
        QTest::addColumn<QString>("choose"); // tree id of the chosen class; "" none, "root" the root
        QTest::addColumn<QStringList>("codes"); // without the prefix
        for (const char *k : {"employee", "product", "partner"}) {
            const auto row = [k](const char *name) -> QTestData & { return QTest::addRow("%s: %s", k, name) << QString::fromLatin1(k); };
            // X05 is stopped and therefore missing from every row's expected codes; root and none
            // both include X04, which has no class.
            row("none chosen") << "" << QStringList{"01", "02", "03", "04"};
            row("root: all, also without class") << "root" << QStringList{"01", "02", "03", "04"};
            // 001 also brings in X02 from its child 001001.
            row("class and the ones below") << "001" << QStringList{"01", "02"};
            row("lowest class") << "001001" << QStringList{"02"};
            row("other class") << "002" << QStringList{"03"};
            row("class without records") << "003" << QStringList{};
        }
    }
    void classes()
    {
        QFETCH(QString, kind);
        QFETCH(QString, choose);
        QFETCH(QStringList, codes);
        const Kind &k = ::kind(kind);
        // The data rows hold bare numbers; the kind's prefix is added here so one table serves all
        // three kinds.
        for (QString &c : codes)
            c.prepend(k.prefix);
        seed(k);
        TreeList t = openList(kind);
        t.list->show();
        // With classes present the tree's panel and splitter must show; noClasses checks the
        // opposite.
        QVERIFY(t.panel->isVisible());
        QVERIFY(t.splitter->isVisible());
        // The root and the active classes; the first node open, nothing chosen.
        const QAbstractItemModel *m = t.tree->model();
        QCOMPARE(m->rowCount(), 1);
        const QModelIndex root = m->index(0, 0);
        QCOMPARE(root.data().toString(), k.root);
        QVERIFY(t.tree->isExpanded(root));
        // Three children, 001, 002 and 003; 001001 hangs under 001 and the stopped 004 is left
        // out.
        QCOMPARE(m->rowCount(root), 3); // the stopped class is not there
        QVERIFY(!t.tree->selectionModel()->currentIndex().isValid());
        QCOMPARE(t.chosen(), -1);

        if (choose == QLatin1String("root"))
            QVERIFY(t.choose(QStringLiteral("0")));
        else if (!choose.isEmpty())
            QVERIFY(t.choose(QString::number(cls.value(choose))));
        // Compared in list order, so the list must show the codes sorted as in the data rows.
        QCOMPARE(ListCases::listedCodes(t.list.get()), codes);
        if (!codes.isEmpty())
            QVERIFY(!t.list->currentText(k.classNameField).isEmpty());
        if (t.footer) {
            QCOMPARE(t.footer->summaryText(QStringLiteral("gd_Listcode")), k.footer.arg(codes.size()));
            // Only the code column carries a summary; the name column stays empty.
            QCOMPARE(t.footer->summaryText(QStringLiteral("gd_Listname")), QString());
        }

        // The search and the stopped switch work inside the chosen class.
        t.list->chk_ShowStop->setChecked(true);
        t.list->chk_ShowStopClick();
        // Turning on stopped records adds X05 only when its class 001 is inside the choice: none,
        // root or 001, but not 001001, 002 or 003.
        QCOMPARE(ListCases::listedCodes(t.list.get()).contains(k.prefix + QStringLiteral("05")),
                 choose.isEmpty() || choose == QLatin1String("root") || choose == QLatin1String("001"));
        // Query field 2 with k.search, a part of X02's name alone, must leave X02 only, and only
        // if the chosen class had listed it.
        t.list->cmb_Query->setCurrentIndex(2);
        t.list->edt_Value->setText(k.search);
        t.list->edt_ValueKeyPress();
        const QString x02 = k.prefix + QStringLiteral("02");
        QCOMPARE(ListCases::listedCodes(t.list.get()), codes.contains(x02) ? QStringList{x02} : QStringList());
        // The box is unchecked without calling chk_ShowStopClick, so the list is closed without
        // refreshing.
        t.list->chk_ShowStop->setChecked(false);
        t.list->close();
    }

    // Without any class the tree and its splitter are hidden; records of no class or of a class
    // that is not there are listed.
    void noClasses_data()
    {
        QTest::addColumn<QString>("kind");
        for (const char *k : {"employee", "product", "partner"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void noClasses()
    {
        QFETCH(QString, kind);
        const Kind &k = ::kind(kind);
        reset(k);
        // Three records with class null, 0 and 7; no class rows exist after reset, so none of
        // these ids is in the class table.
        addRecord(k, k.prefix + QStringLiteral("01"), k.names[0], QVariant());
        addRecord(k, k.prefix + QStringLiteral("02"), k.names[1], 0);
        addRecord(k, k.prefix + QStringLiteral("03"), k.names[2], 7);
        TreeList t = openList(kind);
        t.list->show();
        // With an empty class table the panel and splitter stay hidden even after show.
        QVERIFY(t.panel->isHidden());
        QVERIFY(t.splitter->isHidden());
        const QStringList codes{k.prefix + QStringLiteral("01"), k.prefix + QStringLiteral("02"), k.prefix + QStringLiteral("03")};
        QCOMPARE(ListCases::listedCodes(t.list.get()), codes);
        // All three records are counted, so the footer reads k.footer.arg(3).
        if (t.footer)
            QCOMPARE(t.footer->summaryText(QStringLiteral("gd_Listcode")), k.footer.arg(3));
        t.list->close();
    }

    // Nothing blocks the delete of products and partners: the selected ones go, the others stay.
    void deleteSelected_data()
    {
        QTest::addColumn<QString>("kind");
        // The employee list is left out; the footer dereference below relies on product and
        // partner both having one.
        for (const char *k : {"product", "partner"})
            QTest::newRow(k) << QString::fromLatin1(k);
    }
    void deleteSelected()
    {
        QFETCH(QString, kind);
        const Kind &k = ::kind(kind);
        seed(k);
        TreeList t = openList(kind);
        t.list->show();
        // Selects X01 and X03 by their rows in qry_List, so the delete works on two records at
        // once.
        t.list->selectRecords({t.list->qry_List->findRecord(QStringLiteral("code"), k.prefix + QStringLiteral("01")),
                               t.list->qry_List->findRecord(QStringLiteral("code"), k.prefix + QStringLiteral("03"))});
        // Its texts are compared after the delete with the two expected prompts, the first
        // carrying the selection count 2.
        TestPrompter rec;
        t.list->act_DelExecute();
        QCOMPARE(rec.texts, (QStringList{"请确认是否删除当前选中的［2］条记录", "删除记录成功!"}));
        // X02 and X04 stay listed; the stopped X05 remains hidden.
        QCOMPARE(ListCases::listedCodes(t.list.get()), (QStringList{k.prefix + QStringLiteral("02"), k.prefix + QStringLiteral("04")}));
        // Five seeded minus the two deleted leaves 3, the stopped X05 included.
        QCOMPARE(EditCases::rowCount(k.table), 3);
        QCOMPARE(t.footer->summaryText(QStringLiteral("gd_Listcode")), k.footer.arg(2));
        t.list->close();
    }

    // ---- the dialogs ---------------------------------------------------------------------------

    void proposedCode_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QStringList>("existing");
        QTest::addColumn<QString>("code");
        // Passed only for the rows without existing records; the other rows give an empty string.
        QTest::addColumn<QString>("emptyCode"); // the refusal of the first record without a code
        QTest::newRow("employee: first") << "employee" << QStringList() << "" << "对不起,员工编码不能为空!";
        // Codes are inserted in this order; the proposal follows A01, the last one inserted, and
        // not E09.
        QTest::newRow("employee: after the newest") << "employee" << QStringList{"E09", "A01"} << "A02" << "";
        // The number part grows from 09 to 10 while keeping the prefix.
        QTest::newRow("employee: digits roll over") << "employee" << QStringList{"E09"} << "E10" << "";
        QTest::newRow("product: first") << "product" << QStringList() << "" << "对不起,物品编码不能为空!";
        QTest::newRow("product: after the newest") << "product" << QStringList{"P09", "A01"} << "A02" << "";
        QTest::newRow("product: digits roll over") << "product" << QStringList{"P09"} << "P10" << "";
        QTest::newRow("partner: first") << "partner" << QStringList() << "" << "对不起,单位编码不能为空!";
        QTest::newRow("partner: after the newest") << "partner" << QStringList{"D09", "K01"} << "K02" << "";
        QTest::newRow("partner: digits roll over") << "partner" << QStringList{"D09"} << "D10" << "";
    }
    void proposedCode()
    {
        QFETCH(QString, kind);
        QFETCH(QStringList, existing);
        QFETCH(QString, code);
        QFETCH(QString, emptyCode);
        const Kind &k = ::kind(kind);
        reset(k);
        for (const QString &c : existing)
            addRecord(k, c, QStringLiteral("某某"), QVariant());
        // The codes and class box are checked inside EditCases::proposedCode; nothing is compared
        // here.
        EditCases::proposedCode(k.open, k.title, code, k.classBox, emptyCode);
    }

    void refusals_data()
    {
        QTest::addColumn<QString>("kind");
        // Passed through to EditCases::refusal; the rows with mode 2 are the ones that act on X01
        // elsewhere.
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("elsewhere"); // what another workstation does to X01 meanwhile
        QTest::addColumn<QString>("message");
        QTest::newRow("employee: no name") << "employee" << 1 << "N01" << "" << "" << "对不起,员工姓名不能为空!";
        // e05 differs from the stopped X05's code E05 only in case, yet the expected refusal is a
        // duplicate code.
        QTest::newRow("employee: code of a stopped employee") << "employee" << 1 << "e05" << "新人" << ""
                                                              << "对不起,该员工编码已存在!";
        QTest::newRow("employee: deleted elsewhere") << "employee" << 2 << "" << "" << "delete" << "对不起,该员工不存在!";
        QTest::newRow("product: no name") << "product" << 1 << "N01" << "" << "" << "对不起,物品名称不能为空!";
        QTest::newRow("product: blank code") << "product" << 1 << "   " << "新品" << "" << "对不起,物品编码不能为空!";
        QTest::newRow("product: code of a stopped product") << "product" << 1 << "p05" << "新品" << ""
                                                            << "对不起,该物品编码已存在!";
        // Leading and trailing blanks are stripped before the duplicate check, so this collides
        // with P01.
        QTest::newRow("product: code checked trimmed") << "product" << 1 << "  P01 " << "新品" << ""
                                                       << "对不起,该物品编码已存在!";
        QTest::newRow("product: deleted elsewhere") << "product" << 2 << "" << "" << "delete"
                                                    << "对不起,该物品编码和已有编码重复!";
        QTest::newRow("product: code changed elsewhere") << "product" << 2 << "" << "" << "recode"
                                                         << "对不起,该物品编码和已有编码重复!";
        QTest::newRow("partner: no name") << "partner" << 1 << "N01" << "" << "" << "对不起,单位名称不能为空!";
        QTest::newRow("partner: blank name") << "partner" << 1 << "N01" << "   " << "" << "对不起,单位名称不能为空!";
        // Lowercase and blanks together still collide with the stopped D05.
        QTest::newRow("partner: code of a stopped partner, other case, blanks")
            << "partner" << 1 << " d05 " << "新单位" << "" << "对不起,该单位编码已存在!";
        QTest::newRow("partner: deleted elsewhere") << "partner" << 2 << "" << "" << "delete"
                                                    << "对不起,该单位编码和已有编码重复!";
    }
    void refusals()
    {
        QFETCH(QString, kind);
        QFETCH(int, mode);
        QFETCH(QString, code);
        QFETCH(QString, name);
        QFETCH(QString, elsewhere);
        QFETCH(QString, message);
        const Kind &k = ::kind(kind);
        seed(k);
        // The id of X01, the record the mode 2 rows act on elsewhere; X01 exists because seed runs
        // first.
        const qint64 id = fm_DM->query(QStringLiteral("SELECT autoid FROM %1 WHERE code=?").arg(k.table),
                                       {k.prefix + QStringLiteral("01")})
                              .integer(0, QStringLiteral("autoid"));
        EditCases::refusal(k.open, k.table, id, mode, code, name, elsewhere, message);
    }
};

// QTEST_MAIN supplies main and runs the private slots; the moc include is needed because the
// Q_OBJECT class is defined in this source file.
QTEST_MAIN(tst_records)
#include "tst_records.moc"
