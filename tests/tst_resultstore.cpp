// The compact result store filled from both engines, the batch statement and the two-row typed
// lookup.
#include "BaseOperate.h"
#include "DbHandle.h"
#include "DbPostgres.h"
#include "DbSqlite.h"
#include "GridFooter.h"
#include "LibPq.h"
#include "ListModel.h"
#include "LookupStore.h"
#include "Refer.h"
#include "TestDb.h"

#include <QDateTime>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <algorithm>
#include <limits>
#include <numeric>

// Tests the data module's result store (fm_DM) against a bare QSqlQuery on the same "nvkd_main"
// connection, on whichever engine TestDb started, SQLite or PostgreSQL. Most tests empty and
// refill tRKMaster, tRKDetail, tCompany or tProduct through exec and execBatch, then read with
// query or queryList and compare columns, types, NULLs and values cell by cell. The tables are
// shared between slots, and QTest runs the slots in declaration order: engineReads inserts nothing
// and reads the rows that engineRoundTrip's last data row left. Further slots cover parsing of
// date texts, failing reads and batches, and the typed product lookup of TRefer.
Q_DECLARE_METATYPE(QList<QVariant>)

namespace {
// Gives a NULL that still carries its type. A default QVariant() is invalid instead, and
// emptyTexts treats an invalid QVariant as "not checked", so the two must stay distinct.
QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

}

// Slots share the database started in initTestCase. Only engineRoundTrip and lookup bring their
// own rows into tProduct and tRKMaster, so reordering the slots changes what engineReads finds.
class tst_resultstore : public QObject
{
    Q_OBJECT
private:
    // Owned here: set by TestDb::started in initTestCase and deleted in cleanupTestCase.
    TestDb *db = nullptr;

private slots:
    void initTestCase()
    {
        // If no database starts, initTestCase fails and QTest runs no test function at all.
        QVERIFY((db = TestDb::started()));
    }
    void cleanupTestCase()
    {
        delete db;
    }

