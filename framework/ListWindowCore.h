#pragma once
#include "BaseForm.h"
#include "DM.h"
#include "Records.h"

#include <QHash>
#include <QVariant>

class QAction;
class QHBoxLayout;
class QMenu;
class QToolButton;
class QVBoxLayout;
class TReportCommands;

// What every list window has, the flat and tree lists and the bill queries alike: the module's
// codes, the virtual operations, the tool bar with its commands and the print button's report
// commands over the listed rows, the current row, and the window-list entry of an MDI child.
// The bases lay the tool bar out in their own order and add the grid or tree, the delete and
// the export.
class TListWindowCore : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit TListWindowCore(QWidget *parent = nullptr);
    ~TListWindowCore() override;

    QString RightCode;    // 4-digit module code; commands append their operation code
    QString ReportCode;
    QString ModuleName;   // caption of the module
    QString FormCode;     // "fm_Dictionary", "fm_LSDJCX"; a list's name as a picker
    QString TableName;    // table the delete command removes rows from
    QString KeyFieldName = QStringLiteral("autoid");
    QString FilterText;   // WHERE tail built by the last LoadList, '?' placeholders...
    QVariantList FilterArgs; // ...bound to these values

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

    // The tool bar that descendants extend (the dictionary puts its category panel first).
    QHBoxLayout *toolBarLayout() const { return m_toolBarLayout; }

    QWidget *ToolBar1;
    QToolButton *btn_Add;
    QToolButton *btn_Edit;
    QToolButton *btn_Delete;
    QToolButton *btn_View;
    QToolButton *btn_Query;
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
    QAction *act_View;
    QAction *act_Query;
    QAction *act_Refresh;
    QAction *act_Unsort;
    QAction *act_Exit;

public slots:
    void act_AddExecute();
    virtual void act_EditExecute();
    virtual void act_DelExecute() = 0;
    void act_ViewExecute();
    virtual void act_QueryExecute();
    void act_RefreshExecute();
    virtual void act_UnsortExecute() = 0;
    void act_ExitExecute();
    void btn_PrintClick();
    virtual void btn_ExportClick() = 0;
    void btn_DesignClick();
    void btn_UpClick();
    void btn_DownClick();

protected:
    void FormShow() override; // the window-list entry; the bases add layout and load

    // The right a command of this window needs (RightCode + operation); empty where the window
    // that the command opens checks its own (the bill queries open the bill window).
    virtual QString commandRight(const QString &operation) const;
    // The right, an open list and rows, with the messages the lists show.
    bool checkDataForCommand(const QString &right);
    // The band "报表字段" over qry_List: "field=caption" entries in the window's order, with the
    // fields that hold numbers, dates and checks (see TReportCommands::Formats).
    void setReportFields(const QStringList &entries, const QHash<QString, int> &numbers = {},
                         const QStringList &dates = {}, const QStringList &checks = {});
    // A list of records: its right and caption, and from the record's description its key, table
    // and print band; the title is the caption, the key column "autoid".
    void describeModule(const Records::RecordType &record, const QString &rightCode, const QString &moduleName);

    // Lays the tool bar's buttons out in this order; a null entry stands for a separator.
    void layOutToolBar(const QList<QWidget *> &items);
    QToolButton *makeButton(const QString &name, const QString &caption, QAction *command = nullptr);

    QVBoxLayout *m_mainLayout;
    QHBoxLayout *m_toolBarLayout;
    bool DeleteOK = false;
    QString DeleteError;

private:
    QAction *makeAction(const QString &name, const QString &caption, void (TListWindowCore::*slot)());
};
