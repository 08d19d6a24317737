/*
 * Reads, saves, deletes and steps through the bills stored in tRKMaster (one header row) and
 * tRKDetail (its lines, linked by BillNo), all through the global data module fm_DM with bound
 * values. The header's UpdateTime column is the bill's version: an insert starts it at 0, each
 * update adds 1, and update and delete only match the version the caller read. save checks the
 * number or version first, then runs write inside one DbTransaction that inserts or updates the
 * header, deletes the number's lines and batch-inserts them again. If anything fails, the
 * transaction is rolled back when it leaves scope and the failure is turned into an Outcome. load,
 * headerOf and headerValues convert between rows and BillHeader, and neighbour, serverDay and
 * nextNumber serve browsing and numbering.
 */
#include "BillStore.h"

#include "BillMath.h"
#include "Global.h"
#include "RecordData.h"
#include "Records.h"

using BillMath::Cents;
using BillMath::FromCents;

namespace BillStore {

const QString ReadFailText = ReadFailureLeadText;
const QString ChangedElsewhereText =
    QStringLiteral("对不起,本单据已被其他操作员修改过,不能保存!\r\r若要编辑,请单击\"取消\"按钮后重新\"编辑\"");
const QString DuplicateText = QStringLiteral("对不起,该单号已存在!");
const QString DeletedChangedText = QStringLiteral("单据已被其他操作员修改或删除,请重新打开后再删除!");

namespace {
// Every message built here joins its lead text to the engine's error with this separator.
const QString CrCr = QStringLiteral("\r\r");
const QString WriteFailText = WriteFailureLeadText;

// A money or quantity column as the window holds it: NULL stays NULL, else rounded to cents.
QVariant amountOf(const DbResult &r, int row, int col)
{
    // DbResult::number rounds through RoundFloat with 2 digits. A NULL column stays an invalid
    // QVariant, so an empty cell stays apart from a stored 0, which number alone would also give
    // for NULL.
    return r.rows.isNull(row, col) ? QVariant() : QVariant(r.number(row, col, 2));
}

QVariant amountOf(const DbResult &r, int row, const QString &field)
{
    // The name is looked up on every call, case-blind. load's loop therefore looks the columns up
    // once and uses the index overload.
    return amountOf(r, row, r.column(field));
}

double rounded(const QVariant &v)
{
    // Used for yhe, so fkje is computed from the same two-digit value that is bound for a non-NULL
    // yhe.
    return RoundFloat(2, BillMath::NumberOf(v));
}

// A line's number as its column stores it (an empty one as 0).
double stored(const QVariant &v, const Records::Column &column)
{
    return Records::Stored(column, BillMath::NumberOf(v));
}

// A field of the lines' description, looked up once rather than on every line of a long bill.
const Records::Column &lineColumn(const char *field)
{
    // The pointer from Records::column is dereferenced unchecked, so field must name a column of
    // BillLines' description.
    return *Records::column(Records::BillLines(), QLatin1String(field));
}

// The lines' insert: every field of their description but the key, in its order.
QString lineInsert()
{
    // Field names and placeholders are collected in step, so the statement always has one ? per
    // field.
    QStringList fields, marks;
    for (const Records::Column &c : Records::BillLines().columns)
        if (QLatin1String(c.field) != QLatin1String("autoid")) {
            fields << QLatin1String(c.field);
            marks << QStringLiteral("?");
        }
    // The field list follows the description's order with autoid left out. The row that write
    // builds for each line must list its values in exactly this order.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(QLatin1String(Records::BillLines().tableName), fields.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
}

// Only outcome and message are set. id stays -1 and written stays false, as Result defaults them.
Result failed(Outcome outcome, const QString &message)
{
    Result r;
    r.outcome = outcome;
    r.message = message;
    return r;
}

bool numberTaken(const QString &billNo, QString *error)
{
    // The number is compared as given; both callers pass it trimmed.
    const DbResult r = fm_DM->query(QStringLiteral("select 1 from tRKMaster where BillNo=?"), {billNo});
    if (!r.ok)
        *error = r.error;
    // False means either free or failed. A caller must look at *error, which is set only on
    // failure and never cleared, before trusting a false.
    return r.ok && !r.isEmpty();
}

// Header and lines inside the caller's transaction; *message says what failed. *written gets the
// lines as they are stored.
bool write(Bill *bill, bool adding, qint64 version, qint64 *id, bool *headerRefused, QString *message,
           QVector<BillLine> *written)
{
    // These are static, so the three columns are resolved on the first save of the process and
    // kept after that.
    static const Records::Column &slColumn = lineColumn("sl"), &djColumn = lineColumn("dj"), &jeColumn = lineColumn("je");
    BillHeader &h = bill->header;
    const QString billNo = h.BillNo.trimmed();
    // The total is summed from each line's je as its column would store it, through BillMath's
    // cent helpers, so zje matches the sum of the stored line amounts.
    qint64 totalCents = 0;
    for (const BillLine &line : bill->lines)
        totalCents = BillMath::AddCents(totalCents, Cents(stored(line.je, jeColumn)));
    const double yhe = rounded(h.yhe);
    // A NULL yhe is bound and kept as NULL, while fkje is still computed from rounded(h.yhe).
    const QVariant yheValue = h.yhe.isNull() ? QVariant() : QVariant(yhe);
    // The totals go into the caller's header before any statement runs. A failed save therefore
    // still leaves them there, which Result::written tells the caller.
    h.zje = FromCents(totalCents);
    h.yhe = yheValue;
    h.fkje = BillMath::Receivable(FromCents(totalCents), yhe);

    // The header row first: its insert or version-checked update holds the row until the commit,
    // so a delete on another workstation either waits and then finds the new version (and fails),
    // or went first and leaves nothing to update (and this save fails). Lines never lose their header.
    const QDate day = h.dtDate; // stored as its date at midnight, found from every zone
    // A new header starts at version 0. Its autoid comes back through RETURNING, because run fills
    // lastInsertId only on SQLite.
    if (adding) {
        const DbResult r = fm_DM->query(
            QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,fkfs,"
                           "InvoiceNo,zje,yhe,fkje,memo,UpdateTime) VALUES (?,?,?,?,?,?,?,?,?,?,?,?,?,?,0)"
                           " RETURNING autoid"),
            {billNo, day, h.OptName.trimmed(), h.Handler.trimmed(), h.CusName.trimmed(), h.ConName.trimmed(),
             h.Phone.trimmed(), h.Address.trimmed(), h.fkfs.trimmed(), h.InvoiceNo.trimmed(), h.zje, yheValue, h.fkje,
             h.memo.trimmed()});
        // A refused insert, or one that returns no row, sets *headerRefused. After rolling back,
        // save uses it to check whether another workstation took the number meanwhile.
        if (!r.ok || r.isEmpty()) {
            *headerRefused = true;
            *message = WriteFailText + CrCr + r.error;
            return false;
        }
        *id = r.value(0, 0).toLongLong();
    } else {
        // The version guard: a bill that changed or went after the check is refused, never overwritten.
        const DbResult r = fm_DM->query(
            QStringLiteral("UPDATE tRKMaster SET dtDate=?,Handler=?,CusName=?,ConName=?,Phone=?,Address=?,fkfs=?,"
                           "InvoiceNo=?,zje=?,yhe=?,fkje=?,memo=?,UpdateTime=UpdateTime+1"
                           " WHERE autoid=? AND UpdateTime=?"),
            {day, h.Handler.trimmed(), h.CusName.trimmed(), h.ConName.trimmed(), h.Phone.trimmed(), h.Address.trimmed(),
             h.fkfs.trimmed(), h.InvoiceNo.trimmed(), h.zje, yheValue, h.fkje, h.memo.trimmed(), h.autoid, version});
        // An engine error is reported as a write failure. Only a clean statement that matched no
        // row counts as a change made elsewhere.
        if (!r.ok) {
            *message = WriteFailText + CrCr + r.error;
            return false;
        }
        // No row means the bill is gone or its UpdateTime moved on since save's check. save
        // recognises this case by the exact ChangedElsewhereText.
        if (r.rowsAffected != 1) {
            *message = ChangedElsewhereText;
            return false;
        }
        *id = h.autoid;
    }

