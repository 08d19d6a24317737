// The compact result store, its sort keys and cents, the batch statement, the two-row typed lookup
// and the footer that adds up once per change.
#include "BaseOperate.h"
#include "DbPostgres.h"
#include "DbSqlite.h"
#include "GridFooter.h"
#include "ListModel.h"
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

Q_DECLARE_METATYPE(QList<QVariant>)

namespace {
QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

// The order a stable sort gives with the old QVariant-by-QVariant comparison.
QVector<int> orderByValues(const QVariantList &values, bool ascending)
{
    QVector<int> order(values.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        return ascending ? DbRows::ListLessThan(values[a], values[b]) : DbRows::ListLessThan(values[b], values[a]);
    });
    return order;
}

// Many texts: `distinct` codes that hardly repeat (with NULLs, empty texts, numbers, cases and a
// repeat of the row above among them), then `repeats` rows from a few texts, so that the column
// is packed after its first few thousand rows.
QVariantList manyTexts(int distinct, int repeats)
{
    QVariantList out;
    for (int i = 0; i < distinct; ++i) {
        if (i % 97 == 0)
            out << nullOf(QMetaType::QString);
        else if (i % 89 == 0)
            out << QString("");
        else if (i % 83 == 0)
            out << QString::number(i % 500);
        else if (i % 2 == 0)
            out << QStringLiteral("p%1").arg(i * 7919 % 10007);
        else
            out << QStringLiteral("P%1物").arg(i * 7919 % 10007);
        if (i % 101 == 0)
            out << out.last();
    }
    const QStringList few{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"), QStringLiteral("12"), QString("")};
    for (int i = 0; i < repeats; ++i)
        out << (i % 53 == 0 ? nullOf(QMetaType::QString) : QVariant(few[i * 7 % few.size()]));
    return out;
}

// Names that hardly repeat and are never numbers (a product list's names), with NULLs, empty
// texts and the same name in other cases.
QVariantList manyNames(int count)
{
    QVariantList out;
    for (int i = 0; i < count; ++i) {
        if (i % 61 == 0)
            out << nullOf(QMetaType::QString);
        else if (i % 59 == 0)
            out << QString("");
        else
            out << (i % 3 ? QStringLiteral("物品%1a") : QStringLiteral("物品%1A")).arg(i * 7919 % 1009);
    }
    return out;
}

DbResult oneColumn(const QVariantList &values, int declared = QMetaType::UnknownType)
{
    DbResult r;
    r.ok = true;
    r.columns << QStringLiteral("v");
    r.rows.setDeclaredType(0, declared);
    for (const QVariant &v : values)
        r.rows.append({v});
    return r;
}
}

class tst_resultstore : public QObject
{
    Q_OBJECT
private:
    TestDb *db = nullptr;

private slots:
    void initTestCase()
    {
        db = new TestDb;
        QString error;
        QVERIFY2(db->setUp(&error), qPrintable(error));
    }
    void cleanupTestCase()
    {
        delete db;
    }

