// The shared routines: rounding, code numbering, tree codes, existence and rights tests, the password
// scrambler and hashes, the transaction guard and the keep-alive tick. Runs on SQLite and PostgreSQL.
#include "TestDb.h"

#include "ConnectConfig.h"
#include "Global.h"
#include "PasswordHash.h"

#include <QTimer>
#include <QtTest>
#include <cmath>

// Qt Test case for the shared routines. Each private slot is a test, and a slot ending in _data
// supplies the rows its namesake runs once per row. The framework calls initTestCase before all
// tests, init before each test and cleanupTestCase after all tests.
class tst_routines : public QObject
{
    Q_OBJECT
private slots:
    // Builds the test database once for the whole run. A failed setup stops the case with the
    // setup's own error text, because every later test runs statements through fm_DM.
    void initTestCase();
    // Destroys the message collector before the database helper, the reverse of the order they
    // were made in.
    void cleanupTestCase();
    // Runs before every test. A fresh prompter means msgs->texts holds only the messages of the
    // test at hand, which several tests count. The old prompter is released before the new one is
    // made. The admin flag and the user code are reset because hasRight sets both.
    void init();

    void roundFloat_data();
    void roundFloat();
    void parseDecimal_data();
    void parseDecimal();
    void nextCodeAfter_data();
    void nextCodeAfter();
    void nextCodeReadsNewestRow();
    void getChildCode_data();
    void getChildCode();
    void recordExists();
    void hasRight_data();
    void hasRight();
    void scrambler_data();
    void scrambler();
    void passwordHash();
    void transactionGuard();
    void placeholders_data();
    void placeholders();
    void deleteByKeys_data();
    void deleteByKeys();
    void deleteByKeysRefusesNames_data();
    void deleteByKeysRefusesNames();
    void keepAliveTick();
    void controlCharsNeverReachTheDatabase();

private:
    // Inserts a department whose id, code and name are all the given text, under the parent key
    // pid, and returns the new row's key. Callers treat a key of 0 or less as a failed insert.
    qint64 addDept(const QString &id, qint64 pid);
    // Owns the test database, made once in initTestCase. Its params are used to reopen the
    // connection after tests close it.
    std::unique_ptr<TestDb> db;
    // Collects the messages the routines would show the user. It is recreated by init before each
    // test.
    std::unique_ptr<TestPrompter> msgs;
};

void tst_routines::initTestCase()
{
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
}

void tst_routines::cleanupTestCase()
{
    msgs.reset();
    db.reset();
}

void tst_routines::init()
{
    msgs.reset();
    msgs = std::make_unique<TestPrompter>();
    gIsAdmin = false;
    gUserCode.clear();
}

void tst_routines::roundFloat_data()
{
    QTest::addColumn<int>("digits");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    // 2.675 has no exact double and is held slightly below 2.675. The expected 2.68 means
    // RoundFloat rounds the number as written, not its binary value.
    QTest::newRow("2.675") << 2 << 2.675 << 2.68;
    QTest::newRow("-2.675") << 2 << -2.675 << -2.68;
    QTest::newRow("1.005") << 2 << 1.005 << 1.01;
    QTest::newRow("zero") << 2 << 0.0 << 0.0;
    QTest::newRow("pi") << 2 << 3.14159 << 3.14;
    // 99.995 rounds up, and the carry adds a digit before the point, giving 100.0.
    QTest::newRow("carry to a new digit") << 2 << 99.995 << 100.0;
    QTest::newRow("just below half") << 2 << 1.0049999 << 1.0;
    QTest::newRow("large amount") << 2 << 123456789.125 << 123456789.13;
    // 0.1 + 0.2 is 0.30000000000000004 as a double; two places bring it back to 0.3.
    QTest::newRow("sum of cents") << 2 << 0.1 + 0.2 << 0.3;
    QTest::newRow("tiny") << 2 << 1e-20 << 0.0;
    // Halves round away from zero, as this row and the next show: 2.5 gives 3 and -2.5 gives -3.
    QTest::newRow("no decimals, half") << 0 << 2.5 << 3.0;
    QTest::newRow("no decimals, minus half") << 0 << -2.5 << -3.0;
    QTest::newRow("four decimals") << 4 << 1.23456 << 1.2346;
    // 3 * 19.99 is not exactly 59.97 as a double, yet it must round to it.
    QTest::newRow("quantity times price") << 2 << 3 * 19.99 << 59.97;
    // Values already held at the places asked for come back as they are.
    QTest::newRow("whole cents") << 2 << 19.99 << 19.99;
    QTest::newRow("whole cents, negative") << 2 << -0.07 << -0.07;
    // -0.0 and 0.0 compare equal as doubles, so this row checks the value and not the sign.
    QTest::newRow("minus zero") << 2 << -0.0 << 0.0;
    // Fifteen significant digits come back unchanged. One more digit, in the next row, loses the
    // cents and rounds up to 1e14.
    QTest::newRow("fifteen digits of cents") << 2 << 9999999999999.99 << 9999999999999.99;
    QTest::newRow("sixteen digits of cents") << 2 << 99999999999999.99 << 100000000000000.0;
    // Asking for more places than the value has leaves the value as it is.
    QTest::newRow("fewer places than asked") << 4 << 2.5 << 2.5;
    QTest::newRow("more places than asked") << 2 << 2.675 << 2.68;
    QTest::newRow("half a cent below") << 2 << -1.005 << -1.01;
}

