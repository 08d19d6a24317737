#include "ReportLayout.h"
#include "ReportFont.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextLayout>
#include <cmath>

using namespace ReportModel;

namespace ReportLayout {

int lineEndKeepingLabels(const QString &text, int lineStart, int lineEnd)
{
    if (lineEnd <= lineStart || lineEnd >= text.size())
        return lineEnd;
    // A label is the letters right before a colon; its longest are a few words ("客户地址").
    constexpr int LongestLabel = 8;
    const auto isColon = [](QChar c) { return c == QChar(0xFF1A) || c == QLatin1Char(':'); };
    int colon = lineEnd;
    while (colon < text.size() && colon - lineEnd <= LongestLabel && text[colon].isLetter())
        ++colon;
    // Not cut when the letters before the break are not the label's.
    if (colon >= text.size() || !isColon(text[colon]) || !text[lineEnd - 1].isLetter())
        return lineEnd;
    int start = lineEnd;
    while (start > lineStart && lineEnd - start < LongestLabel && text[start - 1].isLetter())
        --start;
    return start > lineStart ? start : lineEnd;
}

namespace {
constexpr double PtPerMm = 72.0 / 25.4;

const QString MasterAlias = QStringLiteral("报表字段");
const QString DetailAlias = QStringLiteral("明细字段");

// Texts are fitted into a little less than their room: a printer or a screen may draw them a
// little wider than the layouter measures.
constexpr double Slack = 0.98;
constexpr int ScaleSteps = 8; // FontScaleStep steps from the full size down to MinFontScale
// What a page number is measured as while the page count is not known.
const QString PageNumberStandIn = QStringLiteral("8888");
const QChar Ellipsis(0x2026);

// Significant digits a double holds: a value is never printed with more.
constexpr int HeldDigits = 15;

// 10^n for 0 <= n <= 19.
quint64 pow10u(int n)
{
    quint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

double scaleOf(int step)
{
    return step >= ScaleSteps ? MinFontScale : 1.0 - step * FontScaleStep;
}

int stepOf(double scale)
{
    return qBound(0, int(std::lround((1.0 - scale) / FontScaleStep)), ScaleSteps);
}

QFont scaledFont(const QFont &font, int step)
{
    if (step == 0)
        return font;
    QFont f(font);
    f.setPointSizeF(font.pointSizeF() * scaleOf(step));
    return f;
}

// The device texts are measured on: 72 dots per inch, so that its pixels are points.
QPaintDevice *measureDevice()
{
    static QImage device = [] {
        QImage image(8, 8, QImage::Format_ARGB32_Premultiplied);
        const int dpm = qRound(72 / 0.0254);
        image.setDotsPerMeterX(dpm);
        image.setDotsPerMeterY(dpm);
        return image;
    }();
    return &device;
}

// The font as measured on the measure device. Its copies share one font engine, found once; a font
// made for another device is matched again at every measurement.
QFont measureFont(const QFont &font)
{
    return QFont(font, measureDevice());
}

// The width a text may take in a cell `cellWidth` points wide.
double roomIn(double cellWidth)
{
    return qMax(0.0, cellWidth - 2 * CellPadX) * Slack;
}

// The largest size (the fewest steps down) at which `text` fits on one line in `room`; -1 when
// it does not even at MinFontScale.
int shrinkStep(const QString &text, const QFont &font, double room)
{
    const double width = ReportFont::Metrics(font, measureDevice()).horizontalAdvance(text);
    if (width <= room)
        return 0;
    // Sizes shrink about in proportion to their widths: start a step above the estimate.
    int step = qMax(1, int(std::ceil((1.0 - room / width) / FontScaleStep)) - 1);
    for (; step <= ScaleSteps; ++step)
        if (ReportFont::Metrics(scaledFont(font, step), measureDevice()).horizontalAdvance(text) <= room)
            return step;
    return -1;
}

double lineHeight(const QFont &font)
{
    return QFontMetricsF(font, measureDevice()).height() + 2 * CellPadY;
}

struct Lines
{
    QVector<int> breaks;
    int shown = -1;
    double height = 0;
};


// Breaks a text into lines `room` wide: at word boundaries where it can, inside a word that is
// wider than a line, never inside a label. Lines past `maxHeight` are left out.
Lines breakLines(const QString &text, const QFont &font, double room, double maxHeight)
{
    Lines out;
    QString s = text;
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(s, font, measureDevice());
    layout.setFormats(ReportFont::Fallback(font).formats(s));
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const double leading = QFontMetricsF(font, measureDevice()).leading();
    layout.beginLayout();
    int lines = 0, lastStart = 0;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(qMax(1.0, room));
        const int end = line.textStart() + line.textLength();
        const int kept = lineEndKeepingLabels(s, line.textStart(), end);
        if (kept != end)
            line.setNumColumns(kept - line.textStart(), qMax(1.0, room));
        const double height = out.height + (lines > 0 ? leading : 0) + line.height();
        if (lines > 0 && height > maxHeight) {
            // One character less on the last line leaves room for the "…" that says so.
            int shown = qMax(lastStart, line.textStart() - 1);
            while (shown > lastStart && s[shown - 1].isSpace())
                --shown;
            out.shown = shown;
            break;
        }
        if (lines > 0)
            out.breaks.append(line.textStart());
        lastStart = line.textStart();
        out.height = height;
        ++lines;
    }
    layout.endLayout();
    out.height += 2 * CellPadY;
    return out;
}

bool isDateFormat(const QString &f)
{
    for (const QChar c : f)
        if (c == QLatin1Char('y') || c == QLatin1Char('M') || c == QLatin1Char('d') || c == QLatin1Char('h')
            || c == QLatin1Char('m') || c == QLatin1Char('s'))
            return true;
    return false;
}

bool isNumberFormat(const QString &f)
{
    if (f.isEmpty())
        return false;
    for (const QChar c : f)
        if (c != QLatin1Char('0') && c != QLatin1Char('#') && c != QLatin1Char(',') && c != QLatin1Char('.'))
            return false;
    return true;
}

// Digits after the point a number format asks for (more than MaxDecimals for a refused one).
int askedDecimals(const QString &f)
{
    const int dot = f.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : f.size() - dot - 1;
}

int formatDecimals(const QString &f)
{
    return qMin(MaxDecimals, askedDecimals(f));
}

QString group(const QString &digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += QLatin1Char(',');
        out += digits[i];
    }
    return out;
}

// A double as a whole number of 1/10^*held units, *held <= scale, rounded to the significant
// digits a double holds (the decimals past them print as zeros); false beyond what units hold.
bool heldUnits(double x, int scale, qint64 *units, int *held)
{
    int h = scale;
    if (x != 0)
        h = qMin(scale, HeldDigits - int(std::floor(std::log10(std::fabs(x)))) - 1);
    if (h < 0)
        return false;
    const double y = x * double(pow10u(h));
    if (!(std::fabs(y) < 9e15))
        return false;
    *units = std::llround(y);
    *held = h;
    return true;
}

// A double too large for units, its whole part to the digits a double holds, then zeros.
QString largeNumber(double x, int decimals, bool grouped)
{
    const QString e = QString::number(x, 'e', HeldDigits - 1); // "-1.23456789012346e+17"
    const bool negative = e.startsWith(QLatin1Char('-'));
    const int at = e.indexOf(QLatin1Char('e'));
    QString digits = e.mid(negative ? 1 : 0, at - (negative ? 1 : 0)).remove(QLatin1Char('.'));
    const int exponent = e.mid(at + 1).toInt();
    digits = digits.leftJustified(exponent + 1, QLatin1Char('0'), true);
    QString s = (negative ? QStringLiteral("-") : QString()) + (grouped ? group(digits) : digits);
    if (decimals > 0)
        s += QLatin1Char('.') + QString(decimals, QLatin1Char('0'));
    return s;
}

// The kinds of values the cells tell apart.
enum class ValueKind { Whole, Real, Text, Other };

ValueKind kindOf(const QVariant &v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
        return ValueKind::Whole;
    case QMetaType::Double:
    case QMetaType::Float:
        return ValueKind::Real;
    case QMetaType::QString:
        return ValueKind::Text;
    default:
        return ValueKind::Other;
    }
}

