/*
 * Shows a flat DbResult as a tree. build() links each row to the first row whose trimmed key
 * equals its parent value, cuts self-links and cycles, and fills the root and child lists.
 * orderChildren sorts every sibling list and records each record's place in m_pos. Each index
 * carries its record number as internal id, so parent() and indexOfRecord find positions through
 * m_parent and m_pos. setResult and close rebuild inside a model reset, and sort reorders inside a
 * layout change that remaps persistent indexes.
 */
#include "TreeModel.h"

#include "GridStorage.h"

#include <QHash>
#include <algorithm>
#include <vector>

TTreeModel::TTreeModel(QObject *parent)
    : QAbstractItemModel(parent)
{
}

void TTreeModel::setColumns(const QList<TListColumn> &columns)
{
    beginResetModel();
    m_cols.setColumns(columns);
    m_cols.map(m_result);
    endResetModel();
}

void TTreeModel::setStopColumnName(const QString &name)
{
    m_cols.setStopColumnName(name);
    m_cols.map(m_result);
}

void TTreeModel::setTreeFields(const QString &keyField, const QString &parentField)
{
    m_keyField = keyField;
    m_parentField = parentField;
}

void TTreeModel::setResult(DbResult &&result)
{
    beginResetModel();
    m_result = std::move(result);
    m_open = true;
    m_cols.map(m_result);
    build();
    endResetModel();
}

void TTreeModel::close()
{
    beginResetModel();
    m_result = DbResult();
    m_open = false;
    m_cols.map(m_result);
    build();
    endResetModel();
}

void TTreeModel::build()
{
    const int n = m_result.size();
    // Every array is sized to the row count, and every row starts at the top level.
    m_parent.fill(-1, n);
    m_children = QVector<QVector<int>>(n);
    m_roots.clear();
    m_pos.fill(0, n);
    const int keyCol = m_result.column(m_keyField);
    const int parentCol = m_result.column(m_parentField);
    // When either field is missing from the result, all rows stay at the top level in record
    // order.
    if (keyCol >= 0 && parentCol >= 0) {
        QHash<QString, int> byKey;
        byKey.reserve(n);
        for (int r = 0; r < n; ++r) {
            const QString key = m_result.rows.value(r, keyCol).toString().trimmed();
            // With duplicate keys the first row wins: keys "5" on rows 2 and 7 give byKey["5"] =
            // 2, so children naming "5" hang under row 2.
            if (!byKey.contains(key))
                byKey.insert(key, r);
        }
        for (int r = 0; r < n; ++r) {
            const int p = byKey.value(m_result.rows.value(r, parentCol).toString().trimmed(), -1);
            // An unknown parent value gives -1, and a row naming itself is made top-level.
            m_parent[r] = p == r ? -1 : p;
        }
        // Cut every cycle once: walk up from each row; meeting a row of the same walk again means
        // a cycle, and that row becomes a top-level row.
        std::vector<char> state(size_t(n), 0); // 0 unseen, 1 on the current walk, 2 done
        QVector<int> path;
        for (int r = 0; r < n; ++r) {
            path.clear();
            int j = r;
            // The walk stops at the top (-1) or at any row already seen. With parents 0→1, 1→2,
            // 2→0, the walk from 0 marks 0, 1 and 2, then meets 0 again, so row 0 becomes a root,
            // 2 its child and 1 the child of 2.
            while (j >= 0 && state[j] == 0) {
                state[j] = 1;
                path << j;
                j = m_parent[j];
            }
            // State 2 means the walk ran into a finished, cycle-free chain, so nothing is cut.
            if (j >= 0 && state[j] == 1)
                m_parent[j] = -1;
            for (int k : std::as_const(path))
                state[k] = 2;
        }
    }
    for (int r = 0; r < n; ++r)
        (m_parent[r] < 0 ? m_roots : m_children[m_parent[r]]) << r;
    orderChildren(-1, Qt::AscendingOrder, true);
}

