#pragma once
#include "BaseListCore.h"
#include "TreeModel.h"

class QTreeView;

// The base of the code-tree list windows (departments, product classes, partner classes): the
// rows shown as a tree by "pid" and "autoid", adding a sibling or a child of the current node,
// single-record delete, and a layout written at every close.
class Tfm_BaseTreeList : public TBaseListCore
{
    Q_OBJECT
public:
    explicit Tfm_BaseTreeList(QWidget *parent = nullptr);

    int AddKind = 0; // 1 add on the same level, 2 add a child; set by the two add commands
    // Tags of the list's fields (lower-case name -> tag); the export leaves out those above 0.
    QHash<QString, int> FieldTags;

    TTreeModel *qry_List;
    QTreeView *gd_list;
    QMenu *pop_Add;
    QAction *dxBarButton2; // "添加同级"
    QAction *dxBarButton3; // "添加下级"

    bool listOpen() const override { return qry_List->isOpen(); }
    const DbResult &listResult() const override { return qry_List->result(); }
    int currentRecord() const override;
    bool setCurrentRecord(int record) override;
    bool currentHasChildren() const;

    void setColumns(const QList<TListColumn> &columns);

public slots:
    void dxBarButton2Click();
    void dxBarButton3Click();
    void act_DelExecute() override;
    void act_UnsortExecute() override;
    void gd_listDblClick();
    void gd_listKeyDown();
    void btn_ExportClick() override;

protected:
    void FormShow() override;
    void saveWindowState() override;
    bool FormKeyDown(QKeyEvent *event) override; // no Enter, Up and Down moves in a tree list
    void setListResult(DbResult &&result) override;
    void closeList() override;

    // Conditions the delete statement adds so that a record that gained children or references
    // since CheckBeforeDelete is not deleted: SQL with '?' placeholders, each bound to the key.
    virtual QString DeleteGuard() const { return QString(); }

    bool ReopenList(const QString &selectHead, const QString &orderBy);
};
