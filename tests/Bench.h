#pragma once
// What the benchmark commands share: a database filled by one statement, the median of rounds, and
// the limit a read is measured against: the client library itself (sqlite3, libpq) reading the
// same rows and every column into plain buffers.
#include "DbHandle.h"
#include "Global.h"
#include "ListModel.h"
#include "TestDb.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QTableView>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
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

// Every value of a result as a bare reader keeps it, in blocks of rows that are allocated whole
// (never grown cell by cell): per cell its type (SQLITE_NULL for a NULL; PostgreSQL's values are
// all SQLITE_TEXT) and where its bytes end in the block's buffer, which holds texts as they came
// and numbers as their 8 bytes.
struct RawRows
{
    struct Block
    {
        int rows = 0;
        std::unique_ptr<unsigned char[]> types;
        std::unique_ptr<quint32[]> ends;
        char *bytes = nullptr;
        size_t size = 0, capacity = 0;
        Block() = default;
        Block(Block &&o) noexcept
            : rows(o.rows), types(std::move(o.types)), ends(std::move(o.ends)), bytes(std::exchange(o.bytes, nullptr)),
              size(o.size), capacity(o.capacity)
        {
        }
        Block(const Block &) = delete;
        ~Block() { std::free(bytes); }
        // Room for n more bytes: the buffer doubles (realloc moves big ones by remapping them).
        char *room(size_t n)
        {
            if (size + n > capacity) {
                capacity = std::max(capacity * 2, size + n);
                bytes = static_cast<char *>(std::realloc(bytes, capacity));
            }
            return bytes + size;
        }
    };
    struct Cell
    {
        int type = SQLITE_NULL;
        const char *data = nullptr;
        size_t size = 0;
        QByteArrayView bytes() const { return QByteArrayView(data, qsizetype(size)); }
        qint64 integer() const
        {
            qint64 v;
            std::memcpy(&v, data, sizeof v);
            return v;
        }
        double real() const
        {
            double v;
            std::memcpy(&v, data, sizeof v);
            return v;
        }
        // As a grid shows a value that has no format of its own.
        QString text() const
        {
            switch (type) {
            case SQLITE_NULL:
                return QString();
            case SQLITE_INTEGER:
                return QString::number(integer());
            case SQLITE_FLOAT:
                return QString::number(real(), 'g', 15);
            default:
                return QString::fromUtf8(data, qsizetype(size));
            }
        }
    };

    std::vector<QByteArray> names; // of the columns
    int columns = 0;
    int rows = 0;
    int blockRows = 0; // every block but the last holds this many rows
    std::vector<Block> blocks;

    // A block for up to n rows; bytesPerRow guesses its buffer (the rows read so far tell).
    Block &newBlock(int n)
    {
        Block b;
        const size_t cells = size_t(n) * size_t(std::max(columns, 1));
        b.types.reset(new unsigned char[cells]);
        b.ends.reset(new quint32[cells]);
        const size_t perRow = rows > 0 && !blocks.empty() ? (blocks.back().size / size_t(std::max(blocks.back().rows, 1))) + 8 : 64;
        b.capacity = perRow * size_t(n);
        b.bytes = static_cast<char *>(std::malloc(b.capacity));
        if (blocks.empty())
            blockRows = n;
        blocks.push_back(std::move(b));
        return blocks.back();
    }
    Cell cell(int row, int column) const
    {
        const Block &b = blocks[size_t(row / blockRows)];
        const size_t i = size_t(row % blockRows) * size_t(columns) + size_t(column);
        const size_t start = i ? b.ends[i - 1] : 0;
        return Cell{b.types[i], b.bytes + start, b.ends[i] - start};
    }
    bool isNull(int row, int column) const { return cell(row, column).type == SQLITE_NULL; }
    int column(const QString &name) const
    {
        for (size_t i = 0; i < names.size(); ++i)
            if (QString::fromUtf8(names[i]).compare(name, Qt::CaseInsensitive) == 0)
                return int(i);
        return -1;
    }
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
    // libpq's fastest way to the last row depends on the size: the whole result at once, single
    // rows, or a cursor fetched in batches. The first read of a statement tries each twice; the
    // fastest is kept for that statement.
    RawRows read(const QString &sql, const QVariantList &args) const
    {
        if (!m_pg)
            return sqliteRead(sql, args);
        choose(sql, args);
        return pgRead(sql, args);
    }
    // Chooses libpq's way for the statement, outside any time taken.
    void prepare(const QString &sql, const QVariantList &args) const
    {
        if (m_pg)
            choose(sql, args);
    }
    // The milliseconds of one read (the way chosen beforehand); *rows its row count.
    double ms(const QString &sql, const QVariantList &args, int *rows = nullptr) const
    {
        if (m_pg)
            choose(sql, args);
        QElapsedTimer t;
        t.start();
        const RawRows r = m_pg ? pgRead(sql, args) : sqliteRead(sql, args);
        const double elapsed = t.nsecsElapsed() / 1e6;
        if (rows)
            *rows = r.rows;
        return elapsed;
    }
    // How libpq read the statement last (for the log).
    QString way() const
    {
        if (!m_pg)
            return QStringLiteral("sqlite3_step");
        switch (m_mode) {
        case PgMode::Whole:
            return QStringLiteral("whole result");
        case PgMode::SingleRows:
            return QStringLiteral("single-row mode");
        default:
            return QStringLiteral("cursor by %1").arg(CursorBatch);
        }
    }

