#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

// Reads the cells of an Excel workbook (.xlsx or .xls) as text, sheet by sheet. A workbook comes
// from outside: sizes are capped and XML with a document type declaration is refused.
//
// Cell texts follow what a user sees as the cell's value: texts as they are, whole numbers without
// decimals (123), other numbers in plain decimal (12.5), booleans as True/False, empty cells "".
class Workbook
{
public:
    Workbook() = default;

    static constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024;  // the workbook file
    static constexpr qint64 MaxPartBytes = 128LL * 1024 * 1024; // one unpacked part of a .xlsx
    static constexpr int MaxCells = 2000000;                    // cells kept of one sheet

    bool open(const QString &path, QString *error);
    void close();
    bool isOpen() const { return m_kind != None; }

    QStringList sheetNames() const { return m_sheetNames; }
    // Position counts from 1.
    bool selectSheet(int position, QString *error);
    bool selectSheet(const QString &name, QString *error);

    // Text of the cell at a 1-based row and column letters ("A", "AB"); "" for an empty cell.
    // False with *error set when the letters do not name a column.
    bool cell(int row, const QString &columnLetters, QString *text, QString *error) const;
    QString cell(int row, int column) const; // 1-based column

    // What kind of value a cell holds: a date is a number in a date format; a formula is any cell
    // with a formula, whatever its result.
    enum CellType { Empty, Text, Number, Date, Boolean, Formula };
    CellType cellType(int row, int column) const; // 1-based column

    // "A" -> 1, "Z" -> 26, "AA" -> 27, case-blind; 0 when the text is not column letters or lies
    // past the last column a worksheet can have (XFD = 16384).
    static int columnIndex(const QString &letters);
    // The cell text of a number the way the sheet shows it in general format.
    static QString numberText(double value);

private:
    enum Kind { None, Xlsx, Xls };
    bool openXlsx(const QString &path, QString *error);
    bool readXlsxSheets(QString *error);                             // the sheets' names and parts
    bool readXlsxStrings(const QByteArray &data, QString *error);    // the shared strings
    bool readXlsxStyles(const QByteArray &data, QString *error);     // which cell styles are dates
    bool openXls(const QString &path, QString *error);
    bool loadXlsxSheet(int index, QString *error);
    bool loadXlsSheet(int index, QString *error);
    bool readPart(const QString &name, QByteArray *data, QString *error) const;

    Kind m_kind = None;
    QString m_path;
    QStringList m_sheetNames;
    QStringList m_sheetParts;    // .xlsx: part name of each sheet
    QStringList m_sharedStrings; // .xlsx
    void *m_xls = nullptr;       // .xls: freexl handle
    QVector<bool> m_dateStyles;  // .xlsx: per cell style, whether it shows a date
    QHash<quint64, QString> m_cells;
    QHash<quint64, quint8> m_types;
};
