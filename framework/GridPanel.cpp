/*
 * Builds a window's list grid: a table view that fills its own grid lines and draws plain cells
 * itself, a row header that caches the size of blank sections, a column layout saved per window
 * and view, and the panel that wires them to a TListModel. TGridPanel creates the model and view
 * as children of the window and maps between view rows and the model's record numbers for the
 * current item and the selection. The saved layout flags itself changed on column resizes and
 * moves and on visibility changes, and save() writes only when something changed since
 * resetChanged().
 */
#include "GridPanel.h"

#include "GridFooter.h"
#include "GridStorage.h"
#include "ReportCommands.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextLayout>
#include <utility>

namespace {
// The cells of a list grid as the style draws them, with the text of a plain one-line cell that
// fits laid out once instead of three times (a size, an elision check, the drawing): a repaint of
// the rows is mostly that. Everything else (checks, icons, elided or wrapped texts) is the style's.
class CellDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        // Alternate is masked out, so alternating rows can still take the fast path below.
        const QStyleOptionViewItem::ViewItemFeatures features = opt.features & ~QStyleOptionViewItem::Alternate;
        // A plain cell shows a display text and has no check, icon or other feature; a cell with
        // no features at all also passes and reaches the empty-text branch.
        const QStyleOptionViewItem::ViewItemFeatures plain = QStyleOptionViewItem::HasDisplay;
        // The focused cell (one per paint) is the style's: its focus frame goes over the text.
        if ((opt.state & QStyle::State_HasFocus) || (features != plain && features != QStyleOptionViewItem::None)) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        const QWidget *widget = opt.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        // A cell has no background of its own unless selected or given a brush.
        const bool background = (opt.state & QStyle::State_Selected) || opt.backgroundBrush.style() != Qt::NoBrush;
        // An empty cell shows its background only.
        if (opt.text.isEmpty()) {
            if (background)
                style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
            return;
        }
        // The text is inset by the focus-frame margin plus one pixel on each side.
        const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
        const QRect textRect = opt.rect.adjusted(margin, 0, -margin, 0);
        QTextOption textOption;
        // With ManualWrap the text is not broken at the cell width, so a second line only comes
        // from a break inside the text itself.
        textOption.setWrapMode(QTextOption::ManualWrap);
        textOption.setTextDirection(opt.direction);
        textOption.setAlignment(QStyle::visualAlignment(opt.direction, opt.displayAlignment));
        QTextLayout layout(opt.text, opt.font);
        layout.setTextOption(textOption);
        // The shaped glyphs are kept past endLayout(), which otherwise drops them and leaves the drawing
        // below to shape the text a second time.
        layout.setCacheEnabled(true);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        const bool oneLine = line.isValid();
        if (oneLine) {
            line.setLineWidth(textRect.width());
            line.setPosition(QPointF(0, 0));
        }
        // A second valid line means the text spans several lines, which the style draws.
        const bool more = oneLine && layout.createLine().isValid();
        layout.endLayout();
        if (!oneLine || more || line.naturalTextWidth() > textRect.width()) {
            QStyledItemDelegate::paint(painter, option, index);
            return;
        }
        // The cell's background, then the text where the style puts it.
        if (background) {
            // The style paints the selection or brush from a copy with the text and display
            // feature removed, so it draws no text under the one laid out here.
            QStyleOptionViewItem cell = opt;
            cell.text.clear();
            cell.features &= ~QStyleOptionViewItem::HasDisplay;
            style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, widget);
        }
        // Disabled cells use the Disabled group, enabled cells in an inactive window the Inactive
        // group, and all others Normal.
        QPalette::ColorGroup group = opt.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        if (group == QPalette::Normal && !(opt.state & QStyle::State_Active))
            group = QPalette::Inactive;
        painter->save();
        painter->setClipRect(opt.rect);
        painter->setPen(opt.palette.color(group, opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                                    : QPalette::Text));
        // Only the top of the aligned bounding box is used: the line is as wide as the text rect
        // and the text option already carries the alignment across it, so the layout is drawn from
        // the rect's left edge.
        const QRect placed = QStyle::alignedRect(Qt::LayoutDirectionAuto, opt.displayAlignment,
                                                 layout.boundingRect().size().toSize(), textRect);
        const QPointF at(textRect.x(), placed.top());
        layout.draw(painter, at);
        painter->restore();
    }
};

