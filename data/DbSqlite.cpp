/*
 * Runs a read-only SQLite query straight through the sqlite3 handle behind a QSqlDatabase and
 * fills a DbResult whose rows are a DbRows filled cell by cell. sqliteRead returns false whenever
 * it does not take the statement, so that the caller can use its driver instead. It returns true
 * once the statement has been stepped, with either the rows or an error text. Column types are set
 * from the first step before any row is filled, because declaredType reads that first row's stored
 * types.
 */
#include "DbSqlite.h"
#include "ErrorText.h"
#include "DbHandle.h"

#include "DM.h"

#include <QSqlDriver>

#include <sqlite3.h>

#include <vector>

namespace {
// Owns the prepared statement and finalizes it on every return, the early false returns included.
struct Statement
{
    sqlite3_stmt *st = nullptr;
    ~Statement() { sqlite3_finalize(st); }
};

// As the driver binds: a null text, byte array or empty value as NULL, texts as UTF-16, Int as a
// 32-bit and UInt and LongLong as 64-bit whole numbers, doubles as floating numbers.
bool bindable(const QVariant &v)
{
    return nativeBindable(v, false);
}

int bind(sqlite3_stmt *st, int i, const QVariant &v)
{
    if (v.isNull())
        return sqlite3_bind_null(st, i);
    switch (v.typeId()) {
    case QMetaType::QString: {
        const QString &s = *static_cast<const QString *>(v.constData());
        if (s.isNull())
            return sqlite3_bind_null(st, i);
        // SQLITE_STATIC does not copy the text, so the QString must outlive the steps; the args
        // stay alive for the whole of sqliteRead. The length is given in bytes, two per UTF-16
        // unit.
        return sqlite3_bind_text16(st, i, s.utf16(), int(s.size() * sizeof(char16_t)), SQLITE_STATIC);
    }
    case QMetaType::QByteArray: {
        const QByteArray &b = *static_cast<const QByteArray *>(v.constData());
        if (b.isNull())
            return sqlite3_bind_null(st, i);
        return sqlite3_bind_blob(st, i, b.constData(), int(b.size()), SQLITE_STATIC);
    }
    case QMetaType::Int:
        return sqlite3_bind_int(st, i, v.toInt());
    case QMetaType::Double:
        return sqlite3_bind_double(st, i, v.toDouble());
    // Every type reaching this case is bound as a 64-bit integer through toLongLong().
    default: // UInt, LongLong
        return sqlite3_bind_int64(st, i, v.toLongLong());
    }
}

// Whether a statement reads rows (SELECT, or WITH ... SELECT), by its first word: writes go to the
// driver without being prepared here first.
bool readsRows(const QString &sql)
{
    // Trimmed so that leading blanks do not hide the keyword. A statement that starts with a
    // comment or a parenthesis does not match and is left to the caller.
    const QStringView s = QStringView(sql).trimmed();
    return s.startsWith(QLatin1String("select"), Qt::CaseInsensitive)
        || s.startsWith(QLatin1String("with"), Qt::CaseInsensitive);
}

QString errorText(sqlite3 *h, const char *what)
{
    // As the driver words it: SQLite's message, then what failed.
    return ErrorText::ofEngine(QString::fromUtf16(static_cast<const char16_t *>(sqlite3_errmsg16(h))) + QLatin1Char(' ')
                               + QLatin1String(what));
}

// The type the driver gives a column: by the first row's value where the column is declared,
// else by the declared name.
int declaredType(sqlite3_stmt *st, int column, bool empty)
{
    const QString name = QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_decltype16(st, column)))
                             .toLower();
    // With no first row this is -1, so the switch falls through to the declared name. For example,
    // a column declared numeric(10,2) gives Double when the result is empty, but Int when the
    // first row stores the integer 5.
    const int stored = empty ? -1 : sqlite3_column_type(st, column);
    switch (stored) {
    case SQLITE_INTEGER:
        return QMetaType::Int;
    case SQLITE_FLOAT:
        return QMetaType::Double;
    case SQLITE_BLOB:
        return QMetaType::QByteArray;
    case SQLITE_TEXT:
        return QMetaType::QString;
    default:
        break;
    }
    if (name.isEmpty())
        return QMetaType::QString;
    if (name == QLatin1String("integer") || name == QLatin1String("int"))
        return QMetaType::Int;
    if (name == QLatin1String("double") || name == QLatin1String("float") || name == QLatin1String("real")
        || name.startsWith(QLatin1String("numeric")))
        return QMetaType::Double;
    if (name == QLatin1String("blob"))
        return QMetaType::QByteArray;
    if (name == QLatin1String("boolean") || name == QLatin1String("bool"))
        return QMetaType::Bool;
    return QMetaType::QString;
}
}

