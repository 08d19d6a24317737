// The business partner list with its class tree, the partner dialog (code proposal, checks, the
// class box through the picker, columns it does not show) and the partner picker.
#include "ClassTree.h"
#include "GridFooter.h"
#include "Global.h"
#include "ListCases.h"
#include "MasterDataWindows.h"
#include "Refer.h"
#include "EditCases.h"
#include "TestDb.h"
#include "TreeModel.h"
#include "Units.h"
#include "UnitsEdit.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTableView>
#include <QToolButton>
#include <QTreeView>
#include <QtTest>

namespace {
using ListCases::listedCodes;
// Adds a partner class through the shared tree-node helper and returns the new row id. Tests use
// that id as a parent for child classes and as the partners' typeid; stop=1 makes a stopped class,
// as for 003.
qint64 addClass(const QString &id, const QString &name, qint64 pid, int stop = 0)
{
    return ListCases::addNode(QStringLiteral("tUnitClass"), id, name, pid, stop);
}

// Inserts a partner with an empty py. A null typeid_ leaves the partner without a class, as for
// D04. prop fills the Prop column, which the dialog does not show. Returns the inserted row's id.
qint64 addUnit(const QString &code, const QString &name, const QVariant &typeid_, int stop = 0,
               const QVariant &prop = QVariant())
{
    return insert(QStringLiteral("INSERT INTO tUnit (code,name,py,typeid,stop,Prop) VALUES (?,?,?,?,?,?)"),
                  {code, name, QString(), typeid_, stop, prop});
}

// All columns of the partners with this code. Callers read row 0, or check that exactly one row
// came back.
DbResult unit(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT * FROM tUnit WHERE code=?"), {code});
}
} // namespace

// Each test calls reset() or seed() first, so no test depends on rows left by another. The one
// picker callback set in initTestCase answers every picker the code under test opens.
class tst_units : public QObject
{
    Q_OBJECT
private:
    ListCases::Session session;
    // Maps a class tree id such as "001001" to the row id addClass returned, so tests can compare
    // the stored typeid.
    QHash<QString, qint64> cls;
    QString pickChoice; // the picker's answer: a class tree id (or partner code), or empty to cancel
    QStringList pickSelect; // partner picker: rows selected besides the current one

    // Empties both tables and clears the picker's answer, its extra selection and the call count,
    // so a later test never gets an answer left by an earlier one.
    void reset()
    {
        QVERIFY(ListCases::startOver({"tUnitClass", "tUnit"}));
        cls.clear();
        pickChoice.clear();
        pickSelect.clear();
        session.pickCalls = 0;
    }
    // Four classes, with 003 stopped, and five partners: D01–D03 in classes, D04 without one, and
    // D05 stopped. The list then shows D01–D04, and the highest code, D05, makes the dialog
    // propose D06.
    void seed()
    {
        reset();
        cls[QStringLiteral("001")] = addClass(QStringLiteral("001"), QStringLiteral("客户"), 0);
        cls[QStringLiteral("001001")] = addClass(QStringLiteral("001001"), QStringLiteral("零售客户"), cls[QStringLiteral("001")]);
        cls[QStringLiteral("002")] = addClass(QStringLiteral("002"), QStringLiteral("供应商"), 0);
        cls[QStringLiteral("003")] = addClass(QStringLiteral("003"), QStringLiteral("停用分类"), 0, 1);
        addUnit(QStringLiteral("D01"), QStringLiteral("华东商贸"), cls[QStringLiteral("001")]);
        addUnit(QStringLiteral("D02"), QStringLiteral("街角便利店"), cls[QStringLiteral("001001")]);
        addUnit(QStringLiteral("D03"), QStringLiteral("远方工厂"), cls[QStringLiteral("002")]);
        addUnit(QStringLiteral("D04"), QStringLiteral("散客"), QVariant());
        addUnit(QStringLiteral("D05"), QStringLiteral("旧客户"), cls[QStringLiteral("001")], 1);
    }

private slots:
    void initTestCase()
    {
        // A partner picker is answered by code and any other picker, the class tree, by id. For a
        // partner picker the rows in pickSelect are selected first, so a test can check that only
        // the current row comes back.
        QVERIFY(session.start([this](QDialog *w) {
            const QString field = qobject_cast<Tfm_Units *>(w) ? QStringLiteral("code") : QStringLiteral("id");
            if (auto *units = qobject_cast<Tfm_Units *>(w); units && !pickSelect.isEmpty()) {
                QList<int> records;
                // Each extra code is looked up in the picker's own query and added to the
                // selection beside the current row.
                for (const QString &code : pickSelect)
                    records << units->qry_List->findRecord(QStringLiteral("code"), code);
                units->selectRecords(records);
            }
            // An empty pickChoice cancels the picker.
            return TestPrompter::chooseRecord(w, field, pickChoice);
        }));
    }
    void cleanupTestCase()
    {
        session.stop();
    }

