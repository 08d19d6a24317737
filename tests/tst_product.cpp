// The product list with its class tree and count row, the product dialog (code proposal, checks,
// the class box through the class picker, the brand, model and unit boxes through the dictionary,
// the price with four decimals), deletes, and the product picker's multi-selection.
#include "Dictionary.h"
#include "Global.h"
#include "ExcelExport.h"
#include "GridFooter.h"
#include "ListExport.h"
#include "ListCases.h"
#include "MasterDataWindows.h"
#include "Product.h"
#include "ProductEdit.h"
#include "Refer.h"
#include "EditCases.h"
#include "TestDb.h"
#include "TreeModel.h"
#include "WindowRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
using EditCases::retype;
using ListCases::listedCodes;
// Adds a node to the tProductClass tree through the shared list helper and returns the key that
// seed stores in cls, which products then use as their typeid; a pid of 0 makes a top-level class,
// and stop=1 marks it stopped.
qint64 addClass(const QString &id, const QString &name, const QString &py, qint64 pid, int stop = 0)
{
    return ListCases::addNode(QStringLiteral("tProductClass"), id, name, pid, stop, py);
}

// The initials column is always written empty. A null typeid gives a product with no class (P04),
// and a null lsj gives one with no price (P03), which the grid shows as an empty cell.
qint64 addProduct(const QString &code, const QString &name, const QVariant &typeid_, int stop = 0,
                  const QVariant &lsj = QVariant())
{
    return insert(QStringLiteral("INSERT INTO tProduct (code,name,py,typeid,stop,lsj) VALUES (?,?,?,?,?,?)"),
                  {code, name, QString(), typeid_, stop, lsj});
}

// Writes a dictionary row whose ccode names its category. seed uses 3 for the brands, 22 for the
// model and 5 for the units. The "a brand is no unit" row shows that a box matches only rows of
// its own category.
qint64 addBase(const QString &code, const QString &name, const QString &py, int ccode, int stop = 0)
{
    return insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,?,?)"),
                  {code, name, py, stop, ccode});
}

// Returns every column of the product rows with this code; callers read row 0 only, since codes
// are unique in the seeded data.
DbResult product(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT * FROM tProduct WHERE code=?"), {code});
}

// Mode 1 opens an empty dialog for a new record (RecordID -1); any other mode loads record id. The
// tests use 0 to view and 2 to edit. The dialog is shown without blocking, and tests that hold it
// in a QPointer wait for that pointer to turn null after Save or close.
Tfm_ProductEdit *openDialog(int mode, qint64 id)
{
    auto *dlg = new Tfm_ProductEdit;
    dlg->EditMode = mode;
    dlg->RecordID = mode == 1 ? -1 : id;
    dlg->show();
    return dlg;
}
} // namespace

class tst_product : public QObject
{
    Q_OBJECT
private:
    // Runs the picker callback installed in initTestCase; pickCalls counts how many picker dialogs
    // it answered and is reset by reset().
    ListCases::Session session;
    QHash<QString, qint64> cls; // class tree id -> autoid
    // The picker's answer: codes (dictionary, product) or tree ids (classes) to select; empty cancels.
    QStringList pickChoice;
    // Object name of the last dialog the callback answered; it decides whether the choice is
    // matched by tree id or by code.
    QString pickedForm;
    // Text of the dictionary's category combo when it was opened as a picker, so a test can tell
    // which category a box asked for; stays empty if no dictionary was opened.
    QString pickedCategory;
    // Whether the product list showed its lbl_TS hint while it served as a picker; the list opened
    // on its own keeps it hidden.
    bool hintShown = false;

