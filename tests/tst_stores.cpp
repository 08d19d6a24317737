// The stores of users, logins, rights, passwords, settings, the company and report templates,
// without any window. Runs on SQLite and on PostgreSQL.
#include "TestDb.h"

#include "CompanyStore.h"
#include "Global.h"
#include "LookupStore.h"
#include "PasswordHash.h"
#include "SettingsStore.h"
#include "TemplateStore.h"
#include "UserStore.h"

#include <QtTest>

// Each test function, and each row of the data-driven ones, runs against a fresh test database
// made in init and dropped in cleanup.
class tst_stores : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void heldRights_data();
    void heldRights();
    void saveRightsReplacesTheUsersOnly();
    void saveRightsIsAllOrNone();
    void password();
    void settingValue();
    void writeSettings();
    void writeSettingsChangedElsewhere();
    void templates();
    void templateFlags();
    void companyRecord();
    void companyAccount();
    void loginUsers();
    void lookup_data();
    void lookup();

private:
    // A trigger that refuses an insert into Table whose Column holds Value, on either engine.
    static bool refuseInsert(const QString &table, const QString &column, const QString &value);
    // The user's stored rights as AUTHCODE:STATEINDEX strings, such as 0103:3, sorted so that
    // comparisons do not depend on the order rows come back in.
    static QStringList rightsOf(const QString &user);
    std::unique_ptr<TestDb> db;
};

// A new TestDb for every test, so rows written by one never reach the next; setUp's error text
// becomes the failure message.
void tst_stores::init()
{
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
}

// The database goes first; ClearLoginState follows, since heldRights sets gUserCode and gIsAdmin,
// which live outside the database.
void tst_stores::cleanup()
{
    db.reset();
    ClearLoginState();
}

bool tst_stores::refuseInsert(const QString &table, const QString &column, const QString &value)
{
    // SQLite takes the condition in the trigger's WHEN clause and aborts with RAISE; any other
    // engine gets a plpgsql trigger function named refuse and a row trigger calling it. Both make
    // the insert fail with the text refused, which saveRightsIsAllOrNone looks for.
    if (TestDb::engine() == DbDriver::SQLite)
        return fm_DM->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2='%3' "
                                          "BEGIN SELECT RAISE(ABORT,'refused'); END")
                               .arg(table, column, value));
    // The column name goes in lower case, the form PostgreSQL folds unquoted names to.
    return fm_DM->exec(QStringLiteral("CREATE FUNCTION refuse() RETURNS trigger AS $f$ BEGIN "
                                      "IF NEW.%1='%2' THEN RAISE EXCEPTION 'refused'; END IF; RETURN NEW; END $f$ "
                                      "LANGUAGE plpgsql")
                           .arg(column.toLower(), value))
        && fm_DM->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION refuse()")
                           .arg(table));
}

QStringList tst_stores::rightsOf(const QString &user)
{
    const DbResult r = UserStore::UserRights(user);
    QStringList rights;
    for (int i = 0; i < r.size(); ++i)
        rights << r.text(i, QStringLiteral("AUTHCODE")) + QLatin1Char(':') + r.text(i, QStringLiteral("STATEINDEX"));
    rights.sort();
    return rights;
}

// held is the expected answer of all three checks: HoldsRight, the set from HeldRights, and
// HasRight for a user who is not an administrator. By these rows, states 2 and 3 are held, state 1
// is not, a FLAG 1 row is not even at state 2, and user and code are trimmed before the lookup.
void tst_stores::heldRights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("held");
    // U1 holds 0101 (2) and 0102 (3); 0103 is stored unticked (1); 0104 is a FLAG 1 row.
    QTest::newRow("held") << "U1" << "0101" << true;
    QTest::newRow("held with its children") << "U1" << "0102" << true;
    QTest::newRow("unticked") << "U1" << "0103" << false;
    QTest::newRow("not a user's row") << "U1" << "0104" << false;
    QTest::newRow("never stored") << "U1" << "0201" << false;
    QTest::newRow("another user's") << "U2" << "0101" << false;
    QTest::newRow("blanks around") << " U1 " << " 0101 " << true;
}

