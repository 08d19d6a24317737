/*
 * Describes departments as a code tree. The kind names the record, the right, the tables and the
 * texts shown when a delete is refused, and the list opens a department editor for each edit.
 */
#include "Dept.h"

#include "DeptEdit.h"
#include "Rights.h"
#include "WindowKeys.h"

// A fresh kind is built on each call, and both the list and the edit dialog take their settings
// from it.
TCodeTreeKind Tfm_Dept::Kind()
{
    TCodeTreeKind k;
    k.Record = &Records::byKey(WindowKeys::Dept);
    k.RightCode = Rights::Dept;
    k.ModuleName = QStringLiteral("部门信息");
    k.ChildCodeTable = QStringLiteral("TDEPARTMENT");
    k.ReferTable = QStringLiteral("tEmployee");
    k.ReferField = QStringLiteral("deptid");
    k.ChildText = QStringLiteral("对不起,当前部门有下级部门,不能删除!");
    k.ReferText = QStringLiteral("对不起,当前部门有员工信息,不能删除!");
    k.TabCaption = QStringLiteral("部门信息");
    return k;
}

Tfm_Dept::Tfm_Dept(QWidget *parent)
    : TCodeTreeList(Kind(), parent)
{
}

TCodeTreeEdit *Tfm_Dept::createEditForm()
{
    return new Tfm_DeptEdit(this);
}
