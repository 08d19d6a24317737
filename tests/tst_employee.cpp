// The employee list with its department tree, the employee dialog (code proposal, checks, the
// department box through the picker, the birth date) and the delete check against the users.
#include "AppStart.h"
#include "Employee.h"
#include "EmployeeEdit.h"
#include "Global.h"
#include "ListCases.h"
#include "MasterDataWindows.h"
#include "Refer.h"
#include "EditCases.h"
#include "TestDb.h"
#include "TreeModel.h"
#include "WindowRegistry.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QSplitterHandle>
#include <QTableView>
#include <QTreeView>
#include <QtTest>

namespace {
using ListCases::listedCodes;
// Adds a department through ListCases::addNode and returns the qint64 that addNode yields. seed
// keeps that value per code and uses it both as the parent of a child node and as an employee's
// deptid. A pid of 0 makes a top-level node, and a non-zero stop marks the department as stopped.
qint64 addDept(const QString &id, const QString &name, qint64 pid, int stop = 0)
{
    return ListCases::addNode(QStringLiteral("tDepartment"), id, name, pid, stop);
}

// Inserts an employee with a blank py. A null QVariant for deptid gives an employee without a
// department. The returned qint64 is used as the row's autoid when birthdayShownAsDate updates the
// birthday.
qint64 addEmployee(const QString &code, const QString &name, const QVariant &deptid, int stop = 0)
{
    return insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,deptid,stop) VALUES (?,?,?,?,?)"),
                  {code, name, QString(), deptid, stop});
}

// Reads the whole employee row by code. Callers take autoid and other fields from row 0, and
// addFromList checks that size() is 1.
DbResult employee(const QString &code)
{
    return fm_DM->query(QStringLiteral("SELECT * FROM tEmployee WHERE code=?"), {code});
}
}

// Covers the employee list and the employee dialog against a test database. Every test function
// rebuilds its tables through reset() or seed().
class tst_employee : public QObject
{
    Q_OBJECT
private:
    // Started in initTestCase with the department picker's callback and stopped in
    // cleanupTestCase. pickCalls counts how often the picker was opened, and reset() sets it back
    // to zero.
    ListCases::Session session;
    // Department code to the id returned by addDept, filled by seed() and emptied by reset().
    QHash<QString, qint64> dept;
    QString pickChoice; // the department picker's answer: a tree id, or empty to cancel

    // Empties the three tables that the tests fill and clears pickChoice, so that an unplanned
    // picker call cancels. QVERIFY here leaves only this helper on failure; the failure is still
    // recorded for the running test.
    void reset()
    {
        QVERIFY(ListCases::startOver({"tDepartment", "tEmployee", "tUser"}));
        dept.clear();
        pickChoice.clear();
        session.pickCalls = 0;
    }
    // Builds a tree with 001 above 001001, a sibling 002 and a stopped 003. It adds five employees
    // E01 to E05: E04 has no department and E05 is stopped. E05 being the highest code is why the
    // dialog later proposes E06.
    void seed()
    {
        reset();
        dept[QStringLiteral("001")] = addDept(QStringLiteral("001"), QStringLiteral("销售部"), 0);
        dept[QStringLiteral("001001")] = addDept(QStringLiteral("001001"), QStringLiteral("销售一组"), dept[QStringLiteral("001")]);
        dept[QStringLiteral("002")] = addDept(QStringLiteral("002"), QStringLiteral("财务部"), 0);
        dept[QStringLiteral("003")] = addDept(QStringLiteral("003"), QStringLiteral("停用部"), 0, 1);
        addEmployee(QStringLiteral("E01"), QStringLiteral("张三"), dept[QStringLiteral("001")]);
        addEmployee(QStringLiteral("E02"), QStringLiteral("李四"), dept[QStringLiteral("001001")]);
        addEmployee(QStringLiteral("E03"), QStringLiteral("王五"), dept[QStringLiteral("002")]);
        addEmployee(QStringLiteral("E04"), QStringLiteral("赵六"), QVariant());
        addEmployee(QStringLiteral("E05"), QStringLiteral("离职"), dept[QStringLiteral("001")], 1);
    }

private slots:
    void initTestCase()
    {
        // Each time the dialog opens the department picker, the answer is the record whose "id"
        // equals pickChoice. An empty pickChoice cancels the picker.
        QVERIFY(session.start([this](QDialog *w) {
            return TestPrompter::chooseRecord(w, QStringLiteral("id"), pickChoice);
        }));
    }
    void cleanupTestCase()
    {
        session.stop();
    }

    // ---- the list ------------------------------------------------------------------------------

