/*
 * Declares the product-class list window, a code tree described by Kind.
 */
#pragma once
#include "CodeTreeList.h"

// Product classes: a code tree.
class Tfm_ProductClass : public TCodeTreeList
{
    Q_OBJECT
public:
    explicit Tfm_ProductClass(QWidget *parent = nullptr);

    static TCodeTreeKind Kind();

protected:
    TCodeTreeEdit *createEditForm() override;
};
