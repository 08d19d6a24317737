// Report template codes and versions, and the workstation cache written without the database:
// which codes make a cache file, how a stored version is read, and the file put in place before
// its version key.
#include "AppPaths.h"
#include "IniFile.h"
#include "ReportStore.h"
#include "ErrorText.h"

#include <sys/stat.h>
#include <cerrno>

#include <QTemporaryDir>
#include <QtTest>

namespace {
// Returns the whole file, or an empty array when it cannot be opened, so a missing cache file and
// an empty one compare alike in the checks below.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Reads the version stored for a code under the Report section of the configuration file; an
// absent key reads as an empty string, which the tests use to see that nothing was written.
QString cacheKey(const QString &code)
{
    return IniFile::read(AppPaths::configFile(), QStringLiteral("Report"), code);
}
} // namespace

// Every slot runs against a throwaway base folder, so the cache folder and the configuration file
// exist only for this run and start empty.
class tst_report_cache : public QObject
{
    Q_OBJECT
private:
    // The temporary folder is removed with all its contents when the test object is destroyed.
    QTemporaryDir base;

private slots:
    void initTestCase()
    {
        QVERIFY(base.isValid());
        // The override must be in place before any slot asks for the cache folder or the
        // configuration file, otherwise the real workstation paths would be written.
        AppPaths::setBaseDirForTests(base.path());
    }
    void cleanupTestCase()
    {
        // Passes an empty path to drop the override set in initTestCase.
        AppPaths::setBaseDirForTests(QString());
    }

    void codes_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("valid");
        QTest::newRow("letters digits") << "Bill_01-a" << true;
        // Thirty characters is the longest accepted code; the next row adds one character and is
        // refused.
        QTest::newRow("thirty") << QString(30, QLatin1Char('x')) << true;
        QTest::newRow("thirty-one") << QString(31, QLatin1Char('x')) << false;
        QTest::newRow("empty") << "" << false;
        // These rows would step out of the cache folder, change the file's extension, or break an
        // INI key or section, so each must be refused.
        QTest::newRow("parent folder") << "../Config" << false;
        QTest::newRow("slash") << "a/b" << false;
        QTest::newRow("dot") << "a.b" << false;
        QTest::newRow("blank inside") << "a b" << false;
        QTest::newRow("chinese") << "报表1" << false;
        QTest::newRow("ini bracket") << "[Connect]" << false;
        QTest::newRow("newline") << "a\nb" << false;
    }

    void codes()
    {
        QFETCH(QString, code);
        QFETCH(bool, valid);
        QCOMPARE(ReportStore::IsValidCode(code), valid);
        // For an invalid code the cache path comes back empty rather than pointing anywhere on
        // disk.
        const QString file = ReportStore::CacheFile(code);
        if (!valid) {
            QVERIFY(file.isEmpty());
            return;
        }
        // Both sides go through QFileInfo, so a relative cache folder or a trailing slash does not
        // make equal folders differ; the file must sit directly in the cache folder, e.g.
        // "Bill_01-a" gives "Bill_01-a.rmf" there.
        QCOMPARE(QFileInfo(file).absolutePath(), QFileInfo(ReportStore::CacheFolder()).absoluteFilePath());
        QCOMPARE(QFileInfo(file).fileName(), code + QStringLiteral(".rmf"));
    }

    void versions_data()
    {
        QTest::addColumn<QVariant>("ver");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("version");
        QTest::newRow("text") << QVariant(QStringLiteral("12")) << true << qint64(12);
        // Surrounding blanks are accepted (" 3 " gives 3), while a fraction, a word, an empty
        // string and a null variant all fail.
        QTest::newRow("blanks") << QVariant(QStringLiteral(" 3 ")) << true << qint64(3);
        QTest::newRow("number") << QVariant(7) << true << qint64(7);
        QTest::newRow("fraction") << QVariant(QStringLiteral("1.5")) << false << qint64(0);
        QTest::newRow("word") << QVariant(QStringLiteral("v2")) << false << qint64(0);
        QTest::newRow("empty") << QVariant(QString()) << false << qint64(0);
        QTest::newRow("null") << QVariant() << false << qint64(0);
    }

    void versions()
    {
        QFETCH(QVariant, ver);
        QFETCH(bool, ok);
        QFETCH(qint64, version);
        // What a failed parse leaves in v is never compared; only a successful parse must deliver
        // the expected number.
        qint64 v = 0;
        QCOMPARE(ReportStore::ParseVersion(ver, &v), ok);
        if (ok)
            QCOMPARE(v, version);
    }

    void storeInCacheWritesFileThenKey()
    {
        QString error;
        // Three bytes stored as version 4; the error text is printed only when the store fails.
        QVERIFY2(ReportStore::StoreInCache(QStringLiteral("C1"), "abc", 4, &error), qPrintable(error));
        QCOMPARE(readFile(ReportStore::CacheFile(QStringLiteral("C1"))), QByteArray("abc"));
        QCOMPARE(cacheKey(QStringLiteral("C1")), QStringLiteral("4"));
        QCOMPARE(ReportStore::CachedVersion(QStringLiteral("C1")), qint64(4));
        // A code never stored reads as version 0.
        QCOMPARE(ReportStore::CachedVersion(QStringLiteral("C2")), qint64(0));
        // No temporary file is left beside it.
        QCOMPARE(QDir(ReportStore::CacheFolder()).entryList(QDir::Files), QStringList{QStringLiteral("C1.rmf")});

        // A file that cannot be put in place leaves the key as it was.
        const QString blocked = ReportStore::CacheFile(QStringLiteral("C3"));
        // A folder sitting at the target path makes putting the file in place fail with EISDIR.
        QVERIFY(QDir().mkpath(blocked)); // a folder where the file should go
        QVERIFY(!ReportStore::StoreInCache(QStringLiteral("C3"), "x", 2, &error));
        // The message must be the program's own wording of that error, not the system's English
        // text, which the next check rules out by the word "directory".
        QCOMPARE(error, ErrorText::ofErrno(EISDIR)); // in the program's words
        QVERIFY2(!error.contains(QStringLiteral("directory")), qPrintable(error));
        // The key stays unset because the file step failed and the key is written only after it.
        QCOMPARE(cacheKey(QStringLiteral("C3")), QString());
        // A code with a parent step is refused, and no file appears in the base folder one level
        // above the cache.
        QVERIFY(!ReportStore::StoreInCache(QStringLiteral("../C4"), "x", 2, &error));
        QVERIFY(!QFileInfo::exists(AppPaths::baseDir() + QStringLiteral("/C4.rmf")));
        // Removes the blocking folder so later slots find the cache folder holding only files.
        QVERIFY(QDir(blocked).removeRecursively());

        // A pipe in the file's place is replaced, never written through nor waited on.
        const QString pipe = ReportStore::CacheFile(QStringLiteral("C5"));
        // A named pipe at the cache path: opening it for writing would block until a reader came,
        // so a store that returns at all shows the pipe was replaced instead.
        QCOMPARE(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
        QVERIFY2(ReportStore::StoreInCache(QStringLiteral("C5"), "abc", 1, &error), qPrintable(error));
        // Afterwards the path holds a regular file with the new bytes.
        QVERIFY(QFileInfo(pipe).isFile());
        QCOMPARE(readFile(pipe), QByteArray("abc"));
    }
};

QTEST_MAIN(tst_report_cache)
#include "tst_report_cache.moc"