    void columns()
    {
        // Empty tables suffice, because only the grid's captions and the list's fixed properties
        // are checked.
        reset();
        Tfm_Employee list;
        QCOMPARE(ListCases::columnCaptions(&list), (QStringList{"员工编号", "员工姓名", "助记码", "所属部门", "职务",
                                                                "身份证号", "性别", "生日", "电话", "手机", "住址",
                                                                "是否停用", "备注"}));
        QCOMPARE(list.objectName(), QStringLiteral("fm_Employee"));
        QCOMPARE(list.RightCode, QStringLiteral("0203"));
        QCOMPARE(list.ModuleName, QStringLiteral("员工信息"));
        QCOMPARE(list.TableName, QStringLiteral("tEmployee"));
        // The registry must build the same class from the object name "fm_Employee". The
        // unique_ptr deletes the created widget.
        std::unique_ptr<QWidget> w(WindowRegistry::create(QStringLiteral("fm_Employee")));
        QVERIFY(qobject_cast<Tfm_Employee *>(w.get()));
    }

    void birthdayShownAsDate()
    {
        reset();
        const qint64 id = addEmployee(QStringLiteral("E01"), QStringLiteral("张三"), QVariant());
        // The birthday is stored as a midnight date-time, and the list must show only its date
        // part, as "1990-05-01".
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tEmployee SET birthday=? WHERE autoid=?"),
                            {QDateTime(QDate(1990, 5, 1), QTime(0, 0)), id}));
        Tfm_Employee list;
        list.show();
        // The column is found by its grid field name, so the check does not depend on column
        // order.
        const int col = list.qry_List->columnIndex(QStringLiteral("gd_Listbirthday"));
        QCOMPARE(list.qry_List->index(0, col).data().toString(), QStringLiteral("1990-05-01"));
        list.close();
    }

    void deleteCheck_data()
    {
        QTest::addColumn<QStringList>("select");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QStringList>("left");
        // E03 is selected second, yet the user row blocks the whole deletion and all five codes
        // remain. The user's OptCode is "e03" in lower case, so this row expects the match against
        // E03 to ignore case.
        QTest::newRow("one is a user: none deleted")
            << QStringList{"E01", "E03", "E02"} << "员工编码:E03在〖用户〗表中已被使用,不能删除!"
            << QStringList{"E01", "E02", "E03", "E04", "E05"};
        // Neither E01 nor E02 is a user, so both go and the other three stay.
        QTest::newRow("no user among them") << QStringList{"E01", "E02"} << "删除记录成功!"
                                            << QStringList{"E03", "E04", "E05"};
    }
    void deleteCheck()
    {
        QFETCH(QStringList, select);
        QFETCH(QString, message);
        QFETCH(QStringList, left);
        seed();
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tUser (OptCode,OptName) VALUES (?,?)"),
                            {QStringLiteral("e03"), QStringLiteral("王五")}));
        Tfm_Employee list;
        list.show();
        QList<int> records;
        // findRecord turns each code into the list's record index. selectRecords then selects them
        // all at once, as a multi-row deletion.
        for (const QString &code : select)
            records << list.qry_List->findRecord(QStringLiteral("code"), code);
        list.selectRecords(records);
        // The prompter records the messages shown from here on, and last() is the final one.
        TestPrompter rec;
        list.act_DelExecute();
        QCOMPARE(rec.last(), message);
        // Sorting by code makes the comparison independent of the grid's order.
        const DbResult r = fm_DM->query(QStringLiteral("SELECT code FROM tEmployee ORDER BY code"));
        QStringList codes;
        for (int i = 0; i < r.size(); ++i)
            codes << r.text(i, QStringLiteral("code"));
        QCOMPARE(codes, left);
        list.close();
    }

    // ---- the dialog ----------------------------------------------------------------------------

    // A new employee with initials, sex, a typed department and a birth date, from the list.
    void addFromList()
    {
        // The dialog must propose E06, the code following seed's highest, E05.
        seed();
        Tfm_Employee list;
        list.show();
        TestPrompter rec;
        EditCases::addFromList<Tfm_EmployeeEdit>(&list, [](Tfm_EmployeeEdit *dlg) {
            QCOMPARE(dlg->edt_Code->text(), QStringLiteral("E06"));
            EditCases::typeInto(dlg->edt_Name, QStringLiteral("钱七"));
            QCOMPARE(dlg->edt_PY->text(), QStringLiteral("QQ"));
            // setCurrentIndex alone does not emit activated, so the signal is sent by hand, as a
            // user's choice would send it. Index 2 is stored as the text checked further down.
            dlg->cmb_Sex->setCurrentIndex(2);
            emit dlg->cmb_Sex->activated(2);
            // "财务" matches only 财务部 among the departments, so the typed text completes without the
            // picker; pickCalls stays 0 below.
            EditCases::retype(dlg->edt_Deptname, QStringLiteral("财务"));
            QCOMPARE(dlg->edt_Deptname->text(), QStringLiteral("财务部"));
            // 29 February of the leap year 1988 must be saved and read back unchanged.
            dlg->setBirthday(QDate(1988, 2, 29));
            EditCases::typeInto(dlg->edt_Phone, QStringLiteral("0571-1"));
        });
        // Saving shows one success message and nothing else.
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        QCOMPARE(session.pickCalls, 0);
        const DbResult r = employee(QStringLiteral("E06"));
        QCOMPARE(r.size(), 1);
        QCOMPARE(r.text(0, QStringLiteral("name")), QStringLiteral("钱七"));
        QCOMPARE(r.text(0, QStringLiteral("py")), QStringLiteral("QQ"));
        QCOMPARE(r.text(0, QStringLiteral("sex")), QStringLiteral("女"));
        QCOMPARE(r.integer(0, QStringLiteral("deptid")), dept.value(QStringLiteral("002")));
        QCOMPARE(r.dateTime(0, QStringLiteral("birthday")).date(), QDate(1988, 2, 29));
        QCOMPARE(r.text(0, QStringLiteral("phone")), QStringLiteral("0571-1"));
        QCOMPARE(r.integer(0, QStringLiteral("stop")), 0);
        // After the save, the list's current row is the new employee, with the department name
        // resolved from deptid.
        QCOMPARE(list.currentText(QStringLiteral("code")), QStringLiteral("E06"));
        QCOMPARE(list.currentText(QStringLiteral("DeptName")), QStringLiteral("财务部"));
        list.close();
    }

    void birthday_data()
    {
        QTest::addColumn<QDate>("stored");
        QTest::addColumn<QDate>("entered");
        // A null QDate stands for no birthday, both in the stored column and in what the dialog
        // ends with.
        QTest::newRow("set") << QDate() << QDate(2001, 12, 31);
        QTest::newRow("changed") << QDate(1990, 5, 1) << QDate(1991, 6, 2);
        QTest::newRow("removed") << QDate(1990, 5, 1) << QDate();
        QTest::newRow("kept") << QDate(1990, 5, 1) << QDate(1990, 5, 1);
        // For these two early dates the test does not touch the date box. It edits the memo
        // instead and checks that the stored birthday survives the save.
        QTest::newRow("1900-01-01 kept") << QDate(1900, 1, 1) << QDate(1900, 1, 1);
        QTest::newRow("1899-12-31 kept") << QDate(1899, 12, 31) << QDate(1899, 12, 31);
        QTest::newRow("1899-12-31 removed") << QDate(1899, 12, 31) << QDate();
    }


    void codeStoredTrimmed()
    {
        seed();
        // The shared case opens the dialog through opener and checks the code against tEmployee's
        // code and name fields. The last argument is the message expected for a duplicate code.
        EditCases::codeStoredTrimmed(EditCases::opener<Tfm_EmployeeEdit>(), QStringLiteral("tEmployee"), QStringLiteral("code"),
                                     QStringLiteral("name"), QStringLiteral("对不起,该员工编码已存在!"));
    }
    void birthday()
    {
        QFETCH(QDate, stored);
        QFETCH(QDate, entered);
        seed();
        const qint64 id = employee(QStringLiteral("E01")).integer(0, QStringLiteral("autoid"));
        // An invalid stored date writes SQL NULL. Otherwise the date is stored at the start of
        // that day.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tEmployee SET birthday=? WHERE autoid=?"),
                            {stored.isValid() ? QVariant(stored.startOfDay()) : QVariant(), id}));
        TestPrompter rec;
        // The dialog is heap-made and watched through a QPointer because it goes away after
        // saving; QTRY_VERIFY(!dlg) at the end waits for that. EditMode 2 with RecordID opens the
        // existing E01.
        QPointer<Tfm_EmployeeEdit> dlg = new Tfm_EmployeeEdit;
        dlg->EditMode = 2;
        dlg->RecordID = id;
        dlg->show();
        // The dialog must load exactly what was stored, null included.
        QCOMPARE(dlg->birthday(), stored);
        // Only the "kept" rows in 1900 or earlier take the memo branch. The 1990 "kept" row sets
        // the same date again through setBirthday.
        if (entered == stored && stored.year() <= 1900) {
            EditCases::typeInto(dlg->edt_Memo, QStringLiteral("改")); // something else changes, the birthday is left alone
        } else if (entered.isValid()) {
            dlg->setBirthday(entered);
        } else {
            // Select-all followed by Delete empties the box, which is how a user removes a
            // birthday.
            dlg->dt_Birthday->setFocus();
            QTest::keyClick(dlg->dt_Birthday, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(dlg->dt_Birthday, Qt::Key_Delete);
            QVERIFY(dlg->dt_Birthday->text().trimmed().isEmpty());
        }
        dlg->btn_Save->click();
        QCOMPARE(rec.texts, QStringList{"操作成功!"});
        const DbResult r = employee(QStringLiteral("E01"));
        // The column is NULL exactly when no date was entered. The next compare expects a NULL to
        // read back as an invalid date equal to the entered null QDate.
        QCOMPARE(r.value(0, QStringLiteral("birthday")).isNull(), !entered.isValid());
        QCOMPARE(r.dateTime(0, QStringLiteral("birthday")).date(), entered);
        QTRY_VERIFY(!dlg);
    }

    // A birth date is typed into the blank box as it reads; the calendar of a blank box opens at the
    // current month and speaks Chinese whatever the desktop's language is.
    void typedBirthday_data()
    {
        // Each form of input must end as the same date and be shown as yyyy-MM-dd.
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QDate>("date");
        QTest::newRow("with dashes") << "1990-05-01" << QDate(1990, 5, 1);
        QTest::newRow("digits only") << "19900501" << QDate(1990, 5, 1);
        QTest::newRow("slashes") << "2001/12/31" << QDate(2001, 12, 31);
    }
    void typedBirthday()
    {
        QFETCH(QString, keys);
        QFETCH(QDate, date);
        reset();
        // With the default locale set to C before InitApplication, the Chinese calendar checked
        // below cannot come from the desktop locale.
        QLocale::setDefault(QLocale::c()); // as under LANG=C
        InitApplication();
        TestPrompter rec;
        QPointer<Tfm_EmployeeEdit> dlg = new Tfm_EmployeeEdit;
        // EditMode 1 with RecordID -1 opens the dialog for a new employee, so the birthday box
        // starts blank.
        dlg->EditMode = 1;
        dlg->RecordID = -1;
        dlg->show();
        // The dialog is made active so that the key clicks reach the focused date box.
        QApplication::setActiveWindow(dlg);
        QVERIFY(dlg->birthday().isNull());
        QCalendarWidget *calendar = dlg->dt_Birthday->calendarWidget();
        QCOMPARE(calendar->locale().language(), QLocale::Chinese);
        // A show event is sent by hand so the calendar reacts as when it pops up. A blank box must
        // then show the current year and month.
        QShowEvent shown;
        QApplication::sendEvent(calendar, &shown);
        QCOMPARE(calendar->yearShown(), QDate::currentDate().year());
        QCOMPARE(calendar->monthShown(), QDate::currentDate().month());
        dlg->dt_Birthday->setFocus();
        QTest::keyClicks(dlg->dt_Birthday, keys);
        QCOMPARE(dlg->birthday(), date);
        QCOMPARE(dlg->dt_Birthday->text(), date.toString(QStringLiteral("yyyy-MM-dd")));
        dlg->close();
        QTRY_VERIFY(!dlg);
    }

    void viewMode()
    {
        seed();
        // E02's department is the child node 001001, so the dialog must resolve a non-top-level
        // name. The sex is set so the combo has a value to show.
        const qint64 id = employee(QStringLiteral("E02")).integer(0, QStringLiteral("autoid"));
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tEmployee SET sex=? WHERE autoid=?"), {QStringLiteral("男"), id}));
        QPointer<Tfm_EmployeeEdit> dlg = new Tfm_EmployeeEdit;
        // EditMode 0 opens the record for viewing only. Every edit control is locked and saving is
        // disabled.
        dlg->EditMode = 0;
        dlg->RecordID = id;
        dlg->show();
        QCOMPARE(dlg->edt_Deptname->text(), QStringLiteral("销售一组"));
        QCOMPARE(dlg->cmb_Sex->currentText(), QStringLiteral("男"));
        QVERIFY(dlg->edt_Deptname->isReadOnly());
        QVERIFY(dlg->dt_Birthday->isReadOnly());
        QVERIFY(!dlg->cmb_Sex->isEnabled());
        QVERIFY(dlg->edt_Name->isReadOnly());
        QVERIFY(!dlg->btn_Save->isEnabled());
        // Even the department button must not open the picker in this mode, so pickCalls stays 0.
        dlg->edt_DeptnameButton->trigger();
        QCOMPARE(session.pickCalls, 0);
        dlg->close();
        QTRY_VERIFY(!dlg);
    }
};

QTEST_MAIN(tst_employee)
#include "tst_employee.moc"
