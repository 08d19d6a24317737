#include "Product.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "ProductEdit.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "TreeModel.h"
#include "WPInport.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tfm_Product::ClassTreeSql = Records::classTreeSelect(QStringLiteral("tProductClass"), QStringLiteral("物品分类"));


namespace {
const QString StopClause = QStringLiteral(" AND A.STOP=0");
}

Tfm_Product::Tfm_Product(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    btn_Add->setText(QStringLiteral("添 加"));
    pop_DR = new QMenu(btn_Add);
    pop_DR->setObjectName(QStringLiteral("pop_DR"));
    N_DR = pop_DR->addAction(QStringLiteral("批量导入"));
    N_DR->setObjectName(QStringLiteral("N_DR"));
    btn_Add->setMenu(pop_DR);
    btn_Add->setPopupMode(QToolButton::MenuButtonPopup);
    connect(N_DR, &QAction::triggered, this, &Tfm_Product::N_DRClick);

    lbl_TS = new QLabel(QStringLiteral("提示：可按住Ctrl或Shift单击鼠标多选"), this);
    lbl_TS->setObjectName(QStringLiteral("lbl_TS"));
    lbl_TS->setStyleSheet(QStringLiteral("color: blue;"));
    lbl_TS->setContentsMargins(8, 2, 8, 2);
    lbl_TS->hide();
    m_mainLayout->insertWidget(m_mainLayout->indexOf(Label1) + 1, lbl_TS);

    gd_ListFooter = TClassTree::addFooter(this, m_mainLayout, gd_List, qry_List);
    m_tree = new TClassTree(this, m_mainLayout, gd_ListFooter->parentWidget(), QStringLiteral("trv_Class"), QString());
    RzPanel1 = m_tree->panel;
    Splitter1 = m_tree->splitter;
    trv_Class = m_tree->tree;
    qry_Dept = m_tree->model;
    qry_Dept->setObjectName(QStringLiteral("qry_Dept"));

    setColumns(GridColumns(Records::Product()));
    gd_ListFooter->setCountSummary(QStringLiteral("gd_Listcode"), QStringLiteral("合计：0"));
    FormCreate();
}

void Tfm_Product::FormCreate()
{
    RightCode = Rights::Product;
    ReportCode.clear();
    ModuleName = QStringLiteral("物品信息");
    FormCode = QLatin1String(Records::Product().formKey);
    TableName = QLatin1String(Records::Product().tableName);
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    const Records::PrintFields print = Records::printFields(Records::Product());
    setReportFields(print.entries, print.numbers, print.dates, print.checks);
    setWindowTitle(ModuleName);

    connect(m_tree, &TClassTree::chosenChanged, this, &Tfm_Product::trv_ClassClick);
    m_tree->open(ClassTreeSql);
}

void Tfm_Product::FormShow()
{
    m_tree->prepareShow();
    lbl_TS->setVisible(SelectMode == 1 || SelectMode == 2);
    Tfm_BaseSingle::FormShow();
}

int Tfm_Product::chosenClass() const
{
    return m_tree->chosen();
}

bool Tfm_Product::chooseClass(const QString &autoid)
{
    return m_tree->choose(autoid);
}

void Tfm_Product::trv_ClassClick()
{
    act_RefreshExecute();
}

void Tfm_Product::LoadList()
{
    QVariantList classArgs;
    const QString cls = m_tree->filter(QStringLiteral("typeid"), QStringLiteral("tProductClass"), &classArgs);
    BuildFilter(cls, classArgs, StopClause);
    ReopenList(QLatin1String(Records::Product().selectHead), QLatin1String(Records::Product().orderBy));
}

void Tfm_Product::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    auto *dlg = new Tfm_ProductEdit(this);
    dlg->CallerName = CallerName;
    dlg->EditMode = Mode;
    dlg->RecordID = ID;
    ShowEditDialog(dlg);
}

bool Tfm_Product::CheckBeforeDelete()
{
    return false; // bill lines keep their own copy of the code, name, model, brand and unit
}

void Tfm_Product::N_DRClick()
{
    // The import window checks its own rights; the list is not reloaded afterwards.
    fm_WPInport = new Tfm_WPInport(this);
    fm_WPInport->showModal();
    delete fm_WPInport;
    fm_WPInport = nullptr;
}
