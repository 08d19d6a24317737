#include "BaseSingle.h"

#include "GridFooter.h"
#include "GridStorage.h"
#include "Global.h"
#include "Msg.h"
#include "ReportCommands.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const int DeleteChunk = 500; // ids bound per statement; far below either engine's limit
}

Tfm_BaseSingle::Tfm_BaseSingle(QWidget *parent)
    : TBaseListCore(parent)
{
    qry_List = new TListModel(this);
    qry_List->setObjectName(QStringLiteral("qry_List"));
    gd_List = new QTableView(this);
    gd_List->setObjectName(QStringLiteral("gd_List"));
    gd_List->setModel(qry_List);
    gd_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gd_List->setSortingEnabled(true);
    gd_List->horizontalHeader()->setSortIndicatorShown(true);
    gd_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    gd_List->horizontalHeader()->setSectionsMovable(true);
    gd_List->horizontalHeader()->setStretchLastSection(false);
    gd_List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gd_List->verticalHeader()->setDefaultSectionSize(22);
    gd_List->setWordWrap(false);
    // Rows are picked whole: Tab (and Enter, which the form turns into Tab) leaves the grid
    // instead of walking the cells, so Enter in a picker takes the row the user is on.
    gd_List->setTabKeyNavigation(false);
    m_mainLayout->addWidget(gd_List, 1);

    connect(gd_List, &QTableView::doubleClicked, this, &Tfm_BaseSingle::gd_ListCellDblClick);
    rmrpt_List->MultiSelect = [this](bool on) { setMultiSelect(on); };
    connect(gd_List->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { LayoutChanged = true; });
    connect(gd_List->horizontalHeader(), &QHeaderView::sectionMoved, this, [this] { LayoutChanged = true; });
    addHeaderMenu(gd_List->horizontalHeader(), [this] {
        if (visibleColumns() != VisibleColumnsAtShow)
            LayoutChanged = true;
    });
}

void Tfm_BaseSingle::setColumns(const QList<TListColumn> &columns)
{
    qry_List->setColumns(columns);
    qry_List->setStopColumnName(gd_List->objectName() + QStringLiteral("stop"));
    const QSignalBlocker block(gd_List->horizontalHeader());
    for (int i = 0; i < columns.size(); ++i)
        gd_List->setColumnWidth(i, columns[i].Width);
}

int Tfm_BaseSingle::visibleColumns() const
{
    int n = 0;
    for (int i = 0; i < gd_List->horizontalHeader()->count(); ++i)
        n += gd_List->isColumnHidden(i) ? 0 : 1;
    return n;
}

int Tfm_BaseSingle::currentRecord() const
{
    const QModelIndex i = gd_List->selectionModel()->currentIndex();
    return i.isValid() ? qry_List->recordOfRow(i.row()) : -1;
}

bool Tfm_BaseSingle::setCurrentRecord(int record)
{
    const int row = qry_List->rowOfRecord(record);
    if (row < 0)
        return false;
    const QModelIndex i = qry_List->index(row, 0);
    gd_List->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    gd_List->scrollTo(i);
    return true;
}

bool Tfm_BaseSingle::focusRecord(int record)
{
    const int row = qry_List->rowOfRecord(record);
    if (row < 0)
        return false;
    const QModelIndex i = qry_List->index(row, 0);
    gd_List->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    gd_List->scrollTo(i);
    return true;
}

QList<int> Tfm_BaseSingle::selectedRecords() const
{
    return SelectedRecords(gd_List, qry_List);
}

void Tfm_BaseSingle::selectRecords(const QList<int> &records)
{
    SelectRecords(gd_List, qry_List, records);
}

