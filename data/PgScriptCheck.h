#pragma once
#include "DM.h"

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

namespace Backup {

// Where the data of an archive goes: only the rows of the program's tables, never a statement.
// Each call returns the error that stops the restore, or empty.
class PgDataSink
{
public:
    virtual ~PgDataSink() = default;
    // The rows of Table follow, their fields in the order of Columns (the table's own names).
    virtual QString beginTable(const SchemaTable &table, const QStringList &columns) = 0;
    // One row in COPY text form, without its line break.
    virtual QString row(const QByteArray &line) = 0;
    virtual QString endTable() = 0;
    // The key counter of Table's identity column Column, as setval(counter, value, called) sets it.
    virtual QString setCounter(const SchemaTable &table, const QString &column, qint64 value, bool called) = 0;
};

// The most that one line of an archive's data text can take: a data row of Table with every field
// at its column's widest (a text as long as a text box takes, a picture or template file as large as
// the program reads), and a statement as long as the longest COPY of the program's tables.
qsizetype widestRow(const SchemaTable &table);
qsizetype longestStatement();
// Why a field of a data row (COPY text form) cannot go into a column of that type of the
// program's PostgreSQL script: a backslash that is no escape, a number with more decimals than the
// column keeps or no number at all. Empty when it fits.
QString fieldDifference(const QByteArray &field, const QString &type);

// Reads the data of an archive as pg_restore --data-only writes it as text, line by line. Only the
// session settings of its head, the COPY of each of the program's tables with exactly its
// columns, the data rows up to the end marker and the key counters of the program's tables may
// appear; anything else refuses the archive. The rows go to the sink (if any) as they come; the
// statements of the text are never run. Also checks that every table has its data and that the
// stored schema version is the program's.
class PgScriptCheck
{
public:
    explicit PgScriptCheck(PgDataSink *sink = nullptr);
    void feed(const QByteArray &line);
    void feed(const QString &line) { feed(line.toUtf8()); }
    // The text as it comes, in pieces of any size: a line longer than it can be is refused as soon
    // as it is, without waiting for its end.
    void feedText(const QByteArray &piece);
    bool failed() const { return !m_error.isEmpty(); }
    QString finish(); // the refusal or the sink's error, or empty

private:
    void statement(const QString &text);
    void dataLine(const QByteArray &line);
    void fail(const QString &error);

    PgDataSink *m_sink;
    QString m_error;
    QStringList m_lines;                  // the statement being read
    qsizetype m_statementSize = 0;        // its length so far
    QByteArray m_pending;                 // the start of a line whose end has not come yet
    const SchemaTable *m_table = nullptr; // the table whose data rows follow
    int m_fields = 0;                     // fields of each of its rows
    QStringList m_columns;                // the table's own names of its fields
    QStringList m_types;                  // their columns' types, in the order of the fields
    qsizetype m_rowLimit = 0;             // the table's widest row
    QStringList m_version;                // data rows of tSchemaVersion
    QSet<QString> m_loaded;               // tables whose data was read
};

}
