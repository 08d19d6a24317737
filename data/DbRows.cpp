#include "DbRows.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>

namespace {
// Texts are looked up among the column's earlier texts until this many rows show that they
// hardly repeat (codes, notes); from then on only a repeat of the row above is shared.
const int DedupCheckRows = 256;
const qint64 MsPerDay = 86400000;

const qint64 Pow10[] = {1LL, 10LL, 100LL, 1000LL, 10000LL, 100000LL, 1000000LL, 10000000LL, 100000000LL,
                        1000000000LL, 10000000000LL, 100000000000LL, 1000000000000LL, 10000000000000LL,
                        100000000000000LL, 1000000000000000LL, 10000000000000000LL, 100000000000000000LL,
                        1000000000000000000LL};

QString decimalText(qint64 scaled, int scale)
{
    const bool negative = scaled < 0;
    QString digits = QString::number(negative ? 0 - quint64(scaled) : quint64(scaled));
    if (scale > 0) {
        if (digits.size() <= scale)
            digits.prepend(QString(scale + 1 - digits.size(), QLatin1Char('0')));
        digits.insert(digits.size() - scale, QLatin1Char('.'));
    }
    return negative ? QLatin1Char('-') + digits : digits;
}

// A plain decimal text ("-12.50") as a scaled whole number; false for anything that would not
// read back as the same text through decimalText() (exponents, a plus sign, spaces, leading zeros,
// "-0", a point without digits after it, more than 18 digits). Checked as it is read, without
// building the text again.
bool parseDecimal(QStringView t, qint64 *scaled, int *scale)
{
    const int n = int(t.size());
    const QChar *p = t.constData();
    int i = 0;
    const bool negative = n > 0 && p[0] == QLatin1Char('-');
    if (negative)
        i = 1;
    const int intStart = i;
    qint64 v = 0;
    int digits = 0, sc = -1;
    for (; i < n; ++i) {
        const char16_t c = p[i].unicode();
        if (c == u'.') {
            if (sc >= 0)
                return false;
            sc = 0;
            continue;
        }
        if (c < u'0' || c > u'9' || ++digits > 18)
            return false;
        v = v * 10 + (c - u'0');
        if (sc >= 0)
            ++sc;
    }
    const int intDigits = (sc < 0 ? n : n - sc - 1) - intStart;
    if (intDigits < 1 || sc == 0)
        return false; // no digit before the point, or none after it
    if (intDigits > 1 && p[intStart] == QLatin1Char('0'))
        return false; // a leading zero
    if (negative && v == 0)
        return false; // "-0", "-0.00"
    *scaled = negative ? -v : v;
    *scale = sc < 0 ? 0 : sc;
    return true;
}

// The number a text reads as, as QString::toDouble reads it; a text that cannot start a number
// (most codes and names) is turned away without parsing.
// A quick hash of a text for the look-up of repeated texts: four characters at a time.
size_t textHash(const char16_t *p, size_t n)
{
    quint64 h = 0x9E3779B97F4A7C15ULL ^ n;
    size_t i = 0;
    for (; i + 4 <= n; i += 4) {
        quint64 w;
        std::memcpy(&w, p + i, sizeof w);
        h = (h ^ w) * 0xFF51AFD7ED558CCDULL;
        h ^= h >> 32;
    }
    for (; i < n; ++i)
        h = (h ^ p[i]) * 0xC4CEB9FE1A85EC53ULL;
    h ^= h >> 29;
    h *= 0xBF58476D1CE4E5B9ULL;
    h ^= h >> 32;
    return size_t(h);
}

double numberOf(QStringView t, bool *ok)
{
    for (const QChar ch : t) {
        if (ch.isSpace())
            continue;
        const char16_t c = ch.unicode();
        if ((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.' || c == u'i' || c == u'I' || c == u'n'
            || c == u'N')
            return t.toDouble(ok);
        break;
    }
    *ok = false;
    return 0;
}

qint64 floorDiv(qint64 a, qint64 b)
{
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}
}

DbRows::DbRows()
    : d(new Data)
{
}

void DbRows::setColumnCount(int columns)
{
    Data *x = d.data();
    while (int(x->columns.size()) < columns) {
        Column c;
        c.nulls.assign(size_t(x->count), true);
        x->columns.push_back(std::move(c));
    }
}

void DbRows::setDeclaredType(int column, int metaType)
{
    setColumnCount(column + 1);
    d->columns[size_t(column)].declared = metaType;
}

void DbRows::clear()
{
    d = new Data;
}

void DbRows::append(const QVector<QVariant> &row)
{
    Data *x = d.data();
    if (int(x->columns.size()) < row.size())
        setColumnCount(int(row.size()));
    for (int i = 0; i < int(x->columns.size()); ++i)
        put(x->columns[size_t(i)], i < row.size() ? row[i] : QVariant());
    ++x->count;
}

void DbRows::start(Column &c, const QVariant &v, int rows)
{
    c.type = v.typeId();
    switch (c.type) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::ULongLong: // PostgreSQL's bigint when not negative
        c.kind = Integer;
        break;
    case QMetaType::Double:
        c.kind = Real;
        break;
    case QMetaType::QString: {
        qint64 scaled = 0;
        c.kind = c.declared == QMetaType::Double && parseDecimal(v.toString(), &scaled, &c.scale) ? Decimal : Text;
        break;
    }
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        c.kind = t.timeSpec() == Qt::TimeZone ? Other : DateTime;
        c.spec = int(t.timeSpec());
        c.offset = t.timeSpec() == Qt::OffsetFromUTC ? t.offsetFromUtc() : 0;
        break;
    }
    case QMetaType::QDate:
        c.kind = Date;
        break;
    default:
        c.kind = Other;
        break;
    }
    if (c.kind == Text) {
        c.texts.reserve(c.reserve);
        c.texts.assign(size_t(rows), 0);
        c.starts.assign(1, 0);
    } else if (c.kind == Other) {
        c.others.reserve(c.reserve);
        c.others.assign(size_t(rows), QVariant(QMetaType(c.nullType)));
    } else {
        c.cells.reserve(c.reserve);
        c.cells.assign(size_t(rows), 0);
    }
}

