// Pieces without a database: the INI file, script splitting, name checks and the test prompter.
#include "TestDb.h"

#include "AppStart.h"
#include "ConnectConfig.h"
#include "GetDNSIP.h"
#include "Global.h"
#include "IniFile.h"
#include "Msg.h"
#include "SqlDialect.h"

#include <QDialog>
#include <QFile>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTemporaryDir>
#include <QtTest>

class tst_basics : public QObject
{
    Q_OBJECT
private slots:
    void iniRoundTrip_data();
    void iniRoundTrip();
    void iniKeepsOtherLinesAndIgnoresCase();
    void iniFileIsOwnerOnly();
    void iniReportsFailedWrite();
    void connectDefaults();
    void splitScript();
    void names_data();
    void names();
    void prompter();
    void ipv4_data();
    void ipv4();
    void lookupParser_data();
    void lookupParser();
    void resolveWithoutLookup();
    void resolveAsksForIPv4();
    void runAndCapture();
    void chineseQtButtons();
    void applicationSetUp();
};

// Each value holds characters that INI syntax could mangle: separators, escape characters,
// non-ASCII text, '=' and brackets, or nothing at all. It must read back exactly as written.
void tst_basics::iniRoundTrip_data()
{
    QTest::addColumn<QString>("value");
    QTest::newRow("comma") << "a,b,c";
    QTest::newRow("semicolon") << "x;y";
    QTest::newRow("backslash") << "C:\\report\\a.rmf";
    QTest::newRow("chinese") << "销售送货开单(张三)";
    QTest::newRow("equals and brackets") << "k=v [s]";
    QTest::newRow("empty") << "";
}

void tst_basics::iniRoundTrip()
{
    QFETCH(QString, value);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QVERIFY(IniFile::write(path, QStringLiteral("Login"), QStringLiteral("UName"), value));
    // The "empty" row stores "" and must read back as "", not as the default "def", so a key that
    // is present but empty stays distinct from a missing one.
    QCOMPARE(IniFile::read(path, QStringLiteral("Login"), QStringLiteral("UName"), QStringLiteral("def")), value);
    QCOMPARE(IniFile::read(path, QStringLiteral("Login"), QStringLiteral("Missing"), QStringLiteral("def")),
             QStringLiteral("def"));
}

void tst_basics::iniKeepsOtherLinesAndIgnoresCase()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // A hand-written file with CRLF line ends, a comment line, a blank line, mixed-case section
    // and key names, spaces around '=' and a trailing space after the value.
    f.write("; written by hand\r\n[CONNECT]\r\nservername = 10.0.0.5 \r\nOther=keep me\r\n\r\n[Report]\r\nLSDJ=3\r\n");
    f.close();

    IniFile ini(path);
    QCOMPARE(ini.readString(QStringLiteral("Connect"), QStringLiteral("ServerName")), QStringLiteral("10.0.0.5"));
    QCOMPARE(ini.readInteger(QStringLiteral("report"), QStringLiteral("lsdj"), 0), 3);
    QCOMPARE(ini.readInteger(QStringLiteral("Report"), QStringLiteral("none"), -1), -1);
    // These writes change only the in-memory copy; nothing reaches the file until save() returns
    // true.
    ini.writeString(QStringLiteral("Connect"), QStringLiteral("ServerName"), QStringLiteral("db.example"));
    ini.writeString(QStringLiteral("Connect"), QStringLiteral("DBPort"), QStringLiteral("5432"));
    ini.writeInteger(QStringLiteral("Login"), QStringLiteral("UserID"), 7);
    QVERIFY(ini.save());

    QFile back(path);
    QVERIFY(back.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(back.readAll());
    QVERIFY(text.contains(QStringLiteral("; written by hand")));
    QVERIFY(text.contains(QStringLiteral("Other=keep me")));
    // The new key must be added at the end of its own [CONNECT] section, before [Report], not at
    // the end of the file.
    QVERIFY(text.indexOf(QStringLiteral("DBPort=5432")) < text.indexOf(QStringLiteral("[Report]"))); // stays in its section
    IniFile again(path);
    QCOMPARE(again.readString(QStringLiteral("Connect"), QStringLiteral("servername")), QStringLiteral("db.example"));
    QCOMPARE(again.readInteger(QStringLiteral("Login"), QStringLiteral("UserID"), -1), 7);
    // Keys come back in file order with the new key last. The spelling written with writeString,
    // "ServerName", has replaced the hand-written "servername".
    QCOMPARE(again.keys(QStringLiteral("connect")), (QStringList{"ServerName", "Other", "DBPort"}));
    // Deleting uses case-insensitive names too. The checks run on the in-memory object and nothing
    // is saved.
    again.deleteKey(QStringLiteral("Connect"), QStringLiteral("other"));
    again.eraseSection(QStringLiteral("report"));
    QVERIFY(!again.hasKey(QStringLiteral("Connect"), QStringLiteral("Other")));
    QVERIFY(!again.hasSection(QStringLiteral("Report")));
}

