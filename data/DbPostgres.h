#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class DbResult;

// Reads the rows of a SELECT straight from the PostgreSQL connection under the Qt driver (its own
// PGconn), into the result store without a QVariant per cell. Column names, types, values and
// NULLs are the ones the driver hands back (numeric as its text, bigint as qulonglong when not
// negative). Returns false, with *result untouched, when it leaves the statement to the driver:
// anything but one SELECT, a connection inside a transaction or busy, bound values of other types
// than texts, numbers and bytes, and a statement that fails (the driver then gives its own error).
// args are bound as they stand (the data module has already turned dates and bools into texts and
// numbers). list: the rows of a list, of any count, are taken one at a time as they come, so that
// libpq never holds them all; otherwise in one result, the least work for a few rows.
bool postgresRead(QSqlDatabase &db, const QString &sql, const QVariantList &args, DbResult *result,
                  bool list = false);
