#pragma once
// The fonts a report prints in, and how a text is measured and drawn in them.
#include <QFont>
#include <QFontMetricsF>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTextLayout>
#include <QVector>
#include <memory>

class QPainter;
class QPaintDevice;
class QRectF;

namespace ReportFont {

// The family that draws, character by character, what a template's font has no glyph for (℃, ㎡,
// ①, the rare characters of names such as 𠮷): a CJK font with wide coverage, embedded in the PDF
// like any other font drawn with.
inline const QString FallbackFamily = QStringLiteral("Noto Sans CJK SC");

// A font of the family, with the fallback family behind it.
QFont of(const QString &family);

// A piece of a text drawn in one font.
struct Run
{
    int start = 0;
    int length = 0;
    bool fallback = false; // drawn in the fallback font
};

// Which characters of a print font are drawn in the fallback font: those its first family draws
// as nothing (no glyph, or a glyph without outline, as WenQuanYi's ℃ and ǚ) where the fallback
// family has one. Qt falls back by itself only for a missing glyph, so an empty one prints blank.
// The answer for each character is kept per family and style, for every size and every copy.
class Fallback
{
public:
    Fallback() = default;
    explicit Fallback(const QFont &font);

    // Whether any character of the text goes to the fallback font.
    bool needed(QStringView text) const;
    // The text's runs in order; a single run of the print font when none is needed.
    QVector<Run> runs(QStringView text) const;
    // The fallback runs as formats of a QTextLayout of the text in the print font.
    QList<QTextLayout::FormatRange> formats(QStringView text) const;
    // Whether the character is drawn in the fallback font.
    bool drawsInFallback(char32_t c) const;
    // The fallback family at the print font's size and style.
    const QFont &fallbackFont() const { return fallback; }

private:
    struct Table;
    struct Fonts;
    bool known(char32_t c) const;
    bool decide(char32_t c) const;

    QFont font, fallback;
    std::shared_ptr<Table> table;   // shared by every font of the family and style
    std::shared_ptr<Fonts> fonts;   // the two fonts' glyphs, read once a character is new
};

// Widths of texts in a print font as they are drawn: the runs of the fallback font measured in it.
// Heights are the print font's: a fallback character sits on its line.
class Metrics
{
public:
    Metrics(const QFont &font, QPaintDevice *device);
    double horizontalAdvance(const QString &text) const;
    double horizontalAdvance(QChar ch) const; // a surrogate half: as the print font measures it
    double height() const { return main.height(); }
    double ascent() const { return main.ascent(); }
    double descent() const { return main.descent(); }
    double leading() const { return main.leading(); }
    const Fallback &fallback() const { return fb; }

private:
    Fallback fb;
    QFontMetricsF main, other;
};

// Draws a text as QPainter::drawText(rect, flags, text) does in the painter's font, whose
// fallback is `fallback`; lines go at '\n' (no other wrapping), the fallback runs in their font on
// the print font's lines.
void drawText(QPainter &p, const Fallback &fallback, const QRectF &rect, int flags, const QString &text);

} // namespace ReportFont