void tst_stores::heldRights()
{
    QFETCH(QString, user);
    QFETCH(QString, code);
    QFETCH(bool, held);
    // Every row starts from the same three rights of U1; U2 stores none.
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral("0101"), 2}, {QStringLiteral("0102"), 3},
                                                            {QStringLiteral("0103"), 1}}));
    // Written straight to TRUAUTH with FLAG 1 and a held state, to show that the flag alone keeps
    // the row out.
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES ('U1','0104',2,1)")));
    QCOMPARE(UserStore::HoldsRight(user, code), held);
    QSet<QString> codes;
    QVERIFY(UserStore::HeldRights(user, &codes));
    // The set holds trimmed codes, so the row with blanks looks up 0101.
    QCOMPARE(codes.contains(code.trimmed()), held);
    // The login state's check is the store's, administrators holding everything.
    gUserCode = user;
    // With gUserCode set to the row's user, HasRight answers as the store does; once gIsAdmin is
    // set it answers yes for every row, never-stored codes included.
    QCOMPARE(HasRight(code), held);
    gIsAdmin = true;
    QVERIFY(HasRight(code));
}

void tst_stores::saveRightsReplacesTheUsersOnly()
{
    // Saving replaces all of one user's rights and leaves other users' rows alone.
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral("0101"), 2}, {QStringLiteral("0102"), 2}}));
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U2"), {{QStringLiteral("0201"), 3}}));
    // This third save drops U1's 0101 and 0102; the code with blanks is stored trimmed, as 0103.
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral(" 0103 "), 3}}));
    QCOMPARE(rightsOf(QStringLiteral("U1")), QStringList{QStringLiteral("0103:3")});
    QCOMPARE(rightsOf(QStringLiteral("U2")), QStringList{QStringLiteral("0201:3")});
    // An empty list is a valid save that leaves the user with no rights.
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {}));
    QVERIFY(rightsOf(QStringLiteral("U1")).isEmpty());
}

void tst_stores::saveRightsIsAllOrNone()
{
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral("0101"), 2}}));
    // From here on, any insert of code 0999 fails inside the database.
    QVERIFY(refuseInsert(QStringLiteral("TRUAUTH"), QStringLiteral("AUTHCODE"), QStringLiteral("0999")));
    QString error;
    // 0102 goes in before 0999 is refused, so the check below shows it was rolled back together
    // with the removal of 0101.
    QVERIFY(!UserStore::SaveUserRights(QStringLiteral("U1"),
                                       {{QStringLiteral("0102"), 2}, {QStringLiteral("0999"), 2}, {QStringLiteral("0103"), 2}},
                                       &error));
    // The database's message reaches the caller through error.
    QVERIFY2(error.contains(QLatin1String("refused")), qPrintable(error));
    QCOMPARE(rightsOf(QStringLiteral("U1")), QStringList{QStringLiteral("0101:2")});
    // The failed save leaves no transaction open behind it.
    QVERIFY(!fm_DM->inTransaction());
}

void tst_stores::password()
{
    // ADMIN is the seeded administrator; its Autoid drives the rest of the test.
    const DbResult admin = UserStore::UserOfCode(QStringLiteral("ADMIN"));
    QCOMPARE(admin.size(), 1);
    const qint64 id = admin.id(0, QStringLiteral("Autoid"));
    QVERIFY(UserStore::UserOfCode(QStringLiteral("nobody")).isEmpty());
    // id + 1000 is taken to belong to no user; asking for its password gives an empty result.
    QVERIFY(UserStore::PasswordOf(id + 1000).isEmpty());

    const DbResult stored = UserStore::PasswordOf(id);
    QVERIFY(stored.ok);
    // The seed's OptPWD verifies against TestDb::AdminPassword; SetPassword then stores whatever
    // hash it is given.
    QVERIFY(PasswordHash::verify(stored.text(0, QStringLiteral("OptPWD")), TestDb::AdminPassword));
    QVERIFY(UserStore::SetPassword(id, PasswordHash::hash(QStringLiteral("new-pw"))));
    QVERIFY(PasswordHash::verify(UserStore::PasswordOf(id).text(0, QStringLiteral("OptPWD")), QStringLiteral("new-pw")));
    // SetPassword reports false when no row has the id.
    QVERIFY(!UserStore::SetPassword(id + 1000, PasswordHash::hash(QStringLiteral("x"))));
}

