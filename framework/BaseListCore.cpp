/*
 * Builds the list-window behaviour both list bases share: a search panel of combo, text box and
 * stopped-record switch, the select command for pick mode, and the opening of edit dialogs.
 * BuildFilter turns the panel's state into FilterText and FilterArgs, and OpenList runs the query
 * with them and hands the rows to the base through setListResult after closeList. FormShow
 * restores the switch from Config.ini under the window's object name and shows the buttons of the
 * mode; FormClose and done both save it back, at most once per show. Descendants call BuildFilter
 * before OpenList, typically from LoadList, which the search box, its button and the switch all
 * trigger.
 */
#include "BaseListCore.h"

#include "AppPaths.h"
#include "AppWindows.h"
#include "BaseEditCore.h"
#include "Editors.h"
#include "GridPanel.h"
#include "Global.h"
#include "IniFile.h"
#include "ListFilter.h"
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
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString ListReadFailureText = ReadFailureLeadText;
}

TBaseListCore::TBaseListCore(QWidget *parent)
    : TListWindowCore(parent)
{
    act_Select = new QAction(QStringLiteral(" 选 择 "), this);
    act_Select->setObjectName(QStringLiteral("act_Select"));
    connect(act_Select, &QAction::triggered, this, &TBaseListCore::act_SelectExecute);
    btn_Select = makeButton(QStringLiteral("btn_Select"), QStringLiteral(" 选 择 "), act_Select);
    layOutToolBar({btn_Add, btn_Edit, btn_Delete, nullptr, btn_View, btn_Query, btn_Show, btn_Report, btn_Select,
                   btn_Exit});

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
    // No item is chosen until FormShow picks the first one, so a search item a descendant sets
    // before showing is kept.
    cmb_Query->setCurrentIndex(-1);
    edt_Value = new QLineEdit(pnl_Query);
    edt_Value->setObjectName(QStringLiteral("edt_Value"));
    edt_Value->setMinimumWidth(120);
    QAction *search = edt_Value->addAction(PickerIcon(edt_Value), QLineEdit::TrailingPosition);
    search->setObjectName(QStringLiteral("edt_ValueButton"));
    // The box's trailing search button and Enter in the box both reload the list with the typed
    // text.
    connect(search, &QAction::triggered, this, &TBaseListCore::edt_ValuePropertiesButtonClick);
    connect(edt_Value, &QLineEdit::returnPressed, this, &TBaseListCore::edt_ValueKeyPress);
    chk_ShowStop = new QCheckBox(QStringLiteral(" 显示停用记录"), pnl_Query);
    chk_ShowStop->setObjectName(QStringLiteral("chk_ShowStop"));
    // clicked fires only on a user's click, so setting the box from Config.ini in FormShow does
    // not reload the list.
    connect(chk_ShowStop, &QCheckBox::clicked, this, &TBaseListCore::chk_ShowStopClick);
    q->addWidget(lbl_Query);
    q->addWidget(cmb_Query);
    q->addWidget(edt_Value);
    q->addWidget(chk_ShowStop);
    m_toolBarLayout->addWidget(pnl_Query);

    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(8, 4, 8, 4);
    QFont bold = Label1->font();
    bold.setBold(true);
    Label1->setFont(bold);
    m_mainLayout->addWidget(Label1);

    resize(900, 560);
}

// ------------------------------------------------------------------------------------------------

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
    // FilterArgs is emptied first because ListFilter::build appends the arguments for the
    // placeholders it writes into FilterText.
    FilterArgs.clear();
    // allColumns searches every search column whatever the combo shows; without a connection the
    // filter is written for SQLite.
    FilterText = ListFilter::build(extra, extraArgs, allColumns ? ListFilter::ByAll : searchItem(), searchText(),
                                   SelectMode, showStopped(), stopClause, fm_DM ? fm_DM->driver() : DbDriver::SQLite,
                                   &FilterArgs, SearchColumns);
}

bool TBaseListCore::OpenList(const QString &selectHead, const QString &orderBy)
{
    // The old rows are dropped before the query, so a failed read leaves the list closed rather
    // than showing stale rows.
    closeList();
    DbResult r;
    if (fm_DM)
        r = fm_DM->queryList(ListFilter::listSelect(selectHead, FilterText, orderBy), FilterArgs);
    else
        r.error = DbNotConnectedText;
    if (!r.ok) {
        Msg::info(ListReadFailureText + QStringLiteral("\r\r") + r.error, this);
        return false;
    }
    setListResult(std::move(r));
    return true;
}

