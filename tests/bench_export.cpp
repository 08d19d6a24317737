// Exports the product list over 100,000 products through its "报表导出" command and compares the
// time with libxlsxwriter writing the same cells alone (constant-memory mode, cells prepared
// beforehand); then checks that the memory the export takes does not grow with the row count.
// Not a test: run it by hand or through tools/bench.sh
// (NVKD_TEST_ENGINE=sqlite|postgresql; PostgreSQL needs the NVKD_TEST_PG_* variables;
// NVKD_BENCH_GATHER=1 also times reading the grid's cells alone).
#include "AppStart.h"
#include "Bench.h"
#include "ExcelExport.h"
#include "Global.h"
#include "GridFooter.h"
#include "ListExport.h"
#include "Product.h"
#include "TestDb.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTableView>

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdio>
#include <malloc.h>

namespace {
const int Rows = 100000;
const int Rounds = 5;

qint64 procStatusKb(const char *key)
{
    QFile f(QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : f.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Resets the peak resident size, so that VmHWM afterwards is the peak of what follows.
void resetPeak()
{
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (f.open(QIODevice::WriteOnly))
        f.write("5");
}

// The cells of the export, prepared: what libxlsxwriter is handed when it writes alone.
struct BareCell
{
    ExcelExport::CellType type = ExcelExport::CellType::Empty;
    QByteArray text;
    double number = 0;
};

double bareWrite(const QString &path, const QList<ExcelExport::Column> &columns, const QVector<QVector<BareCell>> &rows)
{
    QElapsedTimer t;
    t.start();
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    lxw_workbook *wb = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    // The sheet the export writes: its captions, column widths and the number formats of the
    // columns that show fixed decimals ("0.00"), each number cell carrying its column's format.
    QVector<lxw_format *> formats(columns.size(), nullptr);
    for (int c = 0; c < columns.size(); ++c) {
        const QString &f = columns[c].NumberFormat;
        if (!f.isEmpty() && !f.contains(QLatin1Char('#')) && !f.contains(QLatin1Char('y'), Qt::CaseInsensitive)
            && !f.contains(QLatin1Char('d'), Qt::CaseInsensitive)) {
            formats[c] = workbook_add_format(wb);
            format_set_num_format(formats[c], f.toUtf8().constData());
        }
        if (columns[c].Width > 0)
            worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), columns[c].Width, nullptr);
    }
    for (int c = 0; c < columns.size(); ++c)
        worksheet_write_string(ws, 0, lxw_col_t(c), columns[c].Caption.toUtf8().constData(), nullptr);
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows[r].size(); ++c) {
            const BareCell &cell = rows[r][c];
            switch (cell.type) {
            case ExcelExport::CellType::Text:
                worksheet_write_string(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.text.constData(), nullptr);
                break;
            case ExcelExport::CellType::Number:
                worksheet_write_number(ws, lxw_row_t(r + 1), lxw_col_t(c), cell.number, formats[c]);
                break;
            case ExcelExport::CellType::Boolean:
                worksheet_write_boolean(ws, lxw_row_t(r + 1), lxw_col_t(c), int(cell.number), nullptr);
                break;
            default:
                break;
            }
        }
    workbook_close(wb);
    return t.nsecsElapsed() / 1e6;
}
} // namespace

