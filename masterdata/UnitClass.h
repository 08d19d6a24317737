#pragma once
#include "CodeTreeList.h"

// Classes of business partners: a code tree.
class Tfm_UnitClass : public TCodeTreeList
{
    Q_OBJECT
public:
    explicit Tfm_UnitClass(QWidget *parent = nullptr);

    static TCodeTreeKind Kind();

protected:
    TCodeTreeEdit *createEditForm() override;
};
