/*
 * The product-class edit dialog is the shared code-tree editor, given the product-class
 * description and its two captions.
 */
#include "ProductClassEdit.h"

#include "ProductClass.h"

Tfm_ProductClassEdit::Tfm_ProductClassEdit(QWidget *parent)
    : TCodeTreeEdit(Tfm_ProductClass::Kind(), QStringLiteral("类别编码："), QStringLiteral("类别名称："), parent)
{
    setObjectName(QStringLiteral("fm_ProductClassEdit"));
}
