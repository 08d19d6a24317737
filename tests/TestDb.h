#pragma once
#include "DM.h"
#include "TestPrompt.h"

#include <QStringList>
#include <QTemporaryDir>
#include <memory>

// Runs an INSERT on the open database with " RETURNING autoid" appended: the new row's autoid, or
// -1 with a warning that names the database's error.
qint64 insert(const QString &sql, const QVariantList &args = {});
// The first column of the query's first row as a number (a COUNT): -1 when it fails or has no row.
int countOf(const QString &sql, const QVariantList &args = {});

// A fresh database on the engine the test run names (NVKD_TEST_ENGINE: sqlite or postgresql),
// in a temporary base folder, with the data module open on it. A PostgreSQL run without a server
// fails; it never skips.
class TestDb
{
public:
    TestDb();
    ~TestDb();

    static DbDriver engine();
    static QString engineName();
    static const QString AdminPassword;

    // Creates and opens the database; false with *error set when it cannot.
    bool setUp(QString *error);
    // A database set up and open for a test run, or null with a warning that says why.
    static TestDb *started();
    // Server parameters from the environment (PostgreSQL), database left empty.
    static bool serverParams(ConnectParams *params, QString *error);
    static QString uniqueName();
    // Drops a PostgreSQL database made by a test (no-op on SQLite).
    static void dropDatabase(const ConnectParams &params);
    // Logs in as the ordinary user U9 holding exactly these rights; false when they cannot be stored.
    static bool grantOnly(const QStringList &codes);

    ConnectParams params;
    QString baseDir() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<Tfm_DM> m_dm;
    bool m_created = false;
};
