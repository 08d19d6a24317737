#pragma once
// What the benchmark commands share: a database filled by one statement, and the median of rounds.
#include "Global.h"
#include "TestDb.h"

#include <QList>
#include <algorithm>
#include <cstdio>

namespace Bench {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Sets the database up on the engine of NVKD_TEST_ENGINE, logs in as administrator and runs
// fillSql; false after saying why on stderr.
inline bool fill(TestDb &db, const QString &fillSql)
{
    QString error;
    if (!db.setUp(&error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return false;
    }
    gIsAdmin = true;
    if (!fm_DM->exec(fillSql, {}, &error)) {
        std::fprintf(stderr, "fill failed: %s\n", qPrintable(error));
        return false;
    }
    return true;
}

// Runs without a screen unless one is asked for.
inline void offscreenByDefault()
{
    if (qgetenv("QT_QPA_PLATFORM").isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

} // namespace Bench
