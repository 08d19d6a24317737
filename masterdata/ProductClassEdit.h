/*
 * Declares the edit dialog that Tfm_ProductClass creates for its tree.
 */
#pragma once
#include "CodeTreeEdit.h"

class Tfm_ProductClassEdit : public TCodeTreeEdit
{
    Q_OBJECT
public:
    explicit Tfm_ProductClassEdit(QWidget *parent = nullptr);
};
