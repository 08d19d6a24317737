#include "DbPostgres.h"
#include "DbHandle.h"

#include "DM.h"

#include <QDate>
#include <QDateTime>
#include <QSqlDriver>
#include <QTime>

#include <libpq-fe.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {
struct Result
{
    PGresult *res = nullptr;
    ~Result() { PQclear(res); }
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
    default:
        return QDateTime::fromString(s, Qt::ISODate).toLocalTime();
    }
}
}

bool postgresRead(QSqlDatabase &db, const QString &sql, const QVariantList &args, DbResult *result)
{
    PGconn *h = driverHandle<PGconn>(db, PostgresHandleType);
    if (!h || PQtransactionStatus(h) != PQTRANS_IDLE || !oneSelect(sql))
        return false;
    for (const QVariant &a : args)
        if (!bindable(a))
            return false;

    Result res;
    const QByteArray text = sql.toUtf8();
    if (args.isEmpty()) {
        res.res = PQexec(h, text.constData());
    } else {
        QByteArray numberedText;
        if (!numbered(text, int(args.size()), &numberedText))
            return false;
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
        res.res = PQexecParams(h, numberedText.constData(), int(args.size()), nullptr, pointers.data(), lengths.data(),
                               formats.data(), 0);
    }
    // A statement that fails is run again through the driver, for its own error.
    if (PQresultStatus(res.res) != PGRES_TUPLES_OK)
        return false;

    DbResult r;
    const int n = PQnfields(res.res);
    const int count = PQntuples(res.res);
    std::vector<int> types(static_cast<size_t>(n));
    std::vector<QVariant> nulls(static_cast<size_t>(n));
    r.columns.reserve(n);
    r.rows.setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        const Oid oid = PQftype(res.res, i);
        types[size_t(i)] = oid == NumericOid ? -1 : typeOf(oid); // numeric: its text, as the driver reads it
        r.columns << QString::fromUtf8(PQfname(res.res, i));
        r.rows.setDeclaredType(i, typeOf(oid));
        nulls[size_t(i)] = QVariant(QMetaType(typeOf(oid)));
    }
    // Dates repeat from row to row: each distinct text read once per column.
    std::vector<QByteArray> lastText(static_cast<size_t>(n));
    std::vector<QVariant> lastValue(static_cast<size_t>(n));
    DbRows::Filler rows(r.rows);
    rows.reserve(count);
    for (int row = 0; row < count; ++row) {
        for (int i = 0; i < n; ++i) {
            if (PQgetisnull(res.res, row, i)) {
                rows.set(i, nulls[size_t(i)]);
                continue;
            }
            const char *p = PQgetvalue(res.res, row, i);
            const int length = PQgetlength(res.res, row, i);
            switch (types[size_t(i)]) {
            case QMetaType::Bool:
                rows.set(i, QVariant(p[0] == 't'));
                break;
            case QMetaType::Int:
                rows.setWhole(i, std::atoi(p), QMetaType::Int);
                break;
            case QMetaType::LongLong:
                // As the driver reads a bigint: qulonglong unless negative.
                rows.setWhole(i, std::strtoll(p, nullptr, 10), p[0] == '-' ? QMetaType::LongLong : QMetaType::ULongLong);
                break;
            case QMetaType::Double:
                rows.set(i, floating(p, length));
                break;
            case QMetaType::QDate:
            case QMetaType::QTime:
            case QMetaType::QDateTime: {
                QByteArray &last = lastText[size_t(i)];
                if (last.size() != length || std::memcmp(last.constData(), p, size_t(length)) != 0) {
                    last = QByteArray(p, length);
                    lastValue[size_t(i)] = dateTimeOf(types[size_t(i)], p);
                }
                rows.set(i, lastValue[size_t(i)]);
                break;
            }
            case QMetaType::QByteArray: {
                size_t bytes = 0;
                unsigned char *data = PQunescapeBytea(reinterpret_cast<const unsigned char *>(p), &bytes);
                rows.set(i, QByteArray(reinterpret_cast<const char *>(data), qsizetype(bytes)));
                PQfreemem(data);
                break;
            }
            default:
                // Texts, and numeric's digits.
                if (!rows.setUtf8(i, p, length))
                    rows.setText(i, QString::fromUtf8(p, length));
                break;
            }
        }
        rows.endRow();
    }
    r.ok = true;
    r.rowsAffected = std::atoi(PQcmdTuples(res.res)); // as the driver counts them
    *result = std::move(r);
    return true;
}