void tst_routines::roundFloat()
{
    QFETCH(int, digits);
    QFETCH(double, value);
    QFETCH(double, expected);
    // QCOMPARE compares doubles with qFuzzyCompare, so a result must agree to about twelve
    // significant digits rather than bit for bit.
    QCOMPARE(RoundFloat(digits, value), expected);
}

void tst_routines::parseDecimal_data()
{
    // The columns are the typed text, the places allowed, whether extra places are refused rather
    // than rounded, the DecimalCheck expected as an int, and the value written out. Refused rows
    // expect 0.0.
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("scale");
    QTest::addColumn<bool>("exact");
    QTest::addColumn<int>("check");
    QTest::addColumn<double>("value");
    QTest::newRow("plain") << "12.5" << 2 << false << int(DecimalOk) << 12.5;
    // Without exact, extra places are rounded: 2.675 at two places reads as 2.68.
    QTest::newRow("rounded") << "2.675" << 2 << false << int(DecimalOk) << 2.68;
    QTest::newRow("negative") << " -3 " << 2 << false << int(DecimalOk) << -3.0;
    QTest::newRow("point only after") << "7." << 2 << false << int(DecimalOk) << 7.0;
    QTest::newRow("empty") << "  " << 2 << false << int(DecimalEmpty) << 0.0;
    // Grouping commas and comma decimals are both refused, even while the test sets a German
    // default locale.
    QTest::newRow("grouping") << "1,000" << 2 << false << int(DecimalNotNumber) << 0.0;
    QTest::newRow("comma decimal") << "1,5" << 2 << false << int(DecimalNotNumber) << 0.0;
    // Exponents, infinity and NaN are refused as not numbers, although a double could hold each of
    // them.
    QTest::newRow("exponent") << "1e17" << 2 << false << int(DecimalNotNumber) << 0.0;
    QTest::newRow("inf") << "inf" << 2 << false << int(DecimalNotNumber) << 0.0;
    QTest::newRow("nan") << "NaN" << 2 << false << int(DecimalNotNumber) << 0.0;
    QTest::newRow("text") << "abc" << 4 << false << int(DecimalNotNumber) << 0.0;
    QTest::newRow("15 digits") << "9999999999999.99" << 2 << false << int(DecimalOk) << 9999999999999.99;
    // Without exact, sixteen significant digits are out of range, while the fifteen in the row
    // above are accepted.
    QTest::newRow("16 digits") << "99999999999999.99" << 2 << false << int(DecimalOutOfRange) << 0.0;
    QTest::newRow("1e17") << "100000000000000000" << 2 << false << int(DecimalOutOfRange) << 0.0;
    // With exact at scale 4, fourteen whole digits and one place pass. Fourteen whole digits with
    // four places, fifteen whole digits, and five places are each out of range.
    QTest::newRow("price 14+1") << "12345678901234.5" << 4 << true << int(DecimalOk) << 12345678901234.5;
    QTest::newRow("price 14+4") << "12345678901234.5678" << 4 << true << int(DecimalOutOfRange) << 0.0;
    QTest::newRow("price 15 digits") << "123456789012345" << 4 << true << int(DecimalOutOfRange) << 0.0;
    QTest::newRow("price 5 decimals") << "1.23456" << 4 << true << int(DecimalOutOfRange) << 0.0;
    // Trailing zeros past the scale are not counted as extra places: 1.23450000 reads as 1.2345.
    QTest::newRow("price trailing zeros") << "1.23450000" << 4 << true << int(DecimalOk) << 1.2345;
    QTest::newRow("small fraction") << "0.0001" << 4 << true << int(DecimalOk) << 0.0001;
}

