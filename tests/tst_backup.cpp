// Backup and restore of the main window: file names, the operator's questions, the keep-alive switch,
// a round trip that brings changed data back, and files that must never replace the database.
// Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "AppPaths.h"
#include "AppTerminate.h"
#include "AppWindowsRegistration.h"
#include "Backup.h"
#include "Global.h"
#include "Main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>
#include <QtTest>

// QTest runs the private slots in declaration order: initTestCase once, then each test function
// wrapped in init and cleanup, once per row of its _data slot where it has one.
class tst_backup : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void fileName_data();
    void fileName();
    void toolCallsKeepPasswordOffCommandLine();
    void backupProposesNameAndFolder();
    void backupCancelDoesNothing();
    void backupNeedsRight_data();
    void backupNeedsRight();
    void existingFileAsksFirst_data();
    void existingFileAsksFirst();
    void roundTrip();
    void restoreCancelKeepsAlive_data();
    void restoreCancelKeepsAlive();
    void badFileIsRefused_data();
    void badFileIsRefused();
    void otherPageSizeRestores();
    void changedSchemaIsNotRestored_data();
    void changedSchemaIsNotRestored();
    void restoreKeepsEveryValue();
    void scriptCheck_data();
    void scriptCheck();
    void dataReplayPassesOnlyRows();
    void longLinesAreRefusedAtOnce_data();
    void longLinesAreRefusedAtOnce();
    void backupWithoutCountersTakesNewRecords();
    void backupWithoutPlainIndexes();
    void restoreFromTheDatabaseFileItself();

private:
    void addDept(const QString &code, const QString &name);
    QString deptName(const QString &code);
    qint64 count(const QString &table);
    void makeScratchBackup(DbDriver driver, const QStringList &tables, const QString &file);
    void makeChangedBackup(const QStringList &changes, const QString &file);
    void makeCraftedArchive(const QString &extra, const QString &file);
    QString pgSchemaDump();
    QStringList snapshot();
    void restoreFrom(Tfm_Main &w, const QString &file);
    void restoreSucceeds(const QString &file);
    // Made anew by init and dropped by cleanup, so each test starts on a fresh database.
    std::unique_ptr<TestDb> db;
    // Scripted answers to every question and file dialog; it also records the texts, captions and
    // file choices the program showed, which the tests compare.
    std::unique_ptr<TestPrompter> msgs;
    // PostgreSQL databases a test made beside the test database, for cleanup to drop; SQLite
    // scratch files are not listed here.
    QList<ConnectParams> scratch;
};

void tst_backup::initTestCase()
{
    registerAppWindows();
}

void tst_backup::init()
{
    // The previous prompter goes first, so nothing queued for one test can answer a question
    // raised while the next one sets up.
    msgs.reset();
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
    msgs = std::make_unique<TestPrompter>();
    gIsAdmin = true;
    gUserCode = QStringLiteral("ADMIN");
    gUserName = QStringLiteral("管理员");
    // The main window's backup proposes a file name built on this database name, which
    // backupProposesNameAndFolder checks against the test database's name.
    gDBName = db->params.database;
    gKeepAlive = false;
    // Keep-alive off and its timer stopped, so a test sees only what a backup or restore turns on;
    // restoreCancelKeepsAlive relies on this.
    fm_DM->Timer1->stop();
    // A restore requests termination; clearing it here and in cleanup keeps one test's request
    // from being seen by the next.
    ClearTerminateRequest();
}

void tst_backup::cleanup()
{
    ClearTerminateRequest();
    msgs.reset();
    // Dropped while the test database is still open, before db is reset.
    for (const ConnectParams &p : std::as_const(scratch))
        TestDb::dropDatabase(p);
    scratch.clear();
    db.reset();
}

void tst_backup::addDept(const QString &code, const QString &name)
{
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDepartment (id,code,name,pid,stop) VALUES (?,?,?,0,0)"),
                        {code, code, name}));
}

QString tst_backup::deptName(const QString &code)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT name FROM tDepartment WHERE code=?"), {code});
    return r.ok && !r.isEmpty() ? r.text(0, QStringLiteral("name")) : QStringLiteral("<none>");
}

qint64 tst_backup::count(const QString &table)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM ") + table);
    // -1 on a failed query, which no real count can equal.
    return r.ok ? r.integer(0, QStringLiteral("n")) : -1;
}

// A backup of some other database of the given engine holding only the given tables; the data
// module is back on the test database afterwards.
void tst_backup::makeScratchBackup(DbDriver driver, const QStringList &tables, const QString &file)
{
    // Only engine and database name change; host, port, user and password stay those of the test
    // database.
    ConnectParams p = db->params;
    p.driver = driver;
    p.database = TestDb::uniqueName();
    if (driver == DbDriver::SQLite) {
        QFile f(p.sqliteFile());
        QVERIFY(f.open(QIODevice::WriteOnly)); // an empty file is an empty SQLite database
        f.close();
    } else {
        // Created through the test database's connection, and recorded for cleanup to drop.
        QVERIFY(fm_DM->exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(p.database)));
        scratch << p;
    }
    QString error;
    QVERIFY2(fm_DM->open(p, &error), qPrintable(error));
    // Tables of one INTEGER column, some with the program's table names but none of its columns.
    for (const QString &t : tables)
        QVERIFY(fm_DM->exec(QStringLiteral("CREATE TABLE %1 (x INTEGER)").arg(t)));
    // One row in the first table, so the backup holds data; the table list must not be empty.
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO %1 (x) VALUES (1)").arg(tables.first())));
    // Backup::backupDatabase backs up whatever database the data module has open, here the scratch
    // one.
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
    // A failed check above returns from this helper with the scratch database still open, so
    // callers stop on QTest::currentTestFailed before going on.
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
}

// A backup of another database made by the program's scripts, changed by Changes first.
void tst_backup::makeChangedBackup(const QStringList &changes, const QString &file)
{
    ConnectParams p = db->params;
    p.database = TestDb::uniqueName();
    QString error;
    // Built by the program's own schema scripts, so only the given changes set it apart from a
    // normal backup.
    QVERIFY2(Tfm_DM::createDatabase(p, TestDb::AdminPassword, &error), qPrintable(error));
    if (p.driver == DbDriver::PostgreSQL)
        scratch << p;
    QVERIFY2(fm_DM->open(p, &error), qPrintable(error));
    // The failing statement is part of the message.
    for (const QString &c : changes)
        QVERIFY2(fm_DM->exec(c, {}, &error), qPrintable(c + QStringLiteral(": ") + error));
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
}

// A PostgreSQL tool of the server's version.
static QString pgTool(const QString &name)
{
    // server_version_num is the major version times 10000 plus the minor part: 160002 / 10000
    // gives 16. A failed query passes 0.
    const DbResult r = fm_DM->query(QStringLiteral("SHOW server_version_num"));
    return Backup::findPgTool(name, r.ok && !r.isEmpty() ? int(r.integer(0, r.columns.value(0)) / 10000) : 0);
}

// Runs a tool and returns its standard output; a failure fails the test.
static QByteArray toolOutput(const Backup::ToolCall &call)
{
    QProcess p;
    p.setProcessEnvironment(call.env);
    // With standard input on the null device, a tool that asks for anything reads end of file
    // instead of waiting.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(call.program, call.args, QIODevice::ReadOnly);
    // No timeout: the test waits as long as the tool runs.
    p.waitForFinished(-1);
    const QByteArray out = p.readAllStandardOutput();
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        qWarning("%s: %s", qPrintable(call.program), p.readAllStandardError().constData());
    // A crash or a nonzero exit gives empty output after the tool's error output went to the log;
    // callers then fail on their own checks.
    return p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0 ? out : QByteArray();
}

// An archive of a database made by the program's scripts whose tDRFA data entry carries Extra
// after its COPY statement, as a crafted file could. Dumped into a pipe, the archive holds no data
// offsets that the longer statement would move. In the table of contents the statement is a string
// written as a sign byte and a 4-byte little-endian length before its bytes.
void tst_backup::makeCraftedArchive(const QString &extra, const QString &file)
{
    ConnectParams p = db->params;
    p.database = TestDb::uniqueName();
    QString error;
    QVERIFY2(Tfm_DM::createDatabase(p, TestDb::AdminPassword, &error), qPrintable(error));
    scratch << p;
    QVERIFY2(fm_DM->open(p, &error), qPrintable(error));
    // One row in tDRFA, so the archive has a data entry for that table.
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDRFA (name, qsh) VALUES ('x', 1)")));
    Backup::ToolCall dump = Backup::pgDumpCall(pgTool(QStringLiteral("pg_dump")), p, file);
    // pgDumpCall ends with the --file argument, as toolCallsKeepPasswordOffCommandLine checks;
    // taking it off sends the archive to standard output.
    QVERIFY(dump.args.takeLast().startsWith(QLatin1String("--file="))); // to standard output
    QByteArray archive = toolOutput(dump);
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));

    // The entry's statement text starts here; the five bytes before it are its sign and length, so
    // at must leave room for them.
    const int at = archive.indexOf("COPY public.tdrfa (");
    QVERIFY(at > 5);
    const QByteArray tail("FROM stdin;\n");
    // When the tail is missing, indexOf gives -1 and end becomes 11, which the next check rejects.
    const int end = archive.indexOf(tail, at) + tail.size();
    QVERIFY(end > at);
    // Example: n = 300 gives the bytes 0, 44, 1, 0, 0: a zero sign byte, then 300 = 44 + 1 × 256,
    // low byte first.
    auto lengthBytes = [](int n) {
        QByteArray b(1, '\0');
        for (int i = 0; i < 4; ++i)
            b += char((n >> (8 * i)) & 0xff);
        return b;
    };
    // The bytes found must equal the length of the statement as dumped, which proves the layout
    // assumed here before anything is changed.
    QCOMPARE(archive.mid(at - 5, 5), lengthBytes(end - at));
    const QByteArray statement = archive.mid(at, end - at) + extra.toUtf8();
    // Sign, length and statement are replaced together, so the stored length matches the longer
    // statement.
    archive.replace(at - 5, end - at + 5, lengthBytes(statement.size()) + statement);
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(archive);
}

