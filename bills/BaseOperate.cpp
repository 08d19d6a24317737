/*
 * Builds the shared bill-query list window. The constructor lays out the tool bar, an empty filter
 * panel and the grid with its footer. A descendant then calls addHeaderFilters and its own
 * addFilterBox calls before setQueryModule, since setQueryModule writes into dt_Begin and dt_End.
 * A reload runs LoadWith, where BillQuery::BuildFilter fills FilterText and FilterArgs, and then
 * ReopenList, which runs the query and hands the result to the grid. Filter boxes take their
 * places in a grid of four caption-and-box pairs per row. Delete removes whole bills by the
 * selected rows' keys and brings the current row back on a No or a failure.
 */
#include "BaseOperate.h"

#include "ListFilter.h"
#include "WindowKeys.h"
#include <QMdiSubWindow>

#include "AppWindows.h"
#include "BillMath.h"
#include "GridFooter.h"
#include "Rights.h"
#include "Global.h"
#include "ReferBox.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDate>
#include <QDateEdit>

#include "Editors.h"
#include <QGridLayout>
#include <QLabel>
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
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
}

Tfm_BaseOperate::Tfm_BaseOperate(QWidget *parent)
    : TListWindowCore(parent)
{
    resize(1000, 620);
    layOutToolBar({btn_Add, btn_Edit, btn_Delete, nullptr, btn_Query, btn_View, btn_Show, btn_Report, nullptr,
                   btn_Exit});

    // Panel1 holds the filter boxes. Its grid layout is only made by the first placeFilter call,
    // so a window that adds no filter leaves the panel without a layout.
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_mainLayout->addWidget(Panel1);

    // The grid panel owns the model and the view; qry_List and gd_List are shortcuts to them. The
    // view gets stretch 1, so it takes the spare height between the filter panel and the footer.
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
    // Connected to the header's sort indicator, so a click on a column header reaches the same
    // hook that ReopenList calls after an open.
    connect(gd_List->horizontalHeader(), &QHeaderView::sortIndicatorChanged, this, [this] { listReloaded(); });
}

void Tfm_BaseOperate::setQueryModule(const QString &rightCode, const QString &moduleName, const QString &formCode)
{
    RightCode = rightCode;
    ReportCode.clear();
    ModuleName = moduleName;
    FormCode = formCode;
    // The table and key are fixed whatever module is given; the delete reads KeyFieldName from
    // each selected row.
    TableName = QStringLiteral("tRKMaster");
    KeyFieldName = QStringLiteral("autoid");
    const QDate today = QDate::currentDate();
    dt_End->setDate(today);
    dt_Begin->setDate(BillQuery::DefaultBegin(today, gQueryMonths));
}

void Tfm_BaseOperate::addHeaderFilters(const QString &handlerCaption, const QString &memoCaption)
{
    // The three picker actions start null, and addFilterBox fills each one through its
    // out-parameter; the connects below need them filled.
    QAction *handlerButton = nullptr, *cusButton = nullptr, *fkfsButton = nullptr;
    // On a panel still empty, the call order sets the layout. With four pairs per row, the two
    // dates, the bill number and the handler form row 0. The customer, contact, phone and address
    // form row 1, and the payment method and memo start row 2.
    dt_Begin = addDateBox(QStringLiteral("开单日期："), QStringLiteral("dt_Begin"));
    dt_End = addDateBox(QStringLiteral("至"), QStringLiteral("dt_End"));
    edt_BillNo = addFilterBox(QStringLiteral("单据编号："), QStringLiteral("edt_BillNo"));
    edt_Handler = addFilterBox(handlerCaption, QStringLiteral("edt_Handler"), &handlerButton);
    edt_CusName = addFilterBox(QStringLiteral("客户名称："), QStringLiteral("edt_CusName"), &cusButton);
    edt_ConName = addFilterBox(QStringLiteral("联 系 人："), QStringLiteral("edt_ConName"));
    edt_Phone = addFilterBox(QStringLiteral("联系电话："), QStringLiteral("edt_Phone"));
    edt_Address = addFilterBox(QStringLiteral("客户地址："), QStringLiteral("edt_Address"));
    edt_fkfs = addFilterBox(QStringLiteral("结款方式："), QStringLiteral("edt_fkfs"), &fkfsButton);
    edt_Memo = addFilterBox(memoCaption, QStringLiteral("edt_Memo"));
    connect(handlerButton, &QAction::triggered, this, &Tfm_BaseOperate::edt_HandlerPropertiesButtonClick);
    connect(cusButton, &QAction::triggered, this, &Tfm_BaseOperate::edt_CusNamePropertiesButtonClick);
    connect(fkfsButton, &QAction::triggered, this, &Tfm_BaseOperate::edt_fkfsPropertiesButtonClick);
}

