#include "DbPostgres.h"
#include "DbHandle.h"

#include "DM.h"
#include "LibPq.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>


#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
struct Result
{
    PGresult *res = nullptr;
    ~Result() { pq().PQclear(res); }
};

// The type ids of PostgreSQL's built-in types, and the type the driver gives each.
enum Oid16 : Oid {
    BoolOid = 16, ByteaOid = 17, Int8Oid = 20, Int2Oid = 21, Int4Oid = 23, RegprocOid = 24, OidOid = 26,
    XidOid = 28, CidOid = 29, Float4Oid = 700, Float8Oid = 701, AbstimeOid = 702, ReltimeOid = 703,
    DateOid = 1082, TimeOid = 1083, TimestampOid = 1114, TimestampTzOid = 1184, TimeTzOid = 1266, NumericOid = 1700
};

int typeOf(Oid oid)
{
    switch (oid) {
    case BoolOid:
        return QMetaType::Bool;
    case Int8Oid:
        return QMetaType::LongLong;
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case RegprocOid:
    case XidOid:
    case CidOid:
        return QMetaType::Int;
    case NumericOid:
    case Float4Oid:
    case Float8Oid:
        return QMetaType::Double;
    case AbstimeOid:
    case ReltimeOid:
    case DateOid:
        return QMetaType::QDate;
    case TimeOid:
    case TimeTzOid:
        return QMetaType::QTime;
    case TimestampOid:
    case TimestampTzOid:
        return QMetaType::QDateTime;
    case ByteaOid:
        return QMetaType::QByteArray;
    default:
        return QMetaType::QString;
    }
}

// One SELECT: no second statement after a semicolon (a trailing one aside).
bool oneSelect(const QString &sql)
{
    const QStringView s = QStringView(sql).trimmed();
    if (!s.startsWith(QLatin1String("select"), Qt::CaseInsensitive))
        return false;
    const qsizetype semicolon = s.indexOf(QLatin1Char(';'));
    return semicolon < 0 || semicolon == s.size() - 1;
}

// The ? marks as libpq numbers them ($1, $2, ...), quoted texts and names left alone; false when
// their count does not match the values.
bool numbered(const QByteArray &in, int count, QByteArray *out)
{
    out->reserve(in.size() + 8);
    int mark = 0;
    char quote = 0;
    for (const char ch : in) {
        if (quote) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '\'' || ch == '"') {
            quote = ch;
        } else if (ch == '?') {
            *out += '$' + QByteArray::number(++mark);
            continue;
        }
        *out += ch;
    }
    return mark == count;
}

// As the driver hands values over: texts as they are, whole numbers, floating numbers in their
// shortest form, bytes as bytes; NULL as NULL.
bool bindable(const QVariant &v)
{
    return nativeBindable(v, true);
}

QVariant floating(const char *text, int length)
{
    bool ok = false;
    const double x = QByteArray::fromRawData(text, length).toDouble(&ok);
    if (ok)
        return x;
    if (qstricmp(text, "NaN") == 0)
        return qQNaN();
    if (qstricmp(text, "Infinity") == 0)
        return qInf();
    if (qstricmp(text, "-Infinity") == 0)
        return -qInf();
    return QVariant();
}

QVariant dateTimeOf(int type, const char *text)
{
    const QString s = QString::fromLatin1(text);
    switch (type) {
    case QMetaType::QDate:
        return QDate::fromString(s, Qt::ISODate);
    case QMetaType::QTime:
        return QTime::fromString(s, Qt::ISODate);
    default: {
        const QDateTime t = QDateTime::fromString(s, Qt::ISODate);
        return t.isValid() ? t.toLocalTime() : DbResult::localDateTime(t.date(), t.time());
    }
    }
}
}

namespace {
// Takes a statement's rows as libpq hands them over, one result at a time: the columns from the
// first, the rows of each into the store.
class RowReader
{
public:
    explicit RowReader(DbResult &r)
        : m_r(r), m_rows(r.rows)
    {
    }
    void fail() { m_failed = true; }
    bool failed() const { return m_failed; }

    void add(const PGresult *res)
    {
        if (m_failed)
            return;
        if (!m_started)
            start(res);
        const int count = m_pq.PQntuples(res);
        for (int row = 0; row < count; ++row) {
            for (int i = 0; i < m_n; ++i)
                put(res, row, i);
            m_rows.endRow();
        }
    }

private:
    void start(const PGresult *res)
    {
        m_started = true;
        m_n = m_pq.PQnfields(res);
        m_types.resize(size_t(m_n));
        m_nulls.resize(size_t(m_n));
        m_lastText.resize(size_t(m_n));
        m_lastValue.resize(size_t(m_n));
        m_r.columns.reserve(m_n);
        m_r.rows.setColumnCount(m_n);
        for (int i = 0; i < m_n; ++i) {
            const Oid oid = m_pq.PQftype(res, i);
            m_types[size_t(i)] = oid == NumericOid ? -1 : typeOf(oid); // numeric: its text, as the driver reads it
            m_r.columns << QString::fromUtf8(m_pq.PQfname(res, i));
            m_r.rows.setDeclaredType(i, typeOf(oid));
            m_nulls[size_t(i)] = QVariant(QMetaType(typeOf(oid)));
        }
    }

