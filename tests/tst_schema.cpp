// The database every workstation opens: tables, columns, names that match in any case, indexes,
// and the rows a new database starts with. Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "Commands.h"
#include "DM.h"
#include "PasswordHash.h"
#include "Rights.h"

#include <QDir>
#include <QFileInfo>
#include <QtTest>

#include <ctime>

// Qt Test fixture whose private slots run as test functions; QtTest calls init before and cleanup
// after each one, and once for every data row of a data-driven slot.
class tst_schema : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void columnContract_data();
    void columnContract();
    void namesAndTextIgnoreCase();
    void uniqueIndexes_data();
    void uniqueIndexes();
    void identityKeysAreNeverReused();
    void valuesRoundTrip();
    void datesAreZoneFree_data();
    void datesAreZoneFree();
    void seedRights();
    void seedRows();
    void creationNeverReplaces();

private:
    // Owns the test database for one test function, so no test sees rows written by another.
    std::unique_ptr<TestDb> db;
};

// Builds a fresh TestDb per test; when setUp fails, its error text becomes the failure message and
// the test stops here.
void tst_schema::init()
{
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
}

// Destroys the TestDb before the next init creates a new one.
void tst_schema::cleanup()
{
    db.reset();
}

// Each row names a table and a space-separated list of columns that must exist; columns beyond the
// list are allowed.
void tst_schema::columnContract_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("columns");
    QTest::newRow("tUser") << "tUser" << "AutoID OptCode OptName OptPY OptPWD bAdmin Stop";
    QTest::newRow("TRUAUTH") << "TRUAUTH" << "PID AUTHCODE STATEINDEX FLAG";
    QTest::newRow("TAUTHLIST") << "TAUTHLIST" << "CODE PCODE NAME PATH";
    QTest::newRow("tSysSet") << "tSysSet" << "AutoID Code Name SetValue";
    QTest::newRow("tCompany") << "tCompany" << "autoid name jcname address contact phone fax post kfh zh";
    QTest::newRow("tBase") << "tBase" << "autoid code name py stop memo ccode spdl sfbz sfzx wxtc";
    QTest::newRow("tDepartment") << "tDepartment" << "autoid id code name py pid phone fzr stop memo";
    QTest::newRow("tProductClass") << "tProductClass" << "autoid id code name py pid stop memo";
    QTest::newRow("tUnitClass") << "tUnitClass" << "autoid id code name py pid stop memo";
    QTest::newRow("tEmployee") << "tEmployee"
                               << "autoid code name py sex birthday deptid duty cardno address phone mobile stop "
                                  "memo wxdj SMS";
    QTest::newRow("tProduct") << "tProduct"
                              << "autoid code name py prop spdl sppp spxh spdw spcd spcj bxq spdj sptm typeid stop "
                                 "kcxx kcsx zxjj pfj pfxx pfsx lsxx lssx jjbl lsj memo syjx pic";
    QTest::newRow("tUnit") << "tUnit"
                           << "autoid code name py Prop address contact phone fax post kfh zh mobile memo stop typeid "
                              "SMS jcje";
    QTest::newRow("tReport") << "tReport" << "AutoID FrmName code name ver upname dtdate cmemo flag isDef REPORT";
    QTest::newRow("tRKMaster") << "tRKMaster"
                               << "autoid BillNo dtDate OptName Handler CusName ConName Phone Address fkfs InvoiceNo "
                                  "zje yhe fkje memo UpdateTime PrintNum";
    QTest::newRow("tRKDetail") << "tRKDetail" << "autoid BillNo spcode spname spxh sppp spdw sl dj je memo";
    QTest::newRow("tDRFA") << "tDRFA" << "name sheet qsh jsh zdflag cfflag endcol ccode";
    QTest::newRow("tDRDetail") << "tDRDetail" << "name DBField ExcelCol";
}

