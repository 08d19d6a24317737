#include "ExcelExport.h"
#include "ErrorText.h"
#include "LazyLibrary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStringEncoder>

#include <unzip.h>
#include <xlsxwriter.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace ExcelExport {

namespace {

bool isDateFormat(const QString &format)
{
    return format.contains(QLatin1Char('y'), Qt::CaseInsensitive) || format.contains(QLatin1Char('d'), Qt::CaseInsensitive);
}

// "0.##" shows at most so many decimals and no trailing zeros: general format does the same for a
// value rounded to them, and Excel's own "0.##" would leave a bare point after whole numbers.
bool isFixedFormat(const QString &format)
{
    return !format.isEmpty() && !format.contains(QLatin1Char('#')) && !isDateFormat(format);
}

bool isHex(QChar c)
{
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('a') && c <= QLatin1Char('f'))
           || (c >= QLatin1Char('A') && c <= QLatin1Char('F'));
}

// A text that itself reads "_xHHHH_" would be shown as the character it names; its "_" is written
// as "_x005F_" so that the text comes back as typed.
QString escapeLiteralEscapes(const QString &t)
{
    QString out;
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('_') && i + 6 < t.size() && t.at(i + 1) == QLatin1Char('x') && t.at(i + 6) == QLatin1Char('_')
            && isHex(t.at(i + 2)) && isHex(t.at(i + 3)) && isHex(t.at(i + 4)) && isHex(t.at(i + 5)))
            out += QLatin1String("_x005F_");
        else
            out += t.at(i);
    }
    return out;
}

// The reasons a user meets, in the program's language; any other as the system words it.
QString systemError(int error)
{
    return ErrorText::ofErrno(error);
}

// Errors of the library that come from a file operation: errno says what went wrong.
bool isFileError(lxw_error rc)
{
    switch (rc) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
    case LXW_ERROR_READING_TMPFILE:
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return true;
    default:
        return false;
    }
}

