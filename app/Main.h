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
// gate thirteen commands by the user's rights, keep the window list and ask before the program ends.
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

    QAction *act_LSGL, *act_LSDJCX, *act_LSMXCX;
    QAction *act_Company, *act_Dept, *act_Emp, *act_Dic, *act_ProductClass, *act_Product, *act_UnitClass, *act_Unit;
    QAction *act_User, *act_ChangePWD, *act_SysSet, *act_Back, *act_Restore;
    QAction *act_Help, *act_About;
    QAction *act_CurWindow, *act_CloseAll, *act_MinimizeAll, *act_ShowMain;
    QAction *act_Exit;

    // The right code of each gated action.
    static const QList<QPair<QString, QString>> &GatedActions(); // (action objectName, right code)

    // Opens or brings forward the MDI child of a form ("fm_Dept" gives the child fm_Deptchild).
    QWidget *ShowMDIChild(const QString &FormName);
    static bool DeleteFolder(const QString &Path);
    // The exit question; on Yes the Record folder goes. True when the program may end.
    bool ConfirmExit();

public slots:
    void act_LSGLExecute();
    void act_LSDJCXExecute();
    void act_LSMXCXExecute();
    void act_CompanyExecute();
    void act_DeptExecute();
    void act_EmpExecute();
    void act_DicExecute();
    void act_ProductClassExecute();
    void act_ProductExecute();
    void act_UnitClassExecute();
    void act_UnitExecute();
    void act_UserExecute();
    void act_ChangePWDExecute();
    void act_SysSetExecute();
    void act_BackExecute();
    void act_RestoreExecute();
    void act_AboutExecute();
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
    void openMdiList(const QString &formName, const QString &rightCode);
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
