/*
 * Provides the single data module fm_DM, which owns one named Qt SQL connection to SQLite or
 * PostgreSQL, and DbResult, the copied rows of a statement with typed accessors. Every statement
 * goes through run: it cleans the bound values (stray control characters dropped, bools as 0/1,
 * dates as zone-free text), gives engine-specific readers the first try, and otherwise executes
 * through QSqlQuery. A transaction is the m_inTransaction flag on the module. DbTransaction begins
 * one when constructed and rolls it back when destroyed unless committed, and on PostgreSQL the
 * failed queries of a transaction are kept in m_failed until it ends. Side connections create or
 * probe databases, and the table list and schema version are parsed from the embedded schema
 * scripts.
 */
#include "DM.h"

#include "AppPaths.h"
#include "DbPostgres.h"
#include "DbSqlite.h"
#include "ErrorText.h"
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
#include <QRegularExpression>
#include <QSet>
#include <QUrl>
#include <QUuid>

#include <algorithm>

// Set by Tfm_DM's constructor and cleared by its destructor only while it still points at that
// instance.
Tfm_DM *fm_DM = nullptr;

namespace {
const char *const kMainConnection = "nvkd_main";

// A side connection for creating or probing a database; removed when it goes out of scope.
class SideConnection
{
public:
    // A UUID in the name lets several side connections live next to the main connection without
    // clashing.
    explicit SideConnection(const QString &driver)
        : m_name(QStringLiteral("nvkd_side_") + QUuid::createUuid().toString(QUuid::Id128))
    {
        m_db = QSqlDatabase::addDatabase(driver, m_name);
    }
    // The handle is closed and dropped before removeDatabase, because Qt keeps a connection that
    // is still referenced and only warns.
    ~SideConnection()
    {
        m_db.close();
        m_db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_name);
    }
    QSqlDatabase &db() { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

// A resource that cannot be opened gives an empty text. runScripts then finds too few statements
// and reports the script as missing.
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

QString WithoutControlChars(const QString &text)
{
    // Tab, line feed and carriage return belong in memo text; the other C0 controls and DEL come
    // only from stray keys or pasted bytes, and PostgreSQL refuses a NUL outright.
    const auto stray = [](QChar c) {
        // For example, "a", U+0001, "b", tab, "c" becomes "ab", tab, "c".
        const ushort u = c.unicode();
        return (u < 0x20 && u != '\t' && u != '\n' && u != '\r') || u == 0x7f;
    };
    const auto first = std::find_if(text.cbegin(), text.cend(), stray);
    if (first == text.cend())
        return text; // the common case: nothing to take out, nothing copied
    // The part before the first stray character is copied in one go, and only the rest is checked
    // character by character.
    QString out(text.cbegin(), first - text.cbegin());
    for (auto c = first; c != text.cend(); ++c)
        if (!stray(*c))
            out += *c;
    // A text of control characters only is an empty text, not NULL.
    return out.isNull() ? QString(QLatin1String("")) : out;
}

QString ConnectParams::sqliteFile() const
{
    // Database names are case-blind: an existing file whose name differs in letter case only is
    // this database.
    const QDir dir(AppPaths::subDir(QStringLiteral("db")));
    const QString name = database + QStringLiteral(".db");
    // The exact name is tried first, and the directory is scanned only when it is missing. A
    // database "Shop" with only "shop.db" present resolves to "shop.db", and with no match at all
    // the exact name is returned so a new file gets it.
    if (!QFileInfo::exists(dir.filePath(name))) {
        const QStringList files = dir.entryList(QDir::Files);
        for (const QString &f : files)
            if (f.compare(name, Qt::CaseInsensitive) == 0)
                return dir.filePath(f);
    }
    return dir.filePath(name);
}

int DbResult::column(const QString &name) const
{
    // The first column whose name matches case-blind wins. An unknown name gives -1.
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
    return text(row, column(name));
}

// A text stored as text is trimmed in place without going through QVariant. Otherwise NULL gives a
// null QString and anything else its trimmed text.
QString DbResult::text(int row, int col) const
{
    QStringView stored;
    if (rows.textAt(row, col, &stored))
        return stored.trimmed().toString(); // read in place
    const QVariant v = value(row, col);
    return v.isNull() ? QString() : v.toString().trimmed();
}

double DbResult::number(int row, const QString &name, int digits) const
{
    return number(row, column(name), digits);
}

// NULL and text that is not a number both give 0, the same as a stored 0. amountOf checks isNull
// first for that reason.
double DbResult::number(int row, int col, int digits) const
{
    double d = 0;
    if (rows.numberAt(row, col, &d))
        return RoundFloat(digits, d); // a number read where the store holds it
    const QVariant v = value(row, col);
    if (v.isNull())
        return 0;
    bool ok = false;
    d = v.toString().toDouble(&ok);
    return ok ? RoundFloat(digits, d) : 0;
}

qint64 DbResult::integer(int row, const QString &name) const
{
    return integer(row, column(name));
}

// Integer text is parsed first, then as a double cut toward zero: "12.9" gives 12. Anything
// unreadable, NULL included, gives 0.
qint64 DbResult::integer(int row, int col) const
{
    qint64 n = 0;
    if (rows.integerAt(row, col, &n))
        return n; // read where the store holds it
    const QVariant v = value(row, col);
    bool ok = false;
    n = v.toString().trimmed().toLongLong(&ok);
    if (ok)
        return n;
    const double d = v.toString().trimmed().toDouble(&ok);
    return ok ? qint64(d) : 0;
}

// Unlike integer there is no double fallback: NULL, empty text and "12.0" all give -1.
qint64 DbResult::id(int row, const QString &name) const
{
    bool ok = false;
    const qint64 n = value(row, name).toString().trimmed().toLongLong(&ok);
    return ok ? n : -1;
}

// Cells are compared with the value as trimmed text. The first matching row wins, and an unknown
// column or no match gives -1.
int DbResult::findRow(const QString &name, const QVariant &value) const
{
    const int col = column(name);
    if (col < 0)
        return -1;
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

// For example, where the clock jumps from 00:00 at UTC-3 to 01:00 at UTC-2, before is -3 hours.
// 00:00 taken as UTC plus 3 hours is 03:00 UTC, which shows locally as 01:00 the same day.
QDateTime DbResult::localDateTime(const QDate &date, const QTime &time)
{
    const QDateTime read(date, time);
    if (read.isValid() || !date.isValid() || !time.isValid())
        return read;
    // A time the local clock skips (midnight of a day that starts at 01:00): the moment the clock
    // shows after the jump, on the same day.
    const int before = QDateTime(date.addDays(-1), time).offsetFromUtc();
    return QDateTime(date, time, Qt::UTC).addSecs(-before).toLocalTime();
}

QDateTime DbResult::dateTimeOf(const QVariant &v)
{
    if (v.isNull())
        return QDateTime();
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime t = v.toDateTime();
        // A valid QDateTime, or one in a zone other than local time, is returned as is. An invalid
        // local time is rebuilt through localDateTime.
        return t.isValid() || t.timeSpec() != Qt::LocalTime ? t : localDateTime(t.date(), t.time());
    }
    // A plain date is its local midnight.
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().startOfDay();
    const QString t = v.toString().trimmed();
    // The shapes the engines store are read field by field; the format parser is slow and kept
    // for anything else.
    const auto digits = [&t](int from, int count, int *out) {
        int n = 0;
        for (int i = from; i < from + count; ++i) {
            const char16_t c = t[i].unicode();
            if (c < u'0' || c > u'9')
                return false;
            n = n * 10 + (c - u'0');
        }
        *out = n;
        return true;
    };
    const qsizetype len = t.size();
    int y, mo, d, h = 0, mi = 0, sec = 0, msec = 0;
    // The accepted shapes are "yyyy-MM-dd" (10), "yyyy-MM-dd HH:mm:ss" with a blank or T (19), and
    // that with ".zzz" (23, blank only). The length is checked before any index is read.
    if ((len == 10 || len == 19 || len == 23) && t[4] == u'-' && t[7] == u'-' && digits(0, 4, &y)
        && digits(5, 2, &mo) && digits(8, 2, &d)
        && (len == 10
            || ((t[10] == u' ' || (t[10] == u'T' && len == 19)) && t[13] == u':' && t[16] == u':'
                && digits(11, 2, &h) && digits(14, 2, &mi) && digits(17, 2, &sec)
                && (len == 19 || (t[19] == u'.' && digits(20, 3, &msec)))))) {
        const QDate date(y, mo, d);
        const QTime time(h, mi, sec, msec);
        if (date.isValid() && time.isValid()) {
            const QDateTime read = localDateTime(date, time);
            // A result that localDateTime would move onto another day is refused, and the format
            // parser below gets the text instead.
            if (read.isValid() && read.date() == date)
                return read;
        }
    }
    // The fallback reads the same shapes through Qt's slower parser, as local time. Text it cannot
    // read gives an invalid QDateTime.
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
    // Timer1 ticks every 10 seconds once started, and it is not started here.
    setObjectName(QStringLiteral("fm_DM"));
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(10000);
    connect(Timer1, &QTimer::timeout, this, &Tfm_DM::Timer1Timer);
    // A second instance would take over fm_DM, and the first one's destructor would then leave it
    // alone.
    fm_DM = this;
    DataModuleCreate();
}

Tfm_DM::~Tfm_DM()
{
    close();
    // The connection name stays registered after close until this removeDatabase.
    QSqlDatabase::removeDatabase(m_connectionName);
    if (fm_DM == this)
        fm_DM = nullptr;
}

void Tfm_DM::DataModuleCreate()
{
    // Timer1Timer pings only while gKeepAlive is set.
    gKeepAlive = false;
}

bool Tfm_DM::openConnection(QSqlDatabase &db, const ConnectParams &p, bool createFile, QString *error)
{
    // The name is checked before any file or network is touched, and it is the only name check on
    // this path.
    if (!SqlDialect::isDatabaseName(p.database)) {
        if (error)
            *error = QStringLiteral("数据库名\"%1\"无效: 只能使用字母、数字、下划线和连字符。").arg(p.database);
        return false;
    }
    if (p.driver == DbDriver::SQLite) {
        const QString file = p.sqliteFile();
        // Without createFile a missing SQLite file is an error, never a new empty database.
        if (!createFile && !QFileInfo::exists(file)) {
            if (error)
                *error = QStringLiteral("数据库文件不存在: %1").arg(file);
            return false;
        }
        if (createFile) {
            db.setDatabaseName(file);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
        } else {
            // mode=rw: an existing file is opened, a missing one is never created behind our back.
            db.setDatabaseName(QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) + QStringLiteral("?mode=rw"));
            db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI;QSQLITE_BUSY_TIMEOUT=5000"));
        }
    } else {
        // -1 is what ConnectConfig::params gives for a port that is not valid.
        if (p.port < 0) {
            if (error)
                *error = QStringLiteral("数据库端口无效: 端口必须是1到65535之间的数字。");
            return false;
        }
        db.setHostName(p.host);
        // Port 0 leaves the driver's own default.
        if (p.port > 0)
            db.setPort(p.port);
        db.setUserName(p.user);
        db.setPassword(p.password);
        db.setDatabaseName(p.database);
        // A server that cannot be reached fails after 5 seconds instead of hanging the window.
        db.setConnectOptions(QStringLiteral("connect_timeout=5"));
    }
    if (!db.open()) {
        if (error)
            *error = db.lastError().text();
        return false;
    }
    if (p.driver == DbDriver::SQLite) {
        QSqlQuery q(db);
        // WAL and foreign_keys=OFF are set on each open, and their results are not checked.
        q.exec(QStringLiteral("PRAGMA journal_mode=WAL"));
        q.exec(QStringLiteral("PRAGMA foreign_keys=OFF"));
    }
    return true;
}

bool Tfm_DM::open(const ConnectParams &params, QString *error)
{
    // Closing first rolls back any transaction still open on the old connection.
    close();
    m_params = params;
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName)
        ? QSqlDatabase::database(m_connectionName, false)
        : QSqlDatabase::addDatabase(params.driver == DbDriver::SQLite ? QStringLiteral("QSQLITE")
                                                                      : QStringLiteral("QPSQL"),
                                    m_connectionName);
    // A connection registered earlier with the other driver is dropped and made again under the
    // same name.
    if (db.driverName() != (params.driver == DbDriver::SQLite ? QLatin1String("QSQLITE") : QLatin1String("QPSQL"))) {
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(m_connectionName);
        db = QSqlDatabase::addDatabase(params.driver == DbDriver::SQLite ? QStringLiteral("QSQLITE")
                                                                         : QStringLiteral("QPSQL"),
                                       m_connectionName);
    }
    bool opened = openConnection(db, params, false, error);
    // Database names are case-blind: a database whose name differs in letter case only is this one.
    QString actual;
    bool exists = false;
    // On PostgreSQL a failed open is retried under a database name that differs only in letter
    // case. m_params keeps the actual name, so a keep-alive reconnect uses it directly.
    if (!opened && params.driver == DbDriver::PostgreSQL && databaseExists(params, &exists, nullptr, &actual) && exists
        && actual != params.database) {
        m_params.database = actual;
        opened = openConnection(db, m_params, false, error);
    }
    if (opened)
        addMissingIndexes(db, params.driver);
    return opened;
}

