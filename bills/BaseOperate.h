#pragma once
#include "BillQuery.h"
#include "GridPanel.h"
#include "ListWindowCore.h"

class QDateEdit;
class QGridLayout;
class QLineEdit;
class QTableView;
class TGridFooter;

// The base of the bill query windows on the list-window core: the result grid with its footer,
// the tool bar with add, edit, delete, query, view, refresh, unsort and exit, the delete of whole
// bills, the saved column layout, and the bill header's filters of both queries (the period and
// the text boxes with their pickers). A descendant adds its own filters and columns and builds
// its SQL in LoadList; a bill opens in the bill window.
class Tfm_BaseOperate : public TListWindowCore
{
    Q_OBJECT
public:
    explicit Tfm_BaseOperate(QWidget *parent = nullptr);

    // Opens the bill in the bill window, with the bill module's right of the mode.
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;

    TGridPanel *grid() const { return m_grid; }
    TListModel *qry_List;
    QTableView *gd_List;
    TGridFooter *gd_ListFooter;
    QWidget *Panel1;

    // The bill header's filters, in both queries.
    QDateEdit *dt_Begin;
    QDateEdit *dt_End;
    QLineEdit *edt_BillNo;
    QLineEdit *edt_Handler;
    QLineEdit *edt_CusName;
    QLineEdit *edt_ConName;
    QLineEdit *edt_Phone;
    QLineEdit *edt_Address;
    QLineEdit *edt_fkfs;
    QLineEdit *edt_Memo;
    BillQuery::HeaderFilter headerFilter() const;

    bool listOpen() const override { return qry_List->isOpen(); }
    const DbResult &listResult() const override { return qry_List->result(); }
    int currentRecord() const override; // -1 without a current row
    bool setCurrentRecord(int record) override;
    QList<int> selectedRecords() const; // in selection order
    void selectRecords(const QList<int> &records);
    void setMultiSelect(bool on);     // off also clears the selection
    bool multiSelect() const;
    bool layoutChanged() const { return m_grid->layout()->changed(); }

public slots:
    void act_DelExecute() override;
    void act_QueryExecute() override;
    void act_UnsortExecute() override;
    void gd_ListCellDblClick();
    void btn_ExportClick() override;
    void edt_HandlerPropertiesButtonClick();
    void edt_CusNamePropertiesButtonClick();
    void edt_fkfsPropertiesButtonClick();

protected:
    bool FormKeyDown(QKeyEvent *event) override; // filter boxes keep Enter for a reload
    void FormShow() override;
    void FormClose(QCloseEvent *event) override;
    QString commandRight(const QString &operation) const override; // the bill window checks its own

    // The query's module and the period's default: the last gQueryMonths months up to today.
    void setQueryModule(const QString &rightCode, const QString &moduleName, const QString &formCode);
    // The header's filter boxes; the two queries caption the handler and the memo their own way.
    void addHeaderFilters(const QString &handlerCaption, const QString &memoCaption);

    // Grid columns named "gd_List" + field; the footer counts rows under the first.
    void setColumns(const QList<TListColumn> &columns);
    void addSumSummary(const QString &field, bool quantity);
    // The filter panel: a captioned box whose Enter reloads, with a picker button when asked for,
    // and the period's date boxes (a blank box sets no bound).
    QLineEdit *addFilterBox(const QString &caption, const QString &name, QAction **pickerButton = nullptr);
    QDateEdit *addDateBox(const QString &caption, const QString &name);
    static QString dateText(const QDateEdit *box); // "" when blank
    // A filter picker over all records, stopped ones included; a pick fills the box and reloads.
    void PickInto(QLineEdit *box, const QString &formName, const QString &filter);
    // The shared reload of both windows: the filter tail, then the query.
    bool LoadWith(const BillQuery::HeaderFilter &Header, const BillQuery::LineFilter *Lines, const QString &head,
                  const QString &tail);
    // Opens the list: the head filtered by FilterText, then the tail, multi-selection off meanwhile.
    bool ReopenList(const QString &head, const QString &tail);
    virtual void listReloaded() {} // after every open or sort (cell merging of the line query)

private:
    void backToBookmark();

    TGridPanel *m_grid;
    int SavedBookmark = -1;
    QGridLayout *m_filterGrid = nullptr;
    int m_filterCount = 0;
};
