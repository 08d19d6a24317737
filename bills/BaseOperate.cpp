#include "BaseOperate.h"

#include "WindowKeys.h"
#include <QMdiSubWindow>

#include "AppWindows.h"
#include "BillMath.h"
#include "GridFooter.h"
#include "ListToolBar.h"
#include "Global.h"
#include "Refer.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "Rights.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>

#include "Editors.h"
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString NoDataText = NoCurrentDataText;
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
}

// ---- Tfm_BaseOperate ---------------------------------------------------------------------------

Tfm_BaseOperate::Tfm_BaseOperate(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    resize(1000, 620);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    m_mainLayout->addWidget(ToolBar1);

    act_Add = makeAction(QStringLiteral("act_Add"), QStringLiteral(" 添 加 "), &Tfm_BaseOperate::act_AddExecute);
    act_Edit = makeAction(QStringLiteral("act_Edit"), QStringLiteral(" 编 辑 "), &Tfm_BaseOperate::act_EditExecute);
    act_Del = makeAction(QStringLiteral("act_Del"), QStringLiteral(" 删 除 "), &Tfm_BaseOperate::act_DelExecute);
    act_Query = makeAction(QStringLiteral("act_Query"), QStringLiteral(" 查 询 "), &Tfm_BaseOperate::act_QueryExecute);
    act_View = makeAction(QStringLiteral("act_View"), QStringLiteral(" 查 看 "), &Tfm_BaseOperate::act_ViewExecute);
    act_Refresh = makeAction(QStringLiteral("act_Refresh"), QStringLiteral("刷新"), &Tfm_BaseOperate::act_RefreshExecute);
    act_Unsort = makeAction(QStringLiteral("act_Unsort"), QStringLiteral("取消排序"), &Tfm_BaseOperate::act_UnsortExecute);
    act_Exit = makeAction(QStringLiteral("act_Exit"), QStringLiteral(" 退 出 "), &Tfm_BaseOperate::act_ExitExecute);

    const auto separator = [this, bar] {
        auto *line = new QWidget(ToolBar1);
        line->setFixedSize(1, 30);
        line->setStyleSheet(QStringLiteral("background:#b0b0b0"));
        bar->addWidget(line);
    };
    btn_Add = makeButton(QStringLiteral("btn_Add"), act_Add->text());
    btn_Edit = makeButton(QStringLiteral("btn_Edit"), act_Edit->text());
    btn_Delete = makeButton(QStringLiteral("btn_Delete"), act_Del->text());
    separator();
    btn_Query = makeButton(QStringLiteral("btn_Query"), act_Query->text());
    btn_View = makeButton(QStringLiteral("btn_View"), act_View->text());
    btn_Show = makeButton(QStringLiteral("btn_Show"), QStringLiteral("显 示"));
    btn_Report = makeButton(QStringLiteral("btn_Report"), QStringLiteral("打 印"));
    separator();
    btn_Exit = makeButton(QStringLiteral("btn_Exit"), act_Exit->text());
    bar->addStretch(1);
    connect(btn_Add, &QToolButton::clicked, act_Add, &QAction::trigger);
    connect(btn_Edit, &QToolButton::clicked, act_Edit, &QAction::trigger);
    connect(btn_Delete, &QToolButton::clicked, act_Del, &QAction::trigger);
    connect(btn_Query, &QToolButton::clicked, act_Query, &QAction::trigger);
    connect(btn_View, &QToolButton::clicked, act_View, &QAction::trigger);
    connect(btn_Exit, &QToolButton::clicked, act_Exit, &QAction::trigger);

    pop_Show = new QMenu(this);
    pop_Show->setObjectName(QStringLiteral("pop_Show"));
    btn_Refresh = act_Refresh;
    btn_Unsort = act_Unsort;
    pop_Show->addAction(act_Refresh);
    pop_Show->addAction(act_Unsort);
    btn_Show->setMenu(pop_Show);
    btn_Show->setPopupMode(QToolButton::InstantPopup);

    rmrpt_List = ListToolBar::report(
        this, btn_Report, RightCode, ModuleName, FormCode, ReportCode, [this] { DefineReportVariables(); },
        [this] { SetReportVariables(); }, &pop_Print, &btn_Export);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_mainLayout->addWidget(Panel1);

    m_grid = new TGridPanel(this);
    qry_List = m_grid->model();
    gd_List = m_grid->view();
    m_mainLayout->addWidget(gd_List, 1);
    gd_ListFooter = m_grid->addFooter();
    m_mainLayout->addWidget(gd_ListFooter);
    m_grid->attachReport(rmrpt_List);
    // Off also clears the selection here: a print of the whole list leaves no rows marked.
    rmrpt_List->MultiSelect = [this](bool on) { setMultiSelect(on); };

    connect(gd_List, &QTableView::doubleClicked, this, &Tfm_BaseOperate::gd_ListCellDblClick);
    connect(gd_List->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { listReloaded(); });
}

