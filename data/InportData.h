#pragma once
#include "InportRules.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <functional>

// A stored import scheme (tDRFA with its mapping rows in tDRDetail).
struct InportScheme
{
    QString Name;
    QString Sheet = QStringLiteral("1"); // the worksheet: its position from 1 or its name
    int FirstRow = 2;
    int LastRow = 0;                     // 0: up to the first row whose end column is empty
    bool AutoCode = false;
    int Duplicates = -1;                 // a duplicate code: 0 skips the row, 1 gives a new code, -1 unset
    QString EndColumn = QStringLiteral("A");
    QList<QPair<QString, QString>> Mappings; // (target caption, mapping text)

    // The mapping stored for a target caption (blanks and case ignored); "" when none.
    QString mapping(const QString &caption) const;
};

// What a run tells its window as it goes.
struct InportProgress
{
    std::function<void()> Row;                      // before each row is read
    std::function<void(const QString &line)> Log;   // a row imported, skipped or failed
    std::function<void(int imported)> Counted;      // after each imported row
};

namespace Inport {
extern const QString ReadFailed;  // "对不起,读取数据表失败" and two line breaks, before the error
extern const QString WriteFailed; // "对不起,写数据表失败" and two line breaks

// The schemes of a kind (its word, 物品 or 单位), by name. All false with *error when the
// database fails.
bool SchemeNames(const QString &word, QStringList *names, QString *error);
bool SchemeExists(const QString &name, bool *exists, QString *error);
// A new scheme of the kind with the default settings and no mappings.
bool AddScheme(const QString &name, const QString &word, QString *error);
// *found is false when the scheme has no settings row; its mapping rows are read anyway.
bool LoadScheme(const QString &name, InportScheme *scheme, bool *found, QString *error);
// Settings and mappings in one transaction: blank mappings are left out, texts stored trimmed. A
// scheme deleted meanwhile is an error, so no mapping rows are left without their scheme.
bool SaveScheme(const InportScheme &scheme, QString *error);
bool DeleteScheme(const QString &name, QString *error);

// The import run over the selected sheet: one record of the kind per row from first on, up to
// last (0: the first row whose end column is empty). Returns the message that ends the run,
// "导入完成!" or the failure; the rows inserted before a failure stay.
// The cells come through Cell: the text of a cell by row and column letters, false with *error for
// letters that name no column.
using InportCell = std::function<bool(int row, const QString &letters, QString *text, QString *error)>;
QString RunRows(const InportKind &kind, const InportCell &cell, const QList<QPair<QString, QString>> &map, int first,
                int last, const QString &endCol, bool autoCode, int cf, const InportProgress &progress);
// The same over an opened worksheet (a Workbook).
template <class Sheet>
QString RunRows(const InportKind &kind, Sheet &sheet, const QList<QPair<QString, QString>> &map, int first, int last,
                const QString &endCol, bool autoCode, int cf, const InportProgress &progress)
{
    const InportCell cell = [&sheet](int row, const QString &letters, QString *text, QString *error) {
        return sheet.cell(row, letters, text, error);
    };
    return RunRows(kind, cell, map, first, last, endCol, autoCode, cf, progress);
}
}
