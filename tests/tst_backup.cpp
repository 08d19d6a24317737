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
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTimer>
#include <QUuid>
#include <QtTest>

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
    void scriptCheck_data();
    void scriptCheck();

private:
    void addDept(const QString &code, const QString &name);
    QString deptName(const QString &code);
    qint64 count(const QString &table);
    void makeScratchBackup(DbDriver driver, const QStringList &tables, const QString &file);
    void makeChangedBackup(const QStringList &changes, const QString &file);
    void restoreFrom(Tfm_Main &w, const QString &file);
    std::unique_ptr<TestDb> db;
    std::unique_ptr<TestPrompter> msgs;
    QList<ConnectParams> scratch;
};

void tst_backup::initTestCase()
{
    registerAppWindows();
}

void tst_backup::init()
{
    msgs.reset();
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
    msgs = std::make_unique<TestPrompter>();
    gIsAdmin = true;
    gUserCode = QStringLiteral("ADMIN");
    gUserName = QStringLiteral("管理员");
    gDBName = db->params.database;
    gKeepAlive = false;
    fm_DM->Timer1->stop();
    ClearTerminateRequest();
}

void tst_backup::cleanup()
{
    ClearTerminateRequest();
    msgs.reset();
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
    return r.ok ? r.integer(0, QStringLiteral("n")) : -1;
}

// A backup of some other database of the given engine holding only the given tables; the data
// module is back on the test database afterwards.
void tst_backup::makeScratchBackup(DbDriver driver, const QStringList &tables, const QString &file)
{
    ConnectParams p = db->params;
    p.driver = driver;
    p.database = TestDb::uniqueName();
    if (driver == DbDriver::SQLite) {
        QFile f(p.sqliteFile());
        QVERIFY(f.open(QIODevice::WriteOnly)); // an empty file is an empty SQLite database
        f.close();
    } else {
        QVERIFY(fm_DM->exec(QStringLiteral("CREATE DATABASE \"%1\"").arg(p.database)));
        scratch << p;
    }
    QString error;
    QVERIFY2(fm_DM->open(p, &error), qPrintable(error));
    for (const QString &t : tables)
        QVERIFY(fm_DM->exec(QStringLiteral("CREATE TABLE %1 (x INTEGER)").arg(t)));
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO %1 (x) VALUES (1)").arg(tables.first())));
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
}

// A backup of another database made by the program's scripts, changed by Changes first.
void tst_backup::makeChangedBackup(const QStringList &changes, const QString &file)
{
    ConnectParams p = db->params;
    p.database = TestDb::uniqueName();
    QString error;
    QVERIFY2(Tfm_DM::createDatabase(p, TestDb::AdminPassword, &error), qPrintable(error));
    if (p.driver == DbDriver::PostgreSQL)
        scratch << p;
    QVERIFY2(fm_DM->open(p, &error), qPrintable(error));
    for (const QString &c : changes)
        QVERIFY2(fm_DM->exec(c, {}, &error), qPrintable(c + QStringLiteral(": ") + error));
    QVERIFY2(Backup::backupDatabase(file, &error), qPrintable(error));
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
}

// Restores File through the main window's command, the operator answering Yes.
void tst_backup::restoreFrom(Tfm_Main &w, const QString &file)
{
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    msgs->files = {file};
    msgs->answers = {true};
    w.act_RestoreExecute();
}

