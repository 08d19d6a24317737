#pragma once
#include "ListModel.h"

#include <QAbstractItemModel>

// The rows of a tree list window (its qry_List), all held, shown as a tree by parent field and key
// field. A row whose parent is missing, is itself, or closes a cycle is shown at the top level, so
// bad parent data never hides a row or loops.
class TTreeModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    explicit TTreeModel(QObject *parent = nullptr);

    void setColumns(const QList<TListColumn> &columns);
    const QList<TListColumn> &columns() const { return m_cols.columns(); }
    int columnIndex(const QString &name) const { return m_cols.columnIndex(name); }
    void setStopColumnName(const QString &name);
    void setTreeFields(const QString &keyField, const QString &parentField);

    void setResult(DbResult &&result);
    void close();
    bool isOpen() const { return m_open; }
    const DbResult &result() const { return m_result; }
    int recordCount() const { return m_result.size(); }

    int recordOf(const QModelIndex &index) const; // -1 for an invalid index
    QModelIndex indexOfRecord(int record, int column = 0) const;
    int parentRecord(int record) const;            // -1 at the top level
    QString text(int record, const QString &field) const;
    int findRecord(const QString &field, const QVariant &value) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    bool hasChildren(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void unsort();

private:
    void build();
    void orderChildren(int column, Qt::SortOrder order, bool natural);
    const QVector<int> &childrenOf(int record) const { return record < 0 ? m_roots : m_children[record]; }

    TColumnMap m_cols;
    QString m_keyField = QStringLiteral("autoid");
    QString m_parentField = QStringLiteral("pid");
    DbResult m_result;
    QVector<int> m_parent;            // record -> parent record, -1 at the top
    QVector<QVector<int>> m_children; // record -> child records in display order
    QVector<int> m_roots;
    QVector<int> m_pos;               // record -> position among its siblings
    bool m_open = false;
};