void tst_routines::parseDecimal()
{
    QFETCH(QString, text);
    QFETCH(int, scale);
    QFETCH(bool, exact);
    QFETCH(int, check);
    QFETCH(double, value);
    // The reading never depends on the desktop's locale.
    const QLocale old;
    // German uses a comma as its decimal separator, so a reader that followed the locale would
    // accept "1,5".
    QLocale::setDefault(QLocale(QLocale::German));
    // Starts at -1, so the final comparison shows that ParseDecimal wrote the value on every
    // outcome, 0.0 for the refused ones.
    double v = -1;
    const DecimalCheck got = ParseDecimal(text, scale, exact, &v);
    // The default locale is restored before any QCOMPARE. A failing comparison returns from the
    // test at once and would otherwise leave German in place for later rows and tests.
    QLocale::setDefault(old);
    QCOMPARE(int(got), check);
    QCOMPARE(v, value);
}

void tst_routines::nextCodeAfter_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("expected");
    // The last character is raised by one: A001 gives A002. A 9 turns to 0 and carries left, as in
    // A009 to A010.
    QTest::newRow("A001") << "A001" << "A002";
    QTest::newRow("A009") << "A009" << "A010";
    // Letters carry too and keep their case: z turns to a and raises the letter before it, so az
    // gives ba and A9 gives B0.
    QTest::newRow("az") << "az" << "ba";
    QTest::newRow("A9") << "A9" << "B0";
    // The carry passes over '-' and '.', so A-99 gives B-00 and 1.9 gives 2.0. A trailing '-'
    // leaves the digit before it to be raised.
    QTest::newRow("A-99") << "A-99" << "B-00";
    QTest::newRow("A1-") << "A1-" << "A2-";
    QTest::newRow("1.9") << "1.9" << "2.0";
    // Blanks around the code are dropped from the result.
    QTest::newRow("blanks around") << "  7 " << "8";
    // A carry out of the first character gives an empty text rather than a longer code: 999 does
    // not become 1000.
    QTest::newRow("999 wraps away") << "999" << "";
    QTest::newRow("Zz9 wraps away") << "Zz9" << "";
    // With '#' as the last character the result is empty, unlike the '-' rows above.
    QTest::newRow("other char first") << "AB#" << "";
    QTest::newRow("empty") << "" << "";
    // A Chinese character is one character: the carry passes over it, never into its bytes.
    QTest::newRow("chinese inside") << "销A9" << "销B0";
    // The carry runs from the last 9, past the Chinese character, into the first 9 and out of the
    // code, so the result is empty.
    QTest::newRow("chinese then wrap") << "9销9" << "";
    // A Chinese character in the last place gives no code.
    QTest::newRow("chinese last") << "A1销" << "";
}

void tst_routines::nextCodeAfter()
{
    QFETCH(QString, code);
    QFETCH(QString, expected);
    QCOMPARE(NextCodeAfter(code), expected);
}

void tst_routines::nextCodeReadsNewestRow()
{
    for (const char *code : {"B010", "B002"}) // the newest row counts, not the greatest code
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tBase (code,name,stop,ccode) VALUES (?,?,0,77)"),
                            {QString::fromLatin1(code), QStringLiteral("x")}));
    // The extra condition limits the read to rows with ccode 77 through a bound value. Among those
    // rows, the newest code B002 is followed, giving B003 rather than B011.
    QCOMPARE(NextCode(QStringLiteral("tBase"), QStringLiteral("code"), QStringLiteral("autoid"),
                      QStringLiteral(" AND ccode=?"), {77}),
             QStringLiteral("B003"));
    // No row has ccode 78, so there is nothing to follow. An empty text comes back without a
    // message, as the next line checks.
    QCOMPARE(NextCode(QStringLiteral("tBase"), QStringLiteral("code"), QStringLiteral("autoid"),
                      QStringLiteral(" AND ccode=?"), {78}),
             QString());
    QVERIFY(msgs->texts.isEmpty());

    // A table that does not exist makes the read fail. The result is empty, and exactly one
    // message is shown, starting with ReadFailureText and two carriage returns.
    QCOMPARE(NextCode(QStringLiteral("tNoSuchTable"), QStringLiteral("code"), QStringLiteral("autoid")), QString());
    QCOMPARE(msgs->texts.size(), 1);
    QVERIFY(msgs->last().startsWith(ReadFailureText + QStringLiteral("\r\r")));
}

qint64 tst_routines::addDept(const QString &id, qint64 pid)
{
    return insert(QStringLiteral("INSERT INTO tDepartment (id,code,name,pid,stop) VALUES (?,?,?,?,0)"), {id, id, id, pid});
}

