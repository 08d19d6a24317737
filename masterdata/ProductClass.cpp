/*
 * Describes product classes as a code tree. Kind fills in the record, right, table names and
 * refusal texts that the list and its edit form share, and it names tProduct.TypeID as the
 * reference checked before a class is deleted.
 */
#include "ProductClass.h"

#include "ProductClassEdit.h"
#include "Global.h"
#include "Rights.h"
#include "WindowKeys.h"

TCodeTreeKind Tfm_ProductClass::Kind()
{
    TCodeTreeKind k;
    k.Record = &Records::byKey(WindowKeys::ProductClass);
    k.RightCode = Rights::ProductClass;
    k.ModuleName = QStringLiteral("物品分类");
    k.ChildCodeTable = QStringLiteral("tProductClass");
    k.ReferTable = QStringLiteral("tProduct");
    k.ReferField = QStringLiteral("TypeID");
    k.ChildText = ClassHasChildrenText;
    k.ReferText = QStringLiteral("对不起,当前分类有物品信息,不能删除!");
    k.TabCaption = QStringLiteral("商品分类");
    return k;
}

Tfm_ProductClass::Tfm_ProductClass(QWidget *parent)
    : TCodeTreeList(Kind(), parent)
{
}

TCodeTreeEdit *Tfm_ProductClass::createEditForm()
{
    return new Tfm_ProductClassEdit(this);
}
