#pragma once
#include <QSqlDatabase>
#include <QString>
#include <QVariantList>

class DbResult;

// Reads the rows of a read-only statement straight from the SQLite connection under the Qt
// driver, into the result store without a QVariant per cell. The rows, values and types are the
// ones the driver would hand back. Returns false, with *result untouched, when it leaves the
// statement to the driver: writes and statements without rows, several statements in one text,
// a text SQLite cannot prepare (the driver then gives its own error), bound values of other types
// than texts, numbers and bytes, or a count of them that does not match the statement's marks.
// args are bound as they stand (the data module has already turned dates and bools into texts
// and numbers).
bool sqliteRead(QSqlDatabase &db, const QString &sql, const QVariantList &args, DbResult *result);
