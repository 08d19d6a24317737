/*
 * Declares the department edit dialog and its two extra boxes.
 */
#pragma once
#include "CodeTreeEdit.h"

class Tfm_DeptEdit : public TCodeTreeEdit
{
    Q_OBJECT
public:
    explicit Tfm_DeptEdit(QWidget *parent = nullptr);

    QLineEdit *edt_Fzr;
    QLineEdit *edt_Phone;
};
