#pragma once
#include "DbRows.h"
#include "SqlDialect.h"

#include <QObject>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QDateTime>
#include <QVariant>
#include <QVector>

#include <vector>

class QTimer;

// Where the one connection goes. For SQLite the database is the file <base>/db/<database>.db.
struct ConnectParams
{
    DbDriver driver = DbDriver::SQLite;
    QString host;     // PostgreSQL only
    int port = 0;     // PostgreSQL only; 0 = the standard port
    QString user;     // PostgreSQL only
    QString password; // PostgreSQL only
    QString database; // DBAlias

    QString sqliteFile() const; // <base>/db/<database>.db
};

// The rows of one statement, fetched whole into a compact column store (DbRows). Column lookups
// ignore case (PostgreSQL answers in lower case whatever the statement spelt).
class DbResult
{
public:
    bool ok = false;
    QString error;             // the database's own text when !ok
    QString errorCode;         // and its code: SQLSTATE on PostgreSQL, the result code on SQLite
    QStringList columns;
    DbRows rows;
    qint64 rowsAffected = -1;
    QVariant lastInsertId;     // SQLite only; use RETURNING for portable code

    int size() const { return rows.size(); }
    bool isEmpty() const { return rows.isEmpty(); }
    int column(const QString &name) const; // -1 when absent
    QVariant value(int row, const QString &name) const;
    QVariant value(int row, int col) const;
    QString text(int row, const QString &name) const;           // trimmed text, "" for NULL
    QString text(int row, int col) const;
    double number(int row, const QString &name, int digits) const; // rounded; 0 for NULL
    double number(int row, int col, int digits) const;
    qint64 integer(int row, const QString &name) const;         // 0 for NULL or not a number
    qint64 integer(int row, int col) const;
    qint64 id(int row, const QString &name) const;              // a key; -1 for NULL or not a whole number
    QDateTime dateTime(int row, const QString &name) const;     // invalid for NULL
    static QDateTime dateTimeOf(const QVariant &v);              // a read value as dateTime() reads it
    // A stored date and time as the local clock shows it; one the clock skips (a day that starts at
    // 01:00) as the first moment after the jump, so that its day stays its day.
    static QDateTime localDateTime(const QDate &date, const QTime &time);
    int findRow(const QString &name, const QVariant &value) const; // first row whose trimmed text matches; -1
};

// A report template a new database starts with (tReport): the owning window's form code, the
// template's code and name and its file bytes (empty for none).
struct DefaultTemplate
{
    QString FormKey;
    QString Code;
    QString Name;
    QByteArray Report;
};

// One table of the program's schema with its columns, as the database scripts create them.
struct SchemaTable
{
    QString name;
    QStringList columns;
    QStringList types; // each column's type in the PostgreSQL script ("numeric(18,2)", "citext", ...)
    QString identity;  // the column whose key the server counts; empty when none
};

// The data module: the one database connection of the process, the statements every window runs
// on it, the transaction guard's begin/commit/rollback and the keep-alive timer.
//
// Every value reaches SQL as a bound '?' parameter. Table and column names come from the program's
// own constants. QDateTime and QDate arguments go out as zone-free text on both engines
// ("yyyy-MM-dd HH:mm:ss[.zzz]", "yyyy-MM-dd"); bools become 0/1.
class Tfm_DM : public QObject
{
    Q_OBJECT
public:
    explicit Tfm_DM(QObject *parent = nullptr);
    ~Tfm_DM() override;

    bool open(const ConnectParams &params, QString *error = nullptr);
    void close();
    bool isOpen() const;
    const ConnectParams &params() const { return m_params; }
    DbDriver driver() const { return m_params.driver; }
    SqlDialect dialect() const { return SqlDialect(m_params.driver); }

    DbResult query(const QString &sql, const QVariantList &args = {}) const;
    // The same for the rows of a list window, of any count: PostgreSQL's are taken one at a time
    // as they come, so that its client library never holds them all at once.
    DbResult queryList(const QString &sql, const QVariantList &args = {}) const;
    bool exec(const QString &sql, const QVariantList &args = {}, QString *error = nullptr) const;
    // One statement run once per row of bound values, prepared once: many lines of one insert.
    // Stops at the first row that fails (*error names it); the caller's transaction undoes the rest.
    bool execBatch(const QString &sql, const QVector<QVariantList> &rows, QString *error = nullptr) const;

