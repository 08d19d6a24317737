#include "PgScriptCheck.h"

#include "Backup.h"

#include <QRegularExpression>

#include <cctype>
#include <cstring>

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

// A text box takes at most 32767 characters, and so does a worksheet cell that an import reads.
constexpr qsizetype MaxTextChars = 32767;
// The largest file a binary column holds: a report template, which the report reader caps at 4 MB
// (no window writes a product's picture).
constexpr qsizetype MaxFileBytes = 4 * 1024 * 1024;

// The widest a field of that column type is written in COPY text form.
qsizetype fieldWidth(const QString &type)
{
    if (type.startsWith(QLatin1String("citext")))
        return MaxTextChars * 4; // up to three bytes of UTF-8 a character, four for an escaped control
    if (type.startsWith(QLatin1String("bytea")))
        return 3 + 2 * MaxFileBytes; // "\\x" and two hex digits a byte
    if (type.startsWith(QLatin1String("timestamp")))
        return 32;
    return 24; // a whole number or numeric(18,s): sign, digits and point
}
}

qsizetype widestRow(const SchemaTable &table)
{
    qsizetype width = table.types.size();
    for (const QString &type : table.types)
        width += fieldWidth(type);
    return width;
}

qsizetype longestStatement()
{
    static const qsizetype longest = [] {
        qsizetype n = 256; // the session settings and the key counters are short
        for (const SchemaTable &t : Tfm_DM::schemaTables())
            n = qMax(n, QStringLiteral("COPY public.\"%1\" (\"%2\") FROM stdin;")
                            .arg(t.name, t.columns.join(QStringLiteral("\", \"")))
                            .toUtf8()
                            .size());
        return n;
    }();
    return longest;
}

QString fieldDifference(const QByteArray &field, const QString &type)
{
    if (field == "\\N")
        return QString();
    // Only the escapes of COPY's text form. Any other backslash the server would take in its own
    // way: "\\." ends the table's data there, and the rows after it would be lost without a word.
    for (qsizetype i = field.indexOf('\\'); i >= 0; i = field.indexOf('\\', i)) {
        const char c = i + 1 < field.size() ? field.at(i + 1) : '\0';
        if (c && std::strchr("bfnrtv\\", c)) {
            i += 2;
        } else if (c >= '0' && c <= '7') {
            i += 2;
            for (int n = 1; n < 3 && i < field.size() && field.at(i) >= '0' && field.at(i) <= '7'; ++n)
                ++i;
        } else if (c == 'x' && i + 2 < field.size() && std::isxdigit(uchar(field.at(i + 2)))) {
            i += 3;
            if (i < field.size() && std::isxdigit(uchar(field.at(i))))
                ++i;
        } else {
            return QStringLiteral("含有无效的转义符 \\%1").arg(c ? QString::fromUtf8(&c, 1) : QString());
        }
    }
    // A number with more decimals than the column keeps would be rounded on the way in.
    static const QRegularExpression numeric(QStringLiteral("^numeric\\((\\d+),(\\d+)\\)"));
    const QRegularExpressionMatch m = numeric.match(type);
    if (m.hasMatch()) {
        const int precision = m.captured(1).toInt(), scale = m.captured(2).toInt();
        static const QRegularExpression number(QStringLiteral("^-?(\\d+)(?:\\.(\\d+))?$"));
        const QRegularExpressionMatch n = number.match(QString::fromLatin1(field));
        if (!n.hasMatch() || n.captured(1).size() > precision - scale)
            return QStringLiteral("%1 不是本软件能保存的数值").arg(QString::fromUtf8(field.left(40)));
        if (n.captured(2).size() > scale)
            return QStringLiteral("数值 %1 的小数超过 %2 位").arg(QString::fromUtf8(field.left(40))).arg(scale);
    }
    return QString();
}

PgScriptCheck::PgScriptCheck(PgDataSink *sink) : m_sink(sink) {}

void PgScriptCheck::fail(const QString &error)
{
    if (m_error.isEmpty())
        m_error = error;
}

void PgScriptCheck::feedText(const QByteArray &piece)
{
    if (failed())
        return;
    m_pending += piece;
    qsizetype from = 0, at;
    while (!failed() && (at = m_pending.indexOf('\n', from)) >= 0) {
        feed(m_pending.mid(from, at - from));
        from = at + 1;
    }
    m_pending.remove(0, from);
    if (failed())
        m_pending.clear();
    else if (m_table ? m_pending.size() > m_rowLimit : m_statementSize + m_pending.size() > longestStatement()) {
        feed(m_pending); // refused for its length: nothing of it is kept waiting for the rest
        m_pending.clear();
    }
}

void PgScriptCheck::feed(const QByteArray &rawLine)
{
    if (failed())
        return;
    if (m_table) {
        if (rawLine.size() > m_rowLimit) {
            fail(NotOurBackupText + QStringLiteral("(数据表 %1 的数据行超过 %2 字节)").arg(m_table->name).arg(m_rowLimit));
            return;
        }
        dataLine(rawLine);
        return;
    }
    m_statementSize += rawLine.size() + 1;
    if (m_statementSize > longestStatement()) {
        fail(NotOurBackupText + QStringLiteral("(语句超过 %1 字节)").arg(longestStatement()));
        return;
    }
    const QString line = QString::fromUtf8(rawLine.endsWith('\r') ? rawLine.chopped(1) : rawLine);
    if (m_lines.isEmpty()) {
        // Comments, blank lines and the text output's own \restrict guard lines hold nothing.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--"))
            || line.startsWith(QLatin1String("\\restrict ")) || line.startsWith(QLatin1String("\\unrestrict "))) {
            m_statementSize = 0;
            return;
        }
    }
    m_lines << line;
    if (line.endsWith(QLatin1Char(';'))) {
        QString text = m_lines.join(QLatin1Char(' ')).simplified();
        m_lines.clear();
        m_statementSize = 0;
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
    qsizetype from = 0;
    for (int i = 0; i < m_fields; ++i) {
        qsizetype to = line.indexOf('\t', from);
        if (to < 0)
            to = line.size();
        const QString why = fieldDifference(line.mid(from, to - from), m_types.value(i));
        if (!why.isEmpty()) {
            fail(NotOurBackupText + QStringLiteral("(数据表 %1 的列 %2 %3)").arg(m_table->name, m_columns.value(i), why));
            return;
        }
        from = to + 1;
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
        m_columns = columns;
        m_types.clear();
        for (const QString &c : std::as_const(columns))
            m_types << table->types.value(table->columns.indexOf(c));
        m_rowLimit = widestRow(*table);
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
    if (!m_pending.isEmpty()) {
        const QByteArray last = m_pending;
        m_pending.clear();
        feed(last);
    }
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
