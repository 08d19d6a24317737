// The stores of users, rights, passwords and settings, without any window. Runs on SQLite and on
// PostgreSQL.
#include "TestDb.h"

#include "Global.h"
#include "PasswordHash.h"
#include "SettingsStore.h"
#include "UserStore.h"

#include <QtTest>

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

private:
    // A trigger that refuses an insert into Table whose Column holds Value, on either engine.
    static bool refuseInsert(const QString &table, const QString &column, const QString &value);
    static QStringList rightsOf(const QString &user);
    std::unique_ptr<TestDb> db;
};

void tst_stores::init()
{
    db = std::make_unique<TestDb>();
    QString error;
    QVERIFY2(db->setUp(&error), qPrintable(error));
}

void tst_stores::cleanup()
{
    db.reset();
    ClearLoginState();
}

bool tst_stores::refuseInsert(const QString &table, const QString &column, const QString &value)
{
    if (TestDb::engine() == DbDriver::SQLite)
        return fm_DM->exec(QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON %1 WHEN NEW.%2='%3' "
                                          "BEGIN SELECT RAISE(ABORT,'refused'); END")
                               .arg(table, column, value));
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
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral("0101"), 2}, {QStringLiteral("0102"), 3},
                                                            {QStringLiteral("0103"), 1}}));
    QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES ('U1','0104',2,1)")));
    QCOMPARE(UserStore::HoldsRight(user, code), held);
    QSet<QString> codes;
    QVERIFY(UserStore::HeldRights(user, &codes));
    QCOMPARE(codes.contains(code.trimmed()), held);
    // The login state's check is the store's, administrators holding everything.
    gUserCode = user;
    QCOMPARE(HasRight(code), held);
    gIsAdmin = true;
    QVERIFY(HasRight(code));
}

void tst_stores::saveRightsReplacesTheUsersOnly()
{
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral("0101"), 2}, {QStringLiteral("0102"), 2}}));
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U2"), {{QStringLiteral("0201"), 3}}));
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral(" 0103 "), 3}}));
    QCOMPARE(rightsOf(QStringLiteral("U1")), QStringList{QStringLiteral("0103:3")});
    QCOMPARE(rightsOf(QStringLiteral("U2")), QStringList{QStringLiteral("0201:3")});
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {}));
    QVERIFY(rightsOf(QStringLiteral("U1")).isEmpty());
}

void tst_stores::saveRightsIsAllOrNone()
{
    QVERIFY(UserStore::SaveUserRights(QStringLiteral("U1"), {{QStringLiteral("0101"), 2}}));
    QVERIFY(refuseInsert(QStringLiteral("TRUAUTH"), QStringLiteral("AUTHCODE"), QStringLiteral("0999")));
    QString error;
    QVERIFY(!UserStore::SaveUserRights(QStringLiteral("U1"),
                                       {{QStringLiteral("0102"), 2}, {QStringLiteral("0999"), 2}, {QStringLiteral("0103"), 2}},
                                       &error));
    QVERIFY2(error.contains(QLatin1String("refused")), qPrintable(error));
    QCOMPARE(rightsOf(QStringLiteral("U1")), QStringList{QStringLiteral("0101:2")});
    QVERIFY(!fm_DM->inTransaction());
}

void tst_stores::password()
{
    const DbResult admin = UserStore::UserOfCode(QStringLiteral("ADMIN"));
    QCOMPARE(admin.size(), 1);
    const qint64 id = admin.id(0, QStringLiteral("Autoid"));
    QVERIFY(UserStore::UserOfCode(QStringLiteral("nobody")).isEmpty());
    QVERIFY(UserStore::PasswordOf(id + 1000).isEmpty());

    const DbResult stored = UserStore::PasswordOf(id);
    QVERIFY(stored.ok);
    QVERIFY(PasswordHash::verify(stored.text(0, QStringLiteral("OptPWD")), TestDb::AdminPassword));
    QVERIFY(UserStore::SetPassword(id, PasswordHash::hash(QStringLiteral("new-pw"))));
    QVERIFY(PasswordHash::verify(UserStore::PasswordOf(id).text(0, QStringLiteral("OptPWD")), QStringLiteral("new-pw")));
    QVERIFY(!UserStore::SetPassword(id + 1000, PasswordHash::hash(QStringLiteral("x"))));
}

void tst_stores::settingValue()
{
    QString value, error;
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QStringLiteral("530917"));
    QVERIFY(SettingsStore::Value(999, &value, &error));
    QCOMPARE(value, QString());
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue=NULL WHERE AutoID=16")));
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QString());
    const DbResult all = SettingsStore::All();
    QVERIFY(all.size() > 1);
    QCOMPARE(all.columns.size(), 4);
    for (int i = 1; i < all.size(); ++i)
        QVERIFY(all.integer(i - 1, QStringLiteral("AutoID")) < all.integer(i, QStringLiteral("AutoID")));
}

void tst_stores::writeSettings()
{
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue=NULL WHERE AutoID=15")));
    QString error;
    // A NULL value is matched as the empty text it was shown as.
    QVERIFY2(SettingsStore::Write({{15, QStringLiteral("月数"), QVariant(), QStringLiteral("3")},
                                   {16, QStringLiteral("密码"), QStringLiteral("530917"), QStringLiteral("111")}},
                                  &error),
             qPrintable(error));
    QString value;
    QVERIFY(SettingsStore::Value(15, &value, &error));
    QCOMPARE(value, QStringLiteral("3"));
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QStringLiteral("111"));
}

void tst_stores::writeSettingsChangedElsewhere()
{
    QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tSysSet SET SetValue='9' WHERE AutoID=16")));
    QString error;
    QVERIFY(!SettingsStore::Write({{15, QStringLiteral("月数"), QStringLiteral("1"), QStringLiteral("3")},
                                   {16, QStringLiteral("新建用户的初始密码"), QStringLiteral("530917"), QStringLiteral("111")}},
                                  &error));
    QCOMPARE(error, QStringLiteral("参数\"新建用户的初始密码\"已被其他用户修改或删除,请重新打开后再修改!"));
    // Nothing of the write stays.
    QString value;
    QVERIFY(SettingsStore::Value(15, &value, &error));
    QCOMPARE(value, QStringLiteral("1"));
    QVERIFY(SettingsStore::Value(16, &value, &error));
    QCOMPARE(value, QStringLiteral("9"));
}

QTEST_MAIN(tst_stores)
#include "tst_stores.moc"
