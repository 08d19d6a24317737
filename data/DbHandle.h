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
