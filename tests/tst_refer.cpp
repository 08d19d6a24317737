// The lookup picker: typed text resolved against code, name and initials, the list windows opened
// as modal pickers (answered through the pick hook), and what each kind hands back.
#include "BaseSingle.h"
#include "Dictionary.h"
#include "Global.h"
#include "MasterDataWindows.h"
#include "Refer.h"
#include "TestDb.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPointer>
#include <QtTest>

namespace {
qint64 addNode(const QString &table, const QString &id, const QString &name, const QString &py, qint64 pid,
               int stop = 0)
{
    return insert(QStringLiteral("INSERT INTO %1 (id,code,name,py,pid,stop) VALUES (?,?,?,?,?,?)").arg(table),
                  {id, id, name, py, pid, stop});
}

qint64 addEmployee(const QString &code, const QString &name, const QString &py, int stop = 0)
{
    return insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,stop) VALUES (?,?,?,?)"),
                  {code, name, py, stop});
}

qint64 addBase(const QString &code, const QString &name, const QString &py, int stop, int ccode)
{
    return insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,?,?)"),
                  {code, name, py, stop, ccode});
}

// What the hook saw of the picker and how it answered.
struct Pick
{
    int calls = 0;
    QString objectName;
    int selectMode = -1;
    bool modal = false;
    bool switchHidden = false;
    bool categoryEnabled = true;
    QString category;
    QStringList listed; // codes, in record order
    QString choose;     // code of the row to confirm; empty cancels
};
}

class tst_refer : public QObject
{
    Q_OBJECT
private:
    TestDb *db = nullptr;
    QHash<QString, qint64> ids; // code -> autoid
    Pick pick;

    void seed()
    {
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
        ids[QStringLiteral("B01")] = addBase(QStringLiteral("B01"), QStringLiteral("大号"), QStringLiteral("DH"), 0, 22);
        ids[QStringLiteral("B02")] = addBase(QStringLiteral("B02"), QStringLiteral("内置型号"), QStringLiteral("NZXH"), 2, 22);
        ids[QStringLiteral("B03")] = addBase(QStringLiteral("B03"), QStringLiteral("大号"), QStringLiteral("DH"), 0, 3);
    }

private slots:
    void initTestCase()
    {
        db = new TestDb;
        QString error;
        QVERIFY2(db->setUp(&error), qPrintable(error));
        registerMasterDataWindows();
        gIsAdmin = true;
        gUserCode = QStringLiteral("U1");
        TRefer::setPickHook([this](QWidget *w) {
            auto *list = qobject_cast<TBaseListCore *>(w);
            ++pick.calls;
            pick.objectName = w->objectName();
            pick.selectMode = list->SelectMode;
            pick.modal = list->isModal() && list->isVisible();
            pick.switchHidden = list->chk_ShowStop->isHidden();
            if (auto *dict = qobject_cast<Tfm_Dictionary *>(w)) {
                pick.categoryEnabled = dict->cmb_Type->isEnabled();
                pick.category = dict->cmb_Type->currentText();
            }
            pick.listed.clear();
            for (int r = 0; r < list->listCount(); ++r)
                pick.listed << list->listResult().text(r, QStringLiteral("code"));
            if (pick.choose.isEmpty() || !list->locate(QStringLiteral("code"), pick.choose)) {
                list->reject();
                return list->result();
            }
            list->act_SelectExecute();
            return list->result();
        });
    }
    void cleanupTestCase()
    {
        TRefer::setPickHook({});
        delete db;
    }
    void init()
    {
        pick = Pick();
    }

    // ---- typed text ----------------------------------------------------------------------------

    void lookup_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("filter");
        QTest::addColumn<QString>("choose");   // the picker's answer, when one opens
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("idOf");     // code of the expected record; "" for ID "0"
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("pickerOpened");

