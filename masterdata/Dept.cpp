#include "Dept.h"

#include "DeptEdit.h"
#include "Rights.h"

TCodeTreeKind Tfm_Dept::Kind()
{
    TCodeTreeKind k;
    k.FormCode = QStringLiteral("fm_Dept");
    k.RightCode = Rights::Dept;
    k.ModuleName = QStringLiteral("部门信息");
    k.TableName = QStringLiteral("tDepartment");
    k.ChildCodeTable = QStringLiteral("TDEPARTMENT");
    k.ReferTable = QStringLiteral("tEmployee");
    k.ReferField = QStringLiteral("deptid");
    k.ChildText = QStringLiteral("对不起,当前部门有下级部门,不能删除!");
    k.ReferText = QStringLiteral("对不起,当前部门有员工信息,不能删除!");
    k.TabCaption = QStringLiteral("部门信息");
    k.ReportFields = QStringList{"autoid=", "id=",         "code=部门编码", "name=部门名称", "py=助记码",
                                 "pid=",    "phone=部门电话", "fzr=部门主管",  "stop=是否停用", "memo=备注"};
    return k;
}

Tfm_Dept::Tfm_Dept(QWidget *parent)
    : TCodeTreeList(Kind(), parent)
{
    setColumns({
        {QStringLiteral("name"), QStringLiteral("部门名称"), QStringLiteral("gd_listname"), 180},
        {QStringLiteral("code"), QStringLiteral("部门编码"), QStringLiteral("gd_listcode"), 100},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_listpy"), 90},
        {QStringLiteral("phone"), QStringLiteral("部门电话"), QStringLiteral("gd_listphone"), 110},
        {QStringLiteral("fzr"), QStringLiteral("部门主管"), QStringLiteral("gd_listfzr"), 90},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_liststop"), 70, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_listmemo"), 200},
    });
}

TCodeTreeEdit *Tfm_Dept::createEditForm()
{
    return new Tfm_DeptEdit(this);
}
