#pragma once
#include "BaseEditCore.h"

// The base of the code-tree edit dialogs. The opening tree list says where a new record goes:
// AddKind 1 beside its current node, 2 below it; ParentID is the new record's parent ("0" = top).
class Tfm_BaseTreeListEdit : public TBaseEditCore
{
    Q_OBJECT
public:
    explicit Tfm_BaseTreeListEdit(QWidget *parent = nullptr);

    int AddKind = 0;
    QString ParentID = QStringLiteral("0");

    bool opensSameAs(const TBaseEditCore *other) const override;

protected:
    void BeforeAppend() override; // caption "添加同级" or "添加下级"
};
