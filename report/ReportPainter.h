#pragma once
// The one painter of laid-out pages: the preview, the printer and PDF all draw through it.
#include "ReportLayout.h"

#include <QFont>
#include <QPageLayout>
#include <QVector>

class QPainter;
class QPaintDevice;
class QPrinter;

namespace ReportPainter {

// Paints pages of one document on one device. The painter's origin is the paper's top left corner.
class PagePainter
{
public:
    PagePainter(const ReportLayout::Document &doc, QPaintDevice *device);
    // Draws page `page` (0-based) at `zoom` times its size (1: the paper's size on the device).
    void paint(QPainter &p, int page, double zoom = 1.0) const;

private:
    const ReportLayout::Document &doc;
    double scale = 1; // device pixels per point
};

// The page layout (size and orientation, no margins: the template holds them) of a document; a
// standard paper goes by its id (ReportPaper::pageSize).
QPageLayout pageLayout(const ReportLayout::Document &doc);

// Renders every page to a PDF file with that title; false with the reason on error.
bool writePdf(const ReportLayout::Document &doc, const QString &path, QString *error = nullptr,
              const QString &title = QString());

// Prints the pages the printer's range asks for (all when none); the printer is set up already.
// False when the printer (or its output file) cannot be opened or the job fails.
bool print(QPrinter *printer, const ReportLayout::Document &doc);

} // namespace ReportPainter