// A list grid whose lines are filled as rectangles, in the places and over the cells where the view
// would stroke them: the view strokes a line pixel by pixel, a tenth of a repaint. The view keeps
// the grid's pixel in every cell and draws its own lines with no pen.
class GridView : public QTableView
{
public:
    explicit GridView(QWidget *parent)
        : QTableView(parent)
    {
        setGridStyle(Qt::NoPen);
    }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        // The lines are filled after the cells so they lie over them.
        QTableView::paintEvent(event);
        drawLines(event->region());
    }

private:
    void drawLines(const QRegion &region)
    {
        const QHeaderView *rows = verticalHeader();
        const QHeaderView *columns = horizontalHeader();
        if (!showGrid() || columns->count() == 0 || rows->count() == 0 || !itemDelegate())
            return;
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        // The grid colour comes from the style's grid-line hint.
        const QColor color = QColor::fromRgba(static_cast<QRgb>(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this)));
        const bool leadingLines = style()->styleHint(QStyle::SH_Table_AlwaysDrawLeftTopGridLines, &option, this);
        const bool rightToLeft = isRightToLeft();
        // The last pixels the rows and columns reach.
        const int x = columns->length() - columns->offset() - (rightToLeft ? 0 : 1);
        const int y = rows->length() - rows->offset() - 1;
        QPainter painter(viewport());
        bool merged = false;
        // The clip keeps every line out of merged cells in view.
        const QRegion outside = outsideMerged(&merged);
        if (merged)
            painter.setClipRegion(outside);
        painter.setPen(QPen(color, 1));
        // Each dirty rect is cut to the area the rows and columns reach, and lines are filled only
        // over what is left of it.
        for (QRect dirty : region) {
            dirty.setBottom(qMin(dirty.bottom(), y));
            if (rightToLeft)
                dirty.setLeft(qMax(dirty.left(), viewport()->width() - x));
            else
                dirty.setRight(qMin(dirty.right(), x));
            if (!dirty.isValid())
                continue;
            const auto [left, right] = columnsAcross(dirty.left(), dirty.right());
            // A bottom edge below the last row counts as the last row.
            int bottom = rows->visualIndexAt(dirty.bottom());
            if (bottom == -1)
                bottom = rows->count() - 1;
            const int top = rows->visualIndexAt(dirty.top());
            if (top == -1 || top > bottom)
                continue;
            // Hidden rows at the bottom are stepped over so that bottom ends on a shown row.
            while (rows->isSectionHidden(rows->logicalIndex(bottom)))
                --bottom;
            for (int v = top; v <= bottom; ++v) {
                const int row = rows->logicalIndex(v);
                if (!rows->isSectionHidden(row))
                    painter.fillRect(QRect(dirty.left(), rowViewportPosition(row) + rowHeight(row) - 1, dirty.width(), 1), color);
            }
            for (int h = left; h <= right; ++h) {
                const int column = columns->logicalIndex(h);
                if (columns->isSectionHidden(column))
                    continue;
                // The vertical line is a column's rightmost pixel left to right, and its leftmost
                // pixel right to left.
                const int at = columnViewportPosition(column) + (rightToLeft ? 0 : columnWidth(column) - 1);
                painter.fillRect(QRect(at, dirty.top(), 1, dirty.height()), color);
            }
            // Some styles close the grid at the top and the leading side where no header does. The view
            // strokes these two from whole pixels, which on a high-density screen cover other device
            // pixels than a filled pixel does, so they are stroked as the view strokes them.
            if (leadingLines && columns->isHidden() && !rows->isSectionHidden(rows->logicalIndex(top))) {
                const int at = rowViewportPosition(rows->logicalIndex(top));
                painter.drawLine(dirty.left(), at, dirty.right(), at);
            }
            if (leadingLines && rows->isHidden() && !columns->isSectionHidden(columns->logicalIndex(left))) {
                const int column = columns->logicalIndex(left);
                const int at = columnViewportPosition(column) + (rightToLeft ? columnWidth(column) - 1 : 0);
                painter.drawLine(at, dirty.top(), at, dirty.bottom());
            }
        }
    }

    // The first and last columns, in shown order, over the viewport's pixels from x1 to x2; past
    // either end of the columns, the first or the last.
    std::pair<int, int> columnsAcross(int x1, int x2) const
    {
        const QHeaderView *columns = horizontalHeader();
        // Right to left, x1 falls in the later column in shown order, hence the swap; -1 means the
        // pixel lies past the columns.
        int first = columns->visualIndexAt(x1), last = columns->visualIndexAt(x2);
        if (isRightToLeft())
            std::swap(first, last);
        return {first == -1 ? 0 : first, last == -1 ? columns->count() - 1 : last};
    }

    // The viewport less the merged cells in view, which no line crosses.
    QRegion outsideMerged(bool *merged) const
    {
        const QHeaderView *rows = verticalHeader();
        const QHeaderView *columns = horizontalHeader();
        // A row past the bottom of the header (-1) counts as the last row.
        const int firstRow = qMax(rows->visualIndexAt(0), 0);
        int lastRow = rows->visualIndexAt(rows->height());
        if (lastRow == -1)
            lastRow = rows->count() - 1;
        const auto [firstColumn, lastColumn] = columnsAcross(0, columns->width());
        QRegion outside = viewport()->rect();
        for (int vr = firstRow; vr <= lastRow; ++vr)
            for (int vc = firstColumn; vc <= lastColumn; ++vc) {
                const int row = rows->logicalIndex(vr), column = columns->logicalIndex(vc);
                // Single cells are skipped; each spanned cell has its whole visual rect cut from
                // the region.
                if (rowSpan(row, column) == 1 && columnSpan(row, column) == 1)
                    continue;
                outside -= visualRect(model()->index(row, column, rootIndex()));
                *merged = true;
            }
        return outside;
    }
};
} // namespace

