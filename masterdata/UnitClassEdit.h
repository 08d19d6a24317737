/*
 * Declares the partner-class edit dialog over the generic code-tree editor.
 */
#pragma once
#include "CodeTreeEdit.h"

class Tfm_UnitClassEdit : public TCodeTreeEdit
{
    Q_OBJECT
public:
    explicit Tfm_UnitClassEdit(QWidget *parent = nullptr);
};
