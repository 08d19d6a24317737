#pragma once
#include "BaseSingle.h"

class QAction;
class QLabel;
class QMenu;
class QSplitterHandle;
class QTreeView;
class TClassTree;
class TGridFooter;
class TTreeModel;

// The product catalogue, with the product-class tree beside the grid: choosing a class lists its
// products and those of every class below it. As a picker it lets the user select several
// products at once.
class Tfm_Product : public Tfm_BaseSingle
{
    Q_OBJECT
public:
    QMenu *pop_DR;  // the add button's drop-down
    QAction *N_DR;
    explicit Tfm_Product(QWidget *parent = nullptr);

    QWidget *RzPanel1;          // the tree panel
    QSplitterHandle *Splitter1; // between the tree panel and the grid
    QTreeView *trv_Class;
    TTreeModel *qry_Dept;       // the classes the tree shows
    QLabel *lbl_TS;             // the multi-selection hint of the picker
    TGridFooter *gd_ListFooter; // the row count under the code column

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

    int chosenClass() const;                   // record in qry_Dept; -1 for none or the root
    bool chooseClass(const QString &autoid);   // "0" chooses the root; false when not in the tree

    static const QString ClassTreeSql;

public slots:
    void N_DRClick(); // "批量导入": the import window, modal
    void trv_ClassClick();

protected:
    void FormShow() override;

private:
    void FormCreate();
    TClassTree *m_tree;
};