// ---- TRowHeader ----------------------------------------------------------------------------------

TRowHeader::TRowHeader(QWidget *parent)
    : QHeaderView(Qt::Vertical, parent)
{
}

QSize TRowHeader::sectionSizeFromContents(int logicalIndex) const
{
    const QAbstractItemModel *m = model();
    // Sections with a text or an icon are measured by the base class on every call.
    if (m && (m->headerData(logicalIndex, orientation(), Qt::DisplayRole).isValid()
              || m->headerData(logicalIndex, orientation(), Qt::DecorationRole).isValid()))
        return QHeaderView::sectionSizeFromContents(logicalIndex);
    // A blank section's size is measured once and reused for every blank row after it.
    if (!m_blank.isValid())
        m_blank = QHeaderView::sectionSizeFromContents(logicalIndex);
    return m_blank;
}

void TRowHeader::changeEvent(QEvent *event)
{
    // A new font or style drops the cached size so that the next call measures again.
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_blank = QSize();
    QHeaderView::changeEvent(event);
}

// ---- TSavedLayout --------------------------------------------------------------------------------

TSavedLayout::TSavedLayout(QTableView *view, QWidget *window)
    : QObject(view)
    , m_view(view)
    , m_window(window)
{
    QHeaderView *header = view->horizontalHeader();
    // Any column resize or move marks the layout changed.
    connect(header, &QHeaderView::sectionResized, this, [this] { m_changed = true; });
    connect(header, &QHeaderView::sectionMoved, this, [this] { m_changed = true; });
    // A change from the header menu marks the layout only when the number of shown columns differs
    // from the number at resetChanged().
    installHeaderMenu(window, header, [this] {
        if (visibleColumns() != m_visibleAtShow)
            m_changed = true;
    });
}

