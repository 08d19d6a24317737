#include "Employee.h"

#include "EmployeeEdit.h"
#include "Global.h"
#include "Msg.h"
#include "TreeModel.h"

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

const QString Tfm_Employee::DeptTreeSql = QStringLiteral(
    "select * from (\n"
    "select autoid,id,code,name,pid,0 as statindex from tdepartment where COALESCE(stop,0)=0\n"
    "union all\n"
    "select 0 as autoid,'' as id,'' as code,'部门信息' as name,0 as pid,0 as statindex"
    " where exists (select 1 from tdepartment)\n"
    ") A order by pid,autoid");

namespace {
const QString StopClause = QStringLiteral(" AND A.STOP=0");

// The department nodes: an open folder while expanded, a closed one while collapsed.
class DeptIcons : public QIdentityProxyModel
{
public:
    DeptIcons(QTreeView *view, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_view(view)
    {
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == 0)
            return m_view->style()->standardIcon(m_view->isExpanded(index) ? QStyle::SP_DirOpenIcon
                                                                           : QStyle::SP_DirClosedIcon);
        return QIdentityProxyModel::data(index, role);
    }
    void imageChanged(const QModelIndex &index) { emit dataChanged(index, index, {Qt::DecorationRole}); }

private:
    QTreeView *m_view;
};
} // namespace

Tfm_Employee::Tfm_Employee(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto *panel = new QVBoxLayout(RzPanel1);
    panel->setContentsMargins(0, 0, 0, 0);
    panel->setSpacing(0);
    lbl_Dept = new QLabel(QStringLiteral("所在部门"), RzPanel1);
    lbl_Dept->setObjectName(QStringLiteral("lbl_Dept"));
    lbl_Dept->setAlignment(Qt::AlignCenter);
    lbl_Dept->setContentsMargins(4, 4, 4, 4);
    qry_Dept = new TTreeModel(this);
    qry_Dept->setObjectName(QStringLiteral("qry_Dept"));
    qry_Dept->setColumns({{QStringLiteral("name"), QStringLiteral("所在部门"), QStringLiteral("trv_Deptname"), 160}});
    trv_Dept = new QTreeView(RzPanel1);
    trv_Dept->setObjectName(QStringLiteral("trv_Dept"));
    auto *icons = new DeptIcons(trv_Dept, this);
    icons->setSourceModel(qry_Dept);
    trv_Dept->setModel(icons);
    trv_Dept->setHeaderHidden(true);
    trv_Dept->setEditTriggers(QAbstractItemView::NoEditTriggers);
    trv_Dept->setSelectionMode(QAbstractItemView::SingleSelection);
    trv_Dept->setUniformRowHeights(true);
    panel->addWidget(lbl_Dept);
    panel->addWidget(trv_Dept, 1);

    // The grid moves from the base's layout into the splitter beside the tree panel.
    m_mainLayout->removeWidget(gd_List);
    m_body = new QSplitter(Qt::Horizontal, this);
    m_body->setObjectName(QStringLiteral("pnl_Body"));
    m_body->addWidget(RzPanel1);
    m_body->addWidget(gd_List);
    m_body->setStretchFactor(0, 0);
    m_body->setStretchFactor(1, 1);
    m_body->setSizes({180, 720});
    m_body->setChildrenCollapsible(false);
    Splitter1 = m_body->handle(1);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    m_mainLayout->addWidget(m_body, 1);

    setColumns({
        {QStringLiteral("code"), QStringLiteral("员工编号"), QStringLiteral("gd_Listcode"), 90},
        {QStringLiteral("name"), QStringLiteral("员工姓名"), QStringLiteral("gd_Listname"), 90},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_Listpy"), 70},
        {QStringLiteral("DeptName"), QStringLiteral("所属部门"), QStringLiteral("gd_ListDeptName"), 100},
        {QStringLiteral("duty"), QStringLiteral("职务"), QStringLiteral("gd_Listduty"), 80},
        {QStringLiteral("cardno"), QStringLiteral("身份证号"), QStringLiteral("gd_Listcardno"), 150},
        {QStringLiteral("sex"), QStringLiteral("性别"), QStringLiteral("gd_Listsex"), 45},
        {QStringLiteral("birthday"), QStringLiteral("生日"), QStringLiteral("gd_Listbirthday"), 90},
        {QStringLiteral("phone"), QStringLiteral("电话"), QStringLiteral("gd_Listphone"), 100},
        {QStringLiteral("mobile"), QStringLiteral("手机"), QStringLiteral("gd_Listmobile"), 100},
        {QStringLiteral("address"), QStringLiteral("住址"), QStringLiteral("gd_Listaddress"), 160},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_Liststop"), 60, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_Listmemo"), 160},
    });
    FormCreate();
}

