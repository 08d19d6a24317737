/*
 * Draws a one-line summary strip under a table view, with one text per column placed at that
 * column's current section position. Count summaries are formatted from the model's row count at
 * paint time. Text summaries are cached in m_textValues when set, and again on a model reset,
 * inserted or removed rows and changed data, so a paint never calls the window's callbacks. Header
 * resizes, moves, geometry changes and horizontal scrolling only repaint.
 */
#include "GridFooter.h"

#include "ListModel.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QTableView>

TGridFooter::TGridFooter(QTableView *view, TListModel *model, QWidget *parent)
    : QWidget(parent)
    , m_view(view)
    , m_model(model)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    const auto repaint = [this] { update(); };
    QHeaderView *header = view->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, repaint);
    connect(header, &QHeaderView::sectionMoved, this, repaint);
    connect(header, &QHeaderView::geometriesChanged, this, repaint);
    connect(view->horizontalScrollBar(), &QScrollBar::valueChanged, this, repaint);
    const auto recompute = [this] { refreshSummaries(); };
    connect(model, &QAbstractItemModel::modelReset, this, recompute);
    connect(model, &QAbstractItemModel::rowsInserted, this, recompute);
    connect(model, &QAbstractItemModel::rowsRemoved, this, recompute);
    connect(model, &QAbstractItemModel::dataChanged, this, recompute);
    // A sort (layoutChanged) moves rows and changes no sum or count, so it leaves the footer be.
    // The footer fills all of itself: nothing beneath it needs painting first.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TGridFooter::setCountSummary(const QString &columnName, const QString &format)
{
    // Keys are lower-cased, and summaryText() lower-cases the name it is given, so the column name
    // matches in any case.
    m_formats.insert(columnName.toLower(), format);
    update();
}

void TGridFooter::setTextSummary(const QString &columnName, std::function<QString()> text)
{
    const QString key = columnName.toLower();
    // Evaluated at once, so the footer shows a value before the model first changes.
    m_textValues.insert(key, text());
    m_texts.insert(key, std::move(text));
    update();
}

void TGridFooter::refreshSummaries()
{
    for (auto it = m_texts.cbegin(); it != m_texts.cend(); ++it)
        m_textValues.insert(it.key(), it.value()());
    update();
}

QString TGridFooter::summaryText(const QString &columnName) const
{
    // A text summary set for a column wins over a count summary for the same column.
    const auto t = m_textValues.constFind(columnName.toLower());
    if (t != m_textValues.cend())
        return *t;
    const auto it = m_formats.constFind(columnName.toLower());
    return it == m_formats.cend() ? QString() : FormatCount(*it, m_model->rowCount());
}

// Only the first run of placeholders is replaced, and the count is never grouped. "合计：0" with 42
// gives "合计：42"; "#,##0" with 1234 gives "1234"; a format with no placeholder gets the count
// appended, so "Rows " gives "Rows 42".
QString TGridFooter::FormatCount(const QString &format, qint64 count)
{
    // The run of digit placeholders takes the number; the text around it stays as written.
    const auto isPlaceholder = [](QChar c) { return c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(','); };
    int first = 0;
    while (first < format.size() && !isPlaceholder(format[first]))
        ++first;
    if (first == format.size())
        return format + QString::number(count);
    int last = first;
    while (last < format.size() && isPlaceholder(format[last]))
        ++last;
    return format.left(first) + QString::number(count) + format.mid(last);
}

QSize TGridFooter::sizeHint() const
{
    // One text line plus 8 pixels of padding; the width follows the view's hint.
    return {m_view->sizeHint().width(), fontMetrics().height() + 8};
}

void TGridFooter::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    p.setPen(palette().mid().color());
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(palette().text().color());
    // Columns sit right of the grid's frame and row header, shifted by the horizontal scroll.
    const int left = m_view->viewport()->geometry().left();
    const int right = m_view->viewport()->geometry().right();
    QHeaderView *header = m_view->horizontalHeader();
    for (int i = 0; i < m_model->columnCount(); ++i) {
        if (header->isSectionHidden(i))
            continue;
        const QString text = summaryText(m_model->columns().value(i).Name);
        if (text.isEmpty())
            continue;
        // sectionViewportPosition() already takes off the horizontal scroll, so x can lie left of
        // the viewport for a column scrolled partly out.
        const int x = left + header->sectionViewportPosition(i);
        // The text is inset 3 pixels on each side of the section.
        const QRect cell(x + 3, 0, header->sectionSize(i) - 6, height());
        // Columns wholly outside the viewport's span are skipped.
        if (cell.right() < left || cell.left() > right)
            continue;
        p.save();
        // The clip keeps the text of a partly scrolled column off the area under the row header
        // and frame.
        p.setClipRect(QRect(QPoint(left, 0), QPoint(right, height())));
        p.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft, text);
        p.restore();
    }
}