void tst_routines::getChildCode_data()
{
    QTest::addColumn<QStringList>("children");    // ids under the parent "001"
    QTest::addColumn<QStringList>("elsewhere");   // ids held by rows of other parents
    // width is the number of digits each level adds to its parent's id, as 001 becomes 001001 at
    // width 3. topLevel asks for a code under pid 0 instead of under 001.
    QTest::addColumn<int>("width");
    QTest::addColumn<bool>("topLevel");
    QTest::addColumn<QString>("expected");
    // At top level the parent is 0 and its rows are 001 and 900. The code after the greatest of
    // them, 900, is 901.
    QTest::newRow("top level after 001 and 900") << QStringList() << QStringList() << 3 << true << "901";
    QTest::newRow("first child") << QStringList() << QStringList() << 3 << false << "001001";
    QTest::newRow("after 001 and 002") << QStringList{"001001", "001002"} << QStringList() << 3 << false << "001003";
    // A child whose suffix is not a number is ignored, so numbering starts at 001001.
    QTest::newRow("suffix not a number") << QStringList{"001abc"} << QStringList() << 3 << false << "001001";
    // 001002 belongs to the other parent, yet it is skipped. No code is handed out while any row
    // in the table already holds it.
    QTest::newRow("number taken by a stray row") << QStringList{"001001"} << QStringList{"001002"} << 3 << false << "001003";
    // After 001999 the next number would need a fourth digit. The lowest unused number, 001, is
    // taken instead, and the held 002 is not used.
    QTest::newRow("past the last number, lowest free")
        << QStringList{"001002", "001999"} << QStringList() << 3 << false << "001001";
    // With width 1 and the children 0011 to 0019 held, the expected result is empty, and the last
    // check in getChildCode expects a message.
    QTest::newRow("all numbers used") << QStringList{"0011", "0012", "0013", "0014", "0015", "0016", "0017", "0018", "0019"}
                                      << QStringList() << 1 << false << "";
}

void tst_routines::getChildCode()
{
    QFETCH(QStringList, children);
    QFETCH(QStringList, elsewhere);
    QFETCH(int, width);
    QFETCH(bool, topLevel);
    QFETCH(QString, expected);
    // Each row starts from an empty table, so ids left by an earlier row cannot collide with this
    // row's ids.
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tDepartment")));
    const qint64 parent = addDept(QStringLiteral("001"), 0);
    const qint64 other = addDept(QStringLiteral("900"), 0);
    QVERIFY(parent > 0 && other > 0);
    for (const QString &c : children)
        QVERIFY(addDept(c, parent) > 0);
    for (const QString &c : elsewhere)
        QVERIFY(addDept(c, other) > 0);
    // The parent is passed as text: "0" for the top level, otherwise the parent's key.
    const QString got = GetChildCode(QStringLiteral("tDepartment"), QStringLiteral("id"),
                                     topLevel ? QStringLiteral("0") : QString::number(parent), width);
    QCOMPARE(got, expected);
    QCOMPARE(msgs->texts.isEmpty(), !expected.isEmpty()); // a full level says so
}

void tst_routines::recordExists()
{
    QVERIFY(RecordExists(QStringLiteral("tUser"), QStringLiteral("OptCode"), QStringLiteral("admin")));
    // The quoted text is looked up as a plain value, so its OR clause matches nothing and the
    // answer is false.
    QVERIFY(!RecordExists(QStringLiteral("tUser"), QStringLiteral("OptCode"), QStringLiteral("nobody' OR '1'='1")));
    QVERIFY(!RecordExists(QStringLiteral("tDepartment"), QStringLiteral("pid"), 987654));
    QVERIFY(msgs->texts.isEmpty());
    // A failed read blocks the delete that asked.
    QVERIFY(RecordExists(QStringLiteral("tNoSuchTable"), QStringLiteral("id"), 1));
    // A column text holding a second statement also makes the read fail. RecordExists answers true
    // here as well.
    QVERIFY(RecordExists(QStringLiteral("tUser"), QStringLiteral("id; DROP TABLE tUser"), 1));
    // Each failed read shows one message.
    QCOMPARE(msgs->texts.size(), 2);
    QVERIFY(msgs->texts.at(0).startsWith(ReadFailureText));
}

void tst_routines::hasRight_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("expected");
    // In these rows a right is held when the user's TRUAUTH row for the code has FLAG 2 and
    // STATEINDEX 2 or 3. STATEINDEX 1 or FLAG 1 grants nothing.
    QTest::newRow("ticked") << "ZHANG" << "020301" << true;
    QTest::newRow("partly ticked") << "ZHANG" << "0203" << true;
    QTest::newRow("unticked row") << "ZHANG" << "020302" << false;
    QTest::newRow("other flag") << "ZHANG" << "020303" << false;
    QTest::newRow("not granted") << "ZHANG" << "0101" << false;
    // Blanks around the user code and the right code are ignored. The user code also matches
    // whatever its case.
    QTest::newRow("code with blanks") << " ZHANG " << " 020301 " << true;
    QTest::newRow("user code in other case") << "zhang" << "020301" << true;
    QTest::newRow("other user") << "LI" << "020301" << false;
    // The quote is bound as part of the code, so its OR clause does not widen the match and
    // nothing is found.
    QTest::newRow("quote in code") << "ZHANG" << "0203' OR '1'='1" << false;
}