    // Every cell reads back as the driver handed it: value, type and NULL.
    void roundTrip_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("declared");
        const qint64 big = std::numeric_limits<qint64>::max();
        QTest::newRow("whole numbers") << QVariantList{qlonglong(1), nullOf(QMetaType::LongLong), qlonglong(big),
                                                       qlonglong(-big - 1), qlonglong(0)}
                                       << int(QMetaType::LongLong);
        QTest::newRow("int4") << QVariantList{1, -7, nullOf(QMetaType::Int), 2147483647} << int(QMetaType::Int);
        QTest::newRow("doubles") << QVariantList{0.1, nullOf(QMetaType::Double), 1e300, -2.675, 12.5, 0.0}
                                 << int(QMetaType::Double);
        QTest::newRow("decimal texts") << QVariantList{QStringLiteral("12.50"), QStringLiteral("-0.05"), nullOf(QMetaType::QString),
                                                       QStringLiteral("9999999999999999.99"), QStringLiteral("0.00")}
                                       << int(QMetaType::Double);
        QTest::newRow("decimal scales mixed") << QVariantList{QStringLiteral("1.5"), QStringLiteral("1.25"), QStringLiteral("3")}
                                              << int(QMetaType::Double);
        QTest::newRow("decimal oddities") << QVariantList{QStringLiteral("7"), QStringLiteral("007"), QStringLiteral("-0"),
                                                          QStringLiteral("1e5"), QStringLiteral("NaN"), QStringLiteral("1.")}
                                          << int(QMetaType::Double);
        // A decimal text that would not read back the same from its scaled number keeps its column exact.
        for (const char *odd : {"-0.00", ".50", "00.50", "-.50", "+1.50", "1.5.0", "-", "", "1 .50", "0.50", "-0.50", "10.00"})
            QTest::newRow(qPrintable(QStringLiteral("decimal form \"%1\"").arg(QLatin1String(odd))))
                << QVariantList{QStringLiteral("1.50"), QString::fromLatin1(odd), QStringLiteral("2.50")} << int(QMetaType::Double);
        QTest::newRow("decimal too long") << QVariantList{QStringLiteral("1.00"), QStringLiteral("12345678901234567890.00")}
                                          << int(QMetaType::Double);
        QTest::newRow("texts") << QVariantList{QStringLiteral("甲"), QStringLiteral("甲"), QString(""), nullOf(QMetaType::QString),
                                               QStringLiteral(" 乙 "), QStringLiteral("12.50"), QStringLiteral("甲")}
                               << int(QMetaType::QString);
        QTest::newRow("dates") << QVariantList{QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678)), nullOf(QMetaType::QDateTime),
                                               QDateTime(QDate(1900, 12, 31), QTime(23, 59, 59, 999)),
                                               QDateTime(QDate(2025, 1, 2), QTime(0, 0))}
                               << int(QMetaType::QDateTime);
        QTest::newRow("dates in UTC") << QVariantList{QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC),
                                                      QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime)}
                                      << int(QMetaType::QDateTime);
        QTest::newRow("days") << QVariantList{QDate(2024, 2, 29), nullOf(QMetaType::QDate), QDate(1, 1, 1)} << int(QMetaType::QDate);
        QTest::newRow("types mixed") << QVariantList{qlonglong(5), QStringLiteral("x"), 2.5, nullOf(QMetaType::QString), QVariant()}
                                     << int(QMetaType::UnknownType);
        QTest::newRow("NULLs first") << QVariantList{nullOf(QMetaType::QString), nullOf(QMetaType::QString), QStringLiteral("a")}
                                     << int(QMetaType::QString);
        QTest::newRow("NULLs only") << QVariantList{nullOf(QMetaType::Double), nullOf(QMetaType::Double)} << int(QMetaType::Double);
        QTest::newRow("many texts") << manyTexts(6000, 3000) << int(QMetaType::QString);
    }
    void roundTrip()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, declared);
        const DbResult r = oneColumn(values, declared);
        QCOMPARE(r.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            const QVariant v = r.value(i, 0);
            QCOMPARE(v.isNull(), values[i].isNull());
            QCOMPARE(v.typeId(), values[i].typeId());
            if (!v.isNull()) {
                QCOMPARE(v, values[i]);
                QCOMPARE(v.toString(), values[i].toString());
            }
            QCOMPARE(r.rows[i][0], v);
            QCOMPARE(r.rows.isNull(i, 0), values[i].isNull());
            // The typed reads agree with the value.
            double number = 0;
            const int type = values[i].typeId();
            const bool isNumber = !v.isNull() && (type == QMetaType::Int || type == QMetaType::LongLong || type == QMetaType::Double);
            if (r.rows.numberAt(i, 0, &number)) {
                bool ok = false;
                QVERIFY(!v.isNull());
                QCOMPARE(number, v.toDouble(&ok));
                QVERIFY(ok);
            } else {
                QVERIFY(!isNumber || r.rows.kind(0) == DbRows::Other); // held as QVariants
            }
            if (QStringView text; r.rows.textAt(i, 0, &text)) {
                QCOMPARE(type, int(QMetaType::QString));
                QCOMPARE(text.toString(), values[i].toString());
            } else {
                QVERIFY(v.isNull() || r.rows.kind(0) != DbRows::Text);
            }
        }
        // Filled cell by cell as a query hands them over: the same cells; a column never set is NULL.
        DbRows filled;
        filled.setColumnCount(2);
        filled.setDeclaredType(0, declared);
        {
            DbRows::Filler fill(filled);
            fill.reserve(int(values.size()));
            for (const QVariant &v : values) {
                fill.set(0, v);
                fill.endRow();
            }
        }
        QCOMPARE(filled.size(), values.size());
        for (int i = 0; i < values.size(); ++i) {
            QCOMPARE(filled.value(i, 0).typeId(), values[i].typeId());
            QCOMPARE(filled.value(i, 0), r.value(i, 0));
            QVERIFY(filled.isNull(i, 1));
        }
        QVERIFY(!r.value(values.size(), 0).isValid());
        QVERIFY(!r.value(0, 1).isValid());
        // Copies share the cells and compare equal.
        DbResult copy = r;
        QVERIFY(copy.rows == r.rows);
        copy.rows.append({QStringLiteral("more")});
        QCOMPARE(r.size(), values.size());
    }

    // A sort on keys computed once orders exactly as comparing the values did.
    void sortKeys_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("declared");
        QTest::newRow("texts case-blind") << QVariantList{QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"),
                                                          nullOf(QMetaType::QString), QStringLiteral("B"), QStringLiteral("阿")}
                                          << int(QMetaType::QString);
        QTest::newRow("numbers as texts") << QVariantList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral(" 2 "),
                                                          QStringLiteral("1e2"), QStringLiteral("10"), QStringLiteral("-3"),
                                                          QStringLiteral("+4"), QStringLiteral(".5"), QStringLiteral("inf"),
                                                          QStringLiteral("-INF"), QStringLiteral("P1"), QStringLiteral("\t7")}
                                          << int(QMetaType::QString);
        QTest::newRow("numbers beside texts") << QVariantList{QStringLiteral("10"), QStringLiteral("abc"), QStringLiteral("9"),
                                                              QStringLiteral(""), QStringLiteral("Abc"), QStringLiteral("100")}
                                              << int(QMetaType::QString);
        QTest::newRow("texts repeated") << QVariantList{QStringLiteral("b"), QStringLiteral("b"), QStringLiteral("A"), QStringLiteral("a"),
                                                        QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("B"), QStringLiteral("A"),
                                                        nullOf(QMetaType::QString), QStringLiteral("b")}
                                        << int(QMetaType::QString);
        QTest::newRow("numbers beside texts repeated")
            << QVariantList{QStringLiteral("10"), QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("9"),
                            QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("X"), QStringLiteral("10")}
            << int(QMetaType::QString);
        QTest::newRow("numbers as texts repeated") << QVariantList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral("10"),
                                                                   QStringLiteral("9"), QStringLiteral("2.5"), QStringLiteral("2.5")}
                                                   << int(QMetaType::QString);
        QTest::newRow("doubles") << QVariantList{2.5, -1.0, nullOf(QMetaType::Double), 2.5, 1e10, 0.1} << int(QMetaType::Double);
        QTest::newRow("doubles without NULL") << QVariantList{2.5, -1.0, 2.5, 1e10, 0.1} << int(QMetaType::Double);
        QTest::newRow("decimals") << QVariantList{QStringLiteral("12.50"), QStringLiteral("-3.00"), QStringLiteral("12.49"),
                                                  nullOf(QMetaType::QString), QStringLiteral("12.50")}
                                  << int(QMetaType::Double);
        QTest::newRow("whole numbers") << QVariantList{qlonglong(3), qlonglong(-2), qlonglong(3), nullOf(QMetaType::LongLong)}
                                       << int(QMetaType::LongLong);
        QTest::newRow("dates") << QVariantList{QDateTime(QDate(2025, 1, 2), QTime(1, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 0)),
                                               nullOf(QMetaType::QDateTime), QDateTime(QDate(2025, 1, 2), QTime(0, 59, 59, 999))}
                               << int(QMetaType::QDateTime);
        QTest::newRow("types mixed") << QVariantList{qlonglong(5), QStringLiteral("x"), 2.5, QStringLiteral("4")}
                                     << int(QMetaType::UnknownType);
        QTest::newRow("many texts") << manyTexts(6000, 500) << int(QMetaType::QString);
        QTest::newRow("many names") << manyNames(1500) << int(QMetaType::QString);
        QTest::newRow("many names repeated") << manyNames(6000) << int(QMetaType::QString);
        QTest::newRow("many texts, then few repeated") << manyTexts(5000, 8000) << int(QMetaType::QString);
    }
    void sortKeys()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, declared);
        const DbResult r = oneColumn(values, declared);
        const DbRows::SortKeys keys = r.rows.sortKeys(0);
        for (bool ascending : {true, false}) {
            QVector<int> order(values.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return ascending ? keys.less(a, b) : keys.less(b, a); });
            QCOMPARE(order, orderByValues(values, ascending));
        }
        TListModel model;
        TListColumn c;
        c.FieldName = QStringLiteral("v");
        c.Name = QStringLiteral("gd_Listv");
        model.setColumns({c});
        model.setResult(oneColumn(values, declared));
        for (bool ascending : {true, false}) {
            model.sort(0, ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
            QVector<int> order;
            for (int row = 0; row < model.rowCount(); ++row)
                order << model.recordOfRow(row);
            QCOMPARE(order, orderByValues(values, ascending));
        }
    }

    // Footer sums in whole cents, as the query windows add up money and quantities.
    void cents_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("declared");
        QTest::addColumn<qint64>("cents");
        QTest::newRow("doubles") << QVariantList{0.1, 0.2, 0.3} << int(QMetaType::Double) << qint64(60);
        QTest::newRow("half cents round as typed") << QVariantList{1.005, 2.675, -1.005} << int(QMetaType::Double) << qint64(268);
        QTest::newRow("decimals") << QVariantList{QStringLiteral("12.34"), QStringLiteral("-0.05"), nullOf(QMetaType::QString)}
                                  << int(QMetaType::Double) << qint64(1229);
        QTest::newRow("four places") << QVariantList{QStringLiteral("1.0050"), QStringLiteral("0.0049")} << int(QMetaType::Double)
                                     << qint64(101);
        QTest::newRow("largest amounts exact") << QVariantList{QStringLiteral("9999999999999999.99"), QStringLiteral("-0.01")}
                                               << int(QMetaType::Double) << qint64(999999999999999998LL);
        QTest::newRow("whole numbers") << QVariantList{qlonglong(3), qlonglong(-1)} << int(QMetaType::LongLong) << qint64(200);
        QTest::newRow("texts") << QVariantList{QStringLiteral("abc"), QStringLiteral(" 1.5 ")} << int(QMetaType::QString)
                               << qint64(150);
        QTest::newRow("NULLs") << QVariantList{nullOf(QMetaType::Double)} << int(QMetaType::Double) << qint64(0);
    }
    void cents()
    {
        QFETCH(QVariantList, values);
        QFETCH(int, declared);
        QFETCH(qint64, cents);
        const DbResult r = oneColumn(values, declared);
        QCOMPARE(BillQuery::SumCents(r, QStringLiteral("V")), cents);
        QCOMPARE(BillQuery::SumCents(r, QStringLiteral("missing")), qint64(0));
    }

    // Through the engine: every column name, value, type and NULL the data module hands over equals
    // what a bare query of the driver reads, for statements of every shape and bound values of
    // every kind.
    void engineRoundTrip_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QVariantList>("args");
        QTest::addColumn<int>("rows");
        QTest::newRow("join with NULLs, dates and decimals")
            << QStringLiteral("SELECT A.*,B.autoid AS line,B.spcode,B.sl,B.dj,B.je,B.memo AS mxmemo FROM tRKMaster A "
                              "LEFT JOIN tRKDetail B ON A.BillNo=B.BillNo ORDER BY A.autoid,B.autoid")
            << QVariantList() << 3;
        QTest::newRow("bound text, number, key and date")
            << QStringLiteral("SELECT BillNo,CusName,zje FROM tRKMaster WHERE BillNo=? OR CusName=? OR zje=? OR autoid=? "
                              "OR dtDate=? ORDER BY autoid")
            << QVariantList{QStringLiteral("none"), QStringLiteral("客户"), 12.5, qint64(-1),
                            QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890))}
            << 2;
        QTest::newRow("an empty text is not NULL")
            << QStringLiteral("SELECT COUNT(*) AS n FROM tRKDetail WHERE memo=?") << QVariantList{QString("")} << 1;
        QTest::newRow("a null text matches nothing")
            << QStringLiteral("SELECT COUNT(*) AS n FROM tRKDetail WHERE memo=?") << QVariantList{QString()} << 1;
        QTest::newRow("int, bool and whole number bound")
            << QStringLiteral("SELECT spcode FROM tRKDetail WHERE sl>? OR dj=? OR je=? ORDER BY autoid")
            << QVariantList{int(1000), true, qint64(1000)} << 2;
        QTest::newRow("expressions and a quoted name")
            << QStringLiteral("SELECT 1 AS one,2.5 AS half,'x' AS t,NULL AS none,A.BillNo || '-' AS \"bill no\" "
                              "FROM tRKMaster A ORDER BY A.autoid")
            << QVariantList() << 2;
        QTest::newRow("no rows") << QStringLiteral("SELECT * FROM tRKMaster WHERE 1=0") << QVariantList() << 0;
        QTest::newRow("bytes") << QStringLiteral("SELECT FrmName,REPORT FROM tReport WHERE isDef=? ORDER BY autoid")
                               << QVariantList{1} << -1;
        // What a reader beside the driver must give back as the driver does.
        const bool pg = fm_DM->driver() == DbDriver::PostgreSQL;
        QTest::newRow("whole numbers of every width")
            << QStringLiteral("SELECT CAST(9007199254740993 AS bigint) AS big,CAST(-9007199254740993 AS bigint) AS negative,"
                              "CAST(-5 AS smallint) AS small,CAST(2147483647 AS integer) AS i,autoid,COUNT(*) OVER () AS n "
                              "FROM tRKMaster ORDER BY autoid")
            << QVariantList() << 2;
        QTest::newRow("numeric, floating and bound bigint")
            << QStringLiteral("SELECT CAST(12345678901234.5678 AS numeric(20,4)) AS n,CAST(-0.5 AS numeric(10,3)) AS m,"
                              "CAST(0.1 AS double precision) AS f,zje,yhe FROM tRKMaster WHERE autoid<>? ORDER BY autoid")
            << QVariantList{qint64(9007199254740993LL)} << 2;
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
        QTest::newRow("empty text beside NULL")
            << QStringLiteral("SELECT '' AS empty,CAST(NULL AS varchar(10)) AS none,memo,spcode,'物品' AS \"名称\" "
                              "FROM tRKDetail WHERE BillNo=? OR memo=? ORDER BY autoid")
            << QVariantList{QStringLiteral("A1"), QString("")} << 3;
        QTest::newRow("bytes written and read")
            << (pg ? QStringLiteral("SELECT CAST('\\x00ff41' AS bytea) AS b,CAST(NULL AS bytea) AS nb,CAST(? AS bytea) AS bound")
                   : QStringLiteral("SELECT X'00FF41' AS b,CAST(NULL AS blob) AS nb,CAST(? AS blob) AS bound"))
            << QVariantList{QByteArray("\x00\x01'?\\", 5)} << 1;
        QTest::newRow("thousands of texts, repeated and not")
            << QStringLiteral("SELECT autoid,code,name,sppp,lsj,stop FROM tProduct WHERE code LIKE ? ORDER BY code")
            << QVariantList{QStringLiteral("R%")} << 6000;
    }
    void engineRoundTrip()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, args);
        QFETCH(int, rows);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,CusName,zje,yhe,fkje,UpdateTime) VALUES "
                                           "(?,?,?,?,?,?,0)"),
                            {QStringLiteral("A1"), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)), QStringLiteral("客户"),
                             123456789012.34, QVariant(), -0.01}));
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,CusName,zje,yhe,fkje,UpdateTime) VALUES "
                                           "(?,?,?,?,?,?,0)"),
                            {QStringLiteral("A2"), QVariant(), QVariant(), 12.5, 0.05, 12.45}));
        QVERIFY(fm_DM->execBatch(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,sl,dj,je,memo) VALUES (?,?,?,?,?,?)"),
                                 {{QStringLiteral("A1"), QStringLiteral("P1"), 1.5, 2.25, 3.38, QVariant()},
                                  {QStringLiteral("A1"), QVariant(), QVariant(), 1.0, 0.0, QStringLiteral("备注")},
                                  {QStringLiteral("A2"), QStringLiteral("P1"), 100000.0, 0.01, 1000.0, QString("")}}));
        if (fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tProduct WHERE code LIKE 'R%'")).integer(0, QStringLiteral("n")) == 0) {
            QVector<QVariantList> products;
            for (int i = 0; i < 6000; ++i)
                products.append({QStringLiteral("R%1").arg(i * 7919 % 6007, 5, 10, QLatin1Char('0')),
                                 i % 3 ? QVariant(QStringLiteral("物品%1").arg(i)) : QVariant(QStringLiteral("item %1").arg(i)),
                                 i % 7 ? QVariant(QStringLiteral("品牌%1").arg(i % 4)) : QVariant(), (i % 997) * 0.37, i % 2});
            QVERIFY(fm_DM->execBatch(QStringLiteral("INSERT INTO tProduct (code,name,sppp,lsj,stop) VALUES (?,?,?,?,?)"), products));
        }

        const DbResult r = fm_DM->query(sql, args);
        QVERIFY2(r.ok, qPrintable(r.error));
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
        QVERIFY(fm_DM->driver() == DbDriver::SQLite ? sqliteRead(connection, sql, bound, &direct)
                                                    : postgresRead(connection, sql, bound, &direct));
        QVERIFY2(direct.ok, qPrintable(direct.error));
        QSqlQuery q(connection);
        q.setForwardOnly(true);
        if (fm_DM->driver() == DbDriver::PostgreSQL)
            q.setNumericalPrecisionPolicy(QSql::HighPrecision);
        QVERIFY(q.prepare(sql));
        for (const QVariant &a : bound)
            q.addBindValue(a);
        QVERIFY2(q.exec(), qPrintable(q.lastError().text()));
        for (const DbResult *x : {&r, static_cast<const DbResult *>(&direct)}) {
            QCOMPARE(x->columns.size(), q.record().count());
            for (int c = 0; c < q.record().count(); ++c)
                QCOMPARE(x->columns[c], q.record().fieldName(c));
        }
        int row = 0;
        while (q.next()) {
            for (int c = 0; c < q.record().count(); ++c) {
                const QVariant bare = q.value(c);
                for (const DbResult *x : {&r, static_cast<const DbResult *>(&direct)}) {
                    const QVariant v = x->value(row, c);
                    QCOMPARE(v.isNull(), bare.isNull());
                    QCOMPARE(v.typeId(), bare.typeId());
                    if (!bare.isNull())
                        QCOMPARE(v, bare);
                }
            }
            ++row;
        }
        QCOMPARE(r.size(), row);
        QCOMPARE(direct.size(), row);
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
        const QVariant E = QString(""), N = nullOf(QMetaType::QString), X;
        const auto rows = [](std::initializer_list<QVariantList> list) {
            QVariantList out;
            for (const QVariantList &r : list)
                out << QVariant(r);
            return out;
        };
        const QString three = QStringLiteral("SELECT autoid,name,jcname,address FROM tCompany ORDER BY autoid");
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
        QTest::newRow("a new firm's record") << QStringLiteral("SELECT * FROM tCompany ORDER BY autoid")
                                             << rows({{E, E, E}}) << rows({{X, E, E, E, N, N, N, N, N, N}});
        QTest::newRow("literals") << QStringLiteral("SELECT '' AS t, NULL AS n, 'x' AS x") << QVariantList()
                                  << rows({{E, N, "x"}});
    }
    void emptyTexts()
    {
        QFETCH(QString, sql);
        QFETCH(QVariantList, fixture);
        QFETCH(QVariantList, expected);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tCompany")));
        for (const QVariant &row : fixture)
            QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tCompany (name,jcname,address) VALUES (?,?,?)"), row.toList()));

        const DbResult r = fm_DM->query(sql);
        QVERIFY2(r.ok, qPrintable(r.error));
        QSqlQuery q(QSqlDatabase::database(QStringLiteral("nvkd_main"), false));
        QVERIFY2(q.exec(sql), qPrintable(q.lastError().text()));
        QCOMPARE(r.size(), expected.size());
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
                QCOMPARE(v.toString().isNull(), bare.toString().isNull());
                if (!want[c].isValid())
                    continue;
                QCOMPARE(v.isNull(), want[c].isNull());
                if (!want[c].isNull()) {
                    QVERIFY2(!v.toString().isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(r.columns[c])));
                    QCOMPARE(v.toString(), want[c].toString());
                }
                if (key < 0 || c == key)
                    continue;
                // Bound again, the value finds its own row.
                const QString column = r.columns[c];
                const DbResult found =
                    v.isNull() ? fm_DM->query(QStringLiteral("SELECT 1 FROM tCompany WHERE autoid=? AND %1 IS NULL").arg(column),
                                              {r.value(row, key)})
                               : fm_DM->query(QStringLiteral("SELECT 1 FROM tCompany WHERE autoid=? AND %1=?").arg(column),
                                              {r.value(row, key), v});
                QVERIFY2(found.ok, qPrintable(found.error));
                QVERIFY2(found.size() == 1, qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
            }
        }
        QVERIFY(!q.next());
    }

    // A reader hands texts over as views; an empty view is an empty text, whatever it points at.
    void textViews()
    {
        DbRows rows;
        rows.setColumnCount(3);
        {
            DbRows::Filler fill(rows);
            fill.setText(0, QStringView());
            fill.setText(1, QStringView(u"a"));
            fill.setInteger(2, 1);
            fill.endRow();
            fill.setText(0, QStringView(u"b"));
            fill.setText(1, QStringView());
            fill.setText(2, QStringView());
            fill.endRow();
        }
        for (const auto &[row, column] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{1, 2}}) {
            QVERIFY(!rows.isNull(row, column));
            const QVariant v = rows.value(row, column);
            QVERIFY(!v.isNull());
            QCOMPARE(v.typeId(), int(QMetaType::QString));
            QVERIFY2(!v.toString().isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
            QCOMPARE(v.toString(), QString(""));
        }
    }

    // The values as the program reads them from the store.
    void engineReads()
    {
        const DbResult r = fm_DM->query(QStringLiteral("SELECT A.*,B.je FROM tRKMaster A LEFT JOIN tRKDetail B "
                                                       "ON A.BillNo=B.BillNo ORDER BY A.autoid,B.autoid"));
        QVERIFY2(r.ok, qPrintable(r.error));
        QCOMPARE(r.size(), 3);
        QCOMPARE(r.dateTime(0, QStringLiteral("dtDate")), QDateTime(QDate(2025, 3, 4), QTime(5, 6, 7, 890)));
        QVERIFY(!r.dateTime(2, QStringLiteral("dtDate")).isValid());
        QCOMPARE(r.number(0, QStringLiteral("zje"), 2), 123456789012.34);
        QCOMPARE(BillQuery::SumCents(r, QStringLiteral("je")), qint64(100338));
        QCOMPARE(r.findRow(QStringLiteral("BillNo"), QStringLiteral("A2")), 2);
    }

    // A read that fails part way is a failure, never a shorter list; a statement the database
    // refuses gives the database's reason.
    void engineReadFailures_data()
    {
        QTest::addColumn<QString>("sqlite");
        QTest::addColumn<QString>("postgresql");
        QTest::newRow("fails after the first row")
            << QStringLiteral("SELECT abs(x) AS v FROM (SELECT 1 AS x UNION ALL SELECT -9223372036854775807 - 1) t")
            << QStringLiteral("SELECT 1 / x AS v FROM (VALUES (1), (0)) t(x)");
        QTest::newRow("no such table") << QStringLiteral("SELECT * FROM tNoSuchTable")
                                       << QStringLiteral("SELECT * FROM tNoSuchTable");
        QTest::newRow("two statements") << QStringLiteral("SELECT 1; SELECT 2") << QStringLiteral("SELECT 1; SELECT FROM");
    }
    void engineReadFailures()
    {
        QFETCH(QString, sqlite);
        QFETCH(QString, postgresql);
        const DbResult r = fm_DM->query(fm_DM->driver() == DbDriver::SQLite ? sqlite : postgresql);
        QVERIFY(!r.ok);
        QVERIFY(!r.error.isEmpty());
        QCOMPARE(r.size(), 0);
        // The connection is still usable.
        QVERIFY(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tRKMaster")).ok);
    }

    // A batch stops at the first failing row; the transaction around it undoes the rows before.
    void batchFailure()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        QString error;
        {
            DbTransaction tx;
            QVERIFY(tx.ok());
            QVERIFY(!fm_DM->execBatch(QStringLiteral("INSERT INTO tRKMaster (autoid,BillNo,UpdateTime) VALUES (?,?,0)"),
                                      {{1000, QStringLiteral("B1")}, {1001, QStringLiteral("B2")}, {1000, QStringLiteral("B3")}},
                                      &error));
            QVERIFY(!error.isEmpty());
        }
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tRKMaster")).integer(0, QStringLiteral("n")), qint64(0));
        error.clear();
        QVERIFY(!fm_DM->execBatch(QStringLiteral("INSERT INTO tNoSuchTable (a) VALUES (?)"), {{1}}, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(fm_DM->execBatch(QStringLiteral("INSERT INTO tRKMaster (BillNo,UpdateTime) VALUES (?,0)"), {}, &error));
    }

    // The typed lookup tells none, exactly one and several apart with at most two rows fetched.
    void lookup_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("name");
        QTest::newRow("none") << "ZZZ" << "0" << "ZZZ";
        QTest::newRow("exactly one") << "UNIQ" << "one" << "唯一物品";
        QTest::newRow("several") << "KL" << "0" << "KL";
        QTest::newRow("stopped one is none") << "STOPPED" << "0" << "STOPPED";
    }
    void lookup()
    {
        QFETCH(QString, typed);
        QFETCH(QString, id);
        QFETCH(QString, name);
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tProduct")));
        const QString insert = QStringLiteral("INSERT INTO tProduct (code,name,py,stop) VALUES (?,?,?,?)");
        QVERIFY(fm_DM->exec(insert, {QStringLiteral("P-UNIQ"), QStringLiteral("唯一物品"), QStringLiteral("WYWP"), 0}));
        for (int i = 0; i < 5; ++i)
            QVERIFY(fm_DM->exec(insert, {QStringLiteral("KL%1").arg(i), QStringLiteral("物品%1").arg(i), QStringLiteral("WP"), 0}));
        QVERIFY(fm_DM->exec(insert, {QStringLiteral("STOPPED"), QStringLiteral("停用"), QStringLiteral("TY"), 1}));
        const QString oneId = fm_DM->query(QStringLiteral("SELECT autoid FROM tProduct WHERE code='P-UNIQ'")).text(0, QStringLiteral("autoid"));
        TRefer refer;
        QCOMPARE(refer.LookupByText(QStringLiteral("fm_Product"), typed, QString(), 0, QString()), 1);
        QCOMPARE(refer.ID, id == QLatin1String("one") ? oneId : id);
        QCOMPARE(refer.Name, name);
    }

    // The footer adds up when the rows change, not when it paints.
    void footerAddsUpOnChangesOnly()
    {
        TListModel model;
        TListColumn c;
        c.FieldName = QStringLiteral("v");
        c.Name = QStringLiteral("gd_Listv");
        model.setColumns({c});
        QTableView view;
        view.setModel(&model);
        TGridFooter footer(&view, &model);
        int runs = 0;
        footer.setTextSummary(QStringLiteral("gd_Listv"), [&] {
            ++runs;
            return QString::number(BillQuery::SumCents(model.result(), QStringLiteral("v")));
        });
        QCOMPARE(runs, 1);
        model.setResult(oneColumn({1.25, 2.5}, QMetaType::Double));
        QCOMPARE(runs, 2);
        QCOMPARE(footer.summaryText(QStringLiteral("gd_Listv")), QStringLiteral("375"));
        footer.resize(300, 30);
        for (int i = 0; i < 3; ++i) {
            footer.repaint();
            model.sort(0, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        QCOMPARE(footer.summaryText(QStringLiteral("gd_Listv")), QStringLiteral("375"));
        QCOMPARE(runs, 2);
        model.close();
        QCOMPARE(runs, 3);
        QCOMPARE(footer.summaryText(QStringLiteral("gd_Listv")), QStringLiteral("0"));
    }
};

QTEST_MAIN(tst_resultstore)
#include "tst_resultstore.moc"