void TSavedLayout::restore()
{
    // The key is the window's name followed by the view's name, the same as the file name that
    // save() writes.
    TGirdStorage::RestoreGridViewLayout(m_view, m_window->objectName() + m_view->objectName());
}

void TSavedLayout::resetChanged()
{
    m_changed = false;
    // This count is the baseline that save() and the header menu compare against.
    m_visibleAtShow = visibleColumns();
}

void TSavedLayout::save()
{
    // Compared again here because columns can be hidden or shown without the header menu.
    if (visibleColumns() != m_visibleAtShow)
        m_changed = true;
    if (!m_changed)
        return;
    // Cleared before writing, so a second save with no new change writes nothing.
    m_changed = false;
    TGirdStorage storage;
    storage.FormName = m_window->objectName();
    storage.GridView = m_view;
    storage.FileName = m_window->objectName() + m_view->objectName();
    storage.SaveGridViewLayout();
}

int TSavedLayout::visibleColumns() const
{
    int n = 0;
    for (int i = 0; i < m_view->horizontalHeader()->count(); ++i)
        n += m_view->isColumnHidden(i) ? 0 : 1;
    return n;
}

void TSavedLayout::installHeaderMenu(QWidget *owner, QHeaderView *header, const std::function<void()> &changed)
{
    header->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is rebuilt at each request from the header's current state; the connection has
    // owner as its context, so it ends when owner is destroyed.
    QObject::connect(header, &QHeaderView::customContextMenuRequested, owner, [owner, header, changed](const QPoint &pos) {
        QMenu menu(owner);
        int visible = 0;
        for (int i = 0; i < header->count(); ++i)
            visible += header->isSectionHidden(i) ? 0 : 1;
        for (int i = 0; i < header->count(); ++i) {
            // The menu lists columns in logical order, with the captions from the model's
            // horizontal header data.
            QAction *a = menu.addAction(header->model()->headerData(i, Qt::Horizontal).toString());
            a->setCheckable(true);
            a->setChecked(!header->isSectionHidden(i));
            // The last shown column stays.
            a->setEnabled(header->isSectionHidden(i) || visible > 1);
            // Hides or shows the section by its logical index, then runs the caller's change
            // callback.
            QObject::connect(a, &QAction::toggled, header, [header, i, changed](bool on) {
                header->setSectionHidden(i, !on);
                changed();
            });
        }
        // exec() blocks until the menu closes; the menu is destroyed when the lambda returns.
        menu.exec(header->mapToGlobal(pos));
    });
}

// ---- TGridPanel ----------------------------------------------------------------------------------

TGridPanel::TGridPanel(QWidget *window)
    : QObject(window)
    , m_window(window)
{
    // The model and view are children of the window; their object names make up the layout key and
    // the footer's name.
    m_model = new TListModel(window);
    m_model->setObjectName(QStringLiteral("qry_List"));
    m_view = new GridView(window);
    m_view->setObjectName(QStringLiteral("gd_List"));
    m_view->setVerticalHeader(new TRowHeader(m_view));
    m_view->setModel(m_model);
    m_view->setItemDelegate(new CellDelegate(m_view));
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_view->setSortingEnabled(true);
    QHeaderView *header = m_view->horizontalHeader();
    header->setSortIndicatorShown(true);
    // Section -1 starts the grid with no sort shown.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setSectionsMovable(true);
    header->setStretchLastSection(false);
    m_view->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_view->verticalHeader()->setDefaultSectionSize(22);
    m_view->setWordWrap(false);
    // The saved layout is a child of the view.
    m_layout = new TSavedLayout(m_view, window);
}