void tst_routines::hasRight()
{
    QFETCH(QString, user);
    QFETCH(QString, code);
    QFETCH(bool, expected);
    // The table is cleared for each row, so only the four rows below count.
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH")));
    const QString ins = QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,?,?)");
    QVERIFY(fm_DM->exec(ins, {QStringLiteral("ZHANG"), QStringLiteral("020301"), 2, 2}));
    QVERIFY(fm_DM->exec(ins, {QStringLiteral("ZHANG"), QStringLiteral("0203"), 3, 2}));
    QVERIFY(fm_DM->exec(ins, {QStringLiteral("ZHANG"), QStringLiteral("020302"), 1, 2}));
    QVERIFY(fm_DM->exec(ins, {QStringLiteral("ZHANG"), QStringLiteral("020303"), 2, 1}));
    // HasRight takes the user from gUserCode. init clears it again before the next test.
    gUserCode = user;
    QCOMPARE(HasRight(code), expected);

    // An administrator holds every right without a statement being run.
    gIsAdmin = true;
    // The connection is closed, so the administrator's answers below cannot come from a read.
    fm_DM->close();
    QVERIFY(HasRight(QString()));
    QVERIFY(HasRight(QStringLiteral("999999")));
    QString error;
    // Reopens with the test's parameters so later rows and tests have a connection again.
    QVERIFY2(fm_DM->open(db->params, &error), qPrintable(error));
}

void tst_routines::scrambler_data()
{
    QTest::addColumn<QString>("plain");
    QTest::newRow("empty") << "";
    QTest::newRow("ascii") << "sa123456";
    // Punctuation and a backslash must come back unchanged.
    QTest::newRow("punctuation") << "p@ss;w=rd,\\";
    QTest::newRow("chinese") << "密码123";
    QTest::newRow("blanks") << "  x  ";
}

void tst_routines::scrambler()
{
    QFETCH(QString, plain);
    // Per the checks below, the scrambled text is all capital letters and of even length. Every
    // character at an even index lies between A and J.
    const QString s = EncryptStr(plain);
    QCOMPARE(DecryptStr(s), plain);
    QCOMPARE(s.size() % 2, 0);
    for (int i = 0; i < s.size(); ++i) {
        QVERIFY(s[i] >= QLatin1Char('A') && s[i] <= QLatin1Char('Z'));
        if (i % 2 == 0)
            QVERIFY(s[i] <= QLatin1Char('J'));
    }
    if (plain.isEmpty())
        QVERIFY(s.isEmpty());
    // A letter left over at the end is ignored.
    if (!plain.isEmpty())
        QCOMPARE(DecryptStr(s + QLatin1Char('Q')), plain);
    // The default password from ConnectConfig scrambles to exactly 16 letters.
    QCOMPARE(EncryptStr(ConnectConfig::DefaultPassword).size(), 16);
}

void tst_routines::passwordHash()
{
    // The password is hashed with blanks around it and in mixed case. verify accepts it in upper
    // or in lower case without the blanks, so the check ignores both case and surrounding blanks.
    const QString h = PasswordHash::hash(QStringLiteral(" Secret1 "));
    QVERIFY(h.startsWith(QStringLiteral("$argon2id$")));
    QVERIFY(PasswordHash::verify(h, QStringLiteral("SECRET1")));
    QVERIFY(PasswordHash::verify(h, QStringLiteral("secret1")));
    QVERIFY(!PasswordHash::verify(h, QStringLiteral("secret2")));
    // Neither an empty stored hash nor a text that is not in the argon2 form verifies, not even
    // against an empty password.
    QVERIFY(!PasswordHash::verify(QString(), QString()));
    QVERIFY(!PasswordHash::verify(QStringLiteral("not a hash"), QStringLiteral("x")));
    QVERIFY(PasswordHash::hash(QStringLiteral("x")) != PasswordHash::hash(QStringLiteral("x"))); // salted
}

