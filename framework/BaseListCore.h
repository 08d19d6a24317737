#pragma once
#include "ListExport.h"
#include "ListWindowCore.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QHeaderView;
class QLabel;
class QLineEdit;
class TBaseEditCore;

// What the flat list window (Tfm_BaseSingle) and the tree list window (Tfm_BaseTreeList) add to
// the list-window core: the search panel, the stopped-record switch kept in Config.ini, the pick
// modes and the rights of each command. The two bases add the grid or the tree and their own delete.
//
// A list is an MDI child named FormCode + "child" when the main window opens it, or a modal picker
// named FormCode (OpenPicker; the reference boxes run it through the prompter); the ShowStop key and the layout file follow that name.
class TBaseListCore : public TListWindowCore
{
    Q_OBJECT
public:
    explicit TBaseListCore(QWidget *parent = nullptr);

    int SelectMode = 0;   // 0 manage, 1 pick among active records, 2 pick among all
    // The code, name and initials columns that the search box looks in (the user list has its own).
    QStringList SearchColumns = {QStringLiteral("A.CODE"), QStringLiteral("A.NAME"), QStringLiteral("A.PY")};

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

    QToolButton *btn_Select;
    QAction *act_Select;
    QWidget *pnl_Query;
    QLabel *lbl_Query;
    QComboBox *cmb_Query;
    QLineEdit *edt_Value;
    QCheckBox *chk_ShowStop;
    QLabel *Label1;

public slots:
    void act_SelectExecute();
    void edt_ValueKeyPress();
    void edt_ValuePropertiesButtonClick();
    void chk_ShowStopClick();

protected:
    void FormShow() override;        // steps shared by both bases; the bases add layout and load
    void FormClose(QCloseEvent *event) override;
    void done(int r) override;       // a picker's OK or cancel closes like the close box
    bool FormKeyDown(QKeyEvent *event) override;

    // The filter of the list: extra conditions, the search of cmb_Query's item, the stop clause.
    void BuildFilter(const QString &extra, const QVariantList &extraArgs, const QString &stopClause,
                     bool allColumns = false);
    // Runs the head filtered by FilterText in the given order; shows "对不起,读取数据表失败" on failure.
    bool OpenList(const QString &selectHead, const QString &orderBy);
    virtual void setListResult(DbResult &&result) = 0;
    virtual void closeList() = 0;

    // Edit dialogs: inside the main window (the MDI area of this list) when the list is an MDI
    // child, modal otherwise.
    void ShowEditDialog(Tfm_BaseForm *dialog);
    // The same for a record's edit dialog, opened in the mode for the record from this list.
    void ShowEditDialog(TBaseEditCore *dialog, int Mode, qint64 ID, const QString &CallerName);
    // The grid or tree's double click in manage mode, through the window's own commands.
    void manageDoubleClick();

    virtual void saveWindowState(); // the switch; the bases add the layout
    // A button this window does not offer (the dictionary has no view button): never shown.
    void removeFromToolBar(QToolButton *button);
    void addHeaderMenu(QHeaderView *header, const std::function<void()> &changed);

private:
    void setButtonVisible(QToolButton *button, bool visible);
    bool m_stateSaved = false;
    QList<QToolButton *> m_removed;
};
