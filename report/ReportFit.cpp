#include "ReportFit.h"
#include "ReportFont.h"

#include "ReportLayout.h"

#include <QFontMetricsF>
#include <algorithm>
#include <QHash>
#include <QImage>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

using namespace ReportModel;

namespace ReportFit {

namespace {
constexpr double PtPerMm = 72.0 / 25.4;
constexpr double ComfortEms = 4;  // a wrapping column reads well from four characters' width
constexpr double LeastColumn = 3; // millimetres
constexpr int ShortlistSize = 8;  // texts of a cell measured exactly

// Smaller type for columns that do not fit the paper otherwise.
constexpr double TypeScales[] = {1, 0.9, 0.8, 0.7};

// The width a text needs in its cell: the text, a little room for the printer's rounding, and the
// cell's padding.
double cellWidth(double points)
{
    return (points * 1.02 + 2 * ReportLayout::CellPadX + 1) / PtPerMm;
}

// Text widths in points in one font, measured as the layouter measures them.
class Measure
{
public:
    explicit Measure(const QFont &font);
    double width(const QString &text) const;
    // From the advances of the characters: quick for many texts, a close upper bound of width().
    double quickWidth(const QString &text);
    // The widest piece of the text that no line break divides (quick or exact).
    double widestPiece(const QString &text, bool quick = false);

private:
    QImage device;
    ReportFont::Metrics metrics;
    QHash<char16_t, double> advances;
};

Measure::Measure(const QFont &font)
    : device(8, 8, QImage::Format_ARGB32_Premultiplied)
    , metrics(font, [this] {
        // Points: the layouter measures on a device of 72 dots per inch.
        const int dpm = qRound(72 / 0.0254);
        device.setDotsPerMeterX(dpm);
        device.setDotsPerMeterY(dpm);
        return &device;
    }())
{
}

double Measure::width(const QString &text) const
{
    return metrics.horizontalAdvance(text);
}

double Measure::quickWidth(const QString &text)
{
    double w = 0;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c.isHighSurrogate() && i + 1 < text.size()) {
            w += metrics.horizontalAdvance(text.mid(i, 2));
            ++i;
            continue;
        }
        auto it = advances.constFind(c.unicode());
        if (it == advances.constEnd())
            it = advances.insert(c.unicode(), metrics.horizontalAdvance(c));
        w += *it;
    }
    return w;
}

double Measure::widestPiece(const QString &text, bool quick)
{
    QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, text);
    double widest = 0;
    int start = 0;
    while (start < text.size()) {
        int end = breaks.toNextBoundary();
        if (end < 0 || end > text.size())
            end = text.size();
        int last = end;
        while (last > start && text[last - 1].isSpace()) // blanks at a line's end take no room
            --last;
        const QString piece = text.mid(start, last - start);
        widest = qMax(widest, quick ? quickWidth(piece) : qMax(width(piece), quickWidth(piece)));
        start = end;
    }
    return widest;
}

// The widest few texts of a cell, by their quick widths: the widest lines and, where the cell
// wraps, the widest unbreakable pieces.
class Shortlist
{
public:
    Shortlist(const QFont &font, bool wrap) : measure(font), wrap(wrap) {}

    void offer(const QString &s)
    {
        if (s.isEmpty())
            return;
        const double w = measure.quickWidth(s);
        keep(&lines, s, w);
        // A piece is never wider than its text.
        if (wrap && (pieces.size() < ShortlistSize || w > pieces.last().first))
            keep(&pieces, s, measure.widestPiece(s, true));
    }

    QStringList texts() const
    {
        QStringList out;
        for (const auto &e : lines)
            out << e.second;
        for (const auto &e : pieces)
            if (!out.contains(e.second))
                out << e.second;
        return out;
    }

private:
    static void keep(QVector<QPair<double, QString>> *list, const QString &s, double w)
    {
        if (list->size() == ShortlistSize && w <= list->last().first)
            return;
        int at = list->size();
        for (int i = 0; i < list->size(); ++i) {
            if ((*list)[i].second == s)
                return;
            if (at == list->size() && w > (*list)[i].first)
                at = i;
        }
        list->insert(at, {w, s});
        if (list->size() > ShortlistSize)
            list->removeLast();
    }

    Measure measure;
    bool wrap;
    QVector<QPair<double, QString>> lines, pieces;
};

