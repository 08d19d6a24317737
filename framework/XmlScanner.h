#pragma once
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <cstring>
#include <functional>
#include <vector>

// Reads the XML of a workbook's parts a piece at a time, tag by tag. The parts are machine-written
// and large (a sheet of a hundred thousand rows), so this is a plain scanner rather than a general
// XML reader: element names are taken without their prefix, entities are the five predefined ones
// and character references, and a document type declaration is refused. A tag, or text that is not
// kept, longer than MaxTokenBytes is refused, so memory stays bounded whatever the part holds.
class XmlScanner
{
public:
    // Fills buf with up to max bytes of the part; 0 at its end, -1 when reading failed.
    using Source = std::function<qint64(char *buf, qint64 max)>;

    enum Token { StartTag, EndTag, EndOfDocument, Failed };
    enum Error { NoError, ReadFailed, Malformed, Incomplete, DocumentType, TokenTooLong, TextTooLong };

    static constexpr qint64 MaxTokenBytes = 1 << 20;
    static constexpr int MaxDepth = 256;

    explicit XmlScanner(Source source);

    // The next start or end tag (an empty element gives both). The text before it goes to the
    // buffer named by keepText, if the caller named one since the last tag.
    Token next();
    // Appends the text that follows the current tag, with its entities resolved, as UTF-8; more than
    // cap bytes stops the scan with TextTooLong.
    void keepText(QByteArray *into, qsizetype cap)
    {
        m_sink = into;
        m_sinkCap = cap;
    }

    // The current tag's name without its prefix, and its attributes by name without a prefix.
    QByteArrayView name() const { return m_name; }
    template<qsizetype N>
    bool is(const char (&name)[N]) const
    {
        return same(m_name, name);
    }
    // As written, entities not resolved; a null view when absent.
    template<qsizetype N>
    QByteArrayView rawAttribute(const char (&name)[N]) const
    {
        for (const Attr &a : m_attrs)
            if (same(a.name, name))
                return a.value;
        return QByteArrayView();
    }
    template<qsizetype N>
    QString attribute(const char (&name)[N]) const // "" when absent
    {
        return decodeAttribute(rawAttribute(name));
    }

    Error error() const { return m_error; }
    QString errorString() const { return m_errorText; }

private:
    // Compared here rather than through QByteArrayView's operator, which calls out for every tag.
    template<qsizetype N>
    static bool same(QByteArrayView a, const char (&b)[N])
    {
        return a.size() == N - 1 && std::memcmp(a.data(), b, N - 1) == 0;
    }
    struct Attr
    {
        QByteArrayView name, value;
    };
    int fill();
    Token fail(Error e, const QString &why = QString());
    bool text();
    bool skipTo(QByteArrayView end, bool keep);
    Token tag();
    bool append(const char *from, qsizetype n);
    static QString decodeAttribute(QByteArrayView raw);

    Source m_source;
    QByteArray m_buf;
    qsizetype m_pos = 0, m_end = 0;
    bool m_eof = false;
    QByteArray *m_sink = nullptr;
    qsizetype m_sinkCap = 0;
    qint64 m_skipped = 0; // text not kept since the last tag
    QByteArrayView m_name;
    std::vector<Attr> m_attrs;
    QByteArray m_open;             // names of the open elements, one after another
    std::vector<qsizetype> m_opens; // where each starts in m_open
    bool m_pendingEnd = false;     // an empty element's end still to give
    bool m_rootSeen = false;
    Error m_error = NoError;
    QString m_errorText;
};
