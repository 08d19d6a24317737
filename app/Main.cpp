/*
 * Main MDI window of the program. The constructor builds one menu per title in the command table,
 * and every menu item goes through runCommand, which checks the command's right and then opens a
 * list child, a modal dialog, a bill window or a handler of its own. Windows opened by
 * ShowMDIChild carry a marker property, so the window commands and the window list can tell them
 * apart from bills and dialogs placed in the same area. The window list menu is rebuilt each time
 * it opens and whenever AppWindows reports a change. Ending the program goes through ConfirmExit
 * unless m_exitConfirmed is already set.
 */
#include "Main.h"

#include "AppPaths.h"
#include "AppStart.h"
#include "AppTerminate.h"
#include "AppWindows.h"
#include "Backup.h"
#include "Commands.h"
#include "DM.h"
#include "Global.h"
#include "Icons.h"
#include "Msg.h"
#include "Rights.h"
#include "Prompt.h"
#include "UserStore.h"
#include "WindowKeys.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPointer>
#include <QStatusBar>
#include <QTimer>

// Set by the constructor and cleared by the destructor only while it still points at that window.
Tfm_Main *fm_Main = nullptr;

namespace {
const QString NavigateChild = QStringLiteral("fm_Navigatechild");
// Marker set on each subwindow that ShowMDIChild creates; mdiChildren and activeMdiChild keep only
// subwindows that carry it.
const char *const MdiChildProperty = "nvkdMdiChild";

// Shows the cover panel while a child window is created or brought forward, and always hides it again.
class CoverGuard
{
public:
    explicit CoverGuard(QWidget *panel) : m_panel(panel) { m_panel->show(); m_panel->raise(); }
    ~CoverGuard() { m_panel->hide(); }

private:
    // Not owned: the panel must outlive the guard.
    QWidget *m_panel;
};
}

Tfm_Main::Tfm_Main(QWidget *parent)
    : QMainWindow(parent)
{
    fm_Main = this;
    AppWindows::setMainWindow(this);
    setObjectName(QStringLiteral("fm_Main"));
    setWindowTitle(AppTitle);
    setWindowIcon(AppIcon());

    mdiArea = new QMdiArea(this);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(QColor(0xE8, 0xEC, 0xF2));
    // Closing a window (an edit dialog over its list) goes back to the window used before it.
    mdiArea->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    // Making a window active (a click, Ctrl+Tab) changes no window's state: the lists stay
    // maximised when a bill or an edit dialog placed over them comes forward, and they keep theirs.
    mdiArea->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    setCentralWidget(mdiArea);
    // A child of the area, hidden until a CoverGuard shows it over the subwindows.
    pnl_Main = new QWidget(mdiArea);
    pnl_Main->setObjectName(QStringLiteral("pnl_Main"));
    pnl_Main->setAutoFillBackground(true);
    pnl_Main->hide();

    act_CurWindow = makeAction("act_CurWindow", QStringLiteral("关闭当前窗口"), &Tfm_Main::act_CurWindowExecute);
    act_CloseAll = makeAction("act_CloseAll", QStringLiteral("关闭所有窗口"), &Tfm_Main::act_CloseAllExecute);
    act_MinimizeAll = makeAction("act_MinimizeAll", QStringLiteral("最小化所有窗口"), &Tfm_Main::act_MinimizeAllExecute);
    act_ShowMain = makeAction("act_ShowMain", QStringLiteral("显示导航窗口"), &Tfm_Main::act_ShowMainExecute);
    act_Exit = makeAction("act_Exit", QStringLiteral("【退出系统】"), &Tfm_Main::act_ExitExecute);

    QMenuBar *bar = menuBar();
    bar->setObjectName(QStringLiteral("dxBarManager1"));
    // Menus follow the order of Commands::menus(); a command whose menu title is not in that list
    // gets no menu item.
    for (const QString &title : Commands::menus()) {
        QMenu *m = bar->addMenu(title);
        for (const Command &c : Commands::all()) {
            if (c.menu != title)
                continue;
            auto *a = new QAction(c.caption, this);
            a->setObjectName(c.action);
            // A copy of the action name is captured, so the lambda does not refer to the loop's
            // Command.
            const QString action = c.action;
            connect(a, &QAction::triggered, this, [this, action] { runCommand(action); });
            m->addAction(a);
        }
    }
    barlst_Window = bar->addMenu(QStringLiteral("【窗口列表】"));
    barlst_Window->setObjectName(QStringLiteral("barlst_Window"));
    connect(barlst_Window, &QMenu::aboutToShow, this, &Tfm_Main::barlst_WindowGetData);
    bar->addAction(act_Exit);

    const QStringList panels = {QStringLiteral("软件开发商：Norvale 软件工作室"), QStringLiteral("当前数据库："),
                                QStringLiteral("版本：V.21.01"), QStringLiteral("操作员："), QStringLiteral("使用单位：")};
    // Parallel to panels; only the last panel gets stretch 1 and takes the remaining width.
    const QList<int> widths = {200, 160, 120, 120, 250};
    for (int i = 0; i < panels.size(); ++i) {
        auto *l = new QLabel(panels[i], this);
        l->setObjectName(QStringLiteral("StatusPanel%1").arg(i));
        l->setMinimumWidth(widths[i]);
        statusBar()->addWidget(l, i == panels.size() - 1 ? 1 : 0);
        StatusPanels << l;
    }
    statusBar()->setObjectName(QStringLiteral("StatusBar"));
    // Fills the fixed entries before the menu is first opened; aboutToShow and windowListChanged
    // rebuild it later.
    barlst_WindowGetData();
    connect(AppWindows::instance(), &AppWindows::windowListChanged, this, &Tfm_Main::barlst_WindowGetData);
}

