// The list's rows without a database: the compact result store keeping values, its sort keys and
// cents, its text views; the footer adding up once per change and its count format; the class
// tree's filter.
#include "ClassTree.h"
#include "DM.h"
#include "GridFooter.h"
#include "GridPanel.h"
#include "ListModel.h"
#include "Style.h"
#include "BillQuery.h"

#include <QDateTime>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>
#include <algorithm>
#include <limits>
#include <memory>
#include <numeric>

Q_DECLARE_METATYPE(QList<QVariant>)

namespace {
// Returns a null QVariant that still carries the given type, as a driver hands over a NULL of a
// typed column. A plain QVariant() would have no type.
QVariant nullOf(QMetaType::Type type)
{
    return QVariant(QMetaType(type));
}

// The order a stable sort gives with the old QVariant-by-QVariant comparison.
QVector<int> orderByValues(const QVariantList &values, bool ascending)
{
    // Sorts the row indices 0 to n-1 by the values they point at. The stable sort keeps equal
    // values in their first order. Descending swaps the arguments rather than reversing the
    // result, so ties stay in first order both ways.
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
        // The checks run from 97 downward, so a number divisible by several takes the first
        // branch: i = 0 gives a NULL.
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
        // Every 101st entry is added twice. At i = 0 this repeats the NULL.
        if (i % 101 == 0)
            out << out.last();
    }
    // The few texts mix case, a number text and an empty text. i * 7 % 5 walks through all five:
    // b, a, empty, A and 12 for i = 0 to 4.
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
        // Every 61st name is NULL and every 59th is empty. Otherwise two of every three names end
        // in a and the third in A. The suffix number stays below 1009, so names recur once the
        // count passes that range.
        if (i % 61 == 0)
            out << nullOf(QMetaType::QString);
        else if (i % 59 == 0)
            out << QString("");
        else
            out << (i % 3 ? QStringLiteral("物品%1a") : QStringLiteral("物品%1A")).arg(i * 7919 % 1009);
    }
    return out;
}

// Builds a one-column result named v. Its declared type is set before any row is appended and
// defaults to UnknownType.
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