Tfm_BaseOperate::~Tfm_BaseOperate()
{
    AppWindows::removeFromWindowList(this);
}

QToolButton *Tfm_BaseOperate::makeButton(const QString &name, const QString &caption)
{
    return ListToolBar::button(ToolBar1, static_cast<QBoxLayout *>(ToolBar1->layout()), name, caption);
}

QAction *Tfm_BaseOperate::makeAction(const QString &name, const QString &caption, void (Tfm_BaseOperate::*slot)())
{
    return ListToolBar::command(this, name, caption, [this, slot] { (this->*slot)(); });
}

void Tfm_BaseOperate::setColumns(const QList<TListColumn> &columns)
{
    m_grid->setColumns(columns);
    if (!columns.isEmpty())
        gd_ListFooter->setCountSummary(columns.first().Name, QStringLiteral("记录数：0"));
}

void Tfm_BaseOperate::addSumSummary(const QString &field, bool quantity)
{
    gd_ListFooter->setTextSummary(gd_List->objectName() + field, [this, field, quantity] {
        const double sum = BillMath::FromCents(BillQuery::SumCents(qry_List->result(), field));
        return quantity ? BillMath::QuantityText(sum) : BillMath::MoneyText(sum);
    });
}

namespace {
const int FilterColumns = 4;    // caption and box pairs per row of the filter panel
}

static QWidget *placeFilter(QWidget *panel, QGridLayout *&grid, int &count, const QString &caption, QWidget *box)
{
    if (!grid) {
        grid = new QGridLayout(panel);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(4);
    }
    const int row = count / FilterColumns;
    const int col = (count % FilterColumns) * 2;
    auto *label = new QLabel(caption, panel);
    grid->addWidget(label, row, col);
    grid->addWidget(box, row, col + 1);
    grid->setColumnStretch(col + 1, 1);
    ++count;
    return box;
}

QLineEdit *Tfm_BaseOperate::addFilterBox(const QString &caption, const QString &name, QAction **pickerButton)
{
    auto *box = new QLineEdit(Panel1);
    box->setObjectName(name);
    placeFilter(Panel1, m_filterGrid, m_filterCount, caption, box);
    connect(box, &QLineEdit::returnPressed, this, &Tfm_BaseOperate::act_QueryExecute);
    if (pickerButton) {
        *pickerButton = box->addAction(box->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QLineEdit::TrailingPosition);
        (*pickerButton)->setObjectName(name + QStringLiteral("Button"));
    }
    return box;
}

QDateEdit *Tfm_BaseOperate::addDateBox(const QString &caption, const QString &name)
{
    // Delete empties the box: an empty start or end date leaves that side of the period open.
    auto *box = new TDateBox(Panel1);
    box->setObjectName(name);
    box->setDisplayFormat(DateFormat);
    placeFilter(Panel1, m_filterGrid, m_filterCount, caption, box);
    return box;
}

QString Tfm_BaseOperate::dateText(const QDateEdit *box)
{
    return box->date() <= box->minimumDate() ? QString() : box->text().trimmed();
}

