/*
 * Reads and writes report templates as XML and answers questions about their pages, columns and
 * bands. Reader walks the XML with QXmlStreamReader and refuses DTDs and entity references. It
 * checks each number against a range and each column, row, cell and text against a count limit,
 * and keeps the first failure as the reason reported. toXml writes the same elements back, leaving
 * out cell attributes at their defaults. contentDigest hashes that XML with the digest cleared,
 * and isProgramMade compares the result with the stored digest.
 */
#include "ReportTemplate.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <algorithm>

namespace ReportModel {

namespace {
const char *const RootName = "nvkd-report";
// A file with a higher version is refused as written by a newer program; toXml always writes this
// version.
const int FormatVersion = 1;

// Limits that keep a damaged or hostile file from making the layouter work without end.
const int MaxColumns = 100;
const int MaxRows = 200;       // per band
const int MaxCells = 100;      // per row
const int MaxTextLength = 4000;

struct BandInfo
{
    BandType type;
    const char *name;
    const char *caption;
};
// bandTypeName and bandTypeCaption look entries up by int(BandType), so the rows must stay in enum
// order.
const BandInfo Bands[BandTypeCount] = {
    {BandType::Title, "title", "标题"},
    {BandType::PageHeader, "pageHeader", "页眉"},
    {BandType::ColumnHeader, "columnHeader", "列头"},
    {BandType::MasterData, "masterData", "主数据"},
    {BandType::DetailHeader, "detailHeader", "明细头"},
    {BandType::DetailData, "detailData", "明细数据"},
    {BandType::DetailFooter, "detailFooter", "明细脚"},
    {BandType::Summary, "summary", "汇总"},
    {BandType::PageFooter, "pageFooter", "页脚"},
};

struct SizeInfo
{
    const char *name;
    double width, height;
};
// Portrait width and height in millimetres, looked up by pageSizeFor and listed in this order by
// pageSizeNames.
const SizeInfo Sizes[] = {
    {"A4", 210, 297}, {"A5", 148, 210}, {"B5", 176, 250}, {"A3", 297, 420}, {"Letter", 215.9, 279.4},
    {"241x280", 241, 280}, // the continuous form of dot-matrix printers
};

QString num(double v)
{
    // Writes up to eight significant digits in the shortest form: 210 becomes "210" and 215.9
    // becomes "215.9".
    return QString::number(v, 'g', 8);
}

// Letters go in the fixed order L, T, R, B, the same letters readRow accepts; left plus bottom
// gives "LB".
QString bordersText(int b)
{
    QString s;
    if (b & BorderLeft) s += QLatin1Char('L');
    if (b & BorderTop) s += QLatin1Char('T');
    if (b & BorderRight) s += QLatin1Char('R');
    if (b & BorderBottom) s += QLatin1Char('B');
    return s;
}

class Reader
{
public:
    explicit Reader(const QByteArray &xml) : x(xml) {}

    bool read(Template *t, QString *error)
    {
        bool ok = readDocument(t);
        // An error left in the stream fails the read even when readDocument returned true.
        if (ok && x.hasError())
            ok = false;
        if (!ok && error)
            *error = reason();
        return ok;
    }

private:
    QXmlStreamReader x;
    QString failure;

    // Only the first reason is kept, so failures that follow from it do not overwrite it. Returns
    // false so callers can write return fail(...).
    bool fail(const QString &why)
    {
        if (failure.isEmpty())
            failure = why;
        return false;
    }

    // Without a reason of its own, the read reports the parser's error with its line and column.
    QString reason() const
    {
        if (!failure.isEmpty())
            return failure;
        return QStringLiteral("文件格式错误(第%1行第%2列):%3")
            .arg(x.lineNumber())
            .arg(x.columnNumber())
            .arg(x.errorString());
    }

    // Next token, refusing what could pull in outside content.
    bool next()
    {
        const QXmlStreamReader::TokenType token = x.readNext();
        if (token == QXmlStreamReader::DTD)
            return fail(QStringLiteral("文件含有文档类型定义(DTD),已拒绝"));
        if (token == QXmlStreamReader::EntityReference)
            return fail(QStringLiteral("文件含有实体引用,已拒绝"));
        return !x.hasError();
    }

