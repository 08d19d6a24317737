#pragma once
#include <QDate>
#include <QList>
#include <QString>
#include <QVector>

#include <functional>

// Writes one worksheet of typed cells to an .xlsx workbook. The rows are asked for one by one and
// written as they come (the library's constant-memory mode), so a long list is never copied and
// memory does not grow with the row count.
//
// The workbook goes to a temporary file beside the target and replaces the target only once it is
// complete: a failed export leaves no half-written file and the old file as it was. Texts are
// always text cells, never formulas, whatever they start with.
namespace ExcelExport {

enum class CellType { Empty, Text, Number, Date, Boolean };

struct Cell
{
    CellType Type = CellType::Empty;
    QString Text;       // Text
    double Number = 0;  // Number
    QDate Date;         // Date
    bool Bool = false;  // Boolean

    void setEmpty() { Type = CellType::Empty; }
    void setText(const QString &t) { Type = t.isEmpty() ? CellType::Empty : CellType::Text; Text = t; }
    void setNumber(double n) { Type = CellType::Number; Number = n; }
    void setDate(const QDate &d) { Type = CellType::Date; Date = d; }
    void setBool(bool b) { Type = CellType::Boolean; Bool = b; }
};

struct Column
{
    QString Caption;
    // Number format of the column's number and date cells as the grid shows them: "0.00" fixed
    // decimals, "0.##" at most two (written in general format, the value already rounded),
    // "yyyy-mm-dd" for dates. Empty: general.
    QString NumberFormat;
    double Width = 0; // in characters; 0 keeps the sheet's default
};

struct Sheet
{
    QList<Column> Columns;                  // row 1 holds their captions
    int RowCount = 0;
    // Fills Cells (one per column, already sized) for row 0 .. RowCount-1.
    std::function<void(int row, QVector<Cell> &Cells)> Row;
    QVector<Cell> Footer;                   // a last row after the rows; none when empty
};

// Writes the sheet to Path. "" on success, otherwise the reason. A new file gets the mode the
// umask leaves; a replaced file keeps its own. *CutCells, when given, counts the texts cut to the
// sheet's limit (MaxTextLength).
QString Write(const QString &Path, const Sheet &sheet, int *CutCells = nullptr);

// Why Path cannot take a workbook (no name, its folder missing or a file in the folder's place, a
// folder or a file the user may not write in its place); "" when it can. Write() checks it too;
// the commands check before they ask to overwrite.
QString TargetError(const QString &Path);

// Reads every part of a written workbook to its end: "" when each is whole (its checksum right,
// every XML part closing the element it opens, the parts a workbook needs all there), otherwise
// what is wrong. A write error that the workbook library does not report shows here.
QString CheckWorkbook(const QString &Path);

// The file that is written for a name chosen in the save dialog: the name with ".xlsx" added,
// unless it ends in ".xlsx" in any case; ".xls" becomes ".xlsx". Dots that end the name are
// dropped. "" when no file is named.
QString WorkbookPath(const QString &Chosen);

// Limits of a worksheet.
constexpr int MaxRows = 1048576;
constexpr int MaxColumns = 16384;
constexpr int MaxTextLength = 32767;

} // namespace ExcelExport