    static const int BlockRows = 16384;
    static const int CursorBatch = 10000;

private:
    enum class PgMode { Whole, SingleRows, Cursor };
    void choose(const QString &sql, const QVariantList &args) const
    {
        QString key = sql;
        for (const QVariant &a : args)
            key += QLatin1Char('\x1f') + QString::fromUtf8(rawText(a));
        if (const auto found = m_best.constFind(key); found != m_best.cend()) {
            m_mode = *found;
            return;
        }
        double best = 1e300;
        PgMode bestMode = PgMode::Whole;
        for (int round = 0; round < 2; ++round)
            for (PgMode mode : {PgMode::Whole, PgMode::SingleRows, PgMode::Cursor}) {
                m_mode = mode;
                QElapsedTimer t;
                t.start();
                const RawRows r = pgRead(sql, args);
                const double elapsed = t.nsecsElapsed() / 1e6;
                if (elapsed < best) {
                    best = elapsed;
                    bestMode = mode;
                }
            }
        m_mode = bestMode;
        m_best.insert(key, bestMode);
        std::fprintf(stderr, "raw libpq reads %s by %s\n", qPrintable(sql.left(80)), qPrintable(way()));
    }
    mutable PgMode m_mode = PgMode::Whole;
    mutable QHash<QString, PgMode> m_best;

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
        r.columns = n;
        for (int c = 0; c < n; ++c)
            r.names.emplace_back(sqlite3_column_name(st, c));
        RawRows::Block *b = nullptr;
        size_t cell = 0;
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
            if (!b || b->rows == BlockRows) {
                b = &r.newBlock(BlockRows);
                cell = 0;
            }
            for (int c = 0; c < n; ++c, ++cell) {
                const int type = sqlite3_column_type(st, c);
                b->types[cell] = static_cast<unsigned char>(type);
                if (type == SQLITE_INTEGER) {
                    const qint64 v = sqlite3_column_int64(st, c);
                    std::memcpy(b->room(sizeof v), &v, sizeof v);
                    b->size += sizeof v;
                } else if (type == SQLITE_FLOAT) {
                    const double v = sqlite3_column_double(st, c);
                    std::memcpy(b->room(sizeof v), &v, sizeof v);
                    b->size += sizeof v;
                } else if (type != SQLITE_NULL) {
                    const auto *p = static_cast<const char *>(type == SQLITE_BLOB ? sqlite3_column_blob(st, c)
                                                                                   : static_cast<const void *>(sqlite3_column_text(st, c)));
                    const size_t length = size_t(sqlite3_column_bytes(st, c));
                    if (length)
                        std::memcpy(b->room(length), p, length);
                    b->size += length;
                }
                b->ends[cell] = quint32(b->size);
            }
            ++b->rows;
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

    // The rows of one result into one block of exactly their count.
    static void pgTake(RawRows &r, const PGresult *res)
    {
        if (r.names.empty()) {
            r.columns = PQnfields(res);
            for (int c = 0; c < r.columns; ++c)
                r.names.emplace_back(PQfname(res, c));
        }
        const int count = PQntuples(res);
        if (count == 0)
            return;
        // Batches of a cursor all hold blockRows rows but the last; single rows go into blocks of
        // BlockRows.
        RawRows::Block *b = r.blocks.empty() ? nullptr : &r.blocks.back();
        if (!b || b->rows == r.blockRows)
            b = &r.newBlock(count == 1 ? BlockRows : count);
        const int n = r.columns;
        size_t cell = size_t(b->rows) * size_t(n);
        for (int row = 0; row < count; ++row) {
            for (int c = 0; c < n; ++c, ++cell) {
                if (PQgetisnull(res, row, c)) {
                    b->types[cell] = SQLITE_NULL;
                } else {
                    b->types[cell] = SQLITE_TEXT;
                    const size_t length = size_t(PQgetlength(res, row, c));
                    if (length)
                        std::memcpy(b->room(length), PQgetvalue(res, row, c), length);
                    b->size += length;
                }
                b->ends[cell] = quint32(b->size);
            }
        }
        b->rows += count;
        r.rows += count;
    }

    void pgSend(const QByteArray &text, const QVariantList &args) const
    {
        std::vector<QByteArray> texts;
        texts.reserve(size_t(args.size()));
        std::vector<const char *> values;
        for (const QVariant &a : args) {
            texts.push_back(a.isNull() ? QByteArray() : rawText(a));
            values.push_back(a.isNull() ? nullptr : texts.back().constData());
        }
        // What a driver's query left unread on the connection is dropped first, as PQexec does.
        while (PGresult *left = PQgetResult(m_pg))
            PQclear(left);
        if (!PQsendQueryParams(m_pg, text.constData(), int(values.size()), nullptr, values.data(), nullptr, nullptr, 0))
            rawFailed(PQerrorMessage(m_pg));
    }

