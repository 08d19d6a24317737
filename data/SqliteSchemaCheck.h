#pragma once
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

struct sqlite3;

// The check of a SQLite backup before it is restored: its tables, columns, keys, constraints,
// indexes and collations against those that the program's script makes, and its schema version.
namespace Backup {

// Our table names in lower case, as the server spells them (unquoted names fold to lower case).
QSet<QString> ourTables();

// One raw SQLite connection, closed when it goes out of scope.
struct SqliteHandle
{
    sqlite3 *db = nullptr;
    SqliteHandle() = default;
    SqliteHandle(const SqliteHandle &) = delete;
    SqliteHandle &operator=(const SqliteHandle &) = delete;
    ~SqliteHandle();
    QString error() const;
};

// The rows of one statement with at most one bound text, each row's columns as texts.
QList<QStringList> sqliteRows(sqlite3 *db, const char *sql, const QString &arg = QString(), bool *ok = nullptr);
QString sqliteTextOf(sqlite3 *db, const char *sql);

// What keeps the file in Db from being restored as this program's database; empty when nothing.
// Its tables are compared with those that the program's script makes in an empty database.
QString checkSqliteSchema(sqlite3 *db);

}
