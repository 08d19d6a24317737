#pragma once
#include "ClassedList.h"

class QLabel;

// The product catalogue, with the product-class tree beside the grid: choosing a class lists its
// products and those of every class below it. As a picker it lets the user select several
// products at once.
class Tfm_Product : public Tfm_ClassedList
{
    Q_OBJECT
public:
    explicit Tfm_Product(QWidget *parent = nullptr);

    QLabel *lbl_TS; // the multi-selection hint of the picker

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

    static const QString ClassTreeSql;

public slots:
    void N_DRClick() override;

protected:
    void FormShow() override;

private:
    void FormCreate();
};
