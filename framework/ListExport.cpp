#include "ListExport.h"

#include "AppPaths.h"
#include "DM.h"
#include "Global.h"
#include "GridFooter.h"
#include "ListModel.h"
#include "Msg.h"
#include "Prompt.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QTableView>

#include <cmath>

namespace ListExport {

const QString NoDataText = QStringLiteral("当前无数据!");
const QString OverwriteQuestion = QStringLiteral("文件已存在,请确认是否覆盖");
const QString DoneText = QStringLiteral("导出完成!");
const QString FailedText = QStringLiteral("导出失败!");
const QString CutText = QStringLiteral("有%1个单元格的文本超过工作表每格%2个字符的上限,只写入了前%2个字符");

namespace {

using ExcelExport::Cell;

const double PixelsPerCharacter = 7.0; // a sheet's default font

enum class Kind { Text, Number, Date, Check };

struct Source
{
    int ResultColumn = -1;
    Kind Type = Kind::Text;
    int Decimals = 0;
    std::function<QString(const QVariant &)> Display;
};

bool isDateFormat(const QString &format)
{
    return format.contains(QLatin1Char('y'), Qt::CaseInsensitive) || format.contains(QLatin1Char('d'), Qt::CaseInsensitive);
}

Source sourceOf(const TListColumn &col, int resultColumn)
{
    Source s;
    s.ResultColumn = resultColumn;
    s.Display = col.Display;
    if (col.CheckBox) {
        s.Type = Kind::Check;
    } else if (isDateFormat(col.NumberFormat)) {
        s.Type = Kind::Date;
    } else if (!col.NumberFormat.isEmpty()) {
        s.Type = Kind::Number;
        const int point = col.NumberFormat.indexOf(QLatin1Char('.'));
        s.Decimals = point < 0 ? 0 : int(col.NumberFormat.size()) - point - 1;
    }
    return s;
}

QString shownText(const Source &s, const QVariant &v)
{
    return s.Display ? s.Display(v) : v.toString();
}

// One grid cell as the grid shows it, typed: numbers rounded to the column's decimals, dates
// without their time, check boxes as ticked or not.
void fillCell(Cell &cell, const Source &s, const QVariant &v)
{
    if (s.Type == Kind::Check) {
        // Ticked when the value reads "1", as the grid draws it.
        const int type = v.typeId();
        if (type == QMetaType::LongLong || type == QMetaType::Int || type == QMetaType::Double)
            cell.setBool(v.toDouble() == 1);
        else
            cell.setBool(v.toString().trimmed() == QLatin1String("1"));
        return;
    }
    if (v.isNull()) {
        cell.setEmpty();
        return;
    }
    switch (s.Type) {
    case Kind::Number: {
        // A number that the grid shows as nothing (a price of 0) is written as nothing.
        if (s.Display && s.Display(v).isEmpty()) {
            cell.setEmpty();
            return;
        }
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (ok)
            cell.setNumber(RoundFloat(s.Decimals, d));
        else
            cell.setText(shownText(s, v));
        return;
    }
    case Kind::Date: {
        const QDateTime dt = DbResult::dateTimeOf(v);
        if (dt.isValid())
            cell.setDate(dt.date());
        else
            cell.setText(shownText(s, v));
        return;
    }
    default:
        cell.setText(shownText(s, v));
        return;
    }
}

// The text copied into the cell's own buffer, which the rows reuse: no allocation per cell.
void setText(Cell &cell, QStringView text)
{
    cell.Text.resize(text.size());
    std::copy(text.begin(), text.end(), cell.Text.data());
    cell.Type = text.isEmpty() ? ExcelExport::CellType::Empty : ExcelExport::CellType::Text;
}

// fillCell() for a cell of the result store: texts and numbers are read in place where no display
// hook stands between the store and the grid.
void fillCell(Cell &cell, const Source &s, const DbRows &rows, int record)
{
    const int col = s.ResultColumn;
    const DbRows::Kind kind = rows.kind(col);
    double number = 0;
    switch (s.Type) {
    case Kind::Check:
        if ((kind == DbRows::Integer || kind == DbRows::Real) && rows.numberAt(record, col, &number)) {
            cell.setBool(number == 1);
            return;
        }
        if (QStringView text; rows.textAt(record, col, &text)) {
            cell.setBool(text.trimmed() == QLatin1String("1"));
            return;
        }
        break;
    case Kind::Number:
        if (rows.numberAt(record, col, &number)) {
            // The grid's text only decides whether the cell shows at all (a price of 0 shows
            // nothing); it is asked of the number read in place, which reads as the cell's value.
            if (s.Display && s.Display(QVariant(number)).isEmpty())
                cell.setEmpty();
            else
                cell.setNumber(RoundFloat(s.Decimals, number));
            return;
        }
        break;
    case Kind::Text:
        if (!s.Display) {
            if (QStringView text; rows.textAt(record, col, &text)) {
                setText(cell, text);
                return;
            }
        }
        break;
    default:
        break;
    }
    fillCell(cell, s, rows.value(record, col));
}

// The save dialog (SaveDialog1) in the Export folder, then the file that the chosen name writes:
// refused when it cannot take a workbook, asked about when it exists. "" when nothing is to be written.
QString chooseTarget(QWidget *owner, const QString &Right, const QString &ModuleName, bool Open, int Rows)
{
    if (!HasRight(Right)) {
        Msg::info(NoRightText, owner);
        return QString();
    }
    if (!Open)
        return QString();
    if (Rows == 0) {
        Msg::info(NoDataText, owner);
        return QString();
    }
    FileChoice choice;
    choice.Save = true;
    choice.DialogName = QStringLiteral("SaveDialog1");
    choice.Folder = AppPaths::subDir(QStringLiteral("Export"));
    choice.FileName = ProposedName(ModuleName);
    choice.Suffix = QStringLiteral("xlsx");
    choice.Filter = QStringLiteral("Excel 工作簿 (*.xlsx)");
    const QString file = ExcelExport::WorkbookPath(Prompt::chooseFile(owner, choice));
    if (file.isEmpty())
        return QString();
    if (const QString refused = ExcelExport::TargetError(file); !refused.isEmpty()) {
        Msg::info(FailedText + QStringLiteral("\r") + refused, owner);
        return QString();
    }
    if (QFileInfo::exists(file) && !Msg::ask(OverwriteQuestion + QStringLiteral("\r") + QDir::toNativeSeparators(file), owner))
        return QString();
    return file;
}

void write(QWidget *owner, const QString &file, const ExcelExport::Sheet &sheet)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    int cut = 0;
    const QString error = ExcelExport::Write(file, sheet, &cut);
    QApplication::restoreOverrideCursor();
    if (error.isEmpty() && cut > 0)
        Msg::info(DoneText + QStringLiteral("\r") + CutText.arg(cut).arg(ExcelExport::MaxTextLength), owner);
    else if (error.isEmpty())
        Msg::info(DoneText, owner);
    else
        Msg::info(FailedText + QStringLiteral("\r") + error, owner);
}

} // namespace