        QTest::newRow("blank text") << "fm_Employee" << "   " << "" << "" << 1 << "" << "" << "" << false;
        QTest::newRow("blank, unknown kind") << "fm_Nothing" << "" << "" << "" << 1 << "" << "" << "" << false;
        QTest::newRow("text, unknown kind") << "fm_Nothing" << "张" << "" << "" << 2 << "" << "" << "" << false;
        QTest::newRow("employee by code") << "fm_Employee" << " e01 " << "" << "" << 1 << "E01" << "张三" << "E01" << false;
        QTest::newRow("employee by initials") << "FM_EMPLOYEE" << "zs4" << "" << "" << 1 << "E03" << "张四" << "E03" << false;
        QTest::newRow("employee with a quote") << "fm_Employee" << "O'N" << "" << "" << 1 << "E02" << "O'Neil" << "E02" << false;
        QTest::newRow("employee, several kept") << "fm_Employee" << "张" << "" << "" << 1 << "" << "张" << "" << false;
        QTest::newRow("employee, stopped not found") << "fm_Employee" << "离职" << "" << "" << 1 << "" << "离职" << "" << false;
        QTest::newRow("dictionary, category 22") << "fm_Dictionary" << "大号" << "22" << "" << 1 << "B01" << "大号" << "" << false;
        QTest::newRow("dictionary, built-in found") << "fm_Dictionary" << "NZ" << "22" << "" << 1 << "B02" << "内置型号" << "" << false;
        QTest::newRow("dictionary, bad category") << "fm_Dictionary" << "大号" << "x" << "" << 2 << "" << "" << "" << false;
        QTest::newRow("dept, one match") << "fm_Dept" << "财务" << "" << "" << 1 << "002" << "财务部" << "" << false;
        QTest::newRow("dept, several: picked") << "fm_Dept" << "销售" << "" << "001001" << 1 << "001001" << "销售一组" << "" << true;
        QTest::newRow("dept, none: cancelled") << "fm_Dept" << "停用" << "" << "" << 2 << "" << "" << "" << true;
        QTest::newRow("product class") << "fm_ProductClass" << "YL" << "" << "" << 1 << "pc001" << "饮料" << "" << false;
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
        MsgRecorder rec;
        TRefer refer;
        QCOMPARE(refer.LookupByText(form, text, filter, pickerOpened ? 1 : 0, QString()), result);
        QCOMPARE(pick.calls, pickerOpened ? 1 : 0);
        QVERIFY(rec.texts.isEmpty());
        if (pickerOpened) {
            QCOMPARE(pick.objectName, form);
            QCOMPARE(pick.selectMode, 1);
            QVERIFY(pick.modal);
            QVERIFY(!pick.listed.contains(QStringLiteral("003"))); // active departments only
            QVERIFY(refer.ListForm);
        } else {
            QVERIFY(!refer.ListForm);
        }
        if (result == 1) {
            QCOMPARE(refer.ID, idOf.isEmpty() ? QStringLiteral("0") : QString::number(ids.value(idOf)));
            QCOMPARE(refer.Name, name);
            QCOMPARE(refer.Code, code);
            QVERIFY(refer.TypeName.isEmpty());
        }
        refer.FreeListForm();
        QVERIFY(!refer.ListForm);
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
        QTest::newRow("product class: code is the tree id") << "fm_ProductClass" << "" << " 1 " << "001" << 1 << 1 << "pc001" << "饮料" << "001";
        QTest::newRow("partner class") << "fm_UnitClass" << "" << "1" << "001" << 1 << 1 << "uc001" << "客户" << "";
        QTest::newRow("employee") << "fm_Employee" << "" << "1" << "E03" << 1 << 1 << "E03" << "张四" << "E03";
        QTest::newRow("employee, stopped in mode 2") << "fm_Employee" << "" << "2" << "X09" << 1 << 2 << "X09" << "离职" << "X09";
        QTest::newRow("employee, stopped hidden in mode 1") << "fm_Employee" << "" << "1" << "X09" << 2 << 1 << "" << "" << "";
        QTest::newRow("dictionary, models") << "fm_Dictionary" << "22" << "1" << "B02" << 1 << 1 << "B02" << "内置型号" << "";
        QTest::newRow("cancelled") << "fm_Employee" << "" << "1" << "" << 2 << 1 << "" << "" << "";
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
        QVERIFY(pick.switchHidden);
        QVERIFY(refer.ListForm && refer.ListForm->objectName() == form);
        if (form == QLatin1String("fm_Dictionary")) {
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
        refer.FreeListForm();
        QVERIFY(!list);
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
            QCOMPARE(refer.SelectFromList(QStringLiteral("fm_Dept"), {}, {}, QStringLiteral("1"), {}), 2);
            list = refer.ListForm;
            QVERIFY(list);
        }
        QVERIFY(!list);
    }

    // Without a database the lookup fails quietly.
    void lookupFailure()
    {
        seed();
        MsgRecorder rec;
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tEmployee RENAME TO tEmployeeX")));
        TRefer refer;
        const int r = refer.LookupByText(QStringLiteral("fm_Employee"), QStringLiteral("张"), {}, 0, {});
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tEmployeeX RENAME TO tEmployee")));
        QCOMPARE(r, 2);
        QVERIFY(rec.texts.isEmpty());
        QVERIFY(refer.ID.isEmpty() && refer.Name.isEmpty());
    }
};

QTEST_MAIN(tst_refer)
#include "tst_refer.moc"
