/*
 * Builds a tree list window: a TTreeModel shown in a QTreeView, plus an add button whose menu
 * chooses between adding a sibling and adding a child. Query results arrive through setListResult,
 * which reapplies the header's sort, expands the tree and makes the first top row current.
 * FormShow restores the saved column layout before LoadList fills the tree, and saveWindowState
 * writes that layout back. Delete checks the right, asks, runs a keyed delete with the subclass's
 * guard, and refreshes on success.
 */
#include "BaseTreeList.h"

#include "Global.h"
#include "GridStorage.h"
#include "Msg.h"
#include "Records.h"
#include "Rights.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

Tfm_BaseTreeList::Tfm_BaseTreeList(QWidget *parent)
    : TBaseListCore(parent)
{
    qry_List = new TTreeModel(this);
    qry_List->setObjectName(QStringLiteral("qry_List"));
    gd_list = new QTreeView(this);
    gd_list->setObjectName(QStringLiteral("gd_list"));
    gd_list->setModel(qry_List);
    gd_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_list->setSelectionMode(QAbstractItemView::SingleSelection);
    gd_list->setExpandsOnDoubleClick(false);
    gd_list->setSortingEnabled(true);
    // Section -1 clears the indicator, so rows keep the query's order until the user clicks a
    // header.
    gd_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    gd_list->header()->setSectionsMovable(true);
    gd_list->header()->setStretchLastSection(false);
    gd_list->setUniformRowHeights(true);
    m_mainLayout->addWidget(gd_list, 1);
    connect(gd_list, &QTreeView::doubleClicked, this, &Tfm_BaseTreeList::gd_listDblClick);
    addHeaderMenu(gd_list->header(), [] {});

    btn_Add->setText(QStringLiteral("添 加"));
    pop_Add = new QMenu(btn_Add);
    pop_Add->setObjectName(QStringLiteral("pop_Add"));
    dxBarButton2 = pop_Add->addAction(QStringLiteral("添加同级"));
    dxBarButton2->setObjectName(QStringLiteral("dxBarButton2"));
    dxBarButton3 = pop_Add->addAction(QStringLiteral("添加下级"));
    dxBarButton3->setObjectName(QStringLiteral("dxBarButton3"));
    connect(dxBarButton2, &QAction::triggered, this, &Tfm_BaseTreeList::dxBarButton2Click);
    connect(dxBarButton3, &QAction::triggered, this, &Tfm_BaseTreeList::dxBarButton3Click);
    btn_Add->setMenu(pop_Add);
    btn_Add->setPopupMode(QToolButton::MenuButtonPopup);
    // A click on the button itself adds on the same level.
    disconnect(btn_Add, &QToolButton::clicked, nullptr, nullptr);
    connect(btn_Add, &QToolButton::clicked, this, &Tfm_BaseTreeList::dxBarButton2Click);
}

void Tfm_BaseTreeList::setColumns(const QList<TListColumn> &columns)
{
    qry_List->setColumns(columns);
    // The stop column's name comes from the view's object name, which gives "gd_liststop".
    qry_List->setStopColumnName(gd_list->objectName() + QStringLiteral("stop"));
    // Widths go by position: columns[i] sizes view column i.
    for (int i = 0; i < columns.size(); ++i)
        gd_list->setColumnWidth(i, columns[i].Width);
}

int Tfm_BaseTreeList::currentRecord() const
{
    return qry_List->recordOf(gd_list->currentIndex());
}

bool Tfm_BaseTreeList::setCurrentRecord(int record)
{
    const QModelIndex i = qry_List->indexOfRecord(record);
    // An invalid index means the record is not in the tree, and the current row stays as it was.
    if (!i.isValid())
        return false;
    // Every ancestor is expanded first; otherwise the row could stay inside a collapsed branch
    // where scrollTo cannot show it.
    for (QModelIndex p = i.parent(); p.isValid(); p = p.parent())
        gd_list->expand(p);
    gd_list->setCurrentIndex(i);
    gd_list->scrollTo(i);
    return true;
}

bool Tfm_BaseTreeList::currentHasChildren() const
{
    const QModelIndex i = gd_list->currentIndex();
    // Children hang off column 0, so an index in any other column is moved there before the count.
    return i.isValid() && qry_List->rowCount(i.siblingAtColumn(0)) > 0;
}

void Tfm_BaseTreeList::setListResult(DbResult &&result)
{
    qry_List->setResult(std::move(result));
    const QHeaderView *h = gd_list->header();
    // The sort is reapplied only when the indicator names an existing column; -1 (unsorted) and a
    // section past the new columns are skipped.
    if (h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < qry_List->columnCount())
        qry_List->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    gd_list->expandAll();
    if (qry_List->rowCount() > 0)
        gd_list->setCurrentIndex(qry_List->index(0, 0));
}

void Tfm_BaseTreeList::closeList()
{
    qry_List->close();
}

bool Tfm_BaseTreeList::ReopenList(const QString &selectHead, const QString &orderBy)
{
    return OpenList(selectHead, orderBy);
}

