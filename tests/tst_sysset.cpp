// The settings dialog over tSysSet and the about box. Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "Global.h"
#include "SysSet.h"

#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

// Each private slot runs as one test, and init and cleanup wrap every slot, so each test gets a
// database of its own.
class tst_sysset : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void firstStart();
    void showsEveryRow();
    void save_data();
    void save();
    void changedElsewhereIsNotOverwritten();
    void changedInCaseOnlyIsNotOverwritten();
    void savesOverNullAndEmpty_data();
    void savesOverNullAndEmpty();
    void enterGoesToTheNextValue();
    void about();

private:
    // Test helper for reading back what was saved; see its definition.
    QString valueOf(int autoId);
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TestPrompter> msgs;
};

// A fresh TestDb for every test function means no test sees another's writes. Every test except
// firstStart also gets a parameter row with AutoID 20, which gives the grid three rows (15, 16,
// 20) instead of two. The default user is an administrator.
void tst_sysset::init()
{
    msgs.reset();
    db = std::make_unique<TestDb>();
    QString error;
    // A failed setup stops the test and reports the error text that setUp filled in.
    QVERIFY2(db->setUp(&error), qPrintable(error));
    // The first start sees the parameters exactly as the database was created with them.
    if (QLatin1String(QTest::currentTestFunction()) != QLatin1String("firstStart"))
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tSysSet (AutoID,Code,Name,SetValue) VALUES (20,'X','试验参数','a')")));
    msgs = std::make_unique<TestPrompter>();
    // The save test overrides these two globals per row; the other tests keep the administrator.
    gIsAdmin = true;
    gUserCode = QStringLiteral("ADMIN");
}

// Tears down in the reverse order of init: the prompter first, then the database.
void tst_sysset::cleanup()
{
    msgs.reset();
    db.reset();
}

// Reads SetValue straight from tSysSet rather than from the dialog's model, so the checks see what
// really reached the database.
QString tst_sysset::valueOf(int autoId)
{
    return fm_DM->query(QStringLiteral("SELECT SetValue FROM tSysSet WHERE AutoID=?"), {autoId}).text(0, QStringLiteral("SetValue"));
}

// A new firm's first start: a seeded parameter changed in the grid's own editor and saved.
void tst_sysset::firstStart()
{
    Tfm_SysSet dlg;
    dlg.show();
    // Waiting for activation matters because the next lines rely on keyboard focus being in the
    // editor the dialog opens on show.
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    QCOMPARE(dlg.dst_Master->rowCount(), 2); // rows 15 and 16
    QCOMPARE(dlg.gd_list->currentIndex(), dlg.dst_Master->index(0, TSysSetModel::ValueColumn));
    // qobject_cast yields null if the focused widget is not a line edit, and the next check then
    // fails.
    auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
    QVERIFY(editor);
    // Selecting all first makes the typed "3" replace the seeded value instead of being appended
    // to it.
    editor->selectAll();
    QTest::keyClicks(editor, QStringLiteral("3"));
    dlg.btn_Save->click();
    // No answer is queued here, yet the success message follows the question, so the prompter's
    // default answer lets the save proceed.
    QCOMPARE(msgs->texts, (QStringList{"请确认是否保存设置!", "设置参数成功!"}));
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    QCOMPARE(valueOf(15), QStringLiteral("3"));
    // Row 16 was not edited and must keep its seeded value.
    QCOMPARE(valueOf(16), QStringLiteral("530917"));
}

void tst_sysset::showsEveryRow()
{
    Tfm_SysSet dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("系统参数设置"));
    // Three rows because init added row 20 for this test.
    QCOMPARE(dlg.dst_Master->rowCount(), 3); // rows 15, 16 and 20
    // Column 2 is the value column, the one the save writes back.
    QCOMPARE(dlg.dst_Master->headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("值"));
    QCOMPARE(dlg.dst_Master->index(0, 2).data().toString(), QStringLiteral("1"));
    // Only the value column is editable; code and name are read-only.
    QVERIFY(!(dlg.dst_Master->flags(dlg.dst_Master->index(0, 0)) & Qt::ItemIsEditable));
    QVERIFY(!(dlg.dst_Master->flags(dlg.dst_Master->index(0, 1)) & Qt::ItemIsEditable));
    QVERIFY(dlg.dst_Master->flags(dlg.dst_Master->index(0, 2)) & Qt::ItemIsEditable);
    // Opening and showing the dialog raises no message at all.
    QVERIFY(msgs->texts.isEmpty());
}

