/*
 * Builds the class tree that sits at the left of a flat list: a panel, with an optional caption,
 * holding a tree view over a TTreeModel, moved together with the list's grid into a horizontal
 * splitter. The NodeIcons proxy between model and view supplies folder icons from each node's
 * expanded state, and the expand and collapse signals make it announce the change. open fills the
 * model from a query, and prepareShow resets the choice and arms change reporting. chosen, choose
 * and filter translate between the current tree index, model records and a subtree condition.
 * chosenChanged fires only while attached and only when the chosen record differs from the one
 * last reported.
 */
#include "ClassTree.h"

#include "DM.h"
#include "Global.h"
#include "GridFooter.h"
#include "Msg.h"
#include "Records.h"
#include "TreeModel.h"

#include <QIdentityProxyModel>
#include <QLabel>
#include <QSplitter>
#include <QStyle>
#include <QTableView>
#include <QTreeView>
#include <QVBoxLayout>

namespace {
// A node shows an open folder while expanded and a closed one while collapsed, chosen or not.
class NodeIcons : public QIdentityProxyModel
{
public:
    NodeIcons(QTreeView *view, QObject *parent)
        : QIdentityProxyModel(parent)
        , m_view(view)
    {
    }
    // Only column 0's decoration is replaced; the icon is looked up from the view's style on every
    // call, so it follows the view's current expanded state and nothing about it is stored in the
    // model.
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::DecorationRole && index.column() == 0)
            return m_view->style()->standardIcon(m_view->isExpanded(index) ? QStyle::SP_DirOpenIcon
                                                                           : QStyle::SP_DirClosedIcon);
        return QIdentityProxyModel::data(index, role);
    }
    // Announces a decoration-only change for one index so that attached views ask data() again for
    // that node's icon.
    void imageChanged(const QModelIndex &index) { emit dataChanged(index, index, {Qt::DecorationRole}); }

private:
    QTreeView *m_view;
};
} // namespace

TClassTree::TClassTree(QWidget *list, QVBoxLayout *listLayout, QWidget *grid, const QString &treeName,
                       const QString &caption)
    : QObject(list)
{
    panel = new QWidget(list);
    panel->setObjectName(QStringLiteral("RzPanel1"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    label = nullptr;
    if (!caption.isEmpty()) {
        label = new QLabel(caption, panel);
        label->setAlignment(Qt::AlignCenter);
        label->setContentsMargins(4, 4, 4, 4);
        layout->addWidget(label);
    }
    model = new TTreeModel(list);
    model->setColumns({{QStringLiteral("name"), caption, treeName + QStringLiteral("name"), 160}});
    tree = new QTreeView(panel);
    tree->setObjectName(treeName);
    auto *icons = new NodeIcons(tree, this);
    icons->setSourceModel(model);
    tree->setModel(icons);
    tree->setHeaderHidden(true);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setSelectionMode(QAbstractItemView::SingleSelection);
    tree->setUniformRowHeights(true);
    layout->addWidget(tree, 1);

    // The grid is taken out of the list's layout, becomes the splitter's second pane, and the
    // splitter is appended to the layout with stretch 1.
    listLayout->removeWidget(grid);
    m_body = new QSplitter(Qt::Horizontal, list);
    m_body->setObjectName(QStringLiteral("pnl_Body"));
    m_body->addWidget(panel);
    m_body->addWidget(grid);
    // Only the grid pane grows when the list is resized; the tree starts at 180 of the 900 pixels
    // and keeps its width, and neither pane can be collapsed to nothing.
    m_body->setStretchFactor(0, 0);
    m_body->setStretchFactor(1, 1);
    m_body->setSizes({180, 720});
    m_body->setChildrenCollapsible(false);
    // handle(1) is the bar between pane 0 and pane 1; QSplitter never shows the handle before the
    // first pane.
    splitter = m_body->handle(1);
    splitter->setObjectName(QStringLiteral("Splitter1"));
    listLayout->addWidget(m_body, 1);

    // Only a change of the class counts. The view makes its first node (the root, standing for no
    // class, like no node at all) current when the focus first enters it, say by Enter in the grid;
    // that must not reload the list under the highlighted row.
    connect(tree->selectionModel(), &QItemSelectionModel::currentChanged, this, [this] {
        const int now = chosen();
        // m_attached stays false until prepareShow ends, so the expansion and clearing done there
        // emit nothing. Example: with the root current, chosen() gives -1, equal to m_chosen after
        // prepareShow, so no reload follows.
        if (!m_attached || now == m_chosen)
            return;
        m_chosen = now;
        emit chosenChanged();
    });
    connect(tree, &QTreeView::expanded, this, &TClassTree::nodeImageChanged);
    connect(tree, &QTreeView::collapsed, this, &TClassTree::nodeImageChanged);
}

TGridFooter *TClassTree::addFooter(QWidget *list, QVBoxLayout *listLayout, QTableView *grid, TListModel *rows)
{
    auto *gridPanel = new QWidget(list);
    gridPanel->setObjectName(QStringLiteral("pnl_Grid"));
    auto *gridLayout = new QVBoxLayout(gridPanel);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    // replaceWidget gives back the detached layout item for the caller to delete; the grid widget
    // itself lives on and is moved into the new panel next.
    delete listLayout->replaceWidget(grid, gridPanel); // the layout item that held the grid
    gridLayout->addWidget(grid, 1);
    auto *footer = new TGridFooter(grid, rows, gridPanel);
    footer->setObjectName(QStringLiteral("gd_ListFooter"));
    gridLayout->addWidget(footer);
    return footer;
}

bool TClassTree::open(const QString &sql)
{
    model->close();
    // Without a data module no query runs, and the message names the missing connection instead of
    // r.error.
    DbResult r = fm_DM ? fm_DM->query(sql) : DbResult();
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r")
                      + (fm_DM ? r.error : DbNotConnectedText),
                  qobject_cast<QWidget *>(parent()));
        return false;
    }
    model->setResult(std::move(r));
    return true;
}

