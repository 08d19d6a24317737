#pragma once
#include "BaseEditCore.h"

// The base of the flat edit dialogs (dictionary, employees, products, partners, users). Closed
// after records were saved with "保存并添加", a modal dialog ends with OK.
class Tfm_BaseSingleEdit : public TBaseEditCore
{
    Q_OBJECT
public:
    explicit Tfm_BaseSingleEdit(QWidget *parent = nullptr);

protected:
    void FormClose(QCloseEvent *event) override;
};