void Tfm_DM::addMissingIndexes(QSqlDatabase &db, DbDriver driver)
{
    // A database made before a plain index joined the schema, or restored from a backup made then,
    // gets it here. Such an index only speeds reads: one that cannot be made (no right to, the
    // tables not made yet) leaves the database as it is, and the next open tries again.
    const DbResult have = run(db, driver,
                              driver == DbDriver::SQLite
                                  ? QStringLiteral("SELECT lower(name) FROM sqlite_master WHERE type='index'")
                                  : QStringLiteral("SELECT lower(indexname) FROM pg_indexes WHERE schemaname=current_schema()"),
                              {});
    // If the index list cannot be read, nothing is changed.
    if (!have.ok)
        return;
    QSet<QString> names;
    for (int i = 0; i < have.size(); ++i)
        names << have.value(i, 0).toString();
    // This matches only single-line "CREATE INDEX name ON table (cols);" statements with no blanks
    // in the column list. Unique or expression indexes are not added here.
    static const QRegularExpression plain(QStringLiteral("^CREATE INDEX (\\w+) ON (\\w+) \\(([\\w,]+)\\);$"),
                                          QRegularExpression::MultilineOption);
    for (auto m = plain.globalMatch(schemaScript(driver)); m.hasNext();) {
        const QRegularExpressionMatch index = m.next();
        // Names are compared lowercased on both sides. The result of the CREATE is ignored, as the
        // comment above allows.
        if (!names.contains(index.captured(1).toLower()))
            run(db, driver,
                QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON %2 (%3)")
                    .arg(index.captured(1), index.captured(2), index.captured(3)),
                {});
    }
}

