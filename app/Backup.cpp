#include "Backup.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QUuid>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>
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

bool sameFile(const QString &a, const QString &b)
{
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() && ca == QFileInfo(b).canonicalFilePath();
}
}

const QStringList &requiredTables()
{
    static const QStringList tables = {QStringLiteral("tUser"), QStringLiteral("tRKMaster")};
    return tables;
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

ToolCall pgRestoreCall(const QString &tool, const ConnectParams &params, const QString &file)
{
    // All or nothing: the first error rolls every change back. --clean replaces the objects of the
    // archive in the existing database; --no-owner lets any owner of the database run it.
    return {tool,
            {QStringLiteral("--no-password"), QStringLiteral("--single-transaction"), QStringLiteral("--clean"),
             QStringLiteral("--if-exists"), QStringLiteral("--no-owner"), dbnameArg(params), QStringLiteral("--"),
             QFileInfo(file).absoluteFilePath()},
            toolEnvironment(params)};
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
        return fail(QStringLiteral("数据库未连接"));
    const ConnectParams p = fm_DM->params();
    if (!SqlDialect::isDatabaseName(p.database))
        return fail(QStringLiteral("数据库名\"%1\"无效").arg(p.database));
    const QString target = QFileInfo(File.trimmed()).absoluteFilePath();
    if (QFileInfo(target).isDir())
        return fail(QStringLiteral("%1 是文件夹").arg(target));
    const QString part = partFileFor(target);

    if (p.driver == DbDriver::SQLite) {
        // Renaming over the open database file would cut the connection off from its own data.
        const QString dbFile = p.sqliteFile();
        if (sameFile(target, dbFile) || sameFile(target, dbFile + QStringLiteral("-wal"))
            || sameFile(target, dbFile + QStringLiteral("-shm")))
            return fail(QStringLiteral("备份文件不能是数据库文件本身"));
        if (!fm_DM->exec(QStringLiteral("VACUUM INTO ?"), {part}, &err)) {
            QFile::remove(part);
            return fail(err);
        }
    } else {
        const QString tool = findPgTool(QStringLiteral("pg_dump"), serverMajorVersion());
        if (tool.isEmpty())
            return fail(QStringLiteral("找不到 pg_dump"));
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
        return failed(RestoreFailedText + TwoBreaks + QStringLiteral("数据库未连接"));
    const ConnectParams p = fm_DM->params();
    if (!SqlDialect::isDatabaseName(p.database))
        return failed(RestoreFailedText + TwoBreaks + QStringLiteral("数据库名\"%1\"无效").arg(p.database));
    const QString source = QFileInfo(File.trimmed()).absoluteFilePath();
    QString err;

    if (p.driver == DbDriver::SQLite) {
        // No other session shares the embedded file; our own connection leaves it and the copy
        // takes the write lock.
        fm_DM->close();
        if (!Tfm_DM::sqliteRestore(source, p.sqliteFile(), requiredTables(), &err))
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
    for (const QString &table : requiredTables()) {
        const QRegularExpression entry(QStringLiteral("^\\d+; \\d+ \\d+ TABLE \\S+ %1 ").arg(table.toLower()),
                                       QRegularExpression::MultilineOption);
        if (!entry.match(output).hasMatch())
            return failed(RestoreFailedText + TwoBreaks
                          + QStringLiteral("文件不是本软件的数据库备份(缺少数据表 %1)").arg(table));
    }

    ConnectParams master = p;
    master.database = QStringLiteral("postgres");
    if (!fm_DM->open(master, &err))
        return failed(MasterFailedText + OneBreak + err);
    if (!fm_DM->exec(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                    "WHERE datname = ? AND pid <> pg_backend_pid()"),
                     {p.database}, &err))
        return failed(EndSessionsFailedText + OneBreak + err);
    if (runTool(pgRestoreCall(tool, p, source), output) != 0)
        return failed(RestoreFailedText + TwoBreaks + (output.isEmpty() ? QStringLiteral("pg_restore 失败") : output));
    *message = RestoreDoneText;
    return true;
}

}