// The schema of the test database as pg_dump writes it, without its comments and session keys.
QString tst_backup::pgSchemaDump()
{
    // Called with no file; its last argument is then dropped, so the dump goes to standard output.
    Backup::ToolCall dump = Backup::pgDumpCall(pgTool(QStringLiteral("pg_dump")), db->params, QString());
    dump.args.takeLast();
    // Without the custom format pg_dump writes plain SQL text, which compares as a string.
    dump.args.removeAll(QStringLiteral("--format=custom"));
    // Only the schema, and no owners, so two dumps differ only where tables, columns, keys or
    // indexes differ.
    dump.args << QStringLiteral("--schema-only") << QStringLiteral("--no-owner");
    QStringList lines;
    // Lines starting with "--" are comments, and lines starting with a backslash are client
    // commands such as \restrict, whose key changes between dumps.
    for (const QString &line : QString::fromUtf8(toolOutput(dump)).split(QLatin1Char('\n')))
        if (!line.startsWith(QLatin1String("--")) && !line.startsWith(QLatin1Char('\\')))
            lines << line;
    return lines.join(QLatin1Char('\n'));
}

// Every row of every table of the program, as text, in a fixed order.
QStringList tst_backup::snapshot()
{
    QStringList out;
    // Tables follow the order of Tfm_DM::schemaTables; rows within a table are sorted below, so
    // the engine's row order does not matter.
    for (const SchemaTable &t : Tfm_DM::schemaTables()) {
        const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM ") + t.name);
        // A failed query yields a list holding only its error, which then compares unequal to a
        // good snapshot.
        if (!r.ok)
            return {r.error};
        QStringList rows;
        for (int i = 0; i < r.size(); ++i) {
            QStringList values;
            for (int c = 0; c < r.columns.size(); ++c) {
                const QVariant v = r.value(i, c);
                // NULL is written apart from an empty text, bytes as hex and times with
                // milliseconds, so a lost distinction shows up as a difference.
                values << (v.isNull() ? QStringLiteral("<null>")
                           : v.typeId() == QMetaType::QByteArray ? QString::fromLatin1(v.toByteArray().toHex())
                           : v.typeId() == QMetaType::QDateTime ? v.toDateTime().toString(Qt::ISODateWithMs)
                                                                 : v.toString());
            }
            rows << t.name + QLatin1Char('|') + values.join(QLatin1Char('|'));
        }
        rows.sort();
        out << rows;
    }
    return out;
}

// Restores File through the main window's command, the operator answering Yes.
void tst_backup::restoreFrom(Tfm_Main &w, const QString &file)
{
    // Shown and exposed because a restore closes the main window, which the tests then check
    // through isVisible.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The file dialog returns File and the restore question is answered Yes.
    msgs->files = {file};
    msgs->answers = {true};
    w.act_RestoreExecute();
}

// Restores File through the main window, expecting success; the test database is open again after.
void tst_backup::restoreSucceeds(const QString &file)
{
    Tfm_Main w;
    restoreFrom(w, file);
    // A failed check inside restoreFrom returns only from that helper, so this one stops here too.
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(msgs->texts, (QStringList{Backup::RestoreQuestion, Backup::RestoreDoneText}));
    QString error;
    // The restore leaves the data module on another database or closed, as roundTrip shows;
    // reopening puts it back on the test database.
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
}

void tst_backup::fileName_data()
{
    QTest::addColumn<QString>("dbName");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    // QX_, the database name and _, then the time as two-digit year, month, day, hour, minute and
    // second and three-digit milliseconds: 2024-03-05 07:08:09.012 gives 240305070809012, fifteen
    // digits.
    QTest::newRow("morning") << "NVKD" << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12)) << "QX_NVKD_240305070809012.BAK";
    QTest::newRow("last millisecond of the year") << "NVKD" << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59, 999))
                                                  << "QX_NVKD_091231235959999.BAK";
    // Blanks around the name go; its lower case stays.
    QTest::newRow("name trimmed, case kept") << "  nvkd_2 " << QDateTime(QDate(2021, 1, 2), QTime(13, 0, 0, 5))
                                             << "QX_nvkd_2_210102130000005.BAK";
}

void tst_backup::fileName()
{
    QFETCH(QString, dbName);
    QFETCH(QDateTime, when);
    QFETCH(QString, expected);
    QCOMPARE(Backup::defaultFileName(dbName, when), expected);
}

void tst_backup::toolCallsKeepPasswordOffCommandLine()
{
    ConnectParams p;
    p.driver = DbDriver::PostgreSQL;
    p.host = QStringLiteral("10.0.0.5");
    p.port = 5433;
    p.user = QStringLiteral("sales");
    // A quote and a blank in the password; it must reach the tools only through PGPASSWORD.
    p.password = QStringLiteral("s3cr'et pw");
    p.database = QStringLiteral("NVKD");
    const QString file = QStringLiteral("/tmp/back up/-QX_NVKD.BAK");
    const QList<Backup::ToolCall> calls = {Backup::pgDumpCall(QStringLiteral("pg_dump"), p, file),
                                           Backup::pgListCall(QStringLiteral("pg_restore"), p, file),
                                           Backup::pgScriptCall(QStringLiteral("pg_restore"), p, file, QStringLiteral("/tmp/l"))};
    for (const Backup::ToolCall &c : calls) {
        QVERIFY(!c.args.join(QLatin1Char(' ')).contains(p.password));
        // Each call either refuses to ask for a password or only lists an archive.
        QVERIFY(c.args.contains(QStringLiteral("--no-password")) || c.args.contains(QStringLiteral("--list")));
        QCOMPARE(c.env.value(QStringLiteral("PGPASSWORD")), p.password);
        QCOMPARE(c.env.value(QStringLiteral("PGDATABASE")), p.database);
        QCOMPARE(c.env.value(QStringLiteral("PGHOST")), p.host);
        QCOMPARE(c.env.value(QStringLiteral("PGPORT")), QStringLiteral("5433"));
        QCOMPARE(c.env.value(QStringLiteral("PGUSER")), p.user);
        // Joined with '|', the path is found whole only if its blank did not split it into two
        // arguments.
        QVERIFY(c.args.join(QLatin1Char('|')).contains(file)); // one argument, blanks and all
    }
    QVERIFY(calls[0].args.contains(QStringLiteral("--format=custom")));
    QCOMPARE(calls[0].args.last(), QStringLiteral("--file=") + file);
    for (int i : {1, 2}) {
        QCOMPARE(calls[i].args.last(), file);
        // "--" before the file ends the options, so a file name that starts with a dash is never
        // read as one.
        QCOMPARE(calls[i].args[calls[i].args.size() - 2], QStringLiteral("--"));
    }
    // Only the checked data entries are read, as text: pg_restore never connects to the server.
    QVERIFY(calls[2].args.contains(QStringLiteral("--use-list=/tmp/l")));
    QVERIFY(calls[2].args.contains(QStringLiteral("--data-only")));
    QVERIFY(calls[2].args.contains(QStringLiteral("--file=-")));
    for (const QString &a : calls[2].args)
        QVERIFY2(!a.startsWith(QLatin1String("--dbname")) && !a.startsWith(QLatin1String("-d")), qPrintable(a));
    // Only the pg_dump call names the database on its command line.
    QVERIFY(calls[0].args.contains(QStringLiteral("--dbname=NVKD")));
}