    QString error;
    // Every line of the number is deleted and inserted again. Line autoids therefore change on
    // each save, and the lines in *written carry no autoid read from the database.
    if (!fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail WHERE BillNo=?"), {billNo}, &error)) {
        *message = QStringLiteral("对不起,删除物品明细表失败!") + CrCr + error;
        return false;
    }
    QVector<QVariantList> rows;
    rows.reserve(bill->lines.size());
    written->clear();
    written->reserve(bill->lines.size());
    // Each line is trimmed and brought to its stored form here, so the bound values and *written
    // are the same and the caller sees what the table holds.
    for (const BillLine &line : bill->lines) {
        BillLine l;
        l.spcode = line.spcode.trimmed();
        l.spname = line.spname.trimmed();
        l.spxh = line.spxh.trimmed();
        l.sppp = line.sppp.trimmed();
        l.spdw = line.spdw.trimmed();
        l.sl = stored(line.sl, slColumn);
        l.dj = stored(line.dj, djColumn);
        l.je = stored(line.je, jeColumn);
        l.memo = line.memo.trimmed();
        // In the order of the insert's fields.
        rows.push_back({billNo, l.spcode, l.spname, l.spxh, l.sppp, l.spdw, l.sl, l.dj, l.je, l.memo});
        written->push_back(l);
    }
    // The statement is built once, on the first save.
    static const QString insert = lineInsert();
    // With no lines, execBatch returns true without running anything. A bill without lines saves
    // as a header alone, with zje from a total of 0 cents.
    if (!fm_DM->execBatch(insert, rows, &error)) {
        *message = QStringLiteral("对不起,写入库明细表失败!") + CrCr + error;
        return false;
    }
    return true;
}
} // namespace