void Tfm_BaseOperate::PickInto(QLineEdit *box, const QString &formName, const QString &filter)
{
    auto *refer = new TRefer;
    if (refer->SelectFromList(formName, filter, QString(), QStringLiteral("2"), QString()) == 1) {
        box->setText(refer->Name.trimmed());
        LoadList();
    }
    refer->FreeListForm();
    delete refer;
}

void Tfm_BaseOperate::OpenBill(int Mode, qint64 ID)
{
    const QString right = Mode == 1 ? Rights::BillAdd : Mode == 2 ? Rights::BillEdit : Rights::BillView;
    if (!HasRight(right)) {
        Msg::info(NoRightText, this);
        return;
    }
    // A modeless bill window inside the main window; it does not report back to this list.
    QMdiSubWindow *sub = mdiSubWindow();
    QWidget *w = WindowRegistry::create(WindowKeys::Bill, sub ? nullptr : AppWindows::mainWindow());
    if (!w)
        return;
    w->setProperty("BillMode", Mode);
    w->setProperty("BillID", ID);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (sub && sub->mdiArea())
        AppWindows::placeInArea(sub->mdiArea(), w, this);
    else
        w->show();
}

int Tfm_BaseOperate::currentRecord() const
{
    return m_grid->currentRecord();
}

bool Tfm_BaseOperate::setCurrentRecord(int record)
{
    return m_grid->setCurrentRecord(record);
}

QList<int> Tfm_BaseOperate::selectedRecords() const
{
    return m_grid->selectedRecords();
}

void Tfm_BaseOperate::selectRecords(const QList<int> &records)
{
    m_grid->selectRecords(records);
}

void Tfm_BaseOperate::setMultiSelect(bool on)
{
    if (!on)
        gd_List->selectionModel()->clearSelection();
    m_grid->setMultiSelect(on);
}

bool Tfm_BaseOperate::multiSelect() const
{
    return m_grid->multiSelect();
}

void Tfm_BaseOperate::LoadList() {}

void Tfm_BaseOperate::ShowEditForm(int, qint64) {}

bool Tfm_BaseOperate::CheckBeforeDelete()
{
    return false;
}

void Tfm_BaseOperate::DefineReportVariables()
{
    rmrpt_List->DefineListVariables();
}

void Tfm_BaseOperate::SetReportVariables()
{
    rmrpt_List->SetListVariables();
}

void Tfm_BaseOperate::setReportFields(const QStringList &entries, const QHash<QString, int> &numbers,
                                      const QStringList &dates)
{
    rmrpt_List->setResultBand(false, QStringLiteral("报表字段"), entries,
                              [this]() -> const DbResult & { return qry_List->result(); }, {numbers, dates});
}

void Tfm_BaseOperate::btn_PrintClick()
{
    rmrpt_List->Print();
}


void Tfm_BaseOperate::btn_DesignClick()
{
    rmrpt_List->Design();
}

void Tfm_BaseOperate::btn_UpClick()
{
    rmrpt_List->Upload();
}

void Tfm_BaseOperate::btn_DownClick()
{
    rmrpt_List->DownloadReport(1);
}

bool Tfm_BaseOperate::ReopenList(const QString &head, const QString &tail)
{
    setMultiSelect(false);
    gd_List->setUpdatesEnabled(false);
    DbResult r = fm_DM->query(head + QStringLiteral(" WHERE 1=1 ") + FilterText + tail, FilterArgs);
    const bool ok = r.ok;
    const QString error = r.error;
    if (ok) {
        m_grid->setResult(std::move(r));
        listReloaded();
    }
    gd_List->setUpdatesEnabled(true);
    setMultiSelect(true);
    if (!ok)
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + error, this);
    return ok;
}

bool Tfm_BaseOperate::LoadWith(const BillQuery::HeaderFilter &Header, const BillQuery::LineFilter *Lines,
                               const QString &head, const QString &tail)
{
    QString error;
    if (!BillQuery::BuildFilter(Header, Lines, fm_DM->driver(), &FilterText, &FilterArgs, &error)) {
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + error, this);
        return false;
    }
    return ReopenList(head, tail);
}