int main(int argc, char **argv)
{
    TuneRuntime(); // as the program starts: both sides of every measure run with it
    Bench::offscreenByDefault();
    QApplication app(argc, argv);
    InitApplication(); // the style, font and texts the program starts with
    TestDb db;
    if (!Bench::fill(db, QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM n WHERE i < %1) "
                                        "INSERT INTO tProduct (code,name,py,sppp,spxh,spdw,spcj,spcd,lsj,stop,memo) "
                                        "SELECT 'P' || i, '螺丝' || i, 'LS' || i, '牌子', 'M' || (i % 20), '个', '杭州五金厂', "
                                        "'浙江', (i % 1000) + 0.25, 0, CASE WHEN i % 7 = 0 THEN '=备注' || i ELSE '' END FROM n")
                                 .arg(Rows)))
        return 1;
    TestPrompter answers; // "导出完成!" is recorded, not shown

    Tfm_Product list;
    list.setObjectName(QStringLiteral("fm_Productchild"));
    list.resize(1000, 700);
    list.show();
    QApplication::processEvents();
    if (list.listCount() != Rows) {
        std::fprintf(stderr, "listed %d products, expected %d\n", list.listCount(), Rows);
        return 1;
    }
    const QString dir = QDir(db.baseDir()).filePath(QStringLiteral("bench"));
    QDir().mkpath(dir);
    const QString programFile = QDir(dir).filePath(QStringLiteral("program.xlsx"));
    const QString bareFile = QDir(dir).filePath(QStringLiteral("bare.xlsx"));
    answers.onFile = [&](const FileChoice &) { return programFile; };

    // The same cells, prepared for libxlsxwriter alone.
    const ExcelExport::Sheet sheet = ListExport::GridSheet(list.gd_List, list.qry_List, list.gd_ListFooter);
    QVector<QVector<BareCell>> cells(sheet.RowCount + (sheet.Footer.isEmpty() ? 0 : 1));
    QVector<ExcelExport::Cell> row(sheet.Columns.size());
    for (int r = 0; r < cells.size(); ++r) {
        if (r < sheet.RowCount)
            sheet.Row(r, row);
        else
            row = sheet.Footer;
        cells[r].resize(row.size());
        for (int c = 0; c < row.size(); ++c) {
            cells[r][c].type = row[c].Type;
            cells[r][c].text = row[c].Text.toUtf8();
            cells[r][c].number = row[c].Type == ExcelExport::CellType::Boolean ? double(row[c].Bool) : row[c].Number;
            row[c].setEmpty();
        }
    }

    if (qEnvironmentVariableIsSet("NVKD_BENCH_GATHER")) {
        QElapsedTimer g;
        g.start();
        QVector<ExcelExport::Cell> scratch(sheet.Columns.size());
        for (int r = 0; r < sheet.RowCount; ++r)
            sheet.Row(r, scratch);
        std::printf("gathering alone: %.0f ms\n", g.nsecsElapsed() / 1e6);
    }
    // Program and bare writes alternate, the bare first in even rounds.
    const auto [p, b] = Bench::interleaved(
        Rounds,
        [&] {
            QFile::remove(programFile);
            answers.clear();
            QElapsedTimer t;
            t.start();
            list.btn_Export->trigger();
            const double ms = t.nsecsElapsed() / 1e6;
            if (answers.texts != QStringList{ListExport::DoneText}) {
                std::fprintf(stderr, "export failed: %s\n", qPrintable(answers.texts.join(QLatin1Char('|'))));
                std::exit(1);
            }
            return ms;
        },
        [&] {
            QFile::remove(bareFile);
            return bareWrite(bareFile, sheet.Columns, cells);
        });
    std::printf("BENCH export 100k products vs libxlsxwriter writing the same cells | %s | %.0f | %.0f | %.2f | <= 1.3 x: %s\n",
                qPrintable(TestDb::engineName()), p, b, p / b, p <= 1.3 * b ? "holds" : "FAILS");

    // The memory the export itself takes, for a tenth of the rows and for all of them.
    cells.clear();
    cells.squeeze();
    QList<qint64> growth;
    for (int n : {Rows / 10, Rows}) {
        ExcelExport::Sheet part = ListExport::GridSheet(list.gd_List, list.qry_List, list.gd_ListFooter);
        part.RowCount = n;
        QFile::remove(programFile);
        malloc_trim(0); // freed memory goes back, so that what the export takes shows
        const qint64 before = procStatusKb("VmRSS:");
        resetPeak();
        const QString e = ExcelExport::Write(programFile, part);
        growth << procStatusKb("VmHWM:") - before;
        if (!e.isEmpty()) {
            std::fprintf(stderr, "export failed: %s\n", qPrintable(e));
            return 1;
        }
    }
    std::printf("export memory growth: %lld KiB for %d rows, %lld KiB for %d rows\n", growth[0], Rows / 10,
                growth[1], Rows);
    return 0;
}
