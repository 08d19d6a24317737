/*
 * The partner-class edit dialog: the generic code-tree editor with this kind's labels.
 */
#include "UnitClassEdit.h"

#include "UnitClass.h"

Tfm_UnitClassEdit::Tfm_UnitClassEdit(QWidget *parent)
    : TCodeTreeEdit(Tfm_UnitClass::Kind(), QStringLiteral("类别编码："), QStringLiteral("类别名称："), parent)
{
    setObjectName(QStringLiteral("fm_UnitClassEdit"));
}
