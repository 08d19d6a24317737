#include "HzSpell.h"

#include <QStringEncoder>
#include <QVarLengthArray>
#include <QtGlobal>

namespace {

// Syllable table and character index, generated from Unihan by tools/gen_pinyin.py.
#include "HzSpellTable.inc"

static_assert(HzSyllableCount <= 527, "at most 526 syllables besides the empty one");
static_assert(HzSyllableWidth <= 7, "a syllable has at most 6 letters");

// GBK row A2, trail 0xA1-0xFE: the number of each numbered symbol.
const char RowA2[94][3] = {
    // 0xA1-0xAA small Roman numerals i-x
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    // 0xAB-0xB0
    "", "", "", "", "", "",
    // 0xB1-0xC4 numbers with a full stop 1.-20.
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
    // 0xC5-0xD8 numbers in parentheses (1)-(20)
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20",
    // 0xD9-0xE2 circled numbers 1-10
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    // 0xE3-0xE4
    "", "",
    // 0xE5-0xEE Chinese numerals in parentheses 1-10
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10",
    // 0xEF-0xF0
    "", "",
    // 0xF1-0xFC Roman numerals I-XII
    "1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12",
    // 0xFD-0xFE
    "", "",
};
static_assert(sizeof(RowA2) / sizeof(RowA2[0]) == 0xFE - 0xA1 + 1, "one entry per trail byte");

// GBK row A6: alpha to omega, capitals at 0xA1-0xB8 and small letters at 0xC1-0xD8.
const char Greek[24][3] = {
    "a", "b", "g", "d", "e", "z", "e", "th", "i", "k", "l", "m",
    "n", "x", "o", "p", "r", "s", "t", "u", "ph", "ch", "ps", "o",
};

// Every single-byte character as a one-letter piece, so a piece never needs its own buffer.
constexpr struct AsciiTable {
    char c[128];
    constexpr AsciiTable() : c()
    {
        for (int i = 0; i < 128; ++i)
            c[i] = char(i);
    }
} Ascii;

// Letters, digits and brackets stay in a name's initials; blanks and punctuation vanish.
bool IsKept(int c)
{
    return c == '(' || c == ')' || (c >= '0' && c <= '9') || (c >= 0x41 && c <= 0x5B) || c == 0x5D
        || (c >= 'a' && c <= 'z');
}

QLatin1String SingleChar(int c)
{
    return QLatin1String(Ascii.c + c, 1);
}

// The piece of the character of Len bytes (1 or 2) at P.
QLatin1String CharSpell(const uchar *P, int Len)
{
    if (Len == 2 && P[0] >= 0x81 && P[1] >= 0x40) {
        const int Lead = P[0];
        const int Trail = P[1];
        if (Trail > 0xFE) // no GBK code ends in 0xFF; outside every table
            return QLatin1String();
        switch (Lead) {
        case 0xA2:
            return Trail > 0xA0 ? QLatin1String(RowA2[Trail - 0xA1]) : QLatin1String();
        case 0xA3: { // full-width ASCII
            const int C = Trail - 0x80;
            return C > 0 && C < 0x80 && IsKept(C) ? SingleChar(C) : QLatin1String();
        }
        case 0xA6:
            if (Trail >= 0xA1 && Trail <= 0xB8)
                return QLatin1String(Greek[Trail - 0xA1]);
            if (Trail >= 0xC1 && Trail <= 0xD8)
                return QLatin1String(Greek[Trail - 0xC1]);
            return QLatin1String();
        default:
            if (Lead > 0xFE)
                return QLatin1String();
            const quint16 Index = HzCharIndex[Lead - 0x81][Trail - 0x40];
            return Index != 0 ? QLatin1String(HzSyllables[Index]) : QLatin1String();
        }
    }
    if (Len >= 1 && IsKept(P[0]))
        return SingleChar(P[0]);
    return QLatin1String();
}

// One encoder per thread, reused: opening an ICU converter on every keystroke would cost more
// than the whole conversion.
QStringEncoder &GbkEncoder()
{
    thread_local QStringEncoder Encoder("GBK", QStringConverter::Flag::Stateless);
    return Encoder;
}

// Walks the GBK bytes of Text; Head gives the initials, otherwise the spelling joined by blanks.
// Characters GBK cannot encode come out as '?' and so give an empty piece.
QString TextSpell(const QString &Text, bool Head)
{
    QString Result;
    QStringEncoder &Encoder = GbkEncoder();
    if (Text.isEmpty() || !Encoder.isValid())
        return Result;
    Encoder.resetState();
    QVarLengthArray<char, 256> Buffer(Encoder.requiredSpace(Text.size()));
    const qsizetype N = Encoder.appendToBuffer(Buffer.data(), Text) - Buffer.data();
    const uchar *Bytes = reinterpret_cast<const uchar *>(Buffer.constData());

    // A piece is at most 6 letters per 2 bytes (plus a blank) or 1 letter per byte.
    Result.reserve(Head ? N : N * 4);
    qsizetype i = 0;
    while (i < N) {
        const int Len = Bytes[i] >= 0x81 && i + 1 < N ? 2 : 1;
        const QLatin1String Piece = CharSpell(Bytes + i, Len);
        if (Head) {
            if (!Piece.isEmpty())
                Result += Piece.front();
        } else {
            if (!Result.isEmpty() && !Piece.isEmpty())
                Result += QLatin1Char(' ');
            Result += Piece;
        }
        i += Len;
    }
    return Result;
}

} // namespace

THzSpell::THzSpell(QObject *parent)
    : QObject(parent)
{
}

QString THzSpell::HzText() const
{
    return FHzText;
}

void THzSpell::setHzText(const QString &Value)
{
    FHzText = Value;
    FHzSpell.clear();
    FPyHead.clear();
}

QString THzSpell::HzSpell() const
{
    if (FHzSpell.isEmpty())
        FHzSpell = TextSpell(FHzText, false);
    return FHzSpell;
}

QString THzSpell::PyHead() const
{
    if (FPyHead.isEmpty())
        FPyHead = TextSpell(FHzText, true);
    return FPyHead;
}

QString THzSpell::PyHeadOfText(const QString &Text)
{
    return TextSpell(Text, true);
}

QString THzSpell::SpellOfText(const QString &Text)
{
    return TextSpell(Text, false);
}
