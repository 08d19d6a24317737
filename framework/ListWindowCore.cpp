/*
 * Base of the list windows. The constructor builds the layout, the command actions, the unplaced
 * tool-bar buttons and the print button's report commands; subclasses lay the bar out and supply
 * the list accessors. A click on a button or a Show menu entry triggers its action, and the action
 * calls the member slot, so each command has one path. Edit and view first pass
 * checkDataForCommand (right, open list, rows), then call ShowEditForm with mode 2 or 0; add needs
 * only the right and uses mode 1. The current-row helpers read through currentRecord and
 * listResult, which subclasses provide.
 */
#include "ListWindowCore.h"

#include "AppWindows.h"
#include "Global.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "Rights.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

TListWindowCore::TListWindowCore(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    // Actions are made first because makeButton connects buttons to them.
    act_Add = makeAction(QStringLiteral("act_Add"), QStringLiteral(" 添 加 "), &TListWindowCore::act_AddExecute);
    act_Edit = makeAction(QStringLiteral("act_Edit"), QStringLiteral(" 编 辑 "), &TListWindowCore::act_EditExecute);
    act_Del = makeAction(QStringLiteral("act_Del"), QStringLiteral(" 删 除 "), &TListWindowCore::act_DelExecute);
    act_View = makeAction(QStringLiteral("act_View"), QStringLiteral(" 查 看 "), &TListWindowCore::act_ViewExecute);
    act_Query = makeAction(QStringLiteral("act_Query"), QStringLiteral(" 查 询 "), &TListWindowCore::act_QueryExecute);
    act_Refresh =
        makeAction(QStringLiteral("act_Refresh"), QStringLiteral("刷新"), &TListWindowCore::act_RefreshExecute);
    act_Unsort =
        makeAction(QStringLiteral("act_Unsort"), QStringLiteral("取消排序"), &TListWindowCore::act_UnsortExecute);
    act_Exit = makeAction(QStringLiteral("act_Exit"), QStringLiteral(" 退 出 "), &TListWindowCore::act_ExitExecute);

    // ToolBar1 must exist before makeButton, which parents every button to it.
    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBarLayout = new QHBoxLayout(ToolBar1);
    m_toolBarLayout->setContentsMargins(4, 2, 4, 2);
    m_toolBarLayout->setSpacing(2);
    m_mainLayout->addWidget(ToolBar1);

    // The buttons are only created here; layOutToolBar adds them to the layout in the subclass's
    // order.
    btn_Add = makeButton(QStringLiteral("btn_Add"), QStringLiteral(" 添 加 "), act_Add);
    btn_Edit = makeButton(QStringLiteral("btn_Edit"), QStringLiteral(" 编 辑 "), act_Edit);
    btn_Delete = makeButton(QStringLiteral("btn_Delete"), QStringLiteral(" 删 除 "), act_Del);
    btn_View = makeButton(QStringLiteral("btn_View"), QStringLiteral(" 查 看 "), act_View);
    btn_Query = makeButton(QStringLiteral("btn_Query"), QStringLiteral(" 查 询 "), act_Query);
    btn_Show = makeButton(QStringLiteral("btn_Show"), QStringLiteral("显 示"));
    pop_Show = new QMenu(btn_Show);
    pop_Show->setObjectName(QStringLiteral("pop_Show"));
    // The menu entries forward to the actions, so refresh and unsort run through the same slots as
    // their shortcuts.
    btn_Refresh = pop_Show->addAction(QStringLiteral("刷新"));
    btn_Refresh->setObjectName(QStringLiteral("btn_Refresh"));
    connect(btn_Refresh, &QAction::triggered, act_Refresh, &QAction::trigger);
    btn_Unsort = pop_Show->addAction(QStringLiteral("取消排序"));
    btn_Unsort->setObjectName(QStringLiteral("btn_Unsort"));
    connect(btn_Unsort, &QAction::triggered, act_Unsort, &QAction::trigger);
    btn_Show->setMenu(pop_Show);
    // A click opens the menu at once; btn_Show has no action of its own.
    btn_Show->setPopupMode(QToolButton::InstantPopup);
    btn_Report = makeButton(QStringLiteral("btn_Report"), QStringLiteral("打 印"));
    btn_Exit = makeButton(QStringLiteral("btn_Exit"), QStringLiteral(" 退 出 "), act_Exit);

    // The module codes still hold their defaults here; describeModule can fill them later.
    rmrpt_List = new TReportCommands(this, RightCode, ModuleName, FormCode, ReportCode);
    pop_Print = rmrpt_List->addMenu(btn_Report, QStringLiteral("pop_Print"), true, "btn_PrintClick");
    btn_Export = pop_Print->findChild<QAction *>(QStringLiteral("btn_Export"));
    // These lambdas run only after construction, so the virtual calls reach the subclass's
    // overrides.
    rmrpt_List->DefineVariables = [this] { DefineReportVariables(); };
    rmrpt_List->SetVariables = [this] { SetReportVariables(); };
    rmrpt_List->DataOpen = [this] { return listOpen(); };
    rmrpt_List->DataCount = [this] { return listCount(); };
}

TListWindowCore::~TListWindowCore()
{
    // Runs for every window, including ones that FormShow never added because they were not MDI
    // children.
    AppWindows::removeFromWindowList(this);
}

QToolButton *TListWindowCore::makeButton(const QString &name, const QString &caption, QAction *command)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(52, 36);
    b->setAutoRaise(true);
    // Without a command (Show, Report) a click triggers nothing from here.
    if (command)
        connect(b, &QToolButton::clicked, command, &QAction::trigger);
    return b;
}

