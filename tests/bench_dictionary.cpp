// Opens the dictionary list over 100,000 entries and compares the time with the client library
// (sqlite3, libpq) reading the same rows into a bare QTableView, and reading them alone. Not a test: tools/bench.sh runs it on both engines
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
    int listed = 0;
    QList<TListColumn> columns;
    QList<double> rawMs;
    const auto open = [&] {
        QElapsedTimer t;
        t.start();
        Tfm_Dictionary list; // built in the time, as the menu builds it
        list.setObjectName(QStringLiteral("fm_Dictionarybench"));
        list.resize(1000, 700);
        list.show(); // loads the list
        QApplication::processEvents(); // and draws it
        const double ms = t.nsecsElapsed() / 1e6;
        listed = list.qry_List->rowCount();
        columns = list.qry_List->columns();
        list.close();
        return ms;
    };
    open(); // the columns, untimed
    const auto [w, b] = Bench::interleaved(5, open, [&] {
        double r = 0;
        const double ms = Bench::bareGrid(raw, {{sql, {3}}}, columns, QSize(1000, 700), &r);
        rawMs << r;
        return ms;
    });
    const bool holds = w <= 1.3 * b + 5;
    std::printf("BENCH dictionary list open, %d entries (%d listed) vs raw read + bare QTableView (B) | %s | %.1f | %.1f | %.2f | "
                "<= 1.3 x B + 5 ms: %s\n",
                Rows, listed, qPrintable(TestDb::engineName()), w, b, w / b, holds ? "holds" : "FAILS");
    std::printf("BENCH dictionary list open, %d entries vs %s alone (%s) | %s | %.1f | %.1f | %.2f | -\n", Rows,
                qPrintable(raw.name()), qPrintable(raw.way()), qPrintable(TestDb::engineName()), w, Bench::median(rawMs),
                w / Bench::median(rawMs));
    return 0;
}