    // Must run before every seeded case, data rows included, because the pick counters and the
    // chosen codes would otherwise carry over from the previous row.
    void reset()
    {
        QVERIFY(ListCases::startOver({"tProductClass", "tProduct", "tBase"}));
        cls.clear();
        pickChoice.clear();
        session.pickCalls = 0;
        pickedForm.clear();
        pickedCategory.clear();
        hintShown = false;
    }
    // Fixture: class 001 with child 001001, plus 002 and 003 and the stopped class 004; products
    // P01 to P05; and brand, model and unit rows. Later checks rest on these exact rows, for
    // example the proposed next code P06 and the list count of 4.
    void seed()
    {
        reset();
        cls[QStringLiteral("001")] = addClass(QStringLiteral("001"), QStringLiteral("饮料"), QStringLiteral("YL"), 0);
        cls[QStringLiteral("001001")] =
            addClass(QStringLiteral("001001"), QStringLiteral("果汁"), QStringLiteral("GZ"), cls[QStringLiteral("001")]);
        cls[QStringLiteral("002")] = addClass(QStringLiteral("002"), QStringLiteral("零食"), QStringLiteral("LS"), 0);
        cls[QStringLiteral("003")] = addClass(QStringLiteral("003"), QStringLiteral("饮具"), QStringLiteral("YJ"), 0);
        // A stopped class, so the class box has a stopped node to skip when resolving typed text.
        cls[QStringLiteral("004")] = addClass(QStringLiteral("004"), QStringLiteral("停用类"), QStringLiteral("TYL"), 0, 1);
        // P01 holds a price of 3.5 and P02 one with all four decimals, so the grid can be checked
        // for both trailing-zero removal and full precision.
        addProduct(QStringLiteral("P01"), QStringLiteral("可乐"), cls[QStringLiteral("001")], 0, 3.5);
        addProduct(QStringLiteral("P02"), QStringLiteral("橙汁"), cls[QStringLiteral("001001")], 0, 12.3456);
        addProduct(QStringLiteral("P03"), QStringLiteral("薯片"), cls[QStringLiteral("002")]);
        addProduct(QStringLiteral("P04"), QStringLiteral("无类"), QVariant());
        // The only stopped product: the picker in mode 1 does not offer it, but mode 2 does.
        addProduct(QStringLiteral("P05"), QStringLiteral("停售"), cls[QStringLiteral("001")], 1);
        addBase(QStringLiteral("B1"), QStringLiteral("可口"), QStringLiteral("KK"), 3);
        addBase(QStringLiteral("B2"), QStringLiteral("百事"), QStringLiteral("BS"), 3);
        // B3's name contains B2's, so typing 百事 matches two brands and is kept as typed, while the
        // initials bsk match only BSKL.
        addBase(QStringLiteral("B3"), QStringLiteral("百事可乐"), QStringLiteral("BSKL"), 3);
        // A stopped brand; typing 停用 must not resolve to it.
        addBase(QStringLiteral("B4"), QStringLiteral("停用牌"), QStringLiteral("TYP"), 3, 1);
        addBase(QStringLiteral("X1"), QStringLiteral("500ml"), QStringLiteral("500ML"), 22);
        addBase(QStringLiteral("U1"), QStringLiteral("瓶"), QStringLiteral("P"), 5);
        addBase(QStringLiteral("U2"), QStringLiteral("箱"), QStringLiteral("X"), 5);
    }

private slots:
    // The callback stands in for the user each time a picker dialog appears, and its return value
    // becomes that dialog's result code.
    void initTestCase()
    {
        QVERIFY(session.start([this](QDialog *w) {
            pickedForm = w->objectName();
            if (auto *dict = qobject_cast<Tfm_Dictionary *>(w))
                pickedCategory = dict->cmb_Type->currentText();
            // The product list is answered by selecting every code in pickChoice at once.
            // findRecord gives -1 for a code the list does not show (P05 in mode 1), and in that
            // case, or with no choice at all, the dialog is rejected, so SelectFromList returns 2.
            if (auto *products = qobject_cast<Tfm_Product *>(w)) {
                hintShown = products->lbl_TS->isVisible();
                QList<int> records;
                for (const QString &code : std::as_const(pickChoice))
                    records << products->qry_List->findRecord(QStringLiteral("code"), code);
                products->selectRecords(records);
                if (records.isEmpty() || records.contains(-1)) {
                    w->reject();
                    return w->result();
                }
                // Accepts with the current multi-selection, which is what fills refer.ID.
                products->act_SelectExecute();
                return w->result();
            }
            // The class picker is matched by tree id, every other picker by code. With pickChoice
            // empty, value(0) yields an empty string, which cancels.
            const QString field = pickedForm == QLatin1String("fm_ProductClass") ? QStringLiteral("id")
                                                                                : QStringLiteral("code");
            return TestPrompter::chooseRecord(w, field, pickChoice.value(0));
        }));
    }
    void cleanupTestCase()
    {
        session.stop();
    }

