#include "ReportPainter.h"
#include "ReportFont.h"
#include "ReportPaper.h"

#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QSaveFile>

using namespace ReportLayout;

namespace ReportPainter {

namespace {
// A text on the lines the layouter broke it into.
QString onLines(const QString &text, const QVector<int> &breaks)
{
    QString out;
    out.reserve(text.size() + breaks.size());
    int start = 0;
    for (int i = 0; i <= breaks.size(); ++i) {
        const int end = i < breaks.size() ? qBound(start, breaks[i], int(text.size())) : int(text.size());
        int e = end;
        while (e > start && text[e - 1].isSpace())
            --e;
        if (i > 0)
            out += QLatin1Char('\n');
        out += QStringView(text).mid(start, e - start);
        start = end;
    }
    return out;
}
} // namespace

PagePainter::PagePainter(const Document &d, QPaintDevice *device) : doc(d)
{
    scale = device->logicalDpiY() / 72.0;
}

// Painted in the device's own coordinates: the rectangles are scaled here and the fonts keep their
// point sizes (the device turns them into pixels), so text takes the painter's plain, fast path.
void PagePainter::paint(QPainter &p, int page, double zoom) const
{
    if (page < 0 || page >= doc.pages.size())
        return;
    const double s = scale * zoom;
    // Styles that differ only in alignment share one font: the painter changes font only when
    // the font itself changes.
    QVector<QFont> fonts;
    QVector<ReportFont::Fallback> fallbacks; // what each font draws in the fallback font
    QVector<int> fontOf;
    fontOf.reserve(doc.styles.size());
    for (const Style &st : doc.styles) {
        QFont f = st.font;
        f.setPointSizeF(st.font.pointSizeF() * zoom);
        const qsizetype same = fonts.indexOf(f);
        fontOf.append(same >= 0 ? int(same) : int(fonts.size()));
        if (same < 0) {
            fonts.append(f);
            fallbacks.append(ReportFont::Fallback(f));
        }
    }
    p.save();
    p.setPen(QPen(Qt::black, 0.6 * s));
    p.setBrush(Qt::NoBrush);
    int currentFont = -1;
    for (const Item &it : doc.pages[page].items) {
        const QRectF r(it.rect.x() * s, it.rect.y() * s, it.rect.width() * s, it.rect.height() * s);
        if (it.borders == ReportModel::BorderAll) {
            p.drawRect(r); // one stroke instead of four: PDFs of long lists stay small and fast
        } else if (it.borders) {
            if (it.borders & ReportModel::BorderLeft)
                p.drawLine(QLineF(r.topLeft(), r.bottomLeft()));
            if (it.borders & ReportModel::BorderTop)
                p.drawLine(QLineF(r.topLeft(), r.topRight()));
            if (it.borders & ReportModel::BorderRight)
                p.drawLine(QLineF(r.topRight(), r.bottomRight()));
            if (it.borders & ReportModel::BorderBottom)
                p.drawLine(QLineF(r.bottomLeft(), r.bottomRight()));
        }
        const QString text = it.pageRefs < 0 ? it.text : doc.text(it, page);
        if (text.isEmpty())
            continue;
        if (fontOf[it.style] != currentFont) {
            currentFont = fontOf[it.style];
            p.setFont(fonts[currentFont]);
        }
        // The layouter chose sizes and lines that fit: nothing is wrapped again, and a device that
        // draws a glyph a hair wider than measured spills it rather than cut it.
        const int flags = (doc.styles[it.style].flags & ~Qt::TextWordWrap) | Qt::TextDontClip;
        ReportFont::drawText(p, fallbacks[currentFont], r.adjusted(CellPadX * s, CellPadY * s, -CellPadX * s, -CellPadY * s),
                             flags, it.breaks.isEmpty() ? text : onLines(text, it.breaks));
    }
    p.restore();
}

QPageLayout pageLayout(const Document &doc)
{
    const QSizeF portrait = doc.landscape ? doc.pageSize.transposed() : doc.pageSize;
    return QPageLayout(ReportPaper::pageSize(portrait, QPageSize::Point),
                       doc.landscape ? QPageLayout::Landscape : QPageLayout::Portrait, QMarginsF(0, 0, 0, 0));
}

bool writePdf(const Document &doc, const QString &path, QString *error, const QString &title)
{
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = QStringLiteral("文件无法写入:%1").arg(file.errorString());
        return false;
    }
    {
        QPdfWriter pdf(&file);
        pdf.setCreator(QStringLiteral("nvkd"));
        pdf.setTitle(title);
        pdf.setResolution(600);
        pdf.setPageLayout(pageLayout(doc));
        QPainter p;
        if (!p.begin(&pdf)) {
            if (error)
                *error = QStringLiteral("文件无法写入:%1").arg(path);
            return false;
        }
        const PagePainter painter(doc, &pdf);
        for (int i = 0; i < doc.pages.size(); ++i) {
            if (i > 0)
                pdf.newPage();
            painter.paint(p, i);
        }
        p.end();
    }
    if (!file.commit()) {
        if (error)
            *error = QStringLiteral("文件无法写入:%1").arg(file.errorString());
        return false;
    }
    return true;
}

bool print(QPrinter *printer, const Document &doc)
{
    printer->setFullPage(true);
    int from = printer->fromPage() > 0 ? printer->fromPage() - 1 : 0;
    int to = printer->toPage() > 0 ? qMin(printer->toPage(), int(doc.pages.size())) - 1 : doc.pages.size() - 1;
    QPainter p;
    if (!p.begin(printer))
        return false;
    const PagePainter painter(doc, printer);
    for (int i = from; i <= to; ++i) {
        if (i > from)
            printer->newPage();
        painter.paint(p, i);
    }
    return p.end();
}

} // namespace ReportPainter
