/*
 * Maps a template's page to the layout the print system uses, and a chosen paper back onto the
 * template. pageSize picks a standard paper id over a custom size, and layoutOf and forPrint build
 * on it. samePaper compares two layouts in millimetres, allowing 0.05 mm per dimension. forPrint
 * copies a chosen paper into the template, then has ReportFit size the columns of a program-made
 * template or shrinks a designed one's columns to fit the printable width.
 */
#include "ReportPaper.h"
#include "ReportFit.h"

#include <QSizeF>

using namespace ReportModel;

namespace ReportPaper {

QPageSize pageSize(const QSizeF &portrait, QPageSize::Unit unit)
{
    // A size built from points alone is a custom size, which a print queue swaps for its default
    // paper: a standard paper goes by its id.
    const QPageSize::PageSizeId id = QPageSize::id(portrait, unit, QPageSize::FuzzyMatch);
    if (id != QPageSize::Custom)
        return QPageSize(id);
    return QPageSize(portrait, unit, QString(), QPageSize::ExactMatch);
}

QPageLayout layoutOf(const Template &t)
{
    return QPageLayout(pageSize(QSizeF(t.page.width, t.page.height), QPageSize::Millimeter),
                       t.page.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(t.page.left, t.page.top, t.page.right, t.page.bottom), QPageLayout::Millimeter);
}

namespace {
QPageLayout inMillimetres(QPageLayout l)
{
    l.setUnits(QPageLayout::Millimeter);
    return l;
}

bool near(double a, double b)
{
    // The tolerance is in millimetres, the unit both layouts are converted to first: widths of
    // 210.00 and 210.04 count as the same.
    return qAbs(a - b) < 0.05;
}
} // namespace

bool samePaper(const QPageLayout &a, const QPageLayout &b)
{
    const QPageLayout x = inMillimetres(a), y = inMillimetres(b);
    const QSizeF sx = x.pageSize().size(QPageSize::Millimeter), sy = y.pageSize().size(QPageSize::Millimeter);
    const QMarginsF mx = x.margins(), my = y.margins();
    return x.orientation() == y.orientation() && near(sx.width(), sy.width()) && near(sx.height(), sy.height())
           && near(mx.left(), my.left()) && near(mx.top(), my.top()) && near(mx.right(), my.right())
           && near(mx.bottom(), my.bottom());
}

Template forPrint(const Template &asRead, const ReportData &data, const QPageLayout *paper)
{
    Template t = asRead;
    if (paper) {
        const QPageLayout l = inMillimetres(*paper);
        const QSizeF mm = l.pageSize().size(QPageSize::Millimeter);
        t.page.width = mm.width();
        t.page.height = mm.height();
        t.page.size = QStringLiteral("Custom");
        // Each standard name within 1 mm in both width and height replaces "Custom", and the loop
        // keeps the last match. A paper measuring 210.3 × 296.8 mm is named A4.
        for (const QString &name : pageSizeNames()) {
            double w = 0, h = 0;
            pageSizeFor(name, &w, &h);
            if (qAbs(w - mm.width()) < 1 && qAbs(h - mm.height()) < 1)
                t.page.size = name;
        }
        t.page.landscape = l.orientation() == QPageLayout::Landscape;
        // What the printer cannot reach is never printed on, whatever margins were asked for.
        const QMarginsF m = l.margins(), least = l.minimumMargins();
        t.page.left = qMax(m.left(), least.left());
        t.page.top = qMax(m.top(), least.top());
        t.page.right = qMax(m.right(), least.right());
        t.page.bottom = qMax(m.bottom(), least.bottom());
    }
    if (isProgramMade(asRead)) {
        ReportFit::fitToData(&t, data, paper != nullptr);
        return t;
    }
    if (!paper)
        return t;
    // Scaling every width by room/total keeps their proportions: columns of 100 and 150 (total
    // 250) on a printable width of 200 become 80 and 120. A printable width of zero or less leaves
    // the columns unchanged.
    double total = 0;
    for (double w : t.columns)
        total += w;
    const double room = t.printableWidth();
    if (total > room && room > 0)
        for (double &w : t.columns)
            w *= room / total;
    return t;
}

} // namespace ReportPaper
