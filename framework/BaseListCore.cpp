#include "BaseListCore.h"

#include "AppPaths.h"
#include "AppWindows.h"
#include "BaseEditCore.h"
#include "GridPanel.h"
#include "Global.h"
#include "IniFile.h"
#include "ListFilter.h"
#include "ListToolBar.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "Rights.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString NoDataText = NoCurrentDataText;
const QString ListReadFailureText = ReadFailureLeadText;
}

TBaseListCore::TBaseListCore(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setWindowFlag(Qt::WindowMinMaxButtonsHint, true);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    act_Add = makeAction(QStringLiteral("act_Add"), QStringLiteral(" 添 加 "), &TBaseListCore::act_AddExecute);
    act_Edit = makeAction(QStringLiteral("act_Edit"), QStringLiteral(" 编 辑 "), &TBaseListCore::act_EditExecute);
    act_Del = makeAction(QStringLiteral("act_Del"), QStringLiteral(" 删 除 "), &TBaseListCore::act_DelExecute);
    act_View = makeAction(QStringLiteral("act_View"), QStringLiteral(" 查 看 "), &TBaseListCore::act_ViewExecute);
    act_Query = makeAction(QStringLiteral("act_Query"), QStringLiteral(" 查 询 "), &TBaseListCore::act_QueryExecute);
    act_Refresh = makeAction(QStringLiteral("act_Refresh"), QStringLiteral("刷新"), &TBaseListCore::act_RefreshExecute);
    act_Unsort = makeAction(QStringLiteral("act_Unsort"), QStringLiteral("取消排序"), &TBaseListCore::act_UnsortExecute);
    act_Select = makeAction(QStringLiteral("act_Select"), QStringLiteral(" 选 择 "), &TBaseListCore::act_SelectExecute);
    act_Exit = makeAction(QStringLiteral("act_Exit"), QStringLiteral(" 退 出 "), &TBaseListCore::act_ExitExecute);

    ToolBar1 = new QFrame(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBarLayout = new QHBoxLayout(ToolBar1);
    m_toolBarLayout->setContentsMargins(4, 2, 4, 2);
    m_toolBarLayout->setSpacing(2);

    btn_Add = makeButton(QStringLiteral("btn_Add"), QStringLiteral(" 添 加 "));
    connect(btn_Add, &QToolButton::clicked, this, [this] { act_Add->trigger(); });
    btn_Edit = makeButton(QStringLiteral("btn_Edit"), QStringLiteral(" 编 辑 "));
    connect(btn_Edit, &QToolButton::clicked, this, [this] { act_Edit->trigger(); });
    btn_Delete = makeButton(QStringLiteral("btn_Delete"), QStringLiteral(" 删 除 "));
    connect(btn_Delete, &QToolButton::clicked, this, [this] { act_Del->trigger(); });
    auto *sep = new QFrame(ToolBar1);
    sep->setFrameShape(QFrame::VLine);
    sep->setFrameShadow(QFrame::Sunken);
    m_toolBarLayout->addWidget(sep);
    btn_View = makeButton(QStringLiteral("btn_View"), QStringLiteral(" 查 看 "));
    connect(btn_View, &QToolButton::clicked, this, [this] { act_View->trigger(); });
    btn_Query = makeButton(QStringLiteral("btn_Query"), QStringLiteral(" 查 询 "));
    connect(btn_Query, &QToolButton::clicked, this, [this] { act_Query->trigger(); });
    btn_Show = makeButton(QStringLiteral("btn_Show"), QStringLiteral("显 示"));
    pop_Show = new QMenu(btn_Show);
    pop_Show->setObjectName(QStringLiteral("pop_Show"));
    btn_Refresh = pop_Show->addAction(QStringLiteral("刷新"));
    btn_Refresh->setObjectName(QStringLiteral("btn_Refresh"));
    connect(btn_Refresh, &QAction::triggered, act_Refresh, &QAction::trigger);
    btn_Unsort = pop_Show->addAction(QStringLiteral("取消排序"));
    btn_Unsort->setObjectName(QStringLiteral("btn_Unsort"));
    connect(btn_Unsort, &QAction::triggered, act_Unsort, &QAction::trigger);
    btn_Show->setMenu(pop_Show);
    btn_Show->setPopupMode(QToolButton::InstantPopup);
    btn_Report = makeButton(QStringLiteral("btn_Report"), QStringLiteral("打 印"));
    rmrpt_List = ListToolBar::report(
        this, btn_Report, RightCode, ModuleName, FormCode, ReportCode, [this] { DefineReportVariables(); },
        [this] { SetReportVariables(); }, &pop_Print, &btn_Export);
    rmrpt_List->DataOpen = [this] { return listOpen(); };
    rmrpt_List->DataCount = [this] { return listCount(); };
    btn_Select = makeButton(QStringLiteral("btn_Select"), QStringLiteral(" 选 择 "));
    connect(btn_Select, &QToolButton::clicked, this, [this] { act_Select->trigger(); });
    btn_Exit = makeButton(QStringLiteral("btn_Exit"), QStringLiteral(" 退 出 "));
    connect(btn_Exit, &QToolButton::clicked, this, [this] { act_Exit->trigger(); });
    m_toolBarLayout->addStretch(1);

    pnl_Query = new QWidget(ToolBar1);
    pnl_Query->setObjectName(QStringLiteral("pnl_Query"));
    auto *q = new QHBoxLayout(pnl_Query);
    q->setContentsMargins(0, 0, 0, 0);
    lbl_Query = new QLabel(QStringLiteral("查询："), pnl_Query);
    lbl_Query->setObjectName(QStringLiteral("lbl_Query"));
    cmb_Query = new QComboBox(pnl_Query);
    cmb_Query->setObjectName(QStringLiteral("cmb_Query"));
    cmb_Query->addItems({QStringLiteral("按编码名称助记码"), QStringLiteral("按编码"), QStringLiteral("按名称"),
                         QStringLiteral("按助记码")});
    cmb_Query->setCurrentIndex(-1);
    edt_Value = new QLineEdit(pnl_Query);
    edt_Value->setObjectName(QStringLiteral("edt_Value"));
    edt_Value->setMinimumWidth(120);
    QAction *search = edt_Value->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                           QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("edt_ValueButton"));
    connect(search, &QAction::triggered, this, &TBaseListCore::edt_ValuePropertiesButtonClick);
    connect(edt_Value, &QLineEdit::returnPressed, this, &TBaseListCore::edt_ValueKeyPress);
    chk_ShowStop = new QCheckBox(QStringLiteral(" 显示停用记录"), pnl_Query);
    chk_ShowStop->setObjectName(QStringLiteral("chk_ShowStop"));
    connect(chk_ShowStop, &QCheckBox::clicked, this, &TBaseListCore::chk_ShowStopClick);
    q->addWidget(lbl_Query);
    q->addWidget(cmb_Query);
    q->addWidget(edt_Value);
    q->addWidget(chk_ShowStop);
    m_toolBarLayout->addWidget(pnl_Query);
    m_mainLayout->addWidget(ToolBar1);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(8, 4, 8, 4);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    m_mainLayout->addWidget(Label1);

    resize(900, 560);
}

