#pragma once
#include <QString>
#include <QStringList>

enum class DbDriver { SQLite, PostgreSQL };

// What SQLite and PostgreSQL spell differently. Everything else in the program's SQL is portable
// (COALESCE, ||, LIMIT, CASE).
class SqlDialect
{
public:
    explicit SqlDialect(DbDriver driver = DbDriver::SQLite) : m_driver(driver) {}
    DbDriver driver() const { return m_driver; }

    QString now() const;                                   // the server's local date and time
    QString right(const QString &expr, int n) const;       // last n characters of expr
    QString toText(const QString &expr) const;             // expr as text
    QString toBigint(const QString &expr) const;           // text expr as a whole number
    QString sameTextExactly(const QString &expr) const;    // expr equals the bound text, letter case counting

    static QString driverName(DbDriver driver);            // "sqlite" / "postgresql"
    static DbDriver driverFromName(const QString &name);   // anything but "postgresql" is SQLite

    // A table or column name the program hands to SQL: letters, digits and '_' only.
    static bool isIdentifier(const QString &name);
    // A database name from Config.ini: also a file name for SQLite, so it is kept to a safe set.
    static bool isDatabaseName(const QString &name);

    // Splits a script into statements at ';' outside quotes and '--' comments; empty ones dropped.
    static QStringList splitScript(const QString &script);

private:
    DbDriver m_driver;
};
