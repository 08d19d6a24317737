#include "SqliteSchemaCheck.h"

#include "Backup.h"

#include <sqlite3.h>

namespace Backup {

QSet<QString> ourTables()
{
    QSet<QString> names;
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        names << t.name.toLower();
    return names;
}

SqliteHandle::~SqliteHandle()
{
    // sqlite3_close_v2 ignores a null handle, so a handle that never opened is closed without
    // effect.
    sqlite3_close_v2(db);
}

QString SqliteHandle::error() const
{
    return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory");
}

QList<QStringList> sqliteRows(sqlite3 *db, const char *sql, const QString &arg, bool *ok)
{
    QList<QStringList> rows;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    // Only parameter 1 is bound. SQLITE_TRANSIENT makes SQLite copy the bytes, which is needed
    // because a is destroyed when this block ends.
    if (rc == SQLITE_OK && sqlite3_bind_parameter_count(st) > 0) {
        const QByteArray a = arg.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
    }
    const bool prepared = rc == SQLITE_OK;
    // rc keeps the last result, so ok is true only when stepping reached SQLITE_DONE; a failed
    // prepare or step gives false with the rows read so far.
    while (prepared && (rc = sqlite3_step(st)) == SQLITE_ROW) {
        QStringList row;
        for (int i = 0; i < sqlite3_column_count(st); ++i)
            row << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, i)));
        rows << row;
    }
    sqlite3_finalize(st);
    if (ok)
        *ok = rc == SQLITE_DONE;
    return rows;
}

QString sqliteTextOf(sqlite3 *db, const char *sql)
{
    const QList<QStringList> rows = sqliteRows(db, sql);
    return rows.isEmpty() || rows.first().isEmpty() ? QString() : rows.first().first();
}

namespace {
// How SQLite sees one table: each column with its declared type, key, collation, NOT NULL and
// default, in the table's order; its indexes and key, unique and foreign-key constraints; and its
// CREATE statement in one letter case and spacing (which also holds CHECK constraints).
struct TableShape
{
    QStringList columns;
    QStringList constraints;
    QString sql;
};

// SQL text in lower case with single blanks, and none beside brackets and commas; quoted texts kept.
QString normalisedSql(const QString &sql)
{
    QString out;
    QChar quote;
    bool blank = false;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            out += c;
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c.isSpace()) {
            blank = true;
            continue;
        }
        // A pending blank is written only between two words: "CREATE TABLE t ( a INT , b )"
        // becomes "create table t(a int,b)".
        if (blank && !out.isEmpty() && !QStringLiteral("(),").contains(c) && !QStringLiteral("(,").contains(out.back()))
            out += QLatin1Char(' ');
        blank = false;
        // Only single quotes open a literal, which keeps its case; a doubled '' closes it and at
        // once reopens it. Double-quoted names are lowered like the rest.
        if (c == QLatin1Char('\''))
            quote = c;
        out += c.toLower();
    }
    return out;
}

