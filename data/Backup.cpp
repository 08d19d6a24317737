#include "Backup.h"

#include "AppPaths.h"
#include "ErrorText.h"
#include "Global.h"
#include "LibPq.h"
#include "SqliteSchemaCheck.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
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
#include <vector>

namespace Backup {

const QString OverwriteQuestion = QStringLiteral("备份文件已存在,请确认是否覆盖");
const QString BackupDoneText = QStringLiteral("备份成功");
const QString BackupFailedText = QStringLiteral("对不起,备份失败!");
const QString RestoreQuestion = QStringLiteral("请确认是否恢复数据");
const QString RestoreDoneText = QStringLiteral("恢复成功,请重新运行软件!");
const QString RestoreFailedText = QStringLiteral("对不起,恢复失败!");
const QString MasterFailedText = QStringLiteral("对不起,连接Master数据库失败!");
const QString EndSessionsFailedText = QStringLiteral("对不起,结束SQL进程失败!");
const QString NotOurBackupText = QStringLiteral("文件不是本软件的数据库备份");

QString versionDifference(const QString &version)
{
    if (version.trimmed() == QString::number(Tfm_DM::schemaVersion()))
        return QString();
    return QStringLiteral("备份文件的数据库版本(%1)与本软件的数据库版本(%2)不同,不能恢复")
        .arg(version.trimmed().isEmpty() ? QStringLiteral("无") : version.trimmed().left(20))
        .arg(Tfm_DM::schemaVersion());
}

namespace {
const QString SameFileText = QStringLiteral("备份文件不能是数据库文件本身");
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
    output = ErrorText::ofEngine(QString::fromLocal8Bit(p.readAll()).trimmed());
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

// Runs pg_restore's text output of an archive's data and reads it line by line as it comes, the
// rows going to Sink (none: only checked). Stops at the first refusal or error.
QString replayPgData(const ToolCall &call, PgDataSink *sink)
{
    QProcess p;
    p.setProcessEnvironment(call.env);
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(call.program, call.args, QIODevice::ReadOnly);
    if (!p.waitForStarted(30000))
        return QStringLiteral("无法运行 %1: %2").arg(call.program, p.errorString());
    // Read as it comes: a line longer than any of the program's rows or statements is refused at
    // once, never held whole.
    PgScriptCheck check(sink);
    while (p.state() != QProcess::NotRunning && !check.failed()) {
        p.waitForReadyRead(1000);
        check.feedText(p.readAllStandardOutput());
    }
    if (check.failed()) {
        p.kill();
        p.waitForFinished();
        return check.finish();
    }
    check.feedText(p.readAllStandardOutput());
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString err = QString::fromLocal8Bit(p.readAllStandardError()).trimmed();
        return err.isEmpty() ? QStringLiteral("pg_restore 失败") : ErrorText::ofEngine(err);
    }
    return check.finish();
}

// The restore's own connection to the database: the program's script and its COPY statements go
// over it, and the archive's rows as COPY data only. Closing it undoes what was not committed.
class PgLoader : public PgDataSink
{
public:
    ~PgLoader() override
    {
        if (m_conn)
            pq().PQfinish(m_conn);
    }

    bool open(const ConnectParams &p, QString *error)
    {
        if (!pq().loaded()) {
            *error = pq().error;
            return false;
        }
        // The same server, user and database as the data module's connection; the database name is
        // taken as a name only, never as connection options.
        QList<QByteArray> keys, values;
        auto add = [&](const char *key, const QString &value) {
            if (!value.isEmpty()) {
                keys << key;
                values << value.toUtf8();
            }
        };
        add("host", p.host);
        add("port", p.port > 0 ? QString::number(p.port) : QString());
        add("user", p.user);
        add("password", p.password);
        add("dbname", p.database);
        add("connect_timeout", QStringLiteral("5"));
        add("client_encoding", QStringLiteral("UTF8"));
        std::vector<const char *> k, v;
        for (int i = 0; i < keys.size(); ++i) {
            k.push_back(keys[i].constData());
            v.push_back(values[i].constData());
        }
        k.push_back(nullptr);
        v.push_back(nullptr);
        m_conn = pq().PQconnectdbParams(k.data(), v.data(), 0);
        if (pq().PQstatus(m_conn) != CONNECTION_OK) {
            *error = serverError();
            return false;
        }
        pq().PQsetNoticeProcessor(m_conn, [](void *, const char *) {}, nullptr); // "already exists, skipping"
        return true;
    }

