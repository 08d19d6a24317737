/*
 * Describes the partner-class code tree for the generic tree list: its record, right, code table,
 * and the tUnit.TypeID reference that refuses to delete a class still in use.
 */
#include "UnitClass.h"

#include "Rights.h"
#include "UnitClassEdit.h"
#include "Global.h"
#include "WindowKeys.h"

TCodeTreeKind Tfm_UnitClass::Kind()
{
    TCodeTreeKind k;
    k.Record = &Records::byKey(WindowKeys::UnitClass);
    k.RightCode = Rights::UnitClass;
    k.ModuleName = QStringLiteral("往来单位分类");
    k.ChildCodeTable = QStringLiteral("tUnitClass");
    k.ReferTable = QStringLiteral("tUnit");
    k.ReferField = QStringLiteral("TypeID");
    k.ChildText = ClassHasChildrenText;
    k.ReferText = QStringLiteral("对不起,当前分类有单位信息,不能删除!");
    k.TabCaption = QStringLiteral("往来单位分类");
    return k;
}

Tfm_UnitClass::Tfm_UnitClass(QWidget *parent)
    : TCodeTreeList(Kind(), parent)
{
}

// The edit dialog gets this list as its parent.
TCodeTreeEdit *Tfm_UnitClass::createEditForm()
{
    return new Tfm_UnitClassEdit(this);
}