TableShape sqliteShape(sqlite3 *db, const QString &table)
{
    TableShape shape;
    const QByteArray tableName = table.toUtf8();
    // table_xinfo also lists hidden and generated columns; ORDER BY cid keeps the table's column
    // order, which shapeDifference compares position by position.
    for (const QStringList &c : sqliteRows(db, "SELECT name, type, \"notnull\", dflt_value, pk, hidden "
                                               "FROM pragma_table_xinfo(?) ORDER BY cid", table)) {
        const char *collation = nullptr;
        int autoincrement = 0;
        sqlite3_table_column_metadata(db, "main", tableName.constData(), c.value(0).toUtf8().constData(), nullptr,
                                      &collation, nullptr, nullptr, &autoincrement);
        // Each column becomes one text in a fixed order, whatever the CREATE wrote: name,
        // upper-case type, PRIMARY KEY, AUTOINCREMENT, COLLATE, NOT NULL, DEFAULT, GENERATED, e.g.
        // "Code TEXT COLLATE NOCASE NOT NULL".
        QString d = c.value(0) + QLatin1Char(' ') + c.value(1).toUpper();
        if (c.value(4) != QLatin1String("0"))
            d += QStringLiteral(" PRIMARY KEY");
        if (autoincrement)
            d += QStringLiteral(" AUTOINCREMENT");
        if (collation && qstricmp(collation, "BINARY") != 0)
            d += QStringLiteral(" COLLATE ") + QString::fromUtf8(collation).toUpper();
        if (c.value(2) != QLatin1String("0"))
            d += QStringLiteral(" NOT NULL");
        if (!c.value(3).isEmpty())
            d += QStringLiteral(" DEFAULT ") + c.value(3);
        if (c.value(5) != QLatin1String("0"))
            d += QStringLiteral(" GENERATED");
        shape.columns << d;
    }
    // origin tells how the index arose: "pk" a primary key, "u" a UNIQUE constraint, anything else
    // an index made by name, whose name then counts too.
    for (const QStringList &i : sqliteRows(db, "SELECT name, \"unique\", origin, partial FROM pragma_index_list(?)", table)) {
        QStringList keys;
        // key = 1 leaves out the rowid SQLite appends to every index; an expression column has no
        // name and gets a placeholder.
        for (const QStringList &k : sqliteRows(db, "SELECT name, coll, \"desc\" FROM pragma_index_xinfo(?) "
                                                   "WHERE key = 1 ORDER BY seqno", i.value(0))) {
            QString key = k.value(0).isEmpty() ? QStringLiteral("<表达式>") : k.value(0);
            if (k.value(1).compare(QLatin1String("BINARY"), Qt::CaseInsensitive) != 0)
                key += QStringLiteral(" COLLATE ") + k.value(1).toUpper();
            if (k.value(2) != QLatin1String("0"))
                key += QStringLiteral(" DESC");
            keys << key;
        }
        // A partial index keeps only the mark " WHERE ...", so only the fact that it has a
        // condition is compared, not the condition itself.
        const QString on = QLatin1Char('(') + keys.join(QStringLiteral(", ")) + QLatin1Char(')')
            + (i.value(3) != QLatin1String("0") ? QStringLiteral(" WHERE ...") : QString());
        if (i.value(2) == QLatin1String("pk"))
            shape.constraints << QStringLiteral("PRIMARY KEY ") + on;
        else if (i.value(2) == QLatin1String("u"))
            shape.constraints << QStringLiteral("UNIQUE ") + on;
        else
            shape.constraints << (i.value(1) != QLatin1String("0") ? QStringLiteral("UNIQUE INDEX ") : QStringLiteral("INDEX "))
                    + i.value(0) + QLatin1Char(' ') + on;
    }
    for (const QStringList &f : sqliteRows(db, "SELECT \"from\", \"table\", \"to\" FROM pragma_foreign_key_list(?)", table))
        shape.constraints << QStringLiteral("FOREIGN KEY (%1) REFERENCES %2 (%3)").arg(f.value(0), f.value(1), f.value(2));
    shape.constraints.sort(Qt::CaseInsensitive);
    const QList<QStringList> sql = sqliteRows(db, "SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE", table);
    shape.sql = normalisedSql(sql.value(0).value(0));
    return shape;
}

