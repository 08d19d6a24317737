/*
 * Builds the SQL fragments that SQLite and PostgreSQL spell differently, for the driver fixed at
 * construction, and offers static helpers that check names and split scripts. The fragment methods
 * paste the caller's expression text in unchanged, so it must already be valid SQL for that
 * engine.
 */
#include "SqlDialect.h"

#include <QRegularExpression>

QString SqlDialect::now() const
{
    return m_driver == DbDriver::SQLite ? QStringLiteral("datetime('now','localtime')")
                                        : QStringLiteral("localtimestamp(0)");
}

QString SqlDialect::right(const QString &expr, int n) const
{
    // A negative start counts from the end in SQLite: right("code",3) gives substr(code,-3) there
    // and right(code,3) on PostgreSQL.
    if (m_driver == DbDriver::SQLite)
        return QStringLiteral("substr(%1,-%2)").arg(expr).arg(n);
    return QStringLiteral("right(%1,%2)").arg(expr).arg(n);
}

QString SqlDialect::toText(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS %2)").arg(expr, m_driver == DbDriver::SQLite ? QStringLiteral("TEXT")
                                                                                   : QStringLiteral("text"));
}

QString SqlDialect::sameTextExactly(const QString &expr) const
{
    // The text columns compare case-blind (NOCASE, citext); this comparison does not.
    if (m_driver == DbDriver::SQLite)
        return QStringLiteral("%1 = ? COLLATE BINARY").arg(expr);
    // Both forms leave one placeholder, which the caller binds in its turn among the statement's
    // parameters.
    return QStringLiteral("CAST(%1 AS text) = CAST(? AS text)").arg(expr);
}

QString SqlDialect::toBigint(const QString &expr) const
{
    return QStringLiteral("CAST(%1 AS %2)").arg(expr, m_driver == DbDriver::SQLite ? QStringLiteral("INTEGER")
                                                                                   : QStringLiteral("bigint"));
}

QString SqlDialect::driverName(DbDriver driver)
{
    return driver == DbDriver::PostgreSQL ? QStringLiteral("postgresql") : QStringLiteral("sqlite");
}

DbDriver SqlDialect::driverFromName(const QString &name)
{
    return name.trimmed().compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0 ? DbDriver::PostgreSQL
                                                                                          : DbDriver::SQLite;
}

bool SqlDialect::isIdentifier(const QString &name)
{
    // At most 63 characters, a letter or '_' then up to 62 more: "tSysSet" passes, "1abc" and
    // "a.b" fail.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    return re.match(name).hasMatch();
}

bool SqlDialect::isDatabaseName(const QString &name)
{
    // A digit may lead and '-' may follow, but no '.', '/' or blank is allowed, so the name
    // carries no path.
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_-]{0,62}$"));
    return re.match(name).hasMatch();
}

QStringList SqlDialect::splitScript(const QString &script)
{
    QStringList out;
    QString cur;
    QChar quote;
    for (int i = 0; i < script.size(); ++i) {
        const QChar c = script[i];
        if (!quote.isNull()) {
            cur += c;
            if (c == quote) {
                // Inside a quote every character is copied as it is; '' or "" is copied whole and
                // keeps the quote open.
                if (i + 1 < script.size() && script[i + 1] == quote) { // doubled quote stays inside
                    cur += script[++i];
                } else {
                    quote = QChar();
                }
            }
            continue;
        }
        if (c == QLatin1Char('-') && i + 1 < script.size() && script[i + 1] == QLatin1Char('-')) {
            // The comment is dropped up to its newline, which the loop's ++i then skips; a newline
            // takes its place so the tokens on either side stay apart.
            while (i < script.size() && script[i] != QLatin1Char('\n'))
                ++i;
            cur += QLatin1Char('\n');
            continue;
        }
        // The opening quote falls through and is copied below, so "a;'x;y';b" splits into a, 'x;y'
        // and b.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"'))
            quote = c;
        if (c == QLatin1Char(';')) {
            if (!cur.trimmed().isEmpty())
                out << cur.trimmed();
            cur.clear();
            continue;
        }
        cur += c;
    }
    if (!cur.trimmed().isEmpty())
        out << cur.trimmed();
    return out;
}
