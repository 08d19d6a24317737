#include "ProductClass.h"

#include "ProductClassEdit.h"
#include "Global.h"
#include "Rights.h"

TCodeTreeKind Tfm_ProductClass::Kind()
{
    TCodeTreeKind k;
    k.FormCode = QStringLiteral("fm_ProductClass");
    k.RightCode = Rights::ProductClass;
    k.ModuleName = QStringLiteral("物品分类");
    k.TableName = QStringLiteral("tProductClass");
    k.ChildCodeTable = QStringLiteral("tProductClass");
    k.ReferTable = QStringLiteral("tProduct");
    k.ReferField = QStringLiteral("TypeID");
    k.ChildText = ClassHasChildrenText;
    k.ReferText = QStringLiteral("对不起,当前分类有物品信息,不能删除!");
    k.TabCaption = QStringLiteral("商品分类");
    k.ReportFields = TCodeTreeKind::ClassReportFields;
    return k;
}

Tfm_ProductClass::Tfm_ProductClass(QWidget *parent)
    : TCodeTreeList(Kind(), parent)
{
    setColumns({
        {QStringLiteral("name"), QStringLiteral("类别名称"), QStringLiteral("gd_listname"), 180},
        {QStringLiteral("code"), QStringLiteral("类别编码"), QStringLiteral("gd_listcode"), 100},
        {QStringLiteral("autoid"), QStringLiteral("ID"), QStringLiteral("gd_listautoid"), 60},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_listpy"), 90},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_liststop"), 70, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_listmemo"), 200},
    });
}

TCodeTreeEdit *Tfm_ProductClass::createEditForm()
{
    return new Tfm_ProductClassEdit(this);
}
