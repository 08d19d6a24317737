#pragma once
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>
#include <vector>

// Reads the cells of an Excel workbook (.xlsx or .xls) as text, sheet by sheet. A workbook comes
// from outside: sizes are capped as it is read, before they take memory, and XML with a document
// type declaration is refused. The parts of a .xlsx are unpacked and parsed a piece at a time.
//
// Cell texts follow what a user sees as the cell's value: texts as they are, whole numbers without
// decimals (123), other numbers in plain decimal (12.5), dates as yyyy-MM-dd (with HH:mm:ss when
// the cell holds a time of day), booleans as True/False, empty cells "".
class Workbook
{
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    static constexpr qint64 MaxFileBytes = 64LL * 1024 * 1024; // the workbook file
    static constexpr qint64 MaxPartBytes = 64LL * 1024 * 1024; // one unpacked part of a .xlsx
    static constexpr int MaxCells = 2000000;                   // cells of one sheet
    static constexpr int MaxSharedStrings = 1000000;           // texts in a .xlsx's shared list
    static constexpr qint64 MaxTextChars = 24LL * 1024 * 1024; // characters of all texts kept
    static constexpr int MaxTextLength = 32767;                // one cell, the sheet's own limit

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
    // The text of a date cell from its day number: "yyyy-MM-dd", with " HH:mm:ss" when it holds
    // a time of day, the time alone on day 0. Days count from 1899-12-30, or 1904-01-01 in a
    // workbook of the 1904 date system.
    static QString dateText(double serial, bool date1904 = false);

private:
    enum Kind { None, Xlsx, Xls };
    bool openXlsx(QString *error);
    bool readXlsxSheets(QString *error);  // the sheets' names and parts
    bool readXlsxStrings(QString *error); // the shared strings
    bool readXlsxStyles(QString *error);  // which cell styles are dates
    bool openXls(const QString &path, QString *error);
    bool loadXlsxSheet(int index, QString *error);
    bool loadXlsSheet(int index, QString *error);
    bool loadXlsRecords(int index, QString *error);
    bool addCell(int row, int col, CellType type, quint32 text, QString *error);
    void sortCells();

    class TextPool;
    struct CellRecord;
    struct Part;

    Kind m_kind = None;
    QString m_path;
    QStringList m_sheetNames;
    QStringList m_sheetParts;   // .xlsx: part name of each sheet
    bool m_date1904 = false;    // .xlsx: day numbers count from 1904
    void *m_xls = nullptr;      // .xls: freexl handle
    QVector<bool> m_dateStyles; // .xlsx: per cell style, whether it shows a date
    std::unique_ptr<TextPool> m_texts; // the shared strings first (.xlsx), then the sheet's own texts
    quint32 m_sharedCount = 0;
    std::unique_ptr<std::vector<CellRecord>> m_cells; // sorted by row and column
    bool m_sorted = true;
};
