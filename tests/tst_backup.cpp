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

private:
    void addDept(const QString &code, const QString &name);
    QString deptName(const QString &code);
    qint64 count(const QString &table);
    void makeScratchBackup(DbDriver driver, const QStringList &tables, const QString &file);
    std::unique_ptr<TestDb> db;
    std::unique_ptr<MsgRecorder> msgs;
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
    msgs = std::make_unique<MsgRecorder>();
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
                                           Backup::pgRestoreCall(QStringLiteral("pg_restore"), p, file)};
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
    for (int i : {1, 2}) {
        QCOMPARE(calls[i].args.last(), file);
        QCOMPARE(calls[i].args[calls[i].args.size() - 2], QStringLiteral("--"));
    }
    QVERIFY(calls[2].args.contains(QStringLiteral("--single-transaction")));
    QVERIFY(calls[0].args.contains(QStringLiteral("--dbname=NVKD")));
    QVERIFY(calls[2].args.contains(QStringLiteral("--dbname=NVKD")));
}

void tst_backup::backupProposesNameAndFolder()
{
    Tfm_Main w;
    QString seenFolder, seenName;
    w.chooseBackupFile = [&](const QString &folder, const QString &name) {
        seenFolder = folder;
        seenName = name;
        return QDir(folder).filePath(name);
    };
    w.act_BackExecute();
    QCOMPARE(seenFolder, QDir(AppPaths::baseDir()).filePath(QStringLiteral("Back")));
    QVERIFY(QFileInfo(seenFolder).isDir());
    QVERIFY2(QRegularExpression(QStringLiteral("^QX_%1_\\d{15}\\.BAK$").arg(db->params.database)).match(seenName).hasMatch(),
             qPrintable(seenName));
    QCOMPARE(msgs->texts, QStringList{Backup::BackupDoneText});
    QCOMPARE(msgs->captions, QStringList{Msg::CaptionInfo});
    QVERIFY(QFileInfo(QDir(seenFolder).filePath(seenName)).size() > 0);
    // Only the finished file is left in the folder.
    QCOMPARE(QDir(seenFolder).entryList(QDir::Files | QDir::Hidden), QStringList{seenName});
}

void tst_backup::backupCancelDoesNothing()
{
    Tfm_Main w;
    for (const QString &answer : {QString(), QStringLiteral("   ")}) {
        int asked = 0;
        w.chooseBackupFile = [&](const QString &, const QString &) {
            ++asked;
            return answer;
        };
        w.act_BackExecute();
        QCOMPARE(asked, 1);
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
    int asked = 0;
    w.chooseBackupFile = [&](const QString &, const QString &) { ++asked; return QString(); };
    w.chooseRestoreFile = [&](const QString &) { ++asked; return QString(); };
    restore ? w.act_RestoreExecute() : w.act_BackExecute();
    QCOMPARE(msgs->texts, QStringList{NoRightText});
    QCOMPARE(asked, 0);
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
    w.chooseBackupFile = [&](const QString &, const QString &) { return QStringLiteral(" ") + file + QStringLiteral(" "); };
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
    w.chooseBackupFile = [&](const QString &, const QString &) { return file; };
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

    QString seenFolder;
    w.chooseRestoreFile = [&](const QString &folder) {
        seenFolder = folder;
        return file;
    };
    msgs->answers = {true};
    w.act_RestoreExecute();
    QCOMPARE(seenFolder, Backup::defaultFolder());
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
    w.chooseRestoreFile = [&](const QString &) {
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
}

void tst_backup::badFileIsRefused()
{
    QFETCH(QString, kind);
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
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.chooseRestoreFile = [&](const QString &) { return file; };
    msgs->answers = {true};
    w.act_RestoreExecute();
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
    if (kind == QLatin1String("missing"))
        QVERIFY(!QFileInfo::exists(file));
    else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), before);
    }
}

QTEST_MAIN(tst_backup)
#include "tst_backup.moc"
