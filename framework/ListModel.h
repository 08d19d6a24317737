#pragma once
#include "DM.h"

#include <QAbstractTableModel>
#include <QList>
#include <QVector>

#include <functional>

// One column of a list grid or tree: the field it shows, its caption and its component name
// ("gd_Listcode"), under which the layout file knows it.
struct TListColumn
{
    // The column tables name the first few members and leave the rest at their defaults.
    TListColumn(const QString &fieldName = QString(), const QString &caption = QString(),
                const QString &name = QString(), int width = 100, bool checkBox = false,
                std::function<QString(const QVariant &)> display = {}, int alignment = 0,
                const QString &numberFormat = QString())
        : FieldName(fieldName), Caption(caption), Name(name), Width(width), CheckBox(checkBox),
          Display(std::move(display)), Alignment(alignment), NumberFormat(numberFormat)
    {
    }

    QString FieldName;
    QString Caption;
    QString Name;
    int Width = 100;
    bool CheckBox = false; // a check box, ticked when the value reads "1"
    // How a non-NULL value is shown (money with two places, a date without its time); the raw
    // text when empty. Sorting still uses the value itself.
    std::function<QString(const QVariant &)> Display;
    int Alignment = 0; // Qt::Alignment of the cells; 0 leaves the view's default
    // A column of numbers or dates: how the export writes them ("0.00", "0.##", "yyyy-mm-dd");
    // empty for a column of texts.
    QString NumberFormat;
};

// The columns of a grid or tree over a query result: which result column each shows, which column
// marks stopped records, and what a cell and a header show. Shared by the list and tree models.
class TColumnMap
{
public:
    void setColumns(const QList<TListColumn> &columns) { m_columns = columns; }
    const QList<TListColumn> &columns() const { return m_columns; }
    int size() const { return m_columns.size(); }
    int columnIndex(const QString &name) const; // by component name, case-blind; -1 if absent
    void setStopColumnName(const QString &name) { m_stopColumnName = name; }
    void map(const DbResult &result);           // after the columns or the result changed
    int resultColumn(int column) const { return column >= 0 && column < m_resultColumn.size() ? m_resultColumn[column] : -1; }

    bool isStopped(const DbResult &result, int record) const;
    QVariant cell(const DbResult &result, int record, int column, int role) const;
    QVariant header(int section, int role) const; // invalid when the section or role is not a column's

private:
    QList<TListColumn> m_columns;
    QVector<int> m_resultColumn; // result column of each grid column, -1 when the query lacks it
    QString m_stopColumnName;
    int m_stopResultColumn = -1;
};

// The rows of a list window (its qry_List): all rows of the last query, held whole, shown in a
// QTableView. Rows are addressed in two ways: the view row (after sorting) and the record, the row's
// index in the query result. A column named like the view + "stop" draws rows whose value reads "1"
// in red (stopped records).
class QTableView;
class TListModel;

// The records (query rows) of a grid's selected rows, in selection order, each once; and the reverse.
QList<int> SelectedRecords(const QTableView *view, const TListModel *model);
void SelectRecords(QTableView *view, const TListModel *model, const QList<int> &records); // last one current

class TListModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    explicit TListModel(QObject *parent = nullptr);

    void setColumns(const QList<TListColumn> &columns);
    const QList<TListColumn> &columns() const { return m_cols.columns(); }
    int columnIndex(const QString &name) const { return m_cols.columnIndex(name); }
    int resultColumn(int column) const { return m_cols.resultColumn(column); } // -1 when the query lacks it
    void setStopColumnName(const QString &name);

    void setResult(DbResult &&result); // opens
    void close();                      // empties and closes
    bool isOpen() const { return m_open; }
    const DbResult &result() const { return m_result; }
    int recordCount() const { return m_result.size(); }

    int recordOfRow(int viewRow) const;  // -1 when out of range
    int rowOfRecord(int record) const;   // -1 when out of range
    QString text(int record, const QString &field) const; // trimmed
    int findRecord(const QString &field, const QVariant &value) const; // first match, -1 none

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    void unsort(); // back to the query's own order

    static bool lessThan(const QVariant &a, const QVariant &b);

private:
    // From the query's order, arrange() puts m_order in the new order; the view rows and the
    // persistent indexes (current row, selection) follow the records.
    void reorder(const std::function<void()> &arrange);
    TColumnMap m_cols;
    DbResult m_result;
    QVector<int> m_order; // view row -> record
    QVector<int> m_rowOf; // record -> view row
    bool m_open = false;
};