// The band and column of a cell that prints one field alone ("[明细字段.金额]"); false otherwise.
bool oneField(const QString &text, const ReportData &data, const ReportBand **band, int *column)
{
    static const QRegularExpression pattern(QStringLiteral("\\A\\[([^\\[\\].]+)\\.([^\\[\\]]+)\\]\\z"));
    const QRegularExpressionMatch m = pattern.match(text);
    if (!m.hasMatch())
        return false;
    const QString alias = m.captured(1).trimmed();
    if (alias == QLatin1String("报表字段") || (!data.master.alias.isEmpty() && alias == data.master.alias))
        *band = &data.master;
    else if (alias == QLatin1String("明细字段") || (!data.detail.alias.isEmpty() && alias == data.detail.alias))
        *band = &data.detail;
    else
        return false;
    const QString caption = m.captured(2);
    const QVector<ReportColumn> &columns = (*band)->columns;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < columns.size(); ++i) {
            const QString c = pass == 0 ? columns[i].caption : columns[i].caption.trimmed();
            if (!c.isEmpty() && c == (pass == 0 ? caption : caption.trimmed())) {
                *column = i;
                return true;
            }
        }
    return false;
}
} // namespace

// Raises the columns `which` from `w` toward `target` to one common width (none past its target),
// with at most `budget` millimetres; returns what is left of it.
double raise(QVector<double> *w, const QVector<double> &target, const QVector<bool> &which, double budget)
{
    double want = 0, hi = 0;
    for (int i = 0; i < w->size(); ++i)
        if (which[i] && target[i] > (*w)[i]) {
            want += target[i] - (*w)[i];
            hi = qMax(hi, target[i]);
        }
    if (want <= budget) {
        for (int i = 0; i < w->size(); ++i)
            if (which[i])
                (*w)[i] = qMax((*w)[i], target[i]);
        return budget - want;
    }
    double lo = 0;
    for (int step = 0; step < 60; ++step) {
        const double mid = (lo + hi) / 2;
        double used = 0;
        for (int i = 0; i < w->size(); ++i)
            if (which[i])
                used += qMax(0.0, qMin(mid, target[i]) - (*w)[i]);
        (used > budget ? hi : lo) = mid;
    }
    for (int i = 0; i < w->size(); ++i)
        if (which[i])
            (*w)[i] = qMax((*w)[i], qMin(lo, target[i]));
    return 0;
}