void tst_backup::fileName_data()
{
    QTest::addColumn<QString>("dbName");
    QTest::addColumn<QDateTime>("when");
    QTest::addColumn<QString>("expected");
    QTest::newRow("morning") << "NVKD" << QDateTime(QDate(2024, 3, 5), QTime(7, 8, 9, 12)) << "QX_NVKD_240305070809012.BAK";
    QTest::newRow("last millisecond of the year") << "NVKD" << QDateTime(QDate(2009, 12, 31), QTime(23, 59, 59, 999))
                                                  << "QX_NVKD_091231235959999.BAK";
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
    p.password = QStringLiteral("s3cr'et pw");
    p.database = QStringLiteral("NVKD");
    const QString file = QStringLiteral("/tmp/back up/-QX_NVKD.BAK");
    const QList<Backup::ToolCall> calls = {Backup::pgDumpCall(QStringLiteral("pg_dump"), p, file),
                                           Backup::pgListCall(QStringLiteral("pg_restore"), p, file),
                                           Backup::pgRestoreCall(QStringLiteral("pg_restore"), p, file, QStringLiteral("/tmp/l")),
                                           Backup::pgScriptCall(QStringLiteral("pg_restore"), p, file, QStringLiteral("/tmp/l"))};
    for (const Backup::ToolCall &c : calls) {
        QVERIFY(!c.args.join(QLatin1Char(' ')).contains(p.password));
        QVERIFY(c.args.contains(QStringLiteral("--no-password")) || c.args.contains(QStringLiteral("--list")));
        QCOMPARE(c.env.value(QStringLiteral("PGPASSWORD")), p.password);
        QCOMPARE(c.env.value(QStringLiteral("PGDATABASE")), p.database);
        QCOMPARE(c.env.value(QStringLiteral("PGHOST")), p.host);
        QCOMPARE(c.env.value(QStringLiteral("PGPORT")), QStringLiteral("5433"));
        QCOMPARE(c.env.value(QStringLiteral("PGUSER")), p.user);
        QVERIFY(c.args.join(QLatin1Char('|')).contains(file)); // one argument, blanks and all
    }
    QVERIFY(calls[0].args.contains(QStringLiteral("--format=custom")));
    QCOMPARE(calls[0].args.last(), QStringLiteral("--file=") + file);
    for (int i : {1, 2, 3}) {
        QCOMPARE(calls[i].args.last(), file);
        QCOMPARE(calls[i].args[calls[i].args.size() - 2], QStringLiteral("--"));
    }
    QVERIFY(calls[2].args.contains(QStringLiteral("--single-transaction")));
    // Only the checked entries are replayed, and the text replay checked is the same one.
    QVERIFY(calls[2].args.contains(QStringLiteral("--use-list=/tmp/l")));
    QVERIFY(calls[3].args.contains(QStringLiteral("--use-list=/tmp/l")));
    QVERIFY(calls[3].args.contains(QStringLiteral("--file=-")));
    QVERIFY(calls[0].args.contains(QStringLiteral("--dbname=NVKD")));
    QVERIFY(calls[2].args.contains(QStringLiteral("--dbname=NVKD")));
}

