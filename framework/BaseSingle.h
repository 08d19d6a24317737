#pragma once
#include "BaseListCore.h"
#include "GridPanel.h"

class QTableView;

// The base of the flat list windows (employees, products, partners, dictionary, users): one grid
// of all rows of the window's query, multi-row delete, and a column layout that is saved when the
// user changed it.
class Tfm_BaseSingle : public TBaseListCore
{
    Q_OBJECT
public:
    explicit Tfm_BaseSingle(QWidget *parent = nullptr);

    TGridPanel *grid() const { return m_grid; }
    TListModel *qry_List;
    QTableView *gd_List;

    bool listOpen() const override { return qry_List->isOpen(); }
    const DbResult &listResult() const override { return qry_List->result(); }
    int currentRecord() const override;
    bool setCurrentRecord(int record) override;

    // Moves the focused row without touching the selection.
    bool focusRecord(int record);
    // Records of the selected rows in selection order.
    QList<int> selectedRecords() const;
    void selectRecords(const QList<int> &records); // also makes the last one current
    void setMultiSelect(bool on);
    bool multiSelect() const;
    bool layoutChanged() const { return m_grid->layout()->changed(); }

    // The grid's columns; their names ("gd_Listcode") are the names in the layout file, and the
    // column named gd_Liststop draws stopped records red.
    void setColumns(const QList<TListColumn> &columns);

public slots:
    void act_DelExecute() override;
    void act_UnsortExecute() override;
    void gd_ListCellDblClick();
    void btn_ExportClick() override;

protected:
    void FormShow() override;
    void saveWindowState() override;
    bool FormKeyDown(QKeyEvent *event) override;
    void setListResult(DbResult &&result) override;
    void closeList() override;

    // Reopens the list for LoadList with multi-selection off around the reload.
    bool ReopenList(const QString &selectHead, const QString &orderBy);

private:
    TGridPanel *m_grid;
};