TBaseListCore::~TBaseListCore()
{
    AppWindows::removeFromWindowList(this);
}

QToolButton *TBaseListCore::makeButton(const QString &name, const QString &caption)
{
    return ListToolBar::button(ToolBar1, m_toolBarLayout, name, caption);
}

QAction *TBaseListCore::makeAction(const QString &name, const QString &caption, void (TBaseListCore::*slot)())
{
    return ListToolBar::command(this, name, caption, [this, slot] { (this->*slot)(); });
}

// ------------------------------------------------------------------------------------------------
// Virtual operations: nothing of their own; every list overrides the first three.

void TBaseListCore::LoadList() {}

void TBaseListCore::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    Q_UNUSED(Mode);
    Q_UNUSED(ID);
    Q_UNUSED(CallerName);
}

bool TBaseListCore::CheckBeforeDelete()
{
    return false;
}

void TBaseListCore::DefineReportVariables()
{
    rmrpt_List->DefineListVariables();
}

void TBaseListCore::SetReportVariables()
{
    rmrpt_List->SetListVariables();
}

void TBaseListCore::setReportFields(const QStringList &entries, const QHash<QString, int> &numbers,
                                    const QStringList &dates, const QStringList &checks)
{
    rmrpt_List->setResultBand(false, QStringLiteral("报表字段"), entries,
                              [this]() -> const DbResult & { return listResult(); }, {numbers, dates, checks});
}