void tst_basics::iniFileIsOwnerOnly()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    QVERIFY(IniFile::write(path, QStringLiteral("Connect"), QStringLiteral("PWD"), EncryptStr(QStringLiteral("x"))));
    const auto perms = QFile::permissions(path);
    QVERIFY(perms & QFileDevice::ReadOwner);
    // The file holding the encrypted password must be readable by its owner, unreadable by group
    // and others, and not writable by others.
    QVERIFY(!(perms & (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteOther)));
}

void tst_basics::iniReportsFailedWrite()
{
    // A folder in the way of the file: the write fails and says so.
    QTemporaryDir dir;
    // mkpath creates a directory at the exact path the file should have, so opening it as a file
    // must fail.
    const QString path = dir.filePath(QStringLiteral("blocked/Config.ini"));
    QVERIFY(QDir().mkpath(path));
    QString error;
    // The optional last argument receives a message describing the failure.
    QVERIFY(!IniFile::write(path, QStringLiteral("A"), QStringLiteral("b"), QStringLiteral("c"), &error));
    QVERIFY(!error.isEmpty());
}

void tst_basics::connectDefaults()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Config.ini"));
    // The directory is empty, so this loads from a file that does not exist and every field takes
    // its default.
    ConnectConfig c = ConnectConfig::load(IniFile(path));
    QCOMPARE(c.ServerName, QStringLiteral("127.0.0.1"));
    QCOMPARE(c.DBPort, QStringLiteral("1433"));
    QCOMPARE(c.UserName, QStringLiteral("sa"));
    QCOMPARE(c.Password, ConnectConfig::DefaultPassword);
    QCOMPARE(c.DBAlias, QStringLiteral("NVKD"));
    // SQLite is the default driver even though the default port is the one given for the other
    // server.
    QCOMPARE(c.driver(), DbDriver::SQLite);
    QCOMPARE(c.params(c.ServerName).port, 0); // 1433 stands for the standard port

    // The password has surrounding spaces, which are expected to be trimmed. The driver is given
    // as text and must map to DbDriver::PostgreSQL, and a non-default port must reach params()
    // unchanged.
    c.Password = QStringLiteral("  Pa55 ");
    c.Driver = QStringLiteral("PostgreSQL");
    c.DBPort = QStringLiteral("5433");
    IniFile ini(path);
    c.store(ini);
    QVERIFY(ini.save());
    const ConnectConfig back = ConnectConfig::load(IniFile(path));
    QCOMPARE(back.Password, QStringLiteral("Pa55"));
    QCOMPARE(back.driver(), DbDriver::PostgreSQL);
    QCOMPARE(back.params(back.ServerName).port, 5433);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QVERIFY(!f.readAll().contains("Pa55")); // never in the clear
}

void tst_basics::splitScript()
{
    // The script has a semicolon inside a -- comment, semicolons inside quoted strings (one with a
    // doubled quote), a backslash, an empty statement ";;" and a trailing blank line.
    const QString script = QStringLiteral("-- a comment; with a semicolon\n"
                                          "CREATE TABLE t (a TEXT);\n"
                                          "INSERT INTO t VALUES ('x;y'), ('it''s; fine');\n"
                                          "INSERT INTO t VALUES ('权限列表\\系统管理');;\n  \n");
    const QStringList s = SqlDialect::splitScript(script);
    // Three statements: the comment is dropped, the ending semicolons are removed, and the empty
    // statement and blank tail produce nothing. s[0] is compared exactly, so it must also be
    // trimmed.
    QCOMPARE(s.size(), 3);
    QCOMPARE(s[0], QStringLiteral("CREATE TABLE t (a TEXT)"));
    QVERIFY(s[1].endsWith(QStringLiteral("('it''s; fine')")));
    QVERIFY(s[2].contains(QStringLiteral("权限列表\\系统管理")));
}