void tst_schema::columnContract()
{
    QFETCH(QString, table);
    QFETCH(QString, columns);
    // WHERE 1=0 returns no rows, but the result still carries the column set, which is all this
    // test looks at.
    const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM %1 WHERE 1=0").arg(table));
    QVERIFY2(r.ok, qPrintable(r.error));
    // SkipEmptyParts keeps doubled spaces in a list from producing an empty column name; a
    // negative index from column() means the column is absent.
    for (const QString &c : columns.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        QVERIFY2(r.column(c) >= 0, qPrintable(table + QLatin1Char('.') + c + QStringLiteral(" is missing")));
}

void tst_schema::namesAndTextIgnoreCase()
{
    // The program spells some names in several cases.
    QVERIFY(fm_DM->query(QStringLiteral("SELECT * FROM TREPORT")).ok);
    QVERIFY(fm_DM->query(QStringLiteral("SELECT * FROM TUSER")).ok);
    QVERIFY(fm_DM->query(QStringLiteral("SELECT * FROM TDepartment")).ok);

    // The column is spelled OptCODE and the value is lower case while the seeded user is ADMIN
    // (see seedRows), so exactly one row proves both the column name and the comparison ignore
    // case.
    DbResult r = fm_DM->query(QStringLiteral("SELECT AutoID FROM tUser WHERE OptCODE=?"), {QStringLiteral("admin")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);

    // The row is stored with py "ZX" and must be found by LIKE '%zx%', so LIKE must ignore case on
    // both engines; the result is then read through the column name NAME.
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,0,5)"),
                        {QStringLiteral("900"), QStringLiteral("纸箱"), QStringLiteral("ZX")}));
    r = fm_DM->query(QStringLiteral("SELECT name FROM tBase WHERE py LIKE ?"), {QStringLiteral("%zx%")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.text(0, QStringLiteral("NAME")), QStringLiteral("纸箱"));
}

// Each row inserts `first`, then `second`, and the second insert must fail; where the two differ
// only in case, the unique index must ignore case, and where they are identical it is plain
// uniqueness.
void tst_schema::uniqueIndexes_data()
{
    QTest::addColumn<QString>("insert");
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::newRow("bill number") << "INSERT INTO tRKMaster (BillNo) VALUES (?)" << "20261213-0001" << "20261213-0001";
    QTest::newRow("report code, case-blind") << "INSERT INTO tReport (code) VALUES (?)" << "LSDJ" << "lsdj";
    QTest::newRow("import scheme") << "INSERT INTO tDRFA (name) VALUES (?)" << "方案一" << "方案一";
    QTest::newRow("user code, case-blind") << "INSERT INTO tUser (OptCode) VALUES (?)" << "ZHANG" << "zhang";
    QTest::newRow("employee code") << "INSERT INTO tEmployee (code) VALUES (?)" << "E001" << "e001";
    QTest::newRow("product code") << "INSERT INTO tProduct (code) VALUES (?)" << "P-1" << "p-1";
    QTest::newRow("partner code") << "INSERT INTO tUnit (code) VALUES (?)" << "C01" << "c01";
    QTest::newRow("department id") << "INSERT INTO tDepartment (id,pid) VALUES (?,0)" << "001" << "001";
    QTest::newRow("product class id") << "INSERT INTO tProductClass (id,pid) VALUES (?,0)" << "001" << "001";
    QTest::newRow("partner class id") << "INSERT INTO tUnitClass (id,pid) VALUES (?,0)" << "001" << "001";
}

void tst_schema::uniqueIndexes()
{
    QFETCH(QString, insert);
    QFETCH(QString, first);
    QFETCH(QString, second);
    QString error;
    QVERIFY2(fm_DM->exec(insert, {first}, &error), qPrintable(error));
    // No error pointer is passed because the failure is the expected outcome.
    QVERIFY(!fm_DM->exec(insert, {second}));
}