void tst_stores::settingValue()
{
    QString value, error;
    // Setting 16 holds 530917 in the seed, the value writeSettings and
    // writeSettingsChangedElsewhere also start from.
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QStringLiteral("530917"));
    // An AutoID with no row is not an error: the call succeeds and value comes back empty.
    QVERIFY(SettingsStore::Value(999, &value, &error));
    QCOMPARE(value, QString());
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue=NULL WHERE AutoID=16")));
    // A NULL SetValue reads as empty text too.
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QString());
    // All returns several settings with four columns, in strictly rising AutoID order, as the loop
    // checks pair by pair.
    const DbResult all = SettingsStore::All();
    QVERIFY(all.size() > 1);
    QCOMPARE(all.columns.size(), 4);
    for (int i = 1; i < all.size(); ++i)
        QVERIFY(all.integer(i - 1, QStringLiteral("AutoID")) < all.integer(i, QStringLiteral("AutoID")));
}

void tst_stores::writeSettings()
{
    // Cleared so that the first entry's old value can be a null QVariant.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue=NULL WHERE AutoID=15")));
    // Each entry is an AutoID, the name used in messages, the value as last read and the value to
    // write; going by this test and the next, the write goes through only while every stored value
    // still equals the one read.
    QString error;
    // A NULL value is matched as the empty text it was shown as.
    QVERIFY2(SettingsStore::Write({{15, QStringLiteral("月数"), QVariant(), QStringLiteral("3")},
                                   {16, QStringLiteral("密码"), QStringLiteral("530917"), QStringLiteral("111")}},
                                  &error),
             qPrintable(error));
    QString value;
    QVERIFY(SettingsStore::Value(15, &value, &error));
    // Both rows took their new values in one write.
    QCOMPARE(value, QStringLiteral("3"));
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QStringLiteral("111"));
}

void tst_stores::writeSettingsChangedElsewhere()
{
    // A change made elsewhere: 16 no longer holds the 530917 the write expects.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='9' WHERE AutoID=16")));
    QString error;
    QVERIFY(!SettingsStore::Write({{15, QStringLiteral("月数"), QStringLiteral("1"), QStringLiteral("3")},
                                   {16, QStringLiteral("新建用户的初始密码"), QStringLiteral("530917"), QStringLiteral("111")}},
                                  &error));
    // The message names the entry whose stored value differs, by the name given in that entry.
    QCOMPARE(error, QStringLiteral("参数\"新建用户的初始密码\"已被其他用户修改或删除,请重新打开后再修改!"));
    // Nothing of the write stays.
    QString value;
    QVERIFY(SettingsStore::Value(15, &value, &error));
    // Entry 15 matched and would have changed, yet it keeps its seed value 1: the write is all or
    // none.
    QCOMPARE(value, QStringLiteral("1"));
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QStringLiteral("9"));
}

namespace {
// A template upload for form fm_Test with a fixed version 3, uploader, date and memo; the name is
// a fixed prefix followed by the code, and only the code, the stopped and default flags and the
// file bytes vary.
TemplateStore::Upload upload(const QString &code, int stopped, int isDefault, const QByteArray &report = "rmf")
{
    TemplateStore::Upload t;
    t.FormKey = QStringLiteral("fm_Test");
    t.Code = code;
    t.Name = QStringLiteral("模板") + code;
    t.Version = QStringLiteral("3");
    t.UploadedBy = QStringLiteral("U1");
    t.Date = QDate(2026, 12, 14);
    t.Memo = QStringLiteral("备注");
    t.Report = report;
    t.Stopped = stopped;
    t.IsDefault = isDefault;
    return t;
}

// The code column of every row, in the order returned.
QStringList codesOf(const DbResult &r)
{
    QStringList codes;
    for (int i = 0; i < r.size(); ++i)
        codes << r.text(i, QStringLiteral("code"));
    return codes;
}
} // namespace

