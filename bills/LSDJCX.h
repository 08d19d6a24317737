#pragma once
#include "BaseOperate.h"

// The bill query: one row per bill header over a period, with text filters.
class Tfm_LSDJCX : public Tfm_BaseOperate
{
    Q_OBJECT
public:
    explicit Tfm_LSDJCX(QWidget *parent = nullptr);

    void LoadList() override;

private:
    void FormCreate();
};