void Tfm_DM::close()
{
    if (!QSqlDatabase::contains(m_connectionName))
        return;
    // rollback does nothing outside a transaction and clears the flag inside one.
    rollback();
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    db.close();
    m_inTransaction = false;
}

std::vector<QSqlQuery> *Tfm_DM::failedQueries() const
{
    // Failed statements are kept only inside a PostgreSQL transaction. Everywhere else a failed
    // QSqlQuery is simply dropped.
    return m_inTransaction && m_params.driver == DbDriver::PostgreSQL ? &m_failed : nullptr;
}

void Tfm_DM::releaseFailed()
{
    m_failed.clear();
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
    if (value.typeId() == QMetaType::QDate) {
        // A day is its date at midnight, whatever the zone: never a local instant, which in a zone
        // whose clock skips midnight that day would be 01:00 and a day another zone cannot find.
        const QDate d = value.toDate();
        return d.isValid() ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd 00:00:00")))
                           : QVariant(QMetaType::fromType<QString>());
    }
    const QDateTime t = value.toDateTime();
    if (!t.isValid())
        return QVariant(QMetaType::fromType<QString>());
    // Milliseconds are written only when they are not zero.
    return t.toString(t.time().msec() ? QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz") : QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

bool Tfm_DM::isNullValue(const QVariant &value)
{
    if (value.isNull())
        return true;
    switch (value.typeId()) {
    case QMetaType::QString:
        // Only a null string or byte array counts as NULL, so an empty string does not.
        return static_cast<const QString *>(value.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(value.constData())->isNull();
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // An invalid date or time counts as NULL because dateText turns it into a null string.
        return dateText(value).isNull();
    default:
        return false;
    }
}

QVariant Tfm_DM::boundValue(const QVariant &a)
{
    switch (a.typeId()) {
    case QMetaType::QString:
        return WithoutControlChars(a.toString());
    case QMetaType::Bool:
        // For example, true is bound as 1 and a QDate as "yyyy-MM-dd 00:00:00" text. Strings lose
        // their stray control characters.
        return a.toBool() ? 1 : 0;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        return dateText(a);
    default:
        return a;
    }
}

DbResult Tfm_DM::run(QSqlDatabase &db, DbDriver driver, const QString &sql, const QVariantList &args,
                     std::vector<QSqlQuery> *Failed, bool list)
{
    DbResult r;
    // A registered but closed connection is refused here with DbNotConnectedText.
    if (!db.isOpen()) {
        r.error = DbNotConnectedText;
        return r;
    }
    QVariantList bound;
    bound.reserve(args.size());
    for (const QVariant &a : args)
        bound << boundValue(a);
    // Lists and queries read their rows straight from SQLite; the driver runs the rest.
    if (driver == DbDriver::SQLite && sqliteRead(db, sql, bound, &r))
        return r;
    if (driver == DbDriver::PostgreSQL && postgresRead(db, sql, bound, &r, list))
        return r;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (driver == DbDriver::PostgreSQL)
        q.setNumericalPrecisionPolicy(QSql::HighPrecision);
    bool ok;
    // A statement without arguments runs directly, without a prepare.
    if (args.isEmpty()) {
        ok = q.exec(sql);
    } else {
        ok = q.prepare(sql);
        if (ok) {
            for (const QVariant &a : bound)
                q.addBindValue(a);
            ok = q.exec();
        }
    }
    if (!ok) {
        r.errorCode = q.lastError().nativeErrorCode();
        r.error = ErrorText::ofEngine(q.lastError().text(), r.errorCode);
        // The failed query is moved into the list so it stays alive until the transaction ends.
        if (Failed)
            Failed->push_back(std::move(q));
        return r;
    }
    r.ok = true;
    r.rowsAffected = q.numRowsAffected();
    // QPSQL answers lastInsertId with "SELECT lastval()", which fails and aborts an open
    // transaction; inserts that need their key use RETURNING instead.
    if (driver == DbDriver::SQLite)
        r.lastInsertId = q.lastInsertId();
    if (q.isSelect()) {
        const QSqlRecord rec = q.record();
        const int n = rec.count();
        r.columns.reserve(n);
        r.rows.setColumnCount(n);
        for (int i = 0; i < n; ++i) {
            r.columns << rec.fieldName(i);
            // The declared type of each column is recorded for the row store's typed reads.
            r.rows.setDeclaredType(i, rec.field(i).metaType().id());
        }
        DbRows::Filler rows(r.rows);
        rows.reserve(q.size()); // known on PostgreSQL, -1 on SQLite
        while (q.next()) {
            for (int i = 0; i < n; ++i)
                rows.set(i, q.value(i));
            rows.endRow();
        }
        // PostgreSQL hands a forward-only result over row by row: a failure part way ends the
        // rows early and must not pass for a shorter list.
        if (q.lastError().isValid()) {
            // The whole result is replaced: rows read so far are dropped and ok is false again.
            r = DbResult();
            r.errorCode = q.lastError().nativeErrorCode();
            r.error = ErrorText::ofEngine(q.lastError().text(), r.errorCode);
        }
    }
    return r;
}

DbResult Tfm_DM::query(const QString &sql, const QVariantList &args) const
{
    // A connection never registered is reported the same way as a closed one in run.
    if (!QSqlDatabase::contains(m_connectionName)) {
        DbResult r;
        r.error = DbNotConnectedText;
        return r;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    DbResult r = run(db, m_params.driver, sql, args, failedQueries());
    return r;
}

DbResult Tfm_DM::queryList(const QString &sql, const QVariantList &args) const
{
    if (!QSqlDatabase::contains(m_connectionName)) {
        DbResult r;
        r.error = DbNotConnectedText;
        return r;
    }
    QSqlDatabase db = QSqlDatabase::database(m_connectionName, false);
    // Same as query, but the list flag goes to postgresRead.
    return run(db, m_params.driver, sql, args, failedQueries(), true);
}

bool Tfm_DM::exec(const QString &sql, const QVariantList &args, QString *error) const
{
    const DbResult r = query(sql, args);
    // *error is written only on failure.
    if (!r.ok && error)
        *error = r.error;
    return r.ok;
}

bool Tfm_DM::execBatch(const QString &sql, const QVector<QVariantList> &rows, QString *error) const
{
    QSqlDatabase db = QSqlDatabase::contains(m_connectionName) ? QSqlDatabase::database(m_connectionName, false)
                                                               : QSqlDatabase();
    if (!db.isOpen()) {
        if (error)
            *error = DbNotConnectedText;
        return false;
    }
    // An empty batch succeeds without preparing or checking the statement.
    if (rows.isEmpty())
        return true;
    QSqlQuery q(db);
    q.setForwardOnly(true);
    if (!q.prepare(sql)) {
        if (error)
            *error = ErrorText::ofEngine(q.lastError().text());
        return false;
    }
    // Values are bound by position, and the batch stops at the first row that fails. Earlier rows
    // stay written unless the caller's transaction rolls back.
    for (const QVariantList &args : rows) {
        for (int i = 0; i < args.size(); ++i)
            q.bindValue(i, boundValue(args[i]));
        if (!q.exec()) {
            if (error)
                *error = ErrorText::ofEngine(q.lastError().text());
            if (std::vector<QSqlQuery> *failed = failedQueries())
                failed->push_back(std::move(q));
            return false;
        }
    }
    return true;
}

QString Tfm_DM::placeholders(int n)
{
    QString marks;
    marks.reserve(qMax(0, 2 * n - 1));
    for (int i = 0; i < n; ++i)
        marks += i ? QStringLiteral(",?") : QStringLiteral("?");
    return marks;
}

bool Tfm_DM::deleteByKeys(const QString &Table, const QString &KeyField, const QVariantList &Keys, QString *error,
                          const QString &Returning, QVariantList *Returned) const
{
    // The names are spliced into the statement, so each must pass isIdentifier. Only the keys are
    // bound.
    if (!SqlDialect::isIdentifier(Table) || !SqlDialect::isIdentifier(KeyField)
        || (!Returning.isEmpty() && !SqlDialect::isIdentifier(Returning))) {
        if (error)
            *error = QStringLiteral("invalid table name");
        return false;
    }
    const QString tail = Returning.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + Returning;
    // The keys go in chunks of KeyChunk, one statement each. A failure in a later chunk leaves the
    // earlier chunks deleted unless a transaction surrounds the call.
    for (qsizetype from = 0; from < Keys.size(); from += KeyChunk) {
        const QVariantList part = Keys.mid(from, KeyChunk);
        const DbResult r = query(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)%4")
                                     .arg(Table, KeyField, placeholders(int(part.size())), tail),
                                 part);
        if (!r.ok) {
            if (error)
                *error = r.error;
            return false;
        }
        // The first column of every returned row is appended across all chunks. *Returned is not
        // cleared first.
        if (Returned)
            for (int i = 0; i < r.size(); ++i)
                *Returned << r.value(i, 0);
    }
    return true;
}

bool Tfm_DM::beginTransaction(QString *error)
{
    // Transactions do not nest: a second begin is refused.
    if (m_inTransaction) {
        if (error)
            *error = QStringLiteral("事务已开始");
        return false;
    }
    // SQLite takes the write lock at once, so two workstations never deadlock on an upgrade.
    const QString sql = driver() == DbDriver::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN");
    if (!exec(sql, {}, error))
        return false;
    // The flag is set only after BEGIN succeeded.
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
        // A failed COMMIT is rolled back at once, so the module never stays inside a broken
        // transaction.
        rollback();
        return false;
    }
    m_inTransaction = false;
    releaseFailed();
    return true;
}

void Tfm_DM::rollback()
{
    if (!m_inTransaction)
        return;
    // The result of ROLLBACK is ignored, and the flag is cleared either way.
    exec(QStringLiteral("ROLLBACK"));
    m_inTransaction = false;
    releaseFailed(); // only now that the transaction is over can their statements be freed
}

void Tfm_DM::Timer1Timer()
{
    // The timer is stopped while a tick runs, so a slow ping or a reconnect never lets ticks pile
    // up.
    Timer1->stop();
    bool alive = true;
    // A ping inside an open transaction could end it on a reconnect; the next tick pings instead.
    if (gKeepAlive && !m_inTransaction) {
        const DbResult r = query(QStringLiteral("SELECT ") + dialect().now());
        if (!r.ok) {
            const ConnectParams p = m_params;
            // A failed ping reopens with the same parameters. open closes the old connection
            // first.
            alive = open(p);
        }
    }
    if (alive) {
        // Events are pumped only while the connection is alive.
        QThread::msleep(10);
        QCoreApplication::processEvents();
    }
    Timer1->start();
}

// ---------------------------------------------------------------------------------------------

bool Tfm_DM::databaseExists(const ConnectParams &params, bool *exists, QString *error, QString *actualName)
{
    *exists = false;
    // The same check as openConnection's, applied before any file or server is touched.
    if (!SqlDialect::isDatabaseName(params.database)) {
        if (error)
            *error = QStringLiteral("数据库名\"%1\"无效: 只能使用字母、数字、下划线和连字符。").arg(params.database);
        return false;
    }
    if (params.driver == DbDriver::SQLite) {
        *exists = QFileInfo::exists(params.sqliteFile());
        // On SQLite the actual name is the base name of the file sqliteFile resolved, case-blind.
        if (actualName && *exists)
            *actualName = QFileInfo(params.sqliteFile()).completeBaseName();
        return true;
    }
    SideConnection side(QStringLiteral("QPSQL"));
    ConnectParams master = params;
    // The server is asked through its postgres database, because the wanted one may not exist.
    master.database = QStringLiteral("postgres");
    if (!openConnection(side.db(), master, false, error))
        return false;
    // The exact name first, then one that differs in letter case only.
    const DbResult r = run(side.db(), DbDriver::PostgreSQL,
                           QStringLiteral("SELECT datname FROM pg_database WHERE lower(datname) = lower(?) "
                                          "ORDER BY datname = ? DESC, datname LIMIT 1"),
                           {params.database, params.database});
    // For example, with "Shop" and "shop" both present, the name "shop" finds "shop", and "SHOP"
    // finds "Shop", the alphabetical first.
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    *exists = !r.isEmpty();
    if (actualName && *exists)
        *actualName = r.value(0, 0).toString();
    return true;
}

namespace {
QVector<DefaultTemplate> &defaultTemplates()
{
    // Filled by setDefaultTemplates. While it is empty, new databases get no tReport rows.
    static QVector<DefaultTemplate> templates;
    return templates;
}
}

void Tfm_DM::setDefaultTemplates(const QVector<DefaultTemplate> &templates)
{
    defaultTemplates() = templates;
}

bool Tfm_DM::runScripts(QSqlDatabase &db, DbDriver driver, const QString &adminPassword, QString *error)
{
    QStringList statements = SqlDialect::splitScript(schemaScript(driver));
    statements += SqlDialect::splitScript(readResource(QStringLiteral(":/sql/seed.sql")));
    // Fewer than 10 statements in schema and seed together are taken as a missing or unreadable
    // script.
    if (statements.size() < 10) {
        if (error)
            *error = QStringLiteral("数据库脚本缺失");
        return false;
    }
    // The hash is made before anything runs, so a hashing failure leaves the database untouched.
    const QString hash = PasswordHash::hash(adminPassword);
    if (hash.isEmpty()) {
        if (error)
            *error = QStringLiteral("无法生成密码散列");
        return false;
    }
    auto fail = [&](const DbResult &r) {
        if (error)
            *error = r.error;
        // Every failure rolls back the whole script, so a database is either fully made or left
        // with nothing.
        run(db, driver, QStringLiteral("ROLLBACK"), {});
        return false;
    };
    DbResult r = run(db, driver, driver == DbDriver::SQLite ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN"), {});
    if (!r.ok)
        return fail(r);
    for (const QString &s : std::as_const(statements)) {
        r = run(db, driver, s, {});
        if (!r.ok) {
            // The first 200 characters of the failing statement lead the error text.
            r.error = s.left(200) + QStringLiteral("\n") + r.error;
            return fail(r);
        }
    }
    // The default templates: their file bytes come from the program, so they are bound here.
    for (const DefaultTemplate &d : std::as_const(defaultTemplates())) {
        const QByteArray &bytes = d.Report;
        r = run(db, driver,
                QStringLiteral("INSERT INTO tReport (FrmName,code,name,ver,dtdate,cmemo,flag,isDef,REPORT)"
                               " VALUES (?,?,?,?,?,?,?,?,?)"),
                {d.FormKey, d.Code, d.Name, QStringLiteral("1"), QDate::currentDate(), QStringLiteral("系统默认模板"), 0, 1,
                 bytes.isEmpty() ? QVariant(QMetaType::fromType<QByteArray>()) : QVariant(bytes)});
        if (!r.ok)
            return fail(r);
    }
    // The admin password is set last, inside the same transaction as the schema.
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
    // An admin password of blanks only is refused like an empty one.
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
        // The hidden temporary name lies in the target's directory, so the rename moves no data
        // across file systems, and the UUID keeps two creations apart.
        const QString temp = QFileInfo(target).absolutePath() + QStringLiteral("/.") + params.database
            + QStringLiteral(".creating-") + QUuid::createUuid().toString(QUuid::Id128);
        // Owner-only: SQLite gives its journal and WAL files the database file's mode.
        if (!AppPaths::createPrivateFile(temp, error))
            return false;
        bool ok;
        {
            // The side connection is closed at the end of this block, before the file is renamed.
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
            // Only the temporary file and its -journal are removed. The target is never touched on
            // failure.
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
    DbResult r = run(master.db(), DbDriver::PostgreSQL,
                     QStringLiteral("CREATE DATABASE %1 ENCODING 'UTF8' TEMPLATE template0").arg(pgQuotedName(params.database)), {});
    if (!r.ok) {
        if (error)
            *error = r.error;
        return false;
    }
    bool ok;
    {
        // The master connection stays open during this block, so the DROP below can still run.
        SideConnection side(QStringLiteral("QPSQL"));
        ok = openConnection(side.db(), params, false, error) && runScripts(side.db(), DbDriver::PostgreSQL, adminPassword, error);
    }
    if (!ok) // an empty database would pass for a real one at the next start
        run(master.db(), DbDriver::PostgreSQL, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(pgQuotedName(params.database)), {});
    return ok;
}

// ---------------------------------------------------------------------------------------------

const QList<SchemaTable> &Tfm_DM::schemaTables()
{
    // The generated script has one "CREATE TABLE name (" line per table and one column per line.
    static const QList<SchemaTable> tables = [] {
        // Tables are listed from the SQLite script, and their types come from the PostgreSQL
        // script.
        QList<SchemaTable> out;
        static const QRegularExpression create(QStringLiteral("^CREATE TABLE (\\w+) \\($"));
        static const QRegularExpression column(QStringLiteral("^\\s+(\\w+)\\s"));
        const QStringList lines = schemaScript(DbDriver::SQLite).split(QLatin1Char('\n'));
        for (const QString &line : lines) {
            const QRegularExpressionMatch t = create.match(line);
            if (t.hasMatch()) {
                out.append({t.captured(1), {}});
                continue;
            }
            const QRegularExpressionMatch c = column.match(line);
            if (c.hasMatch() && !out.isEmpty())
                out.last().columns << c.captured(1);
            else if (line.startsWith(QLatin1Char(')')) && !out.isEmpty() && out.last().columns.isEmpty())
                out.removeLast();
        }
        // The same tables and columns in the same order in the PostgreSQL script, with their types.
        static const QRegularExpression typed(QStringLiteral("^\\s+(\\w+)\\s+(.*?),?$"));
        const SchemaTable *table = nullptr;
        for (const QString &line : schemaScript(DbDriver::PostgreSQL).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch t = create.match(line);
            if (t.hasMatch()) {
                table = nullptr;
                for (const SchemaTable &o : std::as_const(out))
                    if (o.name == t.captured(1))
                        table = &o;
                continue;
            }
            const QRegularExpressionMatch c = typed.match(line);
            // Lines of tables that are not in the SQLite list are skipped.
            if (!table || !c.hasMatch())
                continue;
            SchemaTable &o = out[table - out.constData()];
            // A type is taken only when its column is the next one without a type. A column
            // missing or out of order in the PostgreSQL script stops its table's types there.
            if (o.types.size() < o.columns.size() && o.columns.at(o.types.size()) == c.captured(1)) {
                o.types << c.captured(2);
                // The column declared GENERATED BY DEFAULT AS IDENTITY is recorded as the table's
                // identity.
                if (c.captured(2).contains(QLatin1String("GENERATED BY DEFAULT AS IDENTITY")))
                    o.identity = c.captured(1);
            }
        }
        return out;
    }();
    return tables;
}

QString Tfm_DM::schemaScript(DbDriver driver)
{
    return readResource(driver == DbDriver::SQLite ? QStringLiteral(":/sql/schema.sqlite.sql")
                                                   : QStringLiteral(":/sql/schema.postgresql.sql"));
}

int Tfm_DM::schemaVersion()
{
    static const int version = [] {
        static const QRegularExpression re(QStringLiteral("INSERT INTO tSchemaVersion \\(Version\\) VALUES \\((\\d+)\\)"));
        // The number is taken from the seed INSERT in the SQLite script, and 0 when that line is
        // absent.
        return re.match(schemaScript(DbDriver::SQLite)).captured(1).toInt();
    }();
    return version;
}

// ---------------------------------------------------------------------------------------------

DbTransaction::DbTransaction()
{
    // Without a data module the transaction never begins, and commit then returns false.
    if (fm_DM)
        m_begun = fm_DM->beginTransaction(&m_error);
    else
        m_error = DbNotConnectedText;
}

DbTransaction::~DbTransaction()
{
    // An unfinished transaction is rolled back when the object leaves scope.
    if (m_begun && !m_done && fm_DM)
        fm_DM->rollback();
}

bool DbTransaction::commit()
{
    if (!m_begun || m_done || !fm_DM)
        return false;
    // m_done is set before the commit, so the destructor does not roll back again after a failed
    // COMMIT that commit already rolled back.
    m_done = true;
    return fm_DM->commit(&m_error);
}
