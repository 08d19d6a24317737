#include "Workbook.h"
#include "XlsRecords.h"
#include "XmlScanner.h"

#include <QFile>
#include <QFileInfo>
#include <QDate>
#include <QTime>

#include <freexl.h>
#include <unzip.h>

#include <algorithm>
#include <cmath>
#include <functional>

namespace {

constexpr int MaxRow = 1048576;          // the last row a sheet can have
constexpr int MaxSheets = 4096;           // sheets listed in a workbook
constexpr int MaxStyles = 65536;          // cell styles and number formats
// A text as the XML holds it, in UTF-8 before its "_xHHHH_" escapes are undone: at most 7 bytes a
// character.
constexpr qsizetype MaxRawTextBytes = 7 * Workbook::MaxTextLength;

// A whole number of digits alone, at most `max`.
bool parseCount(QByteArrayView digits, qint64 max, int *value)
{
    if (digits.isEmpty() || digits.size() > 10)
        return false;
    qint64 n = 0;
    for (char c : digits) {
        if (c < '0' || c > '9')
            return false;
        n = n * 10 + (c - '0');
    }
    if (n > max)
        return false;
    *value = int(n);
    return true;
}

// Parses "AB12": false when it is not column letters and a row within a sheet.
bool splitRef(QByteArrayView ref, int *row, int *col)
{
    qsizetype i = 0;
    int c = 0;
    for (; i < ref.size() && i < 4; ++i) {
        const char ch = ref.at(i);
        if (ch >= 'A' && ch <= 'Z')
            c = c * 26 + (ch - 'A' + 1);
        else if (ch >= 'a' && ch <= 'z')
            c = c * 26 + (ch - 'a' + 1);
        else
            break;
    }
    if (i == 0 || i > 3 || c > 16384)
        return false;
    *col = c;
    return parseCount(ref.sliced(i), MaxRow, row) && *row > 0;
}

QString tooLongText()
{
    return QStringLiteral("工作簿中有超过%1个字符的文本,超出了单元格的上限").arg(Workbook::MaxTextLength);
}

// What a part's reader does after a tag: fail (with the reason set), go on, or stop with what it
// needs read.
enum class Step { Fail, Next, Done };
using TagHandler = std::function<Step(XmlScanner &xml, XmlScanner::Token token)>;

// Scans a part's XML as it is unpacked, a piece at a time: the part is never whole in memory and
// its size is checked as it grows. Each tag goes to `tag`. Parts of known small content name how
// many elements they may have (0: any number). *present tells a missing part from one that failed.
// False with the reason.
bool walkPart(const QString &zip, const QString &name, bool *present, QString *error, const TagHandler &tag,
              qint64 maxElements = 0)
{
    *present = false;
    unzFile zf = unzOpen64(QFile::encodeName(zip).constData());
    if (!zf) {
        *error = QStringLiteral("无法打开工作簿%1").arg(zip);
        return false;
    }
    const auto fail = [&](const QString &why) {
        *error = why;
        unzClose(zf);
        return false;
    };
    if (unzLocateFile(zf, name.toUtf8().constData(), 2 /* case-blind */) != UNZ_OK)
        return fail(QStringLiteral("工作簿缺少%1").arg(name));
    *present = true;
    unz_file_info64 info{};
    // The unpacked size that the zip declares bounds what the part can give.
    if (unzGetCurrentFileInfo64(zf, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK || unzOpenCurrentFile(zf) != UNZ_OK)
        return fail(QStringLiteral("无法读取工作簿的%1").arg(name));
    if (info.uncompressed_size > quint64(Workbook::MaxPartBytes)) {
        unzCloseCurrentFile(zf);
        return fail(QStringLiteral("工作簿的%1太大").arg(name));
    }
    QString readError;
    qint64 total = 0;
    XmlScanner xml([&](char *buf, qint64 max) -> qint64 {
        const int n = unzReadCurrentFile(zf, buf, unsigned(max));
        if (n < 0) {
            readError = QStringLiteral("无法读取工作簿的%1").arg(name);
            return -1;
        }
        // The declared size may lie: what comes out is counted too.
        total += n;
        if (total > Workbook::MaxPartBytes) {
            readError = QStringLiteral("工作簿的%1太大").arg(name);
            return -1;
        }
        return n;
    });
    bool ok = true;
    qint64 elements = 0;
    for (;;) {
        const XmlScanner::Token t = xml.next();
        if (t == XmlScanner::EndOfDocument)
            break;
        if (t == XmlScanner::StartTag && maxElements > 0 && ++elements > maxElements) {
            *error = QStringLiteral("工作簿的%1太大").arg(name);
            ok = false;
            break;
        }
        if (t == XmlScanner::Failed) {
            switch (xml.error()) {
            case XmlScanner::ReadFailed: *error = readError; break;
            case XmlScanner::Incomplete: *error = QStringLiteral("工作簿的%1不完整").arg(name); break;
            case XmlScanner::DocumentType: *error = QStringLiteral("工作簿含有不允许的文档类型声明"); break;
            case XmlScanner::TokenTooLong: *error = QStringLiteral("工作簿的%1含有过长的内容").arg(name); break;
            case XmlScanner::TextTooLong: *error = tooLongText(); break;
            default: *error = QStringLiteral("工作簿格式错误(%1): %2").arg(name, xml.errorString()); break;
            }
            ok = false;
            break;
        }
        const Step step = tag(xml, t);
        if (step != Step::Next) {
            ok = step == Step::Done;
            break;
        }
    }
    // A part read to its end has its checksum checked on closing.
    if (unzCloseCurrentFile(zf) == UNZ_CRCERROR && ok) {
        *error = QStringLiteral("工作簿的%1已损坏").arg(name);
        ok = false;
    }
    unzClose(zf);
    return ok;
}

// Characters that XML cannot carry stand in texts as "_xHHHH_" (and "_" before such a run as
// "_x005F_"); the sheet shows the characters themselves.
QString unescapeText(const QString &t)
{
    if (!t.contains(QLatin1String("_x")))
        return t;
    QString out;
    out.reserve(t.size());
    for (int i = 0; i < t.size(); ++i) {
        if (t.at(i) == QLatin1Char('_') && i + 6 < t.size() && t.at(i + 1) == QLatin1Char('x') && t.at(i + 6) == QLatin1Char('_')) {
            bool ok = false;
            const ushort code = t.mid(i + 2, 4).toUShort(&ok, 16);
            if (ok) {
                out += QChar(code);
                i += 6;
                continue;
            }
        }
        out += t.at(i);
    }
    return out;
}

// Built-in number formats that show dates or times.
bool isBuiltInDateFormat(int id)
{
    return (id >= 14 && id <= 22) || (id >= 27 && id <= 36) || (id >= 45 && id <= 47) || (id >= 50 && id <= 58);
}

// A format code shows a date when it has date or time parts outside quoted text and brackets.
bool isDateFormatCode(const QString &code)
{
    bool quoted = false, bracket = false;
    for (int i = 0; i < code.size(); ++i) {
        const QChar c = code.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (quoted)
            continue;
        else if (c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('*'))
            ++i;
        else if (c == QLatin1Char('['))
            bracket = true;
        else if (c == QLatin1Char(']'))
            bracket = false;
        else if (!bracket && QStringLiteral("dmyhsDMYHS").contains(c))
            return code.compare(QLatin1String("General"), Qt::CaseInsensitive) != 0;
    }
    return false;
}

} // namespace

// The texts of the cells in a few large blocks, each text found by its number: a workbook of many
// short texts costs their characters and 8 bytes each, not a string object each.
class Workbook::TextPool
{
public:
    static constexpr qsizetype BlockChars = 1 << 20;