    // Moves to the next child start element of the current element; false at its end.
    bool nextChild()
    {
        // Passes over text, comments and whitespace. An end element means the current element has
        // no more children; a stream error also gives false.
        while (next()) {
            if (x.isStartElement())
                return true;
            if (x.isEndElement())
                return false;
        }
        return false;
    }

    // Called on a start element, which counts as depth 1, and reads to its matching end, so an
    // unknown element is skipped together with its children. Returns false if the stream ends or
    // fails first.
    bool skip()
    {
        int depth = 1;
        while (depth > 0 && next()) {
            if (x.isStartElement())
                ++depth;
            else if (x.isEndElement())
                --depth;
        }
        return depth == 0;
    }

    // An absent or empty attribute leaves *v unchanged and succeeds unless it is required. The
    // negated range test also rejects NaN, which compares false with everything. For example,
    // width="19" against 20..2000 fails with its line number.
    bool number(const char *attr, double lo, double hi, double *v, bool required = false)
    {
        const QStringView s = x.attributes().value(QLatin1String(attr));
        if (s.isEmpty())
            return !required || fail(QStringLiteral("缺少属性 %1").arg(QLatin1String(attr)));
        bool ok = false;
        const double d = s.toDouble(&ok);
        if (!ok || !(d >= lo && d <= hi))
            return fail(QStringLiteral("第%1行:属性 %2 的值“%3”不在 %4 到 %5 之间")
                            .arg(x.lineNumber())
                            .arg(QLatin1String(attr), s.toString(), num(lo), num(hi)));
        *v = d;
        return true;
    }

    // Starts from *v, so an absent attribute keeps its default; a value of 2.5 passes the range
    // test but fails the whole-number test.
    bool integer(const char *attr, int lo, int hi, int *v)
    {
        double d = *v;
        if (!number(attr, lo, hi, &d))
            return false;
        if (d != int(d))
            return fail(QStringLiteral("第%1行:属性 %2 须为整数").arg(x.lineNumber()).arg(QLatin1String(attr)));
        *v = int(d);
        return true;
    }

    QString text(const char *attr) const { return x.attributes().value(QLatin1String(attr)).toString(); }

    // Bands and columns are cleared after the reset, so only what the file holds ends up in them.
    bool readDocument(Template *t)
    {
        *t = Template();
        t->bands.clear();
        t->columns.clear();
        while (next() && !x.isStartElement()) {
        }
        if (x.hasError() || !failure.isEmpty())
            return false;
        if (x.name() != QLatin1String(RootName))
            return fail(QStringLiteral("不是本系统的报表模板文件"));
        int version = 0;
        if (!integer("version", 1, 1000, &version))
            return false;
        if (version > FormatVersion)
            return fail(QStringLiteral("模板由较新版本的程序保存(格式版本 %1),请升级程序").arg(version));
        t->name = text("name");
        // 64 characters is the length of a hex SHA-256 digest.
        t->digest = text("digest").left(64);
        bool havePage = false;
        // Children may come in any order. A second page element overwrites the first, a second
        // columns element appends more columns, a repeated band type is refused, and unknown
        // elements are skipped.
        while (nextChild()) {
            const QStringView n = x.name();
            if (n == QLatin1String("page")) {
                if (!readPage(&t->page))
                    return false;
                havePage = true;
            } else if (n == QLatin1String("font")) {
                if (!readFont(t))
                    return false;
            } else if (n == QLatin1String("columns")) {
                if (!readColumns(t))
                    return false;
            } else if (n == QLatin1String("band")) {
                if (!readBand(t))
                    return false;
            } else if (!skip()) {
                return false;
            }
        }
        if (x.hasError() || !failure.isEmpty())
            return false;
        // Nothing may follow the root element but comments and blanks.
        while (!x.atEnd()) {
            if (!next())
                break;
        }
        if (x.hasError() && x.error() != QXmlStreamReader::PrematureEndOfDocumentError)
            return false;
        if (!failure.isEmpty())
            return false;
        if (!havePage)
            return fail(QStringLiteral("模板缺少页面设置"));
        if (t->columns.isEmpty())
            return fail(QStringLiteral("模板没有列"));
        // Checked only after every element is read, because columns may follow the bands. With 5
        // columns, col 3 span 2 ends at 5 and passes; col 4 span 2 fails.
        for (const Band &b : std::as_const(t->bands))
            for (const Row &r : b.rows)
                for (const Cell &c : r.cells)
                    if (c.column + c.span > t->columns.size())
                        return fail(QStringLiteral("%1的单元格超出了模板的 %2 列")
                                        .arg(bandTypeCaption(b.type))
                                        .arg(t->columns.size()));
        return true;
    }