void tst_backup::backupProposesNameAndFolder()
{
    Tfm_Main w;
    QString seenFolder, seenName;
    // Accepts the proposed folder and name as they are and records both.
    msgs->onFile = [&](const FileChoice &choice) {
        seenFolder = choice.Folder;
        seenName = choice.FileName;
        return QDir(choice.Folder).filePath(choice.FileName);
    };
    w.act_BackExecute();
    QCOMPARE(msgs->fileChoices.size(), 1);
    QVERIFY(msgs->fileChoices[0].Save);
    QCOMPARE(msgs->fileChoices[0].Filter, QStringLiteral("*.BAK"));
    // The proposal is the folder Back under the program's base folder, which must exist by the
    // time the dialog asks.
    QCOMPARE(seenFolder, QDir(AppPaths::baseDir()).filePath(QStringLiteral("Back")));
    QVERIFY(QFileInfo(seenFolder).isDir());
    // Fifteen digits: the time stamp that defaultFileName writes.
    QVERIFY2(QRegularExpression(QStringLiteral("^QX_%1_\\d{15}\\.BAK$").arg(db->params.database)).match(seenName).hasMatch(),
             qPrintable(seenName));
    QCOMPARE(msgs->texts, QStringList{Backup::BackupDoneText});
    QCOMPARE(msgs->captions, QStringList{Msg::CaptionInfo});
    QVERIFY(QFileInfo(QDir(seenFolder).filePath(seenName)).size() > 0);
    // Only the finished file is left in the folder.
    QCOMPARE(QDir(seenFolder).entryList(QDir::Files | QDir::Hidden), QStringList{seenName});
    // Backups and the embedded database file are readable by their owner only.
    const auto ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // 0x7077 keeps the owner, group and other bits of QFileDevice::Permissions and drops the bits
    // for the current user, so the file must have owner read and write and nothing for group or
    // others.
    QCOMPARE(int(QFile::permissions(QDir(seenFolder).filePath(seenName)) & 0x7077), ownerOnly);
    if (TestDb::engine() == DbDriver::SQLite) {
        QCOMPARE(int(QFile::permissions(db->params.sqliteFile()) & 0x7077), ownerOnly);
        // The -wal file beside the SQLite database must carry the same rights.
        QCOMPARE(int(QFile::permissions(db->params.sqliteFile() + QStringLiteral("-wal")) & 0x7077), ownerOnly);
    }
}

void tst_backup::backupCancelDoesNothing()
{
    Tfm_Main w;
    // A cancelled dialog (a null text) and a blank name both count as cancel; the choices are
    // cleared each round, so each round must ask exactly once.
    for (const QString &answer : {QString(), QStringLiteral("   ")}) {
        msgs->fileChoices.clear();
        msgs->files = {answer};
        w.act_BackExecute();
        QCOMPARE(msgs->fileChoices.size(), 1);
        QVERIFY(msgs->texts.isEmpty());
        // No file at all, not even a partial or hidden one, is left in the default folder.
        QVERIFY(QDir(Backup::defaultFolder()).entryList(QDir::Files | QDir::Hidden).isEmpty());
    }
}

void tst_backup::backupNeedsRight_data()
{
    QTest::addColumn<bool>("restore");
    QTest::newRow("backup 0103") << false;
    QTest::newRow("restore 0104") << true;
}

void tst_backup::backupNeedsRight()
{
    QFETCH(bool, restore);
    // A user who is not an administrator; the refusal must come before any file dialog.
    gIsAdmin = false;
    gUserCode = QStringLiteral("ZHANG");
    Tfm_Main w;
    restore ? w.act_RestoreExecute() : w.act_BackExecute();
    QCOMPARE(msgs->texts, QStringList{NoRightText});
    QVERIFY(msgs->fileChoices.isEmpty());
    // Keep-alive stays off, as nothing past the rights check ran.
    QVERIFY(!gKeepAlive);
}

void tst_backup::existingFileAsksFirst_data()
{
    QTest::addColumn<bool>("yes");
    QTest::newRow("No leaves the file") << false;
    QTest::newRow("Yes replaces it") << true;
}

void tst_backup::existingFileAsksFirst()
{
    QFETCH(bool, yes);
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("old.BAK"));
    const QByteArray old("an older backup that must stay as it is");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(old);
    }
    Tfm_Main w;
    // Blanks around the chosen path are trimmed, so it matches the existing file and the overwrite
    // question comes.
    msgs->files = {QStringLiteral(" ") + file + QStringLiteral(" ")};
    msgs->answers = {yes};
    w.act_BackExecute();
    QCOMPARE(msgs->texts.value(0), Backup::OverwriteQuestion);
    QCOMPARE(msgs->captions.value(0), Msg::CaptionQuestion);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    if (!yes) {
        QCOMPARE(msgs->texts.size(), 1);
        QCOMPARE(f.readAll(), old);
    } else {
        QCOMPARE(msgs->texts, (QStringList{Backup::OverwriteQuestion, Backup::BackupDoneText}));
        QVERIFY(f.readAll() != old);
        // More than 1000 bytes: a real backup replaced the old text.
        QVERIFY(f.size() > 1000);
    }
    // Either way only old.BAK is in the folder: no second file and no leftover working file.
    QCOMPARE(QDir(Backup::defaultFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.BAK")});
}

void tst_backup::roundTrip()
{
    addDept(QStringLiteral("BK1"), QStringLiteral("销售一部"));
    // Users counted now, as the backup will hold them, and compared after the restore.
    const qint64 users = count(QStringLiteral("tUser"));
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("QX_round.BAK"));

    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    msgs->files = {file};
    w.act_BackExecute();
    QCOMPARE(msgs->texts, QStringList{Backup::BackupDoneText});
    // The backup's texts are cleared, so the restore's texts are compared alone.
    msgs->clear();

    // Changes after the backup: a renamed row, a new row, a deleted user.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET name=? WHERE code=?"), {QStringLiteral("改名"), QStringLiteral("BK1")}));
    addDept(QStringLiteral("BK2"), QStringLiteral("销售二部"));
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser")));

    // Another workstation's session on the same database is ended by the restore.
    const QString otherName = QStringLiteral("other_") + QUuid::createUuid().toString(QUuid::Id128);
    // A second connection under its own name, as another workstation would hold; SQLite has no
    // server sessions to end.
    if (TestDb::engine() == DbDriver::PostgreSQL) {
        QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), otherName);
        other.setHostName(db->params.host);
        other.setPort(db->params.port);
        other.setUserName(db->params.user);
        other.setPassword(db->params.password);
        other.setDatabaseName(db->params.database);
        QVERIFY(other.open());
    }

    msgs->fileChoices.clear();
    msgs->files = {file};
    msgs->answers = {true};
    w.act_RestoreExecute();
    QCOMPARE(msgs->fileChoices.size(), 1);
    QVERIFY(!msgs->fileChoices[0].Save);
    // The open dialog starts in the default backup folder.
    QCOMPARE(msgs->fileChoices[0].Folder, Backup::defaultFolder());
    QCOMPARE(msgs->texts, (QStringList{Backup::RestoreQuestion, Backup::RestoreDoneText}));
    QCOMPARE(msgs->captions, (QStringList{Msg::CaptionQuestion, Msg::CaptionInfo}));
    QVERIFY(TerminateRequested());
    QVERIFY(!w.isVisible()); // closed without the exit question
    QVERIFY(!gKeepAlive);
    QVERIFY(!fm_DM->Timer1->isActive());
    if (TestDb::engine() == DbDriver::PostgreSQL) {
        // On PostgreSQL the data module ends on the maintenance database postgres, off the
        // database that was replaced.
        QCOMPARE(fm_DM->params().database, QStringLiteral("postgres"));
        {
            QSqlDatabase other = QSqlDatabase::database(otherName, false);
            QSqlQuery q(other);
            // The other session was ended, so a query on it fails.
            QVERIFY(!q.exec(QStringLiteral("SELECT 1")));
            other.close();
        }
        // Removed only after the QSqlDatabase handle above went out of scope, as removeDatabase
        // needs.
        QSqlDatabase::removeDatabase(otherName);
    } else {
        // On SQLite the data module is left closed.
        QVERIFY(!fm_DM->isOpen());
    }

    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    // The renamed row has its old name back, the added row is gone and the deleted users are back.
    QCOMPARE(deptName(QStringLiteral("BK1")), QStringLiteral("销售一部"));
    QCOMPARE(deptName(QStringLiteral("BK2")), QStringLiteral("<none>"));
    QCOMPARE(count(QStringLiteral("tUser")), users);
    // Keys go on after the restored rows.
    addDept(QStringLiteral("BK3"), QStringLiteral("销售三部"));
    QCOMPARE(deptName(QStringLiteral("BK3")), QStringLiteral("销售三部"));
}

void tst_backup::restoreCancelKeepsAlive_data()
{
    QTest::addColumn<QString>("choice");
    QTest::addColumn<bool>("asked");
    QTest::newRow("dialog cancelled") << QString() << false;
    QTest::newRow("blank name") << QStringLiteral("  ") << false;
    QTest::newRow("No to the question") << QStringLiteral("backup") << true;
}

