/*
 * Presents a query result as a sortable table for a QTableView. TColumnMap resolves each grid
 * column to a result column by field name, and turns a record's value into the display text, the
 * check state, a red foreground for stopped records and the alignment. TListModel holds the whole
 * result plus two index vectors: m_order (view row to record) and m_rowOf (record to view row).
 * Every reorder rebuilds both together. map must run again after the columns, the stop column name
 * or the result change, because cell and sort read the resolved indexes. SelectedRecords and
 * SelectRecords translate between a view's selected rows and records.
 */
#include "ListModel.h"

#include "BaseForm.h"
#include "GridStorage.h"

#include <QBrush>
#include <QItemSelectionModel>
#include <QSet>
#include <QTableView>
#include <algorithm>
#include <numeric>

TListModel::TListModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

// Searches by component name (Name), not by FieldName, and returns the first match.
int TColumnMap::columnIndex(const QString &name) const
{
    for (int i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].Name.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

void TColumnMap::map(const DbResult &result)
{
    m_resultColumn.resize(m_columns.size());
    for (int i = 0; i < m_columns.size(); ++i)
        m_resultColumn[i] = result.column(m_columns[i].FieldName);
    // The stop column is looked up among the grid's own columns. If no grid column has that name,
    // m_stopResultColumn is -1 and no row turns red.
    const int stopCol = columnIndex(m_stopColumnName);
    m_stopResultColumn = stopCol >= 0 ? m_resultColumn[stopCol] : -1;
}

bool TColumnMap::isStopped(const DbResult &result, int record) const
{
    if (m_stopResultColumn < 0)
        return false;
    QStringView text;
    // Falls back to a converted copy when the text cannot be read in place. Both paths trim, so "
    // 1" counts as stopped but "10" does not.
    if (result.rows.textAt(record, m_stopResultColumn, &text)) // read in place, no copy
        return text.trimmed() == QLatin1String("1");
    return result.rows.value(record, m_stopResultColumn).toString().trimmed() == QLatin1String("1");
}

QVariant TColumnMap::cell(const DbResult &result, int record, int column, int role) const
{
    const TListColumn &col = m_columns[column];
    const int resultColumn = m_resultColumn[column];
    // Only the display and the check read the cell: a paint asks for every role of every cell.
    const auto value = [&] { return resultColumn >= 0 ? result.rows.value(record, resultColumn) : QVariant(); };
    switch (role) {
    case Qt::DisplayRole: {
        // A check-box column shows no text, only its check state.
        if (col.CheckBox)
            return QVariant();
        const QVariant v = value();
        if (v.isNull())
            return QVariant();
        // Display is applied only to non-NULL values, so a NULL shows an empty cell rather than
        // Display's output.
        return col.Display ? QVariant(col.Display(v)) : QVariant(v.toString());
    }
    case Qt::CheckStateRole:
        if (!col.CheckBox)
            return QVariant();
        // Anything other than a trimmed "1" is unchecked, including NULL and a column the query
        // lacks.
        return value().toString().trimmed() == QLatin1String("1") ? Qt::Checked : Qt::Unchecked;
    case Qt::ForegroundRole:
        if (isStopped(result, record))
            return QBrush(Tfm_BaseForm::StyleRedColor());
        return QVariant();
    case Qt::TextAlignmentRole:
        if (col.CheckBox)
            return int(Qt::AlignCenter);
        // Alignment 0 gives an invalid value, which keeps the view's default alignment.
        return col.Alignment ? QVariant(col.Alignment) : QVariant();
    default:
        return QVariant();
    }
}

QVariant TColumnMap::header(int section, int role) const
{
    if (section < 0 || section >= m_columns.size())
        return QVariant();
    if (role == Qt::DisplayRole)
        return m_columns[section].Caption;
    if (role == TGirdStorage::NameRole)
        return m_columns[section].Name;
    if (role == TGirdStorage::HiddenWidthRole)
        return m_columns[section].Width;
    // Roles not handled here return invalid, so headerData falls back to the base class.
    return QVariant();
}

// ---------------------------------------------------------------------------------------------

void TListModel::setColumns(const QList<TListColumn> &columns)
{
    // Done inside a reset because the column count and the result mapping both change.
    beginResetModel();
    m_cols.setColumns(columns);
    m_cols.map(m_result);
    endResetModel();
}

void TListModel::setStopColumnName(const QString &name)
{
    m_cols.setStopColumnName(name);
    // No change signal is emitted, so cells already shown are not told to repaint.
    m_cols.map(m_result);
}

void TListModel::setResult(DbResult &&result)
{
    beginResetModel();
    m_result = std::move(result);
    m_open = true;
    // Restarts at the query's order: any previous sort is dropped, and m_rowOf is the same
    // identity mapping.
    m_order.resize(m_result.size());
    std::iota(m_order.begin(), m_order.end(), 0);
    m_rowOf = m_order;
    m_cols.map(m_result);
    endResetModel();
}

void TListModel::close()
{
    beginResetModel();
    m_result = DbResult();
    m_open = false;
    m_order.clear();
    m_rowOf.clear();
    // With an empty result, map leaves every result column at -1.
    m_cols.map(m_result);
    endResetModel();
}

int TListModel::recordOfRow(int viewRow) const
{
    return viewRow >= 0 && viewRow < m_order.size() ? m_order[viewRow] : -1;
}

int TListModel::rowOfRecord(int record) const
{
    return record >= 0 && record < m_rowOf.size() ? m_rowOf[record] : -1;
}

QString TListModel::text(int record, const QString &field) const
{
    return m_result.text(record, field); // "" outside the rows
}

int TListModel::findRecord(const QString &field, const QVariant &value) const
{
    return m_result.findRow(field, value);
}

int TListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_order.size();
}

int TListModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_cols.size();
}

QVariant TListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_order.size() || index.column() >= m_cols.size())
        return QVariant();
    // Translates the view row through m_order before the column map reads the record.
    return m_cols.cell(m_result, m_order[index.row()], index.column(), role);
}

QVariant TListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const QVariant h = m_cols.header(section, role);
        if (h.isValid())
            return h;
    }
    // Vertical display text is empty, so no row numbers are shown.
    if (orientation == Qt::Vertical && role == Qt::DisplayRole)
        return QVariant();
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags TListModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

bool TListModel::lessThan(const QVariant &a, const QVariant &b)
{
    return DbRows::ListLessThan(a, b);
}

void TListModel::sort(int column, Qt::SortOrder order)
{
    // A column outside the grid restores the query's order.
    if (column < 0 || column >= m_cols.size()) {
        unsort();
        return;
    }
    const int rc = m_cols.resultColumn(column);
    reorder([&] {
        // A grid column the query lacks keeps the identity order that reorder has just set.
        if (rc < 0)
            return;
        // Each row's key is read once; the comparisons only look them up.
        m_result.rows.sortKeys(rc).sort(m_order.begin(), m_order.end(), order == Qt::AscendingOrder);
    });
}

void TListModel::unsort()
{
    reorder([] {});
}

void TListModel::reorder(const std::function<void()> &arrange)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Remembers each persistent index's record before m_order changes, so current and selected
    // rows can follow their records.
    const QModelIndexList before = persistentIndexList();
    QVector<int> recordsBefore;
    for (const QModelIndex &i : before)
        recordsBefore << m_order.value(i.row(), -1);
    // arrange always starts from the query's order, never from the previous sort.
    std::iota(m_order.begin(), m_order.end(), 0);
    arrange();
    m_rowOf.resize(m_order.size());
    // Rebuilds the inverse mapping. For example, m_order {2,0,1} gives m_rowOf[2]=0, m_rowOf[0]=1,
    // m_rowOf[1]=2, so an index on record 1 moves to row 2.
    for (int i = 0; i < m_order.size(); ++i)
        m_rowOf[m_order[i]] = i;
    QModelIndexList after;
    for (int i = 0; i < before.size(); ++i)
        after << (recordsBefore[i] >= 0 ? index(m_rowOf[recordsBefore[i]], before[i].column()) : QModelIndex());
    changePersistentIndexList(before, after);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

QList<int> SelectedRecords(const QTableView *view, const TListModel *model)
{
    QList<int> out;
    QSet<int> seen;
    const QItemSelection sel = view->selectionModel()->selection();
    for (const QItemSelectionRange &range : sel)
        for (int row = range.top(); row <= range.bottom(); ++row)
            if (!seen.contains(row)) {
                seen.insert(row);
                out << model->recordOfRow(row);
            }
    return out;
}

void SelectRecords(QTableView *view, const TListModel *model, const QList<int> &records)
{
    QItemSelectionModel *sm = view->selectionModel();
    // Each record still in the model is selected as a whole row and made current, so the last one
    // found ends up current. A record with no row (-1) is skipped.
    sm->clearSelection();
    for (int record : records) {
        const int row = model->rowOfRecord(record);
        if (row >= 0)
            sm->setCurrentIndex(model->index(row, 0), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
}