void tst_stores::templates()
{
    // The file bytes come back as stored, zero bytes and high bytes too.
    const QByteArray bytes("a\0b\xff\x80z", 6);
    // Saving without an id inserts, and rowsAffected counts the new row.
    QCOMPARE(TemplateStore::Save(upload(QStringLiteral("T1"), 0, 1, bytes)).rowsAffected, 1);
    QCOMPARE(TemplateStore::Save(upload(QStringLiteral("T2"), 1, 1)).rowsAffected, 1);
    QCOMPARE(TemplateStore::Save(upload(QStringLiteral("T3"), 0, 0)).rowsAffected, 1);
    TemplateStore::Upload other = upload(QStringLiteral("T4"), 0, 1);
    other.FormKey = QStringLiteral("fm_Other");
    QCOMPARE(TemplateStore::Save(other).rowsAffected, 1);

    // ListOf holds only the given form's templates, the stopped T2 included, here in the order T1,
    // T2, T3.
    QCOMPARE(codesOf(TemplateStore::ListOf(QStringLiteral("fm_Test"))),
             QStringList({QStringLiteral("T1"), QStringLiteral("T2"), QStringLiteral("T3")}));
    // A stopped default and a template that is no default are not printed by default.
    QCOMPARE(codesOf(TemplateStore::DefaultsOf(QStringLiteral("fm_Test"))), QStringList{QStringLiteral("T1")});

    // FileOf looks up by code and gives the file bytes in REPORT and the version in ver; an
    // unknown code gives no rows.
    const DbResult file = TemplateStore::FileOf(QStringLiteral("T1"));
    QVERIFY2(file.ok, qPrintable(file.error));
    QCOMPARE(file.size(), 1);
    QCOMPARE(file.value(0, QStringLiteral("REPORT")).toByteArray(), bytes);
    QCOMPARE(file.text(0, QStringLiteral("ver")), QStringLiteral("3"));
    QVERIFY(TemplateStore::FileOf(QStringLiteral("T9")).isEmpty());

    DbResult row = TemplateStore::OfCode(QStringLiteral("T1"));
    QCOMPARE(row.size(), 1);
    QCOMPARE(row.text(0, QStringLiteral("name")), QStringLiteral("模板T1"));
    QCOMPARE(row.text(0, QStringLiteral("cmemo")), QStringLiteral("备注"));
    QCOMPARE(row.integer(0, QStringLiteral("isDef")), 1);
    // The AutoID is what Save, Toggle and Remove address a template by.
    const qint64 id = row.id(0, QStringLiteral("AutoID"));

    // Replacing keeps the owner and changes the rest.
    TemplateStore::Upload changed = upload(QStringLiteral("T1b"), 1, 0, "new");
    changed.FormKey = QStringLiteral("fm_Other");
    changed.Version = QStringLiteral("4");
    // Saving with an id updates that row: code, version, flags and file change and AutoID does
    // not, and the form key stays fm_Test although fm_Other was given, as the ListOf check below
    // shows.
    QCOMPARE(TemplateStore::Save(changed, id).rowsAffected, 1);
    QVERIFY(TemplateStore::OfCode(QStringLiteral("T1")).isEmpty());
    row = TemplateStore::OfCode(QStringLiteral("T1b"));
    QCOMPARE(row.id(0, QStringLiteral("AutoID")), id);
    QCOMPARE(row.text(0, QStringLiteral("ver")), QStringLiteral("4"));
    QCOMPARE(codesOf(TemplateStore::ListOf(QStringLiteral("fm_Test"))).first(), QStringLiteral("T1b"));
    QCOMPARE(TemplateStore::FileOf(QStringLiteral("T1b")).value(0, QStringLiteral("REPORT")).toByteArray(),
             QByteArray("new"));

    // Remove deletes by AutoID.
    QCOMPARE(TemplateStore::Remove(id).rowsAffected, 1);
    QVERIFY(TemplateStore::OfCode(QStringLiteral("T1b")).isEmpty());
    // A template deleted meanwhile is not written again.
    const DbResult gone = TemplateStore::Save(changed, id);
    QVERIFY2(gone.ok, qPrintable(gone.error));
    // Saving with the id of a removed row succeeds and touches nothing: with an id it updates,
    // never inserts.
    QCOMPARE(gone.rowsAffected, 0);
}