void tst_routines::transactionGuard()
{
    const QString ins = QStringLiteral("INSERT INTO tUnit (code,name) VALUES (?,?)");
    // Only the TX rows are counted, so rows other tests leave in tUnit do not change the count.
    const QString count = QStringLiteral("SELECT COUNT(*) AS n FROM tUnit WHERE code LIKE 'TX%'");
    {
        // The guard begins a transaction when made. ok() reports whether it began, and error()
        // gives the reason when it did not.
        DbTransaction t;
        QVERIFY2(t.ok(), qPrintable(t.error()));
        QVERIFY(fm_DM->inTransaction());
        QVERIFY(fm_DM->exec(ins, {QStringLiteral("TX1"), QStringLiteral("a")}));
        // A second guard made while the first is open does not begin a transaction.
        DbTransaction nested; // one transaction at a time
        QVERIFY(!nested.ok());
    } // not committed: rolled back
    // The scope closed without a commit, so the connection has left the transaction and TX1 is
    // gone.
    QVERIFY(!fm_DM->inTransaction());
    QCOMPARE(fm_DM->query(count).integer(0, QStringLiteral("n")), 0);
    {
        DbTransaction t;
        QVERIFY(fm_DM->exec(ins, {QStringLiteral("TX2"), QStringLiteral("b")}));
        // After commit, TX2 stays when the guard is destroyed.
        QVERIFY(t.commit());
    }
    QCOMPARE(fm_DM->query(count).integer(0, QStringLiteral("n")), 1);
    {
        // A failed statement inside leaves nothing behind.
        DbTransaction t;
        QVERIFY(fm_DM->exec(ins, {QStringLiteral("TX3"), QStringLiteral("c")}));
        // The second TX2 insert is expected to fail. No commit follows, so the guard also undoes
        // TX3 and the count stays at 1.
        QVERIFY(!fm_DM->exec(ins, {QStringLiteral("TX2"), QStringLiteral("duplicate")}));
    }
    QCOMPARE(fm_DM->query(count).integer(0, QStringLiteral("n")), 1);
}

void tst_routines::placeholders_data()
{
    QTest::addColumn<int>("n");
    QTest::addColumn<QString>("marks");
    // Zero or a negative count gives an empty text. Otherwise the result is n question marks
    // joined by commas, as in ?,?,?.
    QTest::newRow("none") << 0 << "";
    QTest::newRow("negative") << -3 << "";
    QTest::newRow("one") << 1 << "?";
    QTest::newRow("three") << 3 << "?,?,?";
}

void tst_routines::placeholders()
{
    QFETCH(int, n);
    QFETCH(QString, marks);
    QCOMPARE(Tfm_DM::placeholders(n), marks);
}

void tst_routines::deleteByKeys_data()
{
    QTest::addColumn<int>("rows");   // units added
    QTest::addColumn<int>("deleted"); // the first ones of them deleted by key
    QTest::newRow("no keys") << 3 << 0;
    QTest::newRow("one") << 3 << 1;
    // The row counts are chosen around KeyChunk: exactly one chunk, one key into a second chunk,
    // and more than two chunks.
    QTest::newRow("one chunk") << Tfm_DM::KeyChunk + 2 << Tfm_DM::KeyChunk;
    QTest::newRow("one past a chunk") << Tfm_DM::KeyChunk + 2 << Tfm_DM::KeyChunk + 1;
    QTest::newRow("several chunks") << 2 * Tfm_DM::KeyChunk + 203 << 2 * Tfm_DM::KeyChunk + 201;
}