// This list has 17 names and must stay in step with headerValues position by position.
const QStringList &headerFields()
{
    static const QStringList fields{
        QStringLiteral("autoid"),   QStringLiteral("BillNo"),  QStringLiteral("dtDate"),  QStringLiteral("OptName"),
        QStringLiteral("Handler"),  QStringLiteral("CusName"), QStringLiteral("ConName"), QStringLiteral("Phone"),
        QStringLiteral("Address"),  QStringLiteral("fkfs"),    QStringLiteral("InvoiceNo"), QStringLiteral("zje"),
        QStringLiteral("yhe"),      QStringLiteral("fkje"),    QStringLiteral("memo"),    QStringLiteral("UpdateTime"),
        QStringLiteral("PrintNum")};
    return fields;
}

QVector<QVariant> headerValues(const BillHeader &h)
{
    // An autoid below 0 marks a bill never stored (-1 from headerOf) and becomes NULL. The day
    // becomes its local midnight, and an invalid date becomes NULL.
    return {h.autoid < 0 ? QVariant() : QVariant(h.autoid),
            h.BillNo,
            h.dtDate.isValid() ? QVariant(h.dtDate.startOfDay()) : QVariant(),
            h.OptName,
            h.Handler,
            h.CusName,
            h.ConName,
            h.Phone,
            h.Address,
            h.fkfs,
            h.InvoiceNo,
            h.zje,
            h.yhe,
            h.fkje,
            h.memo,
            h.UpdateTime,
            h.PrintNum};
}