QString ProposedName(const QString &ModuleName)
{
    return ModuleName.trimmed() + QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
}

ExcelExport::Sheet GridSheet(const QTableView *view, const TListModel *model, const TGridFooter *footer)
{
    ExcelExport::Sheet sheet;
    const QHeaderView *header = view->horizontalHeader();
    const QList<TListColumn> &columns = model->columns();
    QVector<Source> sources;
    QList<int> shown; // grid columns in their shown order
    for (int visual = 0; visual < header->count(); ++visual) {
        const int logical = header->logicalIndex(visual);
        if (logical < 0 || logical >= columns.size() || header->isSectionHidden(logical))
            continue;
        shown << logical;
        const TListColumn &col = columns[logical];
        sheet.Columns.append({model->headerData(logical, Qt::Horizontal).toString(), col.NumberFormat,
                              header->sectionSize(logical) / PixelsPerCharacter});
        sources << sourceOf(col, model->resultColumn(logical));
    }
    sheet.RowCount = model->rowCount();
    sheet.Row = [model, sources](int row, QVector<Cell> &cells) {
        // Only the shown columns are read from the result, each once.
        const DbRows &rows = model->result().rows;
        const int record = model->recordOfRow(row);
        for (int c = 0; c < sources.size(); ++c) {
            const Source &s = sources[c];
            if (s.ResultColumn >= 0)
                fillCell(cells[c], s, rows, record);
            else if (s.Type == Kind::Check)
                cells[c].setBool(false);
        }
    };
    if (footer && footer->isVisibleTo(view->window())) {
        QVector<Cell> row(shown.size());
        bool any = false;
        for (int c = 0; c < shown.size(); ++c) {
            const QString text = footer->summaryText(columns[shown[c]].Name);
            if (text.isEmpty())
                continue;
            any = true;
            // A footer that reads as a bare number (a count under a text column) is written as
            // one; with words around it ("合计：3") it stays the text the grid shows.
            bool ok = false;
            const double d = text.toDouble(&ok);
            if (ok && sources[c].Type == Kind::Number)
                row[c].setNumber(RoundFloat(sources[c].Decimals, d));
            else if (ok)
                row[c].setNumber(d);
            else
                row[c].setText(text);
        }
        if (any)
            sheet.Footer = row;
    }
    return sheet;
}

ExcelExport::Sheet DataSetSheet(const DbResult &DataSet, const QList<TListColumn> &Columns,
                                const QHash<QString, int> &FieldTags, int TagLimit)
{
    ExcelExport::Sheet sheet;
    QVector<int> fields;
    for (int f = 0; f < DataSet.columns.size(); ++f) {
        const QString name = DataSet.columns[f];
        if (FieldTags.value(name.toLower(), 0) > TagLimit)
            continue;
        // The field's label is the caption of the column that shows it, else its name.
        QString label = name;
        for (const TListColumn &col : Columns)
            if (col.FieldName.compare(name, Qt::CaseInsensitive) == 0) {
                label = col.Caption;
                break;
            }
        sheet.Columns.append({label, QString(), 0});
        fields << f;
    }
    sheet.RowCount = DataSet.size();
    const DbResult *rows = &DataSet;
    sheet.Row = [rows, fields](int row, QVector<Cell> &cells) {
        for (int c = 0; c < fields.size(); ++c) {
            const QVariant v = rows->value(row, fields[c]);
            if (v.isNull())
                cells[c].setEmpty();
            else
                cells[c].setText(v.toString());
        }
    };
    return sheet;
}

void ExportGrid(QWidget *owner, const QString &Right, const QString &ModuleName, const QTableView *view,
                const TListModel *model, const TGridFooter *footer)
{
    const QString file = chooseTarget(owner, Right, ModuleName, model->isOpen(), model->recordCount());
    if (file.isEmpty())
        return;
    write(owner, file, GridSheet(view, model, footer));
}

void ExportDataSet(QWidget *owner, const QString &Right, const QString &ModuleName, bool Open,
                   const DbResult &DataSet, const QList<TListColumn> &Columns, const QHash<QString, int> &FieldTags,
                   int TagLimit)
{
    const QString file = chooseTarget(owner, Right, ModuleName, Open, DataSet.size());
    if (file.isEmpty())
        return;
    write(owner, file, DataSetSheet(DataSet, Columns, FieldTags, TagLimit));
}

} // namespace ListExport