// Why the table Have is not the program's table Want; empty when it is. Names compare case-blind.
QString shapeDifference(const QString &table, const TableShape &want, const TableShape &have)
{
    // Columns are compared pairwise over the shorter list. A differing name means another order;
    // the same name means the rest of the description differs, reported as have against want, e.g.
    // TEXT against TEXT COLLATE NOCASE.
    for (int i = 0; i < want.columns.size() && i < have.columns.size(); ++i) {
        if (want.columns[i].compare(have.columns[i], Qt::CaseInsensitive) == 0)
            continue;
        const QString name = want.columns[i].section(QLatin1Char(' '), 0, 0);
        if (name.compare(have.columns[i].section(QLatin1Char(' '), 0, 0), Qt::CaseInsensitive) != 0)
            return QStringLiteral("(数据表 %1 的列的顺序与本软件的不同)").arg(table);
        return QStringLiteral("(数据表 %1 的列 %2 是 %3, 应为 %4)")
            .arg(table, name, have.columns[i].section(QLatin1Char(' '), 1), want.columns[i].section(QLatin1Char(' '), 1));
    }
    // Any constraint or index that the backup has beyond the reference refuses it.
    for (const QString &c : have.constraints)
        if (!want.constraints.contains(c, Qt::CaseInsensitive))
            return QStringLiteral("(数据表 %1 有多余的索引或约束: %2)").arg(table, c);
    // A plain index that joined the schema after the backup was made is missing from it; the
    // program makes it when it opens the restored database.
    for (const QString &c : want.constraints)
        if (!have.constraints.contains(c, Qt::CaseInsensitive) && !c.startsWith(QLatin1String("INDEX ")))
            return QStringLiteral("(数据表 %1 缺少索引或约束: %2)").arg(table, c);
    // The CREATE texts compare with letter case, so this also catches a CHECK, or a quoted default
    // that differs only in case.
    if (want.sql != have.sql)
        return QStringLiteral("(数据表 %1 的定义与本软件的不同)").arg(table);
    return QString();
}
} // namespace

QString checkSqliteSchema(sqlite3 *db)
{
    const QSet<QString> ours = ourTables();
    bool ok = false;
    const QList<QStringList> objects = sqliteRows(db, "SELECT type, name, tbl_name FROM sqlite_master", {}, &ok);
    if (!ok)
        return QString::fromUtf8(sqlite3_errmsg(db));
    for (const QStringList &o : objects) {
        const QString type = o.value(0), name = o.value(1), table = o.value(2).toLower();
        // Tables named sqlite_... are SQLite's own, such as the sqlite_sequence that AUTOINCREMENT
        // makes, and pass.
        if (type == QLatin1String("table")) {
            if (!ours.contains(name.toLower()) && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                return NotOurBackupText + QStringLiteral("(多余的数据表 %1)").arg(name);
        } else if (type == QLatin1String("index")) {
            if (!ours.contains(table))
                return NotOurBackupText + QStringLiteral("(多余的索引 %1)").arg(name);
        } else {
            return NotOurBackupText + QStringLiteral("(含有不允许的对象 %1 %2)").arg(type, name);
        }
    }
    SqliteHandle reference;
    // The reference is built afresh on each call; sqlite3_exec runs the whole multi-statement
    // script.
    if (sqlite3_open_v2(":memory:", &reference.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK
        || sqlite3_exec(reference.db, Tfm_DM::schemaScript(DbDriver::SQLite).toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK)
        return reference.error();
    for (const SchemaTable &t : Tfm_DM::schemaTables()) {
        const QList<QStringList> cols = sqliteRows(db, "SELECT name FROM pragma_table_info(?)", t.name, &ok);
        if (!ok)
            return QString::fromUtf8(sqlite3_errmsg(db));
        if (cols.isEmpty())
            return NotOurBackupText + QStringLiteral("(缺少数据表 %1)").arg(t.name);
        QStringList have;
        for (const QStringList &c : cols)
            have << c.value(0);
        QString diff = columnDifference(t, have);
        if (diff.isEmpty())
            diff = shapeDifference(t.name, sqliteShape(reference.db, t.name), sqliteShape(db, t.name));
        if (!diff.isEmpty())
            return NotOurBackupText + diff;
    }
    const QList<QStringList> version = sqliteRows(db, "SELECT Version FROM tSchemaVersion", {}, &ok);
    if (!ok)
        return QString::fromUtf8(sqlite3_errmsg(db));
    // tSchemaVersion must hold exactly one row; none or several hand a null text to
    // versionDifference.
    return versionDifference(version.size() == 1 ? version.first().value(0) : QString());
}

} // namespace Backup
