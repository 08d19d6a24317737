#pragma once
#include <QHash>
#include <QMainWindow>
#include <functional>

class QAction;
class QLabel;
class QMdiArea;
class QMdiSubWindow;
class QMenu;

// The main window: an MDI frame whose menus open the record windows (through the window registry),
// gate their commands by the user's rights, keep the window list and ask before the program ends.
class Tfm_Main : public QMainWindow
{
    Q_OBJECT
public:
    explicit Tfm_Main(QWidget *parent = nullptr);
    ~Tfm_Main() override;

    QMdiArea *mdiArea;
    QWidget *pnl_Main;
    QMenu *barlst_Window;
    QList<QLabel *> StatusPanels; // 0 developer, 1 database, 2 version, 3 operator, 4 company

    QAction *act_CurWindow, *act_CloseAll, *act_MinimizeAll, *act_ShowMain;
    QAction *act_Exit;

    // The right code of each gated action, from the command table.
    static QList<QPair<QString, QString>> GatedActions(); // (action objectName, right code)

    // Opens or brings forward the MDI child of a form ("fm_Dept" gives the child fm_Deptchild).
    QWidget *ShowMDIChild(const QString &FormName);
    static bool DeleteFolder(const QString &Path);
    // The exit question; on Yes the Record folder goes. True when the program may end.
    bool ConfirmExit();

    // Carries out the command of the table named by its action ("act_Dept"): a gated command first
    // checks its right, whatever path reached it, and without it tells asker (this window when null).
    void runCommand(const QString &action, QWidget *asker = nullptr);

public slots:
    void act_BackExecute();
    void act_RestoreExecute();
    void act_CurWindowExecute();
    void act_CloseAllExecute();
    void act_MinimizeAllExecute();
    void act_ShowMainExecute();
    void act_ExitExecute();
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QAction *makeAction(const char *name, const QString &caption, void (Tfm_Main::*slot)());
    bool allowed(const QString &rightCode, QWidget *asker);
    void openBill(const QString &formName);
    void showModal(const QString &formName);
    void loadRights();
    void barlst_WindowGetData();
    static bool isNavigate(const QWidget *w);
    // The MDI children proper: the windows ShowMDIChild opened, not the dialogs and bill windows
    // placed inside the main window.
    QList<QMdiSubWindow *> mdiChildren() const;
    QMdiSubWindow *activeMdiChild() const;

    bool m_shown = false;
    bool m_exitConfirmed = false;
};

extern Tfm_Main *fm_Main;
