#include "Units.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "DWInport.h"
#include "Rights.h"
#include "TreeModel.h"
#include "UnitsEdit.h"

#include <QMenu>
#include <QSplitter>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tfm_Units::ClassTreeSql = TClassTree::treeSql(QStringLiteral("tUnitClass"), QStringLiteral("往来单位分类"));
const QString Tfm_Units::ListSql =
    QStringLiteral("select A.*,B.Name as TypeName from tUnit A left join tUnitClass B on A.TypeID=B.autoid");

Tfm_Units::Tfm_Units(QWidget *parent)
    : Tfm_ClassedList(parent)
{
    setColumns({
        {QStringLiteral("code"), QStringLiteral("单位编码"), QStringLiteral("gd_Listcode"), 90},
        {QStringLiteral("name"), QStringLiteral("单位名称"), QStringLiteral("gd_Listname"), 180},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_Listpy"), 70},
        {QStringLiteral("TypeName"), QStringLiteral("所属分类"), QStringLiteral("gd_ListTypeName"), 100},
        {QStringLiteral("address"), QStringLiteral("单位地址"), QStringLiteral("gd_Listaddress"), 180},
        {QStringLiteral("contact"), QStringLiteral("联系人"), QStringLiteral("gd_Listcontact"), 70},
        {QStringLiteral("phone"), QStringLiteral("联系电话"), QStringLiteral("gd_Listphone"), 100},
        {QStringLiteral("mobile"), QStringLiteral("手机号码"), QStringLiteral("gd_Listmobile"), 100},
        {QStringLiteral("fax"), QStringLiteral("传真"), QStringLiteral("gd_Listfax"), 100},
        {QStringLiteral("post"), QStringLiteral("邮编"), QStringLiteral("gd_Listpost"), 60},
        {QStringLiteral("kfh"), QStringLiteral("开户银行"), QStringLiteral("gd_Listkfh"), 120},
        {QStringLiteral("zh"), QStringLiteral("银行帐号"), QStringLiteral("gd_Listzh"), 140},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_Liststop"), 60, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_Listmemo"), 160},
    });
    gd_ListFooter->setCountSummary(QStringLiteral("gd_Listcode"), QStringLiteral("0"));
    FormCreate();
}

void Tfm_Units::FormCreate()
{
    RightCode = Rights::Units;
    ReportCode.clear();
    ModuleName = QStringLiteral("往来单位信息");
    FormCode = QStringLiteral("fm_Units");
    TableName = QStringLiteral("tUnit");
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    setReportFields({"autoid=", "code=单位编码", "name=单位名称", "py=助记码", "Prop=", "address=单位地址", "contact=联系人",
                     "phone=联系电话", "fax=传真", "post=邮编", "kfh=开户银行", "zh=银行帐号", "memo=备注", "stop=是否停用",
                     "typeid=", "TypeName=所属分类", "SMS=", "mobile=手机号码", "jcje="},
                    {}, {}, {QStringLiteral("stop")});
    setWindowTitle(ModuleName);
    openClasses(ClassTreeSql);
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
    BuildClassFilter(QStringLiteral("tUnitClass"));
}

void Tfm_Units::LoadList()
{
    BuildFilter();
    ReopenList(ListSql, QStringLiteral(" order by A.code"));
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
