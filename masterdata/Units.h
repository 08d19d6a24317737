#pragma once
#include "BaseSingle.h"

class QAction;
class QMenu;

class QSplitterHandle;
class QTreeView;
class TClassTree;
class TGridFooter;
class TTreeModel;

// The business partners (customers, suppliers, stores, own branches), with the partner-class tree
// beside the grid: choosing a class lists its partners and those of every class below it.
class Tfm_Units : public Tfm_BaseSingle
{
    Q_OBJECT
public:
    QMenu *pop_DR;  // the add button's drop-down
    QAction *N_DR;
    explicit Tfm_Units(QWidget *parent = nullptr);

    QWidget *RzPanel1;          // the tree panel
    QSplitterHandle *Splitter1; // between the tree panel and the grid
    QTreeView *trv_Class;
    TTreeModel *qry_Dept;       // the partner classes
    TGridFooter *gd_ListFooter; // the row count under the code column

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

    // The filter tail of the list: chosen class, search, stopped records.
    void BuildFilter();

    // The chosen class's record in qry_Dept; -1 when none or the root "往来单位分类" is chosen.
    int chosenClass() const;
    bool chooseClass(const QString &autoid); // "0" chooses the root; false when not in the tree

    static const QString ClassTreeSql;

public slots:
    void N_DRClick(); // "批量导入": the import window, modal
    void trv_ClassClick();
    void trv_ClassExpanding(const QModelIndex &index);
    void trv_ClassCollapsing(const QModelIndex &index);

protected:
    void FormShow() override;

private:
    void FormCreate();
    TClassTree *m_tree;
};
