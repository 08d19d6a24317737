#pragma once
#include "ExcelExport.h"

#include <QHash>
#include <QString>

#include <functional>

class DbResult;
class QTableView;
class QWidget;
class TGridFooter;
class TListModel;
struct TListColumn;

// The "报表导出" command of the list and query windows: the checks, the save dialog in the Export
// folder, and what each kind of window writes. The workbook itself is written by ExcelExport.
namespace ListExport {

// ModuleName + today's "yyyymmdd".
QString ProposedName(const QString &ModuleName);

// Flat lists and the query windows: what the grid shows (visible columns in their shown order with
// their captions, the rows in their shown order, the footer's summaries as a last row when the
// grid has one).
void ExportGrid(QWidget *owner, const QString &Right, const QString &ModuleName, const QTableView *view,
                const TListModel *model, const TGridFooter *footer);

// Tree lists: every field of the data set whose tag is not greater than TagLimit, as text, in the
// data set's order, labels in row 1.
//
// Both write the file that the chosen name gives (ExcelExport::WorkbookPath) and ask before they
// replace an existing one, naming it.
void ExportDataSet(QWidget *owner, const QString &Right, const QString &ModuleName, bool Open,
                   const DbResult &DataSet, const QList<TListColumn> &Columns, const QHash<QString, int> &FieldTags,
                   int TagLimit);

// What the two commands write, for the benchmark and the tests.
ExcelExport::Sheet GridSheet(const QTableView *view, const TListModel *model, const TGridFooter *footer);
ExcelExport::Sheet DataSetSheet(const DbResult &DataSet, const QList<TListColumn> &Columns,
                                const QHash<QString, int> &FieldTags, int TagLimit);

extern const QString NoDataText;        // "当前无数据!"
extern const QString OverwriteQuestion; // "文件已存在,请确认是否覆盖", the file's path on a line below
extern const QString DoneText;          // "导出完成!"
extern const QString FailedText;        // "导出失败!"
// After "导出完成!" when texts were cut to a sheet cell's limit: %1 the cells, %2 the limit.
extern const QString CutText;

} // namespace ListExport