void tst_backup::restoreCancelKeepsAlive()
{
    QFETCH(QString, choice);
    QFETCH(bool, asked);
    addDept(QStringLiteral("KEEP"), QStringLiteral("留"));
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("b.BAK"));
    QString error;
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
    addDept(QStringLiteral("NEW"), QStringLiteral("新"));

    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Starts true, so the test also fails if the file dialog was never shown.
    bool keepAliveWhileChoosing = true;
    msgs->onFile = [&](const FileChoice &) {
        // Read while the dialog is open: keep-alive and its timer must both be off then.
        keepAliveWhileChoosing = gKeepAlive || fm_DM->Timer1->isActive();
        // The "backup" row hands back a real backup so the restore question is reached; the other
        // rows return the null or blank choice as it is.
        return choice == QLatin1String("backup") ? file : choice;
    };
    msgs->answers = {false};
    w.act_RestoreExecute();
    QVERIFY(!keepAliveWhileChoosing);
    QCOMPARE(msgs->texts, asked ? QStringList{Backup::RestoreQuestion} : QStringList());
    // Though init left them off, keep-alive and its timer run after a cancelled restore, and
    // window, connection and data stay as they were.
    QVERIFY(gKeepAlive);
    QVERIFY(fm_DM->Timer1->isActive());
    QVERIFY(!TerminateRequested());
    QVERIFY(w.isVisible());
    QVERIFY(fm_DM->isOpen());
    QCOMPARE(fm_DM->params().database, db->params.database);
    QCOMPARE(deptName(QStringLiteral("NEW")), QStringLiteral("新"));
    // Stopped again, so the running timer does not reach the next test.
    fm_DM->Timer1->stop();
    gKeepAlive = false;
}

void tst_backup::badFileIsRefused_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("text file") << "text";
    QTest::newRow("empty file") << "empty";
    QTest::newRow("missing file") << "missing";
    QTest::newRow("truncated backup") << "truncated";
    QTest::newRow("backup missing its last bytes") << "tail";
    QTest::newRow("backup of another database") << "foreign";
    QTest::newRow("file of the other engine") << "otherEngine";
    QTest::newRow("only tUser and tRKMaster") << "twoTables";
    QTest::newRow("a table missing") << "missingTable";
    QTest::newRow("a renamed column") << "renamedColumn";
    QTest::newRow("an extra table") << "extraTable";
    QTest::newRow("a newer schema") << "newerSchema";
    QTest::newRow("a trigger") << "trigger";
    QTest::newRow("code run by a check") << "checkRunsCode";
    QTest::newRow("a COPY FROM PROGRAM after the COPY of a data entry") << "copyThenFromProgram";
    QTest::newRow("a COPY TO PROGRAM after the COPY of a data entry") << "copyThenToProgram";
    QTest::newRow("SELECTs after the COPY of a data entry") << "copyThenSelect";
    QTest::newRow("a value that does not fit its column") << "unfitValue";
    QTest::newRow("amounts with more decimals than the column keeps") << "moreDecimals";
    QTest::newRow("an unescaped end marker at the end of a row") << "endMarkerInRow";
}

void tst_backup::badFileIsRefused()
{
    QFETCH(QString, kind);
    // Set only by rows whose file would run a command that creates this file; its absence
    // afterwards shows nothing ran.
    QString marker;
    const bool pg = TestDb::engine() == DbDriver::PostgreSQL;
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("bad.BAK"));
    // Writes the bad file in place, replacing any earlier content.
    auto write = [&](const QByteArray &bytes) {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    if (kind == QLatin1String("text")) {
        write(QByteArray("这不是数据库 / not a database\n").repeated(200));
    } else if (kind == QLatin1String("empty")) {
        write(QByteArray());
    } else if (kind == QLatin1String("truncated") || kind == QLatin1String("tail")) {
        // Half a file loses the archive's table of contents; a missing tail only the last data.
        QString error;
        QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
        QFile f(file);
        // tail cuts 16 bytes off the end; truncated keeps half the size.
        QVERIFY(f.resize(kind == QLatin1String("tail") ? f.size() - 16 : f.size() / 2));
    } else if (kind == QLatin1String("foreign")) {
        makeScratchBackup(TestDb::engine(), {QStringLiteral("foo"), QStringLiteral("bar")}, file);
    } else if (kind == QLatin1String("otherEngine")) {
        if (pg) // a sound SQLite file, even with our table names, is no archive for pg_restore
            makeScratchBackup(DbDriver::SQLite, {QStringLiteral("tUser"), QStringLiteral("tRKMaster")}, file);
        else
            write(QByteArray("PGDMP\x01\x0e\x00\x04\x08\x01\x01", 12) + QByteArray(4000, '\x07'));
    } else if (kind == QLatin1String("twoTables")) {
        makeScratchBackup(TestDb::engine(), {QStringLiteral("tUser"), QStringLiteral("tRKMaster")}, file);
    } else if (kind == QLatin1String("missingTable")) {
        makeChangedBackup({QStringLiteral("DROP TABLE tDRDetail")}, file);
    } else if (kind == QLatin1String("renamedColumn")) {
        makeChangedBackup({QStringLiteral("ALTER TABLE tUnit RENAME COLUMN memo TO memo2")}, file);
    } else if (kind == QLatin1String("extraTable")) {
        makeChangedBackup({QStringLiteral("CREATE TABLE tExtra (x integer)")}, file);
    } else if (kind == QLatin1String("newerSchema")) {
        // One version past the program's, so the backup claims a newer schema.
        makeChangedBackup({QStringLiteral("UPDATE tSchemaVersion SET Version = Version + 1")}, file);
    } else if (kind == QLatin1String("trigger")) {
        if (pg)
            makeChangedBackup({QStringLiteral("CREATE FUNCTION nvkd_t() RETURNS trigger LANGUAGE plpgsql AS $$BEGIN RETURN NEW; END$$"),
                               QStringLiteral("CREATE TRIGGER tr BEFORE INSERT ON tUser FOR EACH ROW EXECUTE FUNCTION nvkd_t()")},
                              file);
        else
            makeChangedBackup({QStringLiteral("CREATE TRIGGER tr AFTER INSERT ON tDepartment BEGIN DELETE FROM tUser; END")}, file);
    } else if (kind == QLatin1String("checkRunsCode")) {
        if (pg) {
            // A check constraint that runs a shell command on the server when a row is restored.
            marker = QDir::temp().filePath(QStringLiteral("nvkd-marker-") + QUuid::createUuid().toString(QUuid::Id128));
            // The check constraint's function runs COPY TO PROGRAM, which creates the marker file
            // on the server whenever a row is checked.
            makeChangedBackup({QStringLiteral("CREATE FUNCTION nvkd_x(integer) RETURNS boolean LANGUAGE plpgsql AS "
                                              "$$BEGIN EXECUTE format('COPY (SELECT 1) TO PROGRAM %L', 'touch %1'); "
                                              "RETURN true; END$$").arg(marker),
                               QStringLiteral("ALTER TABLE tDRFA ADD CONSTRAINT c CHECK (nvkd_x(qsh))"),
                               QStringLiteral("INSERT INTO tDRFA (name, qsh) VALUES ('x', 1)")},
                              file);
            // The INSERT above already ran the check and created the marker, so it is removed
            // before the restore; a marker found afterwards can only come from the restore.
            QFile::remove(marker);
        } else {
            // On SQLite the changed backup gets a view instead.
            makeChangedBackup({QStringLiteral("CREATE VIEW v AS SELECT * FROM tUser")}, file);
        }
    } else if (kind == QLatin1String("unfitValue")) {
        // QSKIP ends the test function at once.
        if (!pg)
            QSKIP("PostgreSQL only: a SQLite column takes a value of any type");
        // Found only while the rows are loaded, after the tables were made anew.
        makeChangedBackup({QStringLiteral("ALTER TABLE tDRFA ALTER COLUMN qsh TYPE text"),
                           QStringLiteral("INSERT INTO tDRFA (name, qsh) VALUES ('x', 'abc')")},
                          file);
    } else if (kind == QLatin1String("moreDecimals")) {
        if (!pg)
            QSKIP("PostgreSQL only: a SQLite backup with another column type is refused by its schema (changedSchemaIsNotRestored)");
        // A numeric column of ten decimals holds a value with nine, more than the program's column
        // keeps.
        makeChangedBackup({QStringLiteral("ALTER TABLE tRKDetail ALTER COLUMN sl TYPE numeric(30,10)"),
                           QStringLiteral("INSERT INTO tRKDetail (BillNo, spname, sl) VALUES ('B1', 'x', 0.123456789)")},
                          file);
    } else if (kind == QLatin1String("endMarkerInRow")) {
        if (!pg)
            QSKIP("PostgreSQL archives only");
        // Dumped without compression, a row whose last field is "\\." (a backslash and a point,
        // escaped) is changed into one that ends in an unescaped "\.", of the same length.
        ConnectParams p = db->params;
        p.database = TestDb::uniqueName();
        QString error;
        QVERIFY2(Tfm_DM::createDatabase(p, TestDb::AdminPassword, &error), qPrintable(error));
        scratch << p;
        QVERIFY2(fm_DM->open(p, &error), qPrintable(error));
        // Row 'a' has the two characters backslash and point as ccode; COPY escapes the backslash,
        // so that row ends in tab, two backslashes, point and line break.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tDRFA (name, ccode) VALUES ('a', ?), ('b', 'z')"), {QStringLiteral("\\.")}));
        Backup::ToolCall dump = Backup::pgDumpCall(pgTool(QStringLiteral("pg_dump")), p, file);
        // Without compression the row text can be found and changed in the archive file.
        dump.args << QStringLiteral("--compress=0");
        toolOutput(dump);
        QVERIFY(QFileInfo(file).size() > 0);
        QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QByteArray archive = f.readAll();
        // Five bytes: tab, backslash, backslash, point, line break.
        const qsizetype at = archive.indexOf("\t\\\\.\n");
        QVERIFY(at > 0);
        // Five bytes again (tab, x, backslash, point, line break), so no offset in the archive
        // moves.
        archive.replace(at, 5, "\tx\\.\n");
        QVERIFY(f.seek(0));
        QCOMPARE(f.write(archive), archive.size());
    } else if (kind.startsWith(QLatin1String("copyThen"))) {
        if (!pg)
            QSKIP("PostgreSQL archives only");
        // A second statement sent along with the data's COPY, writing a file on the server.
        marker = QDir::temp().filePath(QStringLiteral("nvkd-marker-") + QUuid::createUuid().toString(QUuid::Id128));
        // Each extra statement would create the marker file if the server ran it: from a program,
        // to a program, or by exporting a large object.
        const QString extra = kind == QLatin1String("copyThenFromProgram")
            ? QStringLiteral("COPY public.tdrfa (name) FROM PROGRAM 'touch %1';\n")
            : kind == QLatin1String("copyThenToProgram")
            ? QStringLiteral("COPY (SELECT 1) TO PROGRAM 'touch %1';\n")
            : QStringLiteral("SELECT pg_catalog.lo_from_bytea(4242, '\\x6e76'::bytea);\nSELECT pg_catalog.lo_export(4242, '%1');\n");
        makeCraftedArchive(extra.arg(marker), file);
    }
    // A failed or skipped preparation stops here.
    if (QTest::currentTestFailed())
        return;
    // The file as it was before the restore; a missing file reads as empty.
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    // Added after every backup above, so the row's survival shows the database was left as it was.
    addDept(QStringLiteral("KEEP"), QStringLiteral("原有数据"));
    const qint64 depts = count(QStringLiteral("tDepartment"));
    const qint64 users = count(QStringLiteral("tUser"));
    QVERIFY(users > 0);

    Tfm_Main w;
    restoreFrom(w, file);
    if (QTest::currentTestFailed())
        return;
    // Two texts: the restore question and the refusal.
    QCOMPARE(msgs->texts.size(), 2);
    QVERIFY2(msgs->texts[1].startsWith(Backup::RestoreFailedText + QStringLiteral("\r\r")), qPrintable(msgs->texts[1]));
    QVERIFY(!msgs->texts.contains(Backup::RestoreDoneText));
    QVERIFY(msgs->texts[1].size() > Backup::RestoreFailedText.size() + 2); // the cause follows
    // ... in the program's language first, whatever the engine or its tool said.
    const QChar cause = msgs->texts[1].at(Backup::RestoreFailedText.size() + 2);
    // U+3000 starts the CJK symbols, with the ideographs above it, while an engine or tool message
    // in English starts below it.
    QVERIFY2(cause.unicode() >= 0x3000, qPrintable(msgs->texts[1]));
    QVERIFY(TerminateRequested());
    QVERIFY(!w.isVisible());
    QVERIFY(!gKeepAlive);

    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    QCOMPARE(deptName(QStringLiteral("KEEP")), QStringLiteral("原有数据"));
    QCOMPARE(count(QStringLiteral("tDepartment")), depts);
    QCOMPARE(count(QStringLiteral("tUser")), users);
    // The test database holds no tRKMaster rows, and none may come in from the file.
    QCOMPARE(count(QStringLiteral("tRKMaster")), 0);
    if (!marker.isEmpty())
        QVERIFY2(!QFileInfo::exists(marker), "the archive ran a command on the server");
    // The restore creates no missing file and leaves every other one byte for byte.
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(file));
    else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

