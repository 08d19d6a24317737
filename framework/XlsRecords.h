#pragma once
#include <QByteArray>
#include <QString>

#include <vector>

// Reads from a .xls the cells that libfreexl leaves out: booleans and errors (BOOLERR records) and
// the last results of formulas (FORMULA records, a text result in the STRING record after it).
// The workbook stream is taken from the compound file by its sector tables; everything in the
// file is checked against the file's bounds, and a damaged file is refused with the reason.
namespace XlsRecords {

struct Cell
{
    enum Kind { Number, Boolean, Error, Text };
    int row = 0, col = 0; // from 0
    Kind kind = Number;
    bool formula = false;
    double number = 0;   // Number; Boolean 1 or 0; Error the error's code
    int formatId = 0;    // Number: the cell's number format
    QString formatCode;  // its code when the workbook defines it
    QString text;        // Text
};

// The workbook stream of a compound file; false with the reason when there is none or the file
// is damaged.
bool workbookStream(const QByteArray &file, QByteArray *stream, QString *error);

// The cells of the sheet of that name in a BIFF8 workbook stream; older streams give none.
// *date1904: the workbook counts days from 1904.
bool sheetCells(const QByteArray &stream, const QString &sheetName, std::vector<Cell> *cells, bool *date1904,
                QString *error);

// "#DIV/0!" for the code 0x07, as a sheet shows the error.
QString errorText(int code);

} // namespace XlsRecords