// Qt Test case for the row store and the list grid, without a database. Each _data slot feeds rows
// to its namesake, which runs once per row.
class tst_rows : public QObject
{
    Q_OBJECT
private slots:
    // Every cell reads back as the driver handed it: value, type and NULL.
    void roundTrip_data()
    {
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<int>("declared");
        // The qint64 extremes, max and min, must come back exactly.
        const qint64 big = std::numeric_limits<qint64>::max();
        QTest::newRow("whole numbers") << QVariantList{qlonglong(1), nullOf(QMetaType::LongLong), qlonglong(big),
                                                       qlonglong(-big - 1), qlonglong(0)}
                                       << int(QMetaType::LongLong);
        QTest::newRow("int4") << QVariantList{1, -7, nullOf(QMetaType::Int), 2147483647} << int(QMetaType::Int);
        QTest::newRow("doubles") << QVariantList{0.1, nullOf(QMetaType::Double), 1e300, -2.675, 12.5, 0.0}
                                 << int(QMetaType::Double);
        // Decimal texts in a Double-declared column must read back as the same texts. This
        // includes one with more digits than a double holds.
        QTest::newRow("decimal texts") << QVariantList{QStringLiteral("12.50"), QStringLiteral("-0.05"), nullOf(QMetaType::QString),
                                                       QStringLiteral("9999999999999999.99"), QStringLiteral("0.00")}
                                       << int(QMetaType::Double);
        // The scales differ within one column: one place, two places and none.
        QTest::newRow("decimal scales mixed") << QVariantList{QStringLiteral("1.5"), QStringLiteral("1.25"), QStringLiteral("3")}
                                              << int(QMetaType::Double);
        // Leading zeros, -0, an exponent, NaN and a trailing point must each read back as the same
        // text.
        QTest::newRow("decimal oddities") << QVariantList{QStringLiteral("7"), QStringLiteral("007"), QStringLiteral("-0"),
                                                          QStringLiteral("1e5"), QStringLiteral("NaN"), QStringLiteral("1.")}
                                          << int(QMetaType::Double);
        // A decimal text that would not read back the same from its scaled number keeps its column exact.
        for (const char *odd : {"-0.00", ".50", "00.50", "-.50", "+1.50", "1.5.0", "-", "", "1 .50", "0.50", "-0.50", "10.00"})
            QTest::newRow(qPrintable(QStringLiteral("decimal form \"%1\"").arg(QLatin1String(odd))))
                << QVariantList{QStringLiteral("1.50"), QString::fromLatin1(odd), QStringLiteral("2.50")} << int(QMetaType::Double);
        // A text with more digits than the column can scale also reads back as given.
        QTest::newRow("decimal too long") << QVariantList{QStringLiteral("1.00"), QStringLiteral("12345678901234567890.00")}
                                          << int(QMetaType::Double);
        // Repeats, an empty text, a NULL and blanks around a text each keep their exact form.
        QTest::newRow("texts") << QVariantList{QStringLiteral("甲"), QStringLiteral("甲"), QString(""), nullOf(QMetaType::QString),
                                               QStringLiteral(" 乙 "), QStringLiteral("12.50"), QStringLiteral("甲")}
                               << int(QMetaType::QString);
        // Milliseconds and an early date must survive.
        QTest::newRow("dates") << QVariantList{QDateTime(QDate(2025, 1, 2), QTime(3, 4, 5, 678)), nullOf(QMetaType::QDateTime),
                                               QDateTime(QDate(1900, 12, 31), QTime(23, 59, 59, 999)),
                                               QDateTime(QDate(2025, 1, 2), QTime(0, 0))}
                               << int(QMetaType::QDateTime);
        // A UTC time and a local time with the same clock reading must each read back as given.
        QTest::newRow("dates in UTC") << QVariantList{QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::UTC),
                                                      QDateTime(QDate(2025, 6, 1), QTime(12, 0), Qt::LocalTime)}
                                      << int(QMetaType::QDateTime);
        QTest::newRow("days") << QVariantList{QDate(2024, 2, 29), nullOf(QMetaType::QDate), QDate(1, 1, 1)} << int(QMetaType::QDate);
        // With UnknownType declared, the column mixes whole numbers, texts, doubles and an untyped
        // QVariant.
        QTest::newRow("types mixed") << QVariantList{qlonglong(5), QStringLiteral("x"), 2.5, nullOf(QMetaType::QString), QVariant()}
                                     << int(QMetaType::UnknownType);
        QTest::newRow("NULLs first") << QVariantList{nullOf(QMetaType::QString), nullOf(QMetaType::QString), QStringLiteral("a")}
                                     << int(QMetaType::QString);
        QTest::newRow("NULLs only") << QVariantList{nullOf(QMetaType::Double), nullOf(QMetaType::Double)} << int(QMetaType::Double);
        // Enough rows that, per manyTexts, the column is packed after its first few thousand rows.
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
            // Each cell keeps its NULL-ness and its type id. Non-null values match both as values
            // and as text.
            QCOMPARE(v.isNull(), values[i].isNull());
            QCOMPARE(v.typeId(), values[i].typeId());
            if (!v.isNull()) {
                QCOMPARE(v, values[i]);
                QCOMPARE(v.toString(), values[i].toString());
            }
            // Indexing rows directly gives the same QVariant as value(), and isNull agrees with
            // it.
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
            // textAt gives a view only for cells whose value is a QString, and the view holds the
            // same text. When it fails, the cell is NULL or the column is not kept as texts.
            if (QStringView text; r.rows.textAt(i, 0, &text)) {
                QCOMPARE(type, int(QMetaType::QString));
                QCOMPARE(text.toString(), values[i].toString());
            } else {
                QVERIFY(v.isNull() || r.rows.kind(0) != DbRows::Text);
            }
        }
        // Filled cell by cell as a query hands them over: the same cells; a column never set is NULL.
        DbRows filled;
        // Two columns are made, but only column 0 is ever set.
        filled.setColumnCount(2);
        filled.setDeclaredType(0, declared);
        {
            // The Filler appends rows through set and endRow. It is destroyed before any row is
            // read back.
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
        // A row past the end or a column past the last gives an invalid QVariant rather than a
        // typed NULL.
        QVERIFY(!r.value(values.size(), 0).isValid());
        QVERIFY(!r.value(0, 1).isValid());
        // Copies share the cells and compare equal.
        DbResult copy = r;
        QVERIFY(copy.rows == r.rows);
        // Appending to the copy leaves the original's size alone, so the copy never writes into
        // the cells it shares.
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
        // Number texts with blanks, an exponent, signs, a leading point, inf, a tab and a letter
        // prefix. Whatever ListLessThan makes of each, the keys must agree with it.
        QTest::newRow("numbers as texts") << QVariantList{QStringLiteral("10"), QStringLiteral("9"), QStringLiteral(" 2 "),
                                                          QStringLiteral("1e2"), QStringLiteral("10"), QStringLiteral("-3"),
                                                          QStringLiteral("+4"), QStringLiteral(".5"), QStringLiteral("inf"),
                                                          QStringLiteral("-INF"), QStringLiteral("P1"), QStringLiteral("\t7")}
                                          << int(QMetaType::QString);
        // Numbers and words in one column, with an empty text among them.
        QTest::newRow("numbers beside texts") << QVariantList{QStringLiteral("10"), QStringLiteral("abc"), QStringLiteral("9"),
                                                              QStringLiteral(""), QStringLiteral("Abc"), QStringLiteral("100")}
                                              << int(QMetaType::QString);
        // Texts repeated in both cases check that ties keep their first order.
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
        // Doubles with a NULL here, and without one in the next row.
        QTest::newRow("doubles") << QVariantList{2.5, -1.0, nullOf(QMetaType::Double), 2.5, 1e10, 0.1} << int(QMetaType::Double);
        QTest::newRow("doubles without NULL") << QVariantList{2.5, -1.0, 2.5, 1e10, 0.1} << int(QMetaType::Double);
        QTest::newRow("decimals") << QVariantList{QStringLiteral("12.50"), QStringLiteral("-3.00"), QStringLiteral("12.49"),
                                                  nullOf(QMetaType::QString), QStringLiteral("12.50")}
                                  << int(QMetaType::Double);
        QTest::newRow("whole numbers") << QVariantList{qlonglong(3), qlonglong(-2), qlonglong(3), nullOf(QMetaType::LongLong)}
                                       << int(QMetaType::LongLong);
        // Without NULLs the store's own cells are compared.
        QTest::newRow("decimals without NULL")
            << QVariantList{QStringLiteral("12.50"), QStringLiteral("-3.00"), QStringLiteral("12.49"), QStringLiteral("0.00"),
                            QStringLiteral("12.50"), QStringLiteral("-3.01"), QStringLiteral("99999999999.99")}
            << int(QMetaType::Double);
        QTest::newRow("whole numbers without NULL")
            << QVariantList{qlonglong(3), qlonglong(-2), qlonglong(3), qlonglong(0), qlonglong(-(1LL << 49)), qlonglong(1LL << 49)}
            << int(QMetaType::LongLong);
        // Past 2^53 two whole numbers can read as one floating number, and then keep their order.
        QTest::newRow("whole numbers past 2^53 without NULL")
            << QVariantList{qlonglong((1LL << 53) + 1), qlonglong(1LL << 53), qlonglong(5), qlonglong(-(1LL << 53) - 1),
                            qlonglong(-(1LL << 53))}
            << int(QMetaType::LongLong);
        QTest::newRow("dates without NULL")
            << QVariantList{QDateTime(QDate(2025, 1, 2), QTime(1, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 0)),
                            QDateTime(QDate(2025, 1, 2), QTime(0, 59, 59, 999)), QDateTime(QDate(2024, 12, 31), QTime(23, 0))}
            << int(QMetaType::QDateTime);
        QTest::newRow("dates") << QVariantList{QDateTime(QDate(2025, 1, 2), QTime(1, 0)), QDateTime(QDate(2024, 12, 31), QTime(23, 0)),
                                               nullOf(QMetaType::QDateTime), QDateTime(QDate(2025, 1, 2), QTime(0, 59, 59, 999))}
                               << int(QMetaType::QDateTime);
        // With UnknownType declared, numbers and number texts mix with a word.
        QTest::newRow("types mixed") << QVariantList{qlonglong(5), QStringLiteral("x"), 2.5, QStringLiteral("4")}
                                     << int(QMetaType::UnknownType);
        // The large rows check the keys once the column has switched how it keeps texts, with few
        // and with many repeats.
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
        // The keys for column 0 are built once and reused for both orders.
        const DbRows::SortKeys keys = r.rows.sortKeys(0);
        for (bool ascending : {true, false}) {
            QVector<int> order(values.size());
            std::iota(order.begin(), order.end(), 0);
            // Both orders must match orderByValues exactly, including where the ties fall.
            std::stable_sort(order.begin(), order.end(),
                             [&](int a, int b) { return ascending ? keys.less(a, b) : keys.less(b, a); });
            QCOMPARE(order, orderByValues(values, ascending));
        }
        // The list model sorts the same column and must give the same order of records, read row
        // by row through recordOfRow.
        TListModel model;
        TListColumn c;
        // FieldName matches the result's column v. Name is the column's name in the grid.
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
        // 0.1 + 0.2 + 0.3 gives 60 cents, although the doubles do not add up to exactly 0.6.
        QTest::newRow("doubles") << QVariantList{0.1, 0.2, 0.3} << int(QMetaType::Double) << qint64(60);
        // Each value is rounded to cents as written before adding: 101 + 268 - 101 = 268.
        QTest::newRow("half cents round as typed") << QVariantList{1.005, 2.675, -1.005} << int(QMetaType::Double) << qint64(268);
        // 1234 - 5 = 1229 cents; the NULL adds nothing.
        QTest::newRow("decimals") << QVariantList{QStringLiteral("12.34"), QStringLiteral("-0.05"), nullOf(QMetaType::QString)}
                                  << int(QMetaType::Double) << qint64(1229);
        // Four places are rounded to cents one by one: 1.0050 gives 101 and 0.0049 gives 0.
        QTest::newRow("four places") << QVariantList{QStringLiteral("1.0050"), QStringLiteral("0.0049")} << int(QMetaType::Double)
                                     << qint64(101);
        // 999999999999999999 - 1 cents, past 2^53, where a double could not hold every cent.
        QTest::newRow("largest amounts exact") << QVariantList{QStringLiteral("9999999999999999.99"), QStringLiteral("-0.01")}
                                               << int(QMetaType::Double) << qint64(999999999999999998LL);
        // 3 - 1 = 2 units, which is 200 cents.
        QTest::newRow("whole numbers") << QVariantList{qlonglong(3), qlonglong(-1)} << int(QMetaType::LongLong) << qint64(200);
        // A text that is not a number adds nothing. " 1.5 " is read despite its blanks and adds
        // 150 cents.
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
        // The column is asked for as V while it is named v, so names match whatever their case. An
        // unknown column sums to 0.
        QCOMPARE(BillQuery::SumCents(r, QStringLiteral("V")), cents);
        QCOMPARE(BillQuery::SumCents(r, QStringLiteral("missing")), qint64(0));
    }

    // A reader hands texts over as views; an empty view is an empty text, whatever it points at.
    void textViews()
    {
        DbRows rows;
        rows.setColumnCount(3);
        {
            DbRows::Filler fill(rows);
            // Default-constructed views set as text must read back as empty, non-null QStrings
            // rather than NULL. Column 2 takes an integer in row 0 and such a view in row 1.
            fill.setText(0, QStringView());
            fill.setText(1, QStringView(u"a"));
            fill.setInteger(2, 1);
            fill.endRow();
            fill.setText(0, QStringView(u"b"));
            fill.setText(1, QStringView());
            fill.setText(2, QStringView());
            fill.endRow();
        }
        // These are the three cells that were set from default views.
        for (const auto &[row, column] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{1, 2}}) {
            QVERIFY(!rows.isNull(row, column));
            const QVariant v = rows.value(row, column);
            QVERIFY(!v.isNull());
            QCOMPARE(v.typeId(), int(QMetaType::QString));
            QVERIFY2(!v.toString().isNull(), qPrintable(QStringLiteral("row %1 column %2").arg(row).arg(column)));
            QCOMPARE(v.toString(), QString(""));
        }
    }

    // Texts handed over as UTF-8 read back as their UTF-16 decoding; bytes that are not UTF-8 are
    // turned away with nothing set. Both while the column looks its texts up and once it keeps
    // them as they come, and with each text given to several rows one after another (the same
    // bytes again, also after a row whose bytes were turned away).
    void utf8Texts_data()
    {
        QTest::addColumn<bool>("distinct");
        QTest::addColumn<int>("run");
        // run is how many consecutive rows get the same case. distinct appends a number on every
        // other pass through the cases, so those texts hardly repeat.
        QTest::newRow("repeating") << false << 1;
        QTest::newRow("hardly repeating") << true << 1;
        QTest::newRow("repeating, in runs") << false << 3;
        QTest::newRow("hardly repeating, in runs") << true << 3;
    }

    void utf8Texts()
    {
        QFETCH(bool, distinct);
        QFETCH(int, run);
        // The cases mix valid and invalid UTF-8 bytes. Some entries appear more than once, so the
        // same bytes come again after other bytes.
        const QList<QByteArray> cases{"", "abc", "abcdefgh", "abcdefghijklmnop", "abcdefgh\xe7\x89\xa9\xe5\x93\x81",
                                      "\xe7\x89\xa9" "abcdefghij", "\xf0\x9f\x98\x80" "abcdefgh", "abcdefgh\xff",
                                      "\xc0\x80", "abcdefghi\xe2\x82", "\xed\xa0\x80", "abcdefghijklmnop",
                                      "\xff", "abcdefghijklmnop"};
        const int rowCount = 6000;
        DbRows rows;
        rows.setColumnCount(1);
        QList<QVariant> expected;
        {
            DbRows::Filler fill(rows);
            for (int r = 0; r < rowCount; ++r) {
                // The step advances every run rows: with run 3, rows 0 to 2 take case 0 and rows 3
                // to 5 take case 1.
                const int step = r / run;
                QByteArray bytes = cases[step % cases.size()];
                // On odd passes through the fourteen cases, that is steps 14 to 27, 42 to 55 and
                // so on, the step number is appended, making the text unique.
                if (distinct && (step / cases.size()) % 2)
                    bytes += QByteArray::number(step);
                // Validity is taken from QUtf8StringView::isValidUtf8, and setUtf8 must report the
                // same. An invalid row is expected to read back as NULL.
                const bool valid = QUtf8StringView(bytes).isValidUtf8();
                QCOMPARE(fill.setUtf8(0, bytes.constData(), bytes.size()), valid);
                expected << (valid ? QVariant(QString::fromUtf8(bytes)) : QVariant());
                fill.endRow();
            }
        }
        QCOMPARE(rows.size(), rowCount);
        for (int r = 0; r < rowCount; ++r) {
            const QVariant v = rows.value(r, 0);
            QCOMPARE(rows.isNull(r, 0), expected[r].isNull());
            if (expected[r].isNull())
                continue;
            QCOMPARE(v.typeId(), int(QMetaType::QString));
            QVERIFY(!v.toString().isNull());
            QCOMPARE(v.toString(), expected[r].toString());
            QStringView text;
            QVERIFY(rows.textAt(r, 0, &text));
            QCOMPARE(text.toString(), expected[r].toString());
        }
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
        // The summary runs once as soon as it is set, as runs == 1 right after shows.
        footer.setTextSummary(QStringLiteral("gd_Listv"), [&] {
            ++runs;
            return QString::number(BillQuery::SumCents(model.result(), QStringLiteral("v")));
        });
        QCOMPARE(runs, 1);
        // A new result runs it again: 1.25 + 2.5 is 375 cents.
        model.setResult(oneColumn({1.25, 2.5}, QMetaType::Double));
        QCOMPARE(runs, 2);
        QCOMPARE(footer.summaryText(QStringLiteral("gd_Listv")), QStringLiteral("375"));
        footer.resize(300, 30);
        // Neither repaints nor sorts run it; a sort reorders the rows but leaves the sum alone.
        for (int i = 0; i < 3; ++i) {
            footer.repaint();
            model.sort(0, i % 2 ? Qt::AscendingOrder : Qt::DescendingOrder);
        }
        QCOMPARE(footer.summaryText(QStringLiteral("gd_Listv")), QStringLiteral("375"));
        QCOMPARE(runs, 2);
        // Closing the model empties it and runs the summary a third time, which gives 0.
        model.close();
        QCOMPARE(runs, 3);
        QCOMPARE(footer.summaryText(QStringLiteral("gd_Listv")), QStringLiteral("0"));
    }

    // A list grid paints its cells exactly as the style's own item painting would: plain texts,
    // a right-aligned price, an elided long name, a text of two lines, a check column, a NULL, an
    // empty text, a stopped (red) row, the selected current row (one with empty cells too) with and
    // without the focus.
    void gridPaintsAsTheStyle_data()
    {
        QTest::addColumn<bool>("focused");
        QTest::addColumn<int>("current");
        QTest::newRow("grid without focus") << false << 1;
        QTest::newRow("grid with focus") << true << 1;
        QTest::newRow("empty cells selected, without focus") << false << 2;
        QTest::newRow("empty cells selected, with focus") << true << 2;
    }
    void gridPaintsAsTheStyle()
    {
        QFETCH(bool, focused);
        QFETCH(int, current);
        QWidget window;
        TGridPanel grid(&window);
        QTableView *view = grid.view();
        // Each column gives its field, caption, grid name and width. lsj adds a formatter to two
        // places and right alignment, and stop is flagged as the check column.
        grid.setColumns({{QStringLiteral("code"), QStringLiteral("编码"), QStringLiteral("gd_Listcode"), 70},
                         {QStringLiteral("name"), QStringLiteral("名称"), QStringLiteral("gd_Listname"), 90},
                         {QStringLiteral("lsj"), QStringLiteral("零售价"), QStringLiteral("gd_Listlsj"), 80, false,
                          [](const QVariant &v) { return QString::number(v.toDouble(), 'f', 2); },
                          int(Qt::AlignRight | Qt::AlignVCenter)},
                         {QStringLiteral("stop"), QStringLiteral("停用"), QStringLiteral("gd_Liststop"), 40, true},
                         {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_Listmemo"), 90}});
        grid.model()->setStopColumnName(QStringLiteral("gd_Liststop"));
        DbResult r;
        r.ok = true;
        r.columns = {QStringLiteral("code"), QStringLiteral("name"), QStringLiteral("lsj"), QStringLiteral("stop"),
                     QStringLiteral("memo")};
        r.rows.append({QStringLiteral("P001"), QStringLiteral("螺丝"), 1.5, 0, QStringLiteral("ok")});
        // Row 1 has its stop flag set, an overlong name and a two-line memo. Row 2 has a NULL
        // name, a NULL price and an empty memo.
        r.rows.append({QStringLiteral("P002"), QStringLiteral("一个名字很长很长很长的物品 with words"), 12345.678, 1,
                       QStringLiteral("line one\nline two")});
        r.rows.append({QStringLiteral("P003"), nullOf(QMetaType::QString), nullOf(QMetaType::Double), 0, QString("")});
        r.rows.append({QStringLiteral("  P4 "), QStringLiteral("Ab"), 0.0, 0, QStringLiteral("末")});
        grid.setResult(std::move(r));
        auto *layout = new QVBoxLayout(&window);
        layout->addWidget(view);
        window.resize(420, 160);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // current is row 1 or row 2, as the data rows choose.
        grid.setCurrentRecord(current);
        if (focused)
            view->setFocus(Qt::OtherFocusReason);
        QApplication::processEvents();
        // The first picture uses the grid's own painting. The view then gets a plain
        // QStyledItemDelegate and must give the same pixels.
        const QImage ours = view->viewport()->grab().toImage();
        QStyledItemDelegate styleOnly;
        view->setItemDelegate(&styleOnly);
        const QImage style = view->viewport()->grab().toImage();
        QCOMPARE(ours.size(), style.size());
        QVERIFY(ours == style);
    }

    // A list grid's lines fall on the pixels the view's own lines take, in the same colour: scrolled
    // to a row half in view, with hidden and moved sections, merged cells (one begun above the rows
    // in view), right to left, fewer rows and columns than the space, a repaint of two pieces, and
    // without headers under a style that then closes the grid at the top and leading side; on
    // screens of one, one and a half and two device pixels a pixel.
    void gridLinesAsTheView_data()
    {
        QTest::addColumn<int>("rows");
        QTest::addColumn<QPoint>("scroll");
        QTest::addColumn<bool>("hideAndMove");
        QTest::addColumn<bool>("merged");
        QTest::addColumn<bool>("rightToLeft");
        QTest::addColumn<bool>("pieces");
        QTest::addColumn<bool>("noHeaders");
        QTest::addColumn<qreal>("ratio"); // device pixels a pixel
        for (const qreal ratio : {1.0, 1.5, 2.0}) {
            const QByteArray at = ratio == 1.0 ? QByteArray() : QByteArray(", at ") + QByteArray::number(ratio);
            QTest::newRow("from the top" + at) << 60 << QPoint(0, 0) << false << false << false << false << false << ratio;
            // 17 * 22 + 9 scrolls 9 pixels into row 17 at 22 pixels a row, leaving that row half
            // in view.
            QTest::newRow("scrolled both ways" + at) << 60 << QPoint(45, 17 * 22 + 9) << false << false << false << false << false
                                                     << ratio;
            QTest::newRow("hidden and moved sections" + at) << 60 << QPoint(0, 22) << true << false << false << false << false
                                                            << ratio;
            // 3 * 22 + 5 puts row 3 at the top, 5 pixels in. The span set at row 1, column 2 over
            // five rows then begins above the rows in view.
            QTest::newRow("merged cells" + at) << 60 << QPoint(0, 3 * 22 + 5) << false << true << false << false << false << ratio;
            QTest::newRow("right to left, merged" + at) << 60 << QPoint(30, 0) << true << true << true << false << false << ratio;
            // With four rows in a 900-pixel window, the seven columns take only 693 pixels, so
            // both the rows and the columns end before the space does.
            QTest::newRow("fewer rows than the space" + at) << 4 << QPoint(0, 0) << true << false << false << false << false << ratio;
            QTest::newRow("two pieces repainted" + at) << 60 << QPoint(20, 50) << false << true << false << true << false << ratio;
            QTest::newRow("no headers, a style closing the grid" + at) << 60 << QPoint(0, 0) << true << false << false << false
                                                                       << true << ratio;
            QTest::newRow("no headers, a style closing the grid, right to left" + at)
                << 60 << QPoint(10, 22) << false << false << true << false << true << ratio;
        }
    }
    void gridLinesAsTheView()
    {
        QFETCH(int, rows);
        QFETCH(QPoint, scroll);
        QFETCH(bool, hideAndMove);
        QFETCH(bool, merged);
        QFETCH(bool, rightToLeft);
        QFETCH(bool, pieces);
        QFETCH(bool, noHeaders);
        QFETCH(qreal, ratio);
        // A style that draws the grid's top and leading lines where the headers are hidden.
        struct Closing : QProxyStyle
        {
            using QProxyStyle::QProxyStyle;
            int styleHint(StyleHint hint, const QStyleOption *option, const QWidget *widget, QStyleHintReturn *data) const override
            {
                // Only the hint for drawing the top and left grid lines is changed. Every other
                // hint comes from the desktop style it wraps.
                return hint == SH_Table_AlwaysDrawLeftTopGridLines ? 1 : QProxyStyle::styleHint(hint, option, widget, data);
            }
        } closing(QStyleFactory::create(QApplication::style()->name()));
        QWidget window;
        TGridPanel grid(&window);
        QList<TListColumn> columns;
        DbResult r;
        r.ok = true;
        for (int c = 0; c < 7; ++c) {
            const QString name = QStringLiteral("c%1").arg(c);
            // Column c is named c0 to c6, with width 60 + 13c: 60 for c0 up to 138 for c6.
            columns.append({name, name, QStringLiteral("gd_List") + name, 60 + 13 * c});
            r.columns << name;
        }
        for (int i = 0; i < rows; ++i)
            r.rows.append({i, QStringLiteral("甲%1").arg(i), i * 1.5, QString(""), i % 3, QStringLiteral("x"), i});
        grid.setColumns(columns);
        grid.setResult(std::move(r));
        auto *layout = new QVBoxLayout(&window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(grid.view());
        // The same delegate serves both views, so only the grid lines can differ between them.
        QStyledItemDelegate cells;
        QTableView plain;
        // The plain view also uses TRowHeader and shares the grid's model, so its rows, headers
        // and cells match the grid's.
        plain.setVerticalHeader(new TRowHeader(&plain));
        plain.setModel(grid.model());
        const auto views = {grid.view(), &plain};
        // Every setting is applied to both views in the same order.
        for (QTableView *view : views) {
            view->setItemDelegate(&cells);
            view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            view->verticalHeader()->setDefaultSectionSize(22);
            view->horizontalHeader()->setSortIndicatorShown(true);
            for (int c = 0; c < columns.size(); ++c)
                view->setColumnWidth(c, columns[c].Width);
            view->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            if (noHeaders) {
                view->setStyle(&closing);
                view->horizontalHeader()->hide();
                view->verticalHeader()->hide();
            }
            if (hideAndMove) {
                view->setRowHidden(2, true);
                view->setColumnHidden(1, true);
                view->horizontalHeader()->moveSection(4, 0);
            }
            if (merged) {
                view->setSpan(1, 2, 5, 1);
                view->setSpan(7, 3, 2, 2);
                view->setSpan(20, 5, 3, 1);
            }
            // The grid is shown inside its window and the plain view as a window of its own, both
            // at the same size.
            QWidget *shown = view == &plain ? static_cast<QWidget *>(&plain) : &window;
            shown->resize(rows < 10 ? 900 : 420, 260);
            shown->show();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            view->horizontalScrollBar()->setValue(scroll.x());
            view->verticalScrollBar()->setValue(scroll.y());
            view->selectionModel()->setCurrentIndex(view->model()->index(3, 3), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            QApplication::processEvents();
        }
        // Both viewports must be the same size for the pictures to be comparable.
        QCOMPARE(grid.view()->viewport()->size(), plain.viewport()->size());
        const QRect all = plain.viewport()->rect();
        // With pieces set, two separate rectangles are repainted instead of the whole viewport.
        const QRegion region = pieces ? QRegion(QRect(0, 10, all.width() / 2, 70)) + QRect(all.width() / 3, 120, all.width() / 2, 43)
                                      : QRegion(all);
        QImage images[2];
        int i = 0;
        for (QTableView *view : views) {
            // Magenta fills each image first, so a pixel one view paints and the other leaves
            // shows up as a difference. The image is ratio times the viewport size, so it renders
            // as a screen of that ratio would.
            QImage image(view->viewport()->size() * ratio, QImage::Format_ARGB32_Premultiplied);
            image.setDevicePixelRatio(ratio);
            image.fill(Qt::magenta);
            view->viewport()->render(&image, QPoint(), region);
            images[i++] = image;
        }
        QVERIFY(images[0] == images[1]);
    }

    // Scroll bars drawn through the program's style are the desktop style's own, pixel for pixel:
    // at either end and in the middle, pressed, disabled, drawn again from the copy it keeps, and
    // again after the bar moves.
    void scrollBarsAsTheStyle_data()
    {
        QTest::addColumn<int>("orientation");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("value");
        QTest::addColumn<bool>("pressed");
        QTest::addColumn<bool>("enabled");
        for (const int o : {int(Qt::Horizontal), int(Qt::Vertical)}) {
            const QSize size = o == Qt::Horizontal ? QSize(600, 14) : QSize(14, 400);
            const char *name = o == Qt::Horizontal ? "horizontal" : "vertical";
            QTest::addRow("%s, at the start", name) << o << size << 0 << false << true;
            QTest::addRow("%s, in the middle", name) << o << size << 500 << false << true;
            QTest::addRow("%s, at the end", name) << o << size << 1000 << false << true;
            QTest::addRow("%s, pressed", name) << o << size << 300 << true << true;
            QTest::addRow("%s, disabled", name) << o << size << 300 << false << false;
        }
    }
    void scrollBarsAsTheStyle()
    {
        QFETCH(int, orientation);
        QFETCH(QSize, size);
        QFETCH(int, value);
        QFETCH(bool, pressed);
        QFETCH(bool, enabled);
        const QString desktop = QApplication::style()->name();
        // The stock style and TStyle are both built on the desktop style's name, so the only
        // difference between them is TStyle's own drawing.
        std::unique_ptr<QStyle> stock(QStyleFactory::create(desktop));
        TStyle ours(QStyleFactory::create(desktop));
        // Each picture uses a new scroll bar with range 0 to 1000 and page 100, set to the given
        // value and pressed and enabled as the row asks.
        const auto picture = [&](QStyle *style, int at) {
            QScrollBar bar{Qt::Orientation(orientation)};
            bar.setStyle(style);
            bar.setRange(0, 1000);
            bar.setPageStep(100);
            bar.setValue(at);
            bar.setSliderDown(pressed);
            bar.setEnabled(enabled);
            bar.resize(size);
            return bar.grab().toImage();
        };
        const QImage expected = picture(stock.get(), value);
        QVERIFY(picture(&ours, value) == expected);
        QVERIFY(picture(&ours, value) == expected); // from the copy
        // (value + 250) % 1001 moves the bar, for example 0 to 250 and 1000 to 249. The picture
        // must change, so the next comparison is not passed by a stale copy.
        const QImage moved = picture(stock.get(), (value + 250) % 1001);
        QVERIFY(moved != expected);
        QVERIFY(picture(&ours, (value + 250) % 1001) == moved);
    }

    void classFilter()
    {
        QVariantList args;
        // The code is trimmed and matched as a prefix through a bound value: " 001 " becomes
        // "001%" in args, while the text itself holds only a ?.
        QCOMPARE(TClassTree::subtreeFilter(QStringLiteral("typeid"), QStringLiteral("tUnitClass"), QStringLiteral(" 001 "), &args),
                 QStringLiteral(" AND A.typeid in (SELECT autoid FROM tUnitClass where id like ?)"));
        QCOMPARE(args, QVariantList{QStringLiteral("001%")});
    }

    void footerFormat_data()
    {
        QTest::addColumn<QString>("format");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("text");
        // The 0 in the format is replaced by the count.
        QTest::newRow("plain") << "0" << 5 << "5";
        QTest::newRow("none") << "0" << 0 << "0";
        QTest::newRow("with words") << "合计：0" << 12 << "合计：12";
    }

    void footerFormat()
    {
        QFETCH(QString, format);
        QFETCH(int, count);
        QFETCH(QString, text);
        QCOMPARE(TGridFooter::FormatCount(format, count), text);
    }
};

// QTEST_MAIN makes the application object the grid and scroll-bar tests need, then runs each slot.
QTEST_MAIN(tst_rows)
#include "tst_rows.moc"
