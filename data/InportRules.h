#pragma once
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>

// One target column of an import: the caption the mapping grid shows (and the stored mapping rows
// refer to) and the column of the target table.
struct InportField
{
    QString caption;
    QString column;
};

// What differs between the product and the partner import.
struct InportKind
{
    QString formName;   // fm_WPInport / fm_DWInport
    QString caption;    // window caption
    QString table;      // tProduct / tUnit
    QString word;       // 物品 / 单位: the scheme kind and the word in captions and messages
    QString rightCode;  // 0209 / 0211
    QList<InportField> fields;
    QList<QPair<QString, QString>> defaults; // (column, mapping) appended when not mapped
    QStringList nullWhenEmpty;                // single-column mappings whose empty cell gives NULL
    // Columns that hold numbers: their decimals (0 for whole numbers) and, when above 0, the
    // greatest magnitude; a flag takes 0 or 1 alone.
    struct NumberColumn
    {
        QString column;
        int scale;
        qint64 max;
        bool flag = false;
    };
    QList<NumberColumn> numbers;
};

// One piece of a mapping text: a fixed text or the letters of a worksheet column.
struct MapPiece
{
    bool fixed = false;
    QString text;
    bool operator==(const MapPiece &o) const { return fixed == o.fixed && text == o.text; }
};

namespace Inport {
// The pieces of a mapping text: "[x]" is one fixed text (which may hold commas), "A,[-],C" several
// pieces joined without a separator (blank pieces dropped, the others used as typed), anything else
// one column.
QList<MapPiece> ParseMapping(const QString &mapping);
// The value of a mapping for one row. Cell reads go through Cell, which answers false (with *error)
// for letters that do not name a column. Empty single-column cells give a NULL integer when NullWhenEmpty.
bool MappingValue(const QString &mapping, bool NullWhenEmpty,
                  const std::function<bool(const QString &letters, QString *text, QString *error)> &Cell,
                  QVariant *value, QString *error);
// The rules on codes: the message that stops the command, or empty to go on; *clearCF is set when
// the duplicate choice must be cleared (codes generated and no code column).
QString CheckCodeRules(const QString &word, const QString &codeMapping, bool autoCode, int cfflag, bool *clearCF);
// The (column, mapping) pairs of a run: the mapped rows in grid order, then the defaults whose
// column is not yet there (names compared ignoring case).
QList<QPair<QString, QString>> ColumnMap(const QList<QPair<QString, QString>> &rows,
                                         const QList<QPair<QString, QString>> &defaults);
// A mapped value converted to its column's type before it is bound, the same way on both engines:
// text columns keep it; in a number column NULL stays NULL, an empty text is 0 in a whole-number
// column and NULL in a decimal one, a number is rounded as the column holds it, a flag is 0 or 1,
// anything else is false with *error naming the value.
bool ColumnValue(const InportKind &kind, const QString &column, const QVariant &mapped, QVariant *value,
                 QString *error);
QString InsertSql(const QString &table, const QList<QPair<QString, QString>> &map);
// A row number setting: a whole number, else false with the conversion's error.
bool RowNumber(const QString &text, int *value, QString *error);
InportKind ProductKind();
InportKind PartnerKind();
}
