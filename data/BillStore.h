#pragma once
#include "Bill.h"
#include "DM.h"

#include <functional>

// The stored sales bills: reading one with its lines and version, writing one in a single
// transaction, deleting one in the version shown, the bills around one, and new bill numbers.
// Every statement goes through the data module with bound values.
namespace BillStore {

extern const QString ReadFailText;         // "对不起,读取数据表失败"
extern const QString ChangedElsewhereText; // a save refused because the bill changed meanwhile
extern const QString DuplicateText;        // "对不起,该单号已存在!"
// After "对不起,删除失败!": the bill shown was saved or deleted elsewhere since it was read.
extern const QString DeletedChangedText;

// The bill whose autoid is id: *found false (and *bill empty) when there is none.
bool load(qint64 id, Bill *bill, bool *found, QString *error);

// The header's columns in the order a read of the whole row gives them, and a header's values in
// that order.
const QStringList &headerFields();
QVector<QVariant> headerValues(const BillHeader &header);
// A header from its fields' values, however they are held: texts trimmed, amounts as they stand.
BillHeader headerOf(const std::function<QVariant(const QString &field)> &value);

enum class Outcome { Done, ReadFailed, Duplicate, ChangedElsewhere, WriteFailed };
struct Result
{
    Outcome outcome = Outcome::Done;
    QString message; // the text the operator is shown when it did not succeed
    qint64 id = -1;  // the saved bill's autoid
    bool written = false; // the write began: the header holds its new totals
    bool ok() const { return outcome == Outcome::Done; }
};

// Saves a new bill (adding) or the stored bill header.autoid (editing) whose version was
// `version` when editing began. A number already taken and a bill changed or deleted meanwhile are
// refused; otherwise header and lines are written in one transaction, the header first, its
// totals made from the line amounts (set into bill->header as they are written). Once saved,
// *bill is the bill as stored: its autoid, version and lines as written.
Result save(Bill *bill, bool adding, qint64 version);

// Deletes the bill with its lines, only in the version shown.
Result remove(qint64 id, const QString &billNo, qint64 version);

// The bills around `from` in autoid order: *id -1 when there is none.
enum class Neighbour { First, Previous, Next, Last };
bool neighbour(Neighbour which, qint64 from, qint64 *id, QString *error);

// The server's day, which bill numbers are counted in.
bool serverDay(QDate *day, QString *error);
// The next free number of that day: "yyyymmdd-NNNN" after the day's greatest.
bool nextNumber(const QDate &day, QString *billNo, QString *error);

// Look-ups of the pickers: products by autoid in code order, one business partner's contact data.
DbResult products(const QVariantList &ids);
DbResult customer(qint64 id);

} // namespace BillStore