// The widths at one size of type (scale: of the cells' fonts); *comfortable when no wrapping
// column has to be narrower than what reads well.
Widths fitAt(const QVector<Cell> &cells, int columnCount, const Page &page, bool keepOrientation, double scale,
             bool *comfortable, const QVector<double> &designed)
{
    const int n = qMax(1, columnCount);
    // Per column: what one-line texts need (hard), what all texts would take on one line
    // (natural), the least it may have (wrapping texts down to their widest piece) and what reads
    // well (wrapping texts at a few characters).
    QVector<double> hard(n, LeastColumn), natural(n, LeastColumn), least(n, LeastColumn), comfort(n, LeastColumn);
    QVector<double> shrunk(n, LeastColumn); // one-line texts at the least size they are drawn
    // A column wraps when its texts do (its caption may wrap over a code that does not).
    QVector<bool> wraps(n, false), oneLine(n, false), names(n, false);
    struct Span
    {
        int first, count;
        double need;
    };
    QVector<Span> spans;
    for (const Cell &c : cells) {
        if (c.texts.isEmpty() || c.column < 0 || c.span < 1 || c.column + c.span > n)
            continue;
        QFont font = c.font;
        font.setPointSizeF(c.font.pointSizeF() * scale);
        Measure m(font);
        double line = 0, piece = 0;
        for (const QString &s : c.texts) {
            line = qMax(line, qMax(m.width(s), m.quickWidth(s)));
            if (c.wrap)
                piece = qMax(piece, m.widestPiece(s));
        }
        const double need = cellWidth(line);
        if (c.span > 1) {
            spans.append({c.column, c.span, c.wrap ? cellWidth(piece) : need});
            continue;
        }
        natural[c.column] = qMax(natural[c.column], need);
        names[c.column] = names[c.column] || c.name;
        (c.wrap ? wraps : oneLine)[c.column] = true;
        if (c.wrap) {
            const double pieceWidth = cellWidth(piece);
            least[c.column] = qMax(least[c.column], pieceWidth);
            comfort[c.column] = qMax(comfort[c.column],
                                     qMin(need, qMax(pieceWidth, cellWidth(ComfortEms * font.pointSizeF()))));
        } else {
            hard[c.column] = qMax(hard[c.column], need);
            // A code the layouter may draw smaller gives way to the names down to that size;
            // numbers, dates and telephone numbers keep their size.
            const bool number = std::all_of(c.texts.begin(), c.texts.end(), [](const QString &s) {
                return std::all_of(s.begin(), s.end(), [](QChar ch) { return ch.isDigit() || QStringLiteral(".,-+:/ ").contains(ch); });
            });
            shrunk[c.column] = qMax(shrunk[c.column], number ? need : cellWidth(line * ReportLayout::MinFontScale));
        }
    }
    const double portrait = page.width - page.left - page.right;
    const double landscape = page.height - page.left - page.right;
    const double widest = qMax(portrait, landscape);
    const auto settle = [&](int i) {
        least[i] = qMax(least[i], shrunk[i]);
        comfort[i] = qMax(comfort[i], qMax(least[i], hard[i]));
        natural[i] = qMax(natural[i], comfort[i]);
    };
    for (int i = 0; i < n; ++i) {
        settle(i);
        wraps[i] = wraps[i] && !oneLine[i];
    }
    // A text over several columns widens them to its need, wherever the paper can hold it.
    for (const Span &s : spans) {
        if (s.need > widest)
            continue;
        double have = 0, weight = 0;
        for (int i = s.first; i < s.first + s.count; ++i) {
            have += least[i];
            weight += natural[i];
        }
        if (have >= s.need)
            continue;
        for (int i = s.first; i < s.first + s.count; ++i) {
            least[i] += (s.need - have) * natural[i] / weight;
            settle(i);
        }
    }
    const auto sum = [](const QVector<double> &v) {
        double total = 0;
        for (double x : v)
            total += x;
        return total;
    };

    Widths w;
    w.fontScale = scale;
    w.landscape = keepOrientation ? page.landscape : landscape > portrait && sum(comfort) > portrait + 0.01;
    const double room = w.landscape ? landscape : portrait;
    const double allLeast = sum(least);
    *comfortable = sum(comfort) <= room + 0.01;
    w.columns.resize(n);
    if (allLeast <= room) {
        // Each column its least; then the wrapping columns what reads well; then the names and
        // the codes to one common width up to what they need (a code is never wider than the
        // name beside it unless the name has all it needs); then the other wrapping texts.
        QVector<double> &cw = w.columns;
        cw = least;
        QVector<bool> all(n, true), first(n), rest(n);
        for (int i = 0; i < n; ++i) {
            first[i] = names[i] || !wraps[i];
            rest[i] = wraps[i] && !names[i];
        }
        double spare = room - allLeast;
        spare = raise(&cw, comfort, wraps, spare);
        spare = raise(&cw, natural, first, spare);
        spare = raise(&cw, natural, rest, spare);
        for (int i = 0; i < n; ++i)
            w.fits = w.fits && cw[i] >= hard[i] - 0.01;
        if (spare > 0.01) {
            // Everything on one line: the designed widths where they fit, the rest to the
            // wrapping texts by their content (to every column when none wraps).
            if (designed.size() == n) {
                double total = 0;
                for (double x : designed)
                    total += qMax(0.0, x);
                QVector<double> target(n);
                for (int i = 0; i < n; ++i)
                    target[i] = total > 0 ? qMax(0.0, designed[i]) * room / total : 0;
                spare = raise(&cw, target, all, spare);
            }
            bool anyWrap = false;
            double weight = 0;
            for (int i = 0; i < n; ++i)
                anyWrap = anyWrap || wraps[i];
            for (int i = 0; i < n; ++i)
                weight += !anyWrap || wraps[i] ? natural[i] : 0;
            for (int i = 0; i < n && weight > 0; ++i)
                if (!anyWrap || wraps[i])
                    cw[i] += spare * natural[i] / weight;
        }
    } else {
        for (int i = 0; i < n; ++i)
            w.columns[i] = least[i] * room / allLeast;
        w.fits = false;
    }
    return w;
}