void tst_stores::templateFlags()
{
    QVERIFY(TemplateStore::Save(upload(QStringLiteral("T1"), 0, 0)).ok);
    const qint64 id = TemplateStore::OfCode(QStringLiteral("T1")).id(0, QStringLiteral("AutoID"));
    // Flags left NULL count as off.
    QVERIFY(fm_DM->query(QStringLiteral("UPDATE tReport SET flag=NULL, isDef=NULL WHERE AutoID=?"), {id}).ok);
    // flags gives the flag column and then isDef as two digits; the toggles below show that
    // Flag::Stopped flips the first and Flag::Default the second.
    const auto flags = [] {
        const DbResult r = TemplateStore::OfCode(QStringLiteral("T1"));
        return QString::number(r.integer(0, QStringLiteral("flag"))) + QString::number(r.integer(0, QStringLiteral("isDef")));
    };
    // From NULL one toggle yields 1, the NULL having been read as 0.
    QCOMPARE(TemplateStore::Toggle(id, TemplateStore::Flag::Default).rowsAffected, 1);
    QCOMPARE(flags(), QStringLiteral("01"));
    QCOMPARE(codesOf(TemplateStore::DefaultsOf(QStringLiteral("fm_Test"))), QStringList{QStringLiteral("T1")});
    // Stopping a default takes it out of DefaultsOf.
    QCOMPARE(TemplateStore::Toggle(id, TemplateStore::Flag::Stopped).rowsAffected, 1);
    QCOMPARE(flags(), QStringLiteral("11"));
    QVERIFY(TemplateStore::DefaultsOf(QStringLiteral("fm_Test")).isEmpty());
    QCOMPARE(TemplateStore::Toggle(id, TemplateStore::Flag::Default).rowsAffected, 1);
    QCOMPARE(TemplateStore::Toggle(id, TemplateStore::Flag::Stopped).rowsAffected, 1);
    QCOMPARE(flags(), QStringLiteral("00"));
    // An unknown id changes no row.
    QCOMPARE(TemplateStore::Toggle(id + 1000, TemplateStore::Flag::Default).rowsAffected, 0);
}

void tst_stores::companyRecord()
{
    // With tCompany empty, Record succeeds with no rows.
    QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tCompany")));
    DbResult r = CompanyStore::Record();
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.isEmpty());
    // The first record is the company's, read whole by the window and in part by the login.
    QVERIFY(fm_DM->query(QStringLiteral("INSERT INTO tCompany (name,jcname,phone,fax,address,contact,zh) VALUES (?,?,?,?,?,?,?)"),
                         {QStringLiteral("诺瓦"), QStringLiteral("NV"), QStringLiteral("110"), QStringLiteral("120"),
                          QStringLiteral("北街"), QStringLiteral("王"), QStringLiteral("6222")})
                .ok);
    // A second company row, written later, is not the one Record returns.
    QVERIFY(fm_DM->query(QStringLiteral("INSERT INTO tCompany (name) VALUES (?)"), {QStringLiteral("后来")}).ok);
    r = CompanyStore::Record();
    QCOMPARE(r.size(), 1);
    QCOMPARE(QStringList({r.text(0, QStringLiteral("name")), r.text(0, QStringLiteral("jcname")),
                          r.text(0, QStringLiteral("Phone")), r.text(0, QStringLiteral("fax")),
                          r.text(0, QStringLiteral("address")), r.text(0, QStringLiteral("contact"))}),
             QStringList({"诺瓦", "NV", "110", "120", "北街", "王"}));
    // RecordSelect is public statement text; run through fm_DM it also gives one row, with zh
    // among its columns.
    r = fm_DM->query(CompanyStore::RecordSelect);
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.text(0, QStringLiteral("zh")), QStringLiteral("6222"));
}