QAction *TListWindowCore::makeAction(const QString &name, const QString &caption, void (TListWindowCore::*slot)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    // Calling through the member pointer still dispatches virtually, so an overridden slot such as
    // act_EditExecute runs the subclass's version.
    connect(a, &QAction::triggered, this, [this, slot] { (this->*slot)(); });
    return a;
}

void TListWindowCore::layOutToolBar(const QList<QWidget *> &items)
{
    for (QWidget *item : items) {
        // A null entry becomes a sunken vertical line. The final stretch pushes all buttons to the
        // left.
        if (item) {
            m_toolBarLayout->addWidget(item);
            continue;
        }
        auto *sep = new QFrame(ToolBar1);
        sep->setFrameShape(QFrame::VLine);
        sep->setFrameShadow(QFrame::Sunken);
        m_toolBarLayout->addWidget(sep);
    }
    m_toolBarLayout->addStretch(1);
}

// ------------------------------------------------------------------------------------------------
// Virtual operations: nothing of their own; every list overrides the first ones.

void TListWindowCore::LoadList() {}

void TListWindowCore::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    Q_UNUSED(Mode);
    Q_UNUSED(ID);
    Q_UNUSED(CallerName);
}

bool TListWindowCore::CheckBeforeDelete()
{
    return false;
}

void TListWindowCore::DefineReportVariables()
{
    rmrpt_List->DefineListVariables();
}

void TListWindowCore::SetReportVariables()
{
    rmrpt_List->SetListVariables();
}

void TListWindowCore::describeModule(const Records::RecordType &record, const QString &rightCode,
                                     const QString &moduleName)
{
    RightCode = rightCode;
    // ReportCode is cleared, and the window's object name becomes FormCode, which the edit
    // commands pass as CallerName.
    ReportCode.clear();
    ModuleName = moduleName;
    FormCode = QLatin1String(record.formKey);
    TableName = QLatin1String(record.tableName);
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    const Records::PrintFields print = Records::printFields(record);
    setReportFields(print.entries, print.numbers, print.dates, print.checks);
    setWindowTitle(ModuleName);
}

void TListWindowCore::setReportFields(const QStringList &entries, const QHash<QString, int> &numbers,
                                      const QStringList &dates, const QStringList &checks)
{
    // The band reads listResult through a lambda each time, so it always sees the latest query
    // result rather than the one present now.
    rmrpt_List->setResultBand(false, QStringLiteral("报表字段"), entries,
                              [this]() -> const DbResult & { return listResult(); }, {numbers, dates, checks});
}

// ------------------------------------------------------------------------------------------------
// The current row

QString TListWindowCore::currentText(const QString &field) const
{
    const int r = currentRecord();
    return r >= 0 && listOpen() ? listResult().text(r, field) : QString();
}

qint64 TListWindowCore::currentID() const
{
    const int r = currentRecord();
    // The extra size check keeps a stale current record from reading past the result; such a
    // record gives -1.
    return r >= 0 && listOpen() && r < listResult().size() ? listResult().id(r, QStringLiteral("AutoID")) : -1;
}

bool TListWindowCore::locate(const QString &field, const QVariant &value)
{
    if (!listOpen())
        return false;
    const int r = listResult().findRow(field, value);
    // Takes the first matching row, and still returns false if the subclass refuses to make it
    // current.
    return r >= 0 && setCurrentRecord(r);
}

void TListWindowCore::FormShow()
{
    Tfm_BaseForm::FormShow();
    // Only MDI children join the window list.
    if (isMdiChild())
        AppWindows::addToWindowList(this);
}

// ------------------------------------------------------------------------------------------------
// Commands

QString TListWindowCore::commandRight(const QString &operation) const
{
    return RightCode + operation;
}

bool TListWindowCore::checkDataForCommand(const QString &right)
{
    // An empty right skips the right check. A closed list fails silently, while an open list with
    // no rows shows a message.
    if (!right.isEmpty() && !HasRight(right)) {
        Msg::info(NoRightText, this);
        return false;
    }
    if (!listOpen())
        return false;
    if (listCount() == 0) {
        Msg::info(NoCurrentDataText, this);
        return false;
    }
    return true;
}

void TListWindowCore::act_AddExecute()
{
    // Adding needs no rows, so only the right is checked. Mode 1 with ID -1 asks for a new record.
    const QString right = commandRight(Rights::Add);
    if (right.isEmpty() || HasRight(right))
        ShowEditForm(1, -1, objectName());
    else
        Msg::info(NoRightText, this);
}

void TListWindowCore::act_EditExecute()
{
    // Mode 2 edits the current record; currentID is -1 when there is no current row.
    if (checkDataForCommand(commandRight(Rights::Edit)))
        ShowEditForm(2, currentID(), objectName());
}

void TListWindowCore::act_ViewExecute()
{
    // Mode 0 opens the current record for viewing.
    if (checkDataForCommand(commandRight(Rights::View)))
        ShowEditForm(0, currentID(), objectName());
}

void TListWindowCore::act_QueryExecute() {}

void TListWindowCore::act_RefreshExecute()
{
    // Refresh simply reruns the subclass's LoadList.
    LoadList();
}

void TListWindowCore::act_ExitExecute()
{
    close();
}

void TListWindowCore::btn_PrintClick()
{
    rmrpt_List->Print();
}

void TListWindowCore::btn_DesignClick()
{
    rmrpt_List->Design();
}

void TListWindowCore::btn_UpClick()
{
    rmrpt_List->Upload();
}

void TListWindowCore::btn_DownClick()
{
    rmrpt_List->DownloadReport(1);
}
