// Opens the dictionary list over 100,000 entries and compares the time with the client library
// (sqlite3, libpq) reading the same rows alone. Not a test: tools/bench.sh runs it on both engines
// (NVKD_TEST_ENGINE=sqlite|postgresql; PostgreSQL needs the NVKD_TEST_PG_* variables).
#include "AppStart.h"
#include "Bench.h"
#include "Dictionary.h"
#include "ListFilter.h"
#include "Records.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>

namespace {
const int Rows = 100000;
}

int main(int argc, char **argv)
{
    TuneRuntime(); // as the program starts: both sides of every measure run with it
    Bench::offscreenByDefault();
    QApplication app(argc, argv);
    InitApplication(); // the style, font and texts the program starts with
    TestDb db;
    if (!Bench::fill(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
                                        "INSERT INTO tBase (code,name,py,stop,memo,ccode) "
                                        "SELECT 'C' || i, '品牌' || i, 'PP' || i, CASE WHEN i % 10 = 0 THEN 2 ELSE 0 END, '备注' || i, 3 FROM n")
                                 .arg(Rows)))
        return 1;
    const Records::RecordType &record = Records::byKey(WindowKeys::Dictionary);
    const QString sql = ListFilter::listSelect(QLatin1String(record.selectHead),
                                               ListFilter::categoryCondition(true) + ListFilter::notStopped(),
                                               QLatin1String(record.orderBy));

    const Bench::RawReader raw; // goes before the database
    QList<double> bare, window;
    int listed = 0;
    for (int round = 0; round < 5; ++round) {
        QElapsedTimer t;
        if (round % 2 == 0)
            bare << raw.ms(sql, {3});

        Tfm_Dictionary list;
        list.setObjectName(QStringLiteral("fm_Dictionarybench"));
        list.resize(1000, 700);
        t.restart();
        list.show(); // loads the list
        QApplication::processEvents(); // and draws it
        window << t.nsecsElapsed() / 1e6;
        listed = list.qry_List->rowCount();
        list.close();
        if (round % 2 == 1)
            bare << raw.ms(sql, {3});
    }
    const double b = Bench::median(bare), w = Bench::median(window);
    // No goal is set for this one: "-" in the goal column.
    std::printf("BENCH dictionary list %d entries (%d listed) vs %s | %s | %.1f | %.1f | %.2f | -\n", Rows, listed,
                qPrintable(raw.name()), qPrintable(TestDb::engineName()), w, b, w / b);
    return 0;
}