void tst_stores::companyAccount()
{
    // Each stored account row as CODE/NAME/PY.
    const auto account = [] {
        const DbResult r = CompanyStore::Account();
        QStringList rows;
        for (int i = 0; i < r.size(); ++i)
            rows << r.text(i, QStringLiteral("CODE")) + QLatin1Char('/') + r.text(i, QStringLiteral("NAME"))
                    + QLatin1Char('/') + r.text(i, QStringLiteral("PY"));
        return rows;
    };
    QVERIFY(account().isEmpty());
    // Starts true so that the check below sees SaveAccount clear it.
    bool readFailed = true;
    QCOMPARE(CompanyStore::SaveAccount(QStringLiteral("ID1"), QStringLiteral("sms"), QStringLiteral("N#pw#KD"), &readFailed)
                 .rowsAffected,
             1);
    QVERIFY(!readFailed);
    QCOMPARE(account(), QStringList{QStringLiteral("ID1/sms/N#pw#KD")});
    // A second save replaces the first: one row remains, holding the new values.
    QCOMPARE(CompanyStore::SaveAccount(QStringLiteral("ID2"), QStringLiteral("sms2"), QStringLiteral("N##KD"), &readFailed)
                 .rowsAffected,
             1);
    QCOMPARE(account(), QStringList{QStringLiteral("ID2/sms2/N##KD")});
    // The dictionaries beside it are untouched.
    QCOMPARE(fm_DM->query(QStringLiteral("SELECT CODE FROM tBase WHERE CCODE=? AND NAME=?"), {5, QStringLiteral("个")}).size(), 1);
    // A table that cannot be read is told apart from a failed write.
    QVERIFY(fm_DM->exec(QStringLiteral("DROP TABLE tBase")));
    // With tBase dropped, the save fails and readFailed is set, which is how a caller learns the
    // failure came from reading rather than writing.
    const DbResult unread = CompanyStore::SaveAccount(QStringLiteral("ID3"), QString(), QString(), &readFailed);
    QVERIFY(!unread.ok);
    QVERIFY(readFailed);
}

void tst_stores::loginUsers()
{
    // One department and an employee B1 in it; B1 is also a user's code below, and only that user
    // gets department and duty back.
    QVERIFY(fm_DM->query(QStringLiteral("INSERT INTO tDepartment (code,name) VALUES (?,?)"), {QStringLiteral("01"), QStringLiteral("销售部")}).ok);
    const qint64 dept = fm_DM->query(QStringLiteral("SELECT autoid FROM tDepartment WHERE code=?"), {QStringLiteral("01")}).id(0, QStringLiteral("autoid"));
    QVERIFY(fm_DM->query(QStringLiteral("INSERT INTO tEmployee (code,name,deptid,duty) VALUES (?,?,?,?)"),
                         {QStringLiteral("B1"), QStringLiteral("乙"), dept, QStringLiteral("经理")})
                .ok);
    // Three users with a fixed hash h: B1 active, A9 with no name and a NULL Stop, C1 stopped.
    for (const QVariantList &u : {QVariantList{"B1", "乙", 0}, QVariantList{"A9", QVariant(), QVariant()},
                                  QVariantList{"C1", "丙", 1}})
        QVERIFY(fm_DM->query(QStringLiteral("INSERT INTO tUser (OptCode,OptName,OptPWD,bAdmin,Stop) VALUES (?,?,'h',0,?)"), u).ok);

    // Offered by code, a missing name shown empty; a stopped user is offered but cannot log in.
    const DbResult choices = UserStore::LoginChoices();
    QVERIFY2(choices.ok, qPrintable(choices.error));
    QStringList names;
    QHash<QString, qint64> ids;
    // Names are keyed to ids so that LoginUser can be called by the choice as shown.
    for (int i = 0; i < choices.size(); ++i) {
        names << choices.text(i, QStringLiteral("OptName"));
        ids.insert(names.last(), choices.integer(i, QStringLiteral("autoid")));
    }
    // Choices come ordered by code, ADMIN being the seed's own, each shown as name(code); A9, with
    // no name, shows as (A9).
    QCOMPARE(names, QStringList({"(A9)", "系统管理员(ADMIN)", "乙(B1)", "丙(C1)"}));

    // B1's login row carries the department name and duty of the employee with the same code, and
    // the stored hash for checking.
    DbResult r = UserStore::LoginUser(ids.value(QStringLiteral("乙(B1)")));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.text(0, QStringLiteral("OptCode")), QStringLiteral("B1"));
    QCOMPARE(r.text(0, QStringLiteral("DeptName")), QStringLiteral("销售部"));
    QCOMPARE(r.text(0, QStringLiteral("duty")), QStringLiteral("经理"));
    QCOMPARE(r.text(0, QStringLiteral("OptPWD")), QStringLiteral("h"));
    // A9's NULL Stop does not keep it from logging in.
    r = UserStore::LoginUser(ids.value(QStringLiteral("(A9)")));
    QCOMPARE(r.size(), 1); // no employee: no department either
    QVERIFY(r.text(0, QStringLiteral("DeptName")).isEmpty());
    // C1 is offered as a choice, but its login lookup succeeds with no row, which is how a stopped
    // user is refused.
    r = UserStore::LoginUser(ids.value(QStringLiteral("丙(C1)")));
    QVERIFY2(r.ok, qPrintable(r.error));
    QVERIFY(r.isEmpty());
    // An id of no user gives no row either.
    QVERIFY(UserStore::LoginUser(-5).isEmpty());
}

