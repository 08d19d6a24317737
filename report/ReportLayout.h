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

namespace ReportLayout {

// Points between a cell's edges and its text.
constexpr double CellPadX = 1.5;
constexpr double CellPadY = 0.5;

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
};

struct Page
{
    QVector<Item> items;
};

struct Document
{
    QSizeF pageSize;        // points, with the orientation applied
    bool landscape = false;
    QVector<Style> styles;
    QVector<QVector<PagePart>> pageParts;
    QVector<Page> pages;
    bool complete = false;  // every page laid out (the page count is final)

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

    // Lays out about `rows` more data rows; true once the document is complete.
    bool step(int rows = 200);
    void run() { while (!step(1 << 20)) {} }
    const Document &document() const;
    Document takeDocument();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

Document layout(const ReportModel::Template &t, const ReportData &data, const QDate &today = QDate::currentDate());

// Formats a value as a cell prints it: numbers by the cell's format ("0.00", "#,##0.00") or else
// the column's decimals, dates by a date format or "yyyy-MM-dd", booleans as 是/否.
QString formatValue(const QVariant &v, const QString &format, int decimals);
// A whole number of 1/10^scale units printed with the format's decimals (or `decimals`).
QString formatScaled(qint64 units, int scale, const QString &format, int decimals);

} // namespace ReportLayout