void TTreeModel::orderChildren(int column, Qt::SortOrder order, bool natural)
{
    const int rc = m_cols.resultColumn(column);
    // Sort keys are computed once for the sort column, or for none when the order is natural.
    const DbRows::SortKeys keys = m_result.rows.sortKeys(natural ? -1 : rc);
    auto arrange = [&](QVector<int> &list) {
        // Natural order, or a view column with no result column, means record order. stable_sort
        // keeps record order among equal keys in both directions, since descending only swaps the
        // arguments.
        if (natural || rc < 0)
            std::sort(list.begin(), list.end());
        else
            std::stable_sort(list.begin(), list.end(), [&](int l, int r) {
                return order == Qt::AscendingOrder ? keys.less(l, r) : keys.less(r, l);
            });
        // m_pos must follow every reorder, because index() and indexOfRecord give rows from it.
        for (int i = 0; i < list.size(); ++i)
            m_pos[list[i]] = i;
    };
    arrange(m_roots);
    for (QVector<int> &c : m_children)
        arrange(c);
}

int TTreeModel::recordOf(const QModelIndex &index) const
{
    return index.isValid() ? int(index.internalId()) : -1;
}

QModelIndex TTreeModel::indexOfRecord(int record, int column) const
{
    if (record < 0 || record >= m_result.size())
        return QModelIndex();
    return createIndex(m_pos[record], column, quintptr(record));
}

int TTreeModel::parentRecord(int record) const
{
    return record >= 0 && record < m_parent.size() ? m_parent[record] : -1;
}

QString TTreeModel::text(int record, const QString &field) const
{
    return m_result.text(record, field); // "" outside the rows
}

int TTreeModel::findRecord(const QString &field, const QVariant &value) const
{
    return m_result.findRow(field, value);
}

QModelIndex TTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column < 0 || column >= m_cols.size())
        return QModelIndex();
    // An invalid parent gives record -1, which childrenOf maps to the roots.
    const QVector<int> &list = childrenOf(recordOf(parent));
    if (row < 0 || row >= list.size())
        return QModelIndex();
    return createIndex(row, column, quintptr(list[row]));
}

QModelIndex TTreeModel::parent(const QModelIndex &child) const
{
    const int p = parentRecord(recordOf(child));
    return p < 0 ? QModelIndex() : indexOfRecord(p);
}

int TTreeModel::rowCount(const QModelIndex &parent) const
{
    // As Qt's tree convention expects, only column 0 of a row has children.
    if (parent.isValid() && parent.column() != 0)
        return 0;
    return childrenOf(recordOf(parent)).size();
}

int TTreeModel::columnCount(const QModelIndex &) const
{
    return m_cols.size();
}

bool TTreeModel::hasChildren(const QModelIndex &parent) const
{
    return rowCount(parent) > 0;
}

QVariant TTreeModel::data(const QModelIndex &index, int role) const
{
    const int record = recordOf(index);
    if (record < 0 || index.column() >= m_cols.size())
        return QVariant();
    return m_cols.cell(m_result, record, index.column(), role);
}

QVariant TTreeModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        const QVariant h = m_cols.header(section, role);
        if (h.isValid())
            return h;
    }
    return QAbstractItemModel::headerData(section, orientation, role);
}

Qt::ItemFlags TTreeModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void TTreeModel::sort(int column, Qt::SortOrder order)
{
    emit layoutAboutToBeChanged();
    // Persistent indexes keep their record ids; only their rows change, and they are recomputed
    // from the new m_pos.
    const QModelIndexList before = persistentIndexList();
    orderChildren(column, order, column < 0);
    QModelIndexList after;
    for (const QModelIndex &i : before)
        after << indexOfRecord(recordOf(i), i.column());
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void TTreeModel::unsort()
{
    // Column -1 restores record order at every level.
    sort(-1);
}