// Keys in chunks: exactly the rows named go, the others stay, and the returned column holds the
// deleted rows' values whatever the number of statements.
void tst_routines::deleteByKeys()
{
    QFETCH(int, rows);
    QFETCH(int, deleted);
    // Rows left by an earlier data row of this test are removed, so only this row's DK rows are
    // counted.
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUnit WHERE code LIKE 'DK%'")));
    QVector<QVariantList> values;
    for (int i = 0; i < rows; ++i)
        values << QVariantList{QStringLiteral("DK%1").arg(i, 5, 10, QLatin1Char('0')), QStringLiteral("n")};
    QString error;
    QVERIFY2(fm_DM->execBatch(QStringLiteral("INSERT INTO tUnit (code,name) VALUES (?,?)"), values, &error),
             qPrintable(error));
    // The first `deleted` rows in code order supply the keys to delete and the codes expected
    // back.
    const DbResult all = fm_DM->query(QStringLiteral("SELECT autoid,code FROM tUnit WHERE code LIKE 'DK%' ORDER BY code"));
    QCOMPARE(all.size(), rows);
    QVariantList keys;
    QStringList codes;
    for (int i = 0; i < deleted; ++i) {
        keys << all.id(i, QStringLiteral("autoid"));
        codes << all.text(i, QStringLiteral("code"));
    }
    QVariantList returned;
    {
        // The delete runs inside a transaction that is committed, because it can take more than
        // one statement.
        DbTransaction t;
        QVERIFY(fm_DM->deleteByKeys(QStringLiteral("tUnit"), QStringLiteral("autoid"), keys, &error,
                                    QStringLiteral("code"), &returned));
        QVERIFY2(t.commit(), qPrintable(t.error()));
    }
    QStringList got;
    for (const QVariant &v : returned)
        got << v.toString().trimmed();
    got.sort();
    QCOMPARE(got, codes);
    const DbResult left = fm_DM->query(QStringLiteral("SELECT code FROM tUnit WHERE code LIKE 'DK%' ORDER BY code"));
    // Only the named rows went: the count dropped by `deleted`, and the first row left is the one
    // just after the deleted ones.
    QCOMPARE(left.size(), rows - deleted);
    if (!left.isEmpty())
        QCOMPARE(left.text(0, QStringLiteral("code")), all.text(deleted, QStringLiteral("code")));

    // A chunk that fails leaves the chunks before it to the caller's transaction, which undoes them.
    if (rows - deleted > 1) {
        const DbResult rest = fm_DM->query(QStringLiteral("SELECT autoid,code FROM tUnit WHERE code LIKE 'DK%' ORDER BY code"));
        // The last remaining row is the one the trigger will refuse to delete.
        const QString kept = rest.text(rest.size() - 1, QStringLiteral("code"));
        const bool pg = TestDb::engine() == DbDriver::PostgreSQL;
        if (pg) {
            // PostgreSQL needs a trigger function that raises 'kept' for that code. SQLite raises
            // the same text with RAISE(ABORT) in the trigger body.
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE FUNCTION keep_unit() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                               "IF OLD.code = '%1' THEN RAISE EXCEPTION 'kept'; END IF; RETURN OLD; END $$")
                                    .arg(kept)));
            QVERIFY(fm_DM->exec(QStringLiteral(
                "CREATE TRIGGER keep_unit BEFORE DELETE ON tUnit FOR EACH ROW EXECUTE FUNCTION keep_unit()")));
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER keep_unit BEFORE DELETE ON tUnit WHEN OLD.code='%1' "
                                               "BEGIN SELECT RAISE(ABORT,'kept'); END")
                                    .arg(kept)));
        }
        QVariantList restKeys;
        for (int i = 0; i < rest.size() - 1; ++i)
            restKeys << rest.id(i, QStringLiteral("autoid"));
        // Padding with -1 fills the first chunk to exactly KeyChunk keys, so the kept row's key
        // lands alone in the second chunk.
        while (restKeys.size() < Tfm_DM::KeyChunk)
            restKeys << qint64(-1); // the first chunk deletes the others...
        restKeys << rest.id(rest.size() - 1, QStringLiteral("autoid")); // ...the second one fails
        {
            DbTransaction t;
            // The delete fails on the second chunk and reports the trigger's text. The guard is
            // then left without a commit.
            QVERIFY(!fm_DM->deleteByKeys(QStringLiteral("tUnit"), QStringLiteral("autoid"), restKeys, &error));
            QVERIFY2(error.contains(QStringLiteral("kept")), qPrintable(error));
        }
        // PostgreSQL's DROP TRIGGER names the table; SQLite's does not.
        QVERIFY(fm_DM->exec(QStringLiteral("DROP TRIGGER keep_unit") + (pg ? QStringLiteral(" ON tUnit") : QString())));
        if (pg)
            QVERIFY(fm_DM->exec(QStringLiteral("DROP FUNCTION keep_unit()")));
        // The count is back to rows - deleted, so the first chunk's deletions were undone along
        // with the transaction.
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT code FROM tUnit WHERE code LIKE 'DK%'")).size(), rows - deleted);
    }
}

void tst_routines::deleteByKeysRefusesNames_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("returning");
    // In each row exactly one of table, key and returning column is not a plain name.
    QTest::newRow("table") << "tUnit; DELETE FROM tUser" << "autoid" << "";
    QTest::newRow("key") << "tUnit" << "autoid IN (SELECT autoid FROM tUnit) OR autoid" << "";
    QTest::newRow("returning") << "tUnit" << "autoid" << "*";
}

// Names that are no plain names never reach a statement: nothing is deleted.
void tst_routines::deleteByKeysRefusesNames()
{
    QFETCH(QString, table);
    QFETCH(QString, key);
    QFETCH(QString, returning);
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tUnit (code,name) VALUES ('DN1','n')")));
    const qint64 id = fm_DM->query(QStringLiteral("SELECT autoid FROM tUnit WHERE code='DN1'")).id(0, QStringLiteral("autoid"));
    QVERIFY(id > 0);
    QString error;
    QVariantList returned;
    QVERIFY(!fm_DM->deleteByKeys(table, key, {id}, &error, returning, &returned));
    // The same error text is expected whichever of the three names is refused.
    QCOMPARE(error, QStringLiteral("invalid table name"));
    // The DN1 row is still there. It is then removed so the next data row can insert it again.
    QCOMPARE(fm_DM->query(QStringLiteral("SELECT 1 FROM tUnit WHERE code='DN1'")).size(), 1);
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUnit WHERE code='DN1'")));
}