BillHeader headerOf(const std::function<QVariant(const QString &field)> &value)
{
    // A NULL value gives a null QString. Any other value gives its text with the blanks trimmed.
    const auto text = [&value](const char *field) {
        const QVariant v = value(QLatin1String(field));
        return v.isNull() ? QString() : v.toString().trimmed();
    };
    BillHeader h;
    // An empty autoid gives -1. Text that is not a number gives the 0 that toLongLong returns on
    // failure.
    h.autoid = text("autoid").isEmpty() ? -1 : text("autoid").toLongLong();
    h.BillNo = text("BillNo");
    // dateTimeOf accepts a QDateTime, a QDate or the stored text shapes. Anything unreadable gives
    // an invalid date.
    h.dtDate = DbResult::dateTimeOf(value(QStringLiteral("dtDate"))).date();
    h.OptName = text("OptName");
    h.Handler = text("Handler");
    h.CusName = text("CusName");
    h.ConName = text("ConName");
    h.Phone = text("Phone");
    h.Address = text("Address");
    h.fkfs = text("fkfs");
    h.InvoiceNo = text("InvoiceNo");
    // The amounts stay as the callback hands them, not trimmed or rounded. load replaces them with
    // rounded amounts afterwards.
    h.zje = value(QStringLiteral("zje"));
    h.yhe = value(QStringLiteral("yhe"));
    h.fkje = value(QStringLiteral("fkje"));
    h.memo = text("memo");
    // An empty or non-numeric UpdateTime gives version 0.
    h.UpdateTime = text("UpdateTime").toLongLong();
    h.PrintNum = value(QStringLiteral("PrintNum"));
    return h;
}

bool load(qint64 id, Bill *bill, bool *found, QString *error)
{
    *bill = Bill();
    *found = false;
    // *bill and *found are reset first, so every return, failing or not, leaves no stale bill
    // behind.
    const DbResult r = fm_DM->query(QStringLiteral("select A.* from tRKMaster A where A.autoid=?"), {id});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    // No header row is a success with *found false, not an error.
    if (r.isEmpty())
        return true;
    BillHeader &h = bill->header;
    h = headerOf([&r](const QString &field) { return r.value(0, field); });
    // The amounts are read again rounded to cents, in place of the raw values headerOf kept.
    h.zje = amountOf(r, 0, QStringLiteral("zje"));
    h.yhe = amountOf(r, 0, QStringLiteral("yhe"));
    h.fkje = amountOf(r, 0, QStringLiteral("fkje"));

    const Records::RecordType &described = Records::BillLines();
    // The lines statement comes from BillLines' description, with the header's trimmed BillNo as
    // its only bound value.
    const DbResult lines = fm_DM->query(QLatin1String(described.selectHead) + QLatin1String(described.orderBy), {h.BillNo});
    if (!lines.ok) {
        *error = lines.error;
        *bill = Bill();
        return false;
    }
    // The columns are looked up once, not on every line of a long bill.
    const int autoid = lines.column(QStringLiteral("autoid")), spcode = lines.column(QStringLiteral("spcode")),
              spname = lines.column(QStringLiteral("spname")), spxh = lines.column(QStringLiteral("spxh")), sppp = lines.column(QStringLiteral("sppp")),
              spdw = lines.column(QStringLiteral("spdw")), sl = lines.column(QStringLiteral("sl")),
              dj = lines.column(QStringLiteral("dj")), je = lines.column(QStringLiteral("je")),
              memo = lines.column(QStringLiteral("memo"));
    bill->lines.reserve(lines.size());
    for (int row = 0; row < lines.size(); ++row) {
        BillLine l;
        l.autoid = lines.integer(row, autoid);
        l.spcode = lines.text(row, spcode);
        l.spname = lines.text(row, spname);
        l.spxh = lines.text(row, spxh);
        l.sppp = lines.text(row, sppp);
        l.spdw = lines.text(row, spdw);
        l.sl = amountOf(lines, row, sl);
        l.dj = amountOf(lines, row, dj);
        l.je = amountOf(lines, row, je);
        l.memo = lines.text(row, memo);
        // Lines keep the order given by the description's orderBy.
        bill->lines << std::move(l);
    }
    *found = true;
    return true;
}

