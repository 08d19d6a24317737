#pragma once
// What the benchmark commands share: a database filled by one statement, the median of rounds, and
// the limit a read is measured against: the client library itself (sqlite3, libpq) reading the
// same rows and every column into plain buffers.
#include "DbHandle.h"
#include "Global.h"
#include "TestDb.h"

#include <QElapsedTimer>
#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include <libpq-fe.h>
#include <sqlite3.h>

namespace Bench {

inline double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The medians of program and bare work run alternately, the bare first in even rounds.
inline std::pair<double, double> interleaved(int rounds, const std::function<double()> &program,
                                             const std::function<double()> &bare)
{
    QList<double> p, b;
    for (int i = 0; i < rounds; ++i) {
        if (i % 2 == 0) {
            b << bare();
            p << program();
        } else {
            p << program();
            b << bare();
        }
    }
    return {median(p), median(b)};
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

// Every value of a result as a bare reader keeps it: numbers in arrays of their own, texts and
// bytes one after another in one buffer, and for each cell its sqlite3 type (which tells a NULL) on
// SQLite or a NULL mark on PostgreSQL.
struct RawRows
{
    std::vector<qint64> integers;
    std::vector<double> reals;
    std::vector<char> bytes;
    std::vector<size_t> ends;
    std::vector<unsigned char> nulls; // on PostgreSQL; empty on SQLite
    std::vector<unsigned char> types; // on SQLite; empty on PostgreSQL
    std::vector<QByteArray> names;    // of the columns
    int rows = 0;

    bool isNull(size_t cell) const { return types.empty() ? nulls[cell] != 0 : types[cell] == SQLITE_NULL; }
};

[[noreturn]] inline void rawFailed(const char *what)
{
    std::fprintf(stderr, "raw read failed: %s\n", what);
    std::exit(1);
}

// A bound value as the program hands it to the database, in text form.
inline QByteArray rawText(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? "1" : "0";
    case QMetaType::QDate:
    case QMetaType::QDateTime:
        return Tfm_DM::dateText(v).toString().toUtf8();
    case QMetaType::Double:
        return QByteArray::number(v.toDouble(), 'g', 17);
    default:
        return v.toString().toUtf8();
    }
}

// Reads statements with the client library alone, through the program's own connection (its
// sqlite3 or PGconn handle). Destroy it before the database goes.
class RawReader
{
public:
    RawReader()
    {
        const QSqlDatabase db = QSqlDatabase::database(QStringLiteral("nvkd_main"), false);
        if (fm_DM->params().driver == DbDriver::PostgreSQL)
            m_pg = driverHandle<PGconn>(db, PostgresHandleType);
        else
            m_sqlite = driverHandle<sqlite3>(db, SqliteHandleType);
        if (!m_pg && !m_sqlite)
            rawFailed("no client library handle");
    }
    RawReader(const RawReader &) = delete;
    RawReader &operator=(const RawReader &) = delete;

