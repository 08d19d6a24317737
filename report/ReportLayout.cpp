#include "ReportLayout.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <cmath>

using namespace ReportModel;

namespace ReportLayout {

namespace {
constexpr double PtPerMm = 72.0 / 25.4;

const QString MasterAlias = QStringLiteral("报表字段");
const QString DetailAlias = QStringLiteral("明细字段");

qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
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

int formatDecimals(const QString &f)
{
    const int dot = f.indexOf(QLatin1Char('.'));
    return dot < 0 ? 0 : f.size() - dot - 1;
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

// Units of 1/10^scale of a value; false for a value that is no number.
bool toUnits(const QVariant &v, int scale, qint64 *units)
{
    switch (kindOf(v)) {
    case ValueKind::Whole:
        *units = v.toLongLong() * pow10(scale);
        return true;
    case ValueKind::Real:
        *units = std::llround(v.toDouble() * double(pow10(scale)));
        return std::isfinite(v.toDouble());
    case ValueKind::Text: {
        bool ok = false;
        const double d = v.toString().trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return false;
        *units = std::llround(d * double(pow10(scale)));
        return true;
    }
    case ValueKind::Other:
        break;
    }
    return false;
}

// What a placeholder stands for once the cell is compiled.
struct Part
{
    enum Kind { Literal, Field, Sum, Count, Page, Pages } kind = Literal;
    QString text;      // Literal
    int band = 0;      // 0 master, 1 detail
    int column = -1;   // Field, Sum; -1 with Count: the rows
    qint64 total = 0;  // Sum (units of 1/10^scale), Count
    int scale = 0;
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
    QString text;          // fixed text
    QVector<Part> parts;
};

struct CRow
{
    double height = 0;
    bool anyWrap = false;
    QVector<CCell> cells;
};

struct CBand
{
    bool present = false;
    QVector<CRow> rows;
    double height = 0; // without growth of wrapped cells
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
    QVector<QFontMetricsF> metrics;
    QImage measureDevice;

    Phase phase = Begin;
    int masterRow = 0, detailRow = 0, masterLoops = 0;
    bool hasDetail = false, inDetail = false, pageOpen = false;
    double y = 0, freshY = 0, limit = 0;
    double left = 0;

    const ReportBand &source(int band) const { return band == 0 ? data.master : data.detail; }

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
        s.font = QFont(family);
        s.font.setPointSizeF(size);
        s.font.setBold(c.bold);
        s.flags = flags;
        doc.styles.append(s);
        metrics.append(QFontMetricsF(s.font, &measureDevice));
        styleIndex.insert(key, doc.styles.size() - 1);
        return doc.styles.size() - 1;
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
            for (int r = 0; r < b.rowCount; ++r) {
                qint64 u = 0;
                if (toUnits(b.value(r, p->column), p->scale, &u))
                    p->total += u;
            }
        } else {
            p->kind = Part::Count;
            if (p->column < 0) {
                p->total = b.rowCount;
            } else {
                for (int r = 0; r < b.rowCount; ++r) {
                    const QVariant v = b.value(r, p->column);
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
        if (c->fixed && !c->pageRefs) {
            c->text = resolve(*c, 0, 0);
            c->parts.clear();
        }
    }

    QString partText(const CCell &c, const Part &p) const
    {
        switch (p.kind) {
        case Part::Literal:
            return p.text;
        case Part::Field: {
            const ReportBand &b = source(p.band);
            const int row = p.band == 0 ? masterRow : detailRow;
            if (row < 0 || row >= b.rowCount || !b.value)
                return QString();
            return formatValue(b.value(row, p.column), c.format, b.columns[p.column].decimals);
        }
        case Part::Sum:
            return formatScaled(p.total, p.scale, c.format, source(p.band).columns[p.column].decimals);
        case Part::Count:
            return QString::number(p.total);
        case Part::Page:
        case Part::Pages:
            break;
        }
        return QString();
    }

    QString resolve(const CCell &c, int, int) const
    {
        if (c.parts.size() == 1)
            return partText(c, c.parts[0]);
        QString s;
        for (const Part &p : c.parts)
            s += partText(c, p);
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
                    cr.anyWrap = cr.anyWrap || cc.wrap;
                    cr.cells.append(cc);
                }
                cb.height += cr.height;
                cb.rows.append(cr);
            }
        }
    }