BillQuery::HeaderFilter Tfm_BaseOperate::headerFilter() const
{
    // Braces fill HeaderFilter's members in their declaration order, so this list must follow it.
    // Blank date boxes come through dateText as empty strings.
    return {dateText(dt_Begin), dateText(dt_End), edt_BillNo->text(), edt_Handler->text(), edt_CusName->text(),
            edt_ConName->text(), edt_Phone->text(), edt_Address->text(), edt_fkfs->text(), edt_Memo->text()};
}

void Tfm_BaseOperate::edt_HandlerPropertiesButtonClick()
{
    PickInto(edt_Handler, WindowKeys::Employee, QString());
}

void Tfm_BaseOperate::edt_CusNamePropertiesButtonClick()
{
    PickInto(edt_CusName, WindowKeys::Units, QString());
}

void Tfm_BaseOperate::edt_fkfsPropertiesButtonClick()
{
    PickInto(edt_fkfs, WindowKeys::Dictionary, DictCategory::Payment);
}

void Tfm_BaseOperate::setColumns(const QList<TListColumn> &columns)
{
    m_grid->setColumns(columns);
    // The row count sits under the first column and shows zero until the first load. An empty
    // column list leaves the footer without it.
    if (!columns.isEmpty())
        gd_ListFooter->setCountSummary(columns.first().Name, QStringLiteral("记录数：0"));
}

void Tfm_BaseOperate::addSumSummary(const QString &field, bool quantity)
{
    // The key is the view's object name plus the field, the same "gd_List" + field naming the
    // columns use. Each time the footer asks, the lambda sums the current result in cents, so 0.1
    // and 0.2 add as 10 + 20 cents and show exactly 0.30.
    gd_ListFooter->setTextSummary(gd_List->objectName() + field, [this, field, quantity] {
        const double sum = BillMath::FromCents(BillQuery::SumCents(qry_List->result(), field));
        return quantity ? BillMath::QuantityText(sum) : BillMath::MoneyText(sum);
    });
}

namespace {
const int FilterColumns = 4;    // caption and box pairs per row of the filter panel
}

// Each caption goes to an even grid column and its box to the odd one after it. The sixth box
// (count 5) lands in row 1, caption column 2, box column 3. Only box columns stretch, so captions
// keep their width.
static QWidget *placeFilter(QWidget *panel, QGridLayout *&grid, int &count, const QString &caption, QWidget *box)
{
    // The layout is made on the first box and written back through the reference, so m_filterGrid
    // belongs to the panel from then on.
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
    // The count advances once per pair, date boxes included, so addFilterBox and addDateBox share
    // one sequence of places.
    ++count;
    return box;
}

QLineEdit *Tfm_BaseOperate::addFilterBox(const QString &caption, const QString &name, QAction **pickerButton)
{
    auto *box = new QLineEdit(Panel1);
    box->setObjectName(name);
    placeFilter(Panel1, m_filterGrid, m_filterCount, caption, box);
    // Enter in any box runs the query with every box as it stands.
    connect(box, &QLineEdit::returnPressed, this, &Tfm_BaseOperate::act_QueryExecute);
    // The picker action is only made when the caller asks for it; its object name is the box name
    // plus "Button".
    if (pickerButton) {
        *pickerButton = box->addAction(PickerIcon(box), QLineEdit::TrailingPosition);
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
    // A date at or below the box's minimum counts as blank and gives an empty string. Otherwise
    // the displayed yyyy-MM-dd text is used, trimmed.
    return box->date() <= box->minimumDate() ? QString() : box->text().trimmed();
}

void Tfm_BaseOperate::PickInto(QLineEdit *box, const QString &formName, const QString &filter)
{
    TReferHit hit;
    // Only a confirmed pick changes the box and reloads; a cancelled picker leaves the text as it
    // was.
    if (TReferBox(formName, filter).pick(&hit, QStringLiteral("2"))) {
        box->setText(hit.Name.trimmed());
        LoadList();
    }
}

void Tfm_BaseOperate::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    Q_UNUSED(CallerName); // the bill window does not report back to this list
    // Mode 1 needs the add right and mode 2 the edit right; any other mode needs the view right.
    const QString right = Mode == 1 ? Rights::BillAdd : Mode == 2 ? Rights::BillEdit : Rights::BillView;
    if (!HasRight(right)) {
        Msg::info(NoRightText, this);
        return;
    }
    // A modeless bill window inside the main window.
    QMdiSubWindow *sub = mdiSubWindow();
    // Inside an MDI sub-window the bill window is made without a parent and placed in the same
    // area. Otherwise it is parented to the main window and shown on its own.
    QWidget *w = WindowRegistry::create(WindowKeys::Bill, sub ? nullptr : AppWindows::mainWindow());
    // A form name with no registered factory gives null, and nothing opens.
    if (!w)
        return;
    // Mode and ID travel as dynamic properties, set before the window is placed or shown.
    // WA_DeleteOnClose frees it when closed.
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

bool Tfm_BaseOperate::ReopenList(const QString &head, const QString &tail)
{
    // Multi-selection is off while the grid takes the new result, so no selection of old rows
    // carries over. It comes back on whether or not the query worked.
    setMultiSelect(false);
    DbResult r = fm_DM->queryList(ListFilter::listSelect(head, FilterText, tail), FilterArgs);
    // The flag and the error are copied before the result is moved into the grid, because the
    // moved-from result is not read again.
    const bool ok = r.ok;
    const QString error = r.error;
    if (ok) {
        m_grid->setResult(std::move(r));
        listReloaded();
    }
    setMultiSelect(true);
    if (!ok)
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + error, this);
    return ok;
}

