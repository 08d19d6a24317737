#include "Employee.h"

#include "ClassTree.h"
#include "EmployeeEdit.h"
#include "Global.h"
#include "Msg.h"
#include "Rights.h"
#include "TreeModel.h"

#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

const QString Tfm_Employee::DeptTreeSql = TClassTree::treeSql(QStringLiteral("tdepartment"), QStringLiteral("部门信息"));

namespace {
const QString StopClause = QStringLiteral(" AND A.STOP=0");
} // namespace

Tfm_Employee::Tfm_Employee(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    m_tree = new TClassTree(this, m_mainLayout, gd_List, QStringLiteral("trv_Dept"), QStringLiteral("所在部门"));
    RzPanel1 = m_tree->panel;
    lbl_Dept = m_tree->label;
    lbl_Dept->setObjectName(QStringLiteral("lbl_Dept"));
    Splitter1 = m_tree->splitter;
    trv_Dept = m_tree->tree;
    qry_Dept = m_tree->model;
    qry_Dept->setObjectName(QStringLiteral("qry_Dept"));

    QList<TListColumn> columns = {
        {QStringLiteral("code"), QStringLiteral("员工编号"), QStringLiteral("gd_Listcode"), 90},
        {QStringLiteral("name"), QStringLiteral("员工姓名"), QStringLiteral("gd_Listname"), 90},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_Listpy"), 70},
        {QStringLiteral("DeptName"), QStringLiteral("所属部门"), QStringLiteral("gd_ListDeptName"), 100},
        {QStringLiteral("duty"), QStringLiteral("职务"), QStringLiteral("gd_Listduty"), 80},
        {QStringLiteral("cardno"), QStringLiteral("身份证号"), QStringLiteral("gd_Listcardno"), 150},
        {QStringLiteral("sex"), QStringLiteral("性别"), QStringLiteral("gd_Listsex"), 45},
        {QStringLiteral("birthday"), QStringLiteral("生日"), QStringLiteral("gd_Listbirthday"), 90, false, {}, 0,
         QStringLiteral("yyyy-mm-dd")},
        {QStringLiteral("phone"), QStringLiteral("电话"), QStringLiteral("gd_Listphone"), 100},
        {QStringLiteral("mobile"), QStringLiteral("手机"), QStringLiteral("gd_Listmobile"), 100},
        {QStringLiteral("address"), QStringLiteral("住址"), QStringLiteral("gd_Listaddress"), 160},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_Liststop"), 60, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_Listmemo"), 160},
    };
    // The birthday shows the date alone, whatever the engine hands back.
    columns[7].Display = [](const QVariant &v) { return DbResult::dateTimeOf(v).date().toString(Qt::ISODate); };
    setColumns(columns);
    FormCreate();
}

void Tfm_Employee::FormCreate()
{
    RightCode = Rights::Employee;
    ReportCode.clear();
    ModuleName = QStringLiteral("员工信息");
    FormCode = QStringLiteral("fm_Employee");
    TableName = QStringLiteral("tEmployee");
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    setReportFields({"autoid=", "code=员工编号", "name=员工姓名", "py=助记码", "sex=性别", "birthday=生日", "deptid=",
                     "duty=职务", "cardno=身份证号", "address=住址", "phone=电话", "mobile=手机", "stop=是否停用", "memo=备注",
                     "DeptName=所属部门", "wxdj=", "SMS="},
                    {}, {QStringLiteral("birthday")}, {QStringLiteral("stop")});
    setWindowTitle(ModuleName);

    connect(m_tree, &TClassTree::chosenChanged, this, &Tfm_Employee::trv_DeptChange);
    m_tree->open(DeptTreeSql);
}

void Tfm_Employee::FormShow()
{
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
    const QString dept = m_tree->filter(QStringLiteral("deptid"), QStringLiteral("tDepartment"), &deptArgs);
    BuildFilter(dept, deptArgs, StopClause);
    ReopenList(QStringLiteral("select A.*,B.Name as DeptName from tEmployee A left join TDepartment B on A.DeptID=B.autoid"),
               QStringLiteral(" order by A.code"));
}

void Tfm_Employee::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    ShowEditDialog(new Tfm_EmployeeEdit(this), Mode, ID, CallerName);
}

bool Tfm_Employee::CheckBeforeDelete()
{
    const QList<int> records = selectedRecords();
    for (int record : records) {
        focusRecord(record);
        const QString code = qry_List->text(record, QStringLiteral("code"));
        if (RecordExists(QStringLiteral("TUSER"), QStringLiteral("OptCode"), code)) {
            Msg::info(QStringLiteral("员工编码:") + code + QStringLiteral("在〖用户〗表中已被使用,不能删除!"), this);
            return true;
        }
    }
    return false;
}
