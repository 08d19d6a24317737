#pragma once
#include "BaseForm.h"
#include "BillQuery.h"
#include "GridPanel.h"

#include <QHash>

class QAction;
class QDateEdit;
class QGridLayout;
class QLineEdit;
class QMenu;
class QTableView;
class QToolButton;
class QVBoxLayout;
class TGridFooter;
class TReportCommands;

// The base of the bill query windows: the result grid with its footer, the tool bar with add, edit,
// delete, query, view, refresh, unsort and exit, the delete of whole bills, the saved column
// layout and the window-list entry. A descendant fills Panel1 with its filters, builds its SQL
// in LoadList and opens a bill in ShowEditForm.
class Tfm_BaseOperate : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_BaseOperate(QWidget *parent = nullptr);
    ~Tfm_BaseOperate() override;

    QString RightCode;    // "0505", "0506"
    QString ReportCode;
    QString ModuleName;
    QString FormCode;     // "fm_LSDJCX"
    QString TableName;    // "tRKMaster"
    QString KeyFieldName = QStringLiteral("autoid");
    QString FilterText;   // WHERE tail of the last LoadList, '?' placeholders...
    QVariantList FilterArgs; // ...bound to these values

    virtual void LoadList();
    virtual void ShowEditForm(int Mode, qint64 ID); // ID -1 for a new bill
    virtual bool CheckBeforeDelete();
    virtual void DefineReportVariables();
    virtual void SetReportVariables();

    TGridPanel *grid() const { return m_grid; }
    TListModel *qry_List;
    QTableView *gd_List;
    TGridFooter *gd_ListFooter;
    QWidget *Panel1;
    QWidget *ToolBar1;
    QToolButton *btn_Add;
    QToolButton *btn_Edit;
    QToolButton *btn_Delete;
    QToolButton *btn_Query;
    QToolButton *btn_View;
    QToolButton *btn_Show;
    QToolButton *btn_Exit;
    QMenu *pop_Show;
    QAction *btn_Refresh;
    QAction *btn_Unsort;
    QToolButton *btn_Report; // a click prints; its menu pop_Print holds the report commands
    QMenu *pop_Print;        // btn_Print, btn_Export, btn_Design, btn_Up, btn_Down
    QAction *btn_Export;     // in pop_Print: the list's export
    TReportCommands *rmrpt_List; // the report commands over qry_List, alias "报表字段"
    QAction *act_Add;
    QAction *act_Edit;
    QAction *act_Del;
    QAction *act_Query;
    QAction *act_View;
    QAction *act_Refresh;
    QAction *act_Unsort;
    QAction *act_Exit;

    int currentRecord() const;        // -1 without a current row
    bool setCurrentRecord(int record);
    QList<int> selectedRecords() const; // in selection order
    void selectRecords(const QList<int> &records);
    void setMultiSelect(bool on);     // off also clears the selection
    bool multiSelect() const;
    bool layoutChanged() const { return m_grid->layout()->changed(); }

public slots:
    void act_AddExecute();
    void act_EditExecute();
    void act_DelExecute();
    void act_QueryExecute();
    void act_ViewExecute();
    void act_RefreshExecute();
    void act_UnsortExecute();
    void act_ExitExecute();
    void gd_ListCellDblClick();
    void btn_PrintClick();
    void btn_ExportClick();
    void btn_DesignClick();
    void btn_UpClick();
    void btn_DownClick();

protected:
    bool FormKeyDown(QKeyEvent *event) override; // filter boxes keep Enter for a reload
    void FormShow() override;
    void FormClose(QCloseEvent *event) override;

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
    // Opens a bill in the bill window, with the bill module's right of the mode.
    void OpenBill(int Mode, qint64 ID);
    // The shared reload of both windows: the filter tail, then the query.
    bool LoadWith(const BillQuery::HeaderFilter &Header, const BillQuery::LineFilter *Lines, const QString &head,
                  const QString &tail);
    // Opens the list: head + " WHERE 1=1 " + FilterText + tail, multi-selection off meanwhile.
    bool ReopenList(const QString &head, const QString &tail);
    virtual void listReloaded() {} // after every open or sort (cell merging of the line query)
    // The band "报表字段" over qry_List: "field=caption" entries in the window's order.
    void setReportFields(const QStringList &entries, const QHash<QString, int> &numbers, const QStringList &dates);

    QVBoxLayout *m_mainLayout;

private:
    QToolButton *makeButton(const QString &name, const QString &caption);
    QAction *makeAction(const QString &name, const QString &caption, void (Tfm_BaseOperate::*slot)());
    bool commandRow(); // edit and view: an open list with rows
    void backToBookmark();

    TGridPanel *m_grid;
    bool DeleteOK = false;
    QString DeleteError;
    int SavedBookmark = -1;
    QGridLayout *m_filterGrid = nullptr;
    int m_filterCount = 0;
};