Tfm_Main::~Tfm_Main()
{
    // The list windows that close with the main window change the window list; no slot may run on
    // a main window that is being destroyed.
    disconnect(AppWindows::instance(), nullptr, this, nullptr);
    // Globals are cleared only if they still name this window, so a newer main window is not
    // unset.
    if (fm_Main == this)
        fm_Main = nullptr;
    if (AppWindows::mainWindow() == this)
        AppWindows::setMainWindow(nullptr);
}

QAction *Tfm_Main::makeAction(const char *name, const QString &caption, void (Tfm_Main::*slot)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(QLatin1String(name));
    connect(a, &QAction::triggered, this, slot);
    return a;
}

// Rebuilt from the table on each call; a command with an empty right code is never gated and never
// disabled.
QList<QPair<QString, QString>> Tfm_Main::GatedActions()
{
    QList<QPair<QString, QString>> list;
    for (const Command &c : Commands::all())
        if (!c.right.isEmpty())
            list.append({c.action, c.right});
    return list;
}

void Tfm_Main::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // FormShow runs on the first show only, not again after the window is restored or shown again.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void Tfm_Main::FormShow()
{
    ShowMDIChild(WindowKeys::Navigate);
    StatusPanels[1]->setText(QStringLiteral("当前数据库：") + gDBName.trimmed());
    StatusPanels[3]->setText(QStringLiteral("操作员：") + gUserName.trimmed());
    StatusPanels[4]->setText(QStringLiteral("使用单位：") + gCompanyName.trimmed());
    // Administrators skip the rights lookup, so every action stays enabled.
    if (gIsAdmin)
        return;
    loadRights();
}

void Tfm_Main::loadRights()
{
    // Everything gated is disabled first, so if reading the rights fails, every gated action stays
    // off.
    for (const auto &g : GatedActions())
        findChild<QAction *>(g.first)->setEnabled(false);
    QSet<QString> held;
    if (!UserStore::HeldRights(gUserCode, &held)) {
        Msg::info(QStringLiteral("对不起，读取数据表失败!"), this);
        return;
    }
    for (const auto &g : GatedActions())
        findChild<QAction *>(g.first)->setEnabled(held.contains(g.second));
}

bool Tfm_Main::isNavigate(const QWidget *w)
{
    // The comparison ignores case: a child named "FM_NAVIGATECHILD" also counts as the navigation
    // window.
    return w && w->objectName().toUpper() == NavigateChild.toUpper();
}

QWidget *Tfm_Main::ShowMDIChild(const QString &FormName)
{
    // Example: "fm_Dept " is trimmed and gives "fm_Deptchild"; an existing child is found by an
    // exact, case-sensitive match on its trimmed object name.
    const QString childName = FormName.trimmed() + QStringLiteral("child");
    CoverGuard cover(pnl_Main);
    QMdiSubWindow *found = nullptr;
    const QList<QMdiSubWindow *> subs = mdiChildren();
    for (QMdiSubWindow *s : subs)
        if (s->widget() && s->widget()->objectName().trimmed() == childName) {
            found = s;
            break;
        }
    if (!found) {
        // Created without a parent; addSubWindow then puts it inside the area.
        QWidget *w = WindowRegistry::create(FormName, nullptr);
        if (!w)
            return nullptr; // the window is not part of this build
        w->setObjectName(childName);
        found = mdiArea->addSubWindow(w);
        found->setProperty(MdiChildProperty, true);
        // Closing the child destroys it, so the next call creates a new one.
        found->setAttribute(Qt::WA_DeleteOnClose);
        found->setWindowIcon(AppIcon());
    }
    found->showMaximized();
    found->widget()->show();
    mdiArea->setActiveSubWindow(found);
    return found->widget();
}