void tst_sysset::save_data()
{
    // The columns are the admin flag, the right codes granted to the user, the answer to the
    // confirmation question, the object name of the button to click, the expected messages and
    // whether the edits reach the database.
    QTest::addColumn<bool>("admin");
    QTest::addColumn<QStringList>("granted");
    QTest::addColumn<bool>("yes");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<bool>("written");
    QTest::newRow("save, two rows") << true << QStringList() << true << "btn_Save"
                                    << QStringList{"请确认是否保存设置!", "设置参数成功!"} << true;
    QTest::newRow("user with right 0102") << false << QStringList{"0102"} << true << "btn_Save"
                                          << QStringList{"请确认是否保存设置!", "设置参数成功!"} << true;
    // A non-admin without a granted code gets only the no-right text, and no question is asked.
    QTest::newRow("no right") << false << QStringList() << true << "btn_Save" << QStringList{NoRightText} << false;
    QTest::newRow("answer no") << true << QStringList() << false << "btn_Save" << QStringList{"请确认是否保存设置!"}
                               << false;
    // Exit asks nothing and saves nothing.
    QTest::newRow("exit discards") << true << QStringList() << true << "btn_Exit" << QStringList() << false;
}

void tst_sysset::save()
{
    QFETCH(bool, admin);
    QFETCH(QStringList, granted);
    QFETCH(bool, yes);
    QFETCH(QString, button);
    QFETCH(QStringList, messages);
    QFETCH(bool, written);
    gIsAdmin = admin;
    // The user code must match the PID of the TRUAUTH rows inserted below.
    gUserCode = QStringLiteral("ZHANG");
    for (const QString &c : granted)
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES ('ZHANG',?,2,2)"), {c}));

    Tfm_SysSet dlg;
    dlg.show();
    // Rows 0 and 2 are AutoID 15 and 20 in the order showsEveryRow shows. The value "b;c" checks
    // that a semicolon is stored as typed.
    QVERIFY(dlg.dst_Master->setData(dlg.dst_Master->index(0, 2), QStringLiteral("6"), Qt::EditRole));
    QVERIFY(dlg.dst_Master->setData(dlg.dst_Master->index(2, 2), QStringLiteral("b;c"), Qt::EditRole));
    // One queued answer for the confirmation question; rows that never ask leave it unused.
    msgs->answers = {yes};
    // The button is found by object name, so each data row must name an existing child button.
    dlg.findChild<QPushButton *>(button)->click();
    QCOMPARE(msgs->texts, messages);
    // When nothing is written, the seeded values remain: "1" for row 15 and "a" from init for row
    // 20.
    QCOMPARE(valueOf(15), written ? QStringLiteral("6") : QStringLiteral("1"));
    QCOMPARE(valueOf(20), written ? QStringLiteral("b;c") : QStringLiteral("a"));
    QCOMPARE(valueOf(16), QStringLiteral("530917")); // untouched rows stay as they are
    // Three outcomes: accepted after a save, rejected after Exit, and otherwise the dialog stays
    // open.
    if (written)
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
    else if (button == QLatin1String("btn_Exit"))
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
    else
        QVERIFY(dlg.isVisible()); // the changes stay in the grid
}

void tst_sysset::changedElsewhereIsNotOverwritten()
{
    Tfm_SysSet dlg;
    dlg.show();
    QVERIFY(dlg.dst_Master->setData(dlg.dst_Master->index(0, 2), QStringLiteral("6"), Qt::EditRole));
    QVERIFY(dlg.dst_Master->setData(dlg.dst_Master->index(2, 2), QStringLiteral("z"), Qt::EditRole));
    // The row is changed behind the dialog after it loaded, so the save finds the stored value
    // differs from the one it read.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='9' WHERE AutoID=20")));
    dlg.btn_Save->click();
    // Only the prefix, with its two carriage returns, is checked; the detail after it is not.
    QVERIFY(msgs->last().startsWith(QStringLiteral("对不起,读取数据表失败\r\r")));
    QCOMPARE(valueOf(20), QStringLiteral("9"));
    // The edit to row 15 was valid, yet it is not written either: the save is all or nothing.
    QCOMPARE(valueOf(15), QStringLiteral("1")); // nothing of the batch is written
    QVERIFY(dlg.isVisible());
}