    double wrappedHeight(const CCell &c, const QString &text) const
    {
        const QRectF r = metrics[c.style].boundingRect(QRectF(0, 0, qMax(1.0, c.w - 2 * CellPadX), 1e6),
                                                       doc.styles[c.style].flags, text);
        return r.height() + 2 * CellPadY;
    }

    // Lays out one instance of a band at y (opening a new page first when it does not fit).
    void place(BandType type, bool isData)
    {
        const CBand &b = bands[int(type)];
        if (!b.present)
            return;
        // Texts first: wrapped cells decide the heights of their rows.
        QVector<QString> texts;
        QVector<double> heights;
        double total = 0;
        for (const CRow &r : b.rows) {
            double h = r.height;
            for (const CCell &c : r.cells) {
                texts.append(c.fixed ? c.text : resolve(c, 0, 0));
                if (c.wrap && !c.pageRefs && !texts.last().isEmpty())
                    h = qMax(h, wrappedHeight(c, texts.last()));
            }
            heights.append(h);
            total += h;
        }
        if (isData && y + total > limit + 0.01 && y > freshY + 0.01) {
            newPage();
        }
        Page &page = doc.pages.last();
        int ti = 0;
        for (int ri = 0; ri < b.rows.size(); ++ri) {
            const CRow &r = b.rows[ri];
            for (const CCell &c : r.cells) {
                Item it;
                it.rect = QRectF(c.x, y, c.w, heights[ri]);
                it.style = c.style;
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
                    it.text = texts[ti];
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
        doc.pages.append(Page());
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
    d->measureDevice = QImage(8, 8, QImage::Format_ARGB32_Premultiplied);
    const int dpm = qRound(72 / 0.0254);
    d->measureDevice.setDotsPerMeterX(dpm);
    d->measureDevice.setDotsPerMeterY(dpm);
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

QString formatScaled(qint64 units, int scale, const QString &format, int decimals)
{
    const int d = isNumberFormat(format) ? formatDecimals(format) : decimals >= 0 ? decimals : scale;
    const bool negative = units < 0;
    quint64 u = negative ? quint64(-(units + 1)) + 1 : quint64(units);
    if (d < scale) {
        const quint64 div = quint64(pow10(scale - d));
        u = (u + div / 2) / div; // half away from zero
    } else if (d > scale) {
        u *= quint64(pow10(d - scale));
    }
    const quint64 p = quint64(pow10(d));
    QString whole = QString::number(u / p);
    if (format.contains(QLatin1Char(',')))
        whole = group(whole);
    QString s = (negative && u != 0 ? QStringLiteral("-") : QString()) + whole;
    if (d > 0)
        s += QLatin1Char('.') + QString::number(u % p).rightJustified(d, QLatin1Char('0'));
    return s;
}

QString formatValue(const QVariant &v, const QString &format, int decimals)
{
    if (v.isNull() || !v.isValid())
        return QString();
    switch (kindOf(v)) {
    case ValueKind::Text:
        if (isNumberFormat(format)) {
            qint64 u = 0;
            const int d = formatDecimals(format);
            if (toUnits(v, d, &u))
                return formatScaled(u, d, format, d);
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
        const int d = isNumberFormat(format) ? formatDecimals(format) : decimals;
        if (d < 0) {
            QString s = QString::number(x, 'f', 6);
            while (s.endsWith(QLatin1Char('0')))
                s.chop(1);
            if (s.endsWith(QLatin1Char('.')))
                s.chop(1);
            return s == QLatin1String("-0") ? QStringLiteral("0") : s;
        }
        if (std::fabs(x) * double(pow10(d)) < 9e15)
            return formatScaled(std::llround(x * double(pow10(d))), d, format, d);
        return QString::number(x, 'f', d);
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