bool Tfm_Main::allowed(const QString &rightCode, QWidget *asker)
{
    // An empty right code means the command is not gated.
    if (rightCode.isEmpty() || HasRight(rightCode))
        return true;
    Msg::info(NoRightText, asker ? asker : this);
    return false;
}

void Tfm_Main::runCommand(const QString &action, QWidget *asker)
{
    // The commands the main window carries out itself; help has nothing to show.
    static const QHash<QString, void (Tfm_Main::*)()> own = {{QStringLiteral("act_Back"), &Tfm_Main::act_BackExecute},
                                                            {QStringLiteral("act_Restore"), &Tfm_Main::act_RestoreExecute}};
    // An unknown action returns silently, with no message.
    const Command *c = Commands::find(action);
    // Every path to a gated command checks its right, not only the menu's enabled state.
    if (!c || !allowed(c->right, asker))
        return;
    switch (c->kind) {
    case CommandKind::List:
        ShowMDIChild(c->form);
        break;
    case CommandKind::Dialog:
        showModal(c->form);
        break;
    case CommandKind::Bill:
        openBill(c->form);
        break;
    case CommandKind::Own:
        if (const auto handler = own.value(action))
            (this->*handler)();
        break;
    }
}

void Tfm_Main::showModal(const QString &formName)
{
    // The QPointer turns null if the dialog deletes itself during exec, and deleting null does
    // nothing. A widget that is not a QDialog is created and deleted without ever being shown.
    QPointer<QWidget> w = WindowRegistry::create(formName, this);
    if (!w)
        return;
    if (auto *dlg = qobject_cast<QDialog *>(w.data()))
        dlg->exec();
    delete w.data();
}

void Tfm_Main::openBill(const QString &formName)
{
    // A new bill window each time, placed inside the main window, not in the window list.
    QWidget *w = WindowRegistry::create(formName, nullptr);
    if (!w)
        return;
    w->setProperty("BillMode", 1);
    w->setProperty("BillID", qint64(-1));
    w->setAttribute(Qt::WA_DeleteOnClose);
    AppWindows::placeInArea(mdiArea, w);
}

void Tfm_Main::act_BackExecute()
{
    // A public slot, so the right is checked here as well, in case it is reached without going
    // through runCommand.
    if (!HasRight(Rights::DataBackup)) {
        Msg::info(NoRightText, this);
        return;
    }
    FileChoice choice; // the command asks its own overwrite question
    choice.Save = true;
    choice.DialogName = QStringLiteral("dlg_Save");
    choice.Folder = Backup::defaultFolder();
    choice.FileName = Backup::defaultFileName(gDBName, QDateTime::currentDateTime());
    choice.Suffix = QStringLiteral("BAK");
    choice.Filter = QStringLiteral("*.BAK");
    const QString file = Prompt::chooseFile(this, choice).trimmed();
    if (file.isEmpty())
        return;
    // The overwrite question is asked only when the chosen file already exists.
    if (QFileInfo::exists(file) && !Msg::ask(Backup::OverwriteQuestion, this))
        return;
    QString error;
    if (Backup::backupDatabase(file, &error))
        Msg::info(Backup::BackupDoneText, this);
    else
        Msg::info(Backup::BackupFailedText + QStringLiteral("\r\r") + error, this);
}

void Tfm_Main::act_RestoreExecute()
{
    if (!HasRight(Rights::DataRestore)) {
        Msg::info(NoRightText, this);
        return;
    }
    // Keep-alive and DM's Timer1 stay off while the file and the question are shown. Both are
    // turned back on only on the cancel path.
    gKeepAlive = false;
    fm_DM->Timer1->stop();
    FileChoice choice;
    choice.DialogName = QStringLiteral("dlg_Open");
    choice.Folder = Backup::defaultFolder();
    choice.Suffix = QStringLiteral("BAK");
    choice.Filter = QStringLiteral("*.BAK");
    const QString file = Prompt::chooseFile(this, choice).trimmed();
    if (file.isEmpty() || !Msg::ask(Backup::RestoreQuestion, this)) {
        // Nothing changed: the connection stays and is kept alive from now on.
        gKeepAlive = true;
        fm_DM->Timer1->start();
        return;
    }
    QString message;
    Backup::restoreDatabase(file, &message);
    Msg::info(message, this);
    // Our connection has left the database, restored or not: the program ends, without the exit
    // question and without touching the Record folder.
    RequestTerminate();
    // Set before close so that closeEvent skips ConfirmExit, which would ask again and delete the
    // Record folder.
    m_exitConfirmed = true;
    close();
}

