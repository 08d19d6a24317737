/*
 * Base for flat lists that have a class tree: the constructor gives the add button an import
 * drop-down, wraps the grid with a count footer, and puts that panel beside a TClassTree whose
 * parts are exposed under the list's own member names. Subclasses call openClasses, after which
 * each change of class refreshes the list, and build their filter through BuildClassFilter.
 */
#include "ClassedList.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "ListFilter.h"
#include "TreeModel.h"

#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

Tfm_ClassedList::Tfm_ClassedList(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    btn_Add->setText(QStringLiteral("添 加"));
    pop_DR = new QMenu(btn_Add);
    pop_DR->setObjectName(QStringLiteral("pop_DR"));
    N_DR = pop_DR->addAction(QStringLiteral("批量导入"));
    N_DR->setObjectName(QStringLiteral("N_DR"));
    btn_Add->setMenu(pop_DR);
    btn_Add->setPopupMode(QToolButton::MenuButtonPopup);
    connect(N_DR, &QAction::triggered, this, &Tfm_ClassedList::N_DRClick);

    // The footer is added first, so the panel holding grid and footer, not the bare grid, is what
    // moves into the tree's splitter.
    gd_ListFooter = TClassTree::addFooter(this, m_mainLayout, gd_List, qry_List);
    m_tree = new TClassTree(this, m_mainLayout, gd_ListFooter->parentWidget(), QStringLiteral("trv_Class"), QString());
    RzPanel1 = m_tree->panel;
    Splitter1 = m_tree->splitter;
    trv_Class = m_tree->tree;
    qry_Dept = m_tree->model;
    qry_Dept->setObjectName(QStringLiteral("qry_Dept"));
}

void Tfm_ClassedList::openClasses(const QString &treeSql)
{
    connect(m_tree, &TClassTree::chosenChanged, this, &Tfm_ClassedList::trv_ClassClick);
    m_tree->open(treeSql);
}

void Tfm_ClassedList::FormShow()
{
    // The tree is reset before the base show so that the list's first load finds no class chosen.
    m_tree->prepareShow();
    Tfm_BaseSingle::FormShow();
}

int Tfm_ClassedList::chosenClass() const
{
    return m_tree->chosen();
}

bool Tfm_ClassedList::chooseClass(const QString &autoid)
{
    return m_tree->choose(autoid);
}

void Tfm_ClassedList::trv_ClassClick()
{
    act_RefreshExecute();
}

void Tfm_ClassedList::BuildClassFilter(const QString &classTable)
{
    QVariantList classArgs;
    const QString cls = m_tree->filter(QStringLiteral("typeid"), classTable, &classArgs);
    BuildFilter(cls, classArgs, ListFilter::activeOnly());
}