    // One statement of the program's own text.
    bool exec(const QString &sql, QString *error)
    {
        PGresult *r = pq().PQexec(m_conn, sql.toUtf8().constData());
        const bool ok = pq().PQresultStatus(r) == PGRES_COMMAND_OK || pq().PQresultStatus(r) == PGRES_TUPLES_OK;
        pq().PQclear(r);
        if (!ok)
            *error = serverError();
        return ok;
    }

    QString beginTable(const SchemaTable &table, const QStringList &columns) override
    {
        // The version row comes from the script; the archive's was checked to be the same.
        m_skipRows = table.name == QLatin1String("tSchemaVersion");
        if (m_skipRows)
            return QString();
        PGresult *r = pq().PQexec(m_conn, QStringLiteral("COPY %1 (%2) FROM STDIN").arg(table.name, columns.join(QStringLiteral(", "))).toUtf8().constData());
        m_copying = pq().PQresultStatus(r) == PGRES_COPY_IN;
        pq().PQclear(r);
        return m_copying ? QString() : serverError();
    }

    QString row(const QByteArray &line) override
    {
        if (m_skipRows)
            return QString();
        m_buffer += line;
        m_buffer += '\n';
        return m_buffer.size() < (1 << 18) ? QString() : flush();
    }

    QString endTable() override
    {
        if (m_skipRows) {
            m_skipRows = false;
            return QString();
        }
        QString error = flush();
        if (!error.isEmpty())
            return error;
        m_copying = false;
        if (pq().PQputCopyEnd(m_conn, nullptr) != 1)
            return serverError();
        PGresult *r = pq().PQgetResult(m_conn);
        if (pq().PQresultStatus(r) != PGRES_COMMAND_OK)
            error = serverError();
        pq().PQclear(r);
        drainResults();
        return error;
    }

    QString setCounter(const SchemaTable &table, const QString &column, qint64 value, bool called) override
    {
        const QByteArray t = table.name.toUtf8(), c = column.toLower().toUtf8(), n = QByteArray::number(value),
                         b = called ? "true" : "false";
        const char *params[] = {t.constData(), c.constData(), n.constData(), b.constData()};
        PGresult *r = pq().PQexecParams(m_conn, "SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence($1, $2), $3, $4)",
                                   4, nullptr, params, nullptr, nullptr, 0);
        QString error;
        if (pq().PQresultStatus(r) != PGRES_TUPLES_OK)
            error = serverError();
        else if (pq().PQntuples(r) != 1 || pq().PQgetisnull(r, 0, 0))
            error = NotOurBackupText + QStringLiteral("(数据表 %1 的列 %2 没有序列)").arg(table.name, column);
        pq().PQclear(r);
        m_next[table.name] = called ? value + 1 : value;
        return error;
    }

    // Every key counter past its table's highest key: an archive without its counters, or with
    // them set back, would otherwise give every new record a key that is taken.
    QString raiseCounters()
    {
        for (const SchemaTable &t : Tfm_DM::schemaTables()) {
            if (t.identity.isEmpty())
                continue;
            const QByteArray name = t.name.toUtf8(), column = t.identity.toLower().toUtf8(),
                             next = QByteArray::number(m_next.value(t.name, 1));
            const char *params[] = {name.constData(), column.constData(), next.constData()};
            const QByteArray sql = QStringLiteral("SELECT pg_catalog.setval(pg_catalog.pg_get_serial_sequence($1, $2), "
                                                  "GREATEST($3::bigint, COALESCE((SELECT max(%1) FROM %2), 0) + 1), false)")
                                       .arg(t.identity, t.name)
                                       .toUtf8();
            PGresult *r = pq().PQexecParams(m_conn, sql.constData(), 3, nullptr, params, nullptr, nullptr, 0);
            const bool ok = pq().PQresultStatus(r) == PGRES_TUPLES_OK;
            pq().PQclear(r);
            if (!ok)
                return serverError();
        }
        return QString();
    }

    // Ends a COPY under way without keeping its rows; the transaction is then rolled back.
    void abort()
    {
        if (m_copying) {
            pq().PQputCopyEnd(m_conn, "restore refused");
            drainResults();
            m_copying = false;
        }
        QString ignored;
        exec(QStringLiteral("ROLLBACK"), &ignored);
    }

private:
    QString serverError() const { return ErrorText::ofEngine(QString::fromUtf8(pq().PQerrorMessage(m_conn)).trimmed()); }