// ------------------------------------------------------------------------------------------------

QString TBaseListCore::currentText(const QString &field) const
{
    const int r = currentRecord();
    return r >= 0 && listOpen() ? listResult().text(r, field) : QString();
}

qint64 TBaseListCore::currentID() const
{
    const int r = currentRecord();
    return r >= 0 && listOpen() ? listResult().id(r, QStringLiteral("AutoID")) : -1;
}

bool TBaseListCore::locate(const QString &field, const QVariant &value)
{
    if (!listOpen())
        return false;
    const int r = listResult().findRow(field, value);
    return r >= 0 && setCurrentRecord(r);
}

int TBaseListCore::searchItem() const
{
    return cmb_Query->currentIndex();
}

QString TBaseListCore::searchText() const
{
    return edt_Value->text().trimmed();
}

bool TBaseListCore::showStopped() const
{
    return chk_ShowStop->isChecked();
}

void TBaseListCore::BuildFilter(const QString &extra, const QVariantList &extraArgs, const QString &stopClause,
                                bool allColumns)
{
    FilterArgs.clear();
    FilterText = ListFilter::build(extra, extraArgs, allColumns ? ListFilter::ByAll : searchItem(), searchText(),
                                   SelectMode, showStopped(), stopClause, fm_DM ? fm_DM->driver() : DbDriver::SQLite,
                                   &FilterArgs, SearchColumns);
}

bool TBaseListCore::OpenList(const QString &selectHead, const QString &orderBy)
{
    closeList();
    DbResult r;
    if (fm_DM)
        r = fm_DM->query(selectHead + QStringLiteral(" WHERE 1=1 ") + FilterText + orderBy, FilterArgs);
    else
        r.error = DbNotConnectedText;
    if (!r.ok) {
        Msg::info(ListReadFailureText + QStringLiteral("\r\r") + r.error, this);
        return false;
    }
    setListResult(std::move(r));
    return true;
}

void TBaseListCore::OpenPicker()
{
    setModal(true);
    show();
}

// ------------------------------------------------------------------------------------------------
// Show and close