    bool readPage(Page *p)
    {
        const QString size = text("size");
        // A standard name first fills width and height from the table. Width and height
        // attributes, when present, then override them, each within 20 to 2000.
        if (!size.isEmpty() && size != QLatin1String("Custom") && !pageSizeFor(size, &p->width, &p->height))
            return fail(QStringLiteral("未知的纸张“%1”").arg(size));
        p->size = size.isEmpty() ? QStringLiteral("Custom") : size;
        if (!number("width", 20, 2000, &p->width) || !number("height", 20, 2000, &p->height)
            || !number("left", 0, 200, &p->left) || !number("top", 0, 200, &p->top)
            || !number("right", 0, 200, &p->right) || !number("bottom", 0, 200, &p->bottom))
            return false;
        const QString o = text("orientation");
        if (!o.isEmpty() && o != QLatin1String("portrait") && o != QLatin1String("landscape"))
            return fail(QStringLiteral("未知的纸张方向“%1”").arg(o));
        p->landscape = o == QLatin1String("landscape");
        // Margins are checked against the paper as turned, since landscape swaps width and height.
        // Each pair must leave more than 10: on a width of 210, left 100 plus right 100 is 200 ≥
        // 200 and fails.
        const double w = p->landscape ? p->height : p->width, h = p->landscape ? p->width : p->height;
        if (p->left + p->right >= w - 10 || p->top + p->bottom >= h - 10)
            return fail(QStringLiteral("页边距超出了纸张"));
        return skip();
    }

    bool readFont(Template *t)
    {
        t->fontFamily = text("family").left(100);
        return number("size", 3, 144, &t->fontSize) && skip();
    }

    bool readColumns(Template *t)
    {
        while (nextChild()) {
            if (x.name() != QLatin1String("column"))
                return fail(QStringLiteral("第%1行:列表中只能有列").arg(x.lineNumber()));
            // Checked before each append, so at most MaxColumns columns are read.
            if (t->columns.size() >= MaxColumns)
                return fail(QStringLiteral("模板的列超过 %1 列").arg(MaxColumns));
            double w = 0;
            if (!number("width", 0.5, 2000, &w, true))
                return false;
            t->columns.append(w);
            if (!skip())
                return false;
        }
        return failure.isEmpty() && !x.hasError();
    }

    bool readBand(Template *t)
    {
        BandType type;
        if (!bandTypeFromName(text("type"), &type))
            return fail(QStringLiteral("第%1行:未知的栏“%2”").arg(x.lineNumber()).arg(text("type")));
        if (t->band(type))
            return fail(QStringLiteral("%1出现了两次").arg(bandTypeCaption(type)));
        Band band;
        band.type = type;
        // Running totals across all rows of the band, so the per-band limits apply to the band as
        // a whole.
        int cells = 0, text = 0;
        while (nextChild()) {
            if (x.name() != QLatin1String("row"))
                return fail(QStringLiteral("第%1行:栏中只能有行").arg(x.lineNumber()));
            if (band.rows.size() >= MaxRows)
                return fail(QStringLiteral("%1的行超过 %2 行").arg(bandTypeCaption(type)).arg(MaxRows));
            Row row;
            if (!number("height", 1, 1000, &row.height, true) || !readRow(type, &row, &cells, &text))
                return false;
            band.rows.append(row);
        }
        if (!failure.isEmpty() || x.hasError())
            return false;
        // ensureBand places the band in enum order, whatever order the file used.
        t->ensureBand(type) = band;
        return true;
    }