    // The results of what was sent, each into the rows (when r is given).
    void pgResults(RawRows *r) const
    {
        while (PGresult *res = PQgetResult(m_pg)) {
            const ExecStatusType status = PQresultStatus(res);
            if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
                rawFailed(PQresultErrorMessage(res));
            if (r && status != PGRES_COMMAND_OK)
                pgTake(*r, res);
            PQclear(res);
        }
    }

    void pgCommand(const char *sql) const
    {
        while (PGresult *left = PQgetResult(m_pg))
            PQclear(left);
        if (!PQsendQuery(m_pg, sql))
            rawFailed(PQerrorMessage(m_pg));
        pgResults(nullptr);
    }

    RawRows pgRead(const QString &sql, const QVariantList &args) const
    {
        const QByteArray text = args.isEmpty() ? sql.toUtf8() : numbered(sql);
        RawRows r;
        switch (m_mode) {
        case PgMode::Whole:
            pgSend(text, args);
            pgResults(&r);
            break;
        case PgMode::SingleRows:
            pgSend(text, args);
            PQsetSingleRowMode(m_pg);
            pgResults(&r);
            break;
        case PgMode::Cursor: {
            const bool idle = PQtransactionStatus(m_pg) == PQTRANS_IDLE;
            // Planned for all its rows, as the whole result is.
            pgCommand(idle ? "BEGIN; SET LOCAL cursor_tuple_fraction = 1" : "SET LOCAL cursor_tuple_fraction = 1");
            pgSend("DECLARE nvkd_bench NO SCROLL CURSOR FOR " + text, args);
            pgResults(nullptr);
            const QByteArray fetch = "FETCH FORWARD " + QByteArray::number(CursorBatch) + " FROM nvkd_bench";
            for (;;) {
                const int before = r.rows;
                pgSend(fetch, {});
                pgResults(&r);
                if (r.rows - before < CursorBatch)
                    break;
            }
            pgCommand(idle ? "CLOSE nvkd_bench; COMMIT" : "CLOSE nvkd_bench");
            break;
        }
        }
        return r;
    }

    sqlite3 *m_sqlite = nullptr;
    PGconn *m_pg = nullptr;
};


// A bare grid over raw rows: the captions, widths and alignments of the program's columns, each
// cell's value as text, in a plain QTableView with the program's style, font and row height.
class BareModel : public QAbstractTableModel
{
public:
    BareModel(const RawRows &rows, const QList<TListColumn> &columns) : m_rows(&rows), m_columns(columns)
    {
        for (const TListColumn &c : columns)
            m_raw << rows.column(c.FieldName);
    }
    void reset(const RawRows &rows)
    {
        beginResetModel();
        m_rows = &rows;
        endResetModel();
    }
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows->rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_columns.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        const int raw = m_raw[index.column()];
        if (role == Qt::DisplayRole)
            return raw < 0 ? QVariant() : QVariant(m_rows->cell(index.row(), raw).text());
        if (role == Qt::TextAlignmentRole && m_columns[index.column()].Alignment)
            return m_columns[index.column()].Alignment;
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
            return m_columns[section].Caption;
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    const RawRows *m_rows;
    QList<TListColumn> m_columns;
    QVector<int> m_raw;
};

// The reads' baseline B: the raw read of each statement and a bare QTableView over its rows,
// built, shown and painted (a later statement's rows replace the earlier ones and are painted
// again, as a search in an open picker does). *rawMs: the raw reads alone, within the same time.
struct Read
{
    QString sql;
    QVariantList args;
};
inline double bareGrid(const RawReader &raw, const QList<Read> &reads, const QList<TListColumn> &columns, QSize size,
                       double *rawMs)
{
    struct Painted : QObject
    {
        int paints = 0;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } painted;
    for (const Read &r : reads)
        raw.prepare(r.sql, r.args);
    QElapsedTimer t, readTime;
    t.start();
    *rawMs = 0;
    std::vector<RawRows> rows(size_t(reads.size()));
    std::unique_ptr<BareModel> model;
    std::unique_ptr<QTableView> view;
    for (int i = 0; i < reads.size(); ++i) {
        readTime.start();
        rows[size_t(i)] = raw.read(reads[i].sql, reads[i].args);
        *rawMs += readTime.nsecsElapsed() / 1e6;
        painted.paints = 0;
        if (!view) {
            model = std::make_unique<BareModel>(rows[0], columns);
            view = std::make_unique<QTableView>();
            view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
            view->verticalHeader()->setDefaultSectionSize(22);
            view->setWordWrap(false);
            view->setModel(model.get());
            for (int c = 0; c < columns.size(); ++c)
                view->setColumnWidth(c, columns[c].Width);
            view->resize(size);
            view->viewport()->installEventFilter(&painted);
            view->show();
        } else {
            model->reset(rows[size_t(i)]);
        }
        QApplication::processEvents();
        if (painted.paints == 0)
            view->viewport()->repaint();
    }
    const double elapsed = t.nsecsElapsed() / 1e6;
    view->viewport()->removeEventFilter(&painted);
    return elapsed;
}

} // namespace Bench