// A sound SQLite backup whose page size differs from the database's restores like any other.
void tst_backup::otherPageSizeRestores()
{
    if (TestDb::engine() != DbDriver::SQLite)
        QSKIP("SQLite files only");
    // Added before the backup, so it must come back.
    addDept(QStringLiteral("PG1"), QStringLiteral("一页"));
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("page.BAK"));
    QString error;
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
    {
        const QString name = QStringLiteral("page_") + QUuid::createUuid().toString(QUuid::Id128);
        {
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(file);
            QVERIFY(other.open());
            QSqlQuery q(other);
            // SQLite changes a database's page size only by VACUUM outside WAL mode; this also
            // leaves no -wal file beside the backup.
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size=1024")));
            QVERIFY(q.exec(QStringLiteral("VACUUM")));
            // Read back to prove the page size really changed.
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1024);
            other.close();
        }
        // Removed after the QSqlDatabase handle in the inner block is gone, as removeDatabase
        // needs.
        QSqlDatabase::removeDatabase(name);
    }
    // Added after the backup, so the restore must take it away.
    addDept(QStringLiteral("PG2"), QStringLiteral("二页"));

    restoreSucceeds(file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(deptName(QStringLiteral("PG1")), QStringLiteral("一页"));
    QCOMPARE(deptName(QStringLiteral("PG2")), QStringLiteral("<none>"));
    // A new row after the restore still gets a key.
    addDept(QStringLiteral("PG3"), QStringLiteral("三页"));
    QCOMPARE(deptName(QStringLiteral("PG3")), QStringLiteral("三页"));
}

// A database made before its plain indexes (those that only speed reads) joined the program, and
// a backup of it, are taken as they are; the program makes the missing indexes when it opens the
// database again. The reads that use them find the same rows.
void tst_backup::backupWithoutPlainIndexes()
{
    const bool pg = TestDb::engine() == DbDriver::PostgreSQL;
    // Names are lowered, so they compare the same on both engines whatever case each stored.
    const QString indexNames = pg ? QStringLiteral("SELECT lower(indexname) AS n FROM pg_indexes WHERE schemaname=current_schema()")
                                  : QStringLiteral("SELECT lower(name) AS n FROM sqlite_master WHERE type='index'");
    const auto indexes = [&] {
        QStringList names;
        const DbResult r = fm_DM->query(indexNames);
        for (int i = 0; i < r.size(); ++i)
            names << r.text(i, QStringLiteral("n"));
        return names;
    };
    // The two plain indexes, in lower case to match the query.
    const QStringList plain{QStringLiteral("ix_trkmaster_dtdate"), QStringLiteral("ix_trkdetail_billno")};
    for (const QString &i : plain)
        QVERIFY2(indexes().contains(i), qPrintable(i));

    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("older.BAK"));
    // The scratch database drops both indexes and gets one bill of one line dated 2026-12-15.
    makeChangedBackup({QStringLiteral("DROP INDEX ix_tRKMaster_dtDate"), QStringLiteral("DROP INDEX ix_tRKDetail_BillNo"),
                       QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,zje,UpdateTime) VALUES ('B1','2026-12-15 00:00:00',5,0)"),
                       QStringLiteral("INSERT INTO tRKDetail (BillNo,spname,sl,dj,je) VALUES ('B1','螺丝',2,2.5,5)")},
                      file);
    if (QTest::currentTestFailed())
        return;
    restoreSucceeds(file);
    if (QTest::currentTestFailed())
        return;
    // After the restore both indexes are present again, though the backup had none.
    for (const QString &i : plain)
        QVERIFY2(indexes().contains(i), qPrintable(i));
    // The half-open day from 2026-12-15 to 2026-12-16 must find exactly the one line.
    const DbResult r = fm_DM->query(QStringLiteral("SELECT B.spname FROM tRKMaster A JOIN tRKDetail B ON A.BillNo=B.BillNo "
                                                   "WHERE A.dtDate >= ? AND A.dtDate < ?"),
                                    {QDate(2026, 12, 15), QDate(2026, 12, 16)});
    QVERIFY2(r.ok && r.size() == 1, qPrintable(r.error));
    QCOMPARE(r.text(0, QStringLiteral("spname")), QStringLiteral("螺丝"));

    // The live database without them, as an older program left it: opened, it has them.
    QVERIFY(fm_DM->exec(QStringLiteral("DROP INDEX ix_tRKMaster_dtDate")));
    QVERIFY(!indexes().contains(plain[0]));
    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    QVERIFY(indexes().contains(plain[0]));
}