    // Reads a row's cells, counting them and their texts into the band's.
    bool readRow(BandType type, Row *row, int *bandCells, int *bandText)
    {
        while (nextChild()) {
            if (x.name() != QLatin1String("cell"))
                return fail(QStringLiteral("第%1行:行中只能有单元格").arg(x.lineNumber()));
            if (row->cells.size() >= MaxCells)
                return fail(QStringLiteral("一行的单元格超过 %1 个").arg(MaxCells));
            if (++*bandCells > MaxBandCells)
                return fail(QStringLiteral("%1的单元格超过 %2 个").arg(bandTypeCaption(type)).arg(MaxBandCells));
            Cell c;
            // An absent col or span keeps the value Cell starts with. Whether col + span fits the
            // template's columns is checked once the whole document is read.
            if (!integer("col", 0, MaxColumns - 1, &c.column) || !integer("span", 1, MaxColumns, &c.span))
                return false;
            const QString a = text("align");
            // Absent or unknown values fall back to left and middle, the defaults toXml leaves
            // unwritten.
            c.align = a == QLatin1String("center") ? HAlign::Center
                      : a == QLatin1String("right") ? HAlign::Right
                                                     : HAlign::Left;
            const QString v = text("valign");
            c.valign = v == QLatin1String("top") ? VAlign::Top
                       : v == QLatin1String("bottom") ? VAlign::Bottom
                                                       : VAlign::Middle;
            c.fontFamily = text("font").left(100);
            if (!number("size", 3, 144, &c.fontSize))
                return false;
            c.bold = text("bold") == QLatin1String("1");
            c.wrap = text("wrap") == QLatin1String("1");
            const QString b = text("borders");
            for (const QChar ch : b) {
                if (ch == QLatin1Char('L')) c.borders |= BorderLeft;
                else if (ch == QLatin1Char('T')) c.borders |= BorderTop;
                else if (ch == QLatin1Char('R')) c.borders |= BorderRight;
                else if (ch == QLatin1Char('B')) c.borders |= BorderBottom;
                else return fail(QStringLiteral("第%1行:未知的边框“%2”").arg(x.lineNumber()).arg(b));
            }
            c.format = text("format").left(60);
            // ErrorOnUnexpectedElement turns a child element inside a cell into a stream error.
            // The reader is left on the cell's end element, so the next nextChild moves on to its
            // sibling.
            c.text = x.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
            if (x.hasError())
                return false;
            // Lengths are QString sizes in UTF-16 units, so a character outside the Basic
            // Multilingual Plane counts as two.
            if (c.text.size() > MaxTextLength)
                return fail(QStringLiteral("单元格文字超过 %1 字").arg(MaxTextLength));
            *bandText += c.text.size();
            if (*bandText > MaxBandText)
                return fail(QStringLiteral("%1的文字超过 %2 字").arg(bandTypeCaption(type)).arg(MaxBandText));
            row->cells.append(c);
        }
        return failure.isEmpty() && !x.hasError();
    }

};
} // namespace

QString bandTypeName(BandType type)
{
    return QLatin1String(Bands[int(type)].name);
}

QString bandTypeCaption(BandType type)
{
    return QString::fromUtf8(Bands[int(type)].caption);
}

bool bandTypeFromName(const QString &name, BandType *type)
{
    for (const BandInfo &b : Bands)
        if (name == QLatin1String(b.name)) {
            *type = b.type;
            return true;
        }
    return false;
}

const Band *Template::band(BandType type) const
{
    for (const Band &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

Band *Template::band(BandType type)
{
    for (Band &b : bands)
        if (b.type == type)
            return &b;
    return nullptr;
}

// Returns the existing band, or inserts an empty one before the first band of a higher type, which
// keeps the bands sorted by type. The reference points into `bands`, and a later insert can
// invalidate it.
Band &Template::ensureBand(BandType type)
{
    if (Band *b = band(type))
        return *b;
    Band nb;
    nb.type = type;
    auto at = std::find_if(bands.begin(), bands.end(), [type](const Band &b) { return int(b.type) > int(type); });
    return *bands.insert(at, nb);
}

// The page's width and height are stored portrait; landscape swaps them, so A4 landscape is 297
// wide and 210 high.
double Template::pageWidth() const
{
    return page.landscape ? page.height : page.width;
}

double Template::pageHeight() const
{
    return page.landscape ? page.width : page.height;
}

double Template::printableWidth() const
{
    return pageWidth() - page.left - page.right;
}

// Sums the widths before `column`; a column past the end gives the total. With widths 30, 40 and
// 50, column 2 starts at 70.
double Template::columnLeft(int column) const
{
    double x = 0;
    for (int i = 0; i < column && i < columns.size(); ++i)
        x += columns[i];
    return x;
}

// Columns past the end add nothing, so a span that runs off the right is cut at the last column.
double Template::spanWidth(int column, int span) const
{
    double w = 0;
    for (int i = column; i < column + span && i < columns.size(); ++i)
        w += columns[i];
    return w;
}

bool pageSizeFor(const QString &name, double *width, double *height)
{
    for (const SizeInfo &s : Sizes)
        if (name == QLatin1String(s.name)) {
            *width = s.width;
            *height = s.height;
            return true;
        }
    return false;
}

QStringList pageSizeNames()
{
    QStringList names;
    for (const SizeInfo &s : Sizes)
        names << QLatin1String(s.name);
    return names;
}

// Writes bands in BandType order and leaves out cell attributes that hold their defaults. readRow
// reads those defaults back as the same values, so a template survives writing and reading.
QByteArray toXml(const Template &t)
{
    QByteArray out;
    QXmlStreamWriter w(&out);
    w.setAutoFormatting(true);
    w.setAutoFormattingIndent(1);
    w.writeStartDocument();
    w.writeStartElement(QLatin1String(RootName));
    w.writeAttribute(QStringLiteral("version"), QString::number(FormatVersion));
    if (!t.name.isEmpty())
        w.writeAttribute(QStringLiteral("name"), t.name);
    if (!t.digest.isEmpty())
        w.writeAttribute(QStringLiteral("digest"), t.digest);
    w.writeEmptyElement(QStringLiteral("page"));
    w.writeAttribute(QStringLiteral("size"), t.page.size);
    w.writeAttribute(QStringLiteral("width"), num(t.page.width));
    w.writeAttribute(QStringLiteral("height"), num(t.page.height));
    w.writeAttribute(QStringLiteral("orientation"), t.page.landscape ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    w.writeAttribute(QStringLiteral("left"), num(t.page.left));
    w.writeAttribute(QStringLiteral("top"), num(t.page.top));
    w.writeAttribute(QStringLiteral("right"), num(t.page.right));
    w.writeAttribute(QStringLiteral("bottom"), num(t.page.bottom));
    w.writeEmptyElement(QStringLiteral("font"));
    w.writeAttribute(QStringLiteral("family"), t.fontFamily);
    w.writeAttribute(QStringLiteral("size"), num(t.fontSize));
    w.writeStartElement(QStringLiteral("columns"));
    for (double c : t.columns) {
        w.writeEmptyElement(QStringLiteral("column"));
        w.writeAttribute(QStringLiteral("width"), num(c));
    }
    w.writeEndElement();
    for (int i = 0; i < BandTypeCount; ++i) {
        const Band *b = t.band(BandType(i));
        if (!b)
            continue;
        w.writeStartElement(QStringLiteral("band"));
        w.writeAttribute(QStringLiteral("type"), bandTypeName(b->type));
        for (const Row &r : b->rows) {
            w.writeStartElement(QStringLiteral("row"));
            w.writeAttribute(QStringLiteral("height"), num(r.height));
            for (const Cell &c : r.cells) {
                w.writeStartElement(QStringLiteral("cell"));
                w.writeAttribute(QStringLiteral("col"), QString::number(c.column));
                w.writeAttribute(QStringLiteral("span"), QString::number(c.span));
                if (c.align != HAlign::Left)
                    w.writeAttribute(QStringLiteral("align"), c.align == HAlign::Center ? QStringLiteral("center") : QStringLiteral("right"));
                if (c.valign != VAlign::Middle)
                    w.writeAttribute(QStringLiteral("valign"), c.valign == VAlign::Top ? QStringLiteral("top") : QStringLiteral("bottom"));
                if (!c.fontFamily.isEmpty())
                    w.writeAttribute(QStringLiteral("font"), c.fontFamily);
                if (c.fontSize > 0)
                    w.writeAttribute(QStringLiteral("size"), num(c.fontSize));
                if (c.bold)
                    w.writeAttribute(QStringLiteral("bold"), QStringLiteral("1"));
                if (c.borders)
                    w.writeAttribute(QStringLiteral("borders"), bordersText(c.borders));
                if (!c.format.isEmpty())
                    w.writeAttribute(QStringLiteral("format"), c.format);
                if (c.wrap)
                    w.writeAttribute(QStringLiteral("wrap"), QStringLiteral("1"));
                w.writeCharacters(c.text);
                w.writeEndElement();
            }
            w.writeEndElement();
        }
        w.writeEndElement();
    }
    w.writeEndElement();
    w.writeEndDocument();
    return out;
}

// Hashes a copy with its digest cleared, so the stored digest never feeds into its own hash. A
// change to any written attribute or text changes the result.
QString contentDigest(const Template &t)
{
    Template content = t;
    content.digest.clear();
    return QString::fromLatin1(QCryptographicHash::hash(toXml(content), QCryptographicHash::Sha256).toHex());
}

bool isProgramMade(const Template &t)
{
    // True only when a digest is stored and still matches the content, so editing any written
    // value without recomputing the digest makes the template count as designed.
    return !t.digest.isEmpty() && t.digest == contentDigest(t);
}

bool fromXml(const QByteArray &xml, Template *t, QString *error)
{
    if (xml.size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("文件超过 %1 MB,不是报表模板").arg(MaxFileSize / (1024 * 1024));
        return false;
    }
    if (xml.trimmed().isEmpty()) {
        if (error)
            *error = QStringLiteral("文件是空的");
        return false;
    }
    // Our files are XML text; anything else (an old binary template, a picture) is named as such
    // rather than as a syntax error on line 1.
    int i = xml.startsWith("\xEF\xBB\xBF") ? 3 : 0;
    // After an optional three-byte prefix, skips spaces, tabs and line breaks. Input whose next
    // byte is not '<', or that has nothing after them, is refused before parsing.
    while (i < xml.size() && (xml[i] == ' ' || xml[i] == '\t' || xml[i] == '\r' || xml[i] == '\n'))
        ++i;
    if (i >= xml.size() || xml[i] != '<') {
        if (error)
            *error = QStringLiteral("不是本系统的报表模板文件");
        return false;
    }
    Reader r(xml);
    return r.read(t, error);
}

bool readFile(const QString &path, Template *t, QString *error)
{
    QFile f(path);
    // isFile is false both for a missing path and for a directory; both are reported as a missing
    // file.
    if (!QFileInfo(path).isFile()) {
        if (error)
            *error = QStringLiteral("文件不存在");
        return false;
    }
    if (f.size() > MaxFileSize) {
        if (error)
            *error = QStringLiteral("文件超过 %1 MB,不是报表模板").arg(MaxFileSize / (1024 * 1024));
        return false;
    }
    if (!f.open(QIODevice::ReadOnly)) {
        if (error)
            *error = QStringLiteral("文件无法打开:%1").arg(f.errorString());
        return false;
    }
    // Read one byte past the cap so that a file that grew after the size check is refused too.
    return fromXml(f.read(MaxFileSize + 1), t, error);
}

bool writeFile(const QString &path, const Template &t, QString *error)
{
    QSaveFile f(path);
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // save leaves an existing template as it was.
    if (!f.open(QIODevice::WriteOnly) || f.write(toXml(t)) < 0 || !f.commit()) {
        if (error)
            *error = QStringLiteral("文件无法保存:%1").arg(f.errorString());
        return false;
    }
    return true;
}

} // namespace ReportModel