    QString flush()
    {
        if (m_buffer.isEmpty())
            return QString();
        const int sent = pq().PQputCopyData(m_conn, m_buffer.constData(), int(m_buffer.size()));
        m_buffer.clear();
        return sent == 1 ? QString() : serverError();
    }

    void drainResults()
    {
        while (PGresult *r = pq().PQgetResult(m_conn))
            pq().PQclear(r);
    }

    PGconn *m_conn = nullptr;
    bool m_copying = false;
    bool m_skipRows = false;
    QByteArray m_buffer;
    QHash<QString, qint64> m_next; // the archive's next key of each table
};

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

ToolCall pgScriptCall(const QString &tool, const ConnectParams &params, const QString &file, const QString &useList)
{
    return {tool,
            {QStringLiteral("--no-password"), QStringLiteral("--data-only"), QStringLiteral("--use-list=") + useList,
             QStringLiteral("--file=-"), QStringLiteral("--"), QFileInfo(file).absoluteFilePath()},
            toolEnvironment(params)};
}

QString columnDifference(const SchemaTable &table, const QStringList &columns, Qt::CaseSensitivity cs)
{
    for (const QString &c : table.columns)
        if (!columns.contains(c, cs))
            return QStringLiteral("(数据表 %1 缺少列 %2)").arg(table.name, c);
    for (const QString &c : columns)
        if (!table.columns.contains(c, cs))
            return QStringLiteral("(数据表 %1 有多余的列 %2)").arg(table.name, c);
    return QString();
}

namespace {
// Copies the database in Source over the database file Target with SQLite's online backup API,
// which holds Target's write lock for the whole copy; Target's old content stays in its rollback
// journal until the copy has committed. Source is opened read-only and must pass the integrity
// check, hold exactly the program's tables and columns, no views or triggers, and the program's
// schema version. A refused or failed copy leaves Target as it was.
bool sqliteRestore(const QString &Source, const QString &Target, QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = ErrorText::ofEngine(text);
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
            return NotOurBackupText + QStringLiteral("(无法识别的内容: %1)").arg(line.left(100));
        const QString what = e.captured(1);
        if (citext.match(what).hasMatch())
            continue; // installed with the database
        const QRegularExpressionMatch a = allowed.match(what);
        if (!a.hasMatch())
            return NotOurBackupText + QStringLiteral("(含有不允许的对象: %1)").arg(what.left(100));
        const QString kind = a.captured(1);
        if ((kind == QLatin1String("TABLE") || kind == QLatin1String("TABLE DATA")) && !ours.contains(a.captured(2)))
            return NotOurBackupText + QStringLiteral("(多余的数据表 %1)").arg(a.captured(2));
        if (kind == QLatin1String("TABLE DATA") || kind == QLatin1String("SEQUENCE SET"))
            keep << line;
    }
    *useList = keep.join(QLatin1Char('\n')) + QLatin1Char('\n');
    return QString();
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
            return fail(SameFileText);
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
        const QString dbFile = p.sqliteFile();
        if (sameFile(source, dbFile) || sameFile(source, dbFile + QStringLiteral("-wal"))
            || sameFile(source, dbFile + QStringLiteral("-shm")))
            return failed(RestoreFailedText + TwoBreaks + SameFileText);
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
    const ToolCall data = pgScriptCall(tool, p, source, listFile.fileName());
    refusal = replayPgData(data, nullptr);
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

    // All in one transaction: the program's tables made anew by its own script, then the archive's
    // rows read again and streamed into them by the program's own COPY statements. No text of the
    // archive is ever run: its schema entries are not even read, so whatever keys, constraints or
    // indexes they hold never reach the database. A refusal or an error leaves it as it was.
    PgLoader load;
    if (!load.open(p, &err))
        return failed(RestoreFailedText + TwoBreaks + err);
    QStringList statements{QStringLiteral("BEGIN")};
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        statements << QStringLiteral("DROP TABLE IF EXISTS ") + t.name;
    statements += SqlDialect::splitScript(Tfm_DM::schemaScript(DbDriver::PostgreSQL));
    for (const QString &s : std::as_const(statements))
        if (!load.exec(s, &refusal))
            break;
    if (refusal.isEmpty())
        refusal = replayPgData(data, &load);
    if (refusal.isEmpty())
        refusal = load.raiseCounters();
    if (refusal.isEmpty())
        load.exec(QStringLiteral("COMMIT"), &refusal);
    if (!refusal.isEmpty()) {
        load.abort();
        return failed(RestoreFailedText + TwoBreaks + refusal);
    }
    *message = RestoreDoneText;
    return true;
}

}