Result save(Bill *bill, bool adding, qint64 version)
{
    // The number is trimmed the same way write trims it, so the duplicate checks look for the
    // value that is stored.
    const QString billNo = bill->header.BillNo.trimmed();
    QString error;
    if (adding) {
        const bool taken = numberTaken(billNo, &error);
        // A read error wins over a found duplicate, since a failed read also returns false.
        if (!error.isEmpty() || taken)
            return error.isEmpty() ? failed(Outcome::Duplicate, DuplicateText)
                                   : failed(Outcome::ReadFailed, ReadFailText + CrCr + error);
    } else {
        const DbResult r =
            fm_DM->query(QStringLiteral("SELECT UpdateTime FROM tRKMaster WHERE AutoID=?"), {bill->header.autoid});
        if (!r.ok)
            return failed(Outcome::ReadFailed, ReadFailText + CrCr + r.error);
        // This check runs outside the transaction and gives an early, specific refusal. The
        // version-guarded UPDATE in write still catches a change made between this check and the
        // write.
        if (r.isEmpty() || r.integer(0, QStringLiteral("UpdateTime")) != version)
            return failed(Outcome::ChangedElsewhere, ChangedElsewhereText);
    }

    Result result;
    bool headerRefused = false;
    {
        // The block bounds the transaction: leaving it without a commit runs DbTransaction's
        // destructor, which rolls back.
        DbTransaction tx;
        if (!tx.ok())
            return failed(Outcome::WriteFailed, WriteFailText + CrCr + tx.error());
        // Set once the transaction began, because write puts the new totals into bill->header
        // before its first statement.
        result.written = true;
        QVector<BillLine> lines;
        if (write(bill, adding, version, &result.id, &headerRefused, &result.message, &lines)) {
            // Only a committed save changes the caller's bill. UpdateTime becomes version + 1,
            // matching the UpdateTime+1 of the update, or 0 for an insert.
            if (tx.commit()) {
                bill->header.autoid = result.id;
                bill->header.UpdateTime = adding ? 0 : version + 1;
                bill->lines = lines;
                return result;
            }
            // Tfm_DM::commit has already rolled back after a failed COMMIT.
            result.message = WriteFailText + CrCr + tx.error();
        }
    }
    // Rolled back by now. A number that another workstation took meanwhile is named as such.
    result.outcome = result.message == ChangedElsewhereText ? Outcome::ChangedElsewhere : Outcome::WriteFailed;
    // If this second check fails to read, numberTaken returns false and the outcome stays
    // WriteFailed.
    if (headerRefused && adding && numberTaken(billNo, &error)) {
        result.outcome = Outcome::Duplicate;
        result.message = DuplicateText;
    }
    // A failed save reports no id, even when the insert had returned one before the rollback.
    result.id = -1;
    return result;
}