void tst_backup::backupProposesNameAndFolder()
{
    Tfm_Main w;
    QString seenFolder, seenName;
    msgs->onFile = [&](const FileChoice &choice) {
        seenFolder = choice.Folder;
        seenName = choice.FileName;
        return QDir(choice.Folder).filePath(choice.FileName);
    };
    w.act_BackExecute();
    QCOMPARE(msgs->fileChoices.size(), 1);
    QVERIFY(msgs->fileChoices[0].Save);
    QCOMPARE(msgs->fileChoices[0].Filter, QStringLiteral("*.BAK"));
    QCOMPARE(seenFolder, QDir(AppPaths::baseDir()).filePath(QStringLiteral("Back")));
    QVERIFY(QFileInfo(seenFolder).isDir());
    QVERIFY2(QRegularExpression(QStringLiteral("^QX_%1_\\d{15}\\.BAK$").arg(db->params.database)).match(seenName).hasMatch(),
             qPrintable(seenName));
    QCOMPARE(msgs->texts, QStringList{Backup::BackupDoneText});
    QCOMPARE(msgs->captions, QStringList{Msg::CaptionInfo});
    QVERIFY(QFileInfo(QDir(seenFolder).filePath(seenName)).size() > 0);
    // Only the finished file is left in the folder.
    QCOMPARE(QDir(seenFolder).entryList(QDir::Files | QDir::Hidden), QStringList{seenName});
    // Backups and the embedded database file are readable by their owner only.
    const auto ownerOnly = int(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QCOMPARE(int(QFile::permissions(QDir(seenFolder).filePath(seenName)) & 0x7077), ownerOnly);
    if (TestDb::engine() == DbDriver::SQLite) {
        QCOMPARE(int(QFile::permissions(db->params.sqliteFile()) & 0x7077), ownerOnly);
        QCOMPARE(int(QFile::permissions(db->params.sqliteFile() + QStringLiteral("-wal")) & 0x7077), ownerOnly);
    }
}

void tst_backup::backupCancelDoesNothing()
{
    Tfm_Main w;
    for (const QString &answer : {QString(), QStringLiteral("   ")}) {
        msgs->fileChoices.clear();
        msgs->files = {answer};
        w.act_BackExecute();
        QCOMPARE(msgs->fileChoices.size(), 1);
        QVERIFY(msgs->texts.isEmpty());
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
    gIsAdmin = false;
    gUserCode = QStringLiteral("ZHANG");
    Tfm_Main w;
    restore ? w.act_RestoreExecute() : w.act_BackExecute();
    QCOMPARE(msgs->texts, QStringList{NoRightText});
    QVERIFY(msgs->fileChoices.isEmpty());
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
        QVERIFY(f.size() > 1000);
    }
    QCOMPARE(QDir(Backup::defaultFolder()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("old.BAK")});
}

void tst_backup::roundTrip()
{
    addDept(QStringLiteral("BK1"), QStringLiteral("销售一部"));
    const qint64 users = count(QStringLiteral("tUser"));
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("QX_round.BAK"));

    Tfm_Main w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    msgs->files = {file};
    w.act_BackExecute();
    QCOMPARE(msgs->texts, QStringList{Backup::BackupDoneText});
    msgs->clear();

    // Changes after the backup: a renamed row, a new row, a deleted user.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET name=? WHERE code=?"), {QStringLiteral("改名"), QStringLiteral("BK1")}));
    addDept(QStringLiteral("BK2"), QStringLiteral("销售二部"));
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUser")));

    // Another workstation's session on the same database is ended by the restore.
    const QString otherName = QStringLiteral("other_") + QUuid::createUuid().toString(QUuid::Id128);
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
    QCOMPARE(msgs->fileChoices[0].Folder, Backup::defaultFolder());
    QCOMPARE(msgs->texts, (QStringList{Backup::RestoreQuestion, Backup::RestoreDoneText}));
    QCOMPARE(msgs->captions, (QStringList{Msg::CaptionQuestion, Msg::CaptionInfo}));
    QVERIFY(TerminateRequested());
    QVERIFY(!w.isVisible()); // closed without the exit question
    QVERIFY(!gKeepAlive);
    QVERIFY(!fm_DM->Timer1->isActive());
    if (TestDb::engine() == DbDriver::PostgreSQL) {
        QCOMPARE(fm_DM->params().database, QStringLiteral("postgres"));
        {
            QSqlDatabase other = QSqlDatabase::database(otherName, false);
            QSqlQuery q(other);
            QVERIFY(!q.exec(QStringLiteral("SELECT 1")));
            other.close();
        }
        QSqlDatabase::removeDatabase(otherName);
    } else {
        QVERIFY(!fm_DM->isOpen());
    }

    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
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
    bool keepAliveWhileChoosing = true;
    msgs->onFile = [&](const FileChoice &) {
        keepAliveWhileChoosing = gKeepAlive || fm_DM->Timer1->isActive();
        return choice == QLatin1String("backup") ? file : choice;
    };
    msgs->answers = {false};
    w.act_RestoreExecute();
    QVERIFY(!keepAliveWhileChoosing);
    QCOMPARE(msgs->texts, asked ? QStringList{Backup::RestoreQuestion} : QStringList());
    QVERIFY(gKeepAlive);
    QVERIFY(fm_DM->Timer1->isActive());
    QVERIFY(!TerminateRequested());
    QVERIFY(w.isVisible());
    QVERIFY(fm_DM->isOpen());
    QCOMPARE(fm_DM->params().database, db->params.database);
    QCOMPARE(deptName(QStringLiteral("NEW")), QStringLiteral("新"));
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
}

