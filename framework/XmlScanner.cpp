/*
 * Pulls XML tokens from a byte source a buffer at a time: next() skips processing instructions and
 * comments, skips CDATA unless text is being kept, refuses any other "<!" declaration, and returns
 * start tags, end tags and the end of the document. Character data before a tag goes to m_sink
 * with its entities and line ends resolved when a sink is set, and is otherwise only counted
 * against MaxTokenBytes; the sink and that count are reset after each tag. Each tag is read whole
 * into the buffer, and its name and attribute views point into that buffer. A stack of open names
 * makes end tags pair. The first error is kept, and every later call returns Failed.
 */
#include "XmlScanner.h"

#include <cstring>

namespace {

// Each read asks for at most this much. The buffer holds MaxTokenBytes plus two reads, so a token
// at the limit still fits beside the bytes around it.
constexpr qint64 ReadBytes = 256 * 1024;

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// The name without its namespace prefix.
QByteArrayView localName(QByteArrayView name)
{
    // Scans from the end, so "a:b:c" gives "c".
    for (qsizetype i = name.size(); i-- > 0;)
        if (name.data()[i] == ':')
            return name.sliced(i + 1);
    return name;
}

// Writes the UTF-8 of an entity's character (the text between '&' and ';') to out; the number of
// bytes, or -1 when it names no character XML allows.
int entity(QByteArrayView e, char *out)
{
    const auto is = [&](const char *name, qsizetype n) { return e.size() == n && std::memcmp(e.data(), name, size_t(n)) == 0; };
    // The five predefined entities; any other name must be a numeric reference.
    const char c = is("amp", 3) ? '&' : is("lt", 2) ? '<' : is("gt", 2) ? '>' : is("quot", 4) ? '"' : is("apos", 4) ? '\'' : 0;
    if (c) {
        out[0] = c;
        return 1;
    }
    if (e.size() < 2 || e.at(0) != '#')
        return -1;
    // Only a lowercase 'x' marks hex; with "#X41" the 'X' is not a decimal digit, so the reference
    // fails.
    const bool hex = e.at(1) == 'x';
    const QByteArrayView digits = e.sliced(hex ? 2 : 1);
    // At most 8 digits, and the range check after each digit keeps u from overflowing.
    if (digits.isEmpty() || digits.size() > 8)
        return -1;
    char32_t u = 0;
    for (char c : digits) {
        int d = -1;
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (hex && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (hex && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        if (d < 0)
            return -1;
        u = u * (hex ? 16 : 10) + char32_t(d);
        // For example "#x110000" fails at its sixth digit.
        if (u > 0x10FFFF)
            return -1;
    }
    // The characters an XML document may hold.
    if (!(u == 0x9 || u == 0xA || u == 0xD || (u >= 0x20 && u <= 0xD7FF) || (u >= 0xE000 && u <= 0xFFFD) || u >= 0x10000))
        return -1;
    // UTF-8 by range: U+00E9 (233) takes two bytes, 0xC0|3 = 0xC3 and 0x80|41 = 0xA9.
    if (u < 0x80) {
        out[0] = char(u);
        return 1;
    }
    if (u < 0x800) {
        out[0] = char(0xC0 | (u >> 6));
        out[1] = char(0x80 | (u & 0x3F));
        return 2;
    }
    if (u < 0x10000) {
        out[0] = char(0xE0 | (u >> 12));
        out[1] = char(0x80 | ((u >> 6) & 0x3F));
        out[2] = char(0x80 | (u & 0x3F));
        return 3;
    }
    out[0] = char(0xF0 | (u >> 18));
    out[1] = char(0x80 | ((u >> 12) & 0x3F));
    out[2] = char(0x80 | ((u >> 6) & 0x3F));
    out[3] = char(0x80 | (u & 0x3F));
    return 4;
}

// Counted from '&' through ';'; text() looks no further than this for the ';'.
constexpr qsizetype MaxEntity = 12; // "&#x0010FFFF;" at most

} // namespace

XmlScanner::XmlScanner(Source source)
    : m_source(std::move(source))
    , m_buf(MaxTokenBytes + 2 * ReadBytes, Qt::Uninitialized)
{
}

XmlScanner::Token XmlScanner::fail(Error e, const QString &why)
{
    // Only the first failure is recorded; later ones keep the earlier reason.
    if (m_error == NoError) {
        m_error = e;
        m_errorText = why;
    }
    return Failed;
}

// 1 when more bytes came, 0 at the end of the part, -1 on an error. The bytes from m_pos on are
// kept (moved to the front).
int XmlScanner::fill()
{
    if (m_eof)
        return 0;
    // Moving the unread bytes to the front leaves earlier views into the buffer (name, attributes)
    // pointing at other bytes.
    if (m_pos > 0) {
        std::memmove(m_buf.data(), m_buf.constData() + m_pos, size_t(m_end - m_pos));
        m_end -= m_pos;
        m_pos = 0;
    }
    // When the unread bytes fill the whole buffer, no token can finish inside it.
    const qint64 room = qMin<qint64>(m_buf.size() - m_end, ReadBytes);
    if (room <= 0) {
        fail(TokenTooLong);
        return -1;
    }
    const qint64 n = m_source(m_buf.data() + m_end, room);
    if (n < 0) {
        fail(ReadFailed);
        return -1;
    }
    if (n == 0) {
        m_eof = true;
        return 0;
    }
    m_end += qsizetype(n);
    return 1;
}

bool XmlScanner::append(const char *from, qsizetype n)
{
    if (m_sink->size() + n > m_sinkCap) {
        fail(TextTooLong);
        return false;
    }
    m_sink->append(from, n);
    return true;
}

// The character data up to the next '<' (or the end of the part): kept with its entities and line
// ends resolved, or only counted.
bool XmlScanner::text()
{
    for (;;) {
        if (m_pos == m_end) {
            const int r = fill();
            if (r <= 0)
                return r == 0;
        }
        const char *b = m_buf.constData();
        const char *lt = static_cast<const char *>(std::memchr(b + m_pos, '<', size_t(m_end - m_pos)));
        const qsizetype stop = lt ? lt - b : m_end;
        // Without a sink the text is only counted, and too much of it between tags fails.
        if (!m_sink) {
            m_skipped += stop - m_pos;
            m_pos = stop;
            if (m_skipped > MaxTokenBytes) {
                fail(TokenTooLong);
                return false;
            }
            if (lt)
                return true;
            continue;
        }
        qsizetype i = m_pos;
        bool more = false; // a character reference or line end runs on in the next piece
        while (i < stop) {
            const qsizetype run = i;
            while (i < stop && b[i] != '&' && b[i] != '\r')
                ++i;
            if (!append(b + run, i - run))
                return false;
            if (i == stop)
                break;
            if (b[i] == '\r') {
                // A line end "\r\n" or "\r" reads as "\n".
                if (i + 1 == stop && !lt && !m_eof) {
                    // A '\r' ends the buffer and more may come: stop so that a following '\n' can
                    // join it after the next read.
                    more = true;
                    break;
                }
                if (!append("\n", 1))
                    return false;
                // "\r\n" is stepped over as one, so "a\r\nb" keeps "a\nb".
                i += i + 1 < stop && b[i + 1] == '\n' ? 2 : 1;
                continue;
            }
            const qsizetype limit = qMin(stop, i + MaxEntity);
            qsizetype semi = i + 1;
            while (semi < limit && b[semi] != ';')
                ++semi;
            if (semi == limit) {
                // No ';' yet but the buffer ran out first: wait for more bytes. Otherwise, as with
                // "& " or a name longer than MaxEntity, the entity is refused.
                if (limit == stop && !lt && !m_eof) {
                    more = true;
                    break;
                }
                fail(Malformed, QStringLiteral("无效的实体"));
                return false;
            }
            char out[4];
            const int n = entity(QByteArrayView(b + i + 1, semi - i - 1), out);
            if (n < 0) {
                fail(Malformed, QStringLiteral("无效的实体"));
                return false;
            }
            if (!append(out, n))
                return false;
            i = semi + 1;
        }
        // When more is set, i stays on the '\r' or '&', which fill() then moves to the front.
        m_pos = i;
        if (lt && !more)
            return true;
        // If the part ends here, the next pass sees m_eof: a lone '\r' then becomes "\n", and an
        // unfinished entity fails.
        if (more) {
            const int r = fill();
            if (r < 0)
                return false;
        }
    }
}

// Past the next `end`; the bytes before it go to the kept text or are counted as skipped.
bool XmlScanner::skipTo(QByteArrayView end, bool keep)
{
    for (;;) {
        const QByteArrayView avail(m_buf.constData() + m_pos, m_end - m_pos);
        const qsizetype k = avail.indexOf(end);
        // Without a match, the last end.size()-1 bytes are held back in case the terminator
        // straddles two reads; for "-->" that is 2 bytes.
        const qsizetype take = k >= 0 ? k : qMax<qsizetype>(0, avail.size() - (end.size() - 1));
        if (keep) {
            if (!append(avail.data(), take))
                return false;
        } else if ((m_skipped += take) > MaxTokenBytes) {
            fail(TokenTooLong);
            return false;
        }
        m_pos += take;
        if (k >= 0) {
            m_pos += end.size();
            return true;
        }
        const int r = fill();
        if (r <= 0) {
            // The part ended before the terminator.
            if (r == 0)
                fail(Incomplete);
            return false;
        }
    }
}

XmlScanner::Token XmlScanner::next()
{
    if (m_error != NoError)
        return Failed;
    // The EndTag of "<a/>" comes without reading anything; m_name still names the element, and no
    // text is kept for it.
    if (m_pendingEnd) {
        m_pendingEnd = false;
        m_sink = nullptr;
        return EndTag;
    }
    for (;;) {
        if (!text())
            return Failed;
        if (m_pos == m_end) { // the end of the part
            if (!m_rootSeen || !m_opens.empty())
                return fail(Incomplete);
            return EndOfDocument;
        }
        // Nine bytes is the length of "<![CDATA[", so the checks below see a whole opener unless
        // the part ends first.
        while (m_end - m_pos < 9 && !m_eof) {
            if (fill() < 0)
                return Failed;
        }
        const QByteArrayView head(m_buf.constData() + m_pos, m_end - m_pos);
        const char second = head.size() > 1 ? head.at(1) : 0;
        if (second != '?' && second != '!') {
            const Token t = tag();
            // Reset only on success, so a sink set after a tag collects the text up to the next
            // tag.
            if (t != Failed) {
                m_sink = nullptr;
                m_skipped = 0;
            }
            return t;
        }
        if (head.startsWith("<?")) {
            if (!skipTo("?>", false))
                return Failed;
        } else if (head.startsWith("<!--")) {
            if (!skipTo("-->", false))
                return Failed;
        } else if (head.startsWith("<![CDATA[")) {
            m_pos += 9;
            // CDATA is kept as it stands, with no entity decoding, and only when a sink is set.
            if (!skipTo("]]>", m_sink != nullptr))
                return Failed;
        } else {
            // Any other "<!", a document type declaration among them, is refused.
            return fail(DocumentType);
        }
    }
}

// The tag at m_pos, read whole into the buffer first.
XmlScanner::Token XmlScanner::tag()
{
    qsizetype off = 1;
    char quote = 0;
    for (;;) {
        const char *b = m_buf.constData() + m_pos;
        const qsizetype n = m_end - m_pos;
        for (; off < n; ++off) {
            const char c = b[off];
            // A '>' inside a quoted value does not end the tag; a bare '<' outside quotes is an
            // error.
            if (quote) {
                if (c == quote)
                    quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '>') {
                break;
            } else if (c == '<') {
                return fail(Malformed, QStringLiteral("标签未结束"));
            }
        }
        if (off < n)
            break;
        // off counts from m_pos, and fill() moves m_pos to 0, so scanning resumes where it
        // stopped.
        if (off > MaxTokenBytes)
            return fail(TokenTooLong);
        const int r = fill();
        if (r < 0)
            return Failed;
        if (r == 0)
            return fail(Incomplete);
    }
    const char *b = m_buf.constData() + m_pos;
    QByteArrayView t(b + 1, off - 1); // between '<' and '>'
    // t, name and the attribute views remain pointers into m_buf and hold only until the next read
    // moves it.
    m_pos += off + 1;
    m_attrs.clear();
    if (t.startsWith('/')) {
        const QByteArrayView name = t.sliced(1).trimmed();
        // Names are compared byte for byte with their prefix, so "<x:a>" is closed only by
        // "</x:a>".
        if (m_opens.empty() || m_open.size() - m_opens.back() != name.size()
            || std::memcmp(m_open.constData() + m_opens.back(), name.data(), size_t(name.size())) != 0)
            return fail(Malformed, QStringLiteral("标签不配对"));
        // m_open holds the open names end to end; m_opens holds where each begins.
        m_open.truncate(m_opens.back());
        m_opens.pop_back();
        m_name = localName(name);
        return EndTag;
    }
    // "<br/>" is an empty element; the '/' is dropped before the name and attributes are read.
    const bool empty = t.endsWith('/');
    if (empty)
        t.chop(1);
    qsizetype i = 0;
    while (i < t.size() && !isSpace(t.at(i)))
        ++i;
    const QByteArrayView name = t.first(i);
    if (name.isEmpty())
        return fail(Malformed, QStringLiteral("标签没有名称"));
    for (;;) {
        while (i < t.size() && isSpace(t.at(i)))
            ++i;
        if (i == t.size())
            break;
        const qsizetype a = i;
        while (i < t.size() && t.at(i) != '=' && !isSpace(t.at(i)))
            ++i;
        const QByteArrayView attr = t.sliced(a, i - a);
        while (i < t.size() && isSpace(t.at(i)))
            ++i;
        // An attribute needs '=', so "<a b>" fails.
        if (attr.isEmpty() || i == t.size() || t.at(i) != '=')
            return fail(Malformed, QStringLiteral("属性格式错误"));
        ++i;
        while (i < t.size() && isSpace(t.at(i)))
            ++i;
        if (i == t.size() || (t.at(i) != '"' && t.at(i) != '\''))
            return fail(Malformed, QStringLiteral("属性格式错误"));
        const char q = t.at(i++);
        const qsizetype v = i;
        while (i < t.size() && t.at(i) != q)
            ++i;
        if (i == t.size())
            return fail(Malformed, QStringLiteral("属性格式错误"));
        // Values stay raw; decodeAttribute() resolves their entities.
        m_attrs.push_back({localName(attr), t.sliced(v, i - v)});
        ++i;
        // A closing quote must be followed by a space or the tag's end: a="1"b="2" fails.
        if (i < t.size() && !isSpace(t.at(i)))
            return fail(Malformed, QStringLiteral("属性格式错误"));
    }
    // Only one top-level element is allowed.
    if (m_rootSeen && m_opens.empty())
        return fail(Malformed, QStringLiteral("多个根元素"));
    m_rootSeen = true;
    m_name = localName(name);
    if (empty) {
        m_pendingEnd = true;
    } else {
        // Nesting is capped at MaxDepth open elements.
        if (m_opens.size() >= size_t(MaxDepth))
            return fail(Malformed, QStringLiteral("元素嵌套太深"));
        m_opens.push_back(m_open.size());
        m_open.append(name.data(), name.size());
    }
    return StartTag;
}

// More lenient than text(): an '&' that forms no valid entity is copied as is. Only literal line
// ends and tabs become blanks, so "&#10;" still yields '\n'.
QString XmlScanner::decodeAttribute(QByteArrayView raw)
{
    QByteArray out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const char c = raw.at(i);
        if (c == '&') {
            const qsizetype semi = raw.indexOf(';', i);
            char buf[4];
            // The ';' must lie within MaxEntity bytes of the '&'.
            const int n = semi > i && semi - i <= MaxEntity ? entity(raw.sliced(i + 1, semi - i - 1), buf) : -1;
            if (n > 0) {
                out.append(buf, n);
                i = semi;
                continue;
            }
        }
        // Line ends and tabs in an attribute read as blanks.
        out.append(isSpace(c) ? ' ' : c);
    }
    return QString::fromUtf8(out);
}