bool Tfm_BaseOperate::LoadWith(const BillQuery::HeaderFilter &Header, const BillQuery::LineFilter *Lines,
                               const QString &head, const QString &tail)
{
    QString error;
    // BuildFilter writes FilterText and FilterArgs. On failure the list keeps its current rows and
    // only the error is shown.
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
    TListWindowCore::FormShow();
    // Updates stay off while the saved layout is restored and the list loaded, so the grid paints
    // once. resetChanged comes after the load, so neither the restore nor the first load counts as
    // a layout change for layoutChanged.
    gd_List->setUpdatesEnabled(false);
    m_grid->layout()->restore();
    LoadList();
    m_grid->layout()->resetChanged();
    gd_List->setUpdatesEnabled(true);
}

void Tfm_BaseOperate::FormClose(QCloseEvent *event)
{
    // The layout is saved before the base close runs.
    m_grid->layout()->save();
    TListWindowCore::FormClose(event);
}

void Tfm_BaseOperate::gd_ListCellDblClick()
{
    act_ViewExecute();
}

QString Tfm_BaseOperate::commandRight(const QString &operation) const
{
    Q_UNUSED(operation);
    return QString();
}

void Tfm_BaseOperate::act_QueryExecute()
{
    LoadList();
}

void Tfm_BaseOperate::act_UnsortExecute()
{
    // The row order changed, so the reload hook runs as after a sort.
    m_grid->unsort();
    listReloaded();
}

void Tfm_BaseOperate::btn_ExportClick()
{
    // The flat lists' export on this window's own grid, footer sums included.
    m_grid->exportGrid(RightCode + Rights::Export, ModuleName);
}

void Tfm_BaseOperate::backToBookmark()
{
    // The selection goes; the row that was current when the delete began is current again.
    setMultiSelect(false);
    // The bookmark is a record number. rowOfRecord maps it to a row, or to -1 when the record is
    // no longer in the result, and then the current row is left alone. NoUpdate moves the current
    // index without selecting it.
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
    if (!checkDataForCommand(QString()))
        return;
    // With nothing selected, the current row alone is taken, so a single-row delete needs no prior
    // selection.
    if (selectedRecords().isEmpty() && currentRecord() >= 0)
        selectRecords({currentRecord()});
    // A true result from CheckBeforeDelete stops the delete before the question is asked.
    if (CheckBeforeDelete())
        return;
    DeleteOK = true;
    DeleteError.clear();
    SavedBookmark = currentRecord();
    const QList<int> records = selectedRecords();
    QList<qint64> keys;
    // Each selected row gives its bill's key, so keys repeat when several rows belong to one bill.
    // The question counts selected rows, not bills.
    for (int record : records)
        keys << m_grid->id(record, KeyFieldName);
    if (!Msg::ask(QStringLiteral("请确认是否删除当前选中的［%1］条记录所在的单据").arg(records.size()), this, Msg::NoIcon)) {
        // On No, the current row comes back, the bookmark is dropped and multi-selection returns:
        // the same end state as after a delete.
        backToBookmark();
        SavedBookmark = -1;
        setMultiSelect(true);
        return;
    }
    const QVariantList ids = BillQuery::DistinctKeys(keys);
    // An empty key list skips the delete while DeleteOK stays true, so the refresh and the done
    // message still follow.
    if (!ids.isEmpty())
        DeleteOK = BillQuery::DeleteBills(ids, &DeleteError);
    if (DeleteOK) {
        // The refresh rereads the list, so after a success the bookmark is not restored.
        act_RefreshExecute();
        Msg::info(DeleteRecordDoneText, this);
    } else {
        Msg::info(DeleteRecordFailedText + QStringLiteral("\r") + DeleteError, this);
        backToBookmark();
    }
    SavedBookmark = -1;
    setMultiSelect(true);
}