bool DbRows::encode(const Column &c, const QVariant &v, qint64 *cell)
{
    if (v.typeId() != c.type)
        return false;
    // The value is read where the variant holds it, as the type the column was started with.
    const void *p = v.constData();
    switch (c.kind) {
    case Integer:
        if (c.type == QMetaType::ULongLong) {
            const qulonglong u = *static_cast<const qulonglong *>(p);
            *cell = qint64(u);
            return u <= qulonglong(std::numeric_limits<qint64>::max());
        }
        *cell = c.type == QMetaType::Int ? qint64(*static_cast<const int *>(p)) : qint64(*static_cast<const qlonglong *>(p));
        return true;
    case Real:
        std::memcpy(cell, p, sizeof(double));
        return true;
    case Decimal: {
        int scale = 0;
        return parseDecimal(*static_cast<const QString *>(p), cell, &scale) && scale == c.scale;
    }
    case DateTime: {
        const QDateTime &t = *static_cast<const QDateTime *>(p);
        if (!t.isValid() || int(t.timeSpec()) != c.spec || (c.spec == Qt::OffsetFromUTC && t.offsetFromUtc() != c.offset))
            return false;
        *cell = t.date().toJulianDay() * MsPerDay + t.time().msecsSinceStartOfDay();
        return true;
    }
    case Date: {
        const QDate &day = *static_cast<const QDate *>(p);
        if (!day.isValid())
            return false;
        *cell = day.toJulianDay();
        return true;
    }
    default:
        return false;
    }
}

QVariant DbRows::decode(const Column &c, qint64 cell)
{
    switch (c.kind) {
    case Integer:
        if (c.type == QMetaType::ULongLong)
            return QVariant(qulonglong(cell));
        return c.type == QMetaType::Int ? QVariant(int(cell)) : QVariant(qlonglong(cell));
    case Real: {
        double x;
        std::memcpy(&x, &cell, sizeof x);
        return x;
    }
    case Decimal:
        return decimalText(cell, c.scale);
    case DateTime: {
        const qint64 day = floorDiv(cell, MsPerDay);
        return QDateTime(QDate::fromJulianDay(day), QTime::fromMSecsSinceStartOfDay(int(cell - day * MsPerDay)),
                         Qt::TimeSpec(c.spec), c.offset);
    }
    case Date:
        return QDate::fromJulianDay(cell);
    default:
        return QVariant();
    }
}