// A table of the program's SQLite script made again with Change applied to its CREATE statement;
// its indexes follow. The table starts empty.
static QStringList sqliteRebuilt(const QString &table, const QString &pattern, const QString &replacement)
{
    // The SQLite script from the program's resources; without it the result is empty and the
    // test's check of non-empty changes fails.
    QFile f(QStringLiteral(":/sql/schema.sqlite.sql"));
    if (!f.open(QIODevice::ReadOnly))
        return {};
    const QString script = QString::fromUtf8(f.readAll());
    // Non-greedy up to the first line that is just ");", so only that table's statement is taken.
    const QRegularExpression create(QStringLiteral("CREATE TABLE %1 \\(.*?\\n\\);").arg(table),
                                    QRegularExpression::DotMatchesEverythingOption);
    QString statement = create.match(script).captured(0);
    // Every match in the statement is replaced: " PRIMARY KEY AUTOINCREMENT| COLLATE NOCASE"
    // removes tProduct's key and every collation in it.
    const QString changed = statement.replace(QRegularExpression(pattern), replacement);
    // The old table goes first, its indexes with it in SQLite, then the changed CREATE, then the
    // table's indexes from the script.
    QStringList out{QStringLiteral("DROP TABLE %1").arg(table), changed};
    const QRegularExpression index(QStringLiteral("^CREATE (UNIQUE )?INDEX \\w+ ON %1 .*;$").arg(table),
                                   QRegularExpression::MultilineOption);
    // Each index statement must sit on one line, as MultilineOption anchors ^ and $ at line ends.
    for (auto it = index.globalMatch(script); it.hasNext();)
        out << it.next().captured(0);
    return out;
}

// A backup whose keys, constraints, indexes, collations or column types differ from the program's.
// A SQLite backup is the database file itself and is refused, saying what differs. A PostgreSQL
// archive's schema is never run: the restored database has the program's schema and the rows.
void tst_backup::changedSchemaIsNotRestored_data()
{
    QTest::addColumn<QStringList>("sqliteChanges");
    QTest::addColumn<QStringList>("pgChanges");
    QTest::addColumn<QStringList>("named"); // what the refusal names
    const QString extraIndex = QStringLiteral("CREATE UNIQUE INDEX ux_extra ON tRKDetail (BillNo)");
    // Each row gives one difference written for SQLite and for PostgreSQL, and the names a SQLite
    // refusal must contain.
    QTest::newRow("extra unique index on tRKDetail.BillNo")
        << QStringList{extraIndex} << QStringList{extraIndex} << QStringList{"tRKDetail", "BillNo"};
    QTest::newRow("extra unique constraint on tRKDetail.BillNo")
        << sqliteRebuilt(QStringLiteral("tRKDetail"), QStringLiteral("(BillNo\\s+TEXT COLLATE NOCASE),"), QStringLiteral("\\1 UNIQUE,"))
        << QStringList{"ALTER TABLE tRKDetail ADD CONSTRAINT trkdetail_billno_key UNIQUE (BillNo)"}
        << QStringList{"tRKDetail", "BillNo"};
    // A lost key is named through its column autoid.
    QTest::newRow("tProduct without its key and collation")
        << sqliteRebuilt(QStringLiteral("tProduct"), QStringLiteral(" PRIMARY KEY AUTOINCREMENT| COLLATE NOCASE"), QString())
        << QStringList{"ALTER TABLE tProduct DROP CONSTRAINT tproduct_pkey", "ALTER TABLE tProduct ALTER COLUMN code TYPE text",
                       "ALTER TABLE tProduct ALTER COLUMN name TYPE text"}
        << QStringList{"tProduct", "autoid"};
    QTest::newRow("tProduct.code without its collation")
        << sqliteRebuilt(QStringLiteral("tProduct"), QStringLiteral("(code\\s+TEXT) COLLATE NOCASE"), QStringLiteral("\\1"))
        << QStringList{"ALTER TABLE tProduct ALTER COLUMN code TYPE text"} << QStringList{"tProduct", "code"};
    QTest::newRow("tRKDetail.sl of another type")
        << sqliteRebuilt(QStringLiteral("tRKDetail"), QStringLiteral("(\\bsl\\s+)REAL"), QStringLiteral("\\1TEXT"))
        << QStringList{"ALTER TABLE tRKDetail ALTER COLUMN sl TYPE text"} << QStringList{"tRKDetail", "sl"};
    QTest::newRow("a unique index missing")
        << QStringList{"DROP INDEX ux_tProduct_code"} << QStringList{"DROP INDEX ux_tProduct_code"}
        << QStringList{"tProduct", "ux_tProduct_code"};
    // The check takes only texts shorter than three characters, so the seeded line 'ab' still fits
    // the changed database.
    QTest::newRow("a check on a column")
        << sqliteRebuilt(QStringLiteral("tRKDetail"), QStringLiteral("(spname\\s+TEXT COLLATE NOCASE),"),
                         QStringLiteral("\\1 CHECK (length(spname) < 3),"))
        << QStringList{"ALTER TABLE tRKDetail ADD CONSTRAINT c CHECK (length(spname) < 3)"} << QStringList{"tRKDetail"};
}

void tst_backup::changedSchemaIsNotRestored()
{
    QFETCH(QStringList, sqliteChanges);
    QFETCH(QStringList, pgChanges);
    QFETCH(QStringList, named);
    const bool pg = TestDb::engine() == DbDriver::PostgreSQL;
    // Only the running engine's changes are used; an empty list means the row lacks its
    // statements.
    QStringList changes = pg ? pgChanges : sqliteChanges;
    QVERIFY(changes.size() > 0);
    // Rows added after the change that fit both it and the program's schema.
    changes << QStringLiteral("INSERT INTO tProduct (code, name, stop) VALUES ('P1', '螺丝', 0)")
            << QStringLiteral("INSERT INTO tRKDetail (BillNo, spname, sl) VALUES ('B1', 'ab', 2)");
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("changed.BAK"));
    makeChangedBackup(changes, file);
    if (QTest::currentTestFailed())
        return;
    addDept(QStringLiteral("KEEP"), QStringLiteral("原有数据"));
    // PostgreSQL's schema is dumped now, to prove afterwards that the archive did not change it.
    const QString schemaBefore = pg ? pgSchemaDump() : QString();
    const QStringList before = snapshot();

    Tfm_Main w;
    restoreFrom(w, file);
    if (QTest::currentTestFailed())
        return;
    // On either engine the question and one result text come, and the program asks to end.
    QCOMPARE(msgs->texts.size(), 2);
    QVERIFY(TerminateRequested());
    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    if (!pg) {
        const QString text = msgs->texts[1];
        QVERIFY2(text.startsWith(Backup::RestoreFailedText + QStringLiteral("\r\r")), qPrintable(text));
        for (const QString &n : std::as_const(named))
            QVERIFY2(text.contains(n), qPrintable(text));
        // A refused SQLite file leaves every row of the database as it was.
        QCOMPARE(snapshot(), before);
        return;
    }
    // PostgreSQL replays only the rows, so the restore succeeds and the schema stays the
    // program's.
    QCOMPARE(msgs->texts[1], Backup::RestoreDoneText);
    QCOMPARE(pgSchemaDump(), schemaBefore);
    // The KEEP row is gone: the archive's rows replaced the data.
    QCOMPARE(deptName(QStringLiteral("KEEP")), QStringLiteral("<none>"));
    // The rows came back; the code is case-blind again, and a bill of two lines saves.
    const DbResult r = fm_DM->query(QStringLiteral("SELECT name FROM tProduct WHERE code = ?"), {QStringLiteral("p1")});
    QVERIFY(r.ok && r.size() == 1);
    QCOMPARE(r.text(0, QStringLiteral("name")), QStringLiteral("螺丝"));
    QCOMPARE(count(QStringLiteral("tRKDetail")), 1);
    // Two lines with one BillNo and a four-character spname save only without the extra unique
    // index and the check.
    for (int line = 0; line < 2; ++line)
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKDetail (BillNo, spname, sl) VALUES ('B2', 'abcd', ?)"), {line + 1}));
}

