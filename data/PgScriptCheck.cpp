#include "PgScriptCheck.h"

#include "Backup.h"

#include <QRegularExpression>

namespace Backup {

namespace {
// An identifier as pg_restore writes it: bare lower case, or in double quotes with "" for ".
const QString Ident = QStringLiteral("(?:[a-z_][a-z0-9_$]*|\"(?:[^\"]|\"\")+\")");

QString unquote(const QString &ident)
{
    if (ident.startsWith(QLatin1Char('"')))
        return ident.mid(1, ident.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return ident;
}

// The program's table of that name as the server spells it (unquoted names fold to lower case).
const SchemaTable *ourTable(const QString &serverName)
{
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        if (t.name.toLower() == serverName)
            return &t;
    return nullptr;
}
}

PgScriptCheck::PgScriptCheck(PgDataSink *sink) : m_sink(sink) {}

void PgScriptCheck::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
}

void PgScriptCheck::feed(const QByteArray &rawLine)
{
    if (failed())
        return;
    if (m_table) {
        dataLine(rawLine);
        return;
    }
    const QString line = QString::fromUtf8(rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine);
    if (m_lines.isEmpty()) {
        // Comments, blank lines and the text output's own \restrict guard lines hold nothing.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--"))
            || line.startsWith(QLatin1String("\\restrict ")) || line.startsWith(QLatin1String("\\unrestrict ")))
            return;
    }
    m_lines << line;
    if (line.endsWith(QLatin1Char(';'))) {
        QString text = m_lines.join(QLatin1Char(' ')).simplified();
        m_lines.clear();
        statement(text.replace(QStringLiteral("( "), QStringLiteral("(")).replace(QStringLiteral(" )"), QStringLiteral(")")));
    }
}

void PgScriptCheck::dataLine(const QByteArray &line)
{
    if (line == "\\.") {
        m_table = nullptr;
        if (m_sink)
            fail(m_sink->endTable());
        return;
    }
    // A row has exactly one field for each column: tabs, line breaks and backslashes inside a
    // value are written as escapes, so a raw tab always separates fields.
    if (line.count('\t') + 1 != m_fields || line.contains('\r')) {
        fail(NotOurBackupText + QStringLiteral("(数据表 %1 含有无法识别的数据行: %2)")
                                    .arg(m_table->name, QString::fromUtf8(line.left(100))));
        return;
    }
    if (m_table->name.compare(QLatin1String("tSchemaVersion"), Qt::CaseInsensitive) == 0)
        m_version << QString::fromUtf8(line);
    if (m_sink)
        fail(m_sink->row(line));
}

void PgScriptCheck::statement(const QString &text)
{
    auto match = [&text](const QString &re) {
        return QRegularExpression(QStringLiteral("^") + re + QStringLiteral("$")).match(text);
    };
    // The session settings that head the text. Nothing of them is run; the data is read as UTF-8.
    if (match(QStringLiteral("SET (statement_timeout|lock_timeout|idle_in_transaction_session_timeout|transaction_timeout|"
                             "standard_conforming_strings|check_function_bodies|xmloption|"
                             "client_min_messages|row_security|default_tablespace|default_table_access_method) = "
                             "'?[A-Za-z0-9_]*'?;")).hasMatch()
        || text == QLatin1String("SET client_encoding = 'UTF8';")
        || text == QLatin1String("SELECT pg_catalog.set_config('search_path', '', false);"))
        return;

    QRegularExpressionMatch m = match(QStringLiteral("COPY public\\.(") + Ident + QStringLiteral(") \\((") + Ident
                                      + QStringLiteral("(?:, ") + Ident + QStringLiteral(")*)\\) FROM stdin;"));
    if (m.hasMatch()) {
        const QString name = unquote(m.captured(1));
        const SchemaTable *table = ourTable(name);
        if (!table) {
            fail(NotOurBackupText + QStringLiteral("(多余的数据表 %1)").arg(name.left(60)));
            return;
        }
        if (m_loaded.contains(name)) {
            fail(NotOurBackupText + QStringLiteral("(数据表 %1 的数据重复)").arg(table->name));
            return;
        }
        // Exactly the table's columns, each once; the table's own names in the order of the data.
        SchemaTable lower{table->name, {}};
        for (const QString &c : table->columns)
            lower.columns << c.toLower();
        QStringList names;
        static const QRegularExpression ident(Ident);
        for (auto it = ident.globalMatch(m.captured(2)); it.hasNext();)
            names << unquote(it.next().captured(0));
        QString diff = columnDifference(lower, names, Qt::CaseSensitive);
        if (diff.isEmpty() && names.size() != lower.columns.size())
            diff = QStringLiteral("(数据表 %1 的列重复)").arg(table->name);
        if (!diff.isEmpty()) {
            fail(NotOurBackupText + diff);
            return;
        }
        QStringList columns;
        for (const QString &c : std::as_const(names))
            columns << table->columns[lower.columns.indexOf(c)];
        m_loaded << name;
        m_table = table;
        m_fields = columns.size();
        if (m_sink)
            fail(m_sink->beginTable(*table, columns));
        return;
    }

    // The key counter of an identity column: its name is table_column_seq.
    m = match(QStringLiteral("SELECT pg_catalog\\.setval\\('public\\.([a-z0-9_]+)', (\\d{1,18}), (true|false)\\);"));
    if (m.hasMatch()) {
        for (const SchemaTable &t : Tfm_DM::schemaTables())
            for (const QString &c : t.columns)
                if (m.captured(1) == t.name.toLower() + QLatin1Char('_') + c.toLower() + QStringLiteral("_seq")) {
                    if (m_sink)
                        fail(m_sink->setCounter(t, c, m.captured(2).toLongLong(), m.captured(3) == QLatin1String("true")));
                    return;
                }
        fail(NotOurBackupText + QStringLiteral("(多余的序列 %1)").arg(m.captured(1).left(60)));
        return;
    }
    fail(NotOurBackupText + QStringLiteral("(含有不允许的语句: %1)").arg(text.left(120)));
}

QString PgScriptCheck::finish()
{
    if (!failed() && (!m_lines.isEmpty() || m_table))
        fail(NotOurBackupText + QStringLiteral("(内容不完整)"));
    if (failed())
        return m_error;
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        if (!m_loaded.contains(t.name.toLower()))
            return NotOurBackupText + QStringLiteral("(缺少数据表 %1)").arg(t.name);
    return versionDifference(m_version.size() == 1 ? m_version.first() : QString());
}

}