    // "?,?,?": n bound-value marks for an IN list or a VALUES row.
    static QString placeholders(int n);
    // Keys bound per statement by deleteByKeys; far below either engine's limit.
    static constexpr int KeyChunk = 500;
    // Deletes the rows of Table whose KeyField is one of Keys, KeyChunk keys per statement. Run it
    // inside a transaction so that all chunks go or none. Table and KeyField must be plain names.
    // With Returning, the values of that column of the deleted rows are appended to *Returned.
    bool deleteByKeys(const QString &Table, const QString &KeyField, const QVariantList &Keys, QString *error,
                      const QString &Returning = QString(), QVariantList *Returned = nullptr) const;

    bool beginTransaction(QString *error = nullptr);
    bool commit(QString *error = nullptr);
    void rollback();
    bool inTransaction() const { return m_inTransaction; }

    // The text a date or date-time argument is bound as; NULL for a null or invalid one.
    static QVariant dateText(const QVariant &value);
    // Whether a value goes to the database as NULL: no value, and also a null text or byte array
    // or an invalid date, which QVariant::isNull() does not count as NULL but the drivers bind so.
    static bool isNullValue(const QVariant &value);

    // Database creation for a first start. Never replaces a database that exists.
    // Names compare case-blind; *actualName (optional) is the existing database's own spelling.
    static bool databaseExists(const ConnectParams &params, bool *exists, QString *error,
                               QString *actualName = nullptr);
    static bool createDatabase(const ConnectParams &params, const QString &adminPassword, QString *error);
    // The templates createDatabase stores. The program knows its windows' printed forms and hands
    // them over before it creates a database; the data module knows no window.
    static void setDefaultTemplates(const QVector<DefaultTemplate> &templates);

    // The program's tables and columns and the schema version (tSchemaVersion), read from the
    // scripts that create a database.
    static const QList<SchemaTable> &schemaTables();
    static int schemaVersion();
    // The script that makes the program's tables and indexes on that engine (and stores the version).
    static QString schemaScript(DbDriver driver);

    QTimer *Timer1 = nullptr; // keep-alive, 10 s, disabled until a restore is cancelled

public slots:
    void Timer1Timer();

private:
    void DataModuleCreate();
    static bool openConnection(QSqlDatabase &db, const ConnectParams &params, bool createFile, QString *error);
    // Makes the plain indexes of the schema script that the open database lacks.
    static void addMissingIndexes(QSqlDatabase &db, DbDriver driver);
    // A failed statement's query goes to *Failed (when given) rather than being released at once.
    // A list's rows (list) come through PostgreSQL's cursor in batches.
    static DbResult run(QSqlDatabase &db, DbDriver driver, const QString &sql, const QVariantList &args,
                        std::vector<QSqlQuery> *Failed = nullptr, bool list = false);
    // Where a failed statement's query waits for the end of its transaction: PostgreSQL refuses to
    // free a prepared statement in a transaction that failed, and would keep it for the
    // connection's life. Null outside a transaction.
    std::vector<QSqlQuery> *failedQueries() const;
    void releaseFailed();
    static QVariant boundValue(const QVariant &value);
    static bool runScripts(QSqlDatabase &db, DbDriver driver, const QString &adminPassword, QString *error);

    ConnectParams m_params;
    QString m_connectionName;
    bool m_inTransaction = false;
    mutable std::vector<QSqlQuery> m_failed;
};

extern Tfm_DM *fm_DM;

// Text as it may reach the database: control characters other than tab and line breaks removed.
// Every bound text passes through it, so whatever a text or filter box holds is stored or searched
// without them.
QString WithoutControlChars(const QString &text);

// Writes that belong together: begins on construction and rolls back unless commit() succeeded.
class DbTransaction
{
public:
    DbTransaction();
    ~DbTransaction();
    bool ok() const { return m_begun; }
    const QString &error() const { return m_error; }
    bool commit();

private:
    bool m_begun = false;
    bool m_done = false;
    QString m_error;
};