Widths fit(const QVector<Cell> &cells, int columnCount, const Page &page, const QVector<double> &designed,
           bool keepOrientation)
{
    // Smaller type before names that read a character a line; at the smallest, the wrapping
    // texts give way down to their widest pieces.
    Widths w;
    for (double scale : TypeScales) {
        bool comfortable = false;
        w = fitAt(cells, columnCount, page, keepOrientation, scale, &comfortable, designed);
        if (comfortable)
            break;
    }
    return w;
}

void fitToData(Template *t, const ReportData &data, bool keepOrientation)
{
    const int n = t->columns.size();
    if (n == 0)
        return;
    // The texts as printed: data cells that print one field alone are read here row by row; all
    // other cells (titles, captions, totals) are laid out once, on a grid of equal columns wide
    // enough for any text on one line, whose places tell each printed text's column and span.
    constexpr double Unit = 1000;
    Template probe = *t;
    probe.columns = QVector<double>(n, Unit);
    QVector<Cell> cells;
    QVector<Shortlist> lists;
    for (Band &b : probe.bands) {
        if (b.type != BandType::MasterData && b.type != BandType::DetailData)
            continue;
        for (Row &r : b.rows)
            for (int i = r.cells.size() - 1; i >= 0; --i) {
                const ReportModel::Cell &c = r.cells[i];
                const ReportBand *band = nullptr;
                int column = -1;
                if (!oneField(c.text, data, &band, &column))
                    continue;
                Cell fc;
                fc.column = c.column;
                fc.span = c.span;
                fc.font = ReportFont::of(c.fontFamily.isEmpty() ? t->fontFamily : c.fontFamily);
                fc.font.setPointSizeF(c.fontSize > 0 ? c.fontSize : t->fontSize);
                fc.font.setBold(c.bold);
                fc.wrap = c.wrap;
                // Names by their captions: 物品名称, 单位名称, 员工姓名, ...
                const QString caption = band->columns[column].caption.trimmed();
                fc.name = caption.endsWith(QStringLiteral("名称")) || caption.endsWith(QStringLiteral("姓名"));
                Shortlist list(fc.font, fc.wrap);
                const int rows = band->value ? band->rowCount : 0;
                const int decimals = band->columns[column].decimals;
                if (data.cache) {
                    ReportLayout::PrintCache::Texts *texts =
                        data.cache->texts(*band, band == &data.master ? 0 : 1, column, c.format);
                    for (int row = 0; row < rows; ++row)
                        list.offer(data.cache->text(texts, *band, row));
                } else {
                    for (int row = 0; row < rows; ++row)
                        list.offer(ReportLayout::formatValue(band->value(row, column), c.format, decimals));
                }
                cells.append(fc);
                lists.append(list);
                r.cells.remove(i);
            }
    }
    const ReportLayout::Document doc = ReportLayout::layout(probe, data);
    const double unit = Unit * PtPerMm, left = t->page.left * PtPerMm;
    QHash<qint64, int> index; // column, span and style -> cell
    for (int p = 0; p < doc.pages.size(); ++p)
        for (const ReportLayout::Item &it : doc.pages[p].items) {
            const int column = qRound((it.rect.x() - left) / unit), span = qRound(it.rect.width() / unit);
            const qint64 key = (qint64(column) << 40) | (qint64(span) << 20) | it.style;
            auto at = index.constFind(key);
            if (at == index.constEnd()) {
                const ReportLayout::Style &style = doc.styles[it.style];
                Cell fc;
                fc.column = column;
                fc.span = span;
                fc.font = style.font;
                fc.wrap = style.flags & Qt::TextWordWrap;
                cells.append(fc);
                lists.append(Shortlist(fc.font, fc.wrap));
                at = index.insert(key, cells.size() - 1);
            }
            lists[*at].offer(doc.text(it, p));
        }
    for (int i = 0; i < cells.size(); ++i)
        cells[i].texts = lists[i].texts();
    const Widths w = fit(cells, n, t->page, t->columns, keepOrientation);
    t->columns = w.columns;
    t->page.landscape = w.landscape;
    if (w.fontScale != 1) {
        t->fontSize *= w.fontScale;
        for (Band &b : t->bands)
            for (Row &r : b.rows)
                for (ReportModel::Cell &c : r.cells)
                    c.fontSize *= w.fontScale; // 0 stays the template's size
    }
}

} // namespace ReportFit
