/*
 * Derives the starting report templates from the record types in Records. DefaultReports lists
 * each type once with its printed column captions. defaultTemplateFor builds a list template from
 * a type's printed columns, or the bill template from the bill lines when the type has no columns.
 * DefaultTemplates pairs each report with its generated file.
 */
#include "ReportDefaults.h"

#include "Records.h"
#include "ReportEngine.h"

const QVector<DefaultReport> &DefaultReports()
{
    // Built once, on the first call, by the lambda; later calls return the same vector.
    static const QVector<DefaultReport> reports = [] {
        QVector<DefaultReport> reports;
        for (const Records::RecordType *t : Records::All()) {
            DefaultReport r{QLatin1String(t->formKey), QLatin1String(t->templateCode), QString::fromUtf8(t->templateName),
                            QString::fromUtf8(t->title), QString::fromUtf8(t->subtitle), {}};
            // Only printed columns appear, in the type's own order.
            for (const Records::Column &c : t->columns)
                if (c.printed)
                    r.Columns << Records::caption(c);
            reports << r;
        }
        return reports;
    }();
    return reports;
}

// Unlike the list columns below, the width here comes from each column's description rather than
// from its caption.
QVector<ReportEngine::ListColumn> BillLinePrintColumns()
{
    QVector<ReportEngine::ListColumn> columns;
    for (const Records::Column &col : Records::BillLines().columns) {
        if (!col.printed)
            continue;
        ReportEngine::ListColumn c;
        c.caption = Records::caption(col);
        c.width = col.width;
        // Money prints with two places; a quantity as its band rounds it, without trailing zeros.
        if (col.format == Records::Format::Money)
            c.format = QStringLiteral("0.00");
        if (col.format == Records::Format::Money || col.format == Records::Format::Quantity)
            c.alignment = Qt::AlignRight;
        // A column marked whole never wraps; every other goods column may.
        c.wrap = !col.whole;
        columns << c;
    }
    return columns;
}

QByteArray defaultTemplateFor(const QString &formKey)
{
    if (const Records::RecordType *t = Records::find(formKey)) {
        const QString title = QString::fromUtf8(t->title);
        // A type without columns is the bill, which prints its lines as the delivery note.
        if (t->columns.isEmpty())
            return ReportEngine::defaultBillTemplate(title, BillLinePrintColumns());
        QVector<ReportEngine::ListColumn> columns;
        for (const Records::Column &col : t->columns) {
            if (!col.printed)
                continue;
            ReportEngine::ListColumn c;
            c.caption = Records::caption(col);
            // Amounts, quantities and prices print right-aligned with two decimals; dates as dates.
            switch (col.format) {
            case Records::Format::Money:
            case Records::Format::Quantity:
            case Records::Format::Price:
                c.alignment = Qt::AlignRight;
                c.format = QStringLiteral("0.00");
                break;
            case Records::Format::Date:
                c.format = QStringLiteral("yyyy-MM-dd");
                break;
            case Records::Format::Text:
            case Records::Format::Check:
                break;
            }
            // A caption longer than four characters, or a date, gets 100, else 80; a two-character
            // caption gets 80 and a five-character one gets 100.
            c.width = c.caption.size() > 4 || col.format == Records::Format::Date ? 100 : 80;
            // Formatted columns (amounts, prices, dates) never wrap; text wraps unless marked
            // whole.
            c.wrap = c.format.isEmpty() && !col.whole;
            columns << c;
        }
        return ReportEngine::defaultListTemplate(title, columns, QString::fromUtf8(t->subtitle));
    }
    // An unknown form key gives an empty array.
    return QByteArray();
}

QVector<DefaultTemplate> DefaultTemplates()
{
    QVector<DefaultTemplate> templates;
    for (const DefaultReport &d : DefaultReports())
        templates << DefaultTemplate{d.FormKey, d.Code, d.Name, defaultTemplateFor(d.FormKey)};
    return templates;
}
