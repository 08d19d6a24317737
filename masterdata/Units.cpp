/*
 * Lists partners beside the partner-class tree. The class tree opens once, at creation. Each load
 * rebuilds the filter from the chosen class, then reopens the grid with the record type's select
 * head and order.
 */
#include "Units.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "DWInport.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "TreeModel.h"
#include "UnitsEdit.h"
#include "WindowKeys.h"

#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Built once, during static initialisation, from the class table and a caption.
const QString Tfm_Units::ClassTreeSql = Records::classTreeSelect(QStringLiteral("tUnitClass"), QStringLiteral("往来单位分类"));

Tfm_Units::Tfm_Units(QWidget *parent)
    : Tfm_ClassedList(parent)
{
    setColumns(GridColumns(Records::byKey(WindowKeys::Units)));
    gd_ListFooter->setCountSummary(QStringLiteral("gd_Listcode"), QStringLiteral("0"));
    FormCreate();
}

void Tfm_Units::FormCreate()
{
    describeModule(Records::byKey(WindowKeys::Units), Rights::Units, QStringLiteral("往来单位信息"));
    openClasses(ClassTreeSql);
}

void Tfm_Units::trv_ClassExpanding(const QModelIndex &index)
{
    // Expanding and collapsing both tell the tree to refresh the node's image.
    m_tree->nodeImageChanged(index);
}

void Tfm_Units::trv_ClassCollapsing(const QModelIndex &index)
{
    m_tree->nodeImageChanged(index);
}

void Tfm_Units::BuildFilter()
{
    BuildClassFilter(QStringLiteral("tUnitClass"));
}

void Tfm_Units::LoadList()
{
    // The filter is rebuilt before the reopen, so the grid follows the current class and search.
    BuildFilter();
    const Records::RecordType &record = Records::byKey(WindowKeys::Units);
    ReopenList(QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}

void Tfm_Units::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    ShowEditDialog(new Tfm_UnitsEdit(this), Mode, ID, CallerName);
}

bool Tfm_Units::CheckBeforeDelete()
{
    // Partners are referred to on bills by name only, so nothing blocks their delete.
    return false;
}

void Tfm_Units::N_DRClick()
{
    // The import window checks its own rights; the list is not reloaded afterwards.
    fm_DWInport = new Tfm_DWInport(this);
    fm_DWInport->showModal();
    delete fm_DWInport;
    fm_DWInport = nullptr;
}
