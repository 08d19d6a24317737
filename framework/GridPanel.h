#pragma once
#include "DM.h"
#include "ListExport.h"
#include "ListModel.h"

#include <QHeaderView>
#include <QObject>
#include <functional>

class QTableView;
class QWidget;
class TGridFooter;
class TReportCommands;

// The row header of a grid whose rows show nothing, or a marker on a few: the view asks for a couple
// of hundred sections' sizes after each reload, and every blank one is as big as the first.
class TRowHeader : public QHeaderView
{
public:
    explicit TRowHeader(QWidget *parent);

protected:
    QSize sectionSizeFromContents(int logicalIndex) const override;
    void changeEvent(QEvent *event) override;

private:
    mutable QSize m_blank;
};

// The saved column layout of one grid: the file is applied when the window shows and written when
// it closes, only if the user resized, moved, hid or showed a column meanwhile. The header's menu
// hides and shows columns. The file is named after the window's runtime name and the grid's name.
class TSavedLayout : public QObject
{
    Q_OBJECT
public:
    TSavedLayout(QTableView *view, QWidget *window);

    void restore();      // applies the file when there is one
    void resetChanged(); // what the grid shows now is the layout as shown
    void save();         // writes the layout when it changed
    bool changed() const { return m_changed; }

    // Quick column customisation from the header's menu, for any view's header.
    static void installHeaderMenu(QWidget *owner, QHeaderView *header, const std::function<void()> &changed);

private:
    int visibleColumns() const;
    QTableView *m_view;
    QWidget *m_window;
    bool m_changed = false;
    int m_visibleAtShow = 0;
};

// The grid of a list window: the rows of the last query (the model), the view, its saved layout
// and, where the window has one, the footer. It keeps the current and the selected records apart
// from the view's sorting, and it is what the list's export and report commands read.
// The view and the model are children of the window, which places the view in its layout.
class TGridPanel : public QObject
{
    Q_OBJECT
public:
    explicit TGridPanel(QWidget *window);

    TListModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }
    TSavedLayout *layout() const { return m_layout; }
    // The footer under the grid, named after it ("gd_ListFooter"); the window places it.
    TGridFooter *addFooter();
    TGridFooter *footer() const;

    // The grid's columns; their names ("gd_Listcode") are the names in the layout file.
    void setColumns(const QList<TListColumn> &columns);

    int currentRecord() const;            // -1 without a current row
    bool setCurrentRecord(int record);    // selects that row alone
    bool focusRecord(int record);         // moves the focused row, the selection stays
    QList<int> selectedRecords() const;   // in selection order
    void selectRecords(const QList<int> &records); // the last one becomes current
    void setMultiSelect(bool on);
    bool multiSelect() const;

    // The id in a key column of a record; -1 for a missing record or an empty or non-numeric key.
    qint64 id(int record, const QString &field) const;

    // New rows in the header's sort order, the first one current.
    void setResult(DbResult &&result);
    void unsort();

    // The list's export: what the grid shows, the footer's summaries as a last row.
    void exportGrid(const QString &right, const QString &moduleName);
    // The report commands' data set: this grid's rows and its multi-selection switch.
    void attachReport(TReportCommands *report);

private:
    QWidget *m_window;
    TListModel *m_model;
    QTableView *m_view;
    TSavedLayout *m_layout;
};