QVariant DbRows::cellValue(const Column &c, int row)
{
    if (c.nulls[size_t(row)])
        return c.kind == Other ? c.others[size_t(row)] : QVariant(QMetaType(c.nullType));
    switch (c.kind) {
    case Empty:
        return QVariant();
    case Text:
        return textOf(c, c.texts[size_t(row)]).toString();
    case Other:
        return c.others[size_t(row)];
    default:
        return decode(c, c.cells[size_t(row)]);
    }
}

void DbRows::toOther(Column &c, int rows)
{
    std::vector<QVariant> values;
    values.reserve(size_t(rows));
    for (int r = 0; r < rows; ++r)
        values.push_back(cellValue(c, r));
    c.kind = Other;
    c.others = std::move(values);
    c.cells = {};
    c.texts = {};
    c.buckets = {};
    c.hashes = {};
    c.chars = {};
    c.starts = {};
}

void DbRows::put(Column &c, const QVariant &v)
{
    const int row = int(c.nulls.size());
    if (v.isNull()) {
        putNull(c, v);
        return;
    }
    if (c.kind == Empty)
        start(c, v, row);
    if (c.kind == Text) {
        if (v.typeId() == QMetaType::QString) {
            const QString &s = *static_cast<const QString *>(v.constData());
            putText(c, s);
            return;
        }
        toOther(c, row);
    } else if (c.kind != Other) {
        qint64 cell = 0;
        if (encode(c, v, &cell)) {
            c.nulls.push_back(false);
            c.cells.push_back(cell);
            return;
        }
        toOther(c, row);
    }
    c.nulls.push_back(false);
    c.others.push_back(v);
}

// A text of a Text column.
void DbRows::putText(Column &c, QStringView s)
{
    const size_t start = c.chars.size();
    c.chars.insert(c.chars.end(), s.utf16(), s.utf16() + s.size());
    keepText(c, start);
}

// Keeps the text just added at the end of the column's buffer, from start, as the next row's
// text; a text the column already holds is given its index and taken off again. likeAbove false:
// the caller knows the row above holds another text.
void DbRows::keepText(Column &c, size_t start, bool likeAbove)
{
    const size_t row = c.nulls.size();
    const QStringView s(c.chars.data() + start, qsizetype(c.chars.size() - start));
    quint32 i;
    if (likeAbove && row > 0 && !c.nulls.back() && textOf(c, c.texts.back()) == s) {
        i = c.texts.back(); // the row above's text again
        c.chars.resize(start);
    } else if (!c.lookup) {
        c.starts.push_back(c.chars.size());
        i = quint32(c.starts.size() - 2);
    } else {
        i = findOrAdd(c, start);
        if (row >= DedupCheckRows && c.starts.size() - 1 > row / 2)
            stopLookup(c);
    }
    c.nulls.push_back(false);
    c.texts.push_back(i);
}

// The index of the text at the end of the buffer, from start, among the column's distinct texts;
// added when it is new.
quint32 DbRows::findOrAdd(Column &c, size_t start)
{
    const size_t n = c.chars.size() - start;
    const size_t h = textHash(c.chars.data() + start, n);
    if (c.buckets.empty())
        c.buckets.assign(64, 0);
    const size_t mask = c.buckets.size() - 1;
    size_t k = h & mask;
    for (; c.buckets[k] != 0; k = (k + 1) & mask) {
        const quint32 i = c.buckets[k] - 1;
        if (c.hashes[i] == h && c.starts[size_t(i) + 1] - c.starts[i] == n
            && (n == 0 || std::memcmp(c.chars.data() + c.starts[i], c.chars.data() + start, n * sizeof(char16_t)) == 0)) {
            c.chars.resize(start);
            return i;
        }
    }
    c.starts.push_back(c.chars.size());
    const quint32 i = quint32(c.starts.size() - 2);
    c.hashes.push_back(h);
    c.buckets[k] = i + 1;
    if (c.hashes.size() * 2 > c.buckets.size()) { // kept at most half full
        c.buckets.assign(c.buckets.size() * 2, 0);
        const size_t wider = c.buckets.size() - 1;
        for (quint32 j = 0; j < quint32(c.hashes.size()); ++j) {
            size_t b = c.hashes[j] & wider;
            while (c.buckets[b] != 0)
                b = (b + 1) & wider;
            c.buckets[b] = j + 1;
        }
    }
    return i;
}

