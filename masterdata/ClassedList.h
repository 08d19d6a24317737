#pragma once
#include "BaseSingle.h"

class QAction;
class QMenu;
class QSplitterHandle;
class QTreeView;
class TClassTree;
class TGridFooter;
class TTreeModel;

// A flat list with its class tree beside the grid and a count row under it (the products, the
// partners): choosing a class lists its records and those of every class below it. The add button
// drops down "批量导入", the list's import window.
class Tfm_ClassedList : public Tfm_BaseSingle
{
    Q_OBJECT
public:
    QMenu *pop_DR;  // the add button's drop-down
    QAction *N_DR;

    QWidget *RzPanel1;          // the tree panel
    QSplitterHandle *Splitter1; // between the tree panel and the grid
    QTreeView *trv_Class;
    TTreeModel *qry_Dept;       // the classes the tree shows
    TGridFooter *gd_ListFooter; // the row count under the code column

    int chosenClass() const;                 // record in qry_Dept; -1 for none or the root
    bool chooseClass(const QString &autoid); // "0" chooses the root; false when not in the tree

public slots:
    virtual void N_DRClick() = 0; // "批量导入": the import window, modal
    void trv_ClassClick();

protected:
    explicit Tfm_ClassedList(QWidget *parent = nullptr);
    void FormShow() override;

    // Reads the classes, and reloads the list whenever the chosen class changes.
    void openClasses(const QString &treeSql);
    // The filter tail of the list: the chosen class of classTable (by the records' typeid), the
    // search, stopped records.
    void BuildClassFilter(const QString &classTable);

    TClassTree *m_tree;
};