void Tfm_Employee::FormCreate()
{
    RightCode = QStringLiteral("0203");
    ReportCode.clear();
    ModuleName = QStringLiteral("员工信息");
    FormCode = QStringLiteral("fm_Employee");
    TableName = QStringLiteral("tEmployee");
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    setWindowTitle(ModuleName);

    m_deptChangeAttached = false;
    connect(trv_Dept->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        if (m_deptChangeAttached)
            trv_DeptChange();
    });
    connect(trv_Dept, &QTreeView::expanded, this, &Tfm_Employee::trv_DeptExpanding);
    connect(trv_Dept, &QTreeView::collapsed, this, &Tfm_Employee::trv_DeptCollapsing);

    qry_Dept->close();
    DbResult r = fm_DM ? fm_DM->query(DeptTreeSql) : DbResult();
    if (r.ok) {
        qry_Dept->setResult(std::move(r));
    } else {
        Msg::info(QStringLiteral("对不起,读取数据表失败") + QStringLiteral("\r\r")
                      + (fm_DM ? r.error : QStringLiteral("数据库未连接")),
                  this);
    }
}

void Tfm_Employee::FormShow()
{
    m_deptChangeAttached = false;
    if (trv_Dept->model()->rowCount() > 0)
        trv_Dept->expand(trv_Dept->model()->index(0, 0));
    trv_Dept->selectionModel()->clear();
    m_deptChangeAttached = true;
    const bool hasDepts = qry_Dept->recordCount() > 0;
    RzPanel1->setVisible(hasDepts);
    Splitter1->setVisible(hasDepts);
    Tfm_BaseSingle::FormShow();
}

int Tfm_Employee::chosenDept() const
{
    const QModelIndex i = trv_Dept->selectionModel()->currentIndex();
    if (!i.isValid() || (!i.parent().isValid() && i.row() == 0))
        return -1;
    return qry_Dept->recordOf(static_cast<QIdentityProxyModel *>(trv_Dept->model())->mapToSource(i));
}

bool Tfm_Employee::chooseDept(const QString &autoid)
{
    const int record = qry_Dept->findRecord(QStringLiteral("autoid"), autoid);
    if (record < 0)
        return false;
    const QModelIndex i =
        static_cast<QIdentityProxyModel *>(trv_Dept->model())->mapFromSource(qry_Dept->indexOfRecord(record));
    trv_Dept->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    return true;
}

void Tfm_Employee::trv_DeptChange()
{
    act_RefreshExecute();
}

void Tfm_Employee::trv_DeptExpanding(const QModelIndex &index)
{
    static_cast<DeptIcons *>(trv_Dept->model())->imageChanged(index);
}

void Tfm_Employee::trv_DeptCollapsing(const QModelIndex &index)
{
    static_cast<DeptIcons *>(trv_Dept->model())->imageChanged(index);
}

void Tfm_Employee::LoadList()
{
    // A department covers the departments below it: their tree ids begin with its id.
    QString dept;
    QVariantList deptArgs;
    const int record = chosenDept();
    if (record >= 0) {
        dept = QStringLiteral(" AND A.deptid in (SELECT autoid FROM tDepartment where id like ?)");
        deptArgs << qry_Dept->text(record, QStringLiteral("id")) + QLatin1Char('%');
    }
    BuildFilter(dept, deptArgs, StopClause);
    ReopenList(QStringLiteral("select A.*,B.Name as DeptName from tEmployee A left join TDepartment B on A.DeptID=B.autoid"),
               QStringLiteral(" order by A.code"));
}

void Tfm_Employee::setListResult(DbResult &&result)
{
    // The birthday column shows the date alone, whatever the engine hands back.
    const int col = result.column(QStringLiteral("birthday"));
    if (col >= 0)
        for (auto &row : result.rows)
            if (!row[col].isNull())
                row[col] = DbResult::dateTimeOf(row[col]).date();
    Tfm_BaseSingle::setListResult(std::move(result));
}

void Tfm_Employee::ShowEditForm(int Mode, const QString &ID, const QString &CallerName)
{
    auto *dlg = new Tfm_EmployeeEdit(this);
    dlg->CallerName = CallerName;
    dlg->EditMode = Mode;
    dlg->RecordID = ID;
    ShowEditDialog(dlg);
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
