#include "BaseSingle.h"

#include "GridFooter.h"
#include "GridStorage.h"
#include "Global.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "Rights.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

Tfm_BaseSingle::Tfm_BaseSingle(QWidget *parent)
    : TBaseListCore(parent)
{
    m_grid = new TGridPanel(this);
    qry_List = m_grid->model();
    gd_List = m_grid->view();
    // Rows are picked whole: Tab (and Enter, which the form turns into Tab) leaves the grid
    // instead of walking the cells, so Enter in a picker takes the row the user is on.
    gd_List->setTabKeyNavigation(false);
    m_mainLayout->addWidget(gd_List, 1);

    connect(gd_List, &QTableView::doubleClicked, this, &Tfm_BaseSingle::gd_ListCellDblClick);
    m_grid->attachReport(rmrpt_List);
}

void Tfm_BaseSingle::setColumns(const QList<TListColumn> &columns)
{
    m_grid->setColumns(columns);
    qry_List->setStopColumnName(gd_List->objectName() + QStringLiteral("stop"));
}

int Tfm_BaseSingle::currentRecord() const
{
    return m_grid->currentRecord();
}

bool Tfm_BaseSingle::setCurrentRecord(int record)
{
    return m_grid->setCurrentRecord(record);
}

bool Tfm_BaseSingle::focusRecord(int record)
{
    return m_grid->focusRecord(record);
}

QList<int> Tfm_BaseSingle::selectedRecords() const
{
    return m_grid->selectedRecords();
}

void Tfm_BaseSingle::selectRecords(const QList<int> &records)
{
    m_grid->selectRecords(records);
}

void Tfm_BaseSingle::setMultiSelect(bool on)
{
    m_grid->setMultiSelect(on);
}

bool Tfm_BaseSingle::multiSelect() const
{
    return m_grid->multiSelect();
}

void Tfm_BaseSingle::setListResult(DbResult &&result)
{
    m_grid->setResult(std::move(result));
}

void Tfm_BaseSingle::closeList()
{
    qry_List->close();
}

bool Tfm_BaseSingle::ReopenList(const QString &selectHead, const QString &orderBy)
{
    setMultiSelect(false);
    const bool ok = OpenList(selectHead, orderBy);
    setMultiSelect(true);
    return ok;
}

void Tfm_BaseSingle::FormShow()
{
    TBaseListCore::FormShow();
    gd_List->setUpdatesEnabled(false);
    m_grid->layout()->restore();
    LoadList();
    if (SelectMode != 0 && !objectName().contains(QLatin1String(WindowKeys::Product)))
        setMultiSelect(false);
    if (SelectMode != 0)
        gd_List->setFocus(Qt::OtherFocusReason); // arrows and Enter pick without the mouse
    m_grid->layout()->resetChanged();
    gd_List->setUpdatesEnabled(true);
}

void Tfm_BaseSingle::saveWindowState()
{
    TBaseListCore::saveWindowState();
    m_grid->layout()->save();
}

bool Tfm_BaseSingle::FormKeyDown(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && QApplication::focusWidget() == gd_List
        && canSelect()) {
        // A picker takes the highlighted row before any focus move: moving on into the class tree
        // beside the grid could reload the list under the highlight. The picker closes, so there is
        // nothing left to move the focus in.
        act_SelectExecute();
        return true;
    }
    return TBaseListCore::FormKeyDown(event);
}

void Tfm_BaseSingle::gd_ListCellDblClick()
{
    if (SelectMode == 1 || SelectMode == 2)
        act_SelectExecute();
    else
        manageDoubleClick();
}

void Tfm_BaseSingle::act_UnsortExecute()
{
    m_grid->unsort();
}

void Tfm_BaseSingle::act_DelExecute()
{
    if (!checkDataForCommand(RightCode + Rights::Delete))
        return;
    if (selectedRecords().isEmpty() && currentRecord() >= 0)
        selectRecords({currentRecord()});
    if (CheckBeforeDelete())
        return;
    const QList<int> records = selectedRecords();
    if (!Msg::ask(QStringLiteral("请确认是否删除当前选中的［%1］条记录").arg(records.size()), this, Msg::NoIcon))
        return;

    DeleteOK = true;
    DeleteError.clear();
    QVariantList keys;
    for (int record : records) {
        const qint64 key = m_grid->id(record, KeyFieldName);
        if (key >= 0)
            keys << key;
    }
    if (!keys.isEmpty()) {
        // All selected rows go in one transaction, however many there are.
        DbTransaction tx;
        DeleteOK = tx.ok() && fm_DM->deleteByKeys(TableName, KeyFieldName, keys, &DeleteError) && tx.commit();
        if (!DeleteOK && DeleteError.isEmpty())
            DeleteError = tx.error();
    }
    if (DeleteOK) {
        act_RefreshExecute();
        Msg::info(DeleteRecordDoneText, this);
    } else {
        Msg::info(DeleteRecordFailedText + QStringLiteral("\r") + DeleteError, this);
        gd_List->clearSelection();
    }
    setMultiSelect(true);
}

void Tfm_BaseSingle::btn_ExportClick()
{
    // Lists with a summary row under the grid (products, partners) write it as the last row.
    m_grid->exportGrid(RightCode + Rights::Export, ModuleName);
}
