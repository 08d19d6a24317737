// The bill queries' own rules without a window or a database: the default period, the WHERE tail
// and its bound values, the merged runs of the line query and the ids a delete goes by.
#include "BillQuery.h"

#include <QtTest>

class tst_billfilter : public QObject
{
    Q_OBJECT
private slots:
    void pureParts()
    {
        // The expected dates go back n months and then forward one day: Mar 15 gives Feb 16. Mar
        // 31 clamps to Feb 29 in 2024, and one more day gives Mar 1. With n = 0 the result is the
        // next day.
        QCOMPARE(BillQuery::DefaultBegin(QDate(2024, 3, 15), 1), QDate(2024, 2, 16));
        QCOMPARE(BillQuery::DefaultBegin(QDate(2024, 3, 31), 1), QDate(2024, 3, 1)); // Feb 29 + 1
        QCOMPARE(BillQuery::DefaultBegin(QDate(2024, 3, 15), 0), QDate(2024, 3, 16));
        // Pairs are (start, length) of runs of equal adjacent keys: A,A gives (0, 2) and C,C,C
        // gives (3, 3). Single entries such as B and the last A yield no pair.
        const QList<QPair<int, int>> runs = BillQuery::MergeRuns({"A", "A", "B", "C", "C", "C", "A"});
        QCOMPARE(runs, (QList<QPair<int, int>>{{0, 2}, {3, 3}}));
        // Repeats and -1 are dropped, first-seen order is kept, and the ids come back as qint64.
        QCOMPARE(BillQuery::DistinctKeys({3, 3, 5, -1, 3}), (QVariantList{qint64(3), qint64(5)}));
        QString cond, error;
        QVariantList args;
        // A month of 13 makes PeriodCondition return false and fill the error text.
        QVERIFY(!BillQuery::PeriodCondition(QStringLiteral("2024-13-01"), QString(), &cond, &args, &error));
        QVERIFY(!error.isEmpty());
    }

    void buildFilter_data()
    {
        QTest::addColumn<QString>("begin");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QString>("billNo");
        QTest::addColumn<QString>("spName"); // "-" builds the bill query's tail, without lines
        QTest::addColumn<int>("driver");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("tail");
        QTest::addColumn<QVariantList>("args");
        // Whole days: from the first day to before the day after the last.
        const QDate d1(2024, 3, 1);
        const QDate d2(2024, 4, 1);
        // Drivers travel through the table as int and are cast back to DbDriver when the filter is
        // built.
        const int lite = int(DbDriver::SQLite), pg = int(DbDriver::PostgreSQL);
        QTest::newRow("nothing") << "" << "" << "" << "-" << lite << true << "" << QVariantList{};
        // The end day 2024-03-31 becomes the exclusive bound 2024-04-01.
        QTest::newRow("period") << "2024-03-01" << "2024-03-31" << "" << "-" << lite << true
                                << " AND A.DTDATE >=? AND A.DTDATE <?" << QVariantList{d1, d2};
        QTest::newRow("from") << "2024-03-01" << "" << "" << "-" << lite << true << " AND A.DTDATE >=?"
                              << QVariantList{d1};
        QTest::newRow("until") << "" << "2024-03-31" << "" << "-" << lite << true << " AND A.DTDATE <?"
                               << QVariantList{d2};
        // The bill number is trimmed, wrapped in % and bound as a value, so the quote never enters
        // the SQL text.
        QTest::newRow("quote stays a value") << "" << "" << " O'N " << "-" << lite << true
                                             << " AND A.BillNo LIKE ?" << QVariantList{"%O'N%"};
        // On PostgreSQL the backslash in a\b is doubled in the bound pattern.
        QTest::newRow("backslash on PostgreSQL") << "" << "" << "a\\b" << "-" << pg << true
                                                 << " AND A.BillNo LIKE ?" << QVariantList{"%a\\\\b%"};
        // Header conditions come first in the tail, then the B.spname condition, with the args in
        // the same order.
        QTest::newRow("lines after the header") << "2024-03-01" << "" << "B1" << "钉" << lite << true
                                                << " AND A.DTDATE >=? AND A.BillNo LIKE ? AND B.spname LIKE ?"
                                                << QVariantList{d1, "%B1%", "%钉%"};
        // Feb 30 is not a date, so building fails and an error is set.
        QTest::newRow("no date") << "2024-02-30" << "" << "B1" << "-" << lite << false << "" << QVariantList{};
    }
    void buildFilter()
    {
        QFETCH(QString, begin);
        QFETCH(QString, end);
        QFETCH(QString, billNo);
        QFETCH(QString, spName);
        QFETCH(int, driver);
        QFETCH(bool, ok);
        QFETCH(QString, tail);
        QFETCH(QVariantList, args);
        BillQuery::HeaderFilter header;
        header.Begin = begin;
        header.End = end;
        header.BillNo = billNo;
        BillQuery::LineFilter lines;
        lines.SPName = spName;
        // Outputs start filled so the row shows that BuildFilter replaces them rather than
        // appending.
        QString gotTail = QStringLiteral("left over");
        QVariantList gotArgs{QStringLiteral("left over")};
        QString error;
        // Passing nullptr instead of a line filter builds the header-only tail.
        QCOMPARE(BillQuery::BuildFilter(header, spName == QLatin1String("-") ? nullptr : &lines, DbDriver(driver),
                                        &gotTail, &gotArgs, &error),
                 ok);
        // The error text is empty exactly when the build succeeds.
        QCOMPARE(error.isEmpty(), ok);
        if (!ok)
            return;
        QCOMPARE(gotTail, tail);
        QCOMPARE(gotArgs, args);
    }
};

QTEST_GUILESS_MAIN(tst_billfilter)
#include "tst_billfilter.moc"
