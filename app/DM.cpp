/*
 * Wraps one named Qt SQL connection, to SQLite or PostgreSQL, behind Tfm_DM, and publishes the
 * instance in the global fm_DM for DbTransaction and other callers. Statements go through run,
 * which binds arguments (bools as 1/0, dates as zone-free text) and copies each selected row into
 * a DbResult that is read by column name or index. Probing, creating and filling a database use
 * short-lived side connections, so the main connection is never touched by them. The
 * m_inTransaction flag, kept by beginTransaction, commit, rollback and close, also holds back the
 * keep-alive ping in Timer1Timer. sqliteRestore checks a backup file with raw sqlite3 calls before
 * copying it page by page over the live file.
 */
#include "DM.h"

#include "AppPaths.h"
#include "Global.h"
#include "PasswordHash.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <QUuid>

#include <sqlite3.h>

// Set by the constructor and cleared by the destructor only while it still points at that
// instance; DbTransaction reaches the data module through it.
Tfm_DM *fm_DM = nullptr;

namespace {
// The main connection is looked up in Qt's registry by this name on every call instead of keeping
// a QSqlDatabase member.
const char *const kMainConnection = "nvkd_main";

// A side connection for creating or probing a database; removed when it goes out of scope.
class SideConnection
{
public:
    // A UUID-based name keeps each side connection apart from the main one and from any other side
    // connection open at the same time.
    explicit SideConnection(const QString &driver)
        : m_name(QStringLiteral("nvkd_side_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    ~SideConnection()
    {
        m_db.close();
        // The handle is dropped before removeDatabase, because Qt keeps a connection that a live
        // QSqlDatabase still refers to.
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// An unreadable resource gives an empty string, so runScripts finds too few statements and reports
// the scripts as missing.
QString readResource(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(f.readAll());
}

QString pgQuotedName(const QString &name)
{
    // Only called with names that passed SqlDialect::isDatabaseName, which admits no quote.
    return QLatin1Char('"') + name + QLatin1Char('"');
}
}

// ---------------------------------------------------------------------------------------------

QString ConnectParams::sqliteFile() const
{
    // The file is <database>.db in the "db" directory from AppPaths::subDir; database "shop" gives
    // shop.db.
    return QDir(AppPaths::subDir(QStringLiteral("db"))).filePath(database + QStringLiteral(".db"));
}

// Case-insensitive linear search: the first match wins for duplicate names, and -1 makes value()
// return an invalid QVariant.
int DbResult::column(const QString &name) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant DbResult::value(int row, int col) const
{
    return rows.value(row, col); // invalid outside the rows and columns
}

QVariant DbResult::value(int row, const QString &name) const
{
    return value(row, column(name));
}

QString DbResult::text(int row, const QString &name) const
{
    const QVariant v = value(row, name);
    // Null gives an empty string, and any other value loses its surrounding blanks.
    return v.isNull() ? QString() : v.toString().trimmed();
}

double DbResult::number(int row, const QString &name, int digits) const
{
    return number(row, column(name), digits);
}

double DbResult::number(int row, int col, int digits) const
{
    // The value is parsed from its text form, so integers, doubles and PostgreSQL numerics that
    // arrive as strings are handled alike; null or unparsable text gives 0, and anything else is
    // rounded by RoundFloat to digits.
    const QVariant v = value(row, col);
    if (v.isNull())
        return 0;
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? RoundFloat(digits, d) : 0;
}

qint64 DbResult::integer(int row, const QString &name) const
{
    const QVariant v = value(row, name);
    bool ok = false;
    // An integer parse is tried first, then a double that is truncated: "12.9" gives 12, and "abc"
    // or null gives 0.
    const qint64 n = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

int DbResult::findRow(const QString &name, const QVariant &value) const
{
    const int col = column(name);
    if (col < 0)
        return -1;
    // Trimmed text forms are compared, so 5 matches "5 "; the first matching row is returned.
    const QString wanted = value.toString().trimmed();
    for (int r = 0; r < rows.size(); ++r)
        if (rows.value(r, col).toString().trimmed() == wanted)
            return r;
    return -1;
}

QDateTime DbResult::dateTime(int row, const QString &name) const
{
    return dateTimeOf(value(row, name));
}

QDateTime DbResult::dateTimeOf(const QVariant &v)
{
    // Native date-times pass through, and a date becomes the start of its day. Text is tried
    // against the formats in order and the first valid parse wins: text with a "T" separator fails
    // the first two and matches the third.
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    for (const char *f : {"yyyy-MM-dd HH:mm:ss.zzz", "yyyy-MM-dd HH:mm:ss", "yyyy-MM-ddTHH:mm:ss", "yyyy-MM-dd"}) {
        const QDateTime d = QDateTime::fromString(t, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return QDateTime();
}

// ---------------------------------------------------------------------------------------------

Tfm_DM::Tfm_DM(QObject *parent)
    : QObject(parent)
    , m_connectionName(QLatin1String(kMainConnection))
{
    setObjectName(QStringLiteral("fm_DM"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    // Each 10-second tick goes to Timer1Timer; the timer is not started here.
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &Tfm_DM::Timer1Timer);
    fm_DM = this;
    // gKeepAlive is cleared, so the ping in Timer1Timer stays off until something sets it.
    DataModuleCreate();
}

Tfm_DM::~Tfm_DM()
{
    close();
    // close() lets go of its own handle first, so the removal here finds no other reference from
    // this class.
    QSqlDatabase::removeDatabase(m_connectionName);
    if (fm_DM == this)
        fm_DM = nullptr;
}

void Tfm_DM::DataModuleCreate()
{
    gKeepAlive = false;
}

// Shared by the main and side connections. The name check comes first because createDatabase later
// quotes that name into CREATE and DROP DATABASE text. error is written only when the caller
// passes it.
bool Tfm_DM::openConnection(QSqlDatabase &db, const ConnectParams &p, bool createFile, QString *error)
{
    if (!SqlDialect::isDatabaseName(p.database)) {
        if (error)
            *error = QStringLiteral("数据库名\"%1\"无效: 只能使用字母、数字、下划线和连字符。").arg(p.database);
        return false;
    }
    if (p.driver == DbDriver::SQLite) {
        const QString file = p.sqliteFile();
        if (!createFile && !QFileInfo::exists(file)) {
            if (error)
                *error = QStringLiteral("数据库文件不存在: %1").arg(file);
            return false;
        }
        if (createFile) {
            db.setDatabaseName(file);
            // Without createFile the plain path is not used, so opening a file that does not exist
            // fails instead of leaving an empty database.
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            // mode=rw: an existing file is opened, a missing one is never created behind our back.
            db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        }
    } else {
        db.setHostName(p.host);
        // A port of 0 or less leaves the driver's default port.
        if (p.port > 0)
            db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setDatabaseName(p.database);
        // An unreachable server makes the open fail after 5 seconds instead of blocking longer.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (p.driver == DbDriver::SQLite) {
        QSqlQuery q(db);
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    }
    return true;
}

bool Tfm_DM::open(const ConnectParams &params, QString *error)
{
    close();
    // m_params is stored before opening, so driver() and the keep-alive reconnect use the new
    // settings even if this open fails.
    m_params = params;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(params.driver == DbDriver::SQLite ? QStringLiteral("QSQLITE")
                                                                      : QStringLiteral("QPSQL"),
                                    m_connectionName);
    // A registered connection with the other driver is replaced under the same name: after a
    // switch from SQLite to PostgreSQL, the QSQLITE entry gives way to a new QPSQL one.
    if (db.driverName() != (params.driver == DbDriver::SQLite ? QLatin1String("QSQLITE") : QLatin1String("QPSQL"))) {
        // The local handle is cleared first so that removeDatabase finds no reference still held.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        db = QSqlDatabase::addDatabase(params.driver == DbDriver::SQLite ? QStringLiteral("QSQLITE")
                                                                         : QStringLiteral("QPSQL"),
                                       m_connectionName);
    }
    return openConnection(db, params, false, error);
}

void Tfm_DM::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    // The flag is cleared because no transaction outlives the closed connection; the registration
    // is kept so that open can reuse it.
    m_inTransaction = false;
}

bool Tfm_DM::isOpen() const
{
    return QSqlDatabase::contains(m_connectionName) && QSqlDatabase::database(m_connectionName, false).isOpen();
}

QVariant Tfm_DM::dateText(const QVariant &value)
{
    // Zone-free text on both engines: a QDateTime handed to the PostgreSQL driver goes out as a UTC
    // instant, and timestamp columns would keep it shifted by the workstation's offset.
    if (value.isNull())
        return QVariant(QMetaType::fromType<QString>());
    // Null or invalid input becomes a null string-typed QVariant, which binds as NULL.
    // Milliseconds are written only when they are nonzero, so .000 is left out and .250 is kept.
    if (value.typeId() == QMetaType::QDate) {
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(QMetaType::fromType<QString>());
    }
    const QDateTime t = value.toDateTime();
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    return t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

QVariant Tfm_DM::boundValue(const QVariant &a)
{
    // Bools are bound as the integers 1 and 0, and dates go through dateText as text; all other
    // values are bound unchanged.
    switch (a.typeId()) {
    case QMetaType::Bool:
        return a.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return dateText(a);
    default:
        return a;
    }
}

DbResult Tfm_DM::run(QSqlDatabase &db, DbDriver driver, const QString &sql, const QVariantList &args)
{
    // Failures are reported through r.error with ok false, and never thrown.
    DbResult r;
    if (!db.isOpen()) {
        r.error = QStringLiteral("数据库未连接");
        return r;
    }
    QSqlQuery q(db);
    // Forward-only fits here because each row is read once, in order.
    q.setForwardOnly(true);
    if (driver == DbDriver::PostgreSQL)
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    // Without arguments the text runs unprepared. With arguments each value is bound by position,
    // so their count must match the "?" placeholders.
    if (args.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &a : args)
                q.addBindValue(boundValue(a));
            ok = q.exec();
        }
    }
    if (!ok) {
        r.error = q.lastError().text();
        return r;
    }
    r.ok = true;
    r.rowsAffected = q.numRowsAffected();
    // QPSQL answers lastInsertId with "SELECT lastval()", which fails and aborts an open
    // transaction; inserts that need their key use RETURNING instead.
    if (driver == DbDriver::SQLite)
        r.lastInsertId = q.lastInsertId();
    // Column names and declared types are taken from the record even when no row comes back, so
    // column() also works on an empty result.
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        r.columns.reserve(n);
        r.rows.setColumnCount(n);
        for (int i = 0; i < n; ++i) {
            r.columns << rec.fieldName(i);
            r.rows.setDeclaredType(i, rec.field(i).metaType().id());
        }
        QVector<QVariant> row(n);
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                row[i] = q.value(i);
            r.rows.append(row);
        }
    }
    return r;
}

DbResult Tfm_DM::query(const QString &sql, const QVariantList &args) const
{
    // Before the first open no connection is registered, and the result carries the not-connected
    // error; run reports a closed connection the same way.
    if (!QSqlDatabase::contains(m_connectionName)) {
        DbResult r;
        r.error = QStringLiteral("数据库未连接");
        return r;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    return run(db, m_params.driver, sql, args);
}

bool Tfm_DM::exec(const QString &sql, const QVariantList &args, QString *error) const
{
    const DbResult r = query(sql, args);
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool Tfm_DM::execBatch(const QString &sql, const QVector<QVariantList> &rows, QString *error) const
{
    // The statement is prepared once and rebound by index for each row. The loop stops at the
    // first failing row; rows already run stay done unless the caller's transaction rolls them
    // back.
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                               : QSqlDatabase();
    if (!db.isOpen()) {
        if (error)
            *error = QStringLiteral("数据库未连接");
        return false;
    }
    // An empty batch succeeds without touching the database.
    if (rows.isEmpty())
        return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = q.lastError().text();
        return false;
    }
    for (const QVariantList &args : rows) {
        for (int i = 0; i < args.size(); ++i)
            q.bindValue(i, boundValue(args[i]));
        if (!q.exec()) {
            if (error)
                *error = q.lastError().text();
            return false;
        }
    }
    return true;
}

bool Tfm_DM::beginTransaction(QString *error)
{
    // A second begin is refused, not nested.
    if (m_inTransaction) {
        if (error)
            *error = QStringLiteral("事务已开始");
        return false;
    }
    // SQLite takes the write lock at once, so two workstations never deadlock on an upgrade.
    const QString sql = driver() == DbDriver::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    if (!exec(sql, {}, error))
        return false;
    // The flag is set only after BEGIN succeeds, so a failed BEGIN leaves nothing for rollback to
    // undo.
    m_inTransaction = true;
    return true;
}

bool Tfm_DM::commit(QString *error)
{
    if (!m_inTransaction) {
        if (error)
            *error = QStringLiteral("没有进行中的事务");
        return false;
    }
    if (!exec(QStringLiteral("COMMIT"), {}, error)) {
        // A failed COMMIT is followed by ROLLBACK, which also clears the flag, so the connection
        // does not stay inside a half-ended transaction.
        rollback();
        return false;
    }
    m_inTransaction = false;
    return true;
}

void Tfm_DM::rollback()
{
    if (!m_inTransaction)
        return;
    // The result of ROLLBACK is ignored, and the flag is cleared either way.
    exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
}

void Tfm_DM::Timer1Timer()
{
    // The timer is stopped during the tick, so a slow ping or reconnect cannot pile up ticks; it
    // is started again at the end, whether the reconnect worked or not.
    Timer1->stop();
    bool alive = true;
    // A ping inside an open transaction could end it on a reconnect; the next tick pings instead.
    if (gKeepAlive && !m_inTransaction) {
        const DbResult r = query(QStringLiteral("SELECT ") + dialect().now());
        if (!r.ok) {
            // open() takes a copy of the saved parameters. When the reconnect fails, the short
            // sleep and event processing are skipped.
            const ConnectParams p = m_params;
            alive = open(p);
        }
    }
    if (alive) {
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    Timer1->start();
}

// ---------------------------------------------------------------------------------------------

bool Tfm_DM::databaseExists(const ConnectParams &params, bool *exists, QString *error)
{
    *exists = false;
    // *exists is set false first so that it holds a defined value on every failure path.
    // PostgreSQL is probed through the "postgres" database with the same credentials, so a wrong
    // password comes back as a failure and never as "missing".
    if (!SqlDialect::isDatabaseName(params.database)) {
        if (error)
            *error = QStringLiteral("数据库名\"%1\"无效: 只能使用字母、数字、下划线和连字符。").arg(params.database);
        return false;
    }
    if (params.driver == DbDriver::SQLite) {
        *exists = QFileInfo::exists(params.sqliteFile());
        return true;
    }
    SideConnection side(QStringLiteral("QPSQL"));
    ConnectParams master = params;
    master.database = QStringLiteral("postgres");
    if (!openConnection(side.db(), master, false, error))
        return false;
    const DbResult r = run(side.db(), DbDriver::PostgreSQL,
                           QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"), {params.database});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    *exists = !r.isEmpty();
    return true;
}

bool Tfm_DM::runScripts(QSqlDatabase &db, DbDriver driver, const QString &adminPassword, QString *error)
{
    const QString schemaFile = driver == DbDriver::SQLite ? QStringLiteral(":/sql/schema.sqlite.sql")
                                                          : QStringLiteral(":/sql/schema.postgresql.sql");
    // The schema and seed scripts become one statement list. Fewer than 10 statements in all
    // counts as missing scripts.
    QStringList statements = SqlDialect::splitScript(readResource(schemaFile));
    statements += SqlDialect::splitScript(readResource(QStringLiteral(":/sql/seed.sql")));
    if (statements.size() < 10) {
        if (error)
            *error = QStringLiteral("数据库脚本缺失");
        return false;
    }
    // The hash is made before BEGIN, so a failed hash opens no transaction.
    const QString hash = PasswordHash::hash(adminPassword);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法生成密码散列");
        return false;
    }
    // ROLLBACK is sent and its result ignored, even when BEGIN itself failed.
    auto fail = [&](const DbResult &r) {
        if (error)
            *error = r.error;
        run(db, driver, QStringLiteral("ROLLBACK"), {});
        return false;
    };
    // The scripts, the ADMIN password hash and COMMIT run as one transaction, so a failing
    // statement leaves no half-built schema. The error then starts with the first 200 characters
    // of that statement.
    DbResult r = run(db, driver, driver == DbDriver::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {});
    if (!r.ok)
        return fail(r);
    for (const QString &s : std::as_const(statements)) {
        r = run(db, driver, s, {});
        if (!r.ok) {
            r.error = s.left(200) + QStringLiteral("\n") + r.error;
            return fail(r);
        }
    }
    r = run(db, driver, QStringLiteral("UPDATE tUser SET OptPWD=? WHERE OptCode=?"), {hash, QStringLiteral("ADMIN")});
    if (!r.ok)
        return fail(r);
    r = run(db, driver, QStringLiteral("COMMIT"), {});
    if (!r.ok)
        return fail(r);
    return true;
}

bool Tfm_DM::createDatabase(const ConnectParams &params, const QString &adminPassword, QString *error)
{
    if (adminPassword.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("管理员密码不能为空");
        return false;
    }
    bool exists = false;
    if (!databaseExists(params, &exists, error))
        return false;
    if (exists) {
        if (error)
            *error = QStringLiteral("数据库%1已存在").arg(params.database);
        return false;
    }

    if (params.driver == DbDriver::SQLite) {
        const QString target = params.sqliteFile();
        // For database "shop" the build goes into the hidden file ".shop.creating-<uuid>" next to
        // the target.
        const QString temp = QFileInfo(target).absolutePath() + QStringLiteral("/.") + params.database
            + QStringLiteral(".creating-") + QUuid::createUuid().toString(QUuid::Id128);
        bool ok;
        {
            // This block closes and removes the side connection before the rename, so the file is
            // not held open while it is moved.
            SideConnection side(QStringLiteral("QSQLITE"));
            side.db().setDatabaseName(temp);
            ok = side.db().open();
            if (!ok && error)
                *error = side.db().lastError().text();
            ok = ok && runScripts(side.db(), DbDriver::SQLite, adminPassword, error);
        }
        // The new file takes its place only when complete, and never over one that exists.
        if (ok && !QFile::rename(temp, target)) {
            ok = false;
            if (error)
                *error = QStringLiteral("无法建立数据库文件 %1").arg(target);
        }
        if (!ok) {
            // A failed build or rename removes the temporary file and its rollback journal.
            QFile::remove(temp);
            QFile::remove(temp + QStringLiteral("-journal"));
        }
        return ok;
    }

    SideConnection master(QStringLiteral("QPSQL"));
    ConnectParams mp = params;
    mp.database = QStringLiteral("postgres");
    if (!openConnection(master.db(), mp, false, error))
        return false;
    // The double-quoted name keeps its case: "Shop" stays Shop instead of folding to shop.
    DbResult r = run(master.db(), DbDriver::PostgreSQL,
                     QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(pgQuotedName(params.database)), {});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    bool ok;
    {
        // The side connection closes at the end of this block, before any DROP DATABASE below;
        // PostgreSQL refuses to drop a database while a session is connected to it.
        SideConnection side(QStringLiteral("QPSQL"));
        ok = openConnection(side.db(), params, false, error) && runScripts(side.db(), DbDriver::PostgreSQL, adminPassword, error);
    }
    if (!ok) // an empty database would pass for a real one at the next start
        run(master.db(), DbDriver::PostgreSQL, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgQuotedName(params.database)), {});
    return ok;
}

// ---------------------------------------------------------------------------------------------

namespace {
// One raw SQLite connection, closed when it goes out of scope.
struct SqliteHandle
{
    // sqlite3_open_v2 can leave a handle even when it fails, and the destructor closes it too.
    // Closing a null handle does nothing.
    sqlite3 *db = nullptr;
    ~SqliteHandle() { sqlite3_close_v2(db); }
    // A null handle means SQLite could not allocate one, so there is no message to fetch.
    QString error() const { return db ? QString::fromUtf8(sqlite3_errmsg(db)) : QStringLiteral("out of memory"); }
};
}

bool Tfm_DM::sqliteRestore(const QString &Source, const QString &Target, const QStringList &RequiredTables,
                           QString *error)
{
    auto fail = [error](const QString &text) {
        if (error)
            *error = text;
        return false;
    };
    // The source is opened read-only and checked for integrity, for size and for the required
    // tables. Only then is it copied over Target, which must already exist. Both handles wait up
    // to 5 seconds for locks.
    if (!QFileInfo(Source).isFile())
        return fail(QStringLiteral("文件不存在: %1").arg(Source));
    if (!QFileInfo(Target).isFile())
        return fail(QStringLiteral("数据库文件不存在: %1").arg(Target));

    SqliteHandle src;
    if (sqlite3_open_v2(QFile::encodeName(Source).constData(), &src.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK)
        return fail(src.error());
    sqlite3_busy_timeout(src.db, 5000);

    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(src.db, "PRAGMA integrity_check", -1, &st, nullptr) != SQLITE_OK)
        return fail(src.error());
    QStringList answers;
    int rc;
    while ((rc = sqlite3_step(st)) == SQLITE_ROW)
        answers << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    if (rc != SQLITE_DONE)
        return fail(src.error());
    // Anything but exactly one "ok" row counts as damage, and at most five report lines are shown.
    if (answers != QStringList{QStringLiteral("ok")})
        return fail(QStringLiteral("文件已损坏:\r") + answers.mid(0, 5).join(QLatin1Char('\r')));

    // A file cut short still passes the check: its missing tail reads as zeros.
    auto pragma = [&src](const char *sql) {
        sqlite3_stmt *q = nullptr;
        qint64 n = -1;
        if (sqlite3_prepare_v2(src.db, sql, -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            n = sqlite3_column_int64(q, 0);
        sqlite3_finalize(q);
        return n;
    };
    const qint64 pageSize = pragma("PRAGMA page_size");
    const qint64 pages = pragma("PRAGMA page_count");
    const qint64 fileSize = QFileInfo(Source).size();
    if (pageSize <= 0 || pages < 0 || fileSize % pageSize != 0
        || (fileSize < pages * pageSize && !QFileInfo::exists(Source + QStringLiteral("-wal"))))
        return fail(QStringLiteral("文件不完整"));

    // A sound SQLite file of some other program must not replace ours.
    if (sqlite3_prepare_v2(src.db, "SELECT 1 FROM sqlite_master WHERE type='table' AND name=? COLLATE NOCASE", -1, &st,
                           nullptr) != SQLITE_OK)
        return fail(src.error());
    // Each table reuses the one statement after a reset. The first missing table ends the check
    // with its name, and a step error ends it with SQLite's message.
    for (const QString &table : RequiredTables) {
        const QByteArray name = table.toUtf8();
        sqlite3_reset(st);
        // SQLITE_TRANSIENT makes SQLite copy the text, because name is destroyed at the end of
        // each loop pass.
        sqlite3_bind_text(st, 1, name.constData(), name.size(), SQLITE_TRANSIENT);
        rc = sqlite3_step(st);
        if (rc != SQLITE_ROW) {
            sqlite3_finalize(st);
            return fail(rc == SQLITE_DONE ? QStringLiteral("文件不是本软件的数据库备份(缺少数据表 %1)").arg(table) : src.error());
        }
    }
    sqlite3_finalize(st);

    SqliteHandle dst;
    if (sqlite3_open_v2(QFile::encodeName(Target).constData(), &dst.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return fail(dst.error());
    sqlite3_busy_timeout(dst.db, 5000);
    // The target's whole main database is replaced by the source's.
    sqlite3_backup *copy = sqlite3_backup_init(dst.db, "main", src.db, "main");
    if (!copy)
        return fail(dst.error());
    rc = sqlite3_backup_step(copy, -1); // all pages in one step, under one write lock
    // finish is called however the step ended, to free the backup object; the step's code is
    // checked first because it names the copy failure.
    const int finished = sqlite3_backup_finish(copy);
    if (rc != SQLITE_DONE)
        return fail(QString::fromUtf8(sqlite3_errstr(rc)));
    if (finished != SQLITE_OK)
        return fail(dst.error());
    return true;
}

// ---------------------------------------------------------------------------------------------

DbTransaction::DbTransaction()
{
    // m_begun records whether the begin succeeded, and m_error keeps the reason when it did not.
    if (fm_DM)
        m_begun = fm_DM->beginTransaction(&m_error);
    else
        m_error = QStringLiteral("数据库未连接");
}

DbTransaction::~DbTransaction()
{
    // Leaving the scope without commit rolls the work back.
    if (m_begun && !m_done && fm_DM)
        fm_DM->rollback();
}

bool DbTransaction::commit()
{
    if (!m_begun || m_done || !fm_DM)
        return false;
    // The transaction is marked done before the commit, so a failed commit, which Tfm_DM::commit
    // already rolled back, is not rolled back again by the destructor.
    m_done = true;
    return fm_DM->commit(&m_error);
}