    // Partner codes and names are stored trimmed: the record saves again, and "k9" is its duplicate.
    void codeStoredTrimmed()
    {
        reset();
        // reset() first, so the shared case starts from empty class and partner tables. The last
        // argument is the duplicate-code message this dialog shows when "k9" is saved a second
        // time.
        EditCases::codeStoredTrimmed(EditCases::opener<Tfm_UnitsEdit>(), QStringLiteral("tUnit"), QStringLiteral("code"),
                                     QStringLiteral("name"), QStringLiteral("对不起,该单位编码已存在!"));
    }

    // ---- the list ------------------------------------------------------------------------------

    void window()
    {
        // reset() leaves the list empty, so only the captions and the window's settings are
        // checked, not any rows.
        reset();
        Tfm_Units list;
        QCOMPARE(ListCases::columnCaptions(&list), (QStringList{"单位编码", "单位名称", "助记码", "所属分类",
                                                                "单位地址", "联系人", "联系电话", "手机号码", "传真",
                                                                "邮编", "开户银行", "银行帐号", "是否停用", "备注"}));
        QCOMPARE(list.objectName(), QStringLiteral("fm_Units"));
        QCOMPARE(list.windowTitle(), QStringLiteral("往来单位信息"));
        QCOMPARE(list.RightCode, QStringLiteral("0208"));
        QCOMPARE(list.ModuleName, QStringLiteral("往来单位信息"));
        QCOMPARE(list.FormCode, QStringLiteral("fm_Units"));
        QCOMPARE(list.TableName, QStringLiteral("tUnit"));
        QCOMPARE(list.KeyFieldName, QStringLiteral("autoid"));
        QVERIFY(list.ReportCode.isEmpty());
        QCOMPARE(list.btn_Add->text(), QStringLiteral("添 加"));
        // The registry must build the same class from the form name. unique_ptr deletes it at the
        // end of the test.
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("fm_Units")));
        QVERIFY(qobject_cast<Tfm_Units *>(w.get()));
    }

    // The picker returns the current partner alone, with its class name, whatever else is selected.
    void pick_data()
    {
        // result is what SelectFromList returns: 1 when a partner was taken, 2 when the chosen
        // code is not listed. D05 is stopped, so the picker cannot find it.
        QTest::addColumn<QString>("choice");
        QTest::addColumn<QStringList>("alsoSelected");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typeName");
        QTest::newRow("one row") << "D02" << QStringList() << 1 << "街角便利店" << "零售客户";
        QTest::newRow("others selected") << "D03" << QStringList{"D01", "D02"} << 1 << "远方工厂" << "供应商";
        // D04 has no class, so TypeName comes back empty rather than failing.
        QTest::newRow("without class") << "D04" << QStringList() << 1 << "散客" << "";
        QTest::newRow("stopped: not listed") << "D05" << QStringList() << 2 << "" << "";
    }
    void pick()
    {
        QFETCH(QString, choice);
        QFETCH(QStringList, alsoSelected);
        QFETCH(int, result);
        QFETCH(QString, name);
        QFETCH(QString, typeName);
        // seed() runs before the picker answers are set, because seed() calls reset(), which
        // clears them.
        seed();
        pickChoice = choice;
        pickSelect = alsoSelected;
        TRefer refer;
        QCOMPARE(refer.SelectFromList(QStringLiteral("fm_Units"), QString(), QString(), QStringLiteral("1"), QString()),
                 result);
        if (result == 1) {
            // refer.ID carries the partner's autoid as text, not its code.
            QCOMPARE(refer.ID, QString::number(unit(choice).integer(0, QStringLiteral("autoid"))));
            QCOMPARE(refer.Name, name);
            QCOMPARE(refer.TypeName, typeName);
        }
        // Releases the picker list form for each data row, whether or not a partner was taken.
        refer.FreeListForm();
    }

    // ---- the dialog ----------------------------------------------------------------------------

    // A new partner with every field and a typed class, from the list; it has no kind of its own.
    void addFromList()
    {
        seed();
        Tfm_Units list;
        list.show();
        TestPrompter rec;
        EditCases::addFromList<Tfm_UnitsEdit>(&list, [](Tfm_UnitsEdit *dlg) {
            // D06 follows the highest stored code, D05, even though D05 is stopped and not listed.
            QCOMPARE(dlg->edt_Code->text(), QStringLiteral("D06"));
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("新华书店"));
            // The mnemonic is filled from the typed name, one initial per character: four
            // characters give "XHSD".
            QCOMPARE(dlg->edt_PY->text(), QStringLiteral("XHSD"));
            // Typing part of a class name fills in the full name "零售客户". pickCalls stays 0, which
            // shows the picker was not opened.
            EditCases::retype(dlg->edt_Typename, QStringLiteral("零售"));
            QCOMPARE(dlg->edt_Typename->text(), QStringLiteral("零售客户"));
            EditCases::typeInto(dlg->edt_address, QStringLiteral("解放路1号"));
            EditCases::typeInto(dlg->edt_contact, QStringLiteral("王经理"));
            EditCases::typeInto(dlg->edt_phone, QStringLiteral("0571-1"));
            EditCases::typeInto(dlg->edt_mobile, QStringLiteral("139"));
            EditCases::typeInto(dlg->edt_fax, QStringLiteral("0571-2"));
            EditCases::typeInto(dlg->edt_post, QStringLiteral("310000"));
            EditCases::typeInto(dlg->edt_kfh, QStringLiteral("工商银行"));
            EditCases::typeInto(dlg->edt_zh, QStringLiteral("6222"));
            EditCases::typeInto(dlg->edt_Memo, QStringLiteral("老客户"));
        });
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(session.pickCalls, 0);
        const DbResult r = unit(QStringLiteral("D06"));
        QCOMPARE(r.size(), 1);
        // Prop stays empty: a partner added through the dialog gets no kind.
        const QList<QPair<QString, QString>> expected = {
            {"name", "新华书店"}, {"py", "XHSD"},     {"address", "解放路1号"}, {"contact", "王经理"},
            {"phone", "0571-1"}, {"mobile", "139"},   {"fax", "0571-2"},       {"post", "310000"},
            {"kfh", "工商银行"}, {"zh", "6222"},       {"memo", "老客户"},       {"Prop", ""}};
        for (const auto &e : expected)
            QCOMPARE(r.text(0, e.first), e.second);
        // typeid holds the row id of class 001001, not the text shown in the class box.
        QCOMPARE(r.integer(0, QStringLiteral("typeid")), cls.value(QStringLiteral("001001")));
        QCOMPARE(r.integer(0, QStringLiteral("stop")), 0);
        QCOMPARE(list.currentText(QStringLiteral("code")), QStringLiteral("D06"));
        QCOMPARE(list.currentText(QStringLiteral("TypeName")), QStringLiteral("零售客户"));
        // The footer counts 5 rows: D01–D04 plus the new D06. The stopped D05 is not listed.
        QCOMPARE(list.gd_ListFooter->summaryText(QStringLiteral("gd_Listcode")), QStringLiteral("5"));
        list.close();
    }

    // "保存并添加" starts the next partner with the next code; leaving reloads the list once.
    void saveAndAdd()
    {
        // act_AddExecute opens the dialog and returns only after it closes. The zero timer
        // therefore runs the script from inside that wait, when the dialog already exists.
        seed();
        Tfm_Units list;
        list.show();
        TestPrompter rec;
        QTimer::singleShot(0, this, [&] {
            auto *dlg = list.findChild<Tfm_UnitsEdit *>();
            // Without a dialog the script does nothing, and the checks after act_AddExecute fail
            // instead.
            if (!dlg)
                return;
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("甲"));
            dlg->btn_Continue->click();
            // After the first save, "保存并添加" clears the form and proposes the next code, D07.
            QCOMPARE(dlg->edt_Code->text(), QStringLiteral("D07"));
            QVERIFY(dlg->edt_Name->text().isEmpty());
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("乙"));
            dlg->btn_Continue->click();
            dlg->btn_Exit->click();
        });
        list.act_AddExecute();
        QCOMPARE(rec.texts, (QStringList{"操作成功!", "操作成功!"}));
        // Leaving the dialog reloads the list: both saves appear, and D05 is still hidden.
        QCOMPARE(listedCodes(&list), (QStringList{"D01", "D02", "D03", "D04", "D06", "D07"}));
        list.close();
    }

    // An imported partner keeps its kind and the columns the dialog does not show.
    void unshownColumnsKept()
    {
        seed();
        // A partner with the kind "客户" in Prop and no class, standing in for an imported row.
        const qint64 id = addUnit(QStringLiteral("I01"), QStringLiteral("导入客户"), QVariant(), 0, QStringLiteral("客户"));
        // jcje and SMS are written directly, because the dialog has no fields for them. The save
        // must leave them as they are.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tUnit SET jcje=?, SMS=? WHERE autoid=?"), {12.5, 1, id}));
        TestPrompter rec;
        QPointer<Tfm_UnitsEdit> dlg = new Tfm_UnitsEdit;
        // EditMode 2 opens an existing record for editing, and RecordID selects it by autoid.
        dlg->EditMode = 2;
        dlg->RecordID = id;
        dlg->show();
        QCOMPARE(dlg->edt_Name->text(), QStringLiteral("导入客户"));
        // Selecting the whole name first makes the typed text replace it instead of adding to it.
        dlg->edt_Name->selectAll();
        EditCases::typeInto(dlg->edt_Name, QStringLiteral("导入大客户"));
        dlg->chk_Stop->click();
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        const DbResult r = unit(QStringLiteral("I01"));
        QCOMPARE(r.text(0, QStringLiteral("name")), QStringLiteral("导入大客户"));
        // The mnemonic is worked out again from the new name: "导入大客户" gives "DRDKH".
        QCOMPARE(r.text(0, QStringLiteral("py")), QStringLiteral("DRDKH"));
        QCOMPARE(r.text(0, QStringLiteral("Prop")), QStringLiteral("客户"));
        QCOMPARE(r.number(0, QStringLiteral("jcje"), 2), 12.5);
        QCOMPARE(r.integer(0, QStringLiteral("SMS")), 1);
        QCOMPARE(r.integer(0, QStringLiteral("stop")), 1);
        // After a successful save the dialog removes itself. The QPointer turns null once that
        // deletion has run, and QTRY_VERIFY waits for it.
        QTRY_VERIFY(!dlg);
    }

    void viewMode()
    {
        seed();
        const qint64 id = unit(QStringLiteral("D02")).integer(0, QStringLiteral("autoid"));
        QPointer<Tfm_UnitsEdit> dlg = new Tfm_UnitsEdit;
        // EditMode 0 is view mode: every field is read-only, and both save buttons are disabled.
        dlg->EditMode = 0;
        dlg->RecordID = id;
        dlg->show();
        QCOMPARE(dlg->edt_Code->text(), QStringLiteral("D02"));
        QCOMPARE(dlg->edt_Typename->text(), QStringLiteral("零售客户"));
        QVERIFY(dlg->edt_Typename->isReadOnly());
        QVERIFY(dlg->edt_Name->isReadOnly());
        QVERIFY(dlg->edt_zh->isReadOnly());
        QVERIFY(!dlg->btn_Save->isEnabled());
        QVERIFY(!dlg->btn_Continue->isEnabled());
        // Triggering the class button in view mode must not open the picker, so pickCalls stays 0.
        dlg->edt_TypenameButton->trigger();
        QCOMPARE(session.pickCalls, 0);
        dlg->close();
        QTRY_VERIFY(!dlg);
    }
};

QTEST_MAIN(tst_units)
#include "tst_units.moc"