    // ---- the list ------------------------------------------------------------------------------

    void columns()
    {
        // Seeds here; exportedPrices, which runs next, adds its rows on top of these.
        seed();
        Tfm_Product list;
        // Twelve captions in grid order; this test fails if a column is added, dropped or moved.
        QCOMPARE(ListCases::columnCaptions(&list), (QStringList{"物品编码", "物品名称", "助记码", "物品分类",
                                                                "物品品牌", "规格型号", "单位", "生产厂家", "产地",
                                                                "默认售价", "是否停用", "备注"}));
        QCOMPARE(list.objectName(), QStringLiteral("fm_Product"));
        QCOMPARE(list.RightCode, QStringLiteral("0206"));
        QCOMPARE(list.ModuleName, QStringLiteral("物品信息"));
        QCOMPARE(list.TableName, QStringLiteral("tProduct"));
        QCOMPARE(list.btn_Add->text(), QStringLiteral("添 加"));
        QVERIFY(list.btn_Add->menu()); // the add button's drop-down holds the import command
        QCOMPARE(list.btn_Add->menu()->actions(), QList<QAction *>{list.N_DR});
        QCOMPARE(list.N_DR->text(), QStringLiteral("批量导入"));
        list.show();
        // The hint label stays hidden when the list is opened directly; picker() expects it
        // visible when the list serves as a picker.
        QVERIFY(list.lbl_TS->isHidden());
        // The footer counts on the code column. Five products are seeded and the footer must read
        // 4.
        QCOMPARE(list.gd_ListFooter->summaryText(QStringLiteral("gd_Listcode")), QStringLiteral("合计：4"));
        // The price reads alike on both engines.
        const int lsj = list.qry_List->columnIndex(QStringLiteral("gd_Listlsj"));
        // Rows are found by code through findRecord and rowOfRecord rather than by position,
        // because display order is not fixed by this test.
        const int p02 = list.qry_List->rowOfRecord(list.qry_List->findRecord(QStringLiteral("code"), QStringLiteral("P02")));
        const int p01 = list.qry_List->rowOfRecord(list.qry_List->findRecord(QStringLiteral("code"), QStringLiteral("P01")));
        const int p03 = list.qry_List->rowOfRecord(list.qry_List->findRecord(QStringLiteral("code"), QStringLiteral("P03")));
        // 12.3456 keeps all four decimals, 3.5 shows without trailing zeros, and P03's null price
        // shows as nothing.
        QCOMPARE(list.qry_List->index(p02, lsj).data().toString(), QStringLiteral("12.3456"));
        QCOMPARE(list.qry_List->index(p01, lsj).data().toString(), QStringLiteral("3.5"));
        QCOMPARE(list.qry_List->index(p03, lsj).data().toString(), QString());
        list.close();
        // The main window's command and the navigation buttons reach the list through the registry.
        QVERIFY(WindowRegistry::has(QStringLiteral("fm_Product")));
        // create hands back a new widget that the caller owns, so unique_ptr deletes it at the end
        // of the test.
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("fm_Product")));
        QVERIFY(qobject_cast<Tfm_Product *>(w.get()));
    }

    // The exported price is the number the grid shows, and nothing where the grid shows nothing
    // (no price, a price of 0 or one that rounds to 0 at four places), alike on both engines; a
    // fifth decimal of 5 rounds up in both.
    void exportedPrices()
    {
        // Cases: E4 is 0 and E5 rounds to 0 at four places, so both show nothing. E8 (2.00005) and
        // E9 (0.00005) have a fifth decimal of 5 and round up to 2.0001 and 0.0001. E6 has 15
        // significant digits.
        const QList<std::pair<QString, QVariant>> prices{
            {QStringLiteral("E1"), 12.3456}, {QStringLiteral("E2"), 3.5}, {QStringLiteral("E3"), QVariant()},
            {QStringLiteral("E4"), 0.0}, {QStringLiteral("E5"), 0.00004}, {QStringLiteral("E6"), 12345678901234.5},
            {QStringLiteral("E7"), -0.5}, {QStringLiteral("E8"), 2.00005}, {QStringLiteral("E9"), 0.00005}};
        // There is no seed call here; the rows are added to those left by columns(), and the E
        // codes cannot clash with P01 to P05.
        for (const auto &[code, lsj] : prices)
            addProduct(code, QStringLiteral("物品") + code, QVariant(), 0, lsj);
        Tfm_Product list;
        list.show();
        // Gives pending events a turn so the shown grid is filled before it is exported.
        QCoreApplication::processEvents();
        const ExcelExport::Sheet sheet = ListExport::GridSheet(list.gd_List, list.qry_List, list.gd_ListFooter);
        int codeColumn = -1, priceColumn = -1;
        // Columns are found by caption, so the check does not depend on column order.
        for (int c = 0; c < sheet.Columns.size(); ++c) {
            if (sheet.Columns[c].Caption == QStringLiteral("物品编码"))
                codeColumn = c;
            if (sheet.Columns[c].Caption == QStringLiteral("默认售价"))
                priceColumn = c;
        }
        QVERIFY(codeColumn >= 0 && priceColumn >= 0);
        QMap<QString, ExcelExport::Cell> exported;
        QVector<ExcelExport::Cell> row(sheet.Columns.size());
        // The row buffer is reused, and each cell is emptied first so that a cell Row leaves unset
        // cannot show the previous row's value.
        for (int r = 0; r < sheet.RowCount; ++r) {
            for (ExcelExport::Cell &cell : row)
                cell.setEmpty();
            sheet.Row(r, row);
            exported.insert(row[codeColumn].Text, row[priceColumn]);
        }
        // Only these codes should export as numbers; E3, E4 and E5 are absent and must export as
        // empty cells.
        const QMap<QString, double> numbers{{QStringLiteral("E1"), 12.3456}, {QStringLiteral("E2"), 3.5},
                                            {QStringLiteral("E6"), 12345678901234.5}, {QStringLiteral("E7"), -0.5},
                                            {QStringLiteral("E8"), 2.0001}, {QStringLiteral("E9"), 0.0001}};
        for (const auto &[code, lsj] : prices) {
            QVERIFY2(exported.contains(code), qPrintable(code));
            const ExcelExport::Cell &cell = exported[code];
            const int row = list.qry_List->rowOfRecord(list.qry_List->findRecord(QStringLiteral("code"), code));
            const QString shown =
                list.qry_List->index(row, list.qry_List->columnIndex(QStringLiteral("gd_Listlsj"))).data().toString();
            if (numbers.contains(code)) {
                QVERIFY2(cell.Type == ExcelExport::CellType::Number, qPrintable(code));
                // Both the exported number and the grid text must equal the expected number
                // exactly, so the export and the display round alike.
                QCOMPARE(cell.Number, numbers[code]);
                QCOMPARE(shown.toDouble(), numbers[code]);
            } else {
                QVERIFY2(shown.isEmpty(), qPrintable(code + QLatin1Char(' ') + shown));
                QVERIFY2(cell.Type == ExcelExport::CellType::Empty, qPrintable(code));
            }
        }
    }

    // The picker: several products at once, active ones only in mode 1.
    void picker_data()
    {
        QTest::addColumn<QString>("mode");
        QTest::addColumn<QStringList>("choose");
        QTest::addColumn<int>("result");
        QTest::addColumn<QStringList>("ids");
        // Mode "1" offers active products only and "2" offers all records; result 1 means accepted
        // and 2 cancelled. The ids are expected in the order chosen (P03 before P01), not in code
        // order.
        QTest::newRow("several") << "1" << QStringList{"P03", "P01"} << 1 << QStringList{"P03", "P01"};
        QTest::newRow("one") << "1" << QStringList{"P02"} << 1 << QStringList{"P02"};
        QTest::newRow("a stopped one is not offered") << "1" << QStringList{"P05"} << 2 << QStringList{};
        QTest::newRow("all records: stopped too") << "2" << QStringList{"P05", "P04"} << 1 << QStringList{"P05", "P04"};
        QTest::newRow("cancelled") << "1" << QStringList{} << 2 << QStringList{};
    }
    void picker()
    {
        QFETCH(QString, mode);
        QFETCH(QStringList, choose);
        QFETCH(int, result);
        QFETCH(QStringList, ids);
        seed();
        pickChoice = choose;
        TRefer refer;
        // Passing the form name makes Refer open the product list as a picker; the callback
        // answers it exactly once.
        QCOMPARE(refer.SelectFromList(QStringLiteral("fm_Product"), QString(), QString(), mode, QString()), result);
        QCOMPARE(session.pickCalls, 1);
        QVERIFY(hintShown);
        auto *list = qobject_cast<Tfm_Product *>(refer.ListForm.data());
        QVERIFY(list);
        QVERIFY(list->multiSelect());
        if (result == 1) {
            QStringList expected;
            // refer.ID is expected to be the chosen products' autoids joined with commas.
            for (const QString &code : ids)
                expected << product(code).text(0, QStringLiteral("autoid"));
            QCOMPARE(refer.ID, expected.join(QLatin1Char(',')));
        }
        // Releases the list form that Refer kept in ListForm, once the test has read it.
        refer.FreeListForm();
    }

    // ---- the dialog ----------------------------------------------------------------------------

    void price_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("valid");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("shown");
        // Columns: the text typed into the price box, whether it is accepted, the value it stands
        // for, and the text it then shows. A zero is accepted but shows as empty.
        QTest::newRow("whole") << "12" << true << QVariant(12.0) << "12";
        QTest::newRow("four decimals") << "0.1234" << true << QVariant(0.1234) << "0.1234";
        QTest::newRow("trailing zeros go") << "5.5000" << true << QVariant(5.5) << "5.5";
        QTest::newRow("rounded once") << "2.00005" << true << QVariant(2.0001) << "2.0001";
        QTest::newRow("negative") << "-3.25" << true << QVariant(-3.25) << "-3.25";
        QTest::newRow("empty: none") << "" << true << QVariant() << "";
        QTest::newRow("zero shows empty") << "0" << true << QVariant(0.0) << "";
        QTest::newRow("not a number") << "abc" << false << QVariant() << "";
        QTest::newRow("grouping") << "1,000" << false << QVariant() << "";
        QTest::newRow("exponent") << "1e5" << false << QVariant() << "";
        // 15 significant digits fit. Four more decimals bring the total to 18, so that row is
        // refused.
        QTest::newRow("15 significant digits") << "12345678901234.5" << true << QVariant(12345678901234.5)
                                               << "12345678901234.5";
        QTest::newRow("14 and 4 digits") << "12345678901234.5678" << false << QVariant() << "";
    }

    // The price box takes only what the column gives back unchanged: no fifth decimal and no more
    // than 15 significant digits, typed in any locale.
    void priceHeldExactly()
    {
        seed();
        const qint64 id = product(QStringLiteral("P01")).integer(0, QStringLiteral("autoid"));
        TestPrompter rec;
        QPointer<Tfm_ProductEdit> dlg = openDialog(2, id);
        // Select all plus Backspace clears the loaded 3.5 before typing.
        dlg->edt_lsj->selectAll();
        QTest::keyClick(dlg->edt_lsj, Qt::Key_Backspace);
        EditCases::typeInto(dlg->edt_lsj, QStringLiteral("12345678901234.5678"));
        // Typing goes one key at a time, and the box stops after 12345678901234.5 because the next
        // digit would exceed 15 significant digits; "678" is dropped.
        QCOMPARE(dlg->edt_lsj->text(), QStringLiteral("12345678901234.5"));
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        const DbResult r = product(QStringLiteral("P01"));
        QCOMPARE(r.number(0, QStringLiteral("lsj"), 4), 12345678901234.5);
        // PriceText turns the stored value back into the same text the box showed.
        QCOMPARE(Tfm_ProductEdit::PriceText(r.value(0, QStringLiteral("lsj"))), QStringLiteral("12345678901234.5"));
        QTRY_VERIFY(!dlg);
    }

    void codeStoredTrimmed()
    {
        seed();
        // A shared case: it gets the dialog factory, the table, the code and name columns, and the
        // duplicate-code message it expects.
        EditCases::codeStoredTrimmed([](int mode, qint64 id) { return openDialog(mode, id); },
                                     QStringLiteral("tProduct"), QStringLiteral("code"), QStringLiteral("name"),
                                     QStringLiteral("对不起,该物品编码已存在!"));
    }

    // A new product from the list: initials, a typed class, dictionary boxes, price; then the next.
    void addFromList()
    {
        seed();
        Tfm_Product list;
        list.show();
        TestPrompter rec;
        QPointer<Tfm_ProductEdit> dlg;
        QString nextCode;
        // act_AddExecute does not return until the dialog closes, so the dialog's steps are queued
        // on a zero timer and run inside its event loop. If no dialog is found, the lambda returns
        // and the checks after act_AddExecute fail.
        QTimer::singleShot(0, this, [&] {
            dlg = list.findChild<Tfm_ProductEdit *>();
            if (!dlg)
                return;
            // The proposed code follows the highest existing one: P05 gives P06.
            QCOMPARE(dlg->edt_Code->text(), QStringLiteral("P06"));
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("雪碧"));
            // Typing the name fills the initials box in capitals: 雪碧 gives XB.
            QCOMPARE(dlg->edt_PY->text(), QStringLiteral("XB"));
            // Typing 果 into the class box resolves to 果汁, the only class the text identifies; the
            // saved typeid is that class's key.
            retype(dlg->edt_Typename, QStringLiteral("果"));
            QCOMPARE(dlg->edt_Typename->text(), QStringLiteral("果汁"));
            retype(dlg->edt_sppp, QStringLiteral("可口"));
            retype(dlg->edt_spxh, QStringLiteral("330ml"));
            // The unit is chosen through its button, and the callback picks U2, which fills 箱.
            pickChoice = QStringList{"U2"};
            dlg->edt_spdwButton->trigger();
            QCOMPARE(dlg->edt_spdw->text(), QStringLiteral("箱"));
            EditCases::typeInto(dlg->edt_spcj, QStringLiteral("某厂"));
            EditCases::typeInto(dlg->edt_lsj, QStringLiteral("2.3456"));
            // Save and continue stores P06 and clears the box for the next record: the code moves
            // on to P07, and class and price are emptied.
            dlg->btn_Continue->click();
            nextCode = dlg->edt_Code->text();
            QVERIFY(dlg->edt_Typename->text().isEmpty());
            QVERIFY(dlg->edt_lsj->text().isEmpty());
            // Closing the dialog ends act_AddExecute's loop; exactly one success message is
            // expected, from the one save.
            dlg->btn_Exit->click();
        });
        list.act_AddExecute();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(nextCode, QStringLiteral("P07"));
        const DbResult r = product(QStringLiteral("P06"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.text(0, QStringLiteral("name")), QStringLiteral("雪碧"));
        QCOMPARE(r.text(0, QStringLiteral("py")), QStringLiteral("XB"));
        QCOMPARE(r.integer(0, QStringLiteral("typeid")), cls.value(QStringLiteral("001001")));
        QCOMPARE(r.text(0, QStringLiteral("sppp")), QStringLiteral("可口"));
        QCOMPARE(r.text(0, QStringLiteral("spxh")), QStringLiteral("330ml"));
        QCOMPARE(r.text(0, QStringLiteral("spdw")), QStringLiteral("箱"));
        QCOMPARE(r.text(0, QStringLiteral("spcj")), QStringLiteral("某厂"));
        QCOMPARE(r.number(0, QStringLiteral("lsj"), 4), 2.3456);
        QCOMPARE(r.integer(0, QStringLiteral("stop")), 0);
        // Closed after "保存并添加": the list shows the new product.
        QVERIFY(listedCodes(&list).contains(QStringLiteral("P06")));
        list.close();
    }

    // The brand, model and unit boxes: typed text resolved against the dictionary or kept.
    void dictionaryBoxes_data()
    {
        // The box names both the edt_ field and the database column. pick is the code the picker
        // chooses, stored is the text expected in the box and the column, and category is the
        // dictionary category expected to open (empty: no picker at all).
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed"); // "<button>" presses the box's button
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("category");
        QTest::newRow("brand: one match") << "sppp" << "bsk" << "" << "百事可乐" << "";
        // Blanks around the text are trimmed, and text with no dictionary match is kept.
        QTest::newRow("brand: no match, kept") << "sppp" << "  自有牌 " << "" << "自有牌" << "";
        QTest::newRow("brand: two matches, kept as typed") << "sppp" << "百事" << "" << "百事" << "";
        QTest::newRow("brand: a stopped one is no match") << "sppp" << "停用" << "" << "停用" << "";
        QTest::newRow("brand: cleared") << "sppp" << "" << "" << "" << "";
        QTest::newRow("brand: button") << "sppp" << "<button>" << "B2" << "百事" << "商品品牌";
        // A cancelled pick leaves the original value that the UPDATE below set.
        QTest::newRow("brand: button cancelled") << "sppp" << "<button>" << "" << "原牌" << "商品品牌";
        QTest::newRow("model: one match") << "spxh" << "500" << "" << "500ml" << "";
        QTest::newRow("model: button") << "spxh" << "<button>" << "X1" << "500ml" << "规格型号";
        QTest::newRow("unit: one match") << "spdw" << "瓶" << "" << "瓶" << "";
        QTest::newRow("unit: a brand is no unit") << "spdw" << "可口" << "" << "可口" << "";
    }
    void dictionaryBoxes()
    {
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, pick);
        QFETCH(QString, stored);
        QFETCH(QString, category);
        seed();
        const qint64 id = product(QStringLiteral("P03")).integer(0, QStringLiteral("autoid"));
        // Known original values make it visible when a cancelled pick or a kept text leaves the
        // column unchanged.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tProduct SET sppp=?,spxh=?,spdw=? WHERE autoid=?"),
                            {QStringLiteral("原牌"), QStringLiteral("原型"), QStringLiteral("原位"), id}));
        pickChoice = pick.isEmpty() ? QStringList() : QStringList{pick};
        TestPrompter rec;
        QPointer<Tfm_ProductEdit> dlg = openDialog(2, id);
        // The box and its button action are found by objectName: edt_<box> and edt_<box>Button.
        auto *edit = dlg->findChild<QLineEdit *>(QStringLiteral("edt_") + box);
        QVERIFY(edit);
        if (typed == QLatin1String("<button>"))
            dlg->findChild<QAction *>(QStringLiteral("edt_") + box + QStringLiteral("Button"))->trigger();
        else
            retype(edit, typed);
        QCOMPARE(edit->text(), stored);
        // Only the button rows may open a picker, and only once.
        QCOMPARE(session.pickCalls, category.isEmpty() ? 0 : 1);
        QCOMPARE(pickedCategory, category);
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(product(QStringLiteral("P03")).text(0, box), stored);
        QTRY_VERIFY(!dlg);
    }

    // The price is read from numeric(18,4) and written back rounded; a save that changes other
    // fields leaves the price and the picture as they were.
    void priceAndPicture_data()
    {
        // The price column is numeric(18,4): 12.34560 is the same amount and stores as 12.3456,
        // and an empty box stores NULL.
        QTest::addColumn<QString>("typed"); // "<keep>" leaves the price box alone
        QTest::addColumn<QVariant>("stored");
        QTest::newRow("kept") << "<keep>" << QVariant(12.3456);
        QTest::newRow("changed") << "7.125" << QVariant(7.125);
        QTest::newRow("same amount spelt otherwise") << "12.34560" << QVariant(12.3456);
        QTest::newRow("removed") << "" << QVariant();
    }
    void priceAndPicture()
    {
        QFETCH(QString, typed);
        QFETCH(QVariant, stored);
        seed();
        const qint64 id = product(QStringLiteral("P02")).integer(0, QStringLiteral("autoid"));
        // The bytes include a NUL, so the length is passed explicitly; without it the array would
        // end at the first zero byte.
        const QByteArray picture("\x89PNG\r\n\x1a\n\0\x01\x02", 11);
        // pic and pfj are given values that the dialog's save must leave exactly as they were.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tProduct SET pic=?,pfj=? WHERE autoid=?"), {picture, 9.8765, id}));
        TestPrompter rec;
        QPointer<Tfm_ProductEdit> dlg = openDialog(2, id);
        QCOMPARE(dlg->edt_lsj->text(), QStringLiteral("12.3456"));
        if (typed != QLatin1String("<keep>")) {
            dlg->edt_lsj->selectAll();
            QTest::keyClick(dlg->edt_lsj, Qt::Key_Backspace);
            EditCases::typeInto(dlg->edt_lsj, typed);
        }
        // The memo change makes each save write something, even in the row that keeps the price.
        EditCases::typeInto(dlg->edt_Memo, QStringLiteral("备"));
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        const DbResult r = product(QStringLiteral("P02"));
        // Null is checked on its own because number() reads a null price as 0, which could not be
        // told apart from a stored 0.
        QCOMPARE(r.value(0, QStringLiteral("lsj")).isNull(), stored.isNull());
        QCOMPARE(r.number(0, QStringLiteral("lsj"), 4), stored.isNull() ? 0.0 : stored.toDouble());
        QCOMPARE(r.text(0, QStringLiteral("memo")), QStringLiteral("备"));
        QCOMPARE(r.value(0, QStringLiteral("pic")).toByteArray(), picture);
        QCOMPARE(r.number(0, QStringLiteral("pfj"), 4), 9.8765);
        QTRY_VERIFY(!dlg);
    }

    // Mode 0 views a record: every box is read only, Save and Continue are disabled, and
    // triggering the box buttons opens no picker, so pickCalls stays 0.
    void viewMode()
    {
        seed();
        const qint64 id = product(QStringLiteral("P02")).integer(0, QStringLiteral("autoid"));
        QPointer<Tfm_ProductEdit> dlg = openDialog(0, id);
        QCOMPARE(dlg->edt_Typename->text(), QStringLiteral("果汁"));
        QCOMPARE(dlg->edt_lsj->text(), QStringLiteral("12.3456"));
        for (QLineEdit *e : {dlg->edt_Typename, dlg->edt_Name, dlg->edt_sppp, dlg->edt_spxh, dlg->edt_spdw, dlg->edt_lsj})
            QVERIFY2(e->isReadOnly(), qPrintable(e->objectName()));
        QVERIFY(!dlg->btn_Save->isEnabled());
        QVERIFY(!dlg->btn_Continue->isEnabled());
        for (QAction *a : {dlg->edt_TypenameButton, dlg->edt_spppButton, dlg->edt_spxhButton, dlg->edt_spdwButton})
            a->trigger();
        QCOMPARE(session.pickCalls, 0);
        dlg->close();
        QTRY_VERIFY(!dlg);
    }

};

// A full application main is needed here because the tests show widgets and dialogs.
QTEST_MAIN(tst_product)
#include "tst_product.moc"