// A value as a whole number of 1/10^scale units: no number, a number, or one too large for them.
enum class Units { None, Ok, TooLarge };

Units unitsOf(double d, int scale, qint64 *units)
{
    if (!std::isfinite(d))
        return Units::None;
    const double x = d * double(pow10u(scale));
    if (!(std::fabs(x) < 9.2e18))
        return Units::TooLarge;
    *units = std::llround(x);
    return Units::Ok;
}

Units toUnits(const QVariant &v, int scale, qint64 *units)
{
    switch (kindOf(v)) {
    case ValueKind::Whole:
        return __builtin_mul_overflow(v.toLongLong(), qint64(pow10u(scale)), units) ? Units::TooLarge : Units::Ok;
    case ValueKind::Real:
        return unitsOf(v.toDouble(), scale, units);
    case ValueKind::Text: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        return ok ? unitsOf(d, scale, units) : Units::None;
    }
    case ValueKind::Other:
        break;
    }
    return Units::None;
}

// Whether a value prints as a number (one that never wraps: smaller, then OverflowMark).
bool printsAsNumber(const QVariant &v, const QString &format)
{
    switch (kindOf(v)) {
    case ValueKind::Whole:
        return true;
    case ValueKind::Real:
        return std::isfinite(v.toDouble());
    case ValueKind::Text: {
        qint64 u = 0;
        return isNumberFormat(format) && toUnits(v, formatDecimals(format), &u) == Units::Ok;
    }
    case ValueKind::Other:
        break;
    }
    return false;
}

// A text that reads as an amount ("12345678.90", "-1,234", "1,000,003.50") wherever it comes from
// (a variable, a value held as text): split over lines it would read as two numbers. Digits alone
// are codes and telephone numbers, which may go on more lines.
bool readsAsAmount(const QString &text)
{
    static const QRegularExpression amount(QStringLiteral("\\A[-+]?([0-9]+|[0-9]{1,3}(,[0-9]{3})+)(\\.[0-9]+)?\\z"));
    return (text.contains(QLatin1Char('.')) || text.contains(QLatin1Char(','))) && amount.match(text).hasMatch();
}

