#pragma once
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QVariant>

// The client library's own connection under a Qt SQL connection (e.g. "sqlite3*" or "PGconn*"),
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
