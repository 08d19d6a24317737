// The product and partner imports: the scheme commands against the database, and import runs over
// small workbooks written by the test (the mapping texts and code rules: tst_import_rules).
#include "DWInport.h"
#include "Global.h"
#include "InportData.h"
#include "Product.h"
#include "TestDb.h"
#include "TinyXlsx.h"
#include "Units.h"
#include "WPInport.h"
#include "Workbook.h"

#include <QAction>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTemporaryDir>
#include <QAbstractButton>
#include <QTableView>
#include <QtTest>

using Map = QList<QPair<QString, QString>>;

namespace {
// Selects the entry whose text equals name, then calls the choice handler itself so the scheme
// loads as it would after a user choice. findText gives -1 for an unknown name, which leaves no
// entry current. An empty name matches the blank first entry, which clears the mappings (see the
// end of schemeChooseAndSave).
void choose(TInportBase *w, const QString &name)
{
    w->cmb_FA->setCurrentIndex(w->cmb_FA->findText(name));
    w->cmb_FAClick();
}

// Column 1 of the mapping model holds the sheet column text for the field in that row, e.g. "A", a
// literal "[1]" or a joined "E,[-],B". The row must exist, since item() is dereferenced at once.
void setMapping(TInportBase *w, int row, const QString &text)
{
    w->dst_YS->item(row, 1)->setText(text);
}

// SkipEmptyParts drops the empty piece that a trailing line break would add, so the list holds
// exactly the logged lines.
QStringList logLines(TInportBase *w)
{
    return w->edt_log->toPlainText().split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}
} // namespace

// Every test slot starts with reset(), so no slot depends on rows or rights left behind by
// another. The database and the temporary folder are shared by all slots.
class TestImport : public QObject
{
    Q_OBJECT
private:
    // Started once in initTestCase and deleted in cleanupTestCase; every fm_DM call in the slots
    // runs against it.
    TestDb *db = nullptr;
    // Holds the workbooks the tests write; each test removes its file before writing it again.
    QTemporaryDir dir;
    // Screenshots go here: the NVKD_GRAB_DIR variable when set, otherwise a folder under the
    // system temp path.
    QString shots;

    // Empties the scheme, mapping, product, partner and user tables and restores the admin rights
    // and user code. schemeNewAndDelete turns the rights off for a while, so restoring them here
    // keeps later slots independent of it. A failing QVERIFY returns only from this helper, so the
    // calling test goes on after recording the failure.
    void reset()
    {
        for (const char *t : {"tDRFA", "tDRDetail", "tProduct", "tUnit", "tUser"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
    }

    // Inserts a scheme with fixed defaults: sheet "1", first row 2, last row 0, codes not
    // generated, duplicate rule -1 and end column "A". schemeStore shows LoadScheme reading
    // exactly these values back; kind goes into ccode and decides which window lists the scheme.
    void addScheme(const QString &name, const QString &kind)
    {
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDRFA (name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode) VALUES (?,'1',2,0,0,-1,'A',?)"),
                            {name, kind}));
    }

    // The product window with a scheme chosen and the given workbook as source.
    Tfm_WPInport *productWindow(const QString &file)
    {
        // Each call inserts another scheme named "P", so it suits only tests that start from
        // reset(). The caller owns the returned window; the tests hold it in a unique_ptr.
        addScheme(QStringLiteral("P"), QStringLiteral("物品"));
        auto *w = new Tfm_WPInport;
        w->show();
        choose(w, QStringLiteral("P"));
        w->edt_File->setText(file);
        return w;
    }