// Deletes the newest employee and inserts another; the new autoid must be larger than the deleted
// one, which a plain SQLite rowid would not guarantee because it can hand the largest freed value
// out again.
void tst_schema::identityKeysAreNeverReused()
{
    const QString insert = QStringLiteral("INSERT INTO tEmployee (code,name) VALUES (?,?) RETURNING autoid");
    DbResult r = fm_DM->query(insert, {QStringLiteral("E1"), QStringLiteral("甲")});
    QVERIFY2(r.ok, qPrintable(r.error));
    const qint64 first = r.integer(0, QStringLiteral("autoid"));
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tEmployee WHERE autoid=?"), {first}));
    r = fm_DM->query(insert, {QStringLiteral("E2"), QStringLiteral("乙")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.integer(0, QStringLiteral("autoid")) > first);
}

void tst_schema::valuesRoundTrip()
{
    // Dates, amounts, blobs and row versions read back the same on both engines.
    const QDateTime when(QDate(2026, 12, 13), QTime(9, 30, 15));
    // UpdateTime is written as 0 and must come back as the integer 0.
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,zje,UpdateTime) VALUES (?,?,?,0)"),
                        {QStringLiteral("20261213-0002"), when, 1234.56}));
    DbResult r = fm_DM->query(QStringLiteral("SELECT dtDate,zje,UpdateTime FROM tRKMaster WHERE BillNo=?"),
                              {QStringLiteral("20261213-0002")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.dateTime(0, QStringLiteral("dtDate")), when);
    QCOMPARE(r.number(0, QStringLiteral("zje"), 2), 1234.56);
    QCOMPARE(r.integer(0, QStringLiteral("UpdateTime")), 0);

    // The explicit length of 9 keeps the leading zero byte, which a plain C-string constructor
    // would stop at; three raw bytes plus the six characters of "<xml/>" give 9.
    const QByteArray blob("\x00\x01\xff<xml/>", 9);
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tReport (code,REPORT) VALUES (?,?)"), {QStringLiteral("R1"), blob}));
    r = fm_DM->query(QStringLiteral("SELECT REPORT FROM tReport WHERE code=?"), {QStringLiteral("R1")});
    QVERIFY2(r.ok, qPrintable(r.error));
    // Read back through the lower-case name "report" although the column is declared REPORT.
    QCOMPARE(r.value(0, QStringLiteral("report")).toByteArray(), blob);
}

// Each row binds a value and gives the text form it must read back as; a bare QDate counts as
// midnight of that day, and 1899-12-31 checks a date before 1900.
void tst_schema::datesAreZoneFree_data()
{
    QTest::addColumn<QVariant>("bound");
    QTest::addColumn<QString>("stored");
    QTest::newRow("date") << QVariant(QDate(2026, 5, 4)) << QStringLiteral("2026-05-04 00:00:00");
    QTest::newRow("midnight") << QVariant(QDate(2026, 5, 4).startOfDay()) << QStringLiteral("2026-05-04 00:00:00");
    QTest::newRow("afternoon") << QVariant(QDateTime(QDate(2026, 5, 4), QTime(16, 30, 5)))
                               << QStringLiteral("2026-05-04 16:30:05");
    QTest::newRow("old birthday") << QVariant(QDate(1899, 12, 31)) << QStringLiteral("1899-12-31 00:00:00");
}

void tst_schema::datesAreZoneFree()
{
    // The workstation far east of the server: what is bound is what is stored, read and found.
    const QByteArray oldTz = qgetenv("TZ");
    // TZ is set and tzset is called so the C library's local time on this process moves east of
    // UTC before anything is bound.
    qputenv("TZ", "Asia/Shanghai");
    tzset();
    // On PostgreSQL the session zone is forced to UTC, so client and server zones differ and any
    // zone conversion during binding would shift the stored value.
    if (TestDb::engine() == DbDriver::PostgreSQL)
        QVERIFY(fm_DM->exec(QStringLiteral("SET TIME ZONE 'UTC'")));
    QFETCH(QVariant, bound);
    QFETCH(QString, stored);
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,UpdateTime) VALUES (?,?,0)"),
                        {QStringLiteral("B1"), bound}));
    // The expected value is parsed with no zone, so it is a local time carrying exactly the stored
    // wall-clock fields.
    const QDateTime expected = QDateTime::fromString(stored, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    DbResult r = fm_DM->query(QStringLiteral("SELECT dtDate FROM tRKMaster WHERE BillNo=?"), {QStringLiteral("B1")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.dateTime(0, QStringLiteral("dtDate")), expected);
    // The read value bound again finds its row (the version checks compare it so), and a one-day
    // period finds the bill of that day.
    r = fm_DM->query(QStringLiteral("SELECT 1 FROM tRKMaster WHERE dtDate=?"), {r.value(0, QStringLiteral("dtDate"))});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);
    const QDate day = expected.date();
    // The period is half-open, from the day at midnight up to but not including the next day, so
    // "afternoon" (16:30:05) is inside it and a bill at the next midnight would not be.
    r = fm_DM->query(QStringLiteral("SELECT 1 FROM tRKMaster WHERE dtDate >= ? AND dtDate < ?"), {day, day.addDays(1)});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);
    // TZ is put back as it was, including removing it when it was unset before, and tzset makes
    // the restore take effect.
    if (oldTz.isNull())
        qunsetenv("TZ");
    else
        qputenv("TZ", oldTz);
    tzset();
}

