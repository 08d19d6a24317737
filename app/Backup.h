#pragma once
#include "DM.h"

#include <QDateTime>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

// Backup and restore of the whole database into and from one file, on the engine the data module is
// connected to. SQLite: VACUUM INTO / the online backup API. PostgreSQL: pg_dump -Fc / pg_restore.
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
ToolCall pgRestoreCall(const QString &tool, const ConnectParams &params, const QString &file,
                       const QString &useList);
// The same replay written out as SQL text on standard output instead of run on the server.
ToolCall pgScriptCall(const QString &tool, const ConnectParams &params, const QString &file, const QString &useList);

// Checks the table of contents of an archive (pg_restore --list): only the program's tables, their
// data, sequences, indexes and constraints in schema public. The extension citext that the program's
// schema installs is accepted but never replayed. Returns the refusal, or empty with *useList set
// to the entries to replay.
QString checkPgListing(const QString &listing, QString *useList);

// Checks the SQL that the replay of an archive runs, line by line: every statement must be one of
// those a backup of the program's own database holds, the tables and columns exactly the program's,
// and the stored schema version the program's.
class PgScriptCheck
{
public:
    void feed(const QString &line);
    QString finish();  // the refusal, or empty

private:
    void statement();
    QString m_error;
    QStringList m_lines;     // the statement being read
    QString m_copyTable;     // the table whose data lines follow; empty outside COPY data
    QStringList m_version;   // data lines of tSchemaVersion
    QStringList m_tables;    // tables created, lower case
};

}