// A new empty file in dir with a short name of its own (the target's name may already be as long
// as a name can be). Created with 0666 so that the umask decides its mode, as for any new file.
QString createTemporary(const QDir &dir, QString *path)
{
    int error = EEXIST;
    for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
        *path = dir.filePath(QStringLiteral(".~xlsx-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0')));
        const int fd = ::open(QFile::encodeName(*path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            ::close(fd);
            return QString();
        }
        error = errno;
    }
    path->clear();
    return QStringLiteral("无法在文件夹%1中写入文件: %2").arg(QDir::toNativeSeparators(dir.path()), systemError(error));
}

// The workbook reaches the disk before it takes the old file's place.
QString syncFile(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return systemError(errno);
    QString error;
    if (::fsync(fd) != 0)
        error = systemError(errno);
    ::close(fd);
    return error;
}

// libxlsxwriter, with the zip and crypto libraries it brings, is loaded at the first export
// instead of at every start of the program.
struct XlsxWriter
{
    decltype(&::workbook_new_opt) workbook_new_opt = nullptr;
    decltype(&::workbook_add_worksheet) workbook_add_worksheet = nullptr;
    decltype(&::workbook_add_format) workbook_add_format = nullptr;
    decltype(&::workbook_close) workbook_close = nullptr;
    decltype(&::format_set_num_format) format_set_num_format = nullptr;
    decltype(&::worksheet_set_column) worksheet_set_column = nullptr;
    decltype(&::worksheet_write_number) worksheet_write_number = nullptr;
    decltype(&::worksheet_write_string) worksheet_write_string = nullptr;
    decltype(&::worksheet_write_datetime) worksheet_write_datetime = nullptr;
    decltype(&::worksheet_write_boolean) worksheet_write_boolean = nullptr;
    decltype(&::lxw_strerror) lxw_strerror = nullptr;
    QString error; // why it is not there; empty once every function is found

    static const XlsxWriter &get()
    {
        static const XlsxWriter api = [] {
            XlsxWriter a;
            LazyLibrary library(QStringLiteral("xlsxwriter"), QStringLiteral(LXW_SOVERSION));
            const auto find = [&](auto &fn, const char *name) { library.find(fn, name); };
            find(a.workbook_new_opt, "workbook_new_opt");
            find(a.workbook_add_worksheet, "workbook_add_worksheet");
            find(a.workbook_add_format, "workbook_add_format");
            find(a.workbook_close, "workbook_close");
            find(a.format_set_num_format, "format_set_num_format");
            find(a.worksheet_set_column, "worksheet_set_column");
            find(a.worksheet_write_number, "worksheet_write_number");
            find(a.worksheet_write_string, "worksheet_write_string");
            find(a.worksheet_write_datetime, "worksheet_write_datetime");
            find(a.worksheet_write_boolean, "worksheet_write_boolean");
            find(a.lxw_strerror, "lxw_strerror");
            a.error = library.error;
            return a;
        }();
        return api;
    }
};

class Writer
{
public:
    Writer(const XlsxWriter &api, lxw_workbook *wb, lxw_worksheet *ws)
        : m_api(api)
        , m_wb(wb)
        , m_ws(ws)
    {
    }

    lxw_format *format(const QString &numberFormat)
    {
        if (numberFormat.isEmpty())
            return nullptr;
        lxw_format *f = m_api.workbook_add_format(m_wb);
        m_api.format_set_num_format(f, numberFormat.toUtf8().constData());
        return f;
    }

    // False when the library refused the cell; error() says why.
    bool write(lxw_row_t row, lxw_col_t col, const Cell &cell, lxw_format *numberFormat, lxw_format *dateFormat)
    {
        lxw_error rc = LXW_NO_ERROR;
        switch (cell.Type) {
        case CellType::Empty:
            return true;
        case CellType::Text:
            rc = writeText(row, col, cell.Text);
            break;
        case CellType::Number:
            if (!std::isfinite(cell.Number))
                return true;
            rc = m_api.worksheet_write_number(m_ws, row, col, cell.Number, numberFormat);
            break;
        case CellType::Date:
            if (!cell.Date.isValid())
                return true;
            if (cell.Date.year() < 1900 || cell.Date.year() > 9999) {
                // Before the first day a sheet can hold: the date as the grid shows it.
                rc = writeText(row, col, cell.Date.toString(QStringLiteral("yyyy-MM-dd")));
            } else {
                lxw_datetime dt{cell.Date.year(), cell.Date.month(), cell.Date.day(), 0, 0, 0.0};
                rc = m_api.worksheet_write_datetime(m_ws, row, col, &dt, dateFormat);
            }
            break;
        case CellType::Boolean:
            rc = m_api.worksheet_write_boolean(m_ws, row, col, cell.Bool ? 1 : 0, nullptr);
            break;
        }
        if (rc != LXW_NO_ERROR) {
            m_error = QString::fromUtf8(m_api.lxw_strerror(rc));
            return false;
        }
        return true;
    }

    const QString &error() const { return m_error; }
    int cutCells() const { return m_cut; }

private:
    lxw_error writeText(lxw_row_t row, lxw_col_t col, const QString &text)
    {
        const QString escaped = text.contains(QLatin1String("_x")) ? escapeLiteralEscapes(text) : QString();
        // A sheet cell holds at most 32767 characters; longer texts are cut, not refused.
        QStringView t(escaped.isNull() ? text : escaped);
        if (t.size() > MaxTextLength) {
            t = t.left(MaxTextLength);
            if (t.back().isHighSurrogate())
                t.chop(1);
            ++m_cut;
        }
        const qsizetype need = m_encoder.requiredSpace(t.size()) + 1;
        if (m_buffer.size() < need)
            m_buffer.resize(need);
        char *end = m_encoder.appendToBuffer(m_buffer.data(), t);
        *end = '\0';
        // Always a string cell: a text that starts with "=", "+", "-" or "@" stays text.
        return m_api.worksheet_write_string(m_ws, row, col, m_buffer.constData(), nullptr);
    }

    const XlsxWriter &m_api;
    lxw_workbook *m_wb;
    lxw_worksheet *m_ws;
    QStringEncoder m_encoder{QStringEncoder::Utf8};
    QByteArray m_buffer;
    QString m_error;
    int m_cut = 0;
};

QString writeWorkbook(const QString &path, const Sheet &sheet, int *cutCells)
{
    const XlsxWriter &x = XlsxWriter::get();
    if (!x.error.isEmpty())
        return QStringLiteral("无法加载 libxlsxwriter:") + x.error;
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    // The library stages the parts in files of its own before it zips them, and does not report a
    // failed write there: they go beside the workbook, on the disk it is written to, and the
    // finished file is checked.
    QByteArray stage = QFile::encodeName(QFileInfo(path).absolutePath());
    options.tmpdir = stage.data();
    errno = 0;
    lxw_workbook *wb = x.workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!wb)
        return QStringLiteral("无法建立工作簿") + (errno ? QStringLiteral(": ") + systemError(errno) : QString());
    lxw_worksheet *ws = x.workbook_add_worksheet(wb, nullptr);
    if (!ws) {
        const int error = errno;
        x.workbook_close(wb);
        return QStringLiteral("无法建立工作表") + (error ? QStringLiteral(": ") + systemError(error) : QString());
    }
    Writer out(x, wb, ws);
    const int columns = sheet.Columns.size();
    QVector<lxw_format *> numberFormats(columns, nullptr);
    QVector<lxw_format *> dateFormats(columns, nullptr);
    lxw_format *defaultDate = out.format(QStringLiteral("yyyy-mm-dd"));
    for (int c = 0; c < columns; ++c) {
        const Column &col = sheet.Columns[c];
        if (isFixedFormat(col.NumberFormat))
            numberFormats[c] = out.format(col.NumberFormat);
        dateFormats[c] = isDateFormat(col.NumberFormat) ? out.format(col.NumberFormat) : defaultDate;
        if (col.Width > 0)
            x.worksheet_set_column(ws, lxw_col_t(c), lxw_col_t(c), col.Width, nullptr);
    }

    bool ok = true;
    Cell caption;
    for (int c = 0; ok && c < columns; ++c) {
        caption.setText(sheet.Columns[c].Caption);
        ok = out.write(0, lxw_col_t(c), caption, nullptr, nullptr);
    }
    QVector<Cell> cells(columns);
    for (int r = 0; ok && r < sheet.RowCount; ++r) {
        for (Cell &cell : cells)
            cell.setEmpty();
        sheet.Row(r, cells);
        for (int c = 0; ok && c < columns; ++c)
            ok = out.write(lxw_row_t(r + 1), lxw_col_t(c), cells[c], numberFormats[c], dateFormats[c]);
    }
    for (int c = 0; ok && c < columns && c < sheet.Footer.size(); ++c)
        ok = out.write(lxw_row_t(sheet.RowCount + 1), lxw_col_t(c), sheet.Footer[c], numberFormats[c], dateFormats[c]);

    // The workbook is assembled and its file written only here.
    errno = 0;
    const lxw_error rc = x.workbook_close(wb);
    const int error = errno;
    *cutCells = out.cutCells();
    if (!ok)
        return out.error();
    if (rc != LXW_NO_ERROR)
        return isFileError(rc) && error ? systemError(error) : QString::fromUtf8(x.lxw_strerror(rc));
    return QString();
}

} // namespace

