/*
 * Declares the department list: a code tree with its own kind and edit dialog.
 */
#pragma once
#include "CodeTreeList.h"

// Departments: a code tree.
class Tfm_Dept : public TCodeTreeList
{
    Q_OBJECT
public:
    explicit Tfm_Dept(QWidget *parent = nullptr);

    static TCodeTreeKind Kind();

protected:
    TCodeTreeEdit *createEditForm() override;
};