void tst_schema::seedRights()
{
    // Every right code that a command checks, and every node placed under an existing parent.
    using namespace Rights;
    // Top-level rights that are checked by their bare code.
    QStringList codes = {User, UserRights, SysSet, DataBackup, DataRestore, Company, BillEntry, BillAdd, BillEdit,
                         BillDelete, BillView, QueryBills, QueryLines};
    // For each list, the empty QString() adds the bare list code, and every operation suffix is
    // appended to it, giving nine codes per list.
    for (const QString &list : {Dept, Employee, Dictionary, ProductClass, Product, UnitClass, Units})
        for (const QString &op : {QString(), Add, Edit, Delete, View, Print, Design, Upload, Export})
            codes << list + op;
    for (const QString &op : {Add, Edit, Delete, View, Print, Design, Upload, Export})
        codes << User + op;
    for (const QString &op : {Print, Design, Upload})
        codes << BillEntry + op;
    for (const QString &query : {QueryBills, QueryLines})
        for (const QString &op : {Print, Design, Upload, Export})
            codes << query + op;
    for (const QString &import : {ProductImport, UnitsImport})
        for (const QString &op : {QString(), NewScheme, SaveScheme, DeleteScheme, ImportData})
            codes << import + op;
    // Every command that declares a right must find that right seeded; commands with an empty
    // right are skipped.
    for (const Command &c : Commands::all())
        if (!c.right.isEmpty())
            codes << c.right;

    const DbResult r = fm_DM->query(QStringLiteral("SELECT CODE,PCODE,NAME,PATH FROM TAUTHLIST ORDER BY CODE"));
    QVERIFY2(r.ok, qPrintable(r.error));
    // Maps each CODE to its row index so parent lookups below are direct; if a code occurred
    // twice, the later row would win.
    QHash<QString, int> byCode;
    for (int i = 0; i < r.size(); ++i)
        byCode.insert(r.text(i, QStringLiteral("CODE")), i);
    for (const QString &c : std::as_const(codes))
        QVERIFY2(byCode.contains(c), qPrintable(QStringLiteral("right %1 missing").arg(c)));

    for (int i = 0; i < r.size(); ++i) {
        const QString code = r.text(i, QStringLiteral("CODE"));
        const QString parent = r.text(i, QStringLiteral("PCODE"));
        const QString path = r.text(i, QStringLiteral("PATH"));
        // "00" is the parent of top-level nodes, so those nodes have no parent row to check.
        if (parent == QLatin1String("00"))
            continue;
        QVERIFY2(byCode.contains(parent), qPrintable(code + QStringLiteral(": parent missing")));
        // The path names the captions from the root down to the parent.
        QStringList expected;
        // Walks up through PCODE until "00", prepending each ancestor's NAME, so the list ends up
        // ordered root first; for a node whose parent B sits under A, which sits under "00", this
        // gives A, B.
        for (QString p = parent; p != QLatin1String("00"); p = r.text(byCode.value(p), QStringLiteral("PCODE")))
            expected.prepend(r.text(byCode.value(p), QStringLiteral("NAME")));
        // The fixed root caption heads every path, so the example above becomes the caption, A and
        // B joined with backslashes.
        expected.prepend(QStringLiteral("权限列表"));
        QCOMPARE(path, expected.join(QLatin1Char('\\')));
    }
}