QList<QMdiSubWindow *> Tfm_Main::mdiChildren() const
{
    QList<QMdiSubWindow *> out;
    // Oldest first, so the reverse loops in the window commands handle the newest child first.
    const QList<QMdiSubWindow *> subs = mdiArea->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *s : subs)
        if (s->property(MdiChildProperty).toBool())
            out << s;
    return out;
}

QMdiSubWindow *Tfm_Main::activeMdiChild() const
{
    // An edit dialog or bill window in front does not change which MDI child is the active one:
    // that stays the child used last.
    QMdiSubWindow *current = mdiArea->currentSubWindow();
    if (current && current->property(MdiChildProperty).toBool())
        return current;
    // The last entry is the window activated most recently, so the backward scan returns the MDI
    // child used last.
    const QList<QMdiSubWindow *> history = mdiArea->subWindowList(QMdiArea::ActivationHistoryOrder);
    for (int i = history.size() - 1; i >= 0; --i)
        if (history[i]->property(MdiChildProperty).toBool())
            return history[i];
    return nullptr;
}

void Tfm_Main::act_CurWindowExecute()
{
    QMdiSubWindow *s = activeMdiChild();
    // The navigation window is never closed by the window commands.
    if (s && !isNavigate(s->widget()))
        s->close();
}

void Tfm_Main::act_CloseAllExecute()
{
    const QList<QMdiSubWindow *> subs = mdiChildren();
    // From newest to oldest; the navigation window stays open.
    for (int i = subs.size() - 1; i >= 0; --i)
        if (!isNavigate(subs[i]->widget()))
            subs[i]->close();
}

void Tfm_Main::act_MinimizeAllExecute()
{
    const QList<QMdiSubWindow *> subs = mdiChildren();
    for (int i = subs.size() - 1; i >= 0; --i)
        if (!isNavigate(subs[i]->widget()))
            subs[i]->showMinimized(); // the area lines the icons up along its bottom
}

void Tfm_Main::act_ShowMainExecute()
{
    ShowMDIChild(WindowKeys::Navigate);
}

void Tfm_Main::barlst_WindowGetData()
{
    // clear deletes only the per-window actions the menu created itself. The fixed actions belong
    // to the main window and are added back after it.
    barlst_Window->clear();
    barlst_Window->addActions({act_CurWindow, act_CloseAll, act_MinimizeAll});
    barlst_Window->addSeparator();
    barlst_Window->addAction(act_ShowMain);
    QMdiSubWindow *active = activeMdiChild();
    const QList<QWidget *> list = AppWindows::windowList();
    for (QWidget *w : list) {
        QAction *a = barlst_Window->addAction(w->windowTitle());
        a->setCheckable(true);
        a->setChecked(active && active->widget() == w);
        // A window closed after the menu was built leaves the pointer null, and its entry then
        // does nothing.
        QPointer<QWidget> target(w);
        connect(a, &QAction::triggered, this, [this, target] {
            if (!target)
                return;
            CoverGuard cover(pnl_Main);
            // A window inside a subwindow is maximised and activated. Any other window is only
            // shown.
            if (auto *sub = qobject_cast<QMdiSubWindow *>(target->parentWidget())) {
                sub->showMaximized();
                mdiArea->setActiveSubWindow(sub);
            } else {
                target->show();
            }
        });
    }
}

bool Tfm_Main::DeleteFolder(const QString &Path)
{
    QDir dir(Path);
    // A folder that does not exist gives false without any attempt to remove it.
    return dir.exists() && dir.removeRecursively();
}

bool Tfm_Main::ConfirmExit()
{
    if (!Msg::ask(QStringLiteral("请确认是否退出系统"), this))
        return false;
    // The folder goes only after Yes, and the result of the removal is not checked.
    DeleteFolder(QDir(AppPaths::baseDir()).filePath(QStringLiteral("Record")));
    return true;
}

void Tfm_Main::act_ExitExecute()
{
    if (!ConfirmExit())
        return;
    m_exitConfirmed = true; // the close that follows asks no second time
    close();
}

void Tfm_Main::closeEvent(QCloseEvent *event)
{
    // A close from the title bar asks the exit question. Once the close is accepted, the flag
    // stays true.
    if (!m_exitConfirmed && !ConfirmExit()) {
        event->ignore();
        return;
    }
    m_exitConfirmed = true;
    event->accept();
    QMainWindow::closeEvent(event);
}
