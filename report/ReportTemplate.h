#pragma once
// A report template: the page, the grid columns and the bands with their cells, and its file
// format (UTF-8 XML, extension .rmf). Pure data: no widgets, no painting.
#include <QByteArray>
#include <QString>
#include <QVector>

namespace ReportModel {

// The bands in the order a report prints them.
enum class BandType {
    Title,        // once, at the top of the first page
    PageHeader,   // at the top of every page
    ColumnHeader, // under the page header on every page
    MasterData,   // once per row of "报表字段"
    DetailHeader, // above the lines of "明细字段", repeated on every page the lines run onto
    DetailData,   // once per row of "明细字段"
    DetailFooter, // under the lines
    Summary,      // once, after the last row
    PageFooter    // at the bottom of every page
};
constexpr int BandTypeCount = 9;

QString bandTypeName(BandType type);    // "title", "pageHeader", ... (the file's names)
QString bandTypeCaption(BandType type); // "标题", "页眉", ... (the designer's captions)
bool bandTypeFromName(const QString &name, BandType *type);

enum Border { BorderLeft = 1, BorderTop = 2, BorderRight = 4, BorderBottom = 8, BorderAll = 15 };
enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct Cell
{
    int column = 0;       // first grid column
    int span = 1;         // grid columns it covers
    QString text;         // literal text with placeholders in square brackets
    HAlign align = HAlign::Left;
    VAlign valign = VAlign::Middle;
    QString fontFamily;   // empty: the template's font
    double fontSize = 0;  // points; 0: the template's size
    bool bold = false;
    int borders = 0;      // Border bits
    QString format;       // number format ("0.00", "#,##0.00") or date format ("yyyy-MM-dd")
    bool wrap = false;    // long text wraps and the row grows; otherwise it is drawn smaller first
};

struct Row
{
    double height = 6;    // millimetres (the least height; wrapped cells make it taller)
    QVector<Cell> cells;
};

struct Band
{
    BandType type = BandType::MasterData;
    QVector<Row> rows;
};

struct Page
{
    QString size = QStringLiteral("A4"); // A4, A5, B5, Letter or Custom
    double width = 210, height = 297;   // millimetres, portrait
    bool landscape = false;
    double left = 15, top = 12, right = 15, bottom = 12; // margins in millimetres
};

struct Template
{
    QString name;
    Page page;
    QString fontFamily = QStringLiteral("WenQuanYi Micro Hei");
    double fontSize = 10;
    QVector<double> columns; // widths in millimetres
    QVector<Band> bands;     // at most one band of each type, in any order
    // The templates the program makes carry the digest of their content (contentDigest): while it
    // matches, the template is as the program made it and its columns follow the printed rows; a
    // template changed in the designer or by hand keeps the widths it was given.
    QString digest;

    const Band *band(BandType type) const;
    Band *band(BandType type);
    Band &ensureBand(BandType type); // adds the band (in print order) when missing
    double pageWidth() const;        // with the orientation applied, millimetres
    double pageHeight() const;
    double printableWidth() const;
    double columnLeft(int column) const; // from the left margin
    double spanWidth(int column, int span) const;
};

// Page sizes the designer offers (portrait millimetres); false for an unknown name.
bool pageSizeFor(const QString &name, double *width, double *height);
QStringList pageSizeNames();

// Largest template file the reader accepts.
constexpr qint64 MaxFileSize = 4 * 1024 * 1024;
// What one band may hold (all its rows): every cell is laid out again for each row or page the
// band prints on, so these bound the work of a print whatever the file holds.
constexpr int MaxBandCells = 1000;
constexpr int MaxBandText = 20000; // characters of its cells' texts

QByteArray toXml(const Template &t);
// A digest of everything in the template but its own digest.
QString contentDigest(const Template &t);
// True for a template as the program made it: it carries the digest of its content.
bool isProgramMade(const Template &t);
// Reads a template; false with a Chinese reason for a file that is not a readable template of ours
// (DTDs and entities are refused, and so are sizes and counts beyond sane limits).
bool fromXml(const QByteArray &xml, Template *t, QString *error);
bool readFile(const QString &path, Template *t, QString *error);
bool writeFile(const QString &path, const Template &t, QString *error);

} // namespace ReportModel