bool Tfm_BaseOperate::FormKeyDown(QKeyEvent *)
{
    // The query windows keep the keys for their controls: Enter in a filter box reloads.
    return false;
}

void Tfm_BaseOperate::FormShow()
{
    Tfm_BaseForm::FormShow();
    if (isMdiChild())
        AppWindows::addToWindowList(this);
    gd_List->setUpdatesEnabled(false);
    m_grid->layout()->restore();
    LoadList();
    m_grid->layout()->resetChanged();
    gd_List->setUpdatesEnabled(true);
}

void Tfm_BaseOperate::FormClose(QCloseEvent *event)
{
    m_grid->layout()->save();
    Tfm_BaseForm::FormClose(event);
}

void Tfm_BaseOperate::act_AddExecute()
{
    ShowEditForm(1, -1);
}

bool Tfm_BaseOperate::commandRow()
{
    if (!qry_List->isOpen())
        return false;
    if (qry_List->rowCount() == 0) {
        Msg::info(NoDataText, this);
        return false;
    }
    return true;
}

void Tfm_BaseOperate::act_EditExecute()
{
    if (commandRow())
        ShowEditForm(2, m_grid->id(currentRecord(), QStringLiteral("AutoID")));
}

void Tfm_BaseOperate::act_ViewExecute()
{
    if (commandRow())
        ShowEditForm(0, m_grid->id(currentRecord(), QStringLiteral("AutoID")));
}

void Tfm_BaseOperate::gd_ListCellDblClick()
{
    act_ViewExecute();
}

void Tfm_BaseOperate::act_QueryExecute()
{
    LoadList();
}

void Tfm_BaseOperate::act_RefreshExecute()
{
    LoadList();
}

void Tfm_BaseOperate::act_UnsortExecute()
{
    m_grid->unsort();
    listReloaded();
}

void Tfm_BaseOperate::btn_ExportClick()
{
    // The flat lists' export on this window's own grid, footer sums included.
    m_grid->exportGrid(RightCode + Rights::Export, ModuleName);
}

void Tfm_BaseOperate::act_ExitExecute()
{
    close();
}

void Tfm_BaseOperate::backToBookmark()
{
    // The selection goes; the row that was current when the delete began is current again.
    setMultiSelect(false);
    const int row = qry_List->rowOfRecord(SavedBookmark);
    if (row >= 0)
        gd_List->selectionModel()->setCurrentIndex(qry_List->index(row, 0), QItemSelectionModel::NoUpdate);
}

void Tfm_BaseOperate::act_DelExecute()
{
    // Whole bills go, as in the bill window, so the bill module's delete right guards it.
    if (!HasRight(Rights::BillDelete)) {
        Msg::info(NoRightText, this);
        return;
    }
    if (!qry_List->isOpen())
        return;
    if (qry_List->rowCount() == 0) {
        Msg::info(NoDataText, this);
        return;
    }
    if (selectedRecords().isEmpty() && currentRecord() >= 0)
        selectRecords({currentRecord()});
    if (CheckBeforeDelete())
        return;
    DeleteOK = true;
    DeleteError.clear();
    SavedBookmark = currentRecord();
    const QList<int> records = selectedRecords();
    QList<qint64> keys;
    for (int record : records)
        keys << m_grid->id(record, KeyFieldName);
    if (!Msg::ask(QStringLiteral("请确认是否删除当前选中的［%1］条记录所在的单据").arg(records.size()), this, Msg::NoIcon)) {
        backToBookmark();
        SavedBookmark = -1;
        setMultiSelect(true);
        return;
    }
    const QVariantList ids = BillQuery::DistinctKeys(keys);
    if (!ids.isEmpty())
        DeleteOK = BillQuery::DeleteBills(ids, &DeleteError);
    if (DeleteOK) {
        act_RefreshExecute();
        Msg::info(DeleteRecordDoneText, this);
    } else {
        Msg::info(DeleteRecordFailedText + QStringLiteral("\r") + DeleteError, this);
        backToBookmark();
    }
    SavedBookmark = -1;
    setMultiSelect(true);
}
