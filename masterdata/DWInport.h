#pragma once
#include "InportBase.h"

// The 单位 import: schemes of kind "单位" and the import run into the 单位 table.
class Tfm_DWInport : public TInportBase
{
    Q_OBJECT
public:
    explicit Tfm_DWInport(QWidget *parent = nullptr);
};

extern Tfm_DWInport *fm_DWInport; // the open import window, null when none