// Every value of a normal backup comes back as it was: texts with tabs, line breaks, backslashes
// and quotes, empty texts and NULLs, binary data of every byte, amounts, dates and keys.
void tst_backup::restoreKeepsEveryValue()
{
    QByteArray allBytes;
    // Each byte value from 0 to 255 once, for the pic column.
    for (int b = 0; b < 256; ++b)
        allBytes += char(b);
    // COPY's tab, line break and backslash, the texts "\N" and "\." inside a value, quotes and a
    // carriage return.
    const QString odd = QStringLiteral("甲\t乙\n丙\\丁 'q' \"d\" \\N \\. |\r末");
    // An empty memo and a NULL spdl must stay apart; typeid 9007199254740993 is 2^53 + 1, which a
    // double cannot hold, so a trip through floating point would change it.
    const qint64 product = insert(QStringLiteral("INSERT INTO tProduct (code, name, memo, spdl, lsj, typeid, stop, pic) "
                                                 "VALUES (?, ?, ?, ?, ?, ?, 0, ?)"),
                                  {QStringLiteral("V1"), odd, QString(""), QVariant(), 12345.6789, 9007199254740993LL, allBytes});
    QVERIFY(product > 0);
    // A time with milliseconds, a negative amount of one cent, and a memo of exactly "\.", COPY's
    // end marker when left unescaped.
    QVERIFY(insert(QStringLiteral("INSERT INTO tRKMaster (BillNo, dtDate, zje, memo, UpdateTime) VALUES (?, ?, ?, ?, 3)"),
                   {QStringLiteral("20240229-0001"), QDateTime(QDate(2024, 2, 29), QTime(13, 14, 15, 123)), -0.01,
                    QStringLiteral("\\.")}) > 0);
    for (int line = 0; line < 2; ++line)
        QVERIFY(insert(QStringLiteral("INSERT INTO tRKDetail (BillNo, spname, sl, dj, je) VALUES (?, ?, ?, ?, ?)"),
                       {QStringLiteral("20240229-0001"), odd, 1.5, 2.25, 3.38}) > 0);
    // Taken before the backup and compared after the restore.
    const QStringList before = snapshot();
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("values.BAK"));
    QString error;
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));

    // Changes after the backup, which the restore must undo.
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tProduct")));
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tRKDetail SET spname = 'x'")));
    addDept(QStringLiteral("NEW"), QStringLiteral("新"));

    restoreSucceeds(file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(snapshot(), before);
    const DbResult pic = fm_DM->query(QStringLiteral("SELECT pic, name FROM tProduct WHERE code = 'V1'"));
    QVERIFY(pic.ok && pic.size() == 1);
    QCOMPARE(pic.value(0, QStringLiteral("pic")).toByteArray(), allBytes);
    QCOMPARE(pic.value(0, QStringLiteral("name")).toString(), odd);
    // New keys follow the restored ones.
    QVERIFY(insert(QStringLiteral("INSERT INTO tProduct (code, name, stop) VALUES ('V2', 'n', 0)")) > product);
}

// The check of an archive's data as text, on what a crafted archive could carry. Nothing but the
// session settings, the COPY of a table of ours with its columns, data rows and key counters passes.
void tst_backup::scriptCheck_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    // tDRFA's nine columns, as the header a dump writes before the data.
    const QString copy = QStringLiteral("COPY public.tdrfa (autoid, name, sheet, qsh, jsh, zdflag, cfflag, endcol, ccode) FROM stdin;\n");
    // Nine fields; "\N" is NULL in COPY text.
    const QString row = QStringLiteral("1\tx\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n");
    // Key counters of our own sequences pass.
    QTest::newRow("sequence value") << "SELECT pg_catalog.setval('public.tuser_autoid_seq', 5, true);" << true;
    QTest::newRow("data rows") << copy + row + row + "\\." << true;
    QTest::newRow("columns in another order")
        << "COPY public.tdrfa (name, autoid, sheet, qsh, jsh, zdflag, cfflag, endcol, ccode) FROM stdin;\n" + row + "\\." << true;
    QTest::newRow("index") << "CREATE UNIQUE INDEX ux_tuser_optcode ON public.tuser USING btree (optcode);" << false;
    QTest::newRow("drop of ours") << "DROP TABLE IF EXISTS public.tuser;" << false;
    QTest::newRow("function call") << "SELECT public.evil();" << false;
    QTest::newRow("expression index") << "CREATE INDEX i ON public.tuser USING btree (lower(optcode));" << false;
    // A second statement on the line of an allowed one is refused.
    QTest::newRow("statement after a set") << "SET lock_timeout = 0; SELECT 1;" << false;
    QTest::newRow("role") << "SET role = postgres;" << false;
    QTest::newRow("other encoding") << "SET client_encoding = 'LATIN1';" << false;
    QTest::newRow("drop of another table") << "DROP TABLE IF EXISTS public.other;" << false;
    QTest::newRow("copy to a program") << "COPY public.tuser (optcode) TO PROGRAM 'id';" << false;
    QTest::newRow("copy from a program") << "COPY public.tdrfa (autoid, name, sheet, qsh, jsh, zdflag, cfflag, endcol, ccode) "
                                            "FROM PROGRAM 'id';" << false;
    // A table definition is refused whether its check sits on the first line or on a line of its
    // own.
    QTest::newRow("check on the first line") << "CREATE TABLE public.tschemaversion (version integer CHECK (public.evil()),\n"
                                                "    x integer\n);" << false;
    QTest::newRow("check in a table") << "CREATE TABLE public.tschemaversion (\n    version integer,\n"
                                         "    CONSTRAINT c CHECK (public.evil())\n);" << false;
    QTest::newRow("statement after the COPY") << copy + "COPY (SELECT 1) TO PROGRAM 'id';\n" + row + "\\." << false;
    QTest::newRow("statement after the end marker") << copy + row + "\\.\nSELECT 1;" << false;
    // A COPY with no end marker before the text ends.
    QTest::newRow("data without its end marker") << copy + row << false;
    // Eight fields for nine columns.
    QTest::newRow("a row with a field too few") << copy + "1\tx\t\\N\t1\t\\N\t\\N\t\\N\t\\N\n\\." << false;
    QTest::newRow("a raw carriage return") << copy + "1\tx\r\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n\\." << false;
    QTest::newRow("table of another program") << "COPY public.other (x) FROM stdin;\n1\n\\." << false;
    QTest::newRow("a column missing") << "COPY public.tdrfa (autoid, name) FROM stdin;\n1\tx\n\\." << false;
    QTest::newRow("a column of another program")
        << "COPY public.tdrfa (autoid, name, sheet, qsh, jsh, zdflag, cfflag, endcol, ccode, x) FROM stdin;\n\\." << false;
    QTest::newRow("a column twice")
        << "COPY public.tdrfa (autoid, name, sheet, qsh, jsh, zdflag, cfflag, endcol, ccode, name) FROM stdin;\n\\." << false;
    // Unquoted, the server folds names to "tdrfa"; a quoted "tDRFA" is another table to it.
    QTest::newRow("a quoted name in another case") << "COPY public.\"tDRFA\" (autoid) FROM stdin;\n\\." << false;
    QTest::newRow("the counter of another sequence") << "SELECT pg_catalog.setval('public.other_seq', 5, true);" << false;
    QTest::newRow("a table's data twice") << copy + row + "\\.\n" + copy + "\\." << false;
    // Only COPY's own escapes: any other backslash the server reads in its own way, and an
    // unescaped "\." ends the table's data there.
    QTest::newRow("escapes of COPY") << copy + "1\tx\\t\\n\\r\\b\\f\\v\\\\\\011\\7\\x41\\xf\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n\\."
                                     << true;
    // An unescaped "\." is refused whether it ends a row's last field or sits inside a field.
    QTest::newRow("an end marker at the end of a row") << copy + "1\tx\t\\N\t1\t\\N\t\\N\t\\N\t\\N\tx\\.\n\\." << false;
    QTest::newRow("an end marker inside a field") << copy + "1\tx\\.y\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n\\." << false;
    QTest::newRow("a backslash before a letter") << copy + "1\tx\\q\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n\\." << false;
    QTest::newRow("a backslash at the end of a field") << copy + "1\tx\\\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n\\." << false;
    // "\N" means NULL only as a whole field; inside a text it is refused.
    QTest::newRow("NULL inside a text") << copy + "1\tx\\N\t\\N\t1\t\\N\t\\N\t\\N\t\\N\t\\N\n\\." << false;
    // Amounts keep the decimals of their column: more would be rounded on the way in.
    const QString base = QStringLiteral("COPY public.tbase (autoid, code, name, py, stop, memo, ccode, spdl, sfbz, sfzx, wxtc) FROM stdin;\n"
                                        "1\tc\tn\t\\N\t0\t\\N\t3\t\\N\t%1\t\\N\t\\N\n\\.");
    // From these rows: sfbz takes up to 16 integer digits and 2 decimals, so 1.125 and a 17-digit
    // amount are refused; NaN is refused too.
    QTest::newRow("an amount with its column's decimals") << base.arg("-1234567890123456.12") << true;
    QTest::newRow("an amount without decimals") << base.arg("7") << true;
    QTest::newRow("an amount with more decimals") << base.arg("0.123456789") << false;
    QTest::newRow("an amount with one decimal too many") << base.arg("1.125") << false;
    QTest::newRow("an amount too large") << base.arg("12345678901234567.00") << false;
    QTest::newRow("not a number") << base.arg("NaN") << false;
}