// A value another user changed in letter case only is a change too.
void tst_sysset::changedInCaseOnlyIsNotOverwritten()
{
    // This is set before the dialog opens, so the loaded value is the lower-case text.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='abc' WHERE AutoID=20")));
    Tfm_SysSet dlg;
    dlg.show();
    QVERIFY(dlg.dst_Master->setData(dlg.dst_Master->index(2, 2), QStringLiteral("z"), Qt::EditRole));
    // A case-only change must still count as a mismatch on both engines, so the comparison cannot
    // be case-insensitive.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='ABC' WHERE AutoID=20")));
    dlg.btn_Save->click();
    QVERIFY(msgs->last().startsWith(QStringLiteral("对不起,读取数据表失败\r\r")));
    QCOMPARE(valueOf(20), QStringLiteral("ABC"));
    QVERIFY(dlg.isVisible());
}

// A parameter without a value (NULL or an empty text) is saved like any other; an emptied value
// is stored as an empty text.
void tst_sysset::savesOverNullAndEmpty_data()
{
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("typed");
    // A QVariant of type QString that holds no value binds as SQL NULL.
    QTest::newRow("NULL to a value") << QVariant(QMetaType::fromType<QString>()) << "x";
    QTest::newRow("empty to a value") << QVariant(QString("")) << "x";
    // Emptying an existing value.
    QTest::newRow("a value to empty") << QVariant(QStringLiteral("a")) << "";
}

void tst_sysset::savesOverNullAndEmpty()
{
    QFETCH(QVariant, stored);
    QFETCH(QString, typed);
    // The starting value is placed before the dialog opens, so the dialog loads it as its
    // baseline.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue=? WHERE AutoID=20"), {stored}));
    Tfm_SysSet dlg;
    dlg.show();
    QVERIFY(dlg.dst_Master->setData(dlg.dst_Master->index(2, 2), typed, Qt::EditRole));
    dlg.btn_Save->click();
    QCOMPARE(msgs->texts, (QStringList{"请确认是否保存设置!", "设置参数成功!"}));
    const DbResult r = fm_DM->query(QStringLiteral("SELECT SetValue FROM tSysSet WHERE AutoID=20"));
    // The isNull check tells an empty text apart from NULL, which toString alone would turn into
    // the same empty string.
    QVERIFY(!r.value(0, 0).isNull());
    QCOMPARE(r.value(0, 0).toString(), typed);
}

void tst_sysset::enterGoesToTheNextValue()
{
    // One editor at a time: the view opens none twice, on show or on Enter.
    QTest::failOnWarning(QRegularExpression(QStringLiteral("editing failed")));
    Tfm_SysSet dlg;
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    // The current cell starts on the value column of the first row.
    QCOMPARE(dlg.gd_list->currentIndex(), dlg.dst_Master->index(0, 2));
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor);
    QTest::keyClicks(editor, QStringLiteral("2"));
    // Return commits the edit and moves on to the same column of the next row.
    QTest::keyClick(editor, Qt::Key_Return);
    QCOMPARE(dlg.gd_list->currentIndex(), dlg.dst_Master->index(1, 2));
    // The change is committed to the model's row even though nothing has been saved.
    QVERIFY(dlg.dst_Master->rows().at(0).changed());
    // Screenshots go to NVKD_GRAB_DIR or the system temp directory. The engine name in the file
    // name keeps the SQLite and PostgreSQL runs from overwriting each other.
    const QString out = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath());
    QVERIFY(dlg.grab().save(out + QStringLiteral("/sysset_%1.png").arg(TestDb::engineName())));
}

void tst_sysset::about()
{
    Tfm_About dlg;
    dlg.show();
    QCOMPARE(dlg.windowTitle(), QStringLiteral("关于..."));
    // The labels are looked up by object name.
    QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("lbl_Caption"))->text() == QStringLiteral("本软件为Norvale.销售送货开单软件"));
    QVERIFY(dlg.findChild<QLabel *>(QStringLiteral("lbl_Version"))->text() == QStringLiteral("V 21.1.0.0"));
    const QString out = qEnvironmentVariable("NVKD_GRAB_DIR", QDir::tempPath());
    QVERIFY(dlg.grab().save(out + QStringLiteral("/about_%1.png").arg(TestDb::engineName())));
    // Exit closes the about box as rejected.
    dlg.btn_Exit->click();
    QCOMPARE(dlg.result(), int(QDialog::Rejected));
}

// QTEST_MAIN creates the application and runs every private slot. The moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_sysset)
#include "tst_sysset.moc"
