#include "Units.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "DWInport.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "TreeModel.h"
#include "UnitsEdit.h"

#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tfm_Units::ClassTreeSql = Records::classTreeSelect(QStringLiteral("tUnitClass"), QStringLiteral("往来单位分类"));

namespace {
const QString StopClause = QStringLiteral(" AND A.STOP=0");
}

Tfm_Units::Tfm_Units(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    gd_ListFooter = TClassTree::addFooter(this, m_mainLayout, gd_List, qry_List);
    m_tree = new TClassTree(this, m_mainLayout, gd_ListFooter->parentWidget(), QStringLiteral("trv_Class"), QString());
    RzPanel1 = m_tree->panel;
    Splitter1 = m_tree->splitter;
    trv_Class = m_tree->tree;
    qry_Dept = m_tree->model;
    qry_Dept->setObjectName(QStringLiteral("qry_Dept"));

    setColumns(GridColumns(Records::Units()));
    gd_ListFooter->setCountSummary(QStringLiteral("gd_Listcode"), QStringLiteral("0"));
    FormCreate();
}

void Tfm_Units::FormCreate()
{
    RightCode = Rights::Units;
    ReportCode.clear();
    ModuleName = QStringLiteral("往来单位信息");
    FormCode = QLatin1String(Records::Units().formKey);
    TableName = QLatin1String(Records::Units().tableName);
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    const Records::PrintFields print = Records::printFields(Records::Units());
    setReportFields(print.entries, print.numbers, print.dates, print.checks);
    setWindowTitle(ModuleName);
    btn_Add->setText(QStringLiteral("添 加"));
    pop_DR = new QMenu(btn_Add);
    pop_DR->setObjectName(QStringLiteral("pop_DR"));
    N_DR = pop_DR->addAction(QStringLiteral("批量导入"));
    N_DR->setObjectName(QStringLiteral("N_DR"));
    btn_Add->setMenu(pop_DR);
    btn_Add->setPopupMode(QToolButton::MenuButtonPopup);
    connect(N_DR, &QAction::triggered, this, &Tfm_Units::N_DRClick);

    connect(m_tree, &TClassTree::chosenChanged, this, &Tfm_Units::trv_ClassClick);
    m_tree->open(ClassTreeSql);
}

void Tfm_Units::FormShow()
{
    m_tree->prepareShow();
    Tfm_BaseSingle::FormShow();
}

int Tfm_Units::chosenClass() const
{
    return m_tree->chosen();
}

bool Tfm_Units::chooseClass(const QString &autoid)
{
    return m_tree->choose(autoid);
}

void Tfm_Units::trv_ClassClick()
{
    act_RefreshExecute();
}

void Tfm_Units::trv_ClassExpanding(const QModelIndex &index)
{
    m_tree->nodeImageChanged(index);
}

void Tfm_Units::trv_ClassCollapsing(const QModelIndex &index)
{
    m_tree->nodeImageChanged(index);
}

void Tfm_Units::BuildFilter()
{
    QVariantList classArgs;
    const QString typeFilter = m_tree->filter(QStringLiteral("typeid"), QStringLiteral("tUnitClass"), &classArgs);
    Tfm_BaseSingle::BuildFilter(typeFilter, classArgs, StopClause);
}

void Tfm_Units::LoadList()
{
    BuildFilter();
    ReopenList(QLatin1String(Records::Units().selectHead), QLatin1String(Records::Units().orderBy));
}

void Tfm_Units::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    auto *dlg = new Tfm_UnitsEdit(this);
    dlg->CallerName = CallerName;
    dlg->EditMode = Mode;
    dlg->RecordID = ID;
    ShowEditDialog(dlg);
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