void tst_schema::seedRows()
{
    // The seeded administrator is looked up by OptCode ADMIN and must be an active admin: bAdmin 1
    // and Stop 0.
    DbResult r = fm_DM->query(QStringLiteral("SELECT OptPWD,bAdmin,Stop FROM tUser WHERE OptCode=?"), {QStringLiteral("ADMIN")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.integer(0, QStringLiteral("bAdmin")), 1);
    QCOMPARE(r.integer(0, QStringLiteral("Stop")), 0);
    const QString hash = r.text(0, QStringLiteral("OptPWD"));
    QVERIFY(PasswordHash::verify(hash, TestDb::AdminPassword));
    // The stored hash also accepts the password in upper case with surrounding spaces, rejects a
    // longer one, and never contains the plain password in any case.
    QVERIFY(PasswordHash::verify(hash, QStringLiteral("  ADMIN ")));
    QVERIFY(!PasswordHash::verify(hash, QStringLiteral("admin1")));
    QVERIFY(!hash.contains(TestDb::AdminPassword, Qt::CaseInsensitive));

    // The setting row with AutoID 15 must exist once and hold 1.
    r = fm_DM->query(QStringLiteral("SELECT SetValue FROM tSysSet WHERE AutoID=15"));
    QVERIFY(r.ok && r.size() == 1);
    QCOMPARE(r.text(0, QStringLiteral("SetValue")).toInt(), 1);

    // Each of these dictionary categories must have at least one seeded row with stop=2; the
    // category number is the failure message.
    for (int category : {3, 22, 5, 23}) {
        r = fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tBase WHERE ccode=? AND stop=2"), {category});
        QVERIFY(r.ok);
        QVERIFY2(r.integer(0, QStringLiteral("n")) > 0, qPrintable(QString::number(category)));
    }
    // A new database starts with exactly one company row.
    r = fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tCompany"));
    QCOMPARE(r.integer(0, QStringLiteral("n")), 1);
}

void tst_schema::creationNeverReplaces()
{
    QString error;
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tEmployee (code,name) VALUES ('KEEP','保留')")));
    // Creating a database under the name already in use must fail, and the KEEP row written just
    // before must still be there.
    QVERIFY(!Tfm_DM::createDatabase(db->params, QStringLiteral("other"), &error));
    const DbResult r = fm_DM->query(QStringLiteral("SELECT 1 FROM tEmployee WHERE code='KEEP'"));
    QCOMPARE(r.size(), 1);

    // No password, no database; nothing is left behind.
    ConnectParams fresh = db->params;
    fresh.database = TestDb::uniqueName();
    // A password of only spaces is refused like an empty one.
    QVERIFY(!Tfm_DM::createDatabase(fresh, QStringLiteral("   "), &error));
    // exists starts true, so the check below fails unless databaseExists actually reports the
    // database as absent.
    bool exists = true;
    QVERIFY2(Tfm_DM::databaseExists(fresh, &exists, &error), qPrintable(error));
    QVERIFY(!exists);
    // For SQLite, no file whose name contains ".creating-" may remain in the target file's
    // directory after the refused creation.
    if (fresh.driver == DbDriver::SQLite) {
        const QStringList left = QDir(QFileInfo(fresh.sqliteFile()).absolutePath()).entryList(QDir::Files | QDir::Hidden);
        for (const QString &f : left)
            QVERIFY2(!f.contains(QStringLiteral(".creating-")), qPrintable(f));
    }

    // A name that could steer a path or an identifier is refused.
    fresh.database = QStringLiteral("../x");
    QVERIFY(!Tfm_DM::createDatabase(fresh, QStringLiteral("pw"), &error));
    // A name carrying a quote and a second SQL statement must be refused rather than placed into a
    // statement.
    fresh.database = QStringLiteral("a\"; DROP DATABASE postgres; --");
    QVERIFY(!Tfm_DM::createDatabase(fresh, QStringLiteral("pw"), &error));
}

// QTEST_MAIN supplies main; the moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(tst_schema)
#include "tst_schema.moc"
