#pragma once
#include "ClassedList.h"

// The business partners (customers, suppliers, stores, own branches), with the partner-class tree
// beside the grid: choosing a class lists its partners and those of every class below it.
class Tfm_Units : public Tfm_ClassedList
{
    Q_OBJECT
public:
    explicit Tfm_Units(QWidget *parent = nullptr);

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

    // The filter tail of the list: chosen class, search, stopped records.
    void BuildFilter();

    static const QString ClassTreeSql;

public slots:
    void N_DRClick() override;
    void trv_ClassExpanding(const QModelIndex &index);
    void trv_ClassCollapsing(const QModelIndex &index);

private:
    void FormCreate();
};