void tst_basics::names_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("identifier");
    QTest::addColumn<bool>("database");
    // A hyphen is accepted in a database name but not in an identifier. Path characters, quotes,
    // blanks, semicolons and the empty string are refused by both checks.
    QTest::newRow("table") << "tRKMaster" << true << true;
    QTest::newRow("default database") << "NVKD" << true << true;
    QTest::newRow("hyphen") << "nvkd-2" << false << true;
    QTest::newRow("path") << "../etc" << false << false;
    QTest::newRow("quote") << "a\"b" << false << false;
    QTest::newRow("blank") << "a b" << false << false;
    QTest::newRow("empty") << "" << false << false;
    QTest::newRow("sql") << "x;DROP" << false << false;
}

void tst_basics::names()
{
    QFETCH(QString, name);
    QFETCH(bool, identifier);
    QFETCH(bool, database);
    QCOMPARE(SqlDialect::isIdentifier(name), identifier);
    QCOMPARE(SqlDialect::isDatabaseName(name), database);
}

// The test prompter: messages recorded and answered by the innermost one; inputs, files and modal
// windows it has no answer for go to the one installed before it, which is back when it goes.
void tst_basics::prompter()
{
    {
        TestPrompter only; // none before it: unanswered requests are cancels, the window stays unshown
        QDialog dialog;
        QCOMPARE(Prompt::pick(&dialog), int(QDialog::Rejected));
        QVERIFY(!dialog.isVisible());
        QString text;
        QVERIFY(!Prompt::input(nullptr, QStringLiteral("新建方案"), QString(), &text));
        QCOMPARE(Prompt::chooseFile(nullptr, FileChoice()), QString());
    }
    // The outer prompter answers one question with No, one input, one file, and picks through
    // onPick. The comma expression counts the pick, then returns Accepted.
    TestPrompter outer;
    outer.answers = {false};
    outer.inputs << QStringLiteral("外层");
    outer.files << QStringLiteral("/tmp/a.BAK");
    int outerPicks = 0;
    outer.onPick = [&](QDialog *) { return ++outerPicks, int(QDialog::Accepted); };
    {
        // The inner prompter has one No and one input, a null QString. A null input reads as a
        // cancel, and the text passed in is left as it was.
        TestPrompter rec;
        rec.answers = {false};
        rec.inputs << QString();
        Msg::info(QStringLiteral("对不起,当前无数据!"));
        QVERIFY(!Msg::ask(QStringLiteral("请确认是否退出系统")));
        QVERIFY(Msg::ask(QStringLiteral("again"))); // an empty queue answers Yes
        // info records the caption "提示" and each ask records "确认", so the three calls give three
        // captions in order.
        QCOMPARE(rec.captions, (QStringList{"提示", "确认", "确认"}));
        QCOMPARE(rec.texts.first(), QStringLiteral("对不起,当前无数据!"));

        QString text = QStringLiteral("kept");
        QVERIFY(!Prompt::input(nullptr, QStringLiteral("新建方案"), QStringLiteral("名称"), &text)); // cancelled
        QCOMPARE(text, QStringLiteral("kept"));
        // The inner queue is now empty, so this input goes to the outer prompter. Each prompter
        // records the caption only of the request it answered.
        QVERIFY(Prompt::input(nullptr, QStringLiteral("新建方案"), QStringLiteral("名称"), &text));
        QCOMPARE(text, QStringLiteral("外层"));
        QCOMPARE(rec.inputCaptions, QStringList{"新建方案"});
        QCOMPARE(outer.inputCaptions, QStringList{"新建方案"});

        FileChoice choice;
        choice.Filter = QStringLiteral("*.BAK");
        // The inner prompter has no files queued, so both choices go to the outer one. It records
        // both requests, including the second, which it can only answer with an empty string.
        QCOMPARE(Prompt::chooseFile(nullptr, choice), QStringLiteral("/tmp/a.BAK"));
        QCOMPARE(Prompt::chooseFile(nullptr, choice), QString()); // nothing queued anywhere: a cancel
        QCOMPARE(outer.fileChoices.size(), 2);
        QCOMPARE(outer.fileChoices.first().Filter, QStringLiteral("*.BAK"));

        QDialog dialog;
        // Forwarded to the outer onPick, which returns Accepted. Here the dialog ends up visible,
        // unlike the case with no prompter below.
        QCOMPARE(Prompt::pick(&dialog), int(QDialog::Accepted));
        QCOMPARE(outerPicks, 1);
        QVERIFY(dialog.isVisible());
    }
    // Everything the inner prompter answered went only to the inner one, so the outer one recorded
    // no text.
    QVERIFY(outer.texts.isEmpty());
    QVERIFY(!Msg::ask(QStringLiteral("外层问题"))); // the outer one is back
    QCOMPARE(outer.texts, QStringList{"外层问题"});

    // Gone out of order: the newest one left answers.
    auto *first = new TestPrompter;
    // The second prompter is created while the first is still installed, and the first is deleted
    // before it.
    auto *second = new TestPrompter;
    delete first;
    Msg::info(QStringLiteral("二"));
    QCOMPARE(second->texts, QStringList{"二"});
    delete second;
    // After both are gone, messages reach the outer prompter again, not the deleted first one.
    Msg::info(QStringLiteral("三"));
    QCOMPARE(outer.last(), QStringLiteral("三"));
}