TGridFooter *TGridPanel::addFooter()
{
    // The footer is a child of the window and is not put in any layout here; the name it gets lets
    // footer() find it again.
    auto *f = new TGridFooter(m_view, m_model, m_window);
    f->setObjectName(m_view->objectName() + QStringLiteral("Footer"));
    return f;
}

TGridFooter *TGridPanel::footer() const
{
    // A list may place its footer itself (beside a class tree); it carries the same name.
    return m_window->findChild<TGridFooter *>(m_view->objectName() + QStringLiteral("Footer"));
}

void TGridPanel::setColumns(const QList<TListColumn> &columns)
{
    m_model->setColumns(columns);
    // Signals are blocked so that setting the columns' widths emits no sectionResized and does not
    // mark the layout changed.
    const QSignalBlocker block(m_view->horizontalHeader());
    for (int i = 0; i < columns.size(); ++i)
        m_view->setColumnWidth(i, columns[i].Width);
}

int TGridPanel::currentRecord() const
{
    const QModelIndex i = m_view->selectionModel()->currentIndex();
    // -1 when the view has no current index.
    return i.isValid() ? m_model->recordOfRow(i.row()) : -1;
}

bool TGridPanel::setCurrentRecord(int record)
{
    const int row = m_model->rowOfRecord(record);
    if (row < 0)
        return false;
    const QModelIndex i = m_model->index(row, 0);
    // The record's row becomes current and the only selected row.
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_view->scrollTo(i);
    return true;
}

bool TGridPanel::focusRecord(int record)
{
    const int row = m_model->rowOfRecord(record);
    if (row < 0)
        return false;
    const QModelIndex i = m_model->index(row, 0);
    // Only the current index moves; the selection is left as it was.
    m_view->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    m_view->scrollTo(i);
    return true;
}

QList<int> TGridPanel::selectedRecords() const
{
    return SelectedRecords(m_view, m_model);
}

void TGridPanel::selectRecords(const QList<int> &records)
{
    SelectRecords(m_view, m_model, records);
}

void TGridPanel::setMultiSelect(bool on)
{
    m_view->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool TGridPanel::multiSelect() const
{
    return m_view->selectionMode() == QAbstractItemView::ExtendedSelection;
}

qint64 TGridPanel::id(int record, const QString &field) const
{
    // -1 for a closed model or a record outside the result, before the result is asked.
    if (!m_model->isOpen() || record < 0 || record >= m_model->result().size())
        return -1;
    return m_model->result().id(record, field);
}

void TGridPanel::setResult(DbResult &&result)
{
    // A new result is sorted again by the header's indicator, so the sort lasts across a reload;
    // the section is checked against the new column count.
    m_model->setResult(std::move(result));
    const QHeaderView *h = m_view->horizontalHeader();
    if (h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < m_model->columnCount())
        m_model->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
    // The first row becomes current and selected; an empty result leaves the current index
    // untouched.
    if (m_model->rowCount() > 0)
        setCurrentRecord(m_model->recordOfRow(0));
}

void TGridPanel::unsort()
{
    // The indicator is cleared first so the header shows no sort, then the model's own order is
    // restored.
    m_view->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_model->unsort();
}

void TGridPanel::exportGrid(const QString &right, const QString &moduleName)
{
    // footer() is null when no footer was added, and it is passed on as it is.
    ListExport::ExportGrid(m_window, right, moduleName, m_view, m_model, footer());
}

void TGridPanel::attachReport(TReportCommands *report)
{
    // These callbacks capture the panel, so they may only be called while it exists.
    report->DataOpen = [this] { return m_model->isOpen(); };
    // A closed model counts as 0 records.
    report->DataCount = [this] { return m_model->isOpen() ? m_model->result().size() : 0; };
    report->MultiSelect = [this](bool on) { setMultiSelect(on); };
}