void Tfm_BaseTreeList::FormShow()
{
    TBaseListCore::FormShow();
    gd_list->setUpdatesEnabled(false);
    // The layout key is the window's object name plus "gd_list", the same name saveWindowState
    // writes under.
    TGirdStorage::RestoreTreeListLayout(gd_list, objectName() + gd_list->objectName());
    LoadList();
    gd_list->setUpdatesEnabled(true);
    if (SelectMode != 0)
        gd_list->setFocus(Qt::OtherFocusReason); // arrows and Enter pick without the mouse
}

void Tfm_BaseTreeList::saveWindowState()
{
    TBaseListCore::saveWindowState();
    TGirdStorage storage;
    storage.FormName = objectName();
    storage.TreeList = gd_list;
    storage.FileName = objectName() + gd_list->objectName();
    storage.SaveTreeListLayout();
}

bool Tfm_BaseTreeList::FormKeyDown(QKeyEvent *event)
{
    // Only Enter is handled here; false passes every other key back to the caller.
    if (event->key() != Qt::Key_Return && event->key() != Qt::Key_Enter)
        return false;
    if (QApplication::focusWidget() == edt_Value) {
        edt_ValueKeyPress();
        return true;
    }
    if (QApplication::focusWidget() == gd_list) {
        gd_listKeyDown();
        return true;
    }
    return false;
}

void Tfm_BaseTreeList::dxBarButton2Click()
{
    // AddKind tells act_AddExecute where the new record goes: 1 places it beside the current node.
    AddKind = 1;
    act_AddExecute();
}

void Tfm_BaseTreeList::dxBarButton3Click()
{
    // 2 places the new record below the current node, as its child.
    AddKind = 2;
    act_AddExecute();
}

void Tfm_BaseTreeList::gd_listDblClick()
{
    // Parent rows ignore double clicks, and they are not expanded either, so only leaves are
    // picked or opened.
    if (!gd_list->currentIndex().isValid() || currentHasChildren())
        return;
    // SelectMode 1 or 2 hands the leaf to act_SelectExecute; any other mode goes to
    // manageDoubleClick.
    if (SelectMode == 1 || SelectMode == 2)
        act_SelectExecute();
    else
        manageDoubleClick();
}

void Tfm_BaseTreeList::gd_listKeyDown()
{
    const QModelIndex i = gd_list->currentIndex();
    if (!i.isValid())
        return;
    // On a parent, Enter expands it; on a leaf, it selects in any SelectMode.
    if (currentHasChildren())
        gd_list->expand(i.siblingAtColumn(0));
    else
        act_SelectExecute();
}

void Tfm_BaseTreeList::act_UnsortExecute()
{
    // The indicator is cleared too, otherwise setListResult would sort by it again at the next
    // refresh.
    gd_list->header()->setSortIndicator(-1, Qt::AscendingOrder);
    qry_List->unsort();
}

void Tfm_BaseTreeList::act_DelExecute()
{
    // Each gate returns silently: first the delete right, then a true from CheckBeforeDelete, then
    // the user's answer.
    if (!checkDataForCommand(RightCode + Rights::Delete))
        return;
    if (CheckBeforeDelete())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否删除当前记录"), this, Msg::NoIcon))
        return;

    DeleteOK = true;
    DeleteError.clear();
    const int record = currentRecord();
    // The key is -1 when no row is current or the list is closed, and then no statement runs.
    const qint64 k = record >= 0 && listOpen() ? listResult().id(record, KeyFieldName) : -1;
    if (k >= 0) {
        if (!SqlDialect::isIdentifier(TableName) || !SqlDialect::isIdentifier(KeyFieldName)) {
            DeleteOK = false;
            DeleteError = QStringLiteral("invalid table name");
        } else {
            // The guard repeats the checks in the statement itself: children or references that
            // appeared after CheckBeforeDelete keep the record.
            const QString guard = DeleteGuard();
            QVariantList args{k};
            // One key for the record plus one per '?' in the guard: a guard with two placeholders
            // gives args {k, k, k}.
            for (int i = 0; i < guard.count(QLatin1Char('?')); ++i)
                args << k;
            const DbResult r = fm_DM->query(
                Records::deleteByKey(TableName, KeyFieldName, guard), args);
            if (!r.ok) {
                DeleteOK = false;
                DeleteError = r.error;
            } else if (r.rowsAffected == 0 && !guard.isEmpty()) {
                // Not deleted: say why, as the check before the question would have.
                if (CheckBeforeDelete())
                    return;
                // CheckBeforeDelete found nothing this time either, so the record is reported as
                // changed or deleted elsewhere.
                DeleteOK = false;
                DeleteError = QStringLiteral("记录已被其他用户修改或删除!");
            }
        }
    }
    // The refresh comes before the message, so the deleted row is already gone when the message
    // shows.
    if (DeleteOK) {
        act_RefreshExecute();
        Msg::info(DeleteRecordDoneText, this);
    } else {
        Msg::info(DeleteRecordFailedText + QStringLiteral("\r") + DeleteError, this);
    }
}

void Tfm_BaseTreeList::btn_ExportClick()
{
    // FieldTags keeps fields tagged above 0 out of the export; the export right code is passed
    // along with the rows.
    ListExport::ExportDataSet(this, RightCode + Rights::Export, ModuleName, listOpen(), listResult(),
                              qry_List->columns(), FieldTags, 0);
}