void tst_backup::badFileIsRefused()
{
    QFETCH(QString, kind);
    QString marker;
    const bool pg = TestDb::engine() == DbDriver::PostgreSQL;
    const QString file = QDir(Backup::defaultFolder()).filePath(QStringLiteral("bad.BAK"));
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
            makeChangedBackup({QStringLiteral("CREATE FUNCTION nvkd_x(integer) RETURNS boolean LANGUAGE plpgsql AS "
                                              "$$BEGIN EXECUTE format('COPY (SELECT 1) TO PROGRAM %L', 'touch %1'); "
                                              "RETURN true; END$$").arg(marker),
                               QStringLiteral("ALTER TABLE tDRFA ADD CONSTRAINT c CHECK (nvkd_x(qsh))"),
                               QStringLiteral("INSERT INTO tDRFA (name, qsh) VALUES ('x', 1)")},
                              file);
            QFile::remove(marker);
        } else {
            makeChangedBackup({QStringLiteral("CREATE VIEW v AS SELECT * FROM tUser")}, file);
        }
    }
    if (QTest::currentTestFailed())
        return;
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();

    addDept(QStringLiteral("KEEP"), QStringLiteral("原有数据"));
    const qint64 depts = count(QStringLiteral("tDepartment"));
    const qint64 users = count(QStringLiteral("tUser"));
    QVERIFY(users > 0);

    Tfm_Main w;
    restoreFrom(w, file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(msgs->texts.size(), 2);
    QVERIFY2(msgs->texts[1].startsWith(Backup::RestoreFailedText + QStringLiteral("\r\r")), qPrintable(msgs->texts[1]));
    QVERIFY(msgs->texts[1].size() > Backup::RestoreFailedText.size() + 2); // the cause follows
    QVERIFY(TerminateRequested());
    QVERIFY(!w.isVisible());
    QVERIFY(!gKeepAlive);

    QString error;
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    QCOMPARE(deptName(QStringLiteral("KEEP")), QStringLiteral("原有数据"));
    QCOMPARE(count(QStringLiteral("tDepartment")), depts);
    QCOMPARE(count(QStringLiteral("tUser")), users);
    QCOMPARE(count(QStringLiteral("tRKMaster")), 0);
    if (!marker.isEmpty())
        QVERIFY2(!QFileInfo::exists(marker), "the archive ran a command on the server");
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
            QVERIFY(q.exec(QStringLiteral("PRAGMA journal_mode=DELETE")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size=1024")));
            QVERIFY(q.exec(QStringLiteral("VACUUM")));
            QVERIFY(q.exec(QStringLiteral("PRAGMA page_size")) && q.next());
            QCOMPARE(q.value(0).toInt(), 1024);
            other.close();
        }
        QSqlDatabase::removeDatabase(name);
    }
    addDept(QStringLiteral("PG2"), QStringLiteral("二页"));

    Tfm_Main w;
    restoreFrom(w, file);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(msgs->texts, (QStringList{Backup::RestoreQuestion, Backup::RestoreDoneText}));
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
    QCOMPARE(deptName(QStringLiteral("PG1")), QStringLiteral("一页"));
    QCOMPARE(deptName(QStringLiteral("PG2")), QStringLiteral("<none>"));
    addDept(QStringLiteral("PG3"), QStringLiteral("三页"));
    QCOMPARE(deptName(QStringLiteral("PG3")), QStringLiteral("三页"));
}

// The text check of an archive's replay, on statements a crafted archive could carry.
void tst_backup::scriptCheck_data()
{
    QTest::addColumn<QString>("statement");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("index") << "CREATE UNIQUE INDEX ux_tuser_optcode ON public.tuser USING btree (optcode);" << true;
    QTest::newRow("sequence value") << "SELECT pg_catalog.setval('public.tuser_autoid_seq', 5, true);" << true;
    QTest::newRow("drop of ours") << "DROP TABLE IF EXISTS public.tuser;" << true;
    QTest::newRow("function call") << "SELECT public.evil();" << false;
    QTest::newRow("expression index") << "CREATE INDEX i ON public.tuser USING btree (lower(optcode));" << false;
    QTest::newRow("statement after a set") << "SET lock_timeout = 0; SELECT 1;" << false;
    QTest::newRow("role") << "SET role = postgres;" << false;
    QTest::newRow("drop of another table") << "DROP TABLE IF EXISTS public.other;" << false;
    QTest::newRow("copy to a program") << "COPY public.tuser (optcode) TO PROGRAM 'id';" << false;
    QTest::newRow("check on the first line") << "CREATE TABLE public.tschemaversion (version integer CHECK (public.evil()),\n"
                                                "    x integer\n);" << false;
    QTest::newRow("check in a table") << "CREATE TABLE public.tschemaversion (\n    version integer,\n"
                                         "    CONSTRAINT c CHECK (public.evil())\n);" << false;
}

void tst_backup::scriptCheck()
{
    QFETCH(QString, statement);
    QFETCH(bool, allowed);
    Backup::PgScriptCheck check;
    check.feed(QStringLiteral("SET statement_timeout = 0;"));
    for (const QString &line : statement.split(QLatin1Char('\n')))
        check.feed(line);
    const QString error = check.finish();
    // A lone statement never makes a whole backup; what matters is whether the statement was refused.
    QVERIFY(!error.isEmpty());
    QCOMPARE(error.contains(QStringLiteral("缺少数据表")), allowed);
}

QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
