#pragma once
#include "DM.h"
#include "PgScriptCheck.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Backup and restore of the whole database into and from one file, on the engine the data module is
// connected to. SQLite: VACUUM INTO / the online backup API. PostgreSQL: pg_dump -Fc; the restore
// builds the schema from the program's own script and loads only the data rows of the archive.
// The main window asks the operator; these functions only do the work and say how it went.
namespace Backup {

extern const QString OverwriteQuestion;   // "备份文件已存在,请确认是否覆盖"
extern const QString BackupDoneText;      // "备份成功"
extern const QString BackupFailedText;    // "对不起,备份失败!"
extern const QString RestoreQuestion;     // "请确认是否恢复数据"
extern const QString RestoreDoneText;     // "恢复成功,请重新运行软件!"
extern const QString RestoreFailedText;   // "对不起,恢复失败!"
extern const QString MasterFailedText;    // "对不起,连接Master数据库失败!"
extern const QString EndSessionsFailedText; // "对不起,结束SQL进程失败!"
extern const QString NotOurBackupText;    // leads every refusal of a file that is not one of ours

// Why a backup with that stored schema version cannot be restored; empty when it can.
QString versionDifference(const QString &version);
// Why a backup's table has not exactly the columns of Table (a missing or an extra one); empty
// when it has.
QString columnDifference(const SchemaTable &table, const QStringList &columns,
                         Qt::CaseSensitivity cs = Qt::CaseInsensitive);

// <base>/Back, created when missing.
QString defaultFolder();
// "QX_" + trimmed database name + "_" + yyMMddhhmmsszzz + ".BAK".
QString defaultFileName(const QString &dbName, const QDateTime &when);

// Writes a backup of the connected database to File, replacing a file of that name (the caller has
// asked first). The backup is made beside File and takes its name only when complete.
bool backupDatabase(const QString &File, QString *error);

// Restores the connected database from File. Afterwards the data module is no longer on the
// database (SQLite: closed; PostgreSQL: on the "postgres" database), so the program has to end.
// *message is the text to show: the success text, or the failure text with its cause.
bool restoreDatabase(const QString &File, QString *message);

// A PostgreSQL client tool run: program, arguments and the child's environment (the password lives
// only there).
struct ToolCall
{
    QString program;
    QStringList args;
    QProcessEnvironment env;
};

// The tool of the server's major version when installed, else a newer one, else the one on PATH.
QString findPgTool(const QString &name, int serverMajor);
ToolCall pgDumpCall(const QString &tool, const ConnectParams &params, const QString &file);
ToolCall pgListCall(const QString &tool, const ConnectParams &params, const QString &file);
// The data entries of UseList written out as text on standard output; the tool never connects.
ToolCall pgScriptCall(const QString &tool, const ConnectParams &params, const QString &file, const QString &useList);

// Checks the table of contents of an archive (pg_restore --list): only the program's tables, their
// data, sequences, indexes and constraints in schema public, and the extension citext. Returns the
// refusal, or empty with *useList set to the entries whose data is read: the tables' data and the
// key counters. The schema entries are never read: the program's script makes the schema.
QString checkPgListing(const QString &listing, QString *useList);

}