QString WorkbookPath(const QString &Chosen)
{
    QString path = Chosen.trimmed();
    const qsizetype nameStart = path.lastIndexOf(QLatin1Char('/')) + 1;
    // "v1." names no extension; the file is not "v1..xlsx".
    while (path.size() > nameStart && path.endsWith(QLatin1Char('.')))
        path.chop(1);
    const QStringView name = QStringView(path).mid(nameStart);
    if (name.isEmpty())
        return QString();
    // Only a workbook's own extension counts as one: "v1.2" and "3.5月销售" are whole names.
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot > 0) {
        const QStringView extension = name.mid(dot + 1);
        if (extension.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
            return path;
        // The workbooks were once .xls; a name typed so means the same workbook.
        if (extension.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0)
            return path.left(nameStart + dot) + QStringLiteral(".xlsx");
    }
    return path + QStringLiteral(".xlsx");
}

QString TargetError(const QString &Path)
{
    if (Path.trimmed().isEmpty())
        return QStringLiteral("没有指定文件名");
    const QFileInfo target(Path);
    const QDir dir = target.absoluteDir();
    if (!dir.exists()) {
        // A file where the path needs a folder is not a missing folder: the user would look for it.
        for (QFileInfo up(dir.path()); !up.isRoot(); up.setFile(up.absolutePath())) {
            if (up.exists() && !up.isDir())
                return QStringLiteral("%1是一个文件,不是文件夹").arg(QDir::toNativeSeparators(up.absoluteFilePath()));
            if (up.exists() || up.absolutePath() == up.absoluteFilePath())
                break;
        }
        return QStringLiteral("文件夹%1不存在").arg(QDir::toNativeSeparators(dir.path()));
    }
    if (target.isDir())
        return QStringLiteral("%1是一个文件夹").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    // A file marked read-only is not replaced, as on a desktop where such a file cannot be saved over.
    const QFile::Permissions writable = QFile::WriteOwner | QFile::WriteGroup | QFile::WriteOther;
    if (target.exists() && !(target.permissions() & writable))
        return QStringLiteral("文件%1是只读的").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    // Nor is a file this user may not write (another user's): the new workbook takes its place by a
    // rename, which the folder's rights alone would allow, and the file would change owner.
    if (target.exists() && ::access(QFile::encodeName(target.absoluteFilePath()).constData(), W_OK) != 0)
        return QStringLiteral("没有权限写入文件%1").arg(QDir::toNativeSeparators(target.absoluteFilePath()));
    return QString();
}