void TClassTree::prepareShow()
{
    // Reporting is switched off while the root is expanded and the selection cleared; m_chosen is
    // reset to -1 to match, so the first real choice afterwards is reported.
    m_attached = false;
    if (tree->model()->rowCount() > 0)
        tree->expand(tree->model()->index(0, 0));
    tree->selectionModel()->clear();
    m_chosen = -1;
    m_attached = true;
    // The panel and its splitter handle show only when the class query returned at least one
    // record.
    const bool hasClasses = model->recordCount() > 0;
    panel->setVisible(hasClasses);
    splitter->setVisible(hasClasses);
}

int TClassTree::chosen() const
{
    const QModelIndex i = tree->selectionModel()->currentIndex();
    // A top-level node in row 0 is the artificial root and counts as no class, the same as having
    // no current index at all.
    if (!i.isValid() || (!i.parent().isValid() && i.row() == 0))
        return -1;
    return model->recordOf(static_cast<QIdentityProxyModel *>(tree->model())->mapToSource(i));
}

bool TClassTree::choose(const QString &autoid)
{
    // The node is found by its autoid column, mapped from the model into the proxy the view uses,
    // and made current, which fires currentChanged and, once attached, chosenChanged.
    const int record = model->findRecord(QStringLiteral("autoid"), autoid);
    if (record < 0)
        return false;
    const QModelIndex i =
        static_cast<QIdentityProxyModel *>(tree->model())->mapFromSource(model->indexOfRecord(record));
    tree->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect);
    return true;
}

QString TClassTree::subtreeFilter(const QString &column, const QString &classTable, const QString &id,
                                  QVariantList *args)
{
    // A class covers the classes below it: their tree ids begin with its id.
    *args << id.trimmed() + QLatin1Char('%');
    return Records::subtreeCondition(column, classTable);
}

QString TClassTree::filter(const QString &column, const QString &classTable, QVariantList *args) const
{
    const int record = chosen();
    if (record < 0)
        return QString();
    // The chosen record's own id column supplies the prefix; with none chosen the caller gets an
    // empty condition and args is left untouched.
    return subtreeFilter(column, classTable, model->text(record, QStringLiteral("id")), args);
}

void TClassTree::nodeImageChanged(const QModelIndex &index)
{
    // The view's model is the NodeIcons proxy set in the constructor, which is what makes this
    // cast hold.
    static_cast<NodeIcons *>(tree->model())->imageChanged(index);
}
