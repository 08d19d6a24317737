#pragma once
// The layouter: turns a template and the window's rows into pages of positioned text cells. Pure:
// it measures text but paints nothing, so tests read its pages directly.
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QDate>
#include <QFont>
#include <QRectF>
#include <QSizeF>
#include <QVector>
#include <memory>
#include <vector>

namespace ReportLayout {

// Points between a cell's edges and its text.
constexpr double CellPadX = 1.5;
constexpr double CellPadY = 0.5;

// A text is never cut at its cell's edge. What is too wide is drawn smaller, in steps of
// FontScaleStep down to MinFontScale of its size; past that a number shows OverflowMark and any
// other text goes on more lines (the row grows).
constexpr double MinFontScale = 0.6;
constexpr double FontScaleStep = 0.05;
inline const QString OverflowMark = QStringLiteral("###");
// Characters of text one instance of a band may lay out (its rows with their values): past it the
// layout stops with a failure rather than keep a workstation busy on one row.
constexpr int MaxRowText = 20000;
// Digits after the point that a number prints at most: what a double holds.
constexpr int MaxDecimals = 10;

enum class Flow {
    Number, // one line: smaller, then OverflowMark
    Line,   // a text of a cell that does not wrap: smaller, then more lines at the smallest size
    Wrap    // a text of a wrapping cell: more lines at its size
};

// How a text is shown in its cell.
struct Fit
{
    double scale = 1;      // of the font's size
    QVector<int> breaks;   // where its second and later lines start
    bool overflow = false; // a number too wide even at MinFontScale: OverflowMark shows instead
    int shown = -1;        // a text longer than a page holds: its first `shown` characters, then "…"
    double height = 0;     // of its lines with the cell's padding, points
};

// Decides how `text` in `font` is shown in a cell `cellWidth` points wide, measured in points
// (the layouter's own measure); no line grows taller than `maxHeight` points of lines.
Fit fitText(const QString &text, const QFont &font, double cellWidth, Flow flow, double maxHeight = 1e9);

// How a cell's text is drawn; shared by the many cells that look alike.
struct Style
{
    QFont font;     // point size as in the template (the painter adapts it to its device)
    int flags = 0;  // Qt alignment, with Qt::TextWordWrap for wrapped cells
};

// A piece of text whose value is known only when every page is laid out ("第[PAGE]页 共[PAGES]页").
struct PagePart
{
    enum Kind { Literal, Page, Pages } kind = Literal;
    QString text;
};

struct Item
{
    QRectF rect;       // points (1/72 inch) from the page's top left corner
    QString text;      // the text to print (page numbers are filled in by pageText)
    int style = 0;     // into Document::styles
    int borders = 0;   // ReportModel::Border bits
    int pageRefs = -1; // into Document::pageParts when the text holds [PAGE] or [PAGES]
    QVector<int> breaks; // where the text's second and later lines start, as the layouter broke it
};

} // namespace ReportLayout

// Pages of long lists hold many items: they move in memory as they grow, never copied one by one.
Q_DECLARE_TYPEINFO(ReportLayout::Item, Q_RELOCATABLE_TYPE);

namespace ReportLayout {

struct Page
{
    QVector<Item> items;
};

} // namespace ReportLayout

Q_DECLARE_TYPEINFO(ReportLayout::Page, Q_RELOCATABLE_TYPE);

namespace ReportLayout {

struct Document
{
    QSizeF pageSize;        // points, with the orientation applied
    bool landscape = false;
    QVector<Style> styles;
    QVector<QVector<PagePart>> pageParts;
    QVector<Page> pages;
    bool complete = false;  // every page laid out (the page count is final)
    QString failure;        // why the layout stopped before the end (too much work for one row)

    // The text of an item as printed on page `page` (0-based); "…" stands for the page count while
    // the document is not complete.
    QString text(const Item &item, int page) const;
    // Every text of a page in the order laid out (tests and the PDF text check read these).
    QStringList pageTexts(int page) const;
};

// Lays out step by step, so that the preview shows the first pages while the rest are laid out.
class Layouter
{
public:
    Layouter(const ReportModel::Template &t, const ReportData &data, const QDate &today = QDate::currentDate());
    ~Layouter();
    Layouter(const Layouter &) = delete;
    Layouter &operator=(const Layouter &) = delete;

    // Lays out about `rows` more data rows; true once the document is complete or has failed.
    bool step(int rows = 200);
    void run() { while (!step(1 << 20)) {} }
    // Whether page `page` (0-based) is laid out to its end: a later page is begun, or the layout
    // is done. The preview shows the first page from then on.
    bool pageDone(int page) const;
    const Document &document() const;
    Document takeDocument();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

Document layout(const ReportModel::Template &t, const ReportData &data, const QDate &today = QDate::currentDate());

// What one print reads from its bands (ReportData::cache): every value once, and its text once per
// format, however often the fit and the layout ask for it.
class PrintCache
{
public:
    struct Texts; // the texts of one column in one format
    PrintCache();
    ~PrintCache();
    PrintCache(const PrintCache &) = delete;
    PrintCache &operator=(const PrintCache &) = delete;

    // A value of band `band` (0 the master, 1 the detail); `b` is that band.
    const QVariant &value(const ReportBand &b, int band, int row, int column);
    // The texts of a column as a cell with `format` prints them.
    Texts *texts(const ReportBand &b, int band, int column, const QString &format);
    // A row's text in those (`b` their band), and whether it prints as a number.
    const QString &text(Texts *t, const ReportBand &b, int row, bool *numeric = nullptr);

private:
    struct Column;
    Column &column(const ReportBand &b, int band, int column);
    static const QVariant &read(Column &c, const ReportBand &b, int row); // the band's value, once
    std::vector<std::unique_ptr<Column>> columns;
    std::vector<std::unique_ptr<Texts>> formats;
};

// Formats a value as a cell prints it: numbers by the cell's format ("0.00", "#,##0.00") or else
// the column's decimals (at most MaxDecimals either way), dates by a date format or "yyyy-MM-dd",
// booleans as 是/否.
QString formatValue(const QVariant &v, const QString &format, int decimals);
// False for a number format with more decimals than MaxDecimals (the designer refuses it).
bool formatAccepted(const QString &format);
// A whole number of 1/10^scale units printed with the format's decimals (or `decimals`).
QString formatScaled(qint64 units, int scale, const QString &format, int decimals);

// Where a line of `text` that starts at lineStart and would end before lineEnd ends instead, so
// that no label ("传真：", "客户地址:") is split: before the label that the break would cut, unless
// the label starts the line.
int lineEndKeepingLabels(const QString &text, int lineStart, int lineEnd);

} // namespace ReportLayout