QString CheckWorkbook(const QString &Path)
{
    unzFile zf = unzOpen64(QFile::encodeName(Path).constData());
    if (!zf)
        return QStringLiteral("写成的工作簿不是完整的压缩文件");
    QStringList missing{QStringLiteral("[Content_Types].xml"), QStringLiteral("_rels/.rels"),
                        QStringLiteral("xl/workbook.xml"), QStringLiteral("xl/worksheets/sheet1.xml")};
    QString error;
    int rc = unzGoToFirstFile(zf);
    while (error.isEmpty() && rc == UNZ_OK) {
        char name[512];
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK
            || unzOpenCurrentFile(zf) != UNZ_OK) {
            error = QStringLiteral("写成的工作簿已损坏");
            break;
        }
        const QString part = QString::fromUtf8(name);
        missing.removeAll(part);
        // The start of the part names its root element; its end must close it.
        QByteArray head, tail;
        qint64 size = 0;
        char buf[65536];
        int n = 0;
        while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0) {
            size += n;
            if (head.size() < 1024)
                head.append(buf, qMin<int>(n, 1024 - int(head.size())));
            tail.append(buf + qMax(0, n - 256), qMin(n, 256));
            if (tail.size() > 256)
                tail.remove(0, tail.size() - 256);
        }
        const int closed = unzCloseCurrentFile(zf);
        if (n < 0 || closed != UNZ_OK || quint64(size) != info.uncompressed_size) {
            error = QStringLiteral("写成的工作簿已损坏(%1)").arg(part);
            break;
        }
        if (part.endsWith(QLatin1String(".xml")) || part.endsWith(QLatin1String(".rels"))) {
            qsizetype at = 0;
            while ((at = head.indexOf('<', at)) >= 0 && at + 1 < head.size() && (head[at + 1] == '?' || head[at + 1] == '!'))
                ++at;
            qsizetype end = at < 0 ? -1 : at + 1;
            while (end > 0 && end < head.size() && !QByteArray(" \t\r\n/>").contains(head[end]))
                ++end;
            const QByteArray root = end > at + 1 && end < head.size() ? head.mid(at + 1, end - at - 1) : QByteArray();
            const QByteArray last = tail.trimmed();
            const bool whole = !root.isEmpty()
                               && (last.endsWith("</" + root + ">")
                                   || (size <= head.size() && last.endsWith("/>") && head.indexOf('>', end) == head.lastIndexOf('>')));
            if (!whole)
                error = QStringLiteral("写成的工作簿不完整(%1),请检查磁盘空间").arg(part);
        }
        if (error.isEmpty())
            rc = unzGoToNextFile(zf);
    }
    if (error.isEmpty() && rc != UNZ_END_OF_LIST_OF_FILE)
        error = QStringLiteral("写成的工作簿已损坏");
    if (error.isEmpty() && !missing.isEmpty())
        error = QStringLiteral("写成的工作簿不完整(缺少%1),请检查磁盘空间").arg(missing.first());
    unzClose(zf);
    return error;
}

QString Write(const QString &Path, const Sheet &sheet, int *CutCells)
{
    int cut = 0;
    if (CutCells)
        *CutCells = 0;
    if (const QString refused = TargetError(Path); !refused.isEmpty())
        return refused;
    if (sheet.Columns.size() > MaxColumns)
        return QStringLiteral("列数超过工作表的上限%1列").arg(MaxColumns);
    if (qint64(sheet.RowCount) + 1 + (sheet.Footer.isEmpty() ? 0 : 1) > MaxRows)
        return QStringLiteral("行数超过工作表的上限%1行").arg(MaxRows);

    const QFileInfo target(Path);
    QString tmpPath;
    QString error = createTemporary(target.absoluteDir(), &tmpPath);
    if (!error.isEmpty())
        return error;
    error = writeWorkbook(tmpPath, sheet, &cut);
    if (error.isEmpty())
        error = syncFile(tmpPath);
    if (error.isEmpty())
        error = CheckWorkbook(tmpPath);
    if (error.isEmpty()) {
        if (target.exists())
            QFile::setPermissions(tmpPath, target.permissions());
        // rename() replaces the old file in one step: readers see the old or the new workbook.
        if (std::rename(QFile::encodeName(tmpPath).constData(), QFile::encodeName(target.absoluteFilePath()).constData())
            != 0)
            error = systemError(errno);
    }
    if (!error.isEmpty())
        QFile::remove(tmpPath);
    else if (CutCells)
        *CutCells = cut;
    return error;
}

} // namespace ExcelExport
