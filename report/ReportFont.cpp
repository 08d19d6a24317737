/*
 * Decides, character by character, whether a print font's first family draws a character as
 * nothing while the fallback family draws it, and uses that answer to split texts into runs, build
 * layout formats, measure widths and draw. Fallbacks with the same first family, weight, style and
 * stretch share one table of answers behind its mutex; decide fills it lazily, the first time each
 * character is asked about. known and decide need that mutex held. needed, runs, formats, Metrics
 * and drawText all call needed first and take the plain print-font path when nothing falls back.
 */
#include "ReportFont.h"

#include <QHash>
#include <QMutex>
#include <QPainter>
#include <QPainterPath>
#include <QRawFont>
#include <QTextCharFormat>
#include <vector>

namespace ReportFont {

QFont of(const QString &family)
{
    QFont f(family);
    // Listing the fallback only for other families keeps it from standing twice in the list.
    if (family != FallbackFamily)
        f.setFamilies({family, FallbackFamily});
    return f;
}

// What is known of the characters of one family and style: those of the basic plane in a table
// (long lists ask for every character of every text), the others by the character.
struct Fallback::Table
{
    // Unknown marks a basic-plane character not yet decided; Print and Fall record decide's
    // answer, so each character is decided once per family and style.
    enum : quint8 { Unknown, Print, Fall };
    QMutex mutex;
    // One byte for every code point below 0x10000: 64 KiB per family and style, indexed directly
    // by the character.
    std::vector<quint8> basic = std::vector<quint8>(0x10000, Unknown);
    QHash<char32_t, bool> beyond;
};

struct Fallback::Fonts
{
    bool read = false;
    QRawFont print, fallback; // the first family of each: what draws a character, if anything
};

Fallback::Fallback(const QFont &f) : font(f), fallback(f)
{
    fallback.setFamilies({FallbackFamily});
    const QString first = f.families().value(0, f.family());
    // A font already in the fallback family gets no table, so needed and drawsInFallback answer
    // false for every text.
    if (first == FallbackFamily)
        return;
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<Table>> tables;
    // The key leaves out the point size, so every size of a family and style shares the same
    // answers.
    const QString key = first + QLatin1Char('|') + QString::number(f.weight()) + QLatin1Char('|')
                        + QString::number(int(f.style())) + QLatin1Char('|') + QString::number(f.stretch());
    QMutexLocker lock(&mutex);
    std::shared_ptr<Table> &t = tables[key];
    if (!t)
        t = std::make_shared<Table>();
    table = t;
    // Each constructed Fallback reads its own raw fonts; its copies share them through this
    // pointer.
    fonts = std::make_shared<Fonts>();
}

// Called with the table locked.
bool Fallback::decide(char32_t c) const
{
    if (!QChar::isPrint(c) || QChar::isSpace(c))
        return false; // nothing to draw: any font's blank will do
    // The raw fonts are read only when a character is first decided, and under the table lock.
    if (!fonts->read) {
        fonts->print = QRawFont::fromFont(font);
        fonts->fallback = QRawFont::fromFont(fallback);
        fonts->read = true;
    }
    const QString one = QString::fromUcs4(&c, 1);
    const auto draws = [&one](const QRawFont &raw) {
        if (!raw.isValid())
            return false;
        const QList<quint32> glyphs = raw.glyphIndexesForString(one);
        // Glyph index 0 is the font's missing glyph, and an empty path is a glyph without outline;
        // both count as drawing nothing.
        return glyphs.size() == 1 && glyphs[0] != 0 && !raw.pathForGlyph(glyphs[0]).isEmpty();
    };
    // A character that neither font draws stays in the print font.
    return !draws(fonts->print) && draws(fonts->fallback);
}

namespace {
// Calls `f(start, length, c)` for each character (a surrogate pair is one).
template<typename F>
void forEachChar(QStringView text, F f)
{
    const int n = int(text.size());
    for (int i = 0; i < n;) {
        // A lone surrogate, unpaired, is passed on as its own code unit.
        const bool pair = text[i].isHighSurrogate() && i + 1 < n && text[i + 1].isLowSurrogate();
        const char32_t c = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const int length = pair ? 2 : 1;
        if (!f(i, length, c))
            return;
        i += length;
    }
}

bool isMark(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    return cat == QChar::Mark_NonSpacing || cat == QChar::Mark_SpacingCombining || cat == QChar::Mark_Enclosing;
}
} // namespace

// Called with the table locked.
bool Fallback::known(char32_t c) const
{
    if (c < 0x10000) {
        quint8 &k = table->basic[c];
        if (k == Table::Unknown)
            k = decide(c) ? Table::Fall : Table::Print;
        return k == Table::Fall;
    }
    auto it = table->beyond.constFind(c);
    if (it == table->beyond.constEnd())
        it = table->beyond.insert(c, decide(c));
    return *it;
}

bool Fallback::drawsInFallback(char32_t c) const
{
    if (!table)
        return false;
    QMutexLocker lock(&table->mutex);
    return known(c);
}

bool Fallback::needed(QStringView text) const
{
    if (!table)
        return false;
    QMutexLocker lock(&table->mutex);
    bool found = false;
    forEachChar(text, [&](int, int, char32_t c) {
        found = known(c);
        // Returning false stops the scan at the first fallback character.
        return !found;
    });
    return found;
}

QVector<Run> Fallback::runs(QStringView text) const
{
    QVector<Run> out;
    // needed takes and releases the lock before it is taken again below; the mutex is not taken
    // twice at once.
    if (!needed(text)) {
        out.append(Run{0, int(text.size()), false});
        return out;
    }
    QMutexLocker lock(&table->mutex);
    forEachChar(text, [&](int start, int length, char32_t c) {
        // A combining mark stays with the character it marks.
        const bool fall = !out.isEmpty() && isMark(c) ? out.last().fallback : known(c);
        // Neighbours in the same font merge: with ℃ falling back, "a℃b" gives runs {0,1,print},
        // {1,1,fallback}, {2,1,print}.
        if (!out.isEmpty() && out.last().fallback == fall)
            out.last().length += length;
        else
            out.append(Run{start, length, fall});
        return true;
    });
    return out;
}

QList<QTextLayout::FormatRange> Fallback::formats(QStringView text) const
{
    QList<QTextLayout::FormatRange> out;
    if (!needed(text))
        return out;
    QTextCharFormat format;
    format.setFont(fallback);
    for (const Run &r : runs(text))
        if (r.fallback)
            out.append(QTextLayout::FormatRange{r.start, r.length, format});
    return out;
}

Metrics::Metrics(const QFont &font, QPaintDevice *device)
    : fb(font), main(font, device), other(fb.fallbackFont(), device)
{
}

double Metrics::horizontalAdvance(const QString &text) const
{
    if (!fb.needed(text))
        return main.horizontalAdvance(text);
    double w = 0;
    for (const Run &r : fb.runs(text))
        w += (r.fallback ? other : main).horizontalAdvance(text.mid(r.start, r.length));
    return w;
}

double Metrics::horizontalAdvance(QChar ch) const
{
    // A surrogate half cannot form a character, so it goes to the print font.
    if (!ch.isSurrogate() && fb.drawsInFallback(ch.unicode()))
        return other.horizontalAdvance(ch);
    return main.horizontalAdvance(ch);
}

void drawText(QPainter &p, const Fallback &fallback, const QRectF &rect, int flags, const QString &text)
{
    if (!fallback.needed(text)) {
        p.drawText(rect, flags, text);
        return;
    }
    QString s = text;
    // A line separator is a forced break for QTextLayout, so each '\n' starts a new line.
    s.replace(QLatin1Char('\n'), QChar::LineSeparator);
    QTextLayout layout(s, p.font(), p.device());
    layout.setFormats(fallback.formats(s));
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // With NoWrap, lines end only at those separators; the width is at least 1 so a zero-width
        // rect still lays out.
        line.setLineWidth(qMax(1.0, rect.width()));
    }
    layout.endLayout();
    // Lines as the print font sets them, as drawText would: the baselines of a row's cells stay
    // level whatever font draws a character.
    const QFontMetricsF fm(p.font(), p.device());
    const double height = fm.ascent() + fm.descent();
    const int n = layout.lineCount();
    // Leading goes only between lines: 2 lines with ascent 9, descent 3 and leading 1 take 2·12 +
    // 1 = 25.
    const double total = n * height + (n - 1) * fm.leading();
    double y = rect.top();
    if (flags & Qt::AlignBottom)
        y = rect.bottom() - total;
    else if (flags & Qt::AlignVCenter)
        y = rect.top() + (rect.height() - total) / 2;
    for (int i = 0; i < n; ++i) {
        const QTextLine line = layout.lineAt(i);
        const double advance = line.horizontalAdvance();
        double x = rect.left();
        if (flags & Qt::AlignRight)
            x = rect.right() - advance;
        else if (flags & Qt::AlignHCenter)
            x = rect.left() + (rect.width() - advance) / 2;
        const double baseline = y + i * (height + fm.leading()) + fm.ascent();
        // Subtracting the line's own position and ascent puts its baseline on the print font's
        // baseline, whatever font set the line's height.
        line.draw(&p, QPointF(x - line.x(), baseline - line.y() - line.ascent()));
    }
}

} // namespace ReportFont