void tst_basics::ipv4_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("address");
    // Accepted: four dot-separated decimal parts, each 0 to 255, with one trailing dot allowed.
    // Rejected: too few or too many parts, an empty part, a sign, names and the empty string.
    QTest::newRow("loopback") << "127.0.0.1" << true;
    QTest::newRow("dot at the end") << "1.2.3.4." << true;
    QTest::newRow("three numbers") << "1.2.3" << false;
    QTest::newRow("above 255") << "1.2.3.256" << false;
    QTest::newRow("five numbers") << "1.2.3.4.5" << false;
    QTest::newRow("empty part") << "1..3.4" << false;
    QTest::newRow("name") << "db.example.com" << false;
    QTest::newRow("sign") << "+1.2.3.4" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_basics::ipv4()
{
    QFETCH(QString, text);
    QFETCH(bool, address);
    QCOMPARE(IsIPv4Address(text), address);
}

void tst_basics::lookupParser_data()
{
    QTest::addColumn<QString>("output");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected");
    const QString usual = QStringLiteral("Server:\t\t127.0.0.53\nAddress:\t127.0.0.53#53\n\nNon-authoritative answer:\n"
                                         "Name:\tdb.example.com\nAddress: 192.0.2.10\n\n");
    QTest::newRow("usual answer") << usual << "db.example.com" << "192.0.2.10";
    QTest::newRow("key in other case") << usual << "DB.Example.COM" << "192.0.2.10";
    QTest::newRow("windows line ends") << QString(usual).replace(QStringLiteral("\n"), QStringLiteral("\r\n"))
                                       << "db.example.com" << "192.0.2.10";
    // Taken with the rows below: the result is the address from the last Name line whose next line
    // holds an IPv4 address. Otherwise the result is "获取失败".
    QTest::newRow("two addresses: the last name line wins")
        << QStringLiteral("Name:\tdb.example.com\nAddress: 192.0.2.10\nName:\tdb.example.com\nAddress: 192.0.2.11\n")
        << "db.example.com" << "192.0.2.11";
    QTest::newRow("not found") << QStringLiteral("Server:\t\t127.0.0.53\nAddress:\t127.0.0.53#53\n\n"
                                                 "** server can't find nohost.example: NXDOMAIN\n")
                               << "nohost.example" << "获取失败";
    QTest::newRow("name line is the last line") << QStringLiteral("Name: db.example.com") << "db.example.com" << "获取失败";
    QTest::newRow("next line is no address") << QStringLiteral("Name: db.example.com\nAddress: fe80::1\n")
                                             << "db.example.com" << "获取失败";
    QTest::newRow("empty output") << "" << "db.example.com" << "获取失败";
    QTest::newRow("IPv6 answer after the IPv4 one")
        << QString(usual + QStringLiteral("Name:\tdb.example.com\nAddress: 2001:db8::10\n")) << "db.example.com"
        << "192.0.2.10";
    QTest::newRow("failure text after the name line")
        << QStringLiteral("Name:\tdb.example.com\n** server can't find db.example.com: SERVFAIL\n")
        << "db.example.com" << "获取失败";
}

void tst_basics::lookupParser()
{
    QFETCH(QString, output);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // The key is matched against the Name lines regardless of case, as the "key in other case" row
    // shows.
    QCOMPARE(ParseLookupOutput(output, key), expected);
}

void tst_basics::resolveWithoutLookup()
{
    // Addresses and names without a dot are used as they stand; nothing is run.
    QCOMPARE(ResolveHostIP(QStringLiteral(" 127.0.0.1 ")), QStringLiteral("127.0.0.1"));
    // An address with a trailing dot passes IsIPv4Address and comes back as given. Only
    // surrounding spaces are trimmed, as the first case shows.
    QCOMPARE(ResolveHostIP(QStringLiteral("1.2.3.4.")), QStringLiteral("1.2.3.4."));
    // A name without a dot is returned unchanged, so no lookup is run for it.
    QCOMPARE(ResolveHostIP(QStringLiteral("DBSERVER")), QStringLiteral("DBSERVER"));
    // A name that the lookup would take as an option is refused.
    QCOMPARE(ResolveHostIP(QStringLiteral("-debug.example")), LookupFailedText);
    QCOMPARE(ResolveHostIP(QStringLiteral("db.example -x")), LookupFailedText);
    QCOMPARE(ResolveHostIP(QStringLiteral("db.example;rm -rf /")), LookupFailedText);
}

