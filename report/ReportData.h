#pragma once
// What a window hands to the report engine: its variables and its band sources. The engine knows
// nothing of the database or of the windows; the hosts fill this from their record sets and models.
#include <QString>
#include <QVariant>
#include <QVector>
#include <functional>
#include <memory>

namespace ReportLayout {
class PrintCache;
}

struct ReportColumn
{
    QString field;        // the data set's column name ("BillNo")
    QString caption;      // the caption templates refer to ("单据编号"); empty: not offered to templates
    int decimals = -1;    // digits after the point for numbers; -1: as the value stands
};

// A named band source ("报表字段", "明细字段") over rows the window already holds. Values are read
// through `value` so that a long list is never copied; a value is a QString, a number (qint64 or
// double), a QDate / QDateTime, a bool or null.
struct ReportBand
{
    QString alias;
    QVector<ReportColumn> columns;
    int rowCount = 0;
    std::function<QVariant(int row, int column)> value;
};

struct ReportData
{
    // The print's name: the print queue lists the job by it and the PDF carries it as its title.
    QString title;
    QString category = QStringLiteral("报表变量");
    // Variables in the order they are declared: name and plain value (printed exactly as given,
    // never evaluated).
    QVector<QPair<QString, QString>> variables;
    ReportBand master;   // "报表字段": the list's rows, or the bill header (one row)
    ReportBand detail;   // "明细字段": the bill's lines; empty alias when the window has none
    // The bands' values and their texts as printed, read once for one print and shared by its fit
    // and its layout. The engine sets it for a print; data whose values change must go without.
    std::shared_ptr<ReportLayout::PrintCache> cache;
};