QStringView DbRows::textOf(const Column &c, quint32 i)
{
    // An empty text is never a null view, even before the buffer holds anything.
    if (c.chars.empty())
        return QStringView(u"", 0);
    const size_t start = c.starts[i];
    return QStringView(c.chars.data() + start, qsizetype(c.starts[size_t(i) + 1] - start));
}

// Texts that hardly repeat (codes, names, notes) are kept as they come, without a look-up.
void DbRows::stopLookup(Column &c)
{
    // The buffers are sized from the rows so far for all the rows expected when their count is
    // known, else for twice as many texts (and grown geometrically from there).
    const size_t rows = std::max<size_t>(c.nulls.size(), 1);
    const size_t expected = c.reserve > rows ? c.reserve + c.reserve / 8 : 2 * rows;
    c.chars.reserve(c.chars.size() * expected / rows);
    c.starts.reserve(c.starts.size() * expected / rows + 1);
    c.buckets = {};
    c.hashes = {};
    c.lookup = false;
}

DbRows::Filler::Filler(DbRows &rows)
    : m_data(rows.d.data())
{
}

void DbRows::Filler::reserve(int rows)
{
    if (rows <= 0)
        return;
    const size_t n = size_t(m_data->count) + size_t(rows);
    for (Column &c : m_data->columns) {
        c.nulls.reserve(n);
        // A column takes its kind from its first value; until then only its NULLs are known.
        c.reserve = n;
    }
}

void DbRows::Filler::set(int column, const QVariant &value)
{
    put(m_data->columns[size_t(column)], value);
}

void DbRows::Filler::setWhole(int column, qint64 value, int metaType)
{
    Column &c = m_data->columns[size_t(column)];
    if (c.kind == Integer && c.type == metaType) {
        c.nulls.push_back(false);
        c.cells.push_back(value);
        return;
    }
    switch (metaType) {
    case QMetaType::Int:
        put(c, QVariant(int(value)));
        break;
    case QMetaType::ULongLong:
        put(c, QVariant(qulonglong(value)));
        break;
    default:
        put(c, QVariant(qlonglong(value)));
    }
}

void DbRows::Filler::setText(int column, QStringView text)
{
    // A text is never NULL: an empty view that points nowhere (a reader's buffer not yet
    // allocated) would become a null QString, which the drivers bind as NULL.
    if (text.isNull())
        text = QStringView(u"", 0);
    Column &c = m_data->columns[size_t(column)];
    if (c.kind == Text) {
        putText(c, text);
        return;
    }
    if (c.kind == Decimal && c.type == QMetaType::QString) {
        qint64 cell = 0;
        int scale = 0;
        if (parseDecimal(text, &cell, &scale) && scale == c.scale) {
            c.nulls.push_back(false);
            c.cells.push_back(cell);
            return;
        }
    }
    put(c, QVariant(text.toString()));
}

