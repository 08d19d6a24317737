// The bill's arithmetic without a database: bill numbers, line amounts, totals in cents.
#include "BillLines.h"
#include "BillMath.h"

#include <QtTest>

#include <limits>

class tst_billmath : public QObject
{
    Q_OBJECT
private slots:
    // Each row lists the numbers already taken and the number expected next. "after a gap" shows
    // that the next sequence follows the greatest one taken (0005 gives 0006) and does not fill
    // the gap. The two "past" rows show the sequence growing to five digits instead of wrapping.
    // Suffixes that are not all digits, such as "00A9" or an empty one, are skipped, so only 0003
    // counts and 0004 follows.
    void numbering_data()
    {
        QTest::addColumn<QStringList>("taken");
        QTest::addColumn<QString>("expected");
        QTest::newRow("first of the day") << QStringList() << "20261213-0001";
        QTest::newRow("next") << QStringList{"20261213-0007"} << "20261213-0008";
        QTest::newRow("after a gap") << QStringList{"20261213-0001", "20261213-0005"} << "20261213-0006";
        QTest::newRow("other days do not count") << QStringList{"20261212-0042"} << "20261213-0001";
        QTest::newRow("past 9999") << QStringList{"20261213-9999"} << "20261213-10000";
        QTest::newRow("past 10000") << QStringList{"20261213-9999", "20261213-10000"} << "20261213-10001";
        QTest::newRow("typed numbers passed over") << QStringList{"20261213-0003", "20261213-00A9", "20261213-"}
                                                   << "20261213-0004";
    }

    void numbering()
    {
        QFETCH(QStringList, taken);
        QFETCH(QString, expected);
        const QDate day(2026, 12, 13);
        // The day is fixed at 2026-12-13, so DayPrefix must give the "20261213" prefix that the
        // rows use. NextSequence picks from the taken list only the numbers with that prefix, and
        // BillNo formats the result.
        QCOMPARE(BillMath::BillNo(day, BillMath::NextSequence(taken, BillMath::DayPrefix(day))), expected);
    }

    // 2.5 × 3.333 = 8.3325 gives 8.33, and 3 × 3.456 = 10.368 gives 10.37. The literal 2.675 is
    // held in binary just below 2.675, yet 1 × 2.675 must still give 2.68, and -1 × 2.675 must
    // give -2.68 (away from zero). 3 × 0.1 gives 0.30000000000000004 in doubles and must come out
    // as 0.3. An empty quantity or a text quantity gives 0.
    void amounts_data()
    {
        QTest::addColumn<QVariant>("sl");
        QTest::addColumn<QVariant>("dj");
        QTest::addColumn<double>("je");
        QTest::newRow("2.5 x 3.333") << QVariant(2.5) << QVariant(3.333) << 8.33;
        QTest::newRow("3 x 3.456") << QVariant(3) << QVariant(3.456) << 10.37;
        QTest::newRow("half away from zero") << QVariant(1) << QVariant(2.675) << 2.68;
        QTest::newRow("negative quantity") << QVariant(-1) << QVariant(2.675) << -2.68;
        QTest::newRow("binary fraction") << QVariant(3) << QVariant(0.1) << 0.3;
        QTest::newRow("empty quantity") << QVariant() << QVariant(5) << 0.0;
        QTest::newRow("text not a number") << QVariant(QStringLiteral("x")) << QVariant(5) << 0.0;
    }

    void amounts()
    {
        QFETCH(QVariant, sl);
        QFETCH(QVariant, dj);
        QFETCH(double, je);
        // QCOMPARE compares doubles with qFuzzyCompare, so the rows check the rounded value and
        // not its exact bits.
        QCOMPARE(BillMath::LineAmount(sl, dj), je);
    }

    // A typed quantity or price: the places it keeps while entered, the range of its column.
    void entered_data()
    {
        // "kept" is what ReadEntered leaves in its output while the value is typed; "stored" is
        // that value after the column's rounding. 0.33335 is kept at four places as 0.3334 and
        // stored as 0.33. -1.005 is stored as -1.01. A refused entry leaves 0 in both.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("check");
        QTest::addColumn<double>("kept");
        QTest::addColumn<double>("stored");
        QTest::newRow("three places") << "dj" << "3.456" << int(DecimalOk) << 3.456 << 3.46;
        QTest::newRow("four places") << "sl" << "1.2345" << int(DecimalOk) << 1.2345 << 1.23;
        QTest::newRow("five places to four") << "dj" << "0.33335" << int(DecimalOk) << 0.3334 << 0.33;
        QTest::newRow("a half held below it") << "dj" << "2.675" << int(DecimalOk) << 2.675 << 2.68;
        QTest::newRow("negative") << "sl" << "-1.005" << int(DecimalOk) << -1.005 << -1.01;
        QTest::newRow("whole digits of the column") << "sl" << "9999999999999.99" << int(DecimalOk) << 9999999999999.99
                                                    << 9999999999999.99;
        QTest::newRow("beyond the column") << "sl" << "100000000000000000" << int(DecimalOutOfRange) << 0.0 << 0.0;
        QTest::newRow("empty") << "dj" << " " << int(DecimalEmpty) << 0.0 << 0.0;
        // A comma is not read as a decimal point.
        QTest::newRow("not a number") << "dj" << "1,5" << int(DecimalNotNumber) << 0.0 << 0.0;
    }
    void entered()
    {
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(int, check);
        QFETCH(double, kept);
        QFETCH(double, stored);
        const Records::Column *c = Records::column(Records::BillLines(), field);
        QVERIFY(c);
        // v starts at -1, so the 0.0 expected for refused entries proves that ReadEntered writes
        // its output even when it refuses.
        double v = -1;
        QCOMPARE(int(BillMath::ReadEntered(typed, *c, &v)), check);
        QCOMPARE(v, kept);
        QCOMPARE(Records::Stored(*c, v), stored);
    }

