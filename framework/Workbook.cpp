#include "Workbook.h"

#include <QFile>
#include <QFileInfo>
#include <QXmlStreamReader>

#include <freexl.h>
#include <unzip.h>

#include <cmath>
#include <functional>

namespace {

quint64 key(int row, int col)
{
    return (quint64(quint32(row)) << 32) | quint32(col);
}

// "AB12" -> row 12, column 28.
bool splitRef(const QString &ref, int *row, int *col)
{
    int i = 0;
    while (i < ref.size() && ref.at(i).isLetter())
        ++i;
    *col = Workbook::columnIndex(ref.left(i));
    bool ok = false;
    *row = ref.mid(i).toInt(&ok);
    return *col > 0 && ok && *row > 0;
}

// Refuses document type declarations: a workbook never needs one, and entities are a known way to
// make a small file expand without bound.
bool refuseDtd(const QXmlStreamReader &xml, QString *error)
{
    if (xml.tokenType() == QXmlStreamReader::DTD) {
        *error = QStringLiteral("工作簿含有不允许的文档类型声明");
        return false;
    }
    return true;
}

QString xmlError(const QXmlStreamReader &xml, const QString &part)
{
    return QStringLiteral("工作簿格式错误(%1): %2").arg(part, xml.errorString());
}

// Walks a part's XML token by token, refusing a document type declaration; each token goes to
// `token`, which stops the walk by returning false (with *error set). False with the reason.
bool readXml(const QByteArray &data, const QString &part, QString *error,
             const std::function<bool(QXmlStreamReader &xml)> &token)
{
    QXmlStreamReader xml(data);
    while (!xml.atEnd()) {
        xml.readNext();
        if (!refuseDtd(xml, error) || !token(xml))
            return false;
    }
    if (xml.hasError()) {
        *error = xmlError(xml, part);
        return false;
    }
    return true;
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
        ok = openXlsx(path, error);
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
    m_sharedStrings.clear();
    m_dateStyles.clear();
    m_cells.clear();
    m_types.clear();
}

bool Workbook::selectSheet(int position, QString *error)
{
    if (position < 1 || position > m_sheetNames.size()) {
        *error = QStringLiteral("工作簿中没有第%1个工作表").arg(position);
        return false;
    }
    m_cells.clear();
    m_types.clear();
    return m_kind == Xlsx ? loadXlsxSheet(position - 1, error) : loadXlsSheet(position - 1, error);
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
    return m_cells.value(key(row, column));
}

Workbook::CellType Workbook::cellType(int row, int column) const
{
    return CellType(m_types.value(key(row, column), Empty));
}

bool Workbook::readPart(const QString &name, QByteArray *data, QString *error) const
{
    data->clear();
    unzFile zf = unzOpen64(QFile::encodeName(m_path).constData());
    if (!zf) {
        *error = QStringLiteral("无法打开工作簿%1").arg(m_path);
        return false;
    }
    bool ok = false;
    if (unzLocateFile(zf, name.toUtf8().constData(), 2 /* case-blind */) != UNZ_OK) {
        *error = QStringLiteral("工作簿缺少%1").arg(name);
    } else if (unzOpenCurrentFile(zf) != UNZ_OK) {
        *error = QStringLiteral("无法读取工作簿的%1").arg(name);
    } else {
        ok = true;
        char buf[65536];
        for (;;) {
            const int n = unzReadCurrentFile(zf, buf, sizeof buf);
            if (n < 0) {
                *error = QStringLiteral("无法读取工作簿的%1").arg(name);
                ok = false;
                break;
            }
            if (n == 0)
                break;
            if (data->size() + n > MaxPartBytes) {
                *error = QStringLiteral("工作簿的%1太大").arg(name);
                ok = false;
                break;
            }
            data->append(buf, n);
        }
        if (unzCloseCurrentFile(zf) != UNZ_OK && ok) {
            *error = QStringLiteral("工作簿的%1已损坏").arg(name);
            ok = false;
        }
    }
    unzClose(zf);
    if (!ok)
        data->clear();
    return ok;
}

bool Workbook::openXlsx(const QString &path, QString *error)
{
    Q_UNUSED(path)
    m_kind = Xlsx;
    if (!readXlsxSheets(error))
        return false;
    // The shared strings part is absent in a workbook that holds no text; the styles tell dates
    // from other numbers, and a workbook without them has no dates.
    QByteArray data;
    QString ignored;
    if (readPart(QStringLiteral("xl/sharedStrings.xml"), &data, &ignored) && !readXlsxStrings(data, error))
        return false;
    return !readPart(QStringLiteral("xl/styles.xml"), &data, &ignored) || readXlsxStyles(data, error);
}

bool Workbook::readXlsxSheets(QString *error)
{
    QByteArray data;
    QList<QPair<QString, QString>> sheets; // name, relationship id
    const bool listed = readPart(QStringLiteral("xl/workbook.xml"), &data, error)
                        && readXml(data, QStringLiteral("xl/workbook.xml"), error, [&](QXmlStreamReader &xml) {
                               if (xml.isStartElement() && xml.name() == QLatin1String("sheet")) {
                                   QString rid;
                                   for (const QXmlStreamAttribute &a : xml.attributes())
                                       if (a.name() == QLatin1String("id"))
                                           rid = a.value().toString();
                                   sheets.append({xml.attributes().value(QLatin1String("name")).toString(), rid});
                               }
                               return true;
                           });
    if (!listed)
        return false;
    QHash<QString, QString> targets;
    const QString rels = QStringLiteral("xl/_rels/workbook.xml.rels");
    if (!readPart(rels, &data, error) || !readXml(data, rels, error, [&](QXmlStreamReader &xml) {
            if (xml.isStartElement() && xml.name() == QLatin1String("Relationship"))
                targets.insert(xml.attributes().value(QLatin1String("Id")).toString(),
                               xml.attributes().value(QLatin1String("Target")).toString());
            return true;
        }))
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

bool Workbook::readXlsxStrings(const QByteArray &data, QString *error)
{
    QString current;
    int depth = 0; // inside <si>
    return readXml(data, QStringLiteral("xl/sharedStrings.xml"), error, [&](QXmlStreamReader &xml) {
        if (xml.isStartElement()) {
            if (xml.name() == QLatin1String("si")) {
                depth = 1;
                current.clear();
            } else if (depth && xml.name() == QLatin1String("rPh")) {
                xml.skipCurrentElement(); // phonetic hints are not part of the text
            } else if (depth && xml.name() == QLatin1String("t")) {
                current += unescapeText(xml.readElementText());
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("si")) {
            depth = 0;
            if (m_sharedStrings.size() >= MaxCells) {
                *error = QStringLiteral("工作簿的文本太多");
                return false;
            }
            m_sharedStrings.append(current);
        }
        return true;
    });
}

bool Workbook::readXlsxStyles(const QByteArray &data, QString *error)
{
    QHash<int, QString> codes;
    bool inCellXfs = false;
    return readXml(data, QStringLiteral("xl/styles.xml"), error, [&](QXmlStreamReader &xml) {
        if (xml.isStartElement()) {
            const QXmlStreamAttributes a = xml.attributes();
            if (xml.name() == QLatin1String("numFmt"))
                codes.insert(a.value(QLatin1String("numFmtId")).toInt(), a.value(QLatin1String("formatCode")).toString());
            else if (xml.name() == QLatin1String("cellXfs"))
                inCellXfs = true;
            else if (inCellXfs && xml.name() == QLatin1String("xf") && m_dateStyles.size() < MaxCells) {
                const int id = a.value(QLatin1String("numFmtId")).toInt();
                m_dateStyles.append(codes.contains(id) ? isDateFormatCode(codes.value(id)) : isBuiltInDateFormat(id));
            }
        } else if (xml.isEndElement() && xml.name() == QLatin1String("cellXfs")) {
            inCellXfs = false;
        }
        return true;
    });
}

bool Workbook::loadXlsxSheet(int index, QString *error)
{
    const QString part = m_sheetParts.at(index);
    QByteArray data;
    if (!readPart(part, &data, error))
        return false;
    return readXml(data, part, error, [&](QXmlStreamReader &xml) {
        if (!xml.isStartElement() || xml.name() != QLatin1String("c"))
            return true;
        const QXmlStreamAttributes attrs = xml.attributes();
        int row = 0, col = 0;
        if (!splitRef(attrs.value(QLatin1String("r")).toString(), &row, &col)) {
            *error = QStringLiteral("工作表%1含有无效的单元格引用").arg(m_sheetNames.at(index));
            return false;
        }
        const QString type = attrs.value(QLatin1String("t")).toString();
        const int style = attrs.value(QLatin1String("s")).toInt();
        QString v, inl;
        bool formula = false;
        while (xml.readNextStartElement()) {
            if (xml.name() == QLatin1String("f")) {
                formula = true;
                xml.skipCurrentElement();
            } else if (xml.name() == QLatin1String("v")) {
                v = xml.readElementText();
            } else if (xml.name() == QLatin1String("is")) {
                while (xml.readNextStartElement()) {
                    if (xml.name() == QLatin1String("t"))
                        inl += unescapeText(xml.readElementText());
                    else if (xml.name() == QLatin1String("r")) {
                        while (xml.readNextStartElement()) {
                            if (xml.name() == QLatin1String("t"))
                                inl += unescapeText(xml.readElementText());
                            else
                                xml.skipCurrentElement();
                        }
                    } else
                        xml.skipCurrentElement();
                }
            } else {
                xml.skipCurrentElement();
            }
        }
        QString text;
        CellType kind = Text;
        if (type == QLatin1String("s")) {
            bool ok = false;
            const int i = v.toInt(&ok);
            if (!ok || i < 0 || i >= m_sharedStrings.size()) {
                *error = QStringLiteral("工作表%1含有无效的文本引用").arg(m_sheetNames.at(index));
                return false;
            }
            text = m_sharedStrings.at(i);
        } else if (type == QLatin1String("inlineStr")) {
            text = inl;
        } else if (type == QLatin1String("b")) {
            text = v.trimmed() == QLatin1String("1") ? QStringLiteral("True") : QStringLiteral("False");
            kind = Boolean;
        } else if (type == QLatin1String("str") || type == QLatin1String("e")) {
            text = v;
        } else if (!v.isEmpty()) {
            bool ok = false;
            const double d = v.toDouble(&ok);
            text = ok ? numberText(d) : v;
            if (ok)
                kind = style >= 0 && style < m_dateStyles.size() && m_dateStyles.at(style) ? Date : Number;
        }
        if (text.isEmpty())
            return true;
        if (m_cells.size() >= MaxCells) {
            *error = QStringLiteral("工作表%1的单元格太多").arg(m_sheetNames.at(index));
            return false;
        }
        m_cells.insert(key(row, col), text);
        m_types.insert(key(row, col), formula ? Formula : kind);
        return true;
    });
}

bool Workbook::openXls(const QString &path, QString *error)
{
    m_kind = Xls;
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
                Q_FALLTHROUGH();
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
                text = QString::fromUtf8(v.value.text_value ? v.value.text_value : "");
                break;
            default:
                break;
            }
            if (text.isEmpty())
                continue;
            if (m_cells.size() >= MaxCells) {
                *error = QStringLiteral("工作表%1的单元格太多").arg(m_sheetNames.at(index));
                return false;
            }
            m_cells.insert(key(int(r) + 1, int(c) + 1), text);
            m_types.insert(key(int(r) + 1, int(c) + 1), kind);
        }
    }
    return true;
}