    QString name() const { return m_pg ? QStringLiteral("raw libpq") : QStringLiteral("raw sqlite3"); }
    RawRows read(const QString &sql, const QVariantList &args) const { return m_pg ? pgRead(sql, args) : sqliteRead(sql, args); }
    // The milliseconds of one read; *rows its row count.
    double ms(const QString &sql, const QVariantList &args, int *rows = nullptr) const
    {
        QElapsedTimer t;
        t.start();
        const RawRows r = read(sql, args);
        const double elapsed = t.nsecsElapsed() / 1e6;
        if (rows)
            *rows = r.rows;
        return elapsed;
    }

private:
    RawRows sqliteRead(const QString &sql, const QVariantList &args) const
    {
        const QByteArray text = sql.toUtf8();
        sqlite3_stmt *st = nullptr;
        if (sqlite3_prepare_v2(m_sqlite, text.constData(), int(text.size()), &st, nullptr) != SQLITE_OK)
            rawFailed(sqlite3_errmsg(m_sqlite));
        std::vector<QByteArray> kept;
        kept.reserve(size_t(args.size()));
        for (int i = 0; i < args.size(); ++i) {
            const QVariant &a = args[i];
            if (a.isNull()) {
                sqlite3_bind_null(st, i + 1);
                continue;
            }
            switch (a.typeId()) {
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Bool:
                sqlite3_bind_int64(st, i + 1, a.toLongLong());
                break;
            case QMetaType::Double:
                sqlite3_bind_double(st, i + 1, a.toDouble());
                break;
            default:
                kept.push_back(rawText(a));
                sqlite3_bind_text(st, i + 1, kept.back().constData(), int(kept.back().size()), SQLITE_STATIC);
            }
        }
        RawRows r;
        const int n = sqlite3_column_count(st);
        for (int c = 0; c < n; ++c)
            r.names.emplace_back(sqlite3_column_name(st, c));
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            for (int c = 0; c < n; ++c) {
                const int type = sqlite3_column_type(st, c);
                r.types.push_back(static_cast<unsigned char>(type));
                if (type == SQLITE_INTEGER) {
                    r.integers.push_back(sqlite3_column_int64(st, c));
                } else if (type == SQLITE_FLOAT) {
                    r.reals.push_back(sqlite3_column_double(st, c));
                } else if (type != SQLITE_NULL) {
                    const auto *p = static_cast<const char *>(type == SQLITE_BLOB ? sqlite3_column_blob(st, c)
                                                                                   : static_cast<const void *>(sqlite3_column_text(st, c)));
                    r.bytes.insert(r.bytes.end(), p, p + sqlite3_column_bytes(st, c));
                    r.ends.push_back(r.bytes.size());
                }
            }
            ++r.rows;
        }
        if (rc != SQLITE_DONE)
            rawFailed(sqlite3_errmsg(m_sqlite));
        sqlite3_finalize(st);
        return r;
    }

    // ?-marks as libpq numbers them ($1, $2, ...), quoted texts left alone.
    static QByteArray numbered(const QString &sql)
    {
        const QByteArray in = sql.toUtf8();
        QByteArray out;
        out.reserve(in.size() + 16);
        int mark = 0;
        bool quoted = false;
        for (const char ch : in) {
            if (ch == '\'')
                quoted = !quoted;
            if (ch == '?' && !quoted)
                out += '$' + QByteArray::number(++mark);
            else
                out += ch;
        }
        return out;
    }

    // Sent, then taken one row at a time (libpq's fastest way to the last row, and the program's).
    RawRows pgRead(const QString &sql, const QVariantList &args) const
    {
        std::vector<QByteArray> texts;
        std::vector<const char *> values;
        for (const QVariant &a : args) {
            texts.push_back(a.isNull() ? QByteArray() : rawText(a));
            values.push_back(a.isNull() ? nullptr : texts.back().constData());
        }
        const QByteArray text = args.isEmpty() ? sql.toUtf8() : numbered(sql);
        // What a driver's query left unread on the connection is dropped first, as PQexec does.
        while (PGresult *left = PQgetResult(m_pg))
            PQclear(left);
        if (!PQsendQueryParams(m_pg, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
            rawFailed(PQerrorMessage(m_pg));
        PQsetSingleRowMode(m_pg);
        RawRows r;
        int n = -1;
        while (PGresult *res = PQgetResult(m_pg)) {
            const ExecStatusType status = PQresultStatus(res);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK)
                rawFailed(PQresultErrorMessage(res));
            if (n < 0) {
                n = PQnfields(res);
                for (int c = 0; c < n; ++c)
                    r.names.emplace_back(PQfname(res, c));
            }
            const int count = PQntuples(res);
            for (int row = 0; row < count; ++row) {
                for (int c = 0; c < n; ++c) {
                    const bool null = PQgetisnull(res, row, c);
                    r.nulls.push_back(null);
                    if (null)
                        continue;
                    const char *p = PQgetvalue(res, row, c);
                    r.bytes.insert(r.bytes.end(), p, p + PQgetlength(res, row, c));
                    r.ends.push_back(r.bytes.size());
                }
                ++r.rows;
            }
            PQclear(res);
        }
        return r;
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
};

} // namespace Bench