// What a placeholder stands for once the cell is compiled.
struct Part
{
    enum Kind { Literal, Field, Sum, Count, Page, Pages } kind = Literal;
    QString text;          // Literal
    int band = 0;          // 0 master, 1 detail
    int column = -1;       // Field, Sum; -1 with Count: the rows
    qint64 total = 0;      // Sum (units of 1/10^scale), Count
    int scale = 0;
    bool overflow = false; // Sum: beyond what the units hold
    PrintCache::Texts *texts = nullptr; // Field: its texts, when the print keeps them
};

// A text as its cell shows it: the style (a smaller one for a shrunk text), the lines, the height.
struct Shown
{
    QString text;
    int style = 0;
    QVector<int> breaks;
    double height = 0;
};

struct CCell
{
    double x = 0, w = 0;
    int style = 0;
    int borders = 0;
    bool wrap = false;
    bool fixed = true;     // no field: the text is the same for every row
    bool pageRefs = false;
    int decimals = -1;
    QString format;
    Shown shown;           // fixed text, fitted once; with pageRefs the style the numbers fit in
    QVector<Part> parts;
};

struct CRow
{
    double height = 0;
    QVector<CCell> cells;
};

struct CBand
{
    bool present = false;
    QVector<CRow> rows;
    double height = 0; // without growth of wrapped cells
};

// What a style measures, kept so that the common short text is measured without shaping it.
struct Measure
{
    ReportFont::Metrics metrics;
    double line = 0;                    // one line's height with the cell's padding
    mutable QHash<char16_t, double> advances;

    QFont font;                         // for the measure device
    explicit Measure(const QFont &f)
        : metrics(f, measureDevice()), line(lineHeight(f)), font(measureFont(f))
    {
    }

    // The sum of the characters' advances (a line break, or characters outside the basic plane,
    // count as too wide: they are measured as a whole).
    double quickWidth(const QString &text) const
    {
        double w = 0;
        for (const QChar ch : text) {
            if (ch == QLatin1Char('\n') || ch.isSurrogate())
                return 1e9;
            auto it = advances.constFind(ch.unicode());
            if (it == advances.constEnd())
                it = advances.insert(ch.unicode(), metrics.horizontalAdvance(ch));
            w += *it;
        }
        return w;
    }
};

enum Phase { Begin, MasterRow, DetailStart, DetailRow, DetailEnd, NextMaster, SummaryPhase, Done };
} // namespace

struct Layouter::Impl
{
    Template t;
    ReportData data;
    QDate today;
    Document doc;
    CBand bands[BandTypeCount];
    QHash<QString, int> styleIndex;
    QHash<int, int> scaledIndex; // style * (ScaleSteps + 1) + step: the style at that smaller size
    QVector<Measure> measures;   // of each style

    Phase phase = Begin;
    int masterRow = 0, detailRow = 0, masterLoops = 0;
    bool hasDetail = false, inDetail = false, pageOpen = false;
    double y = 0, freshY = 0, limit = 0;
    double left = 0;
    double maxTextHeight = 1e9; // a cell's lines never run past a page

    const ReportBand &source(int band) const { return band == 0 ? data.master : data.detail; }

    QVariant valueAt(int band, int row, int column) const
    {
        return data.cache ? data.cache->value(source(band), band, row, column) : source(band).value(row, column);
    }

    int addStyle(const Style &s)
    {
        doc.styles.append(s);
        measures.append(Measure(s.font));
        return doc.styles.size() - 1;
    }

    int styleFor(const Cell &c)
    {
        const QString family = c.fontFamily.isEmpty() ? t.fontFamily : c.fontFamily;
        const double size = c.fontSize > 0 ? c.fontSize : t.fontSize;
        int flags = (c.align == HAlign::Left ? Qt::AlignLeft : c.align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight)
                    | (c.valign == VAlign::Top ? Qt::AlignTop : c.valign == VAlign::Middle ? Qt::AlignVCenter : Qt::AlignBottom);
        if (c.wrap)
            flags |= Qt::TextWordWrap;
        const QString key = family + QLatin1Char('|') + QString::number(size) + QLatin1Char('|')
                            + QString::number(int(c.bold)) + QLatin1Char('|') + QString::number(flags);
        auto it = styleIndex.constFind(key);
        if (it != styleIndex.constEnd())
            return *it;
        Style s;
        s.font = ReportFont::of(family);
        s.font.setPointSizeF(size);
        s.font.setBold(c.bold);
        s.flags = flags;
        const int index = addStyle(s);
        styleIndex.insert(key, index);
        return index;
    }

    // The style at `scale` of a style's size.
    int scaledStyle(int style, double scale)
    {
        const int step = stepOf(scale);
        if (step == 0)
            return style;
        const int key = style * (ScaleSteps + 1) + step;
        auto it = scaledIndex.constFind(key);
        if (it != scaledIndex.constEnd())
            return *it;
        Style s = doc.styles[style];
        s.font = scaledFont(s.font, step);
        const int index = addStyle(s);
        scaledIndex.insert(key, index);
        return index;
    }