Result remove(qint64 id, const QString &billNo, qint64 version)
{
    const QString failedText = DeleteFailedText;
    // Each early return below leaves tx unfinished, so its destructor rolls the deletion back.
    DbTransaction tx;
    if (!tx.ok())
        return failed(Outcome::WriteFailed, failedText + CrCr + tx.error());
    // The header first, and only in the version shown: a bill saved or deleted elsewhere since it
    // was read is not deleted, and a save waiting on the header finds it gone.
    const DbResult r =
        fm_DM->query(QStringLiteral("DELETE FROM tRKMaster WHERE AutoID=? AND UpdateTime=?"), {id, version});
    if (!r.ok)
        return failed(Outcome::WriteFailed, failedText + CrCr + r.error);
    // No matched row means the bill was saved or deleted since it was read. Nothing is deleted,
    // and the transaction rolls back.
    if (r.rowsAffected != 1)
        return failed(Outcome::ChangedElsewhere, failedText + CrCr + DeletedChangedText);
    QString error;
    // The lines go by the trimmed number. A bill whose header matched but has no lines still
    // succeeds.
    if (!fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail WHERE BillNo=?"), {billNo.trimmed()}, &error))
        return failed(Outcome::WriteFailed, failedText + CrCr + error);
    if (!tx.commit())
        return failed(Outcome::WriteFailed, QStringLiteral("对不起,删除失败") + CrCr + tx.error());
    // Success carries the deleted autoid with the default Done outcome.
    Result done;
    done.id = id;
    return done;
}

bool neighbour(Neighbour which, qint64 from, qint64 *id, QString *error)
{
    // The statements are indexed by the enum's value, so their order must stay First, Previous,
    // Next, Last.
    static const char *const Sql[] = {
        "SELECT autoid FROM tRKMaster WHERE 1=1 ORDER BY AutoID LIMIT 1",
        "SELECT autoid FROM tRKMaster WHERE 1=1 AND Autoid<? ORDER BY AutoID DESC LIMIT 1",
        "SELECT autoid FROM tRKMaster WHERE 1=1 AND Autoid>? ORDER BY AutoID LIMIT 1",
        "SELECT autoid FROM tRKMaster WHERE 1=1 ORDER BY AutoID DESC LIMIT 1",
    };
    // Only Previous and Next bind `from`. For example, with autoids 3, 7 and 9 and from 7,
    // Previous gives 3 and Next gives 9, while Next from 9 finds nothing.
    const bool relative = which == Neighbour::Previous || which == Neighbour::Next;
    const DbResult r = fm_DM->query(QLatin1String(Sql[int(which)]), relative ? QVariantList{from} : QVariantList());
    *id = -1;
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    if (!r.isEmpty())
        *id = r.integer(0, QStringLiteral("autoid"));
    return true;
}

bool serverDay(QDate *day, QString *error)
{
    // The day comes from the server's clock through the dialect's now() expression, so every
    // workstation counts numbers in the same day.
    const DbResult now = fm_DM->query(QStringLiteral("SELECT %1 AS ServerTime").arg(fm_DM->dialect().now()));
    // An ok result with no row also fails, with whatever error text the result holds.
    if (!now.ok || now.isEmpty()) {
        *error = now.error;
        return false;
    }
    *day = now.dateTime(0, QStringLiteral("ServerTime")).date();
    return true;
}

bool nextNumber(const QDate &day, QString *billNo, QString *error)
{
    const QString prefix = BillMath::DayPrefix(day);
    // Every number of the day's prefix is read and BillMath::NextSequence chooses the next one.
    // Nothing reserves it, so two workstations can get the same number, and save's numberTaken
    // check refuses the later one.
    const DbResult taken =
        fm_DM->query(QStringLiteral("SELECT BillNo FROM tRKMaster WHERE BillNo LIKE ?"), {prefix + QStringLiteral("-%")});
    if (!taken.ok) {
        *error = taken.error;
        return false;
    }
    QStringList numbers;
    for (int r = 0; r < taken.size(); ++r)
        numbers << taken.text(r, QStringLiteral("BillNo"));
    *billNo = BillMath::BillNo(day, BillMath::NextSequence(numbers, prefix));
    return true;
}

DbResult products(const QVariantList &ids)
{
    // There is one placeholder for each id, and the ids are bound in the order given.
    return fm_DM->query(QStringLiteral("SELECT B.AutoID,B.Code,B.Name,B.prop,B.spdl,B.sppp,B.spxh,B.spdw,B.lsj,B.sptm"
                                       " FROM tProduct B where autoid in (%1) ORDER BY B.code")
                            .arg(Tfm_DM::placeholders(ids.size())),
                        ids);
}

DbResult customer(qint64 id)
{
    return fm_DM->query(QStringLiteral("SELECT name,address,contact,phone,mobile FROM tUnit WHERE AUTOID=?"), {id});
}

} // namespace BillStore