void Tfm_BaseSingle::setMultiSelect(bool on)
{
    gd_List->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool Tfm_BaseSingle::multiSelect() const
{
    return gd_List->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void Tfm_BaseSingle::setListResult(DbResult &&result)
{
    qry_List->setResult(std::move(result));
    const QHeaderView *h = gd_List->horizontalHeader();
    if (h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < qry_List->columnCount())
        qry_List->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    if (qry_List->rowCount() > 0)
        setCurrentRecord(qry_List->recordOfRow(0));
}

void Tfm_BaseSingle::closeList()
{
    qry_List->close();
}

bool Tfm_BaseSingle::ReopenList(const QString &selectHead, const QString &orderBy)
{
    setMultiSelect(false);
    gd_List->setUpdatesEnabled(false);
    const bool ok = OpenList(selectHead, orderBy);
    gd_List->setUpdatesEnabled(true);
    setMultiSelect(true);
    return ok;
}

void Tfm_BaseSingle::FormShow()
{
    TBaseListCore::FormShow();
    gd_List->setUpdatesEnabled(false);
    TGirdStorage::RestoreGridViewLayout(gd_List, objectName() + gd_List->objectName());
    LoadList();
    if (SelectMode != 0 && !objectName().contains(QLatin1String("fm_Product")))
        setMultiSelect(false);
    if (SelectMode != 0)
        gd_List->setFocus(Qt::OtherFocusReason); // arrows and Enter pick without the mouse
    LayoutChanged = false;
    VisibleColumnsAtShow = visibleColumns();
    gd_List->setUpdatesEnabled(true);
}

void Tfm_BaseSingle::saveWindowState()
{
    TBaseListCore::saveWindowState();
    if (visibleColumns() != VisibleColumnsAtShow)
        LayoutChanged = true;
    if (!LayoutChanged)
        return;
    LayoutChanged = false;
    TGirdStorage storage;
    storage.FormName = objectName();
    storage.GridView = gd_List;
    storage.FileName = objectName() + gd_List->objectName();
    storage.SaveGridViewLayout();
}

bool Tfm_BaseSingle::FormKeyDown(QKeyEvent *event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && QApplication::focusWidget() == gd_List) {
        const bool used = TBaseListCore::FormKeyDown(event);
        act_SelectExecute();
        return used;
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
    gd_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    qry_List->unsort();
}

void Tfm_BaseSingle::act_DelExecute()
{
    if (!checkDataForCommand(RightCode + QStringLiteral("03")))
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
        const QString key = qry_List->text(record, KeyFieldName);
        if (key.isEmpty())
            continue;
        bool numeric = false;
        const qint64 n = key.toLongLong(&numeric);
        keys << (numeric ? QVariant(n) : QVariant(key));
    }
    if (!keys.isEmpty()) {
        if (!SqlDialect::isIdentifier(TableName) || !SqlDialect::isIdentifier(KeyFieldName)) {
            DeleteOK = false;
            DeleteError = QStringLiteral("invalid table name");
        } else {
            // All selected rows go in one transaction, however many there are.
            DbTransaction tx;
            DeleteOK = tx.ok();
            DeleteError = tx.error();
            for (int from = 0; DeleteOK && from < keys.size(); from += DeleteChunk) {
                const QVariantList part = keys.mid(from, DeleteChunk);
                QStringList marks;
                for (int i = 0; i < part.size(); ++i)
                    marks << QStringLiteral("?");
                const DbResult r = fm_DM->query(QStringLiteral("DELETE FROM %1 WHERE %2 IN (%3)")
                                                    .arg(TableName, KeyFieldName, marks.join(QLatin1Char(','))),
                                                part);
                if (!r.ok) {
                    DeleteOK = false;
                    DeleteError = r.error;
                }
            }
            if (DeleteOK && !tx.commit()) {
                DeleteOK = false;
                DeleteError = tx.error();
            }
        }
    }
    if (DeleteOK) {
        act_RefreshExecute();
        Msg::info(QStringLiteral("删除记录成功!"), this);
    } else {
        Msg::info(QStringLiteral("删除记录失败,") + QStringLiteral("\r") + DeleteError, this);
        gd_List->clearSelection();
    }
    setMultiSelect(true);
}

void Tfm_BaseSingle::btn_ExportClick()
{
    // Lists with a summary row under the grid (products, partners) write it as the last row.
    ListExport::ExportGrid(this, RightCode + QStringLiteral("08"), ModuleName, gd_List, qry_List,
                           findChild<TGridFooter *>(QStringLiteral("gd_ListFooter")));
}
