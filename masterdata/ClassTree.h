#pragma once
#include <QObject>
#include <QString>
#include <QVariantList>

class QLabel;
class QModelIndex;
class QSplitter;
class QSplitterHandle;
class QTableView;
class QTreeView;
class QVBoxLayout;
class QWidget;
class TGridFooter;
class TListModel;
class TTreeModel;

// The class tree at the left of a flat list (departments beside the employees, partner classes
// beside the partners): the active classes under one artificial root, read once when the list is
// created. Choosing a node other than the root narrows the list to that class and every class
// below it.
class TClassTree : public QObject
{
    Q_OBJECT
public:
    // Moves the list's grid from listLayout into a splitter beside the tree panel. An empty caption
    // gives the panel no caption label.
    TClassTree(QWidget *list, QVBoxLayout *listLayout, QWidget *grid, const QString &treeName,
               const QString &caption);

    QWidget *panel;            // RzPanel1
    QLabel *label;             // nullptr without a caption
    QSplitterHandle *splitter; // Splitter1
    QTreeView *tree;
    TTreeModel *model;         // the class query

    // Reads the classes; on failure shows the read failure with the database's text.
    bool open(const QString &sql);
    // Before the list's first load: root open, nothing chosen, the panel hidden when there is no
    // class at all. Changes of the chosen class are reported from here on (the root counts as none).
    void prepareShow();

    int chosen() const;                   // record of the chosen class; -1 for none or the root
    bool choose(const QString &autoid);   // "0" chooses the root; false when not in the tree
    // The condition that a row's class lies in the chosen class's subtree (Records::subtreeCondition),
    // empty when none is chosen.
    QString filter(const QString &column, const QString &classTable, QVariantList *args) const;
    static QString subtreeFilter(const QString &column, const QString &classTable, const QString &id,
                                 QVariantList *args);

    // Puts a count row under the list's grid in a panel (pnl_Grid, the footer's parent) that takes the
    // grid's place, so the two move into the splitter together.
    static TGridFooter *addFooter(QWidget *list, QVBoxLayout *listLayout, QTableView *grid, TListModel *rows);


signals:
    void chosenChanged();

public slots:
    void nodeImageChanged(const QModelIndex &index); // expanded: open folder; collapsed: closed one

private:
    QSplitter *m_body;
    bool m_attached = false;
    int m_chosen = -1; // the class last reported
};
