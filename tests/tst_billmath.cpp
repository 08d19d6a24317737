// The bill's arithmetic without a database: bill numbers, line amounts, totals in cents.
#include "BillMath.h"

#include <QtTest>

#include <limits>

class tst_billmath : public QObject
{
    Q_OBJECT
private slots:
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
        QCOMPARE(BillMath::BillNo(day, BillMath::NextSequence(taken, BillMath::DayPrefix(day))), expected);
    }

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
        QCOMPARE(BillMath::LineAmount(sl, dj), je);
    }

    void totals()
    {
        // Ten lines of 0.1 make 1.00, not 0.9999999.
        qint64 cents = 0;
        for (int i = 0; i < 10; ++i)
            cents += BillMath::Cents(0.1);
        QCOMPARE(cents, qint64(100));
        QCOMPARE(BillMath::Receivable(10.37, 0.37), 10.0);
        QCOMPARE(BillMath::Receivable(0.3, 0.1), 0.2);
        QCOMPARE(BillMath::Receivable(5, 7.5), -2.5);
        QCOMPARE(BillMath::QuantityText(2.5), QStringLiteral("2.5"));
        QCOMPARE(BillMath::QuantityText(3), QStringLiteral("3"));
        QCOMPARE(BillMath::MoneyText(8.3325), QStringLiteral("8.33"));
    }

    void centsNeverOverflow()
    {
        const qint64 top = std::numeric_limits<qint64>::max();
        QCOMPARE(BillMath::Cents(1e20), top);
        QCOMPARE(BillMath::Cents(-1e20), -top);
        QCOMPARE(BillMath::Cents(qInf()), qint64(0));
        QCOMPARE(BillMath::Cents(qQNaN()), qint64(0));
        QCOMPARE(BillMath::Cents(9999999999999999.99), qint64(1000000000000000000));
        QCOMPARE(BillMath::AddCents(top, 1), top);
        QCOMPARE(BillMath::AddCents(-top, -5), -top);
        QCOMPARE(BillMath::AddCents(250, -100), qint64(150));
        QCOMPARE(BillMath::Receivable(1e20, -1e20), BillMath::FromCents(top));
    }
};

QTEST_MAIN(tst_billmath)
#include "tst_billmath.moc"
