#include "Backup.h"

#include "AppPaths.h"
#include "Global.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace Backup {

const QString OverwriteQuestion = QStringLiteral("备份文件已存在,请确认是否覆盖");
const QString BackupDoneText = QStringLiteral("备份成功");
const QString BackupFailedText = QStringLiteral("对不起,备份失败!");
const QString RestoreQuestion = QStringLiteral("请确认是否恢复数据");
const QString RestoreDoneText = QStringLiteral("恢复成功,请重新运行软件!");
const QString RestoreFailedText = QStringLiteral("对不起,恢复失败!");
const QString MasterFailedText = QStringLiteral("对不起,连接Master数据库失败!");
const QString EndSessionsFailedText = QStringLiteral("对不起,结束SQL进程失败!");

namespace {
const QString TwoBreaks = QStringLiteral("\r\r");
const QString OneBreak = QStringLiteral("\r");

// Runs a client tool without a shell; stdin is empty so that it can never wait on a prompt.
// Returns the exit code, -1 when it could not start or crashed.
int runTool(const ToolCall &call, QString &output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setProcessEnvironment(call.env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(call.program, call.args, QIODevice::ReadOnly);
    if (!p.waitForStarted(30000)) {
        output = QStringLiteral("无法运行 %1: %2").arg(call.program, p.errorString());
        return -1;
    }
    p.waitForFinished(-1); // a large database takes as long as it takes
    output = QString::fromLocal8Bit(p.readAll()).trimmed();
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

QProcessEnvironment toolEnvironment(const ConnectParams &p)
{
    // The same server, user and database as our own connection; what we leave empty the tool takes
    // from the inherited environment, as libpq does for us.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (!p.host.isEmpty())
        env.insert(QStringLiteral("PGHOST"), p.host);
    if (p.port > 0)
        env.insert(QStringLiteral("PGPORT"), QString::number(p.port));
    if (!p.user.isEmpty())
        env.insert(QStringLiteral("PGUSER"), p.user);
    if (!p.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), p.password);
    env.insert(QStringLiteral("PGDATABASE"), p.database);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("5"));
    return env;
}

// The database as one argument of its own. The name passed SqlDialect::isDatabaseName: no '=', no
// "://" and no leading '-', so the tool takes it as a plain name, never as connection options.
QString dbnameArg(const ConnectParams &p)
{
    return QStringLiteral("--dbname=") + p.database;
}

int serverMajorVersion()
{
    const DbResult r = fm_DM->query(QStringLiteral("SHOW server_version_num"));
    return r.ok && !r.isEmpty() ? int(r.integer(0, r.columns.value(0)) / 10000) : 0;
}

// A hidden name beside Target for the file being written.
QString partFileFor(const QString &target)
{
    const QFileInfo fi(target);
    return fi.absoluteDir().filePath(QStringLiteral(".") + fi.fileName() + QStringLiteral(".part-")
                                     + QUuid::createUuid().toString(QUuid::Id128).left(12));
}

// Puts a complete file in place: on disk first, then renamed over Target in one step.
bool putInPlace(const QString &part, const QString &target, QString *error)
{
    const QByteArray partName = QFile::encodeName(part);
    const int fd = ::open(partName.constData(), O_RDONLY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
    if (std::rename(partName.constData(), QFile::encodeName(target).constData()) != 0) {
        *error = QStringLiteral("无法写入文件 %1").arg(target);
        QFile::remove(part);
        return false;
    }
    return true;
}

// Runs the text replay of an archive and checks every line it writes as it comes.
QString checkPgScript(const ToolCall &call)
{
    QProcess p;
    p.setProcessEnvironment(call.env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(call.program, call.args, QIODevice::ReadOnly);
    if (!p.waitForStarted(30000))
        return QStringLiteral("无法运行 %1: %2").arg(call.program, p.errorString());
    PgScriptCheck check;
    QByteArray pending;
    auto take = [&](bool all) {
        pending += p.readAllStandardOutput();
        int at;
        while ((at = pending.indexOf('\n')) >= 0) {
            check.feed(QString::fromUtf8(pending.constData(), at));
            pending.remove(0, at + 1);
        }
        if (all && !pending.isEmpty()) {
            check.feed(QString::fromUtf8(pending));
            pending.clear();
        }
    };
    while (p.state() != QProcess::NotRunning) {
        p.waitForReadyRead(1000);
        take(false);
    }
    take(true);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return err.isEmpty() ? QStringLiteral("pg_restore 失败") : err;
    }
    return check.finish();
}

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
}

QString defaultFolder()
{
    return AppPaths::subDir(QStringLiteral("Back"));
}

QString defaultFileName(const QString &dbName, const QDateTime &when)
{
    return QStringLiteral("QX_") + dbName.trimmed() + QStringLiteral("_")
        + when.toString(QStringLiteral("yyMMddhhmmsszzz")) + QStringLiteral(".BAK");
}

QString findPgTool(const QString &name, int serverMajor)
{
    // A dump tool refuses a server newer than itself; the server's own version fits best.
    QList<int> versions;
    const QStringList dirs = QDir(QStringLiteral("/usr/lib/postgresql")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &d : dirs) {
        bool ok = false;
        const int v = d.toInt(&ok);
        if (ok && v >= serverMajor)
            versions << v;
    }
    std::sort(versions.begin(), versions.end());
    for (int v : std::as_const(versions)) {
        const QString path = QStringLiteral("/usr/lib/postgresql/%1/bin/%2").arg(v).arg(name);
        if (QFileInfo(path).isExecutable())
            return path;
    }
    return QStandardPaths::findExecutable(name);
}

ToolCall pgDumpCall(const QString &tool, const ConnectParams &params, const QString &file)
{
    return {tool,
            {QStringLiteral("--format=custom"), QStringLiteral("--no-password"), dbnameArg(params),
             QStringLiteral("--file=") + QFileInfo(file).absoluteFilePath()},
            toolEnvironment(params)};
}

ToolCall pgListCall(const QString &tool, const ConnectParams &params, const QString &file)
{
    return {tool, {QStringLiteral("--list"), QStringLiteral("--"), QFileInfo(file).absoluteFilePath()},
            toolEnvironment(params)};
}

ToolCall pgRestoreCall(const QString &tool, const ConnectParams &params, const QString &file, const QString &useList)
{
    // All or nothing: the first error rolls every change back. --clean replaces the objects of the
    // archive in the existing database; --no-owner lets any owner of the database run it; only the
    // checked entries of --use-list are replayed.
    return {tool,
            {QStringLiteral("--no-password"), QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
             QStringLiteral("--if-exists"), QStringLiteral("--no-owner"), QStringLiteral("--use-list=") + useList,
             dbnameArg(params), QStringLiteral("--"), QFileInfo(file).absoluteFilePath()},
            toolEnvironment(params)};
}

ToolCall pgScriptCall(const QString &tool, const ConnectParams &params, const QString &file, const QString &useList)
{
    return {tool,
            {QStringLiteral("--no-password"), QStringLiteral("--clean"), QStringLiteral("--if-exists"),
             QStringLiteral("--no-owner"), QStringLiteral("--use-list=") + useList, QStringLiteral("--file=-"), QStringLiteral("--"),
             QFileInfo(file).absoluteFilePath()},
            toolEnvironment(params)};
}

namespace {
const QString NotOurs = QStringLiteral("文件不是本软件的数据库备份");

// Our table names in lower case, as the server spells them (unquoted names fold to lower case).
QSet<QString> ourTables()
{
    QSet<QString> names;
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        names << t.name.toLower();
    return names;
}

// An identifier as pg_restore writes it: bare lower case, or in double quotes with "" for ".
const QString Ident = QStringLiteral("(?:[a-z_][a-z0-9_$]*|\"(?:[^\"]|\"\")+\")");

QString unquote(const QString &ident)
{
    if (ident.startsWith(QLatin1Char('"')))
        return ident.mid(1, ident.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
    return ident;
}

// Why a restored table's columns are not the table's (missing or extra column); empty when they are.
QString columnDifference(const SchemaTable &table, const QStringList &columns,
                         Qt::CaseSensitivity cs = Qt::CaseInsensitive)
{
    for (const QString &c : table.columns)
        if (!columns.contains(c, cs))
            return QStringLiteral("(数据表 %1 缺少列 %2)").arg(table.name, c);
    for (const QString &c : columns)
        if (!table.columns.contains(c, cs))
            return QStringLiteral("(数据表 %1 有多余的列 %2)").arg(table.name, c);
    return QString();
}

// Why a backup with that stored schema version cannot be restored; empty when it can.
QString versionDifference(const QString &version)
{
    if (version.trimmed() == QString::number(Tfm_DM::schemaVersion()))
        return QString();
    return QStringLiteral("备份文件的数据库版本(%1)与本软件的数据库版本(%2)不同,不能恢复")
        .arg(version.trimmed().isEmpty() ? QStringLiteral("无") : version.trimmed().left(20))
        .arg(Tfm_DM::schemaVersion());
}

// One raw SQLite connection, closed when it goes out of scope.
struct SqliteHandle
{
    sqlite3 *db = nullptr;
    ~SqliteHandle() { sqlite3_close_v2(db); }
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};

// The rows of one statement with at most one bound text, each row's columns as texts.
QList<QStringList> sqliteRows(sqlite3 *db, const char *sql, const QString &arg = QString(), bool *ok = nullptr)
{
    QList<QStringList> rows;
    sqlite3_stmt *st = nullptr;
    int rc = sqlite3_prepare_v2(db, sql, -1, &st, nullptr);
    if (rc == SQLITE_OK && sqlite3_bind_parameter_count(st) > 0) {
        const QByteArray a = arg.toUtf8();
        sqlite3_bind_text(st, 1, a.constData(), a.size(), SQLITE_TRANSIENT);
    }
    const bool prepared = rc == SQLITE_OK;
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

// What keeps the file in Db from being restored as this program's database; empty when nothing.
QString checkSqliteSchema(sqlite3 *db)
{
    const QSet<QString> ours = ourTables();
    bool ok = false;
    const QList<QStringList> objects = sqliteRows(db, "SELECT type, name, tbl_name FROM sqlite_master", {}, &ok);
    if (!ok)
        return QString::fromUtf8(sqlite3_errmsg(db));
    for (const QStringList &o : objects) {
        const QString type = o.value(0), name = o.value(1), table = o.value(2).toLower();
        if (type == QLatin1String("table")) {
            if (!ours.contains(name.toLower()) && !name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
                return NotOurs + QStringLiteral("(多余的数据表 %1)").arg(name);
        } else if (type == QLatin1String("index")) {
            if (!ours.contains(table))
                return NotOurs + QStringLiteral("(多余的索引 %1)").arg(name);
        } else {
            return NotOurs + QStringLiteral("(含有不允许的对象 %1 %2)").arg(type, name);
        }
    }
    for (const SchemaTable &t : Tfm_DM::schemaTables()) {
        const QList<QStringList> cols = sqliteRows(db, "SELECT name FROM pragma_table_info(?)", t.name, &ok);
        if (!ok)
            return QString::fromUtf8(sqlite3_errmsg(db));
        if (cols.isEmpty())
            return NotOurs + QStringLiteral("(缺少数据表 %1)").arg(t.name);
        QStringList have;
        for (const QStringList &c : cols)
            have << c.value(0);
        const QString diff = columnDifference(t, have);
        if (!diff.isEmpty())
            return NotOurs + diff;
    }
    const QList<QStringList> version = sqliteRows(db, "SELECT Version FROM tSchemaVersion", {}, &ok);
    if (!ok)
        return QString::fromUtf8(sqlite3_errmsg(db));
    return versionDifference(version.size() == 1 ? version.first().value(0) : QString());
}

// Copies the database in Source over the database file Target with SQLite's online backup API,
// which holds Target's write lock for the whole copy; Target's old content stays in its rollback
// journal until the copy has committed. Source is opened read-only and must pass the integrity
// check, hold exactly the program's tables and columns, no views or triggers, and the program's
// schema version. A refused or failed copy leaves Target as it was.
bool sqliteRestore(const QString &Source, const QString &Target, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!QFileInfo(Source).isFile())
        return fail(QStringLiteral("文件不存在: %1").arg(Source));
    if (!QFileInfo(Target).isFile())
        return fail(QStringLiteral("数据库文件不存在: %1").arg(Target));

    SqliteHandle src;
    if (sqlite3_open_v2(QFile::encodeName(Source).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(src.error());
    sqlite3_busy_timeout(src.db, 5000);

    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(src.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return fail(src.error());
    QStringList answers;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        answers << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return fail(src.error());
    if (answers != QStringList{QStringLiteral("ok")})
        return fail(QStringLiteral("文件已损坏:\r") + answers.mid(0, 5).join(QLatin1Char('\r')));

    // A file cut short still passes the check: its missing tail reads as zeros.
    auto pragma = [&src](const char *sql) {
        sqlite3_stmt *q = nullptr;
        qint64 n = -1;
        if (sqlite3_prepare_v2(src.db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return n;
    };
    const qint64 pageSize = pragma("PRAGMA page_size");
    const qint64 pages = pragma("PRAGMA page_count");
    const qint64 fileSize = QFileInfo(Source).size();
    if (pageSize <= 0 || pages < 0 || fileSize % pageSize != 0
        || (fileSize < pages * pageSize && !QFileInfo::exists(Source + QStringLiteral("-wal"))))
        return fail(QStringLiteral("文件不完整"));

    // A sound SQLite file of some other program, or of another version of this one, must not
    // replace ours: exactly our tables with exactly their columns, nothing that runs code of its own.
    const QString schemaError = checkSqliteSchema(src.db);
    if (!schemaError.isEmpty())
        return fail(schemaError);

    SqliteHandle dst;
    if (sqlite3_open_v2(QFile::encodeName(Target).constData(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(dst.error());
    sqlite3_busy_timeout(dst.db, 5000);
    // A WAL database cannot take pages of another size; in rollback mode the copy takes the source's
    // page size, and the old content stays in the journal until the copy has committed. The switch
    // needs the only connection to the file.
    bool switched = false;
    const QList<QStringList> mode = sqliteRows(dst.db, "PRAGMA journal_mode=DELETE", {}, &switched);
    if (!switched || mode.value(0).value(0).compare(QLatin1String("delete"), Qt::CaseInsensitive) != 0)
        return fail(QStringLiteral("数据库正被其他程序使用,不能恢复: ") + dst.error() + mode.value(0).value(0));
    sqlite3_backup *copy = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!copy)
        return fail(dst.error());
    rc = sqlite3_backup_step(copy, -1); // all pages in one step, under one write lock
    const int finished = sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));
    if (finished != SQLITE_OK)
        return fail(dst.error());
    sqliteTextOf(dst.db, "PRAGMA journal_mode=WAL");
    return true;
}
}

QString checkPgListing(const QString &listing, QString *useList)
{
    static const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ (.*)$"));
    static const QRegularExpression allowed(
        QStringLiteral("^(TABLE DATA|SEQUENCE SET|SEQUENCE OWNED BY|TABLE|SEQUENCE|INDEX|CONSTRAINT|DEFAULT) public (\\S+)"));
    static const QRegularExpression citext(QStringLiteral("^(EXTENSION - citext|COMMENT - EXTENSION citext)\\s*$"));
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QSet<QString> ours = ourTables();
    QStringList keep;
    for (const QString &line : listing.split(breaks)) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char(';')))
            continue;
        const QRegularExpressionMatch e = entry.match(line);
        if (!e.hasMatch())
            return NotOurs + QStringLiteral("(无法识别的内容: %1)").arg(line.left(100));
        const QString what = e.captured(1);
        if (citext.match(what).hasMatch())
            continue; // installed with the database, never replayed
        const QRegularExpressionMatch a = allowed.match(what);
        if (!a.hasMatch())
            return NotOurs + QStringLiteral("(含有不允许的对象: %1)").arg(what.left(100));
        const QString kind = a.captured(1);
        if ((kind == QLatin1String("TABLE") || kind == QLatin1String("TABLE DATA")) && !ours.contains(a.captured(2)))
            return NotOurs + QStringLiteral("(多余的数据表 %1)").arg(a.captured(2));
        keep << line;
    }
    *useList = keep.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return QString();
}

void PgScriptCheck::feed(const QString &rawLine)
{
    if (!m_error.isEmpty())
        return;
    const QString line = rawLine.endsWith(QLatin1Char('\r')) ? rawLine.chopped(1) : rawLine;
    if (!m_copyTable.isEmpty()) {
        if (line == QLatin1String("\\."))
            m_copyTable.clear();
        else if (m_copyTable == QLatin1String("tschemaversion"))
            m_version << line;
        return;
    }
    if (m_lines.isEmpty()) {
        // Comments, blank lines and the text output's own \restrict guard lines run nothing.
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1String("--"))
            || line.startsWith(QLatin1String("\\restrict ")) || line.startsWith(QLatin1String("\\unrestrict ")))
            return;
    }
    m_lines << line;
    if (line.endsWith(QLatin1Char(';')))
        statement();
}

void PgScriptCheck::statement()
{
    const QStringList lines = m_lines;
    m_lines.clear();
    QString text = lines.join(QLatin1Char(' ')).simplified();
    text.replace(QStringLiteral("( "), QStringLiteral("(")).replace(QStringLiteral(" )"), QStringLiteral(")"));
    const QSet<QString> ours = ourTables();
    const QString T = QStringLiteral("public\\.(") + Ident + QStringLiteral(")");
    const QString N = Ident;
    const QString Cols = QStringLiteral("\\(") + Ident + QStringLiteral("(?:, ") + Ident + QStringLiteral(")*\\)");
    auto match = [&text](const QString &re) {
        return QRegularExpression(QStringLiteral("^") + re + QStringLiteral("$")).match(text);
    };
    auto ourTable = [&](const QRegularExpressionMatch &m) {
        if (!m.hasMatch())
            return false;
        if (!ours.contains(unquote(m.captured(1)))) {
            m_error = NotOurs + QStringLiteral("(多余的数据表 %1)").arg(unquote(m.captured(1)).left(60));
            return false;
        }
        return true;
    };
    auto refuse = [&] { m_error = NotOurs + QStringLiteral("(含有不允许的语句: %1)").arg(text.left(120)); };

    if (match(QStringLiteral("SET (statement_timeout|lock_timeout|idle_in_transaction_session_timeout|transaction_timeout|"
                             "client_encoding|standard_conforming_strings|check_function_bodies|xmloption|"
                             "client_min_messages|row_security|default_tablespace|default_table_access_method) = "
                             "'?[A-Za-z0-9_]*'?;")).hasMatch()
        || text == QLatin1String("SELECT pg_catalog.set_config('search_path', '', false);"))
        return;

    QRegularExpressionMatch m = match(QStringLiteral("CREATE TABLE ") + T + QStringLiteral(" \\((.*)\\);"));
    if (m.hasMatch()) {
        if (!ourTable(m))
            return;
        const QString table = unquote(m.captured(1));
        // The name alone on the first line and the close alone on the last: every column line is
        // checked on its own.
        if (lines.first() != QStringLiteral("CREATE TABLE public.%1 (").arg(m.captured(1)) || lines.last() != QLatin1String(");")) {
            m_error = NotOurs + QStringLiteral("(数据表 %1 含有不允许的定义: %2)").arg(table, lines.first().left(100));
            return;
        }
        // One column a line: a name, one of the types of the program's schema, at most DEFAULT 0 and
        // NOT NULL. Anything else (CHECK, other defaults, generated columns) is not ours.
        static const QRegularExpression column(
            QStringLiteral("^    (") + Ident
            + QStringLiteral(") (bigint|integer|smallint|public\\.citext|numeric\\(18,[24]\\)|"
                             "timestamp\\(3\\) without time zone|bytea)( DEFAULT 0)?( NOT NULL)?,?$"));
        QStringList cols;
        for (int i = 1; i + 1 < lines.size(); ++i) {
            const QRegularExpressionMatch c = column.match(lines[i]);
            if (!c.hasMatch()) {
                m_error = NotOurs + QStringLiteral("(数据表 %1 含有不允许的定义: %2)").arg(table, lines[i].trimmed().left(100));
                return;
            }
            cols << unquote(c.captured(1));
        }
        for (const SchemaTable &t : Tfm_DM::schemaTables()) {
            if (t.name.toLower() != table)
                continue;
            SchemaTable lower{t.name, {}};
            for (const QString &c : t.columns)
                lower.columns << c.toLower();
            const QString diff = columnDifference(lower, cols, Qt::CaseSensitive);
            if (!diff.isEmpty()) {
                m_error = NotOurs + diff;
                return;
            }
        }
        m_tables << table;
        return;
    }
    m = match(QStringLiteral("COPY ") + T + QStringLiteral(" ") + Cols + QStringLiteral(" FROM stdin;"));
    if (m.hasMatch()) {
        if (ourTable(m))
            m_copyTable = unquote(m.captured(1));
        return;
    }
    for (const QString &re :
         {QStringLiteral("ALTER TABLE ") + T + QStringLiteral(" ALTER COLUMN ") + N
              + QStringLiteral(" ADD GENERATED BY DEFAULT AS IDENTITY \\(SEQUENCE NAME public\\.") + N
              + QStringLiteral("( START WITH \\d+)?( INCREMENT BY \\d+)?( NO MINVALUE)?( NO MAXVALUE)?( CACHE \\d+)?\\);"),
          QStringLiteral("ALTER TABLE ONLY ") + T + QStringLiteral(" ADD CONSTRAINT ") + N
              + QStringLiteral(" (PRIMARY KEY|UNIQUE) ") + Cols + QStringLiteral(";"),
          QStringLiteral("CREATE (?:UNIQUE )?INDEX ") + N + QStringLiteral(" ON ") + T + QStringLiteral(" USING btree ")
              + Cols + QStringLiteral(";"),
          QStringLiteral("ALTER TABLE IF EXISTS ONLY ") + T + QStringLiteral(" DROP CONSTRAINT IF EXISTS ") + N
              + QStringLiteral(";"),
          QStringLiteral("DROP TABLE IF EXISTS ") + T + QStringLiteral(";")}) {
        m = match(re);
        if (m.hasMatch()) {
            ourTable(m);
            return;
        }
    }
    if (match(QStringLiteral("DROP (INDEX|SEQUENCE) IF EXISTS public\\.") + N + QStringLiteral(";")).hasMatch()
        || match(QStringLiteral("SELECT pg_catalog\\.setval\\('public\\.[a-z0-9_]+', \\d+, (true|false)\\);")).hasMatch())
        return;
    refuse();
}

QString PgScriptCheck::finish()
{
    if (m_error.isEmpty() && (!m_lines.isEmpty() || !m_copyTable.isEmpty()))
        m_error = NotOurs + QStringLiteral("(内容不完整)");
    if (!m_error.isEmpty())
        return m_error;
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        if (!m_tables.contains(t.name.toLower()))
            return NotOurs + QStringLiteral("(缺少数据表 %1)").arg(t.name);
    return versionDifference(m_version.size() == 1 ? m_version.first() : QString());
}

bool backupDatabase(const QString &File, QString *error)
{
    QString err;
    auto fail = [&](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    if (!fm_DM || !fm_DM->isOpen())
        return fail(DbNotConnectedText);
    const ConnectParams p = fm_DM->params();
    if (!SqlDialect::isDatabaseName(p.database))
        return fail(QStringLiteral("数据库名\"%1\"无效").arg(p.database));
    const QString target = QFileInfo(File.trimmed()).absoluteFilePath();
    if (QFileInfo(target).isDir())
        return fail(QStringLiteral("%1 是文件夹").arg(target));
    const QString part = partFileFor(target);
    // Owner-only from the first byte on; both VACUUM INTO and pg_dump write into an empty file.
    if (!AppPaths::createPrivateFile(part, &err))
        return fail(err);

    if (p.driver == DbDriver::SQLite) {
        // Renaming over the open database file would cut the connection off from its own data.
        const QString dbFile = p.sqliteFile();
        if (sameFile(target, dbFile) || sameFile(target, dbFile + QStringLiteral("-wal"))
            || sameFile(target, dbFile + QStringLiteral("-shm"))) {
            QFile::remove(part);
            return fail(QStringLiteral("备份文件不能是数据库文件本身"));
        }
        if (!fm_DM->exec(QStringLiteral("VACUUM INTO ?"), {part}, &err)) {
            QFile::remove(part);
            return fail(err);
        }
    } else {
        const QString tool = findPgTool(QStringLiteral("pg_dump"), serverMajorVersion());
        if (tool.isEmpty()) {
            QFile::remove(part);
            return fail(QStringLiteral("找不到 pg_dump"));
        }
        QString output;
        if (runTool(pgDumpCall(tool, p, part), output) != 0) {
            QFile::remove(part);
            return fail(output.isEmpty() ? QStringLiteral("pg_dump 失败") : output);
        }
    }
    if (!putInPlace(part, target, &err))
        return fail(err);
    return true;
}

bool restoreDatabase(const QString &File, QString *message)
{
    auto failed = [message](const QString &text) {
        *message = text;
        return false;
    };
    if (!fm_DM)
        return failed(RestoreFailedText + TwoBreaks + DbNotConnectedText);
    const ConnectParams p = fm_DM->params();
    if (!SqlDialect::isDatabaseName(p.database))
        return failed(RestoreFailedText + TwoBreaks + QStringLiteral("数据库名\"%1\"无效").arg(p.database));
    const QString source = QFileInfo(File.trimmed()).absoluteFilePath();
    QString err;

    if (p.driver == DbDriver::SQLite) {
        // No other session shares the embedded file; our own connection leaves it and the copy
        // takes the write lock.
        fm_DM->close();
        if (!sqliteRestore(source, p.sqliteFile(), &err))
            return failed(RestoreFailedText + TwoBreaks + err);
        *message = RestoreDoneText;
        return true;
    }

    // The archive is checked before anything changes: a file that is not one of our backups
    // neither ends the other workstations' sessions nor touches the database.
    const QString tool = findPgTool(QStringLiteral("pg_restore"), serverMajorVersion());
    if (tool.isEmpty())
        return failed(RestoreFailedText + TwoBreaks + QStringLiteral("找不到 pg_restore"));
    if (!QFileInfo(source).isFile())
        return failed(RestoreFailedText + TwoBreaks + QStringLiteral("文件不存在: %1").arg(source));
    QString output;
    if (runTool(pgListCall(tool, p, source), output) != 0)
        return failed(RestoreFailedText + TwoBreaks + output);
    QString useList;
    QString refusal = checkPgListing(output, &useList);
    if (!refusal.isEmpty())
        return failed(RestoreFailedText + TwoBreaks + refusal);
    QTemporaryFile listFile(QDir::temp().filePath(QStringLiteral("nvkd-restore-XXXXXX.list")));
    if (!listFile.open() || listFile.write(useList.toUtf8()) != useList.toUtf8().size() || !listFile.flush())
        return failed(RestoreFailedText + TwoBreaks + listFile.errorString());
    // What the replay of those entries would run, read as text before anything changes.
    refusal = checkPgScript(pgScriptCall(tool, p, source, listFile.fileName()));
    if (!refusal.isEmpty())
        return failed(RestoreFailedText + TwoBreaks + refusal);

    ConnectParams master = p;
    master.database = QStringLiteral("postgres");
    if (!fm_DM->open(master, &err))
        return failed(MasterFailedText + OneBreak + err);
    if (!fm_DM->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE datname = ? AND pid <> pg_backend_pid()"),
                     {p.database}, &err))
        return failed(EndSessionsFailedText + OneBreak + err);
    if (runTool(pgRestoreCall(tool, p, source, listFile.fileName()), output) != 0)
        return failed(RestoreFailedText + TwoBreaks + (output.isEmpty() ? QStringLiteral("pg_restore 失败") : output));
    *message = RestoreDoneText;
    return true;
}

}