    void put(const PGresult *res, int row, int i)
    {
        // One call for most cells: a text value ends at its NUL and holds none, and only an empty
        // one may be a NULL.
        const char *p = m_getvalue(res, row, i);
        if (!*p && m_pq.PQgetisnull(res, row, i)) {
            m_rows.setNull(i, m_nulls[size_t(i)]);
            return;
        }
        const int length = int(std::strlen(p));
        switch (m_types[size_t(i)]) {
        case QMetaType::Bool:
            m_rows.set(i, QVariant(p[0] == 't'));
            break;
        case QMetaType::Int:
            m_rows.setWhole(i, std::atoi(p), QMetaType::Int);
            break;
        case QMetaType::LongLong:
            // As the driver reads a bigint: qulonglong unless negative.
            m_rows.setWhole(i, std::strtoll(p, nullptr, 10), p[0] == '-' ? QMetaType::LongLong : QMetaType::ULongLong);
            break;
        case QMetaType::Double:
            m_rows.set(i, floating(p, length));
            break;
        case QMetaType::QDate:
        case QMetaType::QTime:
        case QMetaType::QDateTime: {
            // Dates repeat from row to row: each distinct text read once per column.
            QByteArray &last = m_lastText[size_t(i)];
            if (last.size() != length || std::memcmp(last.constData(), p, size_t(length)) != 0) {
                last = QByteArray(p, length);
                m_lastValue[size_t(i)] = dateTimeOf(m_types[size_t(i)], p);
            }
            m_rows.set(i, m_lastValue[size_t(i)]);
            break;
        }
        case QMetaType::QByteArray: {
            size_t bytes = 0;
            unsigned char *data = m_pq.PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &bytes);
            m_rows.set(i, QByteArray(reinterpret_cast<const char *>(data), qsizetype(bytes)));
            m_pq.PQfreemem(data);
            break;
        }
        default:
            // Texts, and numeric's digits.
            if (!m_rows.setUtf8(i, p, length))
                m_rows.setText(i, QString::fromUtf8(p, length));
            break;
        }
    }

    const LibPq &m_pq = pq();
    const decltype(LibPq::PQgetvalue) m_getvalue = m_pq.PQgetvalue; // held here, not looked up per cell
    DbResult &m_r;
    DbRows::Filler m_rows;
    bool m_started = false, m_failed = false;
    int m_n = 0;
    std::vector<int> m_types;
    std::vector<QVariant> m_nulls;
    std::vector<QByteArray> m_lastText;
    std::vector<QVariant> m_lastValue;
};
} // namespace

namespace {
} // namespace

bool postgresRead(QSqlDatabase &db, const QString &sql, const QVariantList &args, DbResult *result, bool list)
{
    PGconn *h = driverHandle<PGconn>(db, PostgresHandleType);
    if (!h || !pq().loaded() || pq().PQtransactionStatus(h) != PQTRANS_IDLE || !oneSelect(sql))
        return false;
    for (const QVariant &a : args)
        if (!bindable(a))
            return false;

    QByteArray text = sql.toUtf8();
    if (!args.isEmpty()) {
        QByteArray numberedText;
        if (!numbered(text, int(args.size()), &numberedText))
            return false;
        text = numberedText;
    }
    std::vector<QByteArray> values(size_t(args.size()));
    std::vector<const char *> pointers(size_t(args.size()), nullptr);
    std::vector<int> lengths(size_t(args.size()), 0), formats(size_t(args.size()), 0);
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QVariant &a = args[i];
        if (Tfm_DM::isNullValue(a)) // a null text or bytes binds as NULL, as the driver binds it
            continue;
        switch (a.typeId()) {
        case QMetaType::QByteArray:
            values[size_t(i)] = a.toByteArray();
            formats[size_t(i)] = 1;
            break;
        case QMetaType::Double:
            values[size_t(i)] = QByteArray::number(a.toDouble(), 'g', QLocale::FloatingPointShortest);
            break;
        default:
            values[size_t(i)] = a.toString().toUtf8();
        }
        pointers[size_t(i)] = values[size_t(i)].constData();
        lengths[size_t(i)] = int(values[size_t(i)].size());
    }
    const auto run = [&](const QByteArray &statement) {
        return pq().PQexecParams(h, statement.constData(), int(args.size()), nullptr, pointers.data(), lengths.data(),
                                 formats.data(), 0);
    };

    DbResult r;
    RowReader reader(r);
    if (!list) {
        const Result res{run(text)};
        if (pq().PQresultStatus(res.res) != PGRES_TUPLES_OK)
            return false; // a statement that fails is run again through the driver, for its own error
        reader.add(res.res);
        r.rowsAffected = std::atoi(pq().PQcmdTuples(res.res));
    } else {
        // A list's rows are taken one at a time as the server sends them: they go straight into
        // the store and libpq never holds the whole result (a million lines would otherwise sit in
        // memory twice), and the server may read them with parallel workers, which it never does
        // for a cursor (a cursor fetched in batches took 1.5 to 3.5 times as long for the line
        // query at 10,000 and 100,000 lines).
        if (!pq().PQsendQueryParams(h, text.constData(), int(args.size()), nullptr, pointers.data(), lengths.data(),
                                    formats.data(), 0))
            return false;
        pq().PQsetSingleRowMode(h);
        bool ok = false;
        // Every result is taken, also after a failure, so that the connection is idle again.
        while (PGresult *part = pq().PQgetResult(h)) {
            const Result res{part};
            switch (pq().PQresultStatus(part)) {
            case PGRES_SINGLE_TUPLE:
                reader.add(part);
                break;
            case PGRES_TUPLES_OK: // the end of the rows (all of them when the mode could not be set)
                reader.add(part);
                r.rowsAffected = std::atoi(pq().PQcmdTuples(part)); // as the driver counts them
                ok = true;
                break;
            default: // a statement that fails is run again through the driver, for its own error
                ok = false;
                reader.fail();
            }
        }
        if (!ok)
            return false;
    }
    if (reader.failed())
        return false;
    r.ok = true;
    *result = std::move(r);
    return true;
}
