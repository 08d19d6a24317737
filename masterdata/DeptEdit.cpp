/*
 * Builds the department editor from the department kind, with two extra boxes for the fzr and
 * phone fields.
 */
#include "DeptEdit.h"

#include "Dept.h"

#include <QLineEdit>

Tfm_DeptEdit::Tfm_DeptEdit(QWidget *parent)
    : TCodeTreeEdit(Tfm_Dept::Kind(), QStringLiteral("部门编码："), QStringLiteral("部门名称："), parent)
{
    setObjectName(QStringLiteral("fm_DeptEdit"));
    edt_Fzr = insertEdit("edt_Fzr", QStringLiteral("负责人："), QStringLiteral("fzr"));
    edt_Phone = insertEdit("edt_Phone", QStringLiteral("部门电话："), QStringLiteral("phone"));
}