    int findColumn(const ReportBand &b, const QString &caption) const
    {
        for (int i = 0; i < b.columns.size(); ++i)
            if (!b.columns[i].caption.isEmpty() && b.columns[i].caption == caption)
                return i;
        for (int i = 0; i < b.columns.size(); ++i)
            if (!b.columns[i].caption.trimmed().isEmpty() && b.columns[i].caption.trimmed() == caption.trimmed())
                return i;
        return -1;
    }

    // "报表字段.单据编号" into band and column; false when it names no field.
    bool fieldRef(const QString &ref, int *band, int *column, bool allowBandOnly = false) const
    {
        const int dot = ref.indexOf(QLatin1Char('.'));
        const QString alias = (dot < 0 ? ref : ref.left(dot)).trimmed();
        if (alias == MasterAlias || (!data.master.alias.isEmpty() && alias == data.master.alias))
            *band = 0;
        else if (alias == DetailAlias || (!data.detail.alias.isEmpty() && alias == data.detail.alias))
            *band = 1;
        else
            return false;
        if (dot < 0) {
            *column = -1;
            return allowBandOnly;
        }
        *column = findColumn(source(*band), ref.mid(dot + 1));
        return *column >= 0;
    }

    int sumScale(int band, int column) const
    {
        const int dec = source(band).columns[column].decimals;
        return qBound(2, dec, 6);
    }

    bool aggregate(const QString &inner, Part *p)
    {
        const bool sum = inner.startsWith(QLatin1String("SUM("), Qt::CaseInsensitive);
        const bool count = inner.startsWith(QLatin1String("COUNT("), Qt::CaseInsensitive);
        if ((!sum && !count) || !inner.endsWith(QLatin1Char(')')))
            return false;
        const QString ref = inner.mid(sum ? 4 : 6).chopped(1);
        if (!fieldRef(ref, &p->band, &p->column, count))
            return false;
        const ReportBand &b = source(p->band);
        if (sum) {
            p->kind = Part::Sum;
            p->scale = sumScale(p->band, p->column);
            for (int r = 0; r < b.rowCount && !p->overflow; ++r) {
                qint64 u = 0;
                const Units k = toUnits(valueAt(p->band, r, p->column), p->scale, &u);
                if (k == Units::TooLarge || (k == Units::Ok && __builtin_add_overflow(p->total, u, &p->total)))
                    p->overflow = true;
            }
        } else {
            p->kind = Part::Count;
            if (p->column < 0) {
                p->total = b.rowCount;
            } else {
                for (int r = 0; r < b.rowCount; ++r) {
                    const QVariant v = valueAt(p->band, r, p->column);
                    if (!v.isNull() && !(v.typeId() == QMetaType::QString && v.toString().isEmpty()))
                        ++p->total;
                }
            }
        }
        return true;
    }

    // Splits a cell's text into literals and placeholders. A value put in is never scanned again,
    // so a variable holding brackets prints exactly as given.
    void compileText(const QString &text, CCell *c)
    {
        QString literal;
        auto flush = [&] {
            if (!literal.isEmpty()) {
                Part p;
                p.text = literal;
                c->parts.append(p);
                literal.clear();
            }
        };
        int i = 0;
        while (i < text.size()) {
            const int open = text.indexOf(QLatin1Char('['), i);
            const int close = open < 0 ? -1 : text.indexOf(QLatin1Char(']'), open + 1);
            if (open < 0 || close < 0) {
                literal += text.mid(i);
                break;
            }
            literal += text.mid(i, open - i);
            const QString inner = text.mid(open + 1, close - open - 1);
            i = close + 1;
            Part p;
            if (inner == QLatin1String("PAGE")) {
                p.kind = Part::Page;
            } else if (inner == QLatin1String("PAGES")) {
                p.kind = Part::Pages;
            } else if (inner == QLatin1String("DATE")) {
                literal += today.toString(isDateFormat(c->format) ? c->format : QStringLiteral("yyyy-MM-dd"));
                continue;
            } else if (aggregate(inner, &p)) {
            } else if (fieldRef(inner, &p.band, &p.column)) {
                p.kind = Part::Field;
                if (data.cache)
                    p.texts = data.cache->texts(source(p.band), p.band, p.column, c->format);
            } else {
                bool found = false;
                for (const auto &v : std::as_const(data.variables))
                    if (v.first == inner) {
                        literal += v.second;
                        found = true;
                        break;
                    }
                if (!found)
                    literal += QLatin1Char('[') + inner + QLatin1Char(']'); // not ours: printed as written
                continue;
            }
            flush();
            if (p.kind == Part::Page || p.kind == Part::Pages)
                c->pageRefs = true;
            else
                c->fixed = c->fixed && p.kind != Part::Field;
            c->parts.append(p);
        }
        flush();
        if (c->pageRefs) {
            // The numbers are known only when painted: the style is chosen for numbers of four digits.
            QString standIn;
            for (const Part &p : std::as_const(c->parts))
                standIn += p.kind == Part::Page || p.kind == Part::Pages ? PageNumberStandIn : partText(*c, p);
            const Fit f = fitText(standIn, doc.styles[c->style].font, c->w, Flow::Number);
            c->shown.style = scaledStyle(c->style, f.overflow ? MinFontScale : f.scale);
            c->shown.height = measures[c->shown.style].line;
        } else if (c->fixed) {
            // The text first: resolving it tells whether it is a number.
            bool numeric = false;
            const QString text = resolve(*c, &numeric);
            c->shown = fitted(*c, text, numeric);
            c->parts.clear();
        }
    }