    // A text added (a QString, QStringView or QLatin1StringView); its number.
    template <typename Text>
    quint32 add(const Text &t)
    {
        if (m_blocks.empty() || m_blocks.back().size() + t.size() > BlockChars) {
            m_blocks.emplace_back();
            m_blocks.back().reserve(BlockChars);
        }
        QString &b = m_blocks.back();
        m_refs.push_back((quint64(m_blocks.size() - 1) << 36) | (quint64(b.size()) << 16) | quint64(t.size()));
        b.append(t);
        m_chars += t.size();
        return quint32(m_refs.size() - 1);
    }
    QString at(quint32 i) const
    {
        if (i >= m_refs.size())
            return QString();
        const quint64 r = m_refs[i];
        return m_blocks[size_t(r >> 36)].mid(qsizetype((r >> 16) & 0xFFFFF), qsizetype(r & 0xFFFF));
    }
    qsizetype length(quint32 i) const { return i < m_refs.size() ? qsizetype(m_refs[i] & 0xFFFF) : 0; }
    quint32 count() const { return quint32(m_refs.size()); }
    qint64 chars() const { return m_chars; }
    // Keeps the first n texts.
    void truncate(quint32 n)
    {
        if (n >= m_refs.size())
            return;
        const quint64 r = m_refs[n];
        const size_t block = size_t(r >> 36);
        m_blocks[block].truncate(qsizetype((r >> 16) & 0xFFFFF));
        m_blocks.resize(block + 1);
        m_refs.resize(n);
        m_chars = 0;
        for (const QString &b : m_blocks)
            m_chars += b.size();
    }
    void clear()
    {
        m_blocks.clear();
        m_refs.clear();
        m_chars = 0;
    }

private:
    std::vector<QString> m_blocks;
    std::vector<quint64> m_refs; // block << 36 | start << 16 | length
    qint64 m_chars = 0;
};

struct Workbook::CellRecord
{
    quint32 row;
    quint16 col;
    quint8 type;
    quint32 text;
    bool operator<(const CellRecord &o) const { return row != o.row ? row < o.row : col < o.col; }
};

Workbook::Workbook()
    : m_texts(std::make_unique<TextPool>())
    , m_cells(std::make_unique<std::vector<CellRecord>>())
{
}

Workbook::~Workbook()
{
    close();
}

int Workbook::columnIndex(const QString &letters)
{
    if (letters.isEmpty() || letters.size() > 3)
        return 0;
    int n = 0;
    for (QChar c : letters) {
        const char16_t u = c.toUpper().unicode();
        if (u < u'A' || u > u'Z')
            return 0;
        n = n * 26 + (u - u'A' + 1);
    }
    return n <= 16384 ? n : 0;
}

QString Workbook::numberText(double value)
{
    if (!std::isfinite(value))
        return QString();
    if (value == std::floor(value) && std::fabs(value) < 1e15)
        return QString::number(qint64(value));
    return QString::number(value, 'g', 15);
}

QString Workbook::dateText(double serial, bool date1904)
{
    // Past 9999-12-31 or before the first day a sheet can show: the number itself.
    if (!std::isfinite(serial) || serial < 0 || serial >= 2958466)
        return numberText(serial);
    const qint64 seconds = std::llround(serial * 86400.0);
    const qint64 days = seconds / 86400;
    const QTime time = QTime(0, 0).addSecs(int(seconds % 86400));
    const QString timeText = time.toString(QStringLiteral("HH:mm:ss"));
    QString date;
    if (date1904) {
        date = QDate(1904, 1, 1).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (days == 0) {
        return timeText; // a time of day without a date
    } else if (days < 60) {
        // The sheet counts a 29 February 1900 that never was (day 60); the days before it are
        // counted from 1899-12-31.
        date = QDate(1899, 12, 31).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    } else if (days == 60) {
        date = QStringLiteral("1900-02-29");
    } else {
        date = QDate(1899, 12, 30).addDays(days).toString(QStringLiteral("yyyy-MM-dd"));
    }
    return time == QTime(0, 0) ? date : date + QLatin1Char(' ') + timeText;
}

bool Workbook::open(const QString &path, QString *error)
{
    close();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("无法打开文件%1: %2").arg(path, f.errorString());
        return false;
    }
    if (f.size() > MaxFileBytes) {
        *error = QStringLiteral("文件%1太大").arg(path);
        return false;
    }
    const QByteArray magic = f.read(8);
    f.close();
    m_path = path;
    bool ok = false;
    if (magic.startsWith("PK\x03\x04"))
        ok = openXlsx(error);
    else if (magic.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        ok = openXls(path, error);
    else
        *error = QStringLiteral("文件%1不是Excel工作簿").arg(path);
    if (!ok)
        close();
    return ok;
}

void Workbook::close()
{
    if (m_xls)
        freexl_close(m_xls);
    m_xls = nullptr;
    m_kind = None;
    m_path.clear();
    m_sheetNames.clear();
    m_sheetParts.clear();
    m_date1904 = false;
    m_dateStyles.clear();
    m_texts->clear();
    m_sharedCount = 0;
    m_cells->clear();
    m_cells->shrink_to_fit();
    m_sorted = true;
}

bool Workbook::selectSheet(int position, QString *error)
{
    if (position < 1 || position > m_sheetNames.size()) {
        *error = QStringLiteral("工作簿中没有第%1个工作表").arg(position);
        return false;
    }
    m_cells->clear();
    // Room for as many cells as a sheet may have, taken once: pages never written cost address
    // space alone, and a large sheet is not copied over and over as it grows.
    m_cells->reserve(size_t(MaxCells));
    m_sorted = true;
    m_texts->truncate(m_sharedCount);
    const bool ok = m_kind == Xlsx ? loadXlsxSheet(position - 1, error) : loadXlsSheet(position - 1, error);
    if (!ok) {
        m_cells->clear();
        m_texts->truncate(m_sharedCount);
    }
    sortCells();
    return ok;
}

bool Workbook::selectSheet(const QString &name, QString *error)
{
    // Excel matches sheet names without regard to case.
    for (int i = 0; i < m_sheetNames.size(); ++i)
        if (m_sheetNames.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return selectSheet(i + 1, error);
    *error = QStringLiteral("工作簿中没有名为%1的工作表").arg(name);
    return false;
}

bool Workbook::cell(int row, const QString &columnLetters, QString *text, QString *error) const
{
    const int col = columnIndex(columnLetters);
    if (col == 0 || row < 1) {
        *error = QStringLiteral("无效的单元格: %1%2").arg(columnLetters).arg(row);
        return false;
    }
    *text = cell(row, col);
    return true;
}

QString Workbook::cell(int row, int column) const
{
    if (row < 1 || column < 1 || column > 16384)
        return QString();
    const CellRecord probe{quint32(row), quint16(column), 0, 0};
    const auto it = std::lower_bound(m_cells->begin(), m_cells->end(), probe);
    return it != m_cells->end() && it->row == probe.row && it->col == probe.col ? m_texts->at(it->text) : QString();
}

Workbook::CellType Workbook::cellType(int row, int column) const
{
    if (row < 1 || column < 1 || column > 16384)
        return Empty;
    const CellRecord probe{quint32(row), quint16(column), 0, 0};
    const auto it = std::lower_bound(m_cells->begin(), m_cells->end(), probe);
    return it != m_cells->end() && it->row == probe.row && it->col == probe.col ? CellType(it->type) : Empty;
}

bool Workbook::addCell(int row, int col, CellType type, quint32 text, QString *error)
{
    if (m_cells->size() >= size_t(MaxCells)) {
        *error = QStringLiteral("工作表的单元格超过%1个").arg(MaxCells);
        return false;
    }
    const CellRecord c{quint32(row), quint16(col), quint8(type), text};
    if (!m_cells->empty() && !(m_cells->back() < c))
        m_sorted = false;
    m_cells->push_back(c);
    return true;
}

// Cells in row and column order; of a cell written twice, the last counts.
void Workbook::sortCells()
{
    if (m_sorted)
        return;
    std::stable_sort(m_cells->begin(), m_cells->end());
    std::vector<CellRecord> &v = *m_cells;
    size_t out = 0;
    for (size_t i = 0; i < v.size(); ++i) {
        if (i + 1 < v.size() && v[i + 1].row == v[i].row && v[i + 1].col == v[i].col)
            continue;
        v[out++] = v[i];
    }
    v.resize(out);
    m_sorted = true;
}

bool Workbook::openXlsx(QString *error)
{
    m_kind = Xlsx;
    if (!readXlsxSheets(error))
        return false;
    // The shared strings part is absent in a workbook that holds no text; the styles tell dates
    // from other numbers, and a workbook without them has no dates.
    return readXlsxStrings(error) && readXlsxStyles(error);
}

bool Workbook::readXlsxSheets(QString *error)
{
    bool present = false;
    QList<QPair<QString, QString>> sheets; // name, relationship id
    // Read up to the end of the sheets' list: the names defined after it can be many and are not
    // needed; before it stand a few settings and the sheets.
    const auto listSheets = [&](XmlScanner &xml, XmlScanner::Token t) -> Step {
        if (t != XmlScanner::StartTag)
            return xml.is("sheets") ? Step::Done : Step::Next;
        if (xml.is("workbookPr")) {
            const QByteArrayView d = xml.rawAttribute("date1904");
            m_date1904 = d == "1" || d == "true";
        } else if (xml.is("sheet")) {
            if (sheets.size() >= MaxSheets) {
                *error = QStringLiteral("工作簿的工作表超过%1个").arg(MaxSheets);
                return Step::Fail;
            }
            sheets.append({xml.attribute("name"), xml.attribute("id")});
        }
        return Step::Next;
    };
    if (!walkPart(m_path, QStringLiteral("xl/workbook.xml"), &present, error, listSheets, 2 * MaxSheets + 1024))
        return false;
    QHash<QString, QString> targets;
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    const auto listTargets = [&](XmlScanner &xml, XmlScanner::Token t) {
        if (t == XmlScanner::StartTag && xml.is("Relationship"))
            targets.insert(xml.attribute("Id"), xml.attribute("Target"));
        return Step::Next;
    };
    if (!walkPart(m_path, rels, &present, error, listTargets, 4 * MaxSheets))
        return false;
    for (const auto &s : sheets) {
        QString target = targets.value(s.second);
        if (target.isEmpty()) {
            *error = QStringLiteral("工作簿缺少工作表%1").arg(s.first);
            return false;
        }
        if (target.startsWith(QLatin1Char('/')))
            target = target.mid(1);
        else
            target = QStringLiteral("xl/") + target;
        m_sheetNames.append(s.first);
        m_sheetParts.append(target);
    }
    return true;
}

bool Workbook::readXlsxStrings(QString *error)
{
    QByteArray current;
    bool inItem = false;
    int phonetic = 0; // inside <rPh>: hints that are not part of the text
    bool present = false;
    const bool ok = walkPart(m_path, QStringLiteral("xl/sharedStrings.xml"), &present, error, [&](XmlScanner &xml, XmlScanner::Token t) -> Step {
        if (t == XmlScanner::StartTag) {
            if (xml.is("si")) {
                inItem = true;
                if (!current.isEmpty())
                    current.resize(0); // keeps its room for the next text
            } else if (inItem && xml.is("rPh")) {
                ++phonetic;
            } else if (inItem && !phonetic && xml.is("t")) {
                // The text, or one run of a text in several formats.
                xml.keepText(&current, MaxRawTextBytes);
            } else if (xml.is("sst") && xml.rawAttribute("uniqueCount").toLongLong() > MaxSharedStrings) {
                // The count the list declares, when it gives one, refuses a list too long at once.
                *error = QStringLiteral("工作簿的文本超过%1条").arg(MaxSharedStrings);
                return Step::Fail;
            }
        } else if (xml.is("rPh")) {
            phonetic = qMax(0, phonetic - 1);
        } else if (xml.is("si") && inItem) {
            inItem = false;
            phonetic = 0;
            if (m_texts->count() >= quint32(MaxSharedStrings)) {
                *error = QStringLiteral("工作簿的文本超过%1条").arg(MaxSharedStrings);
                return Step::Fail;
            }
            const QString text = unescapeText(QString::fromUtf8(current));
            if (text.size() > MaxTextLength) {
                *error = tooLongText();
                return Step::Fail;
            }
            if (m_texts->chars() + text.size() > MaxTextChars) {
                *error = QStringLiteral("工作簿的文本太多");
                return Step::Fail;
            }
            m_texts->add(text);
        }
        return Step::Next;
    });
    m_sharedCount = m_texts->count();
    if (!ok && !present)
        error->clear();
    return ok || !present;
}

bool Workbook::readXlsxStyles(QString *error)
{
    QHash<int, QString> codes;
    bool inCellXfs = false;
    bool present = false;
    // Read up to the end of the cell formats: the number formats and the cell formats come first,
    // the named styles and differential formats after them are not needed.
    const auto listFormats = [&](XmlScanner &xml, XmlScanner::Token t) {
        if (t == XmlScanner::StartTag) {
            if (xml.is("numFmt") && codes.size() < MaxStyles)
                codes.insert(xml.rawAttribute("numFmtId").toInt(), xml.attribute("formatCode"));
            else if (xml.is("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.is("xf") && m_dateStyles.size() < MaxStyles) {
                const int id = xml.rawAttribute("numFmtId").toInt();
                m_dateStyles.append(codes.contains(id) ? isDateFormatCode(codes.value(id)) : isBuiltInDateFormat(id));
            }
        } else if (xml.is("cellXfs")) {
            return Step::Done;
        }
        return Step::Next;
    };
    // Formats, fonts, fills, borders and two lists of cell formats, each with a few parts.
    const bool ok = walkPart(m_path, QStringLiteral("xl/styles.xml"), &present, error, listFormats, 16LL * MaxStyles);
    if (!ok && !present)
        error->clear();
    return ok || !present;
}

namespace {

// A number's text in general format without converting it, for the plain whole numbers that make
// up most of a sheet: digits alone, no leading zero, fewer than 16 of them.
bool isPlainWhole(QByteArrayView v)
{
    const qsizetype start = v.startsWith('-') ? 1 : 0;
    const qsizetype n = v.size() - start;
    if (n < 1 || n > 15 || (v.at(start) == '0' && (n > 1 || start)))
        return false;
    for (qsizetype i = start; i < v.size(); ++i)
        if (v.at(i) < '0' || v.at(i) > '9')
            return false;
    return true;
}

} // namespace

bool Workbook::loadXlsxSheet(int index, QString *error)
{
    const QString part = m_sheetParts.at(index);
    const QString sheetName = m_sheetNames.at(index);
    const quint32 trueText = m_texts->add(QStringLiteral("True"));
    const quint32 falseText = m_texts->add(QStringLiteral("False"));
    bool inCell = false, inInline = false, formula = false;
    int phonetic = 0, row = 0, col = 0, style = 0;
    quint32 smallNumbers[100] = {}; // the text of each number below 100 once read, plus 1
    char type = 'n'; // the cell's kind: s(hared), b(oolean), e(rror), t(ext of a formula), i(nline), n(umber)
    QByteArray v, inl;
    const auto invalidRef = [&]() {
        *error = QStringLiteral("工作表%1含有无效的单元格引用").arg(sheetName);
        return Step::Fail;
    };
    // The cell read, as the sheet shows its value.
    const auto commit = [&]() {
        CellType kind = Text;
        quint32 text = 0;
        if (type == 'i' ? inl.isEmpty() : v.isEmpty())
            return true;
        if (type == 's') {
            int i = 0;
            if (!parseCount(v, qint64(m_sharedCount) - 1, &i)) {
                *error = QStringLiteral("工作表%1含有无效的文本引用").arg(sheetName);
                return false;
            }
            if (m_texts->length(quint32(i)) == 0)
                return true;
            text = quint32(i);
        } else if (type == 'b') {
            text = v.trimmed() == "1" ? trueText : falseText;
            kind = Boolean;
        } else {
            const bool date = style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style);
            QString own;
            if (type == 'i') {
                own = unescapeText(QString::fromUtf8(inl));
            } else if (type == 't' || type == 'e') {
                own = unescapeText(QString::fromUtf8(v));
            } else if (!date && isPlainWhole(v)) {
                // The numbers below 100 (flags, counts, classes) fill many cells: one text each.
                int small = 0;
                if (v.size() <= 2 && parseCount(v, 99, &small)) {
                    if (!smallNumbers[small])
                        smallNumbers[small] = m_texts->add(QLatin1StringView(v)) + 1;
                    return addCell(row, col, formula ? Formula : Number, smallNumbers[small] - 1, error);
                }
                own = QString::fromLatin1(v);
                kind = Number;
            } else {
                bool ok = false;
                const double d = v.toDouble(&ok);
                own = !ok ? QString::fromUtf8(v) : date ? dateText(d, m_date1904) : numberText(d);
                if (ok)
                    kind = date ? Date : Number;
            }
            if (own.isEmpty())
                return true;
            if (own.size() > MaxTextLength) {
                *error = tooLongText();
                return false;
            }
            if (m_texts->chars() + own.size() > MaxTextChars) {
                *error = QStringLiteral("工作表%1的文本太多").arg(sheetName);
                return false;
            }
            text = m_texts->add(own);
        }
        return addCell(row, col, formula ? Formula : kind, text, error);
    };
    bool present = false;
    return walkPart(m_path, part, &present, error, [&](XmlScanner &xml, XmlScanner::Token t) -> Step {
        if (t == XmlScanner::StartTag) {
            if (xml.is("c")) {
                // A cell without its reference follows the one before it in the row.
                const QByteArrayView r = xml.rawAttribute("r");
                if (r.isNull()) {
                    if (row == 0)
                        row = 1;
                    if (++col > 16384)
                        return invalidRef();
                } else if (!splitRef(r, &row, &col)) {
                    return invalidRef();
                }
                const QByteArrayView t = xml.rawAttribute("t");
                type = t == "s" ? 's' : t == "b" ? 'b' : t == "e" ? 'e' : t == "str" ? 't' : t == "inlineStr" ? 'i' : 'n';
                if (!parseCount(xml.rawAttribute("s"), MaxStyles, &style))
                    style = 0;
                inCell = true;
                formula = inInline = false;
                phonetic = 0;
                // Emptied keeping their room for the next cell (resizing an empty one allocates).
                if (!v.isEmpty())
                    v.resize(0);
                if (!inl.isEmpty())
                    inl.resize(0);
            } else if (xml.is("row")) {
                // A row without its number follows the one before it.
                const QByteArrayView r = xml.rawAttribute("r");
                if (r.isNull() ? ++row > MaxRow : !parseCount(r, MaxRow, &row) || row == 0)
                    return invalidRef();
                col = 0;
            } else if (inCell && xml.is("f")) {
                formula = true;
            } else if (inCell && xml.is("v")) {
                xml.keepText(&v, MaxRawTextBytes);
            } else if (inCell && xml.is("is")) {
                inInline = true;
            } else if (inInline && xml.is("rPh")) {
                ++phonetic;
            } else if (inInline && !phonetic && xml.is("t")) {
                xml.keepText(&inl, MaxRawTextBytes);
            }
        } else if (xml.is("rPh")) {
            phonetic = qMax(0, phonetic - 1);
        } else if (xml.is("is")) {
            inInline = false;
        } else if (xml.is("c") && inCell) {
            inCell = false;
            return commit() ? Step::Next : Step::Fail;
        }
        return Step::Next;
    });
}

bool Workbook::openXls(const QString &path, QString *error)
{
    m_kind = Xls;
    // The compound file's tables are checked here before libfreexl reads it: a damaged one is
    // refused with the reason rather than left to the library.
    QFile f(path);
    QByteArray stream;
    if (!f.open(QIODevice::ReadOnly) || !XlsRecords::workbookStream(f.readAll(), &stream, error)) {
        *error = QStringLiteral("无法读取工作簿%1: %2").arg(path, error->isEmpty() ? f.errorString() : *error);
        return false;
    }
    f.close();
    const void *handle = nullptr;
    int rc = freexl_open(QFile::encodeName(path).constData(), &handle);
    m_xls = const_cast<void *>(handle);
    if (rc != FREEXL_OK) {
        *error = QStringLiteral("无法读取工作簿%1(错误%2)").arg(path).arg(rc);
        return false;
    }
    unsigned int count = 0;
    if (freexl_get_info(m_xls, FREEXL_BIFF_SHEET_COUNT, &count) != FREEXL_OK) {
        *error = QStringLiteral("无法读取工作簿%1的工作表").arg(path);
        return false;
    }
    for (unsigned int i = 0; i < count; ++i) {
        const char *name = nullptr;
        if (freexl_get_worksheet_name(m_xls, static_cast<unsigned short>(i), &name) != FREEXL_OK) {
            *error = QStringLiteral("无法读取工作簿%1的工作表").arg(path);
            return false;
        }
        m_sheetNames.append(QString::fromUtf8(name ? name : ""));
    }
    return true;
}

bool Workbook::loadXlsSheet(int index, QString *error)
{
    unsigned int rows = 0;
    unsigned short cols = 0;
    if (freexl_select_active_worksheet(m_xls, static_cast<unsigned short>(index)) != FREEXL_OK
        || freexl_worksheet_dimensions(m_xls, &rows, &cols) != FREEXL_OK) {
        *error = QStringLiteral("无法读取工作表%1").arg(m_sheetNames.at(index));
        return false;
    }
    for (unsigned int r = 0; r < rows; ++r) {
        for (unsigned short c = 0; c < cols; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(m_xls, r, c, &v) != FREEXL_OK)
                continue;
            QString text;
            CellType kind = Text;
            switch (v.type) {
            case FREEXL_CELL_INT:
                text = QString::number(v.value.int_value);
                kind = Number;
                break;
            case FREEXL_CELL_DOUBLE:
                text = numberText(v.value.double_value);
                kind = Number;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
            case FREEXL_CELL_TIME:
                kind = Date;
                text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                // The time only when the cell holds one, as a .xlsx date reads.
                if (v.type == FREEXL_CELL_DATETIME && text.endsWith(QLatin1String(" 00:00:00")))
                    text.chop(9);
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                break;
            default:
                break;
            }
            if (text.isEmpty())
                continue;
            if (text.size() > MaxTextLength) {
                *error = tooLongText();
                return false;
            }
            if (m_texts->chars() + text.size() > MaxTextChars) {
                *error = QStringLiteral("工作表%1的文本太多").arg(m_sheetNames.at(index));
                return false;
            }
            if (!addCell(int(r) + 1, int(c) + 1, kind, m_texts->add(text), error))
                return false;
        }
    }
    return loadXlsRecords(index, error);
}

// The cells libfreexl leaves out (booleans, errors, the results of formulas), read from the file's
// records; each takes the place of what libfreexl gave for its cell.
bool Workbook::loadXlsRecords(int index, QString *error)
{
    QFile f(m_path);
    if (!f.open(QIODevice::ReadOnly) || f.size() > MaxFileBytes) {
        *error = QStringLiteral("无法读取工作簿%1").arg(m_path);
        return false;
    }
    QByteArray stream;
    std::vector<XlsRecords::Cell> cells;
    bool date1904 = false;
    if (!XlsRecords::workbookStream(f.readAll(), &stream, error)
        || !XlsRecords::sheetCells(stream, m_sheetNames.at(index), &cells, &date1904, error)) {
        *error = QStringLiteral("无法读取工作表%1: %2").arg(m_sheetNames.at(index), *error);
        return false;
    }
    const quint32 trueText = m_texts->add(QStringLiteral("True"));
    const quint32 falseText = m_texts->add(QStringLiteral("False"));
    for (const XlsRecords::Cell &c : cells) {
        CellType kind = c.formula ? Formula : Text;
        QString text;
        if (c.kind == XlsRecords::Cell::Boolean) {
            if (!addCell(c.row + 1, c.col + 1, c.formula ? Formula : Boolean, c.number != 0 ? trueText : falseText, error))
                return false;
            continue;
        }
        if (c.kind == XlsRecords::Cell::Error) {
            text = XlsRecords::errorText(int(c.number));
        } else if (c.kind == XlsRecords::Cell::Text) {
            text = c.text;
        } else {
            const bool date = c.formatCode.isEmpty() ? isBuiltInDateFormat(c.formatId) : isDateFormatCode(c.formatCode);
            text = date ? dateText(c.number, date1904) : numberText(c.number);
            if (!c.formula)
                kind = date ? Date : Number;
        }
        if (text.isEmpty())
            continue;
        if (text.size() > MaxTextLength) {
            *error = tooLongText();
            return false;
        }
        if (m_texts->chars() + text.size() > MaxTextChars) {
            *error = QStringLiteral("工作表%1的文本太多").arg(m_sheetNames.at(index));
            return false;
        }
        if (!addCell(c.row + 1, c.col + 1, kind, m_texts->add(text), error))
            return false;
    }
    return true;
}