void tst_backup::scriptCheck()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    // Built without a sink, so only the check runs and nothing is replayed.
    Backup::PgScriptCheck check;
    // A session setting first, as a dump begins.
    check.feed(QStringLiteral("SET statement_timeout = 0;"));
    for (const QString &line : statement.split(QLatin1Char('\n')))
        check.feed(line);
    const QString error = check.finish();
    // A lone statement never makes a whole backup; what matters is whether the statement was refused.
    QVERIFY(!error.isEmpty());
    // An allowed statement leaves only the complaint that tables are missing (缺少数据表); a refused
    // one reports its own cause instead.
    QVERIFY2(error.contains(QStringLiteral("缺少数据表")) == allowed, qPrintable(error));
}

// What reaches the database of an archive's data: only its rows, unchanged, under the table's own
// column names, and the key counters of identity columns; a refusal stops it at once.
void tst_backup::dataReplayPassesOnlyRows()
{
    // Records each call the check makes on its sink; an empty return lets the check go on.
    struct Recorder : Backup::PgDataSink
    {
        QStringList events;
        QString beginTable(const SchemaTable &table, const QStringList &columns) override
        {
            events << table.name + QLatin1Char(' ') + columns.join(QLatin1Char(','));
            return QString();
        }
        QString row(const QByteArray &line) override
        {
            events << QStringLiteral("row ") + QString::fromUtf8(line);
            return QString();
        }
        QString endTable() override
        {
            events << QStringLiteral("end");
            return QString();
        }
        QString setCounter(const SchemaTable &table, const QString &column, qint64 value, bool called) override
        {
            events << QStringLiteral("counter %1.%2 %3 %4").arg(table.name, column).arg(value).arg(called);
            return QString();
        }
    };
    // A dump's text: comments, a client command, settings, tRKDetail's data with escapes and a
    // last field that reads like a statement, its counter, then tUser with only two of its columns
    // and tbase after it.
    const QStringList text = {
        "--", "-- PostgreSQL database dump", "--", "\\restrict abc", "SET client_encoding = 'UTF8';",
        "SELECT pg_catalog.set_config('search_path', '', false);", "",
        "COPY public.trkdetail (billno, autoid, spcode, spname, spxh, sppp, spdw, sl, dj, je, memo) FROM stdin;",
        "B1\t7\t\\N\t甲\\t乙\\\\\t\t\\N\t\\N\t1.50\t2.00\t3.00\tSELECT 1;", "\\.", "",
        "SELECT pg_catalog.setval('public.trkdetail_autoid_seq', 9, true);",
        "COPY public.tuser (autoid, optcode) FROM stdin;", "1\tADMIN", "\\.",
        "COPY public.tbase (autoid) FROM stdin;", "1", "\\."};
    Recorder sink;
    Backup::PgScriptCheck check(&sink);
    for (const QString &line : text)
        check.feed(line);
    // Refused because tUser's COPY lacks columns.
    QVERIFY(check.failed());
    QVERIFY2(check.finish().contains(QStringLiteral("tUser")), qPrintable(check.finish()));
    // Only tRKDetail reached the sink: its columns in the schema's spelling (BillNo), the row byte
    // for byte, its end, and counter 9 with called true; nothing of tUser or tbase.
    QCOMPARE(sink.events, (QStringList{"tRKDetail BillNo,autoid,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo",
                                       "row B1\t7\t\\N\t甲\\t乙\\\\\t\t\\N\t\\N\t1.50\t2.00\t3.00\tSELECT 1;", "end",
                                       "counter tRKDetail.autoid 9 1"}));
}

// A statement without its end or a data row without a line break is refused as soon as it is
// longer than any statement or row of the program's tables can be, never read whole.
void tst_backup::longLinesAreRefusedAtOnce_data()
{
    QTest::addColumn<QByteArray>("head");
    QTest::addColumn<qsizetype>("limit");
    // tDRFA's schema, for the widest row it may have.
    const SchemaTable *drfa = nullptr;
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        if (t.name == QLatin1String("tDRFA"))
            drfa = &t;
    QVERIFY(drfa);
    // The limit is the longest statement the program's tables can need.
    QTest::newRow("a statement without a semicolon") << QByteArray("SET statement_timeout = ") << Backup::longestStatement();
    QTest::newRow("a row without a line break")
        << QByteArray("COPY public.tdrfa (autoid, name, sheet, qsh, jsh, zdflag, cfflag, endcol, ccode) FROM stdin;\n1\t")
        << Backup::widestRow(*drfa);
    // The widest row holds a template file of 4 MB and texts as long as a text box takes.
    const SchemaTable *report = nullptr;
    for (const SchemaTable &t : Tfm_DM::schemaTables())
        if (t.name == QLatin1String("tReport"))
            report = &t;
    QVERIFY(report);
    // COPY text writes bytea as hex, two characters per byte, so a 4 MB template needs over 8 MB;
    // the limit must still stay under 16 MB.
    QVERIFY(Backup::widestRow(*report) > 2 * 4 * 1024 * 1024);
    QVERIFY(Backup::widestRow(*report) < 16 * 1024 * 1024);
}

void tst_backup::longLinesAreRefusedAtOnce()
{
    QFETCH(QByteArray, head);
    QFETCH(qsizetype, limit);
    Backup::PgScriptCheck check;
    check.feedText(head);
    // Fed in 64 KiB pieces, as a file would be read.
    const QByteArray piece(64 * 1024, 'a');
    qsizetype fed = head.size();
    // 4 × limit plus a piece bounds the loop if the check never fails.
    while (!check.failed() && fed < 4 * limit + piece.size()) {
        check.feedText(piece);
        fed += piece.size();
    }
    QVERIFY(check.failed());
    // The refusal must come within one piece past the limit: with the 24-byte statement head and a
    // limit L, at most L + 24 + 65,536 bytes may be fed.
    QVERIFY2(fed <= limit + head.size() + piece.size(), qPrintable(QString::number(fed)));
    // The cause says the length exceeds the limit (超过).
    QVERIFY2(check.finish().contains(QStringLiteral("超过")), qPrintable(check.finish()));
}

// A backup whose key counters are missing or set back restores into a database whose counters are
// past every key: new records are taken.
void tst_backup::backupWithoutCountersTakesNewRecords()
{
    QStringList changes{QStringLiteral("INSERT INTO tProduct (code, name, stop) VALUES ('P1', 'a', 0), ('P2', 'b', 0)"),
                        QStringLiteral("INSERT INTO tRKMaster (BillNo, UpdateTime) VALUES ('20240101-0001', 0)"),
                        QStringLiteral("INSERT INTO tDepartment (id, code, name, pid, stop) VALUES ('001', '001', 'd', 0, 0)")};
    if (TestDb::engine() == DbDriver::PostgreSQL) {
        // setval(..., 1, false) makes the next key 1 again, on keys already in use.
        for (const SchemaTable &t : Tfm_DM::schemaTables())
            if (!t.identity.isEmpty())
                changes << QStringLiteral("SELECT setval(pg_get_serial_sequence('%1', '%2'), 1, false)")
                               .arg(t.name.toLower(), t.identity.toLower());
    } else {
        // SQLite keeps its AUTOINCREMENT counters in sqlite_sequence; emptying it sets them back.
        changes << QStringLiteral("DELETE FROM sqlite_sequence");
    }
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("counters.BAK"));
    makeChangedBackup(changes, file);
    if (QTest::currentTestFailed())
        return;
    restoreSucceeds(file);
    if (QTest::currentTestFailed())
        return;
    // Each insert succeeds only if its table's counter lies past every restored key.
    QVERIFY(insert(QStringLiteral("INSERT INTO tProduct (code, name, stop) VALUES ('P3', 'c', 0)")) > 0);
    QVERIFY(insert(QStringLiteral("INSERT INTO tRKMaster (BillNo, UpdateTime) VALUES ('20240101-0002', 0)")) > 0);
    QVERIFY(insert(QStringLiteral("INSERT INTO tDepartment (id, code, name, pid, stop) VALUES ('002', '002', 'e', 0, 0)")) > 0);
    QVERIFY(insert(QStringLiteral("INSERT INTO tUser (OptCode, OptName) VALUES ('U2', 'u')")) > 0);
}

// The database file itself is no backup: the restore says so and leaves it as it is.
void tst_backup::restoreFromTheDatabaseFileItself()
{
    if (TestDb::engine() != DbDriver::SQLite)
        QSKIP("SQLite only: a PostgreSQL database is no file of the workstation");
    addDept(QStringLiteral("KEEP"), QStringLiteral("原有数据"));
    Tfm_Main w;
    // The SQLite file the test database lives in is offered as the backup.
    restoreFrom(w, db->params.sqliteFile());
    if (QTest::currentTestFailed())
        return;
    // The question comes first; the refusal then gives a fixed cause.
    QCOMPARE(msgs->texts, (QStringList{Backup::RestoreQuestion,
                                       Backup::RestoreFailedText + QStringLiteral("\r\r备份文件不能是数据库文件本身")}));
    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    // The row added before the attempt is still there.
    QCOMPARE(deptName(QStringLiteral("KEEP")), QStringLiteral("原有数据"));
}

// Creates the application object and runs the slots of tst_backup; the included moc file carries
// its meta-object code.
QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