    QString partText(const CCell &c, const Part &p, bool *numeric = nullptr) const
    {
        switch (p.kind) {
        case Part::Literal:
            return p.text;
        case Part::Field: {
            const ReportBand &b = source(p.band);
            const int row = p.band == 0 ? masterRow : detailRow;
            if (row < 0 || row >= b.rowCount || !b.value)
                return QString();
            if (p.texts)
                return data.cache->text(p.texts, b, row, numeric);
            const QVariant v = b.value(row, p.column);
            if (numeric)
                *numeric = printsAsNumber(v, c.format);
            return formatValue(v, c.format, b.columns[p.column].decimals);
        }
        case Part::Sum:
            if (numeric)
                *numeric = true;
            if (p.overflow)
                return OverflowMark;
            return formatScaled(p.total, p.scale, c.format, source(p.band).columns[p.column].decimals);
        case Part::Count:
            if (numeric)
                *numeric = true;
            return QString::number(p.total);
        case Part::Page:
        case Part::Pages:
            break;
        }
        return QString();
    }

    // The cell's text for the current rows; *numeric tells whether it is a number alone.
    QString resolve(const CCell &c, bool *numeric) const
    {
        *numeric = false;
        if (c.parts.size() == 1)
            return partText(c, c.parts[0], numeric);
        QString s;
        for (const Part &p : c.parts)
            s += partText(c, p);
        return s;
    }

    // How a text shows in its cell: as it is when it fits (measured cheaply first), else as the
    // fitting rules decide.
    Shown fitted(const CCell &c, const QString &text, bool numeric)
    {
        Shown s;
        s.style = c.style;
        if (text.isEmpty())
            return s;
        const Measure &m = measures[c.style];
        const double room = roomIn(c.w);
        const Flow flow = numeric || readsAsAmount(text) ? Flow::Number : c.wrap ? Flow::Wrap : Flow::Line;
        // A text that does not wrap is measured whole by the fit itself.
        if (m.quickWidth(text) <= room
            || (flow == Flow::Wrap && !text.contains(QLatin1Char('\n')) && m.metrics.horizontalAdvance(text) <= room)) {
            s.text = text;
            s.height = m.line;
            return s;
        }
        const Fit f = fitText(text, m.font, c.w, flow, maxTextHeight);
        s.style = scaledStyle(c.style, f.scale);
        s.text = f.overflow ? OverflowMark : f.shown >= 0 ? text.left(f.shown) + Ellipsis : text;
        s.breaks = f.breaks;
        s.height = f.height;
        return s;
    }

    void compile()
    {
        for (const Band &b : std::as_const(t.bands)) {
            CBand &cb = bands[int(b.type)];
            cb.present = true;
            for (const Row &r : b.rows) {
                CRow cr;
                cr.height = r.height * PtPerMm;
                for (const Cell &c : r.cells) {
                    CCell cc;
                    cc.x = left + t.columnLeft(c.column) * PtPerMm;
                    cc.w = t.spanWidth(c.column, c.span) * PtPerMm;
                    cc.style = styleFor(c);
                    cc.borders = c.borders;
                    cc.wrap = c.wrap;
                    cc.format = c.format;
                    compileText(c.text, &cc);
                    cr.cells.append(cc);
                }
                cb.height += cr.height;
                cb.rows.append(cr);
            }
        }
    }

    void fail(BandType type)
    {
        const bool detail = type == BandType::DetailHeader || type == BandType::DetailData || type == BandType::DetailFooter;
        doc.failure = QStringLiteral("报表排版已停止:%1第 %2 行数据的文字超过 %3 字")
                          .arg(bandTypeCaption(type))
                          .arg((detail ? detailRow : masterRow) + 1)
                          .arg(MaxRowText);
        phase = Done;
    }

    // One instance of a band measured for the current rows: its texts as shown and its rows' heights.
    struct Measured
    {
        QVector<Shown> shown;
        QVector<double> heights;
        double total = 0;
        bool tooLong = false; // more text than a row may lay out
    };

    Measured measure(BandType type)
    {
        const CBand &b = bands[int(type)];
        Measured m;
        // Texts first, then their fits: their lines decide the heights of their rows.
        QVector<QString> texts;
        QVector<char> numeric;
        int length = 0;
        for (const CRow &r : b.rows)
            for (const CCell &c : r.cells) {
                bool n = false;
                texts.append(c.fixed || c.pageRefs ? QString() : resolve(c, &n));
                numeric.append(n);
                length += texts.last().size();
            }
        if (length > MaxRowText) {
            m.tooLong = true;
            return m;
        }
        m.shown.reserve(texts.size());
        int ti = 0;
        for (const CRow &r : b.rows) {
            double h = r.height;
            for (const CCell &c : r.cells) {
                m.shown.append(c.fixed || c.pageRefs ? c.shown : fitted(c, texts[ti], numeric[ti]));
                h = qMax(h, m.shown.last().height);
                ++ti;
            }
            m.heights.append(h);
            m.total += h;
        }
        return m;
    }

