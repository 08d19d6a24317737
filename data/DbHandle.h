#pragma once
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

// The type names the drivers give their handles (Qt 6 names PGconn after the struct behind it).
constexpr const char *SqliteHandleType = "sqlite3*";
constexpr const char *PostgresHandleType = "pg_conn*";

// The client library's own connection under a Qt SQL connection (one of the names above),
// or null when the driver holds another kind or none.
template <typename Handle>
Handle *driverHandle(const QSqlDatabase &db, const char *typeName)
{
    const QSqlDriver *driver = db.driver();
    const QVariant v = driver ? driver->handle() : QVariant();
    if (!v.isValid() || qstrcmp(v.typeName(), typeName) != 0)
        return nullptr;
    return *static_cast<Handle *const *>(v.constData());
}

// Whether a reader binds the value itself: empty, text, bytes, whole and floating numbers; unsigned
// 64-bit numbers only where the engine takes them (withULongLong). Anything else goes the driver's way.
inline bool nativeBindable(const QVariant &v, bool withULongLong)
{
    switch (v.typeId()) {
    case QMetaType::UnknownType:
    case QMetaType::QString:
    case QMetaType::QByteArray:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Double:
        return true;
    case QMetaType::ULongLong:
        return withULongLong;
    default:
        return false;
    }
}
