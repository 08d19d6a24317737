/*
 * The product list window is a class-tree list whose grid columns and module description both come
 * from the Product record. The class filter is rebuilt against tProductClass before each reload.
 * Editing opens a Tfm_ProductEdit dialog, and the import menu item runs the product import window
 * modally.
 */
#include "Product.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "ProductEdit.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "TreeModel.h"
#include "WPInport.h"
#include "WindowKeys.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

// Built once from the class table and its caption; FormCreate passes it to openClasses to fill the
// tree.
const QString Tfm_Product::ClassTreeSql = Records::classTreeSelect(QStringLiteral("tProductClass"), QStringLiteral("物品分类"));


Tfm_Product::Tfm_Product(QWidget *parent)
    : Tfm_ClassedList(parent)
{
    lbl_TS = new QLabel(QStringLiteral("提示：可按住Ctrl或Shift单击鼠标多选"), this);
    lbl_TS->setObjectName(QStringLiteral("lbl_TS"));
    lbl_TS->setStyleSheet(QStringLiteral("color: blue;"));
    lbl_TS->setContentsMargins(8, 2, 8, 2);
    lbl_TS->hide();
    // The hint sits directly below Label1 and stays hidden until FormShow finds a picker mode.
    m_mainLayout->insertWidget(m_mainLayout->indexOf(Label1) + 1, lbl_TS);

    setColumns(GridColumns(Records::byKey(WindowKeys::Product)));
    gd_ListFooter->setCountSummary(QStringLiteral("gd_Listcode"), QStringLiteral("合计：0"));
    FormCreate();
}

void Tfm_Product::FormCreate()
{
    describeModule(Records::byKey(WindowKeys::Product), Rights::Product, QStringLiteral("物品信息"));

    openClasses(ClassTreeSql);
}

void Tfm_Product::FormShow()
{
    // Only SelectMode 1 and 2 show the hint; in any other mode it stays hidden.
    lbl_TS->setVisible(SelectMode == 1 || SelectMode == 2);
    Tfm_ClassedList::FormShow();
}

void Tfm_Product::LoadList()
{
    // The class filter has to be built before ReopenList requeries with the product record's
    // select head and order.
    BuildClassFilter(QStringLiteral("tProductClass"));
    const Records::RecordType &record = Records::byKey(WindowKeys::Product);
    ReopenList(QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}

void Tfm_Product::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    ShowEditDialog(new Tfm_ProductEdit(this), Mode, ID, CallerName);
}

bool Tfm_Product::CheckBeforeDelete()
{
    return false; // bill lines keep their own copy of the code, name, model, brand and unit
}

void Tfm_Product::N_DRClick()
{
    // The import window checks its own rights; the list is not reloaded afterwards.
    fm_WPInport = new Tfm_WPInport(this);
    // showModal blocks until the import window closes, so it can be deleted right after. The
    // member is then cleared so it never points at the freed window.
    fm_WPInport->showModal();
    delete fm_WPInport;
    fm_WPInport = nullptr;
}