    // The line grid's fields are the description's, in the table's order, so that a field added
    // to one is added to the other.
    void linesFollowTheirDescription()
    {
        const Records::RecordType &d = Records::BillLines();
        // The description's column count and order must match TBillLines field by field. The
        // stored list below fixes that order by name.
        QCOMPARE(d.columns.size(), int(TBillLines::FieldCount));
        const QStringList stored = {"autoid", "BillNo", "spcode", "spname", "spxh", "sppp", "spdw", "sl", "dj", "je", "memo"};
        for (int f = 0; f < TBillLines::FieldCount; ++f)
            QCOMPARE(TBillLines::fieldName(TBillLines::Field(f)), stored[f]);
        // Every print field named in the description must resolve to an entry.
        QCOMPARE(Records::printFields(d).entries.size(), d.printFields.size());
    }

    // Quantities are summed at the places they keep, and the sum rounded once.
    void units()
    {
        // Units(1.005, 4) is 10050 units at four places. Two of them add to 20100, which FromUnits
        // turns into exactly 2.01, with no double sums drifting.
        qint64 u = 0;
        for (int i = 0; i < 2; ++i)
            u = BillMath::AddUnits(u, BillMath::Units(1.005, 4));
        QCOMPARE(BillMath::FromUnits(u, 4), 2.01);
        QCOMPARE(BillMath::QuantityText(BillMath::FromUnits(u, 4)), QStringLiteral("2.01"));
        // 0.00005 is half a unit at four places and rounds up to 1.
        QCOMPARE(BillMath::Units(0.00005, 4), qint64(1));
        // A negative value with four places survives the round trip through units unchanged.
        QCOMPARE(BillMath::FromUnits(BillMath::Units(-2.5555, 4), 4), -2.5555);
    }

    void totals()
    {
        // Ten lines of 0.1 make 1.00, not 0.9999999.
        qint64 cents = 0;
        for (int i = 0; i < 10; ++i)
            cents += BillMath::Cents(0.1);
        QCOMPARE(cents, qint64(100));
        // Receivable is the total less the discount, taken in cents: 10.37 - 0.37 = 10.0 and 0.3 -
        // 0.1 = 0.2. A discount above the total gives a negative result (5 - 7.5 = -2.5).
        QCOMPARE(BillMath::Receivable(10.37, 0.37), 10.0);
        QCOMPARE(BillMath::Receivable(0.3, 0.1), 0.2);
        QCOMPARE(BillMath::Receivable(5, 7.5), -2.5);
        // QuantityText drops trailing zeros. MoneyText always shows two places, so 8.3325 shows as
        // 8.33.
        QCOMPARE(BillMath::QuantityText(2.5), QStringLiteral("2.5"));
        QCOMPARE(BillMath::QuantityText(3), QStringLiteral("3"));
        QCOMPARE(BillMath::MoneyText(8.3325), QStringLiteral("8.33"));
    }

    void centsNeverOverflow()
    {
        // Cents clamps to ±max of qint64, with -max and not min on the negative side, so the range
        // is symmetric.
        const qint64 top = std::numeric_limits<qint64>::max();
        QCOMPARE(BillMath::Cents(1e20), top);
        QCOMPARE(BillMath::Cents(-1e20), -top);
        // Infinity and NaN give 0 cents instead of a clamped value.
        QCOMPARE(BillMath::Cents(qInf()), qint64(0));
        QCOMPARE(BillMath::Cents(qQNaN()), qint64(0));
        // The literal 9999999999999999.99 is held as the double 1e16, so its cents are exactly
        // 1e18.
        QCOMPARE(BillMath::Cents(9999999999999999.99), qint64(1000000000000000000));
        // AddCents saturates at ±top instead of wrapping, while sums in range stay exact (250 -
        // 100 = 150).
        QCOMPARE(BillMath::AddCents(top, 1), top);
        QCOMPARE(BillMath::AddCents(-top, -5), -top);
        QCOMPARE(BillMath::AddCents(250, -100), qint64(150));
        // 1e20 - (-1e20) saturates in cents, so Receivable gives back the largest amount FromCents
        // can return.
        QCOMPARE(BillMath::Receivable(1e20, -1e20), BillMath::FromCents(top));
    }
};

QTEST_MAIN(tst_billmath)
#include "tst_billmath.moc"