    // Through the engine: every column name, value, type and NULL the data module hands over equals
    // what a bare query of the driver reads, for statements of every shape and bound values of
    // every kind.
    void engineRoundTrip_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        // The expected row count; -1 means only "at least one row", for a table these tests do not
        // fill.
        QTest::addColumn<int>("rows");
        // Two masters, A1 with two details and A2 with one, so the LEFT JOIN gives 3 rows.
        QTest::newRow("join with NULLs, dates and decimals")
            << QStringLiteral("SELECT A.*,B.autoid AS line,B.spcode,B.sl,B.dj,B.je,B.memo AS mxmemo FROM tRKMaster A "
                              "LEFT JOIN tRKDetail B ON A.BillNo=B.BillNo ORDER BY A.autoid,B.autoid")
            << QVariantList() << 3;
        // CusName matches A1 and zje=12.5 matches A2; the date also names A1, while "none" and
        // autoid -1 match nothing, so 2 rows.
        QTest::newRow("bound text, number, key and date")
            << QStringLiteral("SELECT BillNo,CusName,zje FROM tRKMaster WHERE BillNo=? OR CusName=? OR zje=? OR autoid=? "
                              "OR dtDate=? ORDER BY autoid")
            << QVariantList{QStringLiteral("none"), QStringLiteral("客户"), 12.5, qint64(-1),
                            QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890))}
            << 2;
        // COUNT(*) always gives one row; the count itself is compared with the driver's, and
        // should take in A2's detail with memo ''.
        QTest::newRow("an empty text is not NULL")
            << QStringLiteral("SELECT COUNT(*) AS n FROM tRKDetail WHERE memo=?") << QVariantList{QString("")} << 1;
        QTest::newRow("a null text matches nothing")
            << QStringLiteral("SELECT COUNT(*) AS n FROM tRKDetail WHERE memo=?") << QVariantList{QString()} << 1;
        // true is bound as 1 (see the loop below), matching A1's second detail with dj 1.0; sl
        // 100000 and je 1000 both match A2's detail, so 2 rows, one of them with a NULL spcode.
        QTest::newRow("int, bool and whole number bound")
            << QStringLiteral("SELECT spcode FROM tRKDetail WHERE sl>? OR dj=? OR je=? ORDER BY autoid")
            << QVariantList{int(1000), true, qint64(1000)} << 2;
        // No table column but BillNo, one row per master; the quoted name with a space must come
        // back as the driver names it.
        QTest::newRow("expressions and a quoted name")
            << QStringLiteral("SELECT 1 AS one,2.5 AS half,'x' AS t,NULL AS none,A.BillNo || '-' AS \"bill no\" "
                              "FROM tRKMaster A ORDER BY A.autoid")
            << QVariantList() << 2;
        QTest::newRow("no rows") << QStringLiteral("SELECT * FROM tRKMaster WHERE 1=0") << QVariantList() << 0;
        // tReport is not filled here, so the row count is -1: any non-empty result passes.
        QTest::newRow("bytes") << QStringLiteral("SELECT FrmName,REPORT FROM tReport WHERE isDef=? ORDER BY autoid")
                               << QVariantList{1} << -1;
        // What a reader beside the driver must give back as the driver does.
        const bool pg = fm_DM->driver() == DbDriver::PostgreSQL;
        // 9007199254740993 is 2^53+1, which a double cannot hold exactly, so a reader that went
        // through floating point would differ from the driver here.
        QTest::newRow("whole numbers of every width")
            << QStringLiteral("SELECT CAST(9007199254740993 AS bigint) AS big,CAST(-9007199254740993 AS bigint) AS negative,"
                              "CAST(-5 AS smallint) AS small,CAST(2147483647 AS integer) AS i,autoid,COUNT(*) OVER () AS n "
                              "FROM tRKMaster ORDER BY autoid")
            << QVariantList() << 2;
        // The bound bigint matches no autoid, so both masters come back; on PostgreSQL the bare
        // query reads numerics with high precision (set below).
        QTest::newRow("numeric, floating and bound bigint")
            << QStringLiteral("SELECT CAST(12345678901234.5678 AS numeric(20,4)) AS n,CAST(-0.5 AS numeric(10,3)) AS m,"
                              "CAST(0.1 AS double precision) AS f,zje,yhe FROM tRKMaster WHERE autoid<>? ORDER BY autoid")
            << QVariantList{qint64(9007199254740993LL)} << 2;
        // SQLite has no date or time type, so the same values are plain texts there.
        QTest::newRow("dates and timestamps")
            << (pg ? QStringLiteral("SELECT CAST('2025-03-04' AS date) AS d,CAST('05:06:07.5' AS time) AS tm,"
                                    "CAST('1999-12-31 23:59:59.123' AS timestamp) AS ts,CAST(NULL AS date) AS nd,"
                                    "CAST(NULL AS timestamp) AS nts,dtDate FROM tRKMaster ORDER BY autoid")
                   : QStringLiteral("SELECT '2025-03-04' AS d,'05:06:07.5' AS tm,'1999-12-31 23:59:59.123' AS ts,NULL AS nd,"
                                    "NULL AS nts,dtDate FROM tRKMaster ORDER BY autoid"))
            << QVariantList() << 2;
        QTest::newRow("booleans")
            << QStringLiteral("SELECT 1=1 AS yes,1=0 AS no,CAST(NULL AS boolean) AS unknown FROM tRKMaster ORDER BY autoid")
            << QVariantList() << 2;
        // BillNo A1 gives its two details and memo '' gives A2's one, so 3 rows; the quoted
        // Chinese alias checks column names outside ASCII.
        QTest::newRow("empty text beside NULL")
            << QStringLiteral("SELECT '' AS empty,CAST(NULL AS varchar(10)) AS none,memo,spcode,'物品' AS \"名称\" "
                              "FROM tRKDetail WHERE BillNo=? OR memo=? ORDER BY autoid")
            << QVariantList{QStringLiteral("A1"), QString("")} << 3;
        // The bound bytes include a zero byte, a quote, a question mark and a backslash, so a
        // reader must bind them as bytes and not splice them into the statement text.
        QTest::newRow("bytes written and read")
            << (pg ? QStringLiteral("SELECT CAST('\\x00ff41' AS bytea) AS b,CAST(NULL AS bytea) AS nb,CAST(? AS bytea) AS bound")
                   : QStringLiteral("SELECT X'00FF41' AS b,CAST(NULL AS blob) AS nb,CAST(? AS blob) AS bound"))
            << QVariantList{QByteArray("\x00\x01'?\\", 5)} << 1;
        // The 6000 R-codes inserted below, read in code order.
        QTest::newRow("thousands of texts, repeated and not")
            << QStringLiteral("SELECT autoid,code,name,sppp,lsj,stop FROM tProduct WHERE code LIKE ? ORDER BY code")
            << QVariantList{QStringLiteral("R%")} << 6000;
        // Long results, as a list reads them.
        const QString fourTimes = QStringLiteral(
            "SELECT P.code,P.name,P.sppp,P.lsj,k.i FROM tProduct P CROSS JOIN (SELECT 1 AS i UNION ALL SELECT 2 "
            "UNION ALL SELECT 3 UNION ALL SELECT 4) k WHERE P.code LIKE ? ORDER BY P.code,k.i");
        // Each of the 6000 products joined with four numbered rows: 6000 × 4 = 24000.
        QTest::newRow("24,000 rows") << fourTimes << QVariantList{QStringLiteral("R%")} << 24000;
        // Same statement cut to its first 20000 rows.
        QTest::newRow("limit and offset")
            << fourTimes + QStringLiteral(" LIMIT 20000 OFFSET 0") << QVariantList{QStringLiteral("R%")} << 20000;
    }
    void engineRoundTrip()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(int, rows);
        // Details first, then masters, so each data row starts from the same two masters and three
        // details.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        // A1 carries a date with milliseconds, a large amount, a NULL yhe and a negative fkje.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,CusName,zje,yhe,fkje,UpdateTime) VALUES "
                                           "(?,?,?,?,?,?,0)"),
                            {QStringLiteral("A1"), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)), QStringLiteral("客户"),
                             123456789012.34, QVariant(), -0.01}));
        // A2 leaves dtDate and CusName NULL; engineReads later relies on that NULL date.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,CusName,zje,yhe,fkje,UpdateTime) VALUES "
                                           "(?,?,?,?,?,?,0)"),
                            {QStringLiteral("A2"), QVariant(), QVariant(), 12.5, 0.05, 12.45}));
        QVERIFY(fm_DM->execBatch(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,sl,dj,je,memo) VALUES (?,?,?,?,?,?)"),
                                 {{QStringLiteral("A1"), QStringLiteral("P1"), 1.5, 2.25, 3.38, QVariant()},
                                  {QStringLiteral("A1"), QVariant(), QVariant(), 1.0, 0.0, QStringLiteral("备注")},
                                  {QStringLiteral("A2"), QStringLiteral("P1"), 100000.0, 0.01, 1000.0, QString("")}}));
        // Products are inserted only when no R-code exists yet, so later data rows reuse them;
        // lookup empties tProduct, after which a new run inserts them again.
        if (fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tProduct WHERE code LIKE 'R%'")).integer(0, QStringLiteral("n")) == 0) {
            QVector<QVariantList> products;
            // 6007 is prime and 7919 mod 6007 = 1912, so i*7919 % 6007 gives 6000 distinct codes
            // out of order, e.g. i=0 → R00000 and i=1 → R01912. Names alternate between Chinese
            // and "item" texts, every seventh brand is NULL and the other brands repeat four
            // texts.
            for (int i = 0; i < 6000; ++i)
                products.append({QStringLiteral("R%1").arg(i * 7919 % 6007, 5, 10, QLatin1Char('0')),
                                 i % 3 ? QVariant(QStringLiteral("物品%1").arg(i)) : QVariant(QStringLiteral("item %1").arg(i)),
                                 i % 7 ? QVariant(QStringLiteral("品牌%1").arg(i % 4)) : QVariant(), (i % 997) * 0.37, i % 2});
            QVERIFY(fm_DM->execBatch(QStringLiteral("INSERT INTO tProduct (code,name,sppp,lsj,stop) VALUES (?,?,?,?,?)"), products));
        }

        const DbResult r = fm_DM->query(sql, args);
        QVERIFY2(r.ok, qPrintable(r.error));
        // Mirrors the module's binding, so the bare query sees the same parameters: a QDateTime
        // becomes Tfm_DM::dateText and a bool becomes 1 or 0.
        QVariantList bound; // as the data module binds them
        for (const QVariant &a : args) {
            if (a.typeId() == QMetaType::QDateTime)
                bound << Tfm_DM::dateText(a);
            else
                bound << (a.typeId() == QMetaType::Bool ? QVariant(a.toBool() ? 1 : 0) : a);
        }
        // The engine's own reader takes every one of these reads (a reader that declines would
        // leave the driver to answer and the comparison below to prove nothing).
        QSqlDatabase connection = QSqlDatabase::database(QStringLiteral("nvkd_main"), false);
        DbResult direct;
        // Both readers must return true, meaning they filled direct themselves.
        QVERIFY(fm_DM->driver() == DbDriver::SQLite ? sqliteRead(connection, sql, bound, &direct)
                                                    : postgresRead(connection, sql, bound, &direct, true));
        const DbResult listed = fm_DM->queryList(sql, args); // a list's read: row by row on PostgreSQL
        QVERIFY2(listed.ok, qPrintable(listed.error));
        QVERIFY2(direct.ok, qPrintable(direct.error));
        // After all three reads the PostgreSQL session must be idle, with no open transaction.
        if (fm_DM->driver() == DbDriver::PostgreSQL) // no transaction nor cursor left behind
            QCOMPARE(pq().PQtransactionStatus(driverHandle<PGconn>(connection, PostgresHandleType)), PQTRANS_IDLE);
        // The reference read: a plain forward-only prepared QSqlQuery with the same binds.
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        // High precision on PostgreSQL, so numerics are compared as the driver reads them at full
        // precision.
        if (fm_DM->driver() == DbDriver::PostgreSQL)
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY(q.prepare(sql));
        for (const QVariant &a : bound)
            q.addBindValue(a);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        // Column count and names must match in all three results, the plain query, the engine
        // reader and the list's read.
        for (const DbResult *x : {&r, static_cast<const DbResult *>(&direct), static_cast<const DbResult *>(&listed)}) {
            QCOMPARE(x->columns.size(), q.record().count());
            for (int c = 0; c < q.record().count(); ++c)
                QCOMPARE(x->columns[c], q.record().fieldName(c));
        }
        int row = 0;
        // Each cell is checked for nullness and type in all three results; values are compared
        // only for non-NULL cells.
        while (q.next()) {
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant bare = q.value(c);
                for (const DbResult *x : {&r, static_cast<const DbResult *>(&direct), static_cast<const DbResult *>(&listed)}) {
                    const QVariant v = x->value(row, c);
                    QCOMPARE(v.isNull(), bare.isNull());
                    QCOMPARE(v.typeId(), bare.typeId());
                    if (!bare.isNull())
                        QCOMPARE(v, bare);
                }
            }
            ++row;
        }
        // The sizes must also match the driver's count, so no result has extra rows.
        QCOMPARE(r.size(), row);
        QCOMPARE(direct.size(), row);
        QCOMPARE(listed.size(), row);
        // A negative expectation only demands a non-empty result.
        if (rows >= 0)
            QCOMPARE(row, rows);
        else
            QVERIFY(row > 0);
    }

    // An empty text reads as an empty text, never as NULL, wherever it stands in the rows; NULL
    // reads as NULL. Bound again, each value read finds its row, as the optimistic updates of the
    // edit dialogs bind what they read.
    void emptyTexts_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("fixture");  // rows of tCompany (name, jcname, address)
        QTest::addColumn<QVariantList>("expected"); // the rows read; an invalid QVariant is not checked
        // E is an empty but non-null text, N a typed NULL text and X an invalid value that marks a
        // cell not checked (the autoid, whose value varies).
        const QVariant E = QString(""), N = nullOf(QMetaType::QString), X;
        // Wraps each row list in a QVariant so a whole table fits one QVariantList column.
        const auto rows = [](std::initializer_list<QVariantList> list) {
            QVariantList out;
            for (const QVariantList &r : list)
                out << QVariant(r);
            return out;
        };
        const QString three = QStringLiteral("SELECT autoid,name,jcname,address FROM tCompany ORDER BY autoid");
        // Expected rows have one more column than the fixture: the leading autoid, marked X.
        QTest::newRow("first row, first text") << three << rows({{E, "a", N}, {"b", E, E}})
                                              << rows({{X, E, "a", N}, {X, "b", E, E}});
        QTest::newRow("only column") << QStringLiteral("SELECT name FROM tCompany ORDER BY autoid")
                                     << rows({{E, N, N}, {"b", N, N}, {E, N, N}}) << rows({{E}, {"b"}, {E}});
        QTest::newRow("only column, every row empty") << QStringLiteral("SELECT name FROM tCompany ORDER BY autoid")
                                                      << rows({{E, E, E}, {E, E, E}}) << rows({{E}, {E}});
        QTest::newRow("after NULLs") << three << rows({{N, N, E}, {E, N, N}}) << rows({{X, N, N, E}, {X, E, N, N}});
        QTest::newRow("after texts") << three << rows({{"abc", E, E}, {"甲", E, N}, {E, "乙", E}})
                                     << rows({{X, "abc", E, E}, {X, "甲", E, N}, {X, E, "乙", E}});
        QTest::newRow("NULL as NULL") << three << rows({{N, N, N}, {N, E, N}}) << rows({{X, N, N, N}, {X, N, E, N}});
        // SELECT * gives ten columns; the six not inserted come back NULL.
        QTest::newRow("a new firm's record") << QStringLiteral("SELECT * FROM tCompany ORDER BY autoid")
                                             << rows({{E, E, E}}) << rows({{X, E, E, E, N, N, N, N, N, N}});
        // No fixture and no autoid column, so the rebinding check below is skipped for this row.
        QTest::newRow("literals") << QStringLiteral("SELECT '' AS t, NULL AS n, 'x' AS x") << QVariantList()
                                  << rows({{E, N, "x"}});
    }
    void emptyTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, fixture);
        QFETCH(QVariantList, expected);
        // Each data row refills tCompany from nothing.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tCompany")));
        for (const QVariant &row : fixture)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tCompany (name,jcname,address) VALUES (?,?,?)"), row.toList()));

        const DbResult r = fm_DM->query(sql);
        QVERIFY2(r.ok, qPrintable(r.error));
        // A bare query on the same connection, read in step with the store.
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("nvkd_main"), false));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QCOMPARE(r.size(), expected.size());
        // A negative index when the result has no autoid column; then rows cannot be found again.
        const int key = r.column(QStringLiteral("autoid"));
        for (int row = 0; row < r.size(); ++row) {
            QVERIFY(q.next());
            const QVariantList want = expected[row].toList();
            QCOMPARE(r.columns.size(), want.size());
            for (int c = 0; c < want.size(); ++c) {
                const QVariant v = r.value(row, c);
                const QVariant bare = q.value(c);
                // As the bare driver reads it: NULL, type and value, and an empty text not a null one.
                QCOMPARE(v.isNull(), bare.isNull());
                QCOMPARE(v.typeId(), bare.typeId());
                // Compares the texts' nullness, telling an empty text from a NULL one.
                QCOMPARE(v.toString().isNull(), bare.toString().isNull());
                // X cells are checked only against the driver, not against an expected value.
                if (!want[c].isValid())
                    continue;
                QCOMPARE(v.isNull(), want[c].isNull());
                if (!want[c].isNull()) {
                    QVERIFY2(!v.toString().isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(r.columns[c])));
                    // QString comparison treats a null and an empty text as equal, so the nullness
                    // check above is what keeps an empty text from passing as NULL.
                    QCOMPARE(v.toString(), want[c].toString());
                }
                // Without a key no row can be named, and the key itself needs no check.
                if (key < 0 || c == key)
                    continue;
                // Bound again, the value finds its own row.
                const QString column = r.columns[c];
                // NULL is looked up with IS NULL, since =NULL matches no row in SQL; any other
                // value, the empty text included, is bound as read, so an empty text bound as NULL
                // would find nothing.
                const DbResult found =
                    v.isNull() ? fm_DM->query(QStringLiteral("SELECT 1 FROM tCompany WHERE autoid=? AND %1 IS NULL").arg(column),
                                              {r.value(row, key)})
                               : fm_DM->query(QStringLiteral("SELECT 1 FROM tCompany WHERE autoid=? AND %1=?").arg(column),
                                              {r.value(row, key), v});
                QVERIFY2(found.ok, qPrintable(found.error));
                // Exactly one row: the one with this autoid.
                QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
            }
        }
        // The bare query must have no row beyond the store's.
        QVERIFY(!q.next());
    }

    // The values as the program reads them from the store.
    void engineReads()
    {
        // Reads the masters and details left by engineRoundTrip's last data row.
        const DbResult r = fm_DM->query(QStringLiteral("SELECT A.*,B.je FROM tRKMaster A LEFT JOIN tRKDetail B "
                                                       "ON A.BillNo=B.BillNo ORDER BY A.autoid,B.autoid"));
        QVERIFY2(r.ok, qPrintable(r.error));
        // A1 joins its two details and A2 its one.
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.dateTime(0, QStringLiteral("dtDate")), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)));
        // Row 2 is A2, whose dtDate was inserted NULL, so no valid date.
        QVERIFY(!r.dateTime(2, QStringLiteral("dtDate")).isValid());
        QCOMPARE(r.number(0, QStringLiteral("zje"), 2), 123456789012.34);
        // je of the three details: 3.38 + 0.0 + 1000.0 = 1003.38, i.e. 100338 cents.
        QCOMPARE(BillQuery::SumCents(r, QStringLiteral("je")), qint64(100338));
        // A2 sits at row 2 because A1 fills rows 0 and 1.
        QCOMPARE(r.findRow(QStringLiteral("BillNo"), QStringLiteral("A2")), 2);
    }

    // A cell's text (trimmed; NULL a null text) and whole number (a text's number, a decimal cut
    // towards zero, 0 for anything else) whatever the store holds it as.
    void textsAndWholeNumbers_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qint64>("whole");
        QTest::newRow("whole number") << QStringLiteral("SELECT 42 AS v") << QStringLiteral("42") << qint64(42);
        QTest::newRow("negative") << QStringLiteral("SELECT -7 AS v") << QStringLiteral("-7") << qint64(-7);
        QTest::newRow("past 2^53") << QStringLiteral("SELECT 9007199254740993 AS v") << QStringLiteral("9007199254740993")
                                   << qint64(9007199254740993LL);
        QTest::newRow("text around spaces") << QStringLiteral("SELECT '  甲 abc  ' AS v") << QStringLiteral("甲 abc") << qint64(0);
        // Trimmed to "12", and that text's number is the whole number.
        QTest::newRow("number as text") << QStringLiteral("SELECT ' 12 ' AS v") << QStringLiteral("12") << qint64(12);
        // -12.7 cut towards zero gives -12, not -13.
        QTest::newRow("decimal as text") << QStringLiteral("SELECT '-12.7' AS v") << QStringLiteral("-12.7") << qint64(-12);
        // 2.5 cut towards zero gives 2.
        QTest::newRow("decimal") << QStringLiteral("SELECT 2.5 AS v") << QStringLiteral("2.5") << qint64(2);
        // Spaces only: trimmed to an empty text, not a null one.
        QTest::newRow("blank") << QStringLiteral("SELECT '   ' AS v") << QString("") << qint64(0);
        QTest::newRow("NULL") << QStringLiteral("SELECT NULL AS v") << QString() << qint64(0);
    }
    void textsAndWholeNumbers()
    {
        QFETCH(QString, sql);
        QFETCH(QString, text);
        QFETCH(qint64, whole);
        // The same value in every row: the store keeps a repeated text once.
        const DbResult r = fm_DM->query(sql + QStringLiteral(" UNION ALL ") + sql);
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.size(), 2);
        for (int row = 0; row < r.size(); ++row) {
            QCOMPARE(r.text(row, 0), text);
            // QString == treats null and empty as equal, so nullness is compared on its own.
            QCOMPARE(r.text(row, 0).isNull(), text.isNull());
            // Both rows must give the same number.
            QCOMPARE(r.integer(row, 0), whole);
        }
    }

    // Date texts as the engines store them, read back as the local date and time they name;
    // anything else is no date.
    void dateTexts_data()
    {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QDateTime>("expected");
        const QDateTime none;
        QTest::newRow("seconds") << QVariant(QStringLiteral("2024-06-01 13:14:15"))
                                 << QDateTime(QDate(2024, 6, 1), QTime(13, 14, 15));
        QTest::newRow("milliseconds") << QVariant(QStringLiteral("2025-03-04 05:06:07.890"))
                                      << QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890));
        QTest::newRow("T between") << QVariant(QStringLiteral("2024-02-29T23:59:59"))
                                   << QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59));
        QTest::newRow("day only") << QVariant(QStringLiteral("2024-12-31")) << QDateTime(QDate(2024, 12, 31), QTime(0, 0));
        QTest::newRow("spaces around") << QVariant(QStringLiteral(" 2024-06-01 00:00:00 "))
                                       << QDateTime(QDate(2024, 6, 1), QTime(0, 0));
        // 2023 is not a leap year.
        QTest::newRow("no such day") << QVariant(QStringLiteral("2023-02-29 00:00:00")) << none;
        QTest::newRow("no such hour") << QVariant(QStringLiteral("2024-06-01 24:00:00")) << none;
        QTest::newRow("no such month") << QVariant(QStringLiteral("2024-13-01")) << none;
        QTest::newRow("letters") << QVariant(QStringLiteral("2024-O6-01 00:00:00")) << none;
        // A sign inside a field is rejected, not read as a number.
        QTest::newRow("signed field") << QVariant(QStringLiteral("2024-+6-01 00:00:00")) << none;
        QTest::newRow("empty") << QVariant(QString()) << none;
        QTest::newRow("NULL") << QVariant() << none;
        // A date value rather than a text reads as that day at midnight.
        QTest::newRow("a date value") << QVariant(QDate(2024, 6, 1)) << QDateTime(QDate(2024, 6, 1), QTime(0, 0));
    }
    void dateTexts()
    {
        QFETCH(QVariant, value);
        QFETCH(QDateTime, expected);
        // Static: parses a single value, with no query involved.
        const QDateTime read = DbResult::dateTimeOf(value);
        // An invalid QDateTime stands for "no date", so only validity is compared there.
        QCOMPARE(read.isValid(), expected.isValid());
        if (expected.isValid())
            QCOMPARE(read, expected);
    }

    // A read that fails part way is a failure, never a shorter list; a statement the database
    // refuses gives the database's reason.
    void engineReadFailures_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgresql");
        // The first row succeeds; the second fails: on SQLite abs of the smallest 64-bit integer
        // overflows, on PostgreSQL it divides by zero.
        QTest::newRow("fails after the first row")
            << QStringLiteral("SELECT abs(x) AS v FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775807 - 1) t")
            << QStringLiteral("SELECT 1 / x AS v FROM (VALUES (1), (0)) t(x)");
        // Fails at row 15000 of 30000, well into the rows, where the list reads row by row.
        QTest::newRow("fails after thousands of rows")
            << QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < 30000) "
                              "SELECT CASE WHEN i = 15000 THEN abs(-9223372036854775807 - 1) ELSE i END AS v FROM n")
            << QStringLiteral("SELECT 1 / (x - 15000) AS v FROM generate_series(1, 30000) x");
        QTest::newRow("no such table") << QStringLiteral("SELECT * FROM tNoSuchTable")
                                       << QStringLiteral("SELECT * FROM tNoSuchTable");
        // Each statement must be refused, and its reason must reach the result.
        QTest::newRow("two statements") << QStringLiteral("SELECT 1; SELECT 2") << QStringLiteral("SELECT 1; SELECT FROM");
    }
    void engineReadFailures()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, postgresql);
        const QString sql = fm_DM->driver() == DbDriver::SQLite ? sqlite : postgresql;
        // Each statement is run through both reads.
        for (const bool list : {false, true}) { // in one result, and a list's row by row
            const DbResult r = list ? fm_DM->queryList(sql) : fm_DM->query(sql);
            QVERIFY(!r.ok);
            QVERIFY(!r.error.isEmpty());
            // No partial rows survive a failure.
            QCOMPARE(r.size(), 0);
            if (fm_DM->driver() == DbDriver::PostgreSQL) {
                const QSqlDatabase connection = QSqlDatabase::database(QStringLiteral("nvkd_main"), false);
                // A failed read must not leave PostgreSQL inside a transaction or an aborted one.
                QCOMPARE(pq().PQtransactionStatus(driverHandle<PGconn>(connection, PostgresHandleType)), PQTRANS_IDLE);
            }
            // The connection is still usable.
            QVERIFY(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tRKMaster")).ok);
        }
    }

    // A batch stops at the first failing row; the transaction around it undoes the rows before.
    void batchFailure()
    {
        // Starts the batch from an empty tRKMaster, so the count below shows only what the batch
        // left.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        QString error;
        {
            // The block ends without a commit, and the count below expects the two rows before the
            // failing one gone.
            DbTransaction tx;
            QVERIFY(tx.ok());
            // The third row repeats autoid 1000 of the first, so it fails after two inserts
            // succeeded.
            QVERIFY(!fm_DM->execBatch(QStringLiteral("INSERT INTO tRKMaster (autoid,BillNo,UpdateTime) VALUES (?,?,0)"),
                                      {{1000, QStringLiteral("B1")}, {1001, QStringLiteral("B2")}, {1000, QStringLiteral("B3")}},
                                      &error));
            QVERIFY(!error.isEmpty());
        }
        // Zero: nothing from the failed batch remains once the transaction's scope has closed.
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tRKMaster")).integer(0, QStringLiteral("n")), qint64(0));
        error.clear();
        // Outside any transaction, an unknown table must also fail with a reason.
        QVERIFY(!fm_DM->execBatch(QStringLiteral("INSERT INTO tNoSuchTable (a) VALUES (?)"), {{1}}, &error));
        QVERIFY(!error.isEmpty());
        // An empty batch succeeds.
        QVERIFY(fm_DM->execBatch(QStringLiteral("INSERT INTO tRKMaster (BillNo,UpdateTime) VALUES (?,0)"), {}, &error));
    }

    // The typed lookup tells none, exactly one and several apart with at most two rows fetched,
    // also where the matches lie beyond the first rows of the table (filler: products before them).
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("filler");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        // Enough filler rows to push every match past the first LookupStore::ProbeRows rows.
        const int late = LookupStore::ProbeRows + 5;
        for (int filler : {0, late}) {
            const QByteArray where = filler ? " after the first rows" : "";
            // With no single match the lookup leaves ID "0" and the typed text as name; "one" is
            // replaced in the test by the real autoid.
            QTest::newRow("none" + where) << "ZZZ" << filler << "0" << "ZZZ";
            QTest::newRow("exactly one" + where) << "UNIQ" << filler << "one" << "唯一物品";
            QTest::newRow("several" + where) << "KL" << filler << "0" << "KL";
            // A stopped product (stop=1) counts as no match.
            QTest::newRow("stopped one is none" + where) << "STOPPED" << filler << "0" << "STOPPED";
        }
        // One match among the first rows and one after them.
        QTest::newRow("several, one early") << "EARLY" << late << "0" << "EARLY";
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(int, filler);
        QFETCH(QString, id);
        QFETCH(QString, name);
        // Empties tProduct, including the R-codes engineRoundTrip inserted.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tProduct")));
        const QString insert = QStringLiteral("INSERT INTO tProduct (code,name,py,stop) VALUES (?,?,?,?)");
        QVERIFY(fm_DM->exec(insert, {QStringLiteral("EARLY-1"), QStringLiteral("早"), QStringLiteral("Z"), 0}));
        QVector<QVariantList> rows;
        for (int i = 0; i < filler; ++i)
            rows.append({QStringLiteral("F%1").arg(i), QStringLiteral("填充%1").arg(i), QStringLiteral("TC"), 0});
        // The batch is skipped when there is no filler.
        QVERIFY(rows.isEmpty() || fm_DM->execBatch(insert, rows));
        QVERIFY(fm_DM->exec(insert, {QStringLiteral("P-UNIQ"), QStringLiteral("唯一物品"), QStringLiteral("WYWP"), 0}));
        for (int i = 0; i < 5; ++i)
            QVERIFY(fm_DM->exec(insert, {QStringLiteral("KL%1").arg(i), QStringLiteral("物品%1").arg(i), QStringLiteral("WP"), 0}));
        QVERIFY(fm_DM->exec(insert, {QStringLiteral("STOPPED"), QStringLiteral("停用"), QStringLiteral("TY"), 1}));
        QVERIFY(fm_DM->exec(insert, {QStringLiteral("EARLY-2"), QStringLiteral("晚"), QStringLiteral("W"), 0}));
        // The unique product's autoid, read back to compare with the lookup's ID.
        const QString oneId = fm_DM->query(QStringLiteral("SELECT autoid FROM tProduct WHERE code='P-UNIQ'")).text(0, QStringLiteral("autoid"));
        const QString planner = QStringLiteral("SELECT current_setting('parallel_setup_cost') AS v");
        // On PostgreSQL the session's parallel_setup_cost is read before the lookup; SQLite has no
        // such setting.
        const QString before = fm_DM->driver() == DbDriver::PostgreSQL ? fm_DM->query(planner).text(0, QStringLiteral("v")) : QString();
        TRefer refer;
        // The call returns 1 in every case, none and several included; ID and Name carry the
        // outcome.
        QCOMPARE(refer.LookupByText(QStringLiteral("fm_Product"), typed, QString(), 0, QString()), 1);
        QCOMPARE(refer.ID, id == QLatin1String("one") ? oneId : id);
        QCOMPARE(refer.Name, name);
        // The planner's costs are the session's own again after the lookup.
        if (fm_DM->driver() == DbDriver::PostgreSQL)
            QCOMPARE(fm_DM->query(planner).text(0, QStringLiteral("v")), before);
    }

};

// Creates the application and runs the slots in declaration order, which engineReads depends on.
QTEST_MAIN(tst_resultstore)
#include "tst_resultstore.moc"