    // Where the bands start on a page opened from here on: under its page header, column header
    // and, within the lines, their header.
    double continuedTop()
    {
        double top = t.page.top * PtPerMm;
        for (BandType type : {BandType::PageHeader, BandType::ColumnHeader, BandType::DetailHeader})
            if (bands[int(type)].present && (type != BandType::DetailHeader || inDetail))
                top += measure(type).total;
        return top;
    }

    // Before the last row of a group (`types`: its band, then the bands that close the group): a
    // new page when they do not all fit on this one but would on a fresh one, so that the sums
    // never open a page without the row above them, nor the signatures without the sums. What a
    // whole page cannot hold keeps as much of the group together as it can, from its start.
    void keepTogether(QVector<BandType> types)
    {
        if (y <= freshY + 0.01)
            return;
        QVector<double> heights;
        double need = 0;
        for (BandType type : std::as_const(types)) {
            if (!bands[int(type)].present)
                continue;
            const Measured m = measure(type);
            if (m.tooLong)
                return; // place() says so
            heights.append(m.total);
            need += m.total;
        }
        const double room = limit - continuedTop();
        while (heights.size() > 1 && need > room + 0.01)
            need -= heights.takeLast();
        if (y + need > limit + 0.01 && need <= room + 0.01)
            newPage();
    }

    // Lays out one instance of a band at y (opening a new page first when it does not fit).
    void place(BandType type, bool isData)
    {
        const CBand &b = bands[int(type)];
        if (!b.present || phase == Done)
            return;
        const Measured m = measure(type);
        if (m.tooLong) {
            fail(type);
            return;
        }
        const QVector<Shown> &shown = m.shown;
        const QVector<double> &heights = m.heights;
        if (isData && y + m.total > limit + 0.01 && y > freshY + 0.01) {
            newPage();
        }
        Page &page = doc.pages.last();
        int ti = 0;
        for (int ri = 0; ri < b.rows.size(); ++ri) {
            const CRow &r = b.rows[ri];
            for (const CCell &c : r.cells) {
                Item it;
                it.rect = QRectF(c.x, y, c.w, heights[ri]);
                it.style = shown[ti].style;
                it.borders = c.borders;
                if (c.pageRefs) {
                    QVector<PagePart> parts;
                    for (const Part &p : c.parts) {
                        PagePart pp;
                        pp.kind = p.kind == Part::Page ? PagePart::Page : p.kind == Part::Pages ? PagePart::Pages : PagePart::Literal;
                        if (pp.kind == PagePart::Literal)
                            pp.text = partText(c, p);
                        parts.append(pp);
                    }
                    doc.pageParts.append(parts);
                    it.pageRefs = doc.pageParts.size() - 1;
                } else {
                    it.text = shown[ti].text;
                    it.breaks = shown[ti].breaks;
                }
                ++ti;
                page.items.append(it);
            }
            y += heights[ri];
        }
    }

    void closePage()
    {
        if (!pageOpen)
            return;
        y = limit;
        place(BandType::PageFooter, false);
        pageOpen = false;
    }

    void newPage()
    {
        closePage();
        Page fresh; // about as many items as the page before
        if (!doc.pages.isEmpty())
            fresh.items.reserve(doc.pages.last().items.size());
        doc.pages.append(std::move(fresh));
        pageOpen = true;
        y = t.page.top * PtPerMm;
        if (doc.pages.size() == 1)
            place(BandType::Title, false);
        place(BandType::PageHeader, false);
        place(BandType::ColumnHeader, false);
        if (inDetail)
            place(BandType::DetailHeader, false);
        freshY = y;
    }

    bool step(int budget)
    {
        int done = 0;
        while (phase != Done && done < budget) {
            switch (phase) {
            case Begin:
                newPage();
                masterLoops = data.master.rowCount > 0 ? data.master.rowCount : (hasDetail ? 1 : 0);
                masterRow = 0;
                phase = masterLoops > 0 ? MasterRow : SummaryPhase;
                break;
            case MasterRow:
                if (!hasDetail && masterRow == data.master.rowCount - 1)
                    keepTogether({BandType::MasterData, BandType::Summary});
                if (masterRow < data.master.rowCount)
                    place(BandType::MasterData, true);
                ++done;
                phase = hasDetail ? DetailStart : NextMaster;
                break;
            case DetailStart:
                detailRow = 0;
                place(BandType::DetailHeader, true);
                inDetail = true;
                phase = data.detail.rowCount > 0 ? DetailRow : DetailEnd;
                break;
            case DetailRow:
                if (detailRow == data.detail.rowCount - 1) {
                    if (masterRow + 1 >= masterLoops)
                        keepTogether({BandType::DetailData, BandType::DetailFooter, BandType::Summary});
                    else
                        keepTogether({BandType::DetailData, BandType::DetailFooter});
                }
                place(BandType::DetailData, true);
                ++done;
                if (++detailRow >= data.detail.rowCount) {
                    detailRow = data.detail.rowCount - 1; // the footer may print the last line's fields
                    phase = DetailEnd;
                }
                break;
            case DetailEnd:
                inDetail = false;
                place(BandType::DetailFooter, true);
                phase = NextMaster;
                break;
            case NextMaster:
                if (++masterRow < masterLoops) {
                    phase = MasterRow;
                } else {
                    masterRow = qMax(0, data.master.rowCount - 1);
                    phase = SummaryPhase;
                }
                break;
            case SummaryPhase:
                place(BandType::Summary, true);
                closePage();
                doc.complete = true;
                phase = Done;
                break;
            case Done:
                break;
            }
            if (!doc.failure.isEmpty()) {
                doc.complete = false;
                phase = Done;
            }
        }
        return phase == Done;
    }
};