void tst_routines::keepAliveTick()
{
    QString error;
    // The timer starts out stopped, with a 10000 ms interval.
    QVERIFY(!fm_DM->Timer1->isActive());
    QCOMPARE(fm_DM->Timer1->interval(), 10000);

    // Off: the tick runs no statement, so a closed connection stays closed.
    gKeepAlive = false;
    fm_DM->close();
    // Timer1Timer is called directly rather than waiting for the timer. Afterwards the timer runs
    // even though no statement ran and it was not running before.
    fm_DM->Timer1Timer();
    QVERIFY(!fm_DM->isOpen());
    QVERIFY(fm_DM->Timer1->isActive());

    // On: the failing ping reconnects silently.
    gKeepAlive = true;
    // With keep-alive on, the tick finds the connection closed and opens it again without showing
    // a message.
    fm_DM->Timer1Timer();
    QVERIFY(fm_DM->isOpen());
    QVERIFY(fm_DM->Timer1->isActive());
    QVERIFY(msgs->texts.isEmpty());

    // Never inside an open transaction.
    {
        DbTransaction t;
        QVERIFY(t.ok());
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tUnit (code,name) VALUES ('KA1','k')")));
        // A tick inside the guard leaves the transaction open, so the insert is still there to
        // commit.
        fm_DM->Timer1Timer();
        QVERIFY(fm_DM->inTransaction());
        QVERIFY(t.commit());
    }
    QCOMPARE(fm_DM->query(QStringLiteral("SELECT 1 FROM tUnit WHERE code='KA1'")).size(), 1);

    // Unreachable server: the tick stays silent and keeps the timer running.
    const ConnectParams good = db->params;
    ConnectParams bad = good;
    bad.database = QStringLiteral("nvkd_missing_db");
    // Opening a database that does not exist fails and leaves no working connection for the tick
    // to ping.
    QVERIFY(!fm_DM->open(bad, &error));
    fm_DM->Timer1Timer();
    QVERIFY(fm_DM->Timer1->isActive());
    QVERIFY(msgs->texts.isEmpty());
    // The timer is stopped and keep-alive turned off so that no tick runs during later tests. The
    // good connection is then restored.
    fm_DM->Timer1->stop();
    gKeepAlive = false;
    QVERIFY2(fm_DM->open(good, &error), qPrintable(error));
}

// What a text or filter box holds reaches the database through bound values: a NUL or another
// control character is dropped there instead of failing the statement; tab and line breaks stay.
void tst_routines::controlCharsNeverReachTheDatabase()
{
    // The typed text mixes NUL, 0x01, escape and DEL with a tab and a CR LF. Only the tab and the
    // line break are expected to survive.
    const QString typed = QStringLiteral("A") + QChar(0) + QStringLiteral("B") + QChar(1) + QStringLiteral("C") + QChar(0x1b)
        + QChar(0x7f) + QStringLiteral("\tD\r\nE");
    QString error;
    QVERIFY2(fm_DM->exec(QStringLiteral("INSERT INTO tDepartment (id,code,name,pid,stop) VALUES (?,?,?,0,0)"),
                         {QStringLiteral("CTL"), QStringLiteral("CTL"), typed}, &error),
             qPrintable(error));
    DbResult r = fm_DM->query(QStringLiteral("SELECT name FROM tDepartment WHERE code=?"), {QStringLiteral("CTL")});
    QVERIFY2(r.ok, qPrintable(r.error));
    // The stored name is the typed text without its control characters.
    QCOMPARE(r.value(0, 0).toString(), QStringLiteral("ABC\tD\r\nE"));
    // A search for typed text with a NUL in it finds what the text without it finds.
    r = fm_DM->query(QStringLiteral("SELECT code FROM tDepartment WHERE name LIKE ?"),
                     {QStringLiteral("%A") + QChar(0) + QStringLiteral("BC%")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);
    // Characters other than controls, Chinese here, are kept.
    QCOMPARE(WithoutControlChars(QStringLiteral("密码\x02")), QStringLiteral("密码"));
    // A text of control characters only is stored as an empty text, never as NULL; NULL stays NULL.
    QVERIFY(!WithoutControlChars(QStringLiteral("\x01\x1b")).isNull());
    QVERIFY(WithoutControlChars(QString()).isNull());
    // An update with control characters only leaves an empty name, which the name='' filter then
    // finds.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tDepartment SET name=? WHERE code=?"),
                        {QString(QChar(1)) + QChar(0x7f), QStringLiteral("CTL")}));
    QCOMPARE(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM tDepartment WHERE code=? AND name=''"),
                          {QStringLiteral("CTL")})
                 .integer(0, QStringLiteral("n")),
             qint64(1));
}

// QTEST_MAIN makes the application object and runs each test slot in the order it is declared.
QTEST_MAIN(tst_routines)
#include "tst_routines.moc"
