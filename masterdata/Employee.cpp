/*
 * Lists employees beside a department tree that TClassTree builds from the department table. The
 * tree is opened when the window is created and prepared before each show. Choosing a node
 * refreshes the list, whose filter combines the tree's condition on deptid with the activeOnly
 * condition. A delete is refused at the first selected employee whose code is used as OptCode in
 * TUSER.
 */
#include "Employee.h"

#include "ClassTree.h"
#include "EmployeeEdit.h"
#include "Global.h"
#include "ListFilter.h"
#include "Msg.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "TreeModel.h"
#include "WindowKeys.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

// The tree query is static, so it is built once and shared by every employee window.
const QString Tfm_Employee::DeptTreeSql = Records::classTreeSelect(QStringLiteral("tdepartment"), QStringLiteral("部门信息"));

Tfm_Employee::Tfm_Employee(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    // The tree's panel, label, splitter, view and model are created together; the fields below
    // only alias them.
    m_tree = new TClassTree(this, m_mainLayout, gd_List, QStringLiteral("trv_Dept"), QStringLiteral("所在部门"));
    RzPanel1 = m_tree->panel;
    lbl_Dept = m_tree->label;
    lbl_Dept->setObjectName(QStringLiteral("lbl_Dept"));
    Splitter1 = m_tree->splitter;
    trv_Dept = m_tree->tree;
    qry_Dept = m_tree->model;
    qry_Dept->setObjectName(QStringLiteral("qry_Dept"));

    setColumns(GridColumns(Records::byKey(WindowKeys::Employee)));
    FormCreate();
}

void Tfm_Employee::FormCreate()
{
    describeModule(Records::byKey(WindowKeys::Employee), Rights::Employee, QStringLiteral("员工信息"));

    connect(m_tree, &TClassTree::chosenChanged, this, &Tfm_Employee::trv_DeptChange);
    m_tree->open(DeptTreeSql);
}

void Tfm_Employee::FormShow()
{
    // The tree is prepared before the base show runs.
    m_tree->prepareShow();
    Tfm_BaseSingle::FormShow();
}

int Tfm_Employee::chosenDept() const
{
    return m_tree->chosen();
}

bool Tfm_Employee::chooseDept(const QString &autoid)
{
    return m_tree->choose(autoid);
}

void Tfm_Employee::trv_DeptChange()
{
    // Each change of the chosen department reloads the list through the refresh action.
    act_RefreshExecute();
}

void Tfm_Employee::trv_DeptExpanding(const QModelIndex &index)
{
    m_tree->nodeImageChanged(index);
}

void Tfm_Employee::trv_DeptCollapsing(const QModelIndex &index)
{
    m_tree->nodeImageChanged(index);
}

void Tfm_Employee::LoadList()
{
    QVariantList deptArgs;
    // filter returns the condition text and writes its parameters into deptArgs, and both are
    // passed on together.
    const QString dept = m_tree->filter(QStringLiteral("deptid"), QStringLiteral("tDepartment"), &deptArgs);
    BuildFilter(dept, deptArgs, ListFilter::activeOnly());
    const Records::RecordType &record = Records::byKey(WindowKeys::Employee);
    ReopenList(QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}

void Tfm_Employee::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    ShowEditDialog(new Tfm_EmployeeEdit(this), Mode, ID, CallerName);
}

bool Tfm_Employee::CheckBeforeDelete()
{
    const QList<int> records = selectedRecords();
    for (int record : records) {
        // Each row is focused before it is checked, so on a refusal the offending employee is the
        // current row.
        focusRecord(record);
        const QString code = qry_List->text(record, QStringLiteral("code"));
        // The first code found in TUSER.OptCode stops the loop; true is returned to the caller.
        if (RecordExists(QStringLiteral("TUSER"), QStringLiteral("OptCode"), code)) {
            Msg::info(QStringLiteral("员工编码:") + code + QStringLiteral("在〖用户〗表中已被使用,不能删除!"), this);
            return true;
        }
    }
    return false;
}