Layouter::Layouter(const Template &t, const ReportData &data, const QDate &today) : d(new Impl)
{
    d->t = t;
    d->data = data;
    if (!d->data.master.value)
        d->data.master.rowCount = 0;
    if (!d->data.detail.value)
        d->data.detail.rowCount = 0;
    d->today = today;
    d->maxTextHeight = (t.pageHeight() - t.page.top - t.page.bottom) * PtPerMm;
    d->left = t.page.left * PtPerMm;
    d->doc.pageSize = QSizeF(t.pageWidth() * PtPerMm, t.pageHeight() * PtPerMm);
    d->doc.landscape = t.page.landscape;
    d->compile();
    d->hasDetail = d->bands[int(BandType::DetailHeader)].present || d->bands[int(BandType::DetailData)].present
                   || d->bands[int(BandType::DetailFooter)].present;
    d->limit = (t.pageHeight() - t.page.bottom) * PtPerMm - d->bands[int(BandType::PageFooter)].height;
}

Layouter::~Layouter() = default;

bool Layouter::step(int rows)
{
    return d->step(qMax(1, rows));
}

bool Layouter::pageDone(int page) const
{
    return page >= 0 && page < d->doc.pages.size() && (page + 1 < d->doc.pages.size() || d->phase == Done);
}

const Document &Layouter::document() const
{
    return d->doc;
}

Document Layouter::takeDocument()
{
    return std::move(d->doc);
}

Document layout(const Template &t, const ReportData &data, const QDate &today)
{
    Layouter l(t, data, today);
    l.run();
    return l.takeDocument();
}

QString Document::text(const Item &item, int page) const
{
    if (item.pageRefs < 0)
        return item.text;
    QString s;
    for (const PagePart &p : pageParts[item.pageRefs]) {
        if (p.kind == PagePart::Literal)
            s += p.text;
        else if (p.kind == PagePart::Page)
            s += QString::number(page + 1);
        else
            s += complete ? QString::number(pages.size()) : QStringLiteral("…");
    }
    return s;
}

QStringList Document::pageTexts(int page) const
{
    QStringList out;
    for (const Item &it : pages[page].items)
        out << text(it, page);
    return out;
}

Fit fitText(const QString &text, const QFont &anyFont, double cellWidth, Flow flow, double maxHeight)
{
    const QFont font = measureFont(anyFont);
    Fit f;
    const double room = roomIn(cellWidth);
    // A text of several lines (a line break in a value) goes on its lines at its size.
    const bool lines = flow == Flow::Wrap || (flow == Flow::Line && text.contains(QLatin1Char('\n')));
    if (!lines) {
        const int step = shrinkStep(text, font, room);
        if (step >= 0 || flow == Flow::Number) {
            f.overflow = step < 0;
            const int markStep = f.overflow ? shrinkStep(OverflowMark, font, room) : step;
            const int shown = markStep < 0 ? ScaleSteps : markStep;
            f.scale = scaleOf(shown);
            f.height = lineHeight(scaledFont(font, shown));
            return f;
        }
    }
    // Past the smallest size a line holds, a text goes on more lines at that size.
    const int step = lines ? 0 : ScaleSteps;
    const Lines broken = breakLines(text, scaledFont(font, step), room, maxHeight);
    f.scale = scaleOf(step);
    f.breaks = broken.breaks;
    f.shown = broken.shown;
    f.height = broken.height;
    return f;
}

struct PrintCache::Column
{
    int index = 0, column = 0;
    QVector<QVariant> values;
    QVector<bool> read;
};

struct PrintCache::Texts
{
    Column *values = nullptr;
    QString format;
    int decimals = -1;
    QVector<QString> texts;
    QVector<qint8> state; // 0 not read yet, 1 a text, 2 a number
};

PrintCache::PrintCache() = default;
PrintCache::~PrintCache() = default;

PrintCache::Column &PrintCache::column(const ReportBand &b, int band, int column)
{
    for (const auto &c : columns)
        if (c->index == band && c->column == column)
            return *c;
    auto c = std::make_unique<Column>();
    c->index = band;
    c->column = column;
    c->values.resize(b.rowCount);
    c->read.resize(b.rowCount);
    columns.push_back(std::move(c));
    return *columns.back();
}

const QVariant &PrintCache::value(const ReportBand &b, int band, int row, int column)
{
    static const QVariant none;
    Column &c = this->column(b, band, column);
    if (row < 0 || row >= c.values.size() || !b.value)
        return none;
    return read(c, b, row);
}

