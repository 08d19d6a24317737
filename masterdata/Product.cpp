#include "Product.h"

#include "ClassTree.h"
#include "GridFooter.h"
#include "ProductEdit.h"
#include "Rights.h"
#include "TreeModel.h"
#include "WPInport.h"

#include <QLabel>
#include <QMenu>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

const QString Tfm_Product::ClassTreeSql = TClassTree::treeSql(QStringLiteral("tProductClass"), QStringLiteral("物品分类"));

const QString Tfm_Product::ListSql = QStringLiteral(
    "select A.autoid,A.code,A.name,A.py,A.prop,A.spdl,A.sppp,A.spxh,A.spdw,A.spcd,A.spcj,A.bxq,A.spdj,A.typeid,"
    "A.sptm,A.stop,A.kcxx,A.kcsx,A.zxjj,A.pfj,A.lsj,A.pfxx,A.pfsx,A.lsxx,A.lssx,A.memo,A.jjbl,A.syjx,"
    "B.Name as TypeName from tProduct A left join tProductClass B on A.TypeID=B.autoid");

Tfm_Product::Tfm_Product(QWidget *parent)
    : Tfm_ClassedList(parent)
{
    lbl_TS = new QLabel(QStringLiteral("提示：可按住Ctrl或Shift单击鼠标多选"), this);
    lbl_TS->setObjectName(QStringLiteral("lbl_TS"));
    lbl_TS->setStyleSheet(QStringLiteral("color: blue;"));
    lbl_TS->setContentsMargins(8, 2, 8, 2);
    lbl_TS->hide();
    m_mainLayout->insertWidget(m_mainLayout->indexOf(Label1) + 1, lbl_TS);

    QList<TListColumn> columns = {
        {QStringLiteral("code"), QStringLiteral("物品编码"), QStringLiteral("gd_Listcode"), 90},
        {QStringLiteral("name"), QStringLiteral("物品名称"), QStringLiteral("gd_Listname"), 140},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_Listpy"), 70},
        {QStringLiteral("TypeName"), QStringLiteral("物品分类"), QStringLiteral("gd_ListTypeName"), 90},
        {QStringLiteral("sppp"), QStringLiteral("物品品牌"), QStringLiteral("gd_Listsppp"), 80},
        {QStringLiteral("spxh"), QStringLiteral("规格型号"), QStringLiteral("gd_Listspxh"), 90},
        {QStringLiteral("spdw"), QStringLiteral("单位"), QStringLiteral("gd_Listspdw"), 50},
        {QStringLiteral("spcj"), QStringLiteral("生产厂家"), QStringLiteral("gd_Listspcj"), 120},
        {QStringLiteral("spcd"), QStringLiteral("产地"), QStringLiteral("gd_Listspcd"), 80},
        {QStringLiteral("lsj"), QStringLiteral("默认售价"), QStringLiteral("gd_Listlsj"), 80, false, {}, 0,
         QStringLiteral("0.####")},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_Liststop"), 60, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_Listmemo"), 160},
    };
    // The price reads alike on both engines: four decimals at most, no trailing zeros; formatted
    // when a cell is shown, sorted by its value.
    columns[9].Display = [](const QVariant &v) { return Tfm_ProductEdit::PriceText(v); };
    setColumns(columns);
    gd_ListFooter->setCountSummary(QStringLiteral("gd_Listcode"), QStringLiteral("合计：0"));
    FormCreate();
}

void Tfm_Product::FormCreate()
{
    RightCode = Rights::Product;
    ReportCode.clear();
    ModuleName = QStringLiteral("物品信息");
    FormCode = QStringLiteral("fm_Product");
    TableName = QStringLiteral("tProduct");
    KeyFieldName = QStringLiteral("autoid");
    setObjectName(FormCode);
    setReportFields({"autoid=", "code=物品编码", "name=物品名称", "py=助记码", "TypeName=物品分类", "sppp=物品品牌",
                     "spxh=规格型号", "spdw=单位", "spcd=产地", "spcj=生产厂家", "typeid=", "stop=是否停用", "lsj=默认售价",
                     "memo=备注"},
                    {{QStringLiteral("lsj"), -1}}, {}, {QStringLiteral("stop")});
    setWindowTitle(ModuleName);

    openClasses(ClassTreeSql);
}

void Tfm_Product::FormShow()
{
    lbl_TS->setVisible(SelectMode == 1 || SelectMode == 2);
    Tfm_ClassedList::FormShow();
}

void Tfm_Product::LoadList()
{
    BuildClassFilter(QStringLiteral("tProductClass"));
    ReopenList(ListSql, QStringLiteral(" order by A.code"));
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
    fm_WPInport->showModal();
    delete fm_WPInport;
    fm_WPInport = nullptr;
}