void tst_stores::lookup_data()
{
    // Each row gives a form key, a pattern matched against code, name or pinyin, the category
    // (ccode) searched and the names expected, in any order.
    QTest::addColumn<QString>("formKey");
    QTest::addColumn<QString>("pattern");
    QTest::addColumn<int>("category");
    QTest::addColumn<QStringList>("names");
    // The seed's units (category 5): 个 G, 台 T, 件 J, 套 T, 箱 X; 其他 of category 3.
    QTest::newRow("one by pinyin") << "fm_Dictionary" << "X%" << 5 << QStringList{"箱"};
    // The form key is matched without regard to case.
    QTest::newRow("by name") << "fm_dictionary" << "%件%" << 5 << QStringList{"件"};
    // A code needs no wildcard: 003 finds one row.
    QTest::newRow("by code") << "fm_Dictionary" << "003" << 5 << QStringList{"件"};
    QTest::newRow("several: two rows") << "fm_Dictionary" << "T%" << 5 << QStringList{"台", "套"};
    // The category limits the search: X% finds nothing in category 3.
    QTest::newRow("other category") << "fm_Dictionary" << "X%" << 3 << QStringList{};
    // Category 3's only entry is stopped by the test itself, so nothing is found.
    QTest::newRow("stopped") << "fm_Dictionary" << "Q%" << 3 << QStringList{};
    // fm_Units is a known form too; with category 0 and no match the result is empty, not a
    // failure.
    QTest::newRow("no match") << "fm_Units" << "zz%" << 0 << QStringList{};
}

void tst_stores::lookup()
{
    QFETCH(QString, formKey);
    QFETCH(QString, pattern);
    QFETCH(int, category);
    QFETCH(QStringList, names);
    // Every row first stops all of category 3, so searches there meet only stopped entries.
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tBase SET stop=1 WHERE ccode=3")));
    QVERIFY(LookupStore::Knows(formKey));
    const DbResult r = LookupStore::Find(formKey, pattern, category);
    QVERIFY2(r.ok, qPrintable(r.error));
    QStringList found;
    for (int i = 0; i < r.size(); ++i)
        found << r.text(i, QStringLiteral("name"));
    // Both sides are sorted, since Find's order is not what is checked.
    found.sort();
    names.sort();
    QCOMPARE(found, names);
    // A form with no lookup is not known, and Find on it fails rather than returning nothing.
    QVERIFY(!LookupStore::Knows(QStringLiteral("fm_Company")));
    QVERIFY(!LookupStore::Find(QStringLiteral("fm_Company"), pattern).ok);
}

QTEST_MAIN(tst_stores)
#include "tst_stores.moc"