const QVariant &PrintCache::read(Column &c, const ReportBand &b, int row)
{
    if (!c.read[row] && b.value) {
        c.values[row] = b.value(row, c.column);
        c.read[row] = true;
    }
    return c.values[row];
}

PrintCache::Texts *PrintCache::texts(const ReportBand &b, int band, int column, const QString &format)
{
    Column &c = this->column(b, band, column);
    for (const auto &t : formats)
        if (t->values == &c && t->format == format)
            return t.get();
    auto t = std::make_unique<Texts>();
    t->values = &c;
    t->format = format;
    t->decimals = column >= 0 && column < b.columns.size() ? b.columns[column].decimals : -1;
    t->texts.resize(c.values.size());
    t->state.resize(c.values.size());
    formats.push_back(std::move(t));
    return formats.back().get();
}

const QString &PrintCache::text(Texts *t, const ReportBand &b, int row, bool *numeric)
{
    static const QString none;
    if (row < 0 || row >= t->state.size())
        return none;
    if (!t->state[row]) {
        const QVariant &v = read(*t->values, b, row);
        t->texts[row] = formatValue(v, t->format, t->decimals);
        t->state[row] = printsAsNumber(v, t->format) ? 2 : 1;
    }
    if (numeric)
        *numeric = t->state[row] == 2;
    return t->texts[row];
}

QString formatScaled(qint64 units, int scale, const QString &format, int decimals)
{
    scale = qBound(0, scale, 18);
    const int d = qMin(MaxDecimals, isNumberFormat(format) ? formatDecimals(format) : decimals >= 0 ? decimals : scale);
    const bool negative = units < 0;
    quint64 u = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    int held = scale; // decimals u holds; the rest are zeros written out, never multiplied in
    if (d < scale) {
        const quint64 div = pow10u(scale - d);
        u = u / div + (u % div >= div / 2 ? 1 : 0); // half away from zero
        held = d;
    }
    const quint64 p = pow10u(held);
    // Written from the right into one buffer: a long list formats many amounts.
    char16_t buf[64];
    int at = 64;
    if (d > 0) {
        for (int i = held; i < d; ++i)
            buf[--at] = u'0';
        quint64 fraction = u % p;
        for (int i = 0; i < held; ++i, fraction /= 10)
            buf[--at] = char16_t(u'0' + fraction % 10);
        buf[--at] = u'.';
    }
    const bool grouped = format.contains(QLatin1Char(','));
    quint64 whole = u / p;
    for (int digits = 0; digits == 0 || whole > 0; ++digits, whole /= 10) {
        if (grouped && digits > 0 && digits % 3 == 0)
            buf[--at] = u',';
        buf[--at] = char16_t(u'0' + whole % 10);
    }
    if (negative && u != 0)
        buf[--at] = u'-';
    return QString(reinterpret_cast<const QChar *>(buf + at), 64 - at);
}

bool formatAccepted(const QString &format)
{
    return !isNumberFormat(format.trimmed()) || askedDecimals(format.trimmed()) <= MaxDecimals;
}

QString formatValue(const QVariant &v, const QString &format, int decimals)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (kindOf(v)) {
    case ValueKind::Text:
        if (isNumberFormat(format)) {
            qint64 u = 0;
            int held = 0;
            const int d = formatDecimals(format);
            bool ok = false;
            const double x = v.toString().trimmed().toDouble(&ok);
            if (ok && std::isfinite(x) && heldUnits(x, d, &u, &held))
                return formatScaled(u, held, format, d);
            if (ok && std::isfinite(x))
                return largeNumber(x, d, format.contains(QLatin1Char(',')));
        }
        return v.toString();
    case ValueKind::Whole:
        if (isNumberFormat(format) || decimals > 0)
            return formatScaled(v.toLongLong(), 0, format, decimals);
        return v.toString();
    case ValueKind::Real: {
        const double x = v.toDouble();
        if (!std::isfinite(x))
            return QString();
        const int d = qMin(MaxDecimals, isNumberFormat(format) ? formatDecimals(format) : decimals);
        qint64 u = 0;
        int held = 0;
        if (d < 0) {
            // As it stands: up to six decimals, no trailing zeros.
            if (!heldUnits(x, 6, &u, &held))
                return largeNumber(x, 0, false);
            QString s = formatScaled(u, held, QString(), held);
            if (s.contains(QLatin1Char('.'))) {
                while (s.endsWith(QLatin1Char('0')))
                    s.chop(1);
                if (s.endsWith(QLatin1Char('.')))
                    s.chop(1);
            }
            return s == QLatin1String("-0") ? QStringLiteral("0") : s;
        }
        if (heldUnits(x, d, &u, &held))
            return formatScaled(u, held, format, d);
        return largeNumber(x, d, format.contains(QLatin1Char(',')));
    }
    case ValueKind::Other:
        break;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("是") : QStringLiteral("否");
    case QMetaType::QDate:
        return v.toDate().toString(isDateFormat(format) ? format : QStringLiteral("yyyy-MM-dd"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(isDateFormat(format) ? format : QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QTime:
        return v.toTime().toString(isDateFormat(format) ? format : QStringLiteral("hh:mm:ss"));
    default:
        return v.toString();
    }
}

} // namespace ReportLayout