void TBaseListCore::FormShow()
{
    Tfm_BaseForm::FormShow();
    m_stateSaved = false;
    setWindowTitle(ModuleName);
    Label1->setText(ModuleName);
    {
        const QSignalBlocker block(chk_ShowStop);
        const QString v = IniFile::read(AppPaths::configFile(), QStringLiteral("ShowStop"), showStopKey(),
                                        QStringLiteral("0"));
        chk_ShowStop->setChecked(v.trimmed().toInt() != 0 || v.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    if (cmb_Query->currentIndex() < 0)
        cmb_Query->setCurrentIndex(0);
    SelectMode = ListFilter::normalSelectMode(SelectMode);

    btn_Query->hide();
    const bool picking = SelectMode != 0;
    setButtonVisible(btn_Edit, !picking);
    setButtonVisible(btn_Delete, !picking);
    setButtonVisible(btn_View, !picking);
    setButtonVisible(btn_Show, !picking);
    setButtonVisible(btn_Report, !picking);
    setButtonVisible(btn_Select, picking);
    if (SelectMode == 1)
        chk_ShowStop->hide();

    if (isMdiChild())
        AppWindows::addToWindowList(this);
}

void TBaseListCore::removeFromToolBar(QToolButton *button)
{
    m_removed << button;
    button->hide();
}

void TBaseListCore::setButtonVisible(QToolButton *button, bool visible)
{
    button->setVisible(visible && !m_removed.contains(button));
}

void TBaseListCore::FormClose(QCloseEvent *event)
{
    Tfm_BaseForm::FormClose(event);
    saveWindowState();
}

void TBaseListCore::done(int r)
{
    saveWindowState();
    Tfm_BaseForm::done(r);
}

void TBaseListCore::saveWindowState()
{
    if (m_stateSaved || objectName().trimmed().isEmpty())
        return;
    m_stateSaved = true;
    IniFile::write(AppPaths::configFile(), QStringLiteral("ShowStop"), showStopKey(),
                   chk_ShowStop->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TBaseListCore::FormKeyDown(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && QApplication::focusWidget() == edt_Value) {
        edt_ValueKeyPress();
        return true;
    }
    return Tfm_BaseForm::FormKeyDown(event);
}

// ------------------------------------------------------------------------------------------------
// Commands

bool TBaseListCore::checkDataForCommand(const QString &right)
{
    if (!HasRight(right)) {
        Msg::info(NoRightText, this);
        return false;
    }
    if (!listOpen())
        return false;
    if (listCount() == 0) {
        Msg::info(NoDataText, this);
        return false;
    }
    return true;
}

void TBaseListCore::act_AddExecute()
{
    if (HasRight(RightCode + Rights::Add))
        ShowEditForm(1, -1, objectName());
    else
        Msg::info(NoRightText, this);
}

void TBaseListCore::act_EditExecute()
{
    if (checkDataForCommand(RightCode + Rights::Edit))
        ShowEditForm(2, currentID(), objectName());
}

void TBaseListCore::act_ViewExecute()
{
    if (checkDataForCommand(RightCode + Rights::View))
        ShowEditForm(0, currentID(), objectName());
}

void TBaseListCore::act_QueryExecute() {}

void TBaseListCore::act_RefreshExecute()
{
    LoadList();
}

bool TBaseListCore::canSelect() const
{
    return (SelectMode == 1 || SelectMode == 2) && listOpen() && listCount() > 0;
}

void TBaseListCore::act_SelectExecute()
{
    if (canSelect())
        accept();
}

void TBaseListCore::act_ExitExecute()
{
    close();
}

void TBaseListCore::edt_ValueKeyPress()
{
    LoadList();
}

void TBaseListCore::edt_ValuePropertiesButtonClick()
{
    LoadList();
}

void TBaseListCore::chk_ShowStopClick()
{
    LoadList();
}

void TBaseListCore::btn_PrintClick()
{
    rmrpt_List->Print();
}


void TBaseListCore::btn_DesignClick()
{
    rmrpt_List->Design();
}

void TBaseListCore::btn_UpClick()
{
    rmrpt_List->Upload();
}

void TBaseListCore::btn_DownClick()
{
    rmrpt_List->DownloadReport(1);
}

void TBaseListCore::manageDoubleClick()
{
    // Through the window's own commands, so that a descendant's checks (the dictionary refuses
    // built-in entries) hold on a double click as on the button.
    if (HasRight(RightCode + Rights::Edit))
        act_EditExecute();
    else
        act_ViewExecute();
}

void TBaseListCore::ShowEditDialog(Tfm_BaseForm *dialog)
{
    if (QMdiSubWindow *sub = mdiSubWindow(); sub && sub->mdiArea()) {
        // The same command again (a second 添加, the same record once more) brings the dialog that
        // is open already forward instead of stacking a twin over it.
        if (auto *wanted = qobject_cast<TBaseEditCore *>(dialog)) {
            const QList<QMdiSubWindow *> placed = AppWindows::placedFrames(sub->mdiArea());
            for (QMdiSubWindow *frame : placed) {
                auto *open = qobject_cast<TBaseEditCore *>(frame->widget());
                if (open && open != wanted && open->isVisible() && wanted->opensSameAs(open)) {
                    delete wanted; // never shown: nothing was loaded
                    AppWindows::bringForward(frame);
                    return;
                }
            }
        }
        // A dialog placed over the main window, not a maximised document beside the lists.
        AppWindows::placeInArea(sub->mdiArea(), dialog, this);
        return;
    }
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
}

void TBaseListCore::addHeaderMenu(QHeaderView *header, const std::function<void()> &changed)
{
    TSavedLayout::installHeaderMenu(this, header, changed);
}