// The lookup asks with the option Debian's nslookup takes and keeps to IPv4 answers. A stand-in
// nslookup on PATH answers like the real one (an unknown option is reported, then A and AAAA).
void tst_basics::resolveAsksForIPv4()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    // Written as a script named nslookup. With "-type=A" first, it prints only the IPv4 answer.
    // Otherwise it prints an invalid-option line plus both an IPv4 and an IPv6 answer. $2 is the
    // host name.
    const QString script = dir.filePath(QStringLiteral("nslookup"));
    {
        QFile f(script);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n"
                "a=0; [ \"$1\" = \"-type=A\" ] && a=1\n"
                "[ $a = 1 ] || echo \"*** Invalid option: ${1#-}\"\n"
                "printf 'Server:\\t\\t127.0.0.53\\nAddress:\\t127.0.0.53#53\\n\\nNon-authoritative answer:\\n'\n"
                "printf 'Name:\\t%s\\nAddress: 192.0.2.10\\n' \"$2\"\n"
                "[ $a = 1 ] || printf 'Name:\\t%s\\nAddress: 2001:db8::10\\n' \"$2\"\n");
    }
    // The owner-only execute bit lets the script be run, and it is found as nslookup.
    QVERIFY(QFile::setPermissions(script, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
    const QByteArray path = qgetenv("PATH");
    // The script's folder is put in front so it is found before any system nslookup. PATH is
    // restored before the QCOMPARE, because a failing QCOMPARE returns early and would otherwise
    // leave it changed.
    qputenv("PATH", QFile::encodeName(dir.path()) + ':' + path);
    const QString got = ResolveHostIP(QStringLiteral("db.example.com"));
    qputenv("PATH", path);
    QCOMPARE(got, QStringLiteral("192.0.2.10"));
}

void tst_basics::runAndCapture()
{
    QString out;
    // Output written in several pieces is captured whole; arguments are never parsed by a shell.
    QCOMPARE(RunAndCapture(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("printf a; printf b >&2; printf c; exit 3")}, out), 3);
    QCOMPARE(out, QStringLiteral("abc"));
    // "$(id); x" is passed as one argument and echoed literally, which shows nothing expanded or
    // split it.
    QCOMPARE(RunAndCapture(QStringLiteral("echo"), {QStringLiteral("$(id); x")}, out), 0);
    QCOMPARE(out.trimmed(), QStringLiteral("$(id); x"));
    // A program that cannot be started returns -1 and leaves the output empty.
    QCOMPARE(RunAndCapture(QStringLiteral("/no/such/program"), {}, out), -1);
    QVERIFY(out.isEmpty());
    // The last argument is a limit in milliseconds. 200 ms ends long before the 5-second sleep,
    // giving -1.
    QCOMPARE(RunAndCapture(QStringLiteral("sleep"), {QStringLiteral("5")}, out, 200), -1); // time limit
}

void tst_basics::chineseQtButtons()
{
    // Message boxes read 是/否 once Qt's own translation is loaded (as the program does at start).
    QTranslator zh;
    // QTranslator builds the file name from the locale, the "qtbase" prefix and "_". The load
    // fails if Qt's translations are not installed at TranslationsPath.
    QVERIFY(zh.load(QLocale(QLocale::Chinese, QLocale::China), QStringLiteral("qtbase"), QStringLiteral("_"),
                    QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCOMPARE(zh.translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
}

void tst_basics::applicationSetUp()
{
    // InitApplication is expected to install Qt's Chinese translation and set the application
    // names. The checks below read the results through Qt's global functions.
    InitApplication();
    // Qt's own buttons in Chinese.
    QCOMPARE(QCoreApplication::translate("QPlatformTheme", "&Yes"), QStringLiteral("是(&Y)"));
    // No display name: the desktop would append it to every caption ("提示 — Norvale ...").
    QCOMPARE(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
    // AppTitle is a global string set during InitApplication.
    QCOMPARE(AppTitle, QStringLiteral("Norvale . 销售送货开单软件"));
}

QTEST_MAIN(tst_basics)
#include "tst_basics.moc"
