#pragma once
#include "BaseForm.h"
#include "DM.h"
#include "ListExport.h"

#include <QHash>
#include <QVariant>
#include <functional>

class QAction;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TReportCommands;

// What the flat list window (Tfm_BaseSingle) and the tree list window (Tfm_BaseTreeList) have in
// common: the fields descendants set, the virtual operations, the tool bar with its commands and
// rights, the search panel, the stopped-record switch kept in Config.ini, the pick modes, and the
// window list. The two bases add the grid or the tree and their own delete.
//
// A list is an MDI child named FormCode + "child" when the main window opens it, or a modal picker
// named FormCode (OpenPicker; the reference boxes run it through the prompter); the ShowStop key and the layout file follow that name.
class TBaseListCore : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit TBaseListCore(QWidget *parent = nullptr);
    ~TBaseListCore() override;

    QString RightCode;    // 4-digit module code; commands append their operation code
    QString ReportCode;
    QString ModuleName;   // caption of the module
    QString FormCode;     // "fm_Dictionary"; also the window's name as a picker
    QString TableName;    // table the delete command removes rows from
    QString KeyFieldName = QStringLiteral("autoid");
    QString FilterText;   // WHERE tail built by the last LoadList, '?' placeholders...
    QVariantList FilterArgs; // ...bound to these values
    int SelectMode = 0;   // 0 manage, 1 pick among active records, 2 pick among all
    // The code, name and initials columns that the search box looks in (the user list has its own).
    QStringList SearchColumns = {QStringLiteral("A.CODE"), QStringLiteral("A.NAME"), QStringLiteral("A.PY")};

    // Virtual operations, in slot order.
    virtual void LoadList();
    virtual void ShowEditForm(int Mode, qint64 ID, const QString &CallerName); // ID -1 for a new record
    virtual bool CheckBeforeDelete();
    virtual void DefineReportVariables();
    virtual void SetReportVariables();

    // The listed rows (qry_List) as openers, pickers and edit dialogs see them. A record is a row
    // of the last query result.
    virtual bool listOpen() const = 0;
    virtual const DbResult &listResult() const = 0;
    int listCount() const { return listOpen() ? listResult().size() : 0; }
    virtual int currentRecord() const = 0;                // -1 when there is none
    virtual bool setCurrentRecord(int record) = 0;
    QString currentText(const QString &field) const;      // trimmed; "" without a current row
    qint64 currentID() const;                             // the current row's AutoID; -1 without one
    int lastRecord() const { return listCount() - 1; }
    bool locate(const QString &field, const QVariant &value); // current row by value; false if absent

    // Pick mode: prepares the window as a modal picker and shows it without waiting; the
    // reference boxes run it through the prompter, and a chosen row ends it with OK.
    void OpenPicker();
    // The select command would close the window with a pick: a pick mode and rows to pick from.
    bool canSelect() const;

    // The search box and the switch, for the window's own filter.
    int searchItem() const;
    QString searchText() const;
    bool showStopped() const;
    QString showStopKey() const { return objectName(); }

    // The tool bar that descendants extend (the dictionary puts its category panel first).
    QHBoxLayout *toolBarLayout() const { return m_toolBarLayout; }

    QWidget *ToolBar1;
    QToolButton *btn_Add;
    QToolButton *btn_Edit;
    QToolButton *btn_Delete;
    QToolButton *btn_View;
    QToolButton *btn_Query;
    QToolButton *btn_Show;
    QToolButton *btn_Select;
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
    QAction *act_View;
    QAction *act_Query;
    QAction *act_Refresh;
    QAction *act_Unsort;
    QAction *act_Select;
    QAction *act_Exit;
    QWidget *pnl_Query;
    QLabel *lbl_Query;
    QComboBox *cmb_Query;
    QLineEdit *edt_Value;
    QCheckBox *chk_ShowStop;
    QLabel *Label1;

public slots:
    void act_AddExecute();
    virtual void act_EditExecute();
    virtual void act_DelExecute() = 0;
    void act_ViewExecute();
    void act_QueryExecute();
    void act_RefreshExecute();
    virtual void act_UnsortExecute() = 0;
    void act_SelectExecute();
    void act_ExitExecute();
    void edt_ValueKeyPress();
    void edt_ValuePropertiesButtonClick();
    void chk_ShowStopClick();
    void btn_PrintClick();
    virtual void btn_ExportClick() = 0;
    void btn_DesignClick();
    void btn_UpClick();
    void btn_DownClick();

protected:
    void FormShow() override;        // steps shared by both bases; the bases add layout and load
    void FormClose(QCloseEvent *event) override;
    void done(int r) override;       // a picker's OK or cancel closes like the close box
    bool FormKeyDown(QKeyEvent *event) override;

    // The filter of the list: extra conditions, the search of cmb_Query's item, the stop clause.
    void BuildFilter(const QString &extra, const QVariantList &extraArgs, const QString &stopClause,
                     bool allColumns = false);
    // Runs head + " WHERE 1=1 " + FilterText + tail; shows "对不起,读取数据表失败" on failure.
    bool OpenList(const QString &selectHead, const QString &orderBy);
    virtual void setListResult(DbResult &&result) = 0;
    virtual void closeList() = 0;

    // Edit dialogs: inside the main window (the MDI area of this list) when the list is an MDI
    // child, modal otherwise.
    void ShowEditDialog(Tfm_BaseForm *dialog);
    // The grid or tree's double click in manage mode, through the window's own commands.
    void manageDoubleClick();

    virtual void saveWindowState(); // the switch; the bases add the layout
    // A button this window does not offer (the dictionary has no view button): never shown.
    void removeFromToolBar(QToolButton *button);
    void addHeaderMenu(QHeaderView *header, const std::function<void()> &changed);
    bool checkDataForCommand(const QString &right); // right, open, rows; messages as the lists show them
    // The band "报表字段" over qry_List: "field=caption" entries in the window's order, with the
    // fields that hold numbers, dates and checks (see TReportCommands::Formats).
    void setReportFields(const QStringList &entries, const QHash<QString, int> &numbers = {},
                         const QStringList &dates = {}, const QStringList &checks = {});

    QVBoxLayout *m_mainLayout;
    QHBoxLayout *m_toolBarLayout;
    bool DeleteOK = false;
    QString DeleteError;

private:
    QToolButton *makeButton(const QString &name, const QString &caption);
    QAction *makeAction(const QString &name, const QString &caption, void (TBaseListCore::*slot)());
    void setButtonVisible(QToolButton *button, bool visible);
    bool m_stateSaved = false;
    QList<QToolButton *> m_removed;
};