    QString productBook()
    {
        const QString f = dir.filePath(QStringLiteral("products.xlsx"));
        // Removing the old file first makes each call write a fresh workbook rather than depend on
        // an earlier one.
        QFile::remove(f);
        // Header in row 1, then three data rows. P01 has a price of 12.5 and model M3, P02 has no
        // price, and the third row has a numeric code 1003, as the logs expect, with price 3 and
        // no model. The class column is empty in every row.
        const TinyXlsx::Sheet rows{
            {QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("售价"), QStringLiteral("分类"), QStringLiteral("型号")},
            {QStringLiteral("P01"), QStringLiteral("螺丝"), QStringLiteral("=n:12.5"), QString(), QStringLiteral("M3")},
            {QStringLiteral("P02"), QStringLiteral("螺母"), QString(), QString(), QStringLiteral("M4")},
            {QStringLiteral("=n:1003"), QStringLiteral("垫片"), QStringLiteral("=n:3"), QString(), QString()},
        };
        // The cover sheet comes first, so sheet index 1 is the cover and index 2 holds the
        // products; runFailures and runGeneratesCodes rely on this order.
        TinyXlsx::write(f, {{QStringLiteral("封面"), {{QStringLiteral("x")}}}, {QStringLiteral("物品"), rows}});
        return f;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        // The double parentheses assign and test in one step; a null start fails the whole case
        // before any slot runs.
        QVERIFY((db = TestDb::started()));
        shots = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath() + QStringLiteral("/nvkd-shots"));
        // The result of mkpath is not checked, and neither is the result of the later
        // grab().save() calls, so a missing folder loses screenshots without failing any test.
        QDir().mkpath(shots);
    }
    // Deleted here, after every slot, because all slots share the one database.
    void cleanupTestCase()
    {
        delete db;
    }

    void schemeNewAndDelete()
    {
        reset();
        // A partner-kind scheme, added to show that the product window filters by kind but the
        // name check does not.
        addScheme(QStringLiteral("客户表"), QStringLiteral("单位"));
        Tfm_WPInport w;
        w.show();
        QCOMPARE(w.cmb_FA->count(), 1); // only the empty entry: the partner scheme is not listed
        QCOMPARE(w.windowTitle(), QStringLiteral("物品信息导入"));
        {
            TestPrompter rec;
            // The blanks around an existing partner scheme's name still give the "name exists"
            // message, so the window trims the input and compares names across kinds.
            rec.inputs << QStringLiteral("  客户表 ");
            w.btn_AddClick();
            QCOMPARE(rec.inputCaptions, QStringList{QStringLiteral("新建方案")});
            QCOMPARE(rec.last(), QStringLiteral("对不起,方案名称已存在!"));
        }
        {
            TestPrompter rec;
            // A name with an apostrophe must reach the table and the list unchanged; it is read
            // back below through a bound parameter.
            rec.inputs << QStringLiteral("O'Brien");
            w.btn_AddClick();
            QCOMPARE(rec.texts, (QStringList{QStringLiteral("请确认是否新建本方案"), QStringLiteral("保存成功!")}));
            QCOMPARE(w.cmb_FA->count(), 2);
            QCOMPARE(w.cmb_FA->itemText(1), QStringLiteral("O'Brien"));
            QCOMPARE(w.cmb_FA->currentIndex(), 0); // listed, not chosen
        }
        // The new scheme carries the same defaults that addScheme writes, with ccode set to the
        // product kind.
        const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM tDRFA WHERE name=?"), {QStringLiteral("O'Brien")});
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.text(0, "sheet"), QStringLiteral("1"));
        QCOMPARE(r.integer(0, "qsh"), 2);
        QCOMPARE(r.integer(0, "cfflag"), -1);
        QCOMPARE(r.text(0, "ccode"), QStringLiteral("物品"));
        {
            TestPrompter rec;
            // An empty input counts as a cancel: no message is shown and the queued input is
            // consumed.
            rec.inputs << QString(); // cancelled
            w.btn_AddClick();
            QVERIFY(rec.texts.isEmpty());
            QVERIFY(rec.inputs.isEmpty());
        }
        {
            // Without the rights nothing happens beyond the message.
            gIsAdmin = false;
            // Calls each of the four commands through a member pointer; each must show only the
            // no-rights message.
            for (auto cmd : {&TInportBase::btn_AddClick, &TInportBase::btn_SaveClick, &TInportBase::btn_DelClick, &TInportBase::btn_InClick}) {
                TestPrompter rec;
                (w.*cmd)();
                QCOMPARE(rec.texts, QStringList{NoRightText});
            }
            gIsAdmin = true;
        }
        // A mapping row for the scheme, so the delete below can be checked for removing its
        // details as well.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES (?,?,?)"),
                            {QStringLiteral("O'Brien"), QStringLiteral("物品名称（字符）"), QStringLiteral("B")}));
        choose(&w, QStringLiteral("O'Brien"));
        {
            TestPrompter rec;
            // Declining the confirmation leaves both schemes, the partner one and O'Brien, in the
            // table.
            rec.answers = {false};
            w.btn_DelClick();
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRFA")), 2);
        }
        {
            TestPrompter rec;
            // With no queued answer the confirmation is accepted here, as the expected success
            // message shows.
            w.btn_DelClick();
            QCOMPARE(rec.texts, (QStringList{QStringLiteral("请确认是否删除本方案"), QStringLiteral("删除成功!")}));
        }
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRFA WHERE name=?"), {QStringLiteral("O'Brien")}), 0);
        // No detail rows remain at all, because the partner scheme never had any.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRDetail")), 0);
        QCOMPARE(w.cmb_FA->count(), 1);
    }

    // A column letter typed at once after a click on the current mapping cell goes into it.
    void typingRightAfterAClick()
    {
        reset();
        addScheme(QStringLiteral("S1"), QStringLiteral("物品"));
        Tfm_WPInport w;
        w.show();
        choose(&w, QStringLiteral("S1"));
        QVERIFY(w.dst_YS->rowCount() > 1);
        // Key clicks go to QApplication::focusWidget(), so the window must be active first, or
        // focus would be empty.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        const QModelIndex cell = w.dst_YS->index(1, 1);
        w.grd_FA->setFocus();
        w.grd_FA->setCurrentIndex(cell);
        // The cell is already current before the click, which is the case where the first typed
        // key could otherwise be lost.
        QTest::mouseClick(w.grd_FA->viewport(), Qt::LeftButton, Qt::NoModifier, w.grd_FA->visualRect(cell).center());
        QTest::keyClick(QApplication::focusWidget(), 'C');
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        // An edit started by clicking a selected cell waits for the double-click interval, so the
        // test waits past it before reading the cell; a late editor would otherwise still be open
        // or overwrite the value.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        QCOMPARE(cell.data().toString(), QStringLiteral("C"));
        QCOMPARE(w.grd_FA->currentIndex().row(), 1);
    }

    void schemeChooseAndSave()
    {
        reset();
        addScheme(QStringLiteral("S1"), QStringLiteral("物品"));
        // Sheet by name, rows 3 to 9, duplicate rule 1 and end column B, so each field the window
        // loads can be told apart from the defaults.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDRFA SET sheet=?,qsh=3,jsh=9,zdflag=0,cfflag=1,endcol=? WHERE name='S1'"),
                            {QStringLiteral("物品"), QStringLiteral("B")}));
        // A stored caption with blanks around it still matches; one that matches no row is ignored.
        const Map stored{{QStringLiteral("物品编码（字符）"), QStringLiteral("A")},
                         {QStringLiteral(" 默认售价（数字）"), QStringLiteral("C")},
                         {QStringLiteral("旧字段"), QStringLiteral("D")},
                         {QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("[1]")}};
        // Stored captions: one exact, one with a leading blank, one unknown and one with a literal
        // value.
        for (const auto &d : stored)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES ('S1',?,?)"),
                                {d.first, d.second}));
        Tfm_WPInport w;
        w.show();
        choose(&w, QStringLiteral("S1"));
        // The product kind has 12 mapping rows. Row 0 is the code, row 1 the name, row 4 the spec
        // (spxh), row 8 the price, row 10 the stop flag and row 11 the class, whose field name
        // typeid sits in column 2.
        QCOMPARE(w.dst_YS->rowCount(), 12);
        QCOMPARE(w.edt_sheet->text(), QStringLiteral("物品"));
        QCOMPARE(w.edt_qsh->text(), QStringLiteral("3"));
        QCOMPARE(w.edt_jsh->text(), QStringLiteral("9"));
        QCOMPARE(w.edt_End->text(), QStringLiteral("B"));
        QCOMPARE(w.cfIndex(), 1);
        QCOMPARE(w.dst_YS->item(0, 1)->text(), QStringLiteral("A"));
        // The caption stored as " 默认售价（数字）" still lands in row 8, so stored captions are trimmed
        // before matching.
        QCOMPARE(w.dst_YS->item(8, 1)->text(), QStringLiteral("C"));
        QCOMPARE(w.dst_YS->item(10, 1)->text(), QStringLiteral("[1]"));
        QCOMPARE(w.dst_YS->item(11, 2)->text(), QStringLiteral("typeid"));
        w.grab().save(shots + QStringLiteral("/import_product.png"));
        // Nothing of the settings lies over anything else: the choices inside their group, the
        // note below it.
        {
            // The layout check finds the note label by its object name; a rename would fail the
            // test here.
            auto *note = w.findChild<QLabel *>(QStringLiteral("lbl_Note"));
            QVERIFY(note);
            // Requires the group to be at least as tall as its hint, the note's top to be no
            // higher than the group's bottom edge, and each button to lie inside the group's
            // contents rect.
            QVERIFY(w.rgp_CF->height() >= w.rgp_CF->minimumSizeHint().height());
            const QRect group(w.rgp_CF->mapTo(&w, QPoint(0, 0)), w.rgp_CF->size());
            QVERIFY(note->mapTo(&w, QPoint(0, 0)).y() >= group.bottom());
            for (QAbstractButton *b : w.rgp_CF->findChildren<QAbstractButton *>())
                QVERIFY(w.rgp_CF->contentsRect().contains(b->geometry()));
        }

        // Save: blank mappings are not stored, the unknown caption disappears.
        setMapping(&w, 1, QStringLiteral(" B "));
        // An all-blank mapping counts as empty and is not stored.
        setMapping(&w, 4, QStringLiteral("   "));
        w.edt_qsh->setText(QStringLiteral("4"));
        {
            TestPrompter rec;
            w.btn_SaveClick();
            QCOMPARE(rec.texts, (QStringList{QStringLiteral("请确认是否保存方案〖S1〗"), QStringLiteral("保存成功!")}));
        }
        // Four rows remain after the save: rows 0, 1, 8 and 10 of the grid. The unknown caption is
        // dropped, and autoid order follows grid order, so index 1 is the name mapping.
        const DbResult d = fm_DM->query(QStringLiteral("SELECT DBField,ExcelCol FROM tDRDetail WHERE name='S1' ORDER BY autoid"));
        QCOMPARE(d.size(), 4);
        QCOMPARE(d.text(1, "DBField"), QStringLiteral("物品名称（字符）"));
        QCOMPARE(d.text(1, "ExcelCol"), QStringLiteral("B"));
        // countOf reads the single value the query returns, here the stored first row, not a
        // count.
        QCOMPARE(countOf(QStringLiteral("SELECT qsh FROM tDRFA WHERE name='S1'")), 4);

        // Codes generated with no code column: the duplicate choice is stored as -1.
        setMapping(&w, 0, QString());
        // With codes generated, an empty code column is allowed. The duplicate rule is stored as
        // -1 and also cleared in the window, while zdflag becomes 1.
        w.chk_Auto->setChecked(true);
        {
            TestPrompter rec;
            w.btn_SaveClick();
            QCOMPARE(rec.last(), QStringLiteral("保存成功!"));
        }
        QCOMPARE(countOf(QStringLiteral("SELECT cfflag FROM tDRFA WHERE name='S1'")), -1);
        QCOMPARE(countOf(QStringLiteral("SELECT zdflag FROM tDRFA WHERE name='S1'")), 1);
        QCOMPARE(w.cfIndex(), -1);

        // Checks in their order.
        w.edt_End->clear();
        {
            TestPrompter rec;
            w.btn_SaveClick();
            QCOMPARE(rec.texts, QStringList{QStringLiteral("对不起,结束行检测列不能为空!")});
        }
        w.edt_End->setText(QStringLiteral("A"));
        w.chk_Auto->setChecked(false);
        {
            TestPrompter rec;
            w.btn_SaveClick();
            QCOMPARE(rec.texts, QStringList{QStringLiteral("对不起,不自动生成物品编码时,必须设置其对应的EXCEL列!")});
        }
        // A failure inside the transaction keeps the stored scheme whole.
        setMapping(&w, 0, QStringLiteral("A"));
        w.setCfIndex(0);
        // "-" is not a number, so the save fails inside its transaction. The three detail rows
        // from the previous save (rows 1, 8 and 10) must still be there afterwards.
        w.edt_qsh->setText(QStringLiteral("-"));
        {
            TestPrompter rec;
            w.btn_SaveClick();
            QVERIFY(rec.last().startsWith(QStringLiteral("对不起,保存失败\r\r")));
        }
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name='S1'")), 3);
        // A scheme deleted meanwhile is reported, not "saved".
        w.edt_qsh->setText(QStringLiteral("2"));
        // Only the scheme rows are deleted by hand; the detail rows stay, and the save must report
        // a failure rather than success.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tDRFA")));
        {
            TestPrompter rec;
            w.btn_SaveClick();
            QVERIFY(rec.last().startsWith(QStringLiteral("对不起,保存失败\r\r")));
        }
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name='S1'")), 3);
        // Choosing the blank entry clears every mapping cell but leaves the typed settings in
        // place.
        choose(&w, QString());
        QCOMPARE(w.dst_YS->item(0, 1)->text(), QString());
        QCOMPARE(w.edt_End->text(), QStringLiteral("A")); // settings kept
    }

    // The scheme storage on its own: defaults, a save with trimmed and blank mappings, the lookup
    // by caption, a save of a scheme deleted meanwhile, the delete.
    void schemeStore()
    {
        reset();
        QString error;
        // Calls the storage functions directly, without the window; each reports its failure text
        // through error.
        QVERIFY2(Inport::AddScheme(QStringLiteral("S"), QStringLiteral("物品"), &error), qPrintable(error));
        QVERIFY2(Inport::AddScheme(QStringLiteral("U"), QStringLiteral("单位"), &error), qPrintable(error));
        QStringList names;
        // SchemeNames filters by kind, so the partner scheme "U" is not listed.
        QVERIFY(Inport::SchemeNames(QStringLiteral("物品"), &names, &error));
        QCOMPARE(names, QStringList{"S"});
        bool exists = false;
        QVERIFY(Inport::SchemeExists(QStringLiteral("U"), &exists, &error) && exists);
        // "u " differs from the stored "U" in case and by a trailing blank, and it is not found,
        // so this lookup matches the name exactly as given.
        QVERIFY(Inport::SchemeExists(QStringLiteral("u "), &exists, &error) && !exists);

        InportScheme s;
        bool found = false;
        // found tells a missing scheme apart from a failed query; both calls return true here.
        QVERIFY(Inport::LoadScheme(QStringLiteral("S"), &s, &found, &error));
        QVERIFY(found);
        QCOMPARE(s.Sheet, QStringLiteral("1"));
        QCOMPARE(s.FirstRow, 2);
        QCOMPARE(s.LastRow, 0);
        QVERIFY(!s.AutoCode);
        QCOMPARE(s.Duplicates, -1);
        QCOMPARE(s.EndColumn, QStringLiteral("A"));
        QVERIFY(s.Mappings.isEmpty());

        // Blanks around the sheet, end column and mappings are stored trimmed. The blank mapping
        // is dropped, so two of the three mappings are stored.
        s.Sheet = QStringLiteral(" 物品 ");
        s.FirstRow = 3;
        s.LastRow = 9;
        s.AutoCode = true;
        s.Duplicates = 1;
        s.EndColumn = QStringLiteral(" B ");
        s.Mappings = {{QStringLiteral(" 物品名称（字符） "), QStringLiteral(" B ")},
                      {QStringLiteral("备注（字符）"), QStringLiteral("   ")},
                      {QStringLiteral("规格型号（字符）"), QStringLiteral("E,[-],B")}};
        QVERIFY2(Inport::SaveScheme(s, &error), qPrintable(error));
        InportScheme back;
        QVERIFY(Inport::LoadScheme(QStringLiteral("S"), &back, &found, &error) && found);
        QCOMPARE(back.Sheet, QStringLiteral("物品"));
        QCOMPARE(back.FirstRow, 3);
        QCOMPARE(back.LastRow, 9);
        QVERIFY(back.AutoCode);
        QCOMPARE(back.Duplicates, 1);
        QCOMPARE(back.EndColumn, QStringLiteral("B"));
        QCOMPARE(back.Mappings.size(), 2); // the blank one is not stored
        QCOMPARE(back.mapping(QStringLiteral("物品名称（字符）")), QStringLiteral("B"));
        // mapping() trims the caption it is asked for, and it gives an empty string for a caption
        // with no stored mapping.
        QCOMPARE(back.mapping(QStringLiteral(" 规格型号（字符）")), QStringLiteral("E,[-],B"));
        QCOMPARE(back.mapping(QStringLiteral("备注（字符）")), QString());

        // Deleted meanwhile: the save fails and stores no mapping rows of its own.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tDRFA WHERE name='S'")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tDRDetail")));
        QVERIFY(!Inport::SaveScheme(s, &error));
        QCOMPARE(error, QStringLiteral("方案〖S〗不存在"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRDetail")), 0);
        // A missing scheme still loads successfully with found false, and back is reset to the
        // defaults: the sheet returns to "1" from the "物品" it held before.
        QVERIFY(Inport::LoadScheme(QStringLiteral("S"), &back, &found, &error));
        QVERIFY(!found);
        QCOMPARE(back.Sheet, QStringLiteral("1"));

        // The same settings saved under the existing partner scheme store their two mappings under
        // that name.
        s.Name = QStringLiteral("U");
        QVERIFY(Inport::SaveScheme(s, &error));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRDetail WHERE name='U'")), 2);
        // Deleting a scheme removes its row from both tables.
        QVERIFY2(Inport::DeleteScheme(QStringLiteral("U"), &error), qPrintable(error));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRFA")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tDRDetail")), 0);
    }

    // The row loop on its own: what it logs, counts and answers for each duplicate rule.
    void runRows_data()
    {
        // Each row's expected log and count rest on productBook's three data rows plus the single
        // product stored before the run.
        QTest::addColumn<QString>("existing"); // the code already stored
        QTest::addColumn<int>("cf");
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<QString>("lsj"); // the price column's mapping
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("log");
        QTest::addColumn<int>("counted");
        // Rule 0 skips a row whose code is already stored; P01 and 1003 go in and 2 are counted.
        QTest::newRow("duplicate skipped") << "P02" << 0 << false << "C" << "导入完成!"
                                           << QStringList{"第〖2〗行物品编码〖P01〗已导入", "第〖3〗行物品编码〖P02〗重复,不导入",
                                                          "第〖4〗行物品编码〖1003〗已导入"}
                                           << 2;
        // Rule 1 gives a clashing code a new one: 1003 is stored, and after P01 and P02 go in, the
        // row gets P03.
        QTest::newRow("duplicate renumbered") << "1003" << 1 << false << "C" << "导入完成!"
                                              << QStringList{"第〖2〗行物品编码〖P01〗已导入", "第〖3〗行物品编码〖P02〗已导入",
                                                             "第〖4〗行物品编码〖P03〗已导入"}
                                              << 3;
        // With codes generated the code column is empty and the stored P02 is the starting point,
        // so the rows get P03, P04 and P05.
        QTest::newRow("codes generated") << "P02" << -1 << true << "C" << "导入完成!"
                                         << QStringList{"第〖2〗行物品编码〖P03〗已导入", "第〖3〗行物品编码〖P04〗已导入",
                                                        "第〖4〗行物品编码〖P05〗已导入"}
                                         << 3;
        // Mapping the price to the name column makes "螺丝" the first price; the run stops at row 2
        // with its message, after one row and none counted.
        QTest::newRow("a text price ends the run") << "P02" << 0 << false << "B" << "对不起,写数据表失败\r\r〖lsj〗的值〖螺丝〗不是有效的数字"
                                                   << QStringList{"第〖2〗行导入失败"} << 0;
    }
    void runRows()
    {
        QFETCH(QString, existing);
        QFETCH(int, cf);
        QFETCH(bool, autoCode);
        QFETCH(QString, lsj);
        QFETCH(QString, message);
        QFETCH(QStringList, log);
        QFETCH(int, counted);
        reset();
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tProduct (code,name,stop) VALUES (?,'旧',0)"), {existing}));
        Workbook wb;
        QString error;
        // Sheet 2 is the product sheet; the cover is sheet 1.
        QVERIFY2(wb.open(productBook(), &error) && wb.selectSheet(2, &error), qPrintable(error));
        const InportKind kind = Inport::ProductKind();
        // ColumnMap joins the given field-to-column pairs with the kind's defaults; with generated
        // codes the code column is left empty.
        const Map map = Inport::ColumnMap({{QStringLiteral("code"), autoCode ? QString() : QStringLiteral("A")},
                                           {QStringLiteral("name"), QStringLiteral("B")},
                                           {QStringLiteral("lsj"), lsj}},
                                          kind.defaults);
        QStringList lines;
        // rows counts the Row callbacks, one per sheet row handled; last keeps the final Counted
        // value.
        int rows = 0, last = 0;
        InportProgress progress;
        progress.Row = [&] { ++rows; };
        progress.Log = [&](const QString &line) { lines << line; };
        progress.Counted = [&](int n) { last = n; };
        // Arguments: first row 2, last row 0 (row 4 is still read, so 0 sets no limit here), end
        // column A, the generate flag and the duplicate rule.
        QCOMPARE(Inport::RunRows(kind, wb, map, 2, 0, QStringLiteral("A"), autoCode, cf, progress), message);
        QCOMPARE(lines, log);
        QCOMPARE(last, counted);
        // A failure at the first row ends the run after one row; a completed run handles all three
        // rows.
        QCOMPARE(rows, message == QStringLiteral("导入完成!") ? 3 : 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tProduct")), 1 + counted);
    }

    void runSkipsDuplicates()
    {
        reset();
        // The stored code is lowercase, yet the log reports P02 as a duplicate, so the duplicate
        // check ignores case.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tProduct (code,name,stop) VALUES ('p02','旧',0)")));
        std::unique_ptr<Tfm_WPInport> w(productWindow(productBook()));
        w->edt_sheet->setText(QStringLiteral("物品")); // by name
        setMapping(w.get(), 0, QStringLiteral("A"));
        setMapping(w.get(), 1, QStringLiteral("B"));
        // Row 4 joins column E, a literal "-" and column B: "M3" + "-" + "螺丝" gives "M3-螺丝", and
        // the 1003 row with no model gives "-垫片".
        setMapping(w.get(), 4, QStringLiteral("E,[-],B"));
        setMapping(w.get(), 8, QStringLiteral("C"));
        // "[1]" stores the literal 1 in every imported row's stop flag.
        setMapping(w.get(), 10, QStringLiteral("[1]"));
        w->setCfIndex(0);
        {
            TestPrompter rec;
            w->btn_InClick();
            QCOMPARE(rec.texts, (QStringList{QStringLiteral("请确认是否导入数据"), QStringLiteral("导入完成!")}));
        }
        QCOMPARE(logLines(w.get()), (QStringList{QStringLiteral("第〖2〗行物品编码〖P01〗已导入"),
                                                 QStringLiteral("第〖3〗行物品编码〖P02〗重复,不导入"),
                                                 QStringLiteral("第〖4〗行物品编码〖1003〗已导入")}));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("共导入2条"));
        // Index 0 is the product stored before the run, so index 1 is P01 and index 2 is 1003.
        const DbResult r = fm_DM->query(QStringLiteral("SELECT code,name,spxh,lsj,stop,typeid FROM tProduct ORDER BY autoid"));
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.text(1, "spxh"), QStringLiteral("M3-螺丝"));
        QCOMPARE(r.number(1, "lsj", 2), 12.5);
        QVERIFY(r.value(1, "typeid").isNull());
        QCOMPARE(r.integer(1, "stop"), 1);
        QCOMPARE(r.text(2, "spxh"), QStringLiteral("-垫片"));
        // After the run the import button is enabled again and the window no longer reports a
        // running import.
        QVERIFY(w->btn_In->isEnabled());
        QVERIFY(!w->running());
        w->grab().save(shots + QStringLiteral("/import_product_run.png"));

        // A second run clears the log; with rule 0 every row now is a duplicate.
        {
            TestPrompter rec;
            w->btn_InClick();
        }
        QCOMPARE(logLines(w.get()).size(), 3);
        QVERIFY(logLines(w.get()).first().endsWith(QStringLiteral("重复,不导入")));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("共导入2条"));
    }

    void runGeneratesCodes()
    {
        reset();
        std::unique_ptr<Tfm_WPInport> w(productWindow(productBook()));
        // Sheet 2 is chosen here by its index.
        w->edt_sheet->setText(QStringLiteral("2"));
        setMapping(w.get(), 1, QStringLiteral("B"));
        setMapping(w.get(), 8, QStringLiteral("C"));
        w->chk_Auto->setChecked(true);
        // Setting rule 1 has no effect while codes are generated: after the run the window shows
        // no rule.
        w->setCfIndex(1);
        {
            TestPrompter rec;
            w->btn_InClick();
            QCOMPARE(rec.last(), QStringLiteral("导入完成!"));
        }
        QCOMPARE(w->cfIndex(), -1);
        const DbResult r = fm_DM->query(QStringLiteral("SELECT code,stop,lsj FROM tProduct ORDER BY autoid"));
        QCOMPARE(r.size(), 3);
        // Codes are generated from an empty table as zero-padded numbers, 00001 to 00003. The
        // unmapped stop flag is 0, and P02's missing price is NULL.
        QCOMPARE(r.text(0, "code"), QStringLiteral("00001"));
        QCOMPARE(r.text(2, "code"), QStringLiteral("00003"));
        QCOMPARE(r.integer(0, "stop"), 0);
        QVERIFY(r.value(1, "lsj").isNull());

        // Rule 1: an existing code gets the next generated code; the last row limits the run.
        w->chk_Auto->setChecked(false);
        setMapping(w.get(), 0, QStringLiteral("A"));
        w->setCfIndex(1);
        // The stored 00003 becomes P01, so the sheet's P01 clashes and rule 1 gives that row P02.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tProduct SET code='P01' WHERE code='00003'")));
        // Last row 2 limits the run to sheet row 2 alone, so one product is added to the three
        // stored.
        w->edt_jsh->setText(QStringLiteral("2"));
        {
            TestPrompter rec;
            w->btn_InClick();
        }
        QCOMPARE(logLines(w.get()), QStringList{QStringLiteral("第〖2〗行物品编码〖P02〗已导入")});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tProduct")), 4);
    }

    void runFailures()
    {
        reset();
        std::unique_ptr<Tfm_WPInport> w(productWindow(productBook()));
        setMapping(w.get(), 0, QStringLiteral("A"));
        // The sheet is left at the default "1", which is the cover.
        w->setCfIndex(0);
        {
            // Sheet 1 is the cover: its end column holds "x" in row 1 only, so nothing is read.
            TestPrompter rec;
            w->btn_InClick();
            QCOMPARE(rec.last(), QStringLiteral("导入完成!"));
        }
        w->edt_sheet->setText(QStringLiteral("无此表"));
        {
            TestPrompter rec;
            w->btn_InClick();
            // An unknown sheet name fails the run, and the message names the sheet.
            QVERIFY(rec.last() != QStringLiteral("导入完成!"));
            QVERIFY(rec.last().contains(QStringLiteral("无此表")));
        }
        w->edt_sheet->setText(QStringLiteral("2"));
        w->edt_File->setText(dir.filePath(QStringLiteral("missing.xlsx")));
        {
            TestPrompter rec;
            w->btn_InClick();
            // A missing file gives two messages, the confirmation and then the error.
            QCOMPARE(rec.texts.size(), 2);
            QVERIFY(rec.last() != QStringLiteral("导入完成!"));
        }
        // After the failed run the save button is enabled again.
        QVERIFY(w->btn_Save->isEnabled());
        w->edt_File->clear();
        {
            TestPrompter rec;
            w->btn_InClick();
            // An empty path is refused with one message, before any confirmation.
            QCOMPARE(rec.texts, QStringList{QStringLiteral("对不起,请选择数据源文件!")});
        }
    }

    void runStopsAtFailedInsert()
    {
        // Empty code cells are not tested; the second one meets the unique code and ends the run.
        reset();
        const QString f = dir.filePath(QStringLiteral("blank.xlsx"));
        QFile::remove(f);
        QVERIFY(TinyXlsx::write(f, {{QStringLiteral("S"),
                                     {{QStringLiteral("h"), QStringLiteral("h")},
                                      {QString(), QStringLiteral("一")},
                                      {QString(), QStringLiteral("二")},
                                      {QStringLiteral("X"), QStringLiteral("三")}}}}));
        std::unique_ptr<Tfm_WPInport> w(productWindow(f));
        // The end column B decides where the sheet ends, so rows whose code cell is empty are
        // still read.
        w->edt_End->setText(QStringLiteral("B"));
        setMapping(w.get(), 0, QStringLiteral("A"));
        setMapping(w.get(), 1, QStringLiteral("B"));
        w->setCfIndex(0);
        TestPrompter rec;
        w->btn_InClick();
        QVERIFY2(rec.last().startsWith(QStringLiteral("对不起,写数据表失败\r\r")), qPrintable(rec.texts.join('|')));
        // Row 2 goes in with an empty code; row 3's empty code then clashes with it and ends the
        // run, so row X is never read.
        QCOMPARE(logLines(w.get()), (QStringList{QStringLiteral("第〖2〗行物品编码〖〗已导入"), QStringLiteral("第〖3〗行导入失败")}));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tProduct")), 1);
        QVERIFY(w->btn_In->isEnabled());
    }

    // A row that the database refuses says why in words where the database's code tells it, its
    // own text after: a code too long for the code column's index (PostgreSQL; SQLite stores it).
    void runRefusedByDatabase()
    {
        reset();
        QString code;
        // A fixed-seed generator picks 8000 characters from a 20000-wide range starting at U+4E00,
        // so the same text comes out on every run.
        quint32 x = 12345;
        for (int i = 0; i < 8000; ++i) { // characters that do not compress
            x = x * 1103515245u + 12345u;
            code += QChar(0x4E00 + int((x >> 8) % 20000));
        }
        const QString f = dir.filePath(QStringLiteral("long.xlsx"));
        QFile::remove(f);
        QVERIFY(TinyXlsx::write(f, {{QStringLiteral("S"), {{QStringLiteral("编码")}, {code}}}}));
        std::unique_ptr<Tfm_WPInport> w(productWindow(f));
        setMapping(w.get(), 0, QStringLiteral("A"));
        w->setCfIndex(0);
        TestPrompter rec;
        w->btn_InClick();
        // SQLite stores the long code, so there the run simply completes.
        if (TestDb::engine() == DbDriver::SQLite) {
            QCOMPARE(rec.last(), QStringLiteral("导入完成!"));
            return;
        }
        const QString lead = QStringLiteral("对不起,写数据表失败\r\r文本太长,超出了字段能存的长度\r");
        // The message must begin with the word explanation and carry more text after it, which is
        // the database's own message.
        QVERIFY2(rec.last().startsWith(lead) && rec.last().size() > lead.size(), qPrintable(rec.last()));
        QCOMPARE(logLines(w.get()), QStringList{QStringLiteral("第〖2〗行导入失败")});
    }

    // Each cell is converted to its column's type before it is bound, the same way on both engines.
    void runConvertsCellTypes_data()
    {
        QTest::addColumn<QString>("price");
        QTest::addColumn<QString>("stop");
        QTest::addColumn<QString>("typeId");
        // An empty failure means the row is imported; otherwise the run must end with that text
        // after the failure prefix.
        QTest::addColumn<QString>("failure"); // empty: the row is imported
        QTest::addColumn<QVariant>("lsj");
        QTest::addColumn<QVariant>("stopValue");
        QTest::newRow("numbers") << "=n:12.5" << "=n:1" << "=n:7" << "" << QVariant(12.5) << QVariant(1);
        // The expected 1.2346 is compared with the stored price read to four places.
        QTest::newRow("rounded as held") << "=n:1.23456" << "0" << "" << "" << QVariant(1.2346) << QVariant(0);
        // An empty text in a whole-number column is 0, as the database converts it: an imported
        // product is active unless its stop cell says otherwise, and so shows in the product list.
        QTest::newRow("empty price and class are NULL, an empty stop 0") << "" << "" << "" << "" << QVariant() << QVariant(0);
        QTest::newRow("price text") << "abc" << "0" << "" << "〖lsj〗的值〖abc〗不是有效的数字" << QVariant() << QVariant();
        // "1e400" is a text cell that overflows a double, so it is reported as not a valid number.
        QTest::newRow("price 1e400") << "1e400" << "0" << "" << "〖lsj〗的值〖1e400〗不是有效的数字" << QVariant()
                                     << QVariant();
        // A numeric 1e20 is a valid number but too big for the price, and it is shown as "1e+20".
        QTest::newRow("price too big") << "=n:1e20" << "0" << "" << "〖lsj〗的值〖1e+20〗超出允许范围" << QVariant()
                                       << QVariant();
        QTest::newRow("stop yes") << "1" << "yes" << "" << "〖STOP〗的值〖yes〗不是有效的数字" << QVariant() << QVariant();
        QTest::newRow("stop 是") << "1" << "是" << "" << "〖STOP〗的值〖是〗不是有效的数字" << QVariant() << QVariant();
        // A stop flag takes 0 or 1 alone.
        QTest::newRow("stop 2") << "1" << "=n:2" << "" << "〖STOP〗的值〖2〗只能是0或1" << QVariant() << QVariant();
        QTest::newRow("stop -1") << "1" << "-1" << "" << "〖STOP〗的值〖-1〗只能是0或1" << QVariant() << QVariant();
        QTest::newRow("stop 0.5") << "1" << "0.5" << "" << "〖STOP〗的值〖0.5〗只能是0或1" << QVariant() << QVariant();
        // "1.0" is accepted as a stop flag of 1.
        QTest::newRow("stop 1.0") << "1" << "1.0" << "" << "" << QVariant(1.0) << QVariant(1);
        QTest::newRow("class id text") << "1" << "0" << "x1" << "〖typeid〗的值〖x1〗不是有效的数字" << QVariant() << QVariant();
    }
    void runConvertsCellTypes()
    {
        QFETCH(QString, price);
        QFETCH(QString, stop);
        QFETCH(QString, typeId);
        QFETCH(QString, failure);
        QFETCH(QVariant, lsj);
        QFETCH(QVariant, stopValue);
        reset();
        const QString f = dir.filePath(QStringLiteral("types.xlsx"));
        QFile::remove(f);
        QVERIFY(TinyXlsx::write(f, {{QStringLiteral("S"),
                                     {{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("售价"),
                                       QStringLiteral("停用"), QStringLiteral("分类")},
                                      {QStringLiteral("T1"), QStringLiteral("货"), price, stop, typeId}}}}));
        std::unique_ptr<Tfm_WPInport> w(productWindow(f));
        // Rows 0, 1, 8, 10 and 11 map the code, name, price, stop and class to columns A to E.
        setMapping(w.get(), 0, QStringLiteral("A"));
        setMapping(w.get(), 1, QStringLiteral("B"));
        setMapping(w.get(), 8, QStringLiteral("C"));
        setMapping(w.get(), 10, QStringLiteral("D"));
        setMapping(w.get(), 11, QStringLiteral("E"));
        w->setCfIndex(0);
        TestPrompter rec;
        w->btn_InClick();
        if (!failure.isEmpty()) {
            // A failed row is logged, nothing is stored, and the message is the prefix followed by
            // the expected reason.
            QCOMPARE(rec.last(), QStringLiteral("对不起,写数据表失败\r\r") + failure);
            QCOMPARE(logLines(w.get()), QStringList{QStringLiteral("第〖2〗行导入失败")});
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tProduct")), 0);
            return;
        }
        QCOMPARE(rec.last(), QStringLiteral("导入完成!"));
        QCOMPARE(logLines(w.get()), QStringList{QStringLiteral("第〖2〗行物品编码〖T1〗已导入")});
        const DbResult r = fm_DM->query(QStringLiteral("SELECT lsj,stop,typeid FROM tProduct"));
        QCOMPARE(r.size(), 1);
        // Null-ness is checked apart from the value, so an empty cell stored as 0 cannot pass for
        // NULL.
        QCOMPARE(r.value(0, "lsj").isNull(), lsj.isNull());
        QCOMPARE(r.number(0, "lsj", 4), lsj.toDouble());
        QCOMPARE(r.value(0, "stop").isNull(), stopValue.isNull());
        QCOMPARE(r.integer(0, "stop"), stopValue.toLongLong());
        QCOMPARE(r.value(0, "typeid").isNull(), typeId.isEmpty());
        // Only the "numbers" row has a class id, the numeric 7.
        if (!typeId.isEmpty())
            QCOMPARE(r.integer(0, "typeid"), qint64(7));
    }

    void partnerRun()
    {
        reset();
        const QString f = dir.filePath(QStringLiteral("units.xlsx"));
        QFile::remove(f);
        QVERIFY(TinyXlsx::write(f, {{QStringLiteral("S"),
                                     {{QStringLiteral("编码"), QStringLiteral("电话"), QStringLiteral("停用")},
                                      {QStringLiteral("U01"), QStringLiteral("=n:5551234"), QString()}}}}));
        addScheme(QStringLiteral("U"), QStringLiteral("单位"));
        Tfm_DWInport w;
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("往来单位导入"));
        QCOMPARE(w.chk_Auto->text(), QStringLiteral("自动生成单位编码"));
        choose(&w, QStringLiteral("U"));
        // The partner kind has 14 mapping rows: row 0 is the code, row 5 the phone and row 12 the
        // stop flag.
        QCOMPARE(w.dst_YS->rowCount(), 14);
        w.edt_File->setText(f);
        setMapping(&w, 0, QStringLiteral("A"));
        setMapping(&w, 5, QStringLiteral("B"));
        setMapping(&w, 12, QStringLiteral("C"));
        {
            TestPrompter rec;
            w.btn_InClick();
            // The partner run is refused until a duplicate rule is chosen.
            QCOMPARE(rec.last(), QStringLiteral("对不起,请设置单位编码重复时的处理方式!"));
        }
        w.setCfIndex(0);
        {
            TestPrompter rec;
            w.btn_InClick();
            QCOMPARE(rec.last(), QStringLiteral("导入完成!"));
        }
        QCOMPARE(logLines(&w), QStringList{QStringLiteral("第〖2〗行单位编码〖U01〗已导入")});
        const DbResult r = fm_DM->query(QStringLiteral("SELECT code,name,phone,Prop,stop FROM tUnit"));
        QCOMPARE(r.size(), 1);
        // The numeric phone cell is stored as its number text, and Prop gets the kind's default
        // although it is not mapped.
        QCOMPARE(r.text(0, "phone"), QStringLiteral("5551234"));
        QCOMPARE(r.text(0, "Prop"), QStringLiteral("客户"));
        // The unmapped name reads back empty.
        QCOMPARE(r.text(0, "name"), QString());
        // The mapped stop cell was empty: an active partner, shown in the partner list.
        QVERIFY(!r.value(0, "stop").isNull());
        QCOMPARE(r.integer(0, "stop"), 0);
        w.grab().save(shots + QStringLiteral("/import_partner.png"));
    }

    // The source file comes from the file choice; a cancel keeps the file chosen before.
    void sourceFileChoice()
    {
        reset();
        Tfm_WPInport w;
        w.show();
        TestPrompter rec;
        // The prompter answers the first file choice with a path and the second with an empty
        // string, which counts as a cancel.
        rec.files = {QStringLiteral("/data/物品.xlsx"), QString()};
        w.btn_File->click();
        QCOMPARE(w.edt_File->text(), QStringLiteral("/data/物品.xlsx"));
        w.btn_File->click();
        QCOMPARE(w.edt_File->text(), QStringLiteral("/data/物品.xlsx"));
        // Both clicks asked for a file: an open dialog, not a save dialog, with the Excel filter,
        // and no message was shown.
        QCOMPARE(rec.fileChoices.size(), 2);
        QVERIFY(!rec.fileChoices[0].Save);
        QCOMPARE(rec.fileChoices[0].Filter, QStringLiteral("Excel (*.xls *.xlsx)"));
        QVERIFY(rec.texts.isEmpty());
    }

    void listsOpenTheImport()
    {
        reset();
        QString opened;
        bool globalSet = false;
        TestPrompter prompt;
        // Runs when a dialog is shown: it records the dialog's name and whether the matching
        // global points at it during the show, then returns 0 without running the dialog.
        prompt.onPick = [&](QDialog *w) {
            opened = w->objectName();
            globalSet = fm_WPInport == w || fm_DWInport == w;
            return 0;
        };
        {
            Tfm_Product list;
            QCOMPARE(list.N_DR->text(), QStringLiteral("批量导入"));
            list.N_DR->trigger();
            QCOMPARE(opened, QStringLiteral("fm_WPInport"));
            QVERIFY(globalSet);
            // Once the dialog closes, the global is back to null.
            QVERIFY(!fm_WPInport);
        }
        {
            Tfm_Units list;
            // The partner list's import action opens the partner window the same way.
            list.N_DR->trigger();
            QCOMPARE(opened, QStringLiteral("fm_DWInport"));
            QVERIFY(!fm_DWInport);
        }
    }
};

// QTEST_MAIN builds the application object the widgets need and runs the private slots in the
// order they are declared.
QTEST_MAIN(TestImport)
#include "tst_import.moc"