bool sqliteRead(QSqlDatabase &db, const QString &sql, const QVariantList &args, DbResult *result)
{
    sqlite3 *h = driverHandle<sqlite3>(db, SqliteHandleType);
    if (!h || !readsRows(sql))
        return false;
    for (const QVariant &a : args)
        if (!bindable(a))
            return false;
    Statement s;
    const void *tail = nullptr;
    if (sqlite3_prepare16_v2(h, sql.utf16(), int(sql.size() * sizeof(char16_t)), &s.st, &tail) != SQLITE_OK || !s.st)
        return false;
    const auto *rest = static_cast<const QChar *>(tail);
    const auto *end = sql.constData() + sql.size();
    // Any non-blank text after the first statement means several statements, and those are not
    // read here.
    if (rest && rest < end && !QStringView(rest, end).trimmed().isEmpty())
        return false;
    const int n = sqlite3_column_count(s.st);
    // Rejects statements with no result columns, statements SQLite reports as writing, and
    // argument counts that differ from the placeholders.
    if (n == 0 || !sqlite3_stmt_readonly(s.st) || sqlite3_bind_parameter_count(s.st) != args.size())
        return false;
    for (int i = 0; i < args.size(); ++i)
        if (bind(s.st, i + 1, args[i]) != SQLITE_OK)
            return false;

    DbResult r;
    // Stepped once before the columns are set up, so that declaredType sees the first row;
    // SQLITE_DONE here means the result has no rows.
    int rc = sqlite3_step(s.st);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
        // The statement was taken, so the failure is returned as the result's error rather than as
        // false.
        r.error = errorText(h, "Unable to fetch row");
        *result = std::move(r);
        return true;
    }
    r.columns.reserve(n);
    r.rows.setColumnCount(n);
    for (int i = 0; i < n; ++i) {
        r.columns << QString::fromUtf16(static_cast<const char16_t *>(sqlite3_column_name16(s.st, i)))
                         .remove(QLatin1Char('"'));
        r.rows.setDeclaredType(i, declaredType(s.st, i, rc == SQLITE_DONE));
    }
    // Each NULL is handed over as a null QString variant, whatever type its column has.
    const QVariant nullValue(QMetaType::fromType<QString>()); // the driver's NULL, whatever the column
    DbRows::Filler rows(r.rows);
    for (; rc == SQLITE_ROW; rc = sqlite3_step(s.st)) {
        for (int i = 0; i < n; ++i) {
            // SQLite stores a type per cell, not per column, so the type is checked for every cell
            // of every row.
            switch (sqlite3_column_type(s.st, i)) {
            case SQLITE_INTEGER:
                rows.setInteger(i, sqlite3_column_int64(s.st, i));
                break;
            case SQLITE_FLOAT:
                rows.setReal(i, sqlite3_column_double(s.st, i));
                break;
            case SQLITE_NULL:
                rows.setNull(i, nullValue);
                break;
            case SQLITE_BLOB: {
                const auto *bytes = static_cast<const char *>(sqlite3_column_blob(s.st, i));
                rows.set(i, QByteArray(bytes, sqlite3_column_bytes(s.st, i)));
                break;
            }
            default: {
                const auto *p = reinterpret_cast<const char *>(sqlite3_column_text(s.st, i));
                // setUtf8 sets nothing when the bytes are not valid UTF-8; the text is then
                // fetched again as UTF-16.
                if (!rows.setUtf8(i, p, sqlite3_column_bytes(s.st, i))) {
                    // Not UTF-8: decoded as SQLite does for the driver.
                    const auto *text = static_cast<const char16_t *>(sqlite3_column_text16(s.st, i));
                    // bytes16 is read after text16 so that it measures the converted text; halving
                    // it gives the count of char16_t units.
                    rows.setText(i, QStringView(text, sqlite3_column_bytes16(s.st, i) / qsizetype(sizeof(char16_t))));
                }
                break;
            }
            }
        }
        rows.endRow();
    }
    if (rc != SQLITE_DONE) {
        // A read that fails part way is a failure, not a shorter list.
        r = DbResult();
        r.error = errorText(h, "Unable to fetch row");
        *result = std::move(r);
        return true;
    }
    r.ok = true;
    // Both values are read from the connection, not from this statement.
    r.rowsAffected = sqlite3_changes(h);
    // A rowid of 0 leaves lastInsertId unset.
    if (const qint64 id = sqlite3_last_insert_rowid(h))
        r.lastInsertId = id;
    *result = std::move(r);
    return true;
}
