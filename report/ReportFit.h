#pragma once
// Column widths from what a report prints: every column as wide as its widest text (values and
// caption, measured as the layouter measures them) within the printable width, landscape when the
// columns need it. Texts that stay on one line (numbers, dates, codes) keep their full width; texts
// that wrap (names, addresses, remarks) give way first.
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QFont>
#include <QStringList>
#include <QVector>

namespace ReportFit {

// A cell of the template's grid and the texts it prints (one per row for a data cell; the widest
// few are enough).
struct Cell
{
    int column = 0;
    int span = 1;
    QFont font;        // point size as printed
    bool wrap = false; // may break onto more lines at the line breaks of its text
    bool name = false; // the record's name: of the wrapping texts, the first served
    QStringList texts;
};

struct Widths
{
    QVector<double> columns; // millimetres
    bool landscape = false;
    double fontScale = 1;    // of every font of the template
    bool fits = true;        // every text fits its columns at that size
};

// Widths of `columnCount` grid columns on the page's paper and margins, in the orientation chosen
// here: portrait when the one-line texts and the wrapping ones at a few characters' width fit it.
// Wrapping texts are given their width where there is room, else down to a few characters' width.
// When even that does not fit, the type is made smaller (down to 70%); at the smallest, wrapping
// texts give way down to their widest piece that no line break divides, and only past that are
// all columns narrowed alike.
// Past what each column needs, wrapping columns get the room, names first; codes get what they
// need; `designed` (the template's widths, when given) keeps its proportions where they fit.
// With keepOrientation the page's own orientation stays (the operator chose it).
Widths fit(const QVector<Cell> &cells, int columnCount, const ReportModel::Page &page,
           const QVector<double> &designed = {}, bool keepOrientation = false);

// The columns, orientation and size of type of a template sized to the rows being printed (see fit).
void fitToData(ReportModel::Template *t, const ReportData &data, bool keepOrientation = false);

} // namespace ReportFit
