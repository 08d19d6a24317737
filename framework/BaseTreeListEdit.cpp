/*
 * Captions the dialog by AddKind when appending, and treats another dialog as the same only when,
 * in add mode, it also shares AddKind and the trimmed ParentID.
 */
#include "BaseTreeListEdit.h"

Tfm_BaseTreeListEdit::Tfm_BaseTreeListEdit(QWidget *parent)
    : TBaseEditCore(parent)
{
    setWindowTitle(QStringLiteral("单表编辑窗体"));
}

void Tfm_BaseTreeListEdit::BeforeAppend()
{
    setWindowTitle(AddKind == 1 ? QStringLiteral("添加同级") : QStringLiteral("添加下级"));
}

bool Tfm_BaseTreeListEdit::opensSameAs(const TBaseEditCore *other) const
{
    auto *tree = qobject_cast<const Tfm_BaseTreeListEdit *>(other);
    return TBaseEditCore::opensSameAs(other) && tree
        && (EditMode != 1 || (tree->AddKind == AddKind && tree->ParentID.trimmed() == ParentID.trimmed()));
}
