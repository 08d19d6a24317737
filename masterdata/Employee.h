#pragma once
#include "BaseSingle.h"

class QLabel;
class QSplitterHandle;
class QTreeView;
class TClassTree;
class TTreeModel;

// The employees, with the department tree beside the grid: choosing a department lists its
// employees and those of every department below it.
class Tfm_Employee : public Tfm_BaseSingle
{
    Q_OBJECT
public:
    explicit Tfm_Employee(QWidget *parent = nullptr);

    QWidget *RzPanel1;          // the tree panel
    QLabel *lbl_Dept;           // its caption
    QSplitterHandle *Splitter1; // between the tree panel and the grid
    QTreeView *trv_Dept;
    TTreeModel *qry_Dept;

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;

    // The chosen department's record in qry_Dept; -1 when none or the root "部门信息" is chosen.
    int chosenDept() const;
    bool chooseDept(const QString &autoid); // "0" chooses the root; false when not in the tree

    static const QString DeptTreeSql;
    TClassTree *deptTree() const { return m_tree; }

public slots:
    void trv_DeptChange();
    void trv_DeptExpanding(const QModelIndex &index);
    void trv_DeptCollapsing(const QModelIndex &index);

protected:
    void FormShow() override;

private:
    void FormCreate();
    TClassTree *m_tree;
};