// show does not wait; the picker is modal while open and its result comes through accept or
// cancel.
void TBaseListCore::OpenPicker()
{
    setModal(true);
    show();
}

// ------------------------------------------------------------------------------------------------
// Show and close

void TBaseListCore::FormShow()
{
    setWindowTitle(ModuleName); // named before the window list lists it
    TListWindowCore::FormShow();
    // Cleared on each show so that the next close or done writes the switch again.
    m_stateSaved = false;
    Label1->setText(ModuleName);
    {
        const QSignalBlocker block(chk_ShowStop);
        const QString v = IniFile::read(AppPaths::configFile(), QStringLiteral("ShowStop"), showStopKey(),
                                        QStringLiteral("0"));
        // Example: "1" or "2" checks the box, "TRUE" does too, while "0", "" or "yes" leave it
        // clear; a missing key reads as "0".
        chk_ShowStop->setChecked(v.trimmed().toInt() != 0 || v.trimmed().compare(QLatin1String("true"), Qt::CaseInsensitive) == 0);
    }
    if (cmb_Query->currentIndex() < 0)
        cmb_Query->setCurrentIndex(0);
    SelectMode = ListFilter::normalSelectMode(SelectMode);

    // The query button is always hidden in these lists; the search panel takes its place.
    btn_Query->hide();
    const bool picking = SelectMode != 0;
    setButtonVisible(btn_Edit, !picking);
    setButtonVisible(btn_Delete, !picking);
    setButtonVisible(btn_View, !picking);
    setButtonVisible(btn_Show, !picking);
    setButtonVisible(btn_Report, !picking);
    setButtonVisible(btn_Select, picking);
    // Mode 1 picks among active records only, so the switch to show stopped ones has no use there.
    if (SelectMode == 1)
        chk_ShowStop->hide();
}

void TBaseListCore::removeFromToolBar(QToolButton *button)
{
    m_removed << button;
    button->hide();
}

void TBaseListCore::setButtonVisible(QToolButton *button, bool visible)
{
    // A removed button stays hidden however often FormShow sets the buttons for the mode.
    button->setVisible(visible && !m_removed.contains(button));
}

void TBaseListCore::FormClose(QCloseEvent *event)
{
    TListWindowCore::FormClose(event);
    saveWindowState();
}

// Saved before the dialog ends, since ending a picker through OK or cancel may not pass through
// FormClose.
void TBaseListCore::done(int r)
{
    saveWindowState();
    TListWindowCore::done(r);
}

void TBaseListCore::saveWindowState()
{
    // m_stateSaved keeps done and a following close from writing twice; a window with no object
    // name has no key to write under.
    if (m_stateSaved || objectName().trimmed().isEmpty())
        return;
    m_stateSaved = true;
    IniFile::write(AppPaths::configFile(), QStringLiteral("ShowStop"), showStopKey(),
                   chk_ShowStop->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
}

bool TBaseListCore::FormKeyDown(QKeyEvent *event)
{
    // Enter in the search box reloads the list and is consumed, so the base never turns it into a
    // focus move.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        && QApplication::focusWidget() == edt_Value) {
        edt_ValueKeyPress();
        return true;
    }
    return TListWindowCore::FormKeyDown(event);
}

// ------------------------------------------------------------------------------------------------
// Commands

bool TBaseListCore::canSelect() const
{
    // Picking needs mode 1 or 2, an open list and at least one row; otherwise the select command
    // does nothing.
    return (SelectMode == 1 || SelectMode == 2) && listOpen() && listCount() > 0;
}

void TBaseListCore::act_SelectExecute()
{
    if (canSelect())
        accept();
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
                // A twin must be another visible dialog for which opensSameAs holds: same class,
                // caller, mode and record.
                if (open && open != wanted && open->isVisible() && wanted->opensSameAs(open)) {
                    // The unwanted dialog is deleted directly because it was never shown, so its
                    // delete-on-close would never fire.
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
    // Outside an MDI area, exec blocks until the dialog closes.
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->exec();
}

void TBaseListCore::ShowEditDialog(TBaseEditCore *dialog, int Mode, qint64 ID, const QString &CallerName)
{
    // Set before the dialog is shown, because its first FormShow reads mode, record and caller
    // once.
    dialog->CallerName = CallerName;
    dialog->EditMode = Mode;
    dialog->RecordID = ID;
    ShowEditDialog(static_cast<Tfm_BaseForm *>(dialog));
}

void TBaseListCore::addHeaderMenu(QHeaderView *header, const std::function<void()> &changed)
{
    TSavedLayout::installHeaderMenu(this, header, changed);
}