namespace {
// UTF-8 to UTF-16 into out (room for length characters); the characters written, or -1 when the
// bytes are not valid UTF-8. Most texts are ASCII (codes, numbers, dates), the rest mostly two-
// and three-byte characters.
qsizetype widenUtf8(const unsigned char *p, qsizetype length, char16_t *out)
{
    qsizetype i = 0, n = 0;
    while (i < length) {
        if (i + 8 <= length) {
            quint64 w;
            std::memcpy(&w, p + i, sizeof w);
            if ((w & 0x8080808080808080ULL) == 0) {
                for (int k = 0; k < 8; ++k)
                    out[n + k] = char16_t(p[i + k]);
                n += 8;
                i += 8;
                continue;
            }
        }
        const unsigned char b = p[i];
        if (b < 0x80) {
            out[n++] = b;
            ++i;
            continue;
        }
        char32_t u;
        int more;
        if (b >= 0xC2 && b < 0xE0) {
            u = b & 0x1F;
            more = 1;
        } else if (b >= 0xE0 && b < 0xF0) {
            u = b & 0x0F;
            more = 2;
        } else if (b >= 0xF0 && b < 0xF5) {
            u = b & 0x07;
            more = 3;
        } else {
            return -1;
        }
        for (int k = 1; k <= more; ++k) {
            if (i + k >= length || (p[i + k] & 0xC0) != 0x80)
                return -1;
            u = (u << 6) | (p[i + k] & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8.
        if ((more == 2 && (u < 0x800 || (u >= 0xD800 && u < 0xE000))) || (more == 3 && (u < 0x10000 || u > 0x10FFFF)))
            return -1;
        if (u >= 0x10000) {
            out[n++] = char16_t(0xD800 + ((u - 0x10000) >> 10));
            out[n++] = char16_t(0xDC00 + ((u - 0x10000) & 0x3FF));
        } else {
            out[n++] = char16_t(u);
        }
        i += more + 1;
    }
    return n;
}
}

bool DbRows::Filler::setUtf8(int column, const char *bytes, qsizetype length)
{
    const auto *p = reinterpret_cast<const unsigned char *>(bytes);
    Column &c = m_data->columns[size_t(column)];
    if (c.kind == Text) {
        // Lists repeat a text down a column (a bill's fields on each of its lines): the bytes of the
        // row above again are its text again. Not looked for where texts hardly repeat.
        LastUtf8 *last = nullptr;
        bool above = false;
        const size_t row = c.nulls.size();
        if (c.lookup) {
            if (m_lastUtf8.size() < m_data->columns.size())
                m_lastUtf8.resize(m_data->columns.size());
            last = &m_lastUtf8[size_t(column)];
            above = last->set && last->row + 1 == row;
            if (above && last->bytes.size() == size_t(length)
                && std::memcmp(last->bytes.data(), bytes, size_t(length)) == 0) {
                c.nulls.push_back(false);
                c.texts.push_back(c.texts.back());
                last->row = row;
                return true;
            }
        }
        // Widened straight into the column's buffer (a UTF-8 text never has more UTF-16
        // characters than bytes), which leaves the characters it grows by unset.
        const size_t start = c.chars.size();
        c.chars.resize(start + size_t(length));
        const qsizetype n = widenUtf8(p, length, c.chars.data() + start);
        if (n < 0) {
            c.chars.resize(start);
            return false;
        }
        c.chars.resize(start + size_t(n));
        // Other bytes than the row above's are another text; where texts hardly repeat, the row
        // above is not looked at.
        keepText(c, start, c.lookup && !above);
        if (last) {
            last->bytes.assign(bytes, size_t(length));
            last->row = row;
            last->set = true;
        }
        return true;
    }
    const qsizetype n = widen(p, length);
    if (n < 0)
        return false;
    setText(column, QStringView(m_wide.data(), n));
    return true;
}

// Widens UTF-8 bytes into m_wide (a UTF-8 text never has more UTF-16 characters than bytes),
// which only grows: the characters written, or -1.
qsizetype DbRows::Filler::widen(const unsigned char *bytes, qsizetype length)
{
    if (m_wide.size() < size_t(length))
        m_wide.resize(std::max(size_t(length), 2 * m_wide.size()));
    return widenUtf8(bytes, length, m_wide.data());
}

void DbRows::Filler::endRow()
{
    const size_t rows = size_t(++m_data->count);
    for (Column &c : m_data->columns)
        if (c.nulls.size() < rows)
            put(c, QVariant());
}

QVariant DbRows::value(int row, int column) const
{
    if (row < 0 || row >= d->count || column < 0 || column >= columnCount())
        return QVariant();
    return cellValue(d->columns[size_t(column)], row);
}

bool DbRows::isNull(int row, int column) const
{
    if (row < 0 || row >= d->count || column < 0 || column >= columnCount())
        return true;
    return d->columns[size_t(column)].nulls[size_t(row)];
}

bool DbRows::wholeCents(double value, qint64 *cents)
{
    // Within a billionth of a cent of a whole cent and far below 2^53 cents, rounding to two
    // places through 15 significant digits can only give that cent.
    if (!std::isfinite(value) || std::fabs(value) >= 1e12)
        return false;
    const double c = value * 100.0;
    const double whole = std::nearbyint(c);
    if (std::fabs(c - whole) > 1e-7)
        return false;
    *cents = qint64(whole);
    return true;
}

bool DbRows::exactCents(int row, int column, qint64 *cents) const
{
    if (isNull(row, column)) {
        *cents = 0;
        return true;
    }
    const Column &c = d->columns[size_t(column)];
    const qint64 cell = c.kind == Text || c.kind == Other || c.kind == Empty ? 0 : c.cells[size_t(row)];
    switch (c.kind) {
    case Integer:
        return !__builtin_mul_overflow(cell, qint64(100), cents);
    case Decimal:
        if (c.scale <= 2)
            return !__builtin_mul_overflow(cell, Pow10[2 - c.scale], cents);
        return false;
    case Real: {
        double x;
        std::memcpy(&x, &cell, sizeof x);
        return wholeCents(x, cents);
    }
    default:
        return false;
    }
}

bool DbRows::textAt(int row, int column, QStringView *text) const
{
    if (isNull(row, column))
        return false;
    const Column &c = d->columns[size_t(column)];
    if (c.kind != Text)
        return false;
    *text = textOf(c, c.texts[size_t(row)]);
    return true;
}

bool DbRows::integerAt(int row, int column, qint64 *number) const
{
    if (isNull(row, column))
        return false;
    const Column &c = d->columns[size_t(column)];
    if (c.kind != Integer)
        return false;
    *number = c.cells[size_t(row)];
    return true;
}

bool DbRows::numberAt(int row, int column, double *number) const
{
    if (isNull(row, column))
        return false;
    const Column &c = d->columns[size_t(column)];
    const qint64 cell = c.kind == Integer || c.kind == Real || c.kind == Decimal ? c.cells[size_t(row)] : 0;
    switch (c.kind) {
    case Integer:
        *number = double(cell);
        return true;
    case Real:
        std::memcpy(number, &cell, sizeof(double));
        return true;
    case Decimal:
        // Both sides are the one double nearest the decimal: the division is exact-rounded too.
        *number = std::llabs(cell) < (1LL << 53) ? double(cell) / double(Pow10[c.scale])
                                                 : decimalText(cell, c.scale).toDouble();
        return true;
    default:
        return false;
    }
}

bool DbRows::ListLessThan(const QVariant &a, const QVariant &b)
{
    if (a.isNull() || b.isNull())
        return a.isNull() && !b.isNull();
    bool okA = false, okB = false;
    const double x = a.toString().toDouble(&okA);
    const double y = b.toString().toDouble(&okB);
    if (okA && okB)
        return x < y;
    return a.toString().compare(b.toString(), Qt::CaseInsensitive) < 0;
}

bool DbRows::SortKeys::cellLess(int a, int b) const
{
    if (!m_realCells)
        return m_cells[a] < m_cells[b];
    double x, y;
    std::memcpy(&x, &m_cells[a], sizeof x);
    std::memcpy(&y, &m_cells[b], sizeof y);
    return x < y;
}

bool DbRows::SortKeys::less(int a, int b) const
{
    if (m_cells)
        return cellLess(a, b);
    const char ca = m_class[size_t(a)], cb = m_class[size_t(b)];
    if (ca == 0 || cb == 0)
        return ca == 0 && cb != 0;
    if (ca == 1 && cb == 1)
        return m_number[size_t(a)] < m_number[size_t(b)];
    if (ca == 2 && cb == 2 && !m_rank.empty())
        return m_rank[size_t(a)] < m_rank[size_t(b)];
    if (!m_view.empty())
        return m_view[size_t(a)].compare(m_view[size_t(b)], Qt::CaseInsensitive) < 0;
    return m_text[size_t(a)].compare(m_text[size_t(b)], Qt::CaseInsensitive) < 0;
}

void DbRows::SortKeys::sort(QVector<int>::iterator first, QVector<int>::iterator last, bool up) const
{
    if (m_cells && m_realCells) {
        const auto *c = m_cells;
        const auto real = [c](int i) {
            double x;
            std::memcpy(&x, c + i, sizeof x);
            return x;
        };
        if (up)
            std::stable_sort(first, last, [real](int l, int r) { return real(l) < real(r); });
        else
            std::stable_sort(first, last, [real](int l, int r) { return real(r) < real(l); });
        return;
    }
    if (m_cells) {
        const qint64 *c = m_cells;
        if (up)
            std::stable_sort(first, last, [c](int l, int r) { return c[l] < c[r]; });
        else
            std::stable_sort(first, last, [c](int l, int r) { return c[r] < c[l]; });
        return;
    }
    if (m_numbersOnly) {
        const double *n = m_number.data();
        if (up)
            std::stable_sort(first, last, [n](int l, int r) { return n[l] < n[r]; });
        else
            std::stable_sort(first, last, [n](int l, int r) { return n[r] < n[l]; });
        return;
    }
    // NULLs come first going up and last going down, each group in its own order; the rest
    // compare among themselves.
    const char *cls = m_class.data();
    const auto rest = up ? std::stable_partition(first, last, [cls](int r) { return cls[r] == 0; }) : first;
    const auto end = up ? last : std::stable_partition(first, last, [cls](int r) { return cls[r] != 0; });
    const bool texts = std::none_of(rest, end, [cls](int r) { return cls[r] == 1; });
    if (texts && !m_rank.empty()) {
        const int *k = m_rank.data();
        if (up)
            std::stable_sort(rest, end, [k](int l, int r) { return k[l] < k[r]; });
        else
            std::stable_sort(rest, end, [k](int l, int r) { return k[r] < k[l]; });
    } else if (texts && !m_view.empty()) {
        const QStringView *v = m_view.data();
        if (up)
            std::stable_sort(rest, end, [v](int l, int r) { return v[l].compare(v[r], Qt::CaseInsensitive) < 0; });
        else
            std::stable_sort(rest, end, [v](int l, int r) { return v[r].compare(v[l], Qt::CaseInsensitive) < 0; });
    } else if (up) {
        std::stable_sort(rest, end, [this](int l, int r) { return less(l, r); });
    } else {
        std::stable_sort(rest, end, [this](int l, int r) { return less(r, l); });
    }
}

DbRows::SortKeys DbRows::sortKeys(int column) const
{
    SortKeys k;
    const int n = d->count;
    if (column >= 0 && column < columnCount()) {
        const Column &c = d->columns[size_t(column)];
        if (c.kind != Empty && c.kind != Text && c.kind != Other && std::find(c.nulls.begin(), c.nulls.end(), true) == c.nulls.end()) {
            // Whole and scaled numbers below 2^50 order as the floating numbers they read as: two
            // of them never read as the same one.
            const qint64 small = qint64(1) << 50;
            if (c.kind == Real
                || std::all_of(c.cells.cbegin(), c.cells.cend(), [small](qint64 x) { return x > -small && x < small; })) {
                k.m_cells = c.cells.data();
                k.m_realCells = c.kind == Real;
                return k;
            }
        }
    }
    k.m_class.assign(size_t(n), 0);
    if (column < 0 || column >= columnCount())
        return k;
    const Column &c = d->columns[size_t(column)];
    k.m_number.assign(size_t(n), 0);
    switch (c.kind) {
    case Empty:
        break;
    case Integer:
    case Real:
    case Decimal:
    case DateTime:
    case Date:
        // Numbers order by value; dates read as ISO texts, which order as their wall-clock times.
        for (int r = 0; r < n; ++r) {
            if (c.nulls[size_t(r)])
                continue;
            const qint64 cell = c.cells[size_t(r)];
            double x = double(cell);
            if (c.kind == Real)
                std::memcpy(&x, &cell, sizeof x);
            else if (c.kind == Decimal)
                x = std::llabs(cell) < (1LL << 53) ? double(cell) / double(Pow10[c.scale])
                                                   : decimalText(cell, c.scale).toDouble();
            k.m_class[size_t(r)] = 1;
            k.m_number[size_t(r)] = x;
        }
        break;
    case Text: {
        const size_t m = c.starts.size() - 1;
        if (m > size_t(n) / 2) {
            // Texts that hardly repeat (codes, names) are compared as they are: ranking them first
            // would cost a sort of its own.
            k.m_view.resize(size_t(n));
            for (int r = 0; r < n; ++r) {
                if (c.nulls[size_t(r)])
                    continue;
                const QStringView t = textOf(c, c.texts[size_t(r)]);
                bool ok = false;
                k.m_number[size_t(r)] = numberOf(t, &ok);
                k.m_class[size_t(r)] = ok ? 1 : 2;
                k.m_view[size_t(r)] = t;
            }
            break;
        }
        // Each distinct text is read once: as a number where it is one, and by its case-blind rank.
        std::vector<char> cls(m);
        std::vector<double> num(m);
        std::vector<quint32> byText(m);
        std::iota(byText.begin(), byText.end(), 0);
        for (size_t i = 0; i < m; ++i) {
            bool ok = false;
            num[i] = numberOf(textOf(c, quint32(i)), &ok);
            cls[i] = ok ? 1 : 2;
        }
        std::sort(byText.begin(), byText.end(), [&](quint32 x, quint32 y) {
            return textOf(c, x).compare(textOf(c, y), Qt::CaseInsensitive) < 0;
        });
        std::vector<int> rank(m);
        for (size_t i = 0; i < m; ++i)
            rank[byText[i]] = i > 0 && textOf(c, byText[i - 1]).compare(textOf(c, byText[i]), Qt::CaseInsensitive) == 0
                ? rank[byText[i - 1]]
                : int(i);
        bool numbers = false, texts = false;
        k.m_rank.assign(size_t(n), 0);
        for (int r = 0; r < n; ++r) {
            if (c.nulls[size_t(r)])
                continue;
            const quint32 t = c.texts[size_t(r)];
            k.m_class[size_t(r)] = cls[t];
            k.m_number[size_t(r)] = num[t];
            k.m_rank[size_t(r)] = rank[t];
            (cls[t] == 1 ? numbers : texts) = true;
        }
        if (numbers && texts) { // a number beside a text compares as text
            k.m_rank.clear();
            k.m_view.resize(size_t(n));
            for (int r = 0; r < n; ++r)
                if (!c.nulls[size_t(r)])
                    k.m_view[size_t(r)] = textOf(c, c.texts[size_t(r)]);
        }
        break;
    }
    case Other:
        k.m_text.resize(size_t(n));
        for (int r = 0; r < n; ++r) {
            const QVariant &v = c.others[size_t(r)];
            if (v.isNull())
                continue;
            k.m_text[size_t(r)] = v.toString();
            bool ok = false;
            k.m_number[size_t(r)] = k.m_text[size_t(r)].toDouble(&ok);
            k.m_class[size_t(r)] = ok ? 1 : 2;
        }
        break;
    }
    k.m_numbersOnly = std::all_of(k.m_class.cbegin(), k.m_class.cend(), [](char x) { return x == 1; });
    return k;
}

QVector<QVariant> DbRows::Row::toVector() const
{
    QVector<QVariant> out(size());
    for (int i = 0; i < out.size(); ++i)
        out[i] = m_rows->value(m_row, i);
    return out;
}

QVector<QVector<QVariant>> DbRows::toVector() const
{
    QVector<QVector<QVariant>> out;
    out.reserve(size());
    for (int r = 0; r < size(); ++r)
        out << at(r).toVector();
    return out;
}

bool DbRows::operator==(const DbRows &other) const
{
    if (size() != other.size() || columnCount() != other.columnCount())
        return false;
    for (int r = 0; r < size(); ++r)
        for (int c = 0; c < columnCount(); ++c)
            if (value(r, c) != other.value(r, c))
                return false;
    return true;
}
