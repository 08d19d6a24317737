#include "BillLines.h"

#include "BillMath.h"
#include "GridStorage.h"

namespace {
const char *const Names[] = {"autoid", "BillNo", "spcode", "spname", "spxh", "sppp",
                             "spdw",   "sl",     "dj",     "je",     "memo"};
const char *const Captions[] = {"", "", "物品编码", "物品名称", "规格型号", "物品品牌",
                                "单位", "数量", "单价", "金额", "备注"};
const int Widths[] = {0, 0, 90, 150, 90, 80, 50, 70, 80, 90, 120};
}

TBillLines::TBillLines(QObject *parent)
    : QAbstractTableModel(parent)
{
}

QString TBillLines::fieldName(Field f)
{
    return QString::fromLatin1(Names[f]);
}

QString TBillLines::caption(Field f)
{
    return QString::fromUtf8(Captions[f]);
}

void TBillLines::load(const DbResult &rows)
{
    beginResetModel();
    m_rows.clear();
    for (int r = 0; r < rows.size(); ++r) {
        Line line(FieldCount);
        for (int f = 0; f < FieldCount; ++f) {
            const QVariant v = rows.value(r, fieldName(Field(f)));
            if (f == sl || f == dj || f == je)
                line[f] = v.isNull() ? QVariant() : QVariant(rows.number(r, fieldName(Field(f)), 2));
            else
                line[f] = v;
        }
        m_rows << line;
    }
    m_open = -1;
    m_openIsNew = false;
    endResetModel();
    emit linesChanged();
}

void TBillLines::clear()
{
    load(DbResult());
}

QVariant TBillLines::value(int row, Field f) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row][f] : QVariant();
}

QString TBillLines::text(int row, Field f) const
{
    const QVariant v = value(row, f);
    return v.isNull() ? QString() : v.toString().trimmed();
}

bool TBillLines::setValue(int row, Field f, const QVariant &value)
{
    if (row < 0 || row >= m_rows.size() || f == autoid)
        return false;
    edit(row);
    m_rows[row][f] = value;
    if (f == sl || f == dj)
        m_rows[row][je] = BillMath::LineAmount(m_rows[row][sl], m_rows[row][dj]);
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit linesChanged();
    return true;
}

int TBillLines::appendLine(const QString &billNo)
{
    const int row = m_rows.size();
    beginInsertRows(QModelIndex(), row, row);
    Line line(FieldCount);
    line[BillNo] = billNo;
    m_rows << line;
    endInsertRows();
    m_open = row;
    m_openIsNew = true;
    emit linesChanged();
    return row;
}

void TBillLines::edit(int row)
{
    if (m_open == row || row < 0 || row >= m_rows.size())
        return;
    if (m_open >= 0)
        post();
    m_open = row;
    m_openIsNew = false;
    m_backup = m_rows[row];
}

bool TBillLines::post()
{
    if (m_open < 0)
        return true;
    if (text(m_open, spname).isEmpty())
        return false;
    m_open = -1;
    m_openIsNew = false;
    return true;
}

void TBillLines::cancel()
{
    if (m_open < 0)
        return;
    const int row = m_open;
    m_open = -1;
    if (m_openIsNew) {
        m_openIsNew = false;
        removeLine(row);
        return;
    }
    m_rows[row] = m_backup;
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    emit linesChanged();
}

void TBillLines::removeLine(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (m_open == row) {
        m_open = -1;
        m_openIsNew = false;
    } else if (m_open > row) {
        --m_open;
    }
    beginRemoveRows(QModelIndex(), row, row);
    m_rows.removeAt(row);
    endRemoveRows();
    emit linesChanged();
}

void TBillLines::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, 0), index(m_rows.size() - 1, columnCount() - 1));
}

double TBillLines::sumQuantity() const
{
    qint64 cents = 0;
    for (const Line &line : m_rows)
        cents = BillMath::AddCents(cents, BillMath::Cents(BillMath::NumberOf(line[sl])));
    return BillMath::FromCents(cents);
}

qint64 TBillLines::sumAmountCents() const
{
    qint64 cents = 0;
    for (const Line &line : m_rows)
        cents = BillMath::AddCents(cents, BillMath::Cents(BillMath::NumberOf(line[je])));
    return cents;
}

int TBillLines::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_rows.size();
}

int TBillLines::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : FieldCount - FirstShown;
}

QVariant TBillLines::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const Field f = fieldOfColumn(index.column());
    const QVariant v = m_rows[index.row()][f];
    if (role == Qt::DisplayRole || role == Qt::EditRole) {
        if (v.isNull())
            return QString();
        if (f == dj || f == je)
            return role == Qt::DisplayRole ? BillMath::MoneyText(BillMath::NumberOf(v)) : v.toString();
        return v.toString();
    }
    if (role == Qt::TextAlignmentRole && (f == sl || f == dj || f == je))
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return QVariant();
}

bool TBillLines::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || m_readOnly)
        return false;
    const Field f = fieldOfColumn(index.column());
    const QString typed = value.toString();
    if (f == spcode || f == spxh || f == sppp || f == spdw) {
        // Codes and dictionary names are resolved by the window, as typed text of a picker box.
        if (typed != text(index.row(), f))
            emit cellTyped(index.row(), f, typed);
        return true;
    }
    if (f == sl || f == dj) {
        // Read as the cell's validator reads it; what the columns cannot hold is refused.
        double v = 0;
        const DecimalCheck check = ParseDecimal(typed, 2, false, &v);
        QString refusal = BillMath::AmountRefusal(check, caption(f));
        if (refusal.isEmpty() && check == DecimalOk) {
            const Line &line = m_rows[index.row()];
            const double amount = BillMath::LineAmount(f == sl ? QVariant(v) : line[sl], f == dj ? QVariant(v) : line[dj]);
            if (!AmountFits(amount, 2))
                refusal = BillMath::AmountRefusal(DecimalOutOfRange, caption(je));
        }
        if (!refusal.isEmpty()) {
            emit valueRefused(refusal);
            return false;
        }
        return setValue(index.row(), f, check == DecimalEmpty ? QVariant() : QVariant(v));
    }
    if (f == je)
        return false;
    return setValue(index.row(), f, typed);
}

Qt::ItemFlags TBillLines::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    if (fieldOfColumn(index.column()) == je)
        return Qt::ItemIsEnabled; // the amount is made, never typed, and takes no focus
    Qt::ItemFlags fl = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (!m_readOnly)
        fl |= Qt::ItemIsEditable;
    return fl;
}

QVariant TBillLines::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical)
        return role == Qt::DisplayRole && section == m_open ? QVariant(QStringLiteral("*")) : QVariant();
    if (section < 0 || section >= columnCount())
        return QVariant();
    const Field f = fieldOfColumn(section);
    if (role == Qt::DisplayRole)
        return caption(f);
    if (role == TGirdStorage::NameRole)
        return QStringLiteral("gd_list") + fieldName(f);
    if (role == TGirdStorage::HiddenWidthRole)
        return Widths[f];
    return QVariant();
}
