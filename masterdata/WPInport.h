#pragma once
#include "InportBase.h"

// The 物品 import: schemes of kind "物品" and the import run into the 物品 table.
class Tfm_WPInport : public TInportBase
{
    Q_OBJECT
public:
    explicit Tfm_WPInport(QWidget *parent = nullptr);
};

extern Tfm_WPInport *fm_WPInport; // the open import window, null when none
