#include "UnitClass.h"

#include "Rights.h"
#include "UnitClassEdit.h"
#include "Global.h"

TCodeTreeKind Tfm_UnitClass::Kind()
{
    TCodeTreeKind k;
    k.FormCode = QStringLiteral("fm_UnitClass");
    k.RightCode = Rights::UnitClass;
    k.ModuleName = QStringLiteral("往来单位分类");
    k.TableName = QStringLiteral("tUnitClass");
    k.ChildCodeTable = QStringLiteral("tUnitClass");
    k.ReferTable = QStringLiteral("tUnit");
    k.ReferField = QStringLiteral("TypeID");
    k.ChildText = ClassHasChildrenText;
    k.ReferText = QStringLiteral("对不起,当前分类有单位信息,不能删除!");
    k.TabCaption = QStringLiteral("往来单位分类");
    k.ReportFields = TCodeTreeKind::ClassReportFields;
    return k;
}

Tfm_UnitClass::Tfm_UnitClass(QWidget *parent)
    : TCodeTreeList(Kind(), parent)
{
    setColumns({
        {QStringLiteral("name"), QStringLiteral("类别名称"), QStringLiteral("gd_listname"), 180},
        {QStringLiteral("code"), QStringLiteral("类别编码"), QStringLiteral("gd_listcode"), 100},
        {QStringLiteral("py"), QStringLiteral("助记码"), QStringLiteral("gd_listpy"), 90},
        {QStringLiteral("autoid"), QStringLiteral("ID"), QStringLiteral("gd_listautoid"), 60},
        {QStringLiteral("stop"), QStringLiteral("是否停用"), QStringLiteral("gd_liststop"), 70, true},
        {QStringLiteral("memo"), QStringLiteral("备注"), QStringLiteral("gd_listmemo"), 200},
    });
}

TCodeTreeEdit *Tfm_UnitClass::createEditForm()
{
    return new Tfm_UnitClassEdit(this);
}
