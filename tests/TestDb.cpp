/*
 * Gives each test a throwaway database of its own. The constructor points the program's folders
 * and NVKD_HOME at a temporary folder. setUp picks the engine from NVKD_TEST_ENGINE (SQLite by
 * default, PostgreSQL settings from the environment), creates a uniquely named database with the
 * admin password and opens a Tfm_DM on it. The destructor closes that connection, drops the
 * database it created and clears the login. insert, countOf and grantOnly work through the global
 * fm_DM.
 */
#include "TestDb.h"

#include "AppPaths.h"
#include "Global.h"
#include "ReportDefaults.h"

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

const QString TestDb::AdminPassword = QStringLiteral("admin");

TestDb::TestDb()
{
    AppPaths::setBaseDirForTests(m_dir.path());
    qputenv("NVKD_HOME", m_dir.path().toUtf8());
}

TestDb::~TestDb()
{
    // The connection is closed and released before the drop.
    if (m_dm)
        m_dm->close();
    m_dm.reset();
    if (m_created)
        dropDatabase(params);
    ClearLoginState();
}

DbDriver TestDb::engine()
{
    return SqlDialect::driverFromName(qEnvironmentVariable("NVKD_TEST_ENGINE", QStringLiteral("sqlite")));
}

QString TestDb::engineName()
{
    return SqlDialect::driverName(engine());
}

QString TestDb::uniqueName()
{
    // The prefix plus the first 16 of the UUID's 32 hex digits gives a fresh 23-character name on
    // each setup.
    return QStringLiteral("nvkd_t_") + QUuid::createUuid().toString(QUuid::Id128).left(16);
}

qint64 insert(const QString &sql, const QVariantList &args)
{
    // The sql must be an INSERT that can take a RETURNING clause; the result is -1 on an error or
    // when no row comes back.
    const DbResult r = fm_DM->query(sql + QStringLiteral(" RETURNING autoid"), args);
    if (!r.ok)
        qWarning("%s", qPrintable(r.error));
    return r.ok && !r.isEmpty() ? r.value(0, 0).toLongLong() : -1;
}

int countOf(const QString &sql, const QVariantList &args)
{
    const DbResult r = fm_DM->query(sql, args);
    // The first column of the first row is read by its own name; -1 stands for a failed query or
    // no rows.
    return r.ok && !r.isEmpty() ? int(r.integer(0, r.columns.value(0))) : -1;
}

bool TestDb::serverParams(ConnectParams *p, QString *error)
{
    p->driver = engine();
    // SQLite needs only the driver; host, port and user are left as they are.
    if (p->driver == DbDriver::SQLite)
        return true;
    p->host = qEnvironmentVariable("NVKD_TEST_PG_HOST");
    p->port = qEnvironmentVariableIntValue("NVKD_TEST_PG_PORT");
    p->user = qEnvironmentVariable("NVKD_TEST_PG_USER", QStringLiteral("postgres"));
    p->password = qEnvironmentVariable("NVKD_TEST_PG_PASSWORD");
    if (p->host.isEmpty()) {
        *error = QStringLiteral("no PostgreSQL server: NVKD_TEST_PG_HOST is not set (run tools/test.sh)");
        return false;
    }
    return true;
}

// The caller owns the result; a failed setup gives nullptr after a warning.
TestDb *TestDb::started()
{
    auto db = std::make_unique<TestDb>();
    QString error;
    if (!db->setUp(&error)) {
        qWarning("the test database cannot be set up: %s", qPrintable(error));
        return nullptr;
    }
    return db.release();
}

bool TestDb::setUp(QString *error)
{
    if (!m_dir.isValid()) {
        *error = QStringLiteral("no temporary folder");
        return false;
    }
    if (!serverParams(&params, error))
        return false;
    params.database = uniqueName();
    Tfm_DM::setDefaultTemplates(DefaultTemplates());
    if (!Tfm_DM::createDatabase(params, AdminPassword, error))
        return false;
    // Set only once creation succeeds, so the destructor drops only a database made here, even
    // when the open below fails.
    m_created = true;
    m_dm = std::make_unique<Tfm_DM>();
    return m_dm->open(params, error);
}

void TestDb::dropDatabase(const ConnectParams &params)
{
    if (params.driver != DbDriver::PostgreSQL)
        return;
    // A UUID-named connection to the server's "postgres" database, because PostgreSQL will not
    // drop the database a session is connected to.
    const QString name = QStringLiteral("nvkd_drop_") + QUuid::createUuid().toString(QUuid::Id128);
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        db.setHostName(params.host);
        if (params.port > 0)
            db.setPort(params.port);
        db.setUserName(params.user);
        db.setPassword(params.password);
        db.setDatabaseName(QStringLiteral("postgres"));
        // The name is checked before it is pasted into the quoted DROP statement.
        if (db.open() && SqlDialect::isDatabaseName(params.database)) {
            QSqlQuery q(db);
            q.exec(QStringLiteral("DROP DATABASE IF EXISTS \"%1\" WITH (FORCE)").arg(params.database));
        }
        db.close();
    }
    // removeDatabase comes after the scope so no QSqlDatabase handle is still alive.
    QSqlDatabase::removeDatabase(name);
}

bool TestDb::grantOnly(const QStringList &codes)
{
    // Logs in as the non-admin U9 and replaces every TRUAUTH row with one per code; the first
    // failure returns false with only part of the grants written.
    gIsAdmin = false;
    gUserCode = QStringLiteral("U9");
    if (!fm_DM->exec(QStringLiteral("DELETE FROM TRUAUTH")))
        return false;
    for (const QString &c : codes)
        if (!fm_DM->exec(QStringLiteral("INSERT INTO TRUAUTH (PID,AUTHCODE,STATEINDEX,FLAG) VALUES (?,?,2,2)"), {gUserCode, c}))
            return false;
    return true;
}
