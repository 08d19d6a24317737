#include "XlsRecords.h"

#include <QtEndian>

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE;
constexpr int MaxRecordBytes = 8224; // a BIFF8 record's data

quint16 u16(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint16>(b.constData() + at);
}

quint32 u32(const QByteArray &b, qsizetype at)
{
    return qFromLittleEndian<quint32>(b.constData() + at);
}

QString damaged()
{
    return QStringLiteral("工作簿已损坏");
}

// The sectors of a compound file and their tables.
struct Compound
{
    const QByteArray &file;
    int shift = 9;
    std::vector<quint32> fat;

    qsizetype sectorSize() const { return qsizetype(1) << shift; }
    qint64 sectorCount() const { return (file.size() >> shift) - 1; }
    bool validSector(quint32 s) const { return qint64(s) < sectorCount(); }
    const char *sector(quint32 s) const { return file.constData() + ((qint64(s) + 1) << shift); }

    // The bytes of a chain of sectors from `start`, up to `size` bytes (whole sectors when size < 0).
    // A chain that loops or leaves the file is damage.
    bool chain(quint32 start, qint64 size, QByteArray *out) const
    {
        out->clear();
        quint32 s = start;
        for (size_t steps = 0; s != EndOfChain && (size < 0 || out->size() < size); ++steps) {
            // A chain has no more sectors than the file: one that does loops.
            if (!validSector(s) || s >= fat.size() || qint64(steps) >= sectorCount())
                return false;
            out->append(sector(s), sectorSize());
            s = fat[s];
        }
        if (size >= 0) {
            if (out->size() < size)
                return false;
            out->truncate(qsizetype(size));
        }
        return true;
    }
};

} // namespace

namespace XlsRecords {

bool workbookStream(const QByteArray &file, QByteArray *stream, QString *error)
{
    *error = damaged();
    if (file.size() < 512 || !file.startsWith(QByteArray::fromHex("D0CF11E0A1B11AE1")))
        return false;
    Compound cf{file};
    const quint16 major = u16(file, 26);
    cf.shift = u16(file, 30);
    if (!((major == 3 && cf.shift == 9) || (major == 4 && cf.shift == 12)) || u16(file, 32) != 6)
        return false;
    if (file.size() < cf.sectorSize() * 2)
        return false;
    // The sector table's own sectors: 109 listed in the header, the rest in a chain of lists.
    const quint32 fatSectors = u32(file, 44);
    if (fatSectors == 0 || qint64(fatSectors) > cf.sectorCount())
        return false;
    std::vector<quint32> fatList;
    for (int i = 0; i < 109 && fatList.size() < fatSectors; ++i)
        fatList.push_back(u32(file, 76 + 4 * i));
    const qsizetype perList = cf.sectorSize() / 4 - 1;
    quint32 list = u32(file, 68);
    for (qint64 steps = 0; fatList.size() < fatSectors; ++steps) {
        if (!cf.validSector(list) || steps > cf.sectorCount())
            return false;
        const QByteArray l = QByteArray::fromRawData(cf.sector(list), cf.sectorSize());
        for (qsizetype i = 0; i < perList && fatList.size() < fatSectors; ++i)
            fatList.push_back(u32(l, 4 * i));
        list = u32(l, 4 * perList);
    }
    cf.fat.reserve(fatList.size() * size_t(cf.sectorSize() / 4));
    for (quint32 s : fatList) {
        if (!cf.validSector(s))
            return false;
        const QByteArray sec = QByteArray::fromRawData(cf.sector(s), cf.sectorSize());
        for (qsizetype i = 0; i < cf.sectorSize() / 4; ++i)
            cf.fat.push_back(u32(sec, 4 * i));
    }
    QByteArray dir;
    if (!cf.chain(u32(file, 48), -1, &dir) || dir.size() < 128 || quint8(dir.at(66)) != 5)
        return false;
    for (qsizetype e = 0; e + 128 <= dir.size(); e += 128) {
        const int nameBytes = u16(dir, e + 64);
        if (quint8(dir.at(e + 66)) != 2 || nameBytes < 2 || nameBytes > 64)
            continue;
        const QString name = QString::fromUtf16(reinterpret_cast<const char16_t *>(dir.constData() + e), nameBytes / 2 - 1);
        if (name.compare(QLatin1String("Workbook"), Qt::CaseInsensitive) != 0)
            continue;
        const quint32 start = u32(dir, e + 116);
        const qint64 size = u32(dir, e + 120);
        if (size > file.size())
            return false;
        if (size >= u32(file, 56)) {
            if (!cf.chain(start, size, stream))
                return false;
        } else {
            // A small stream lies in 64-byte pieces of the root's stream, chained by their own table.
            QByteArray mini, miniFat;
            const qint64 miniSize = u32(dir, 120);
            if (miniSize > file.size() || !cf.chain(u32(dir, 116), miniSize, &mini) || !cf.chain(u32(file, 60), -1, &miniFat))
                return false;
            stream->clear();
            quint32 s = start;
            for (qint64 steps = 0; s != EndOfChain && stream->size() < size; ++steps) {
                if (qint64(s) * 64 + 64 > mini.size() || qint64(s) * 4 + 4 > miniFat.size() || steps >= mini.size() / 64)
                    return false;
                stream->append(mini.constData() + qint64(s) * 64, 64);
                s = u32(miniFat, qsizetype(s) * 4);
            }
            if (stream->size() < size)
                return false;
            stream->truncate(qsizetype(size));
        }
        error->clear();
        return true;
    }
    *error = QStringLiteral("工作簿中没有工作表数据");
    return false;
}

namespace {

// The records of a workbook stream, one after another, each checked to lie inside it.
class Records
{
public:
    explicit Records(const QByteArray &s, qsizetype at = 0)
        : m_s(s)
        , m_next(at)
    {
    }
    // False at the end of the stream; *bad when a record runs past it.
    bool next(bool *bad)
    {
        *bad = false;
        if (m_next + 4 > m_s.size())
            return false;
        m_type = u16(m_s, m_next);
        const int len = u16(m_s, m_next + 2);
        if (len > MaxRecordBytes || m_next + 4 + len > m_s.size()) {
            *bad = true;
            return false;
        }
        m_data = QByteArray::fromRawData(m_s.constData() + m_next + 4, len);
        m_next += 4 + len;
        return true;
    }
    int type() const { return m_type; }
    const QByteArray &data() const { return m_data; }
    // The type of the record after this one, -1 at the end.
    int peekType() const { return m_next + 4 <= m_s.size() ? u16(m_s, m_next) : -1; }

private:
    const QByteArray &m_s;
    qsizetype m_next;
    int m_type = 0;
    QByteArray m_data;
};

// Characters of a BIFF8 string from `at`: 1-byte (Latin-1) or 2-byte (UTF-16) as its flags say.
// False when they run past the data.
bool chars(const QByteArray &d, qsizetype at, int count, bool wide, QString *out)
{
    if (at + qint64(count) * (wide ? 2 : 1) > d.size())
        return false;
    if (wide) {
        for (int i = 0; i < count; ++i)
            out->append(QChar(u16(d, at + 2 * i)));
    } else {
        out->append(QString::fromLatin1(d.constData() + at, count));
    }
    return true;
}

// A BIFF8 unicode string with a count of `countBytes` bytes at `at`: its text, and where it ends.
bool unicodeString(const QByteArray &d, qsizetype at, int countBytes, QString *out, qsizetype *end = nullptr)
{
    if (at + countBytes + 1 > d.size())
        return false;
    const int count = countBytes == 1 ? quint8(d.at(at)) : u16(d, at);
    const quint8 flags = quint8(d.at(at + countBytes));
    qsizetype p = at + countBytes + 1;
    if (flags & 0x08) // formatting runs: their count
        p += 2;
    if (flags & 0x04) // East Asian phonetic data: its size
        p += 4;
    if (!chars(d, p, count, flags & 0x01, out))
        return false;
    if (end)
        *end = p + qint64(count) * ((flags & 0x01) ? 2 : 1);
    return true;
}

} // namespace

bool sheetCells(const QByteArray &stream, const QString &sheetName, std::vector<Cell> *cells, bool *date1904,
                QString *error)
{
    *date1904 = false;
    bool bad = false;
    Records globals(stream);
    // BIFF8 begins with its BOF record of version 0x0600; older workbooks are left to libfreexl.
    if (!globals.next(&bad) || globals.type() != 0x0809 || globals.data().size() < 4 || u16(globals.data(), 0) != 0x0600)
        return true;
    std::vector<int> xfFormats; // each cell format's number format
    std::vector<std::pair<int, QString>> formats;
    qint64 sheetAt = -1;
    while (globals.next(&bad) && globals.type() != 0x000A) {
        const QByteArray &d = globals.data();
        if (globals.type() == 0x0085 && d.size() >= 8) { // BOUNDSHEET
            QString name;
            if (unicodeString(d, 6, 1, &name) && name == sheetName)
                sheetAt = u32(d, 0);
        } else if (globals.type() == 0x041E && d.size() >= 2) { // FORMAT
            QString code;
            if (unicodeString(d, 2, 2, &code))
                formats.emplace_back(u16(d, 0), code);
        } else if (globals.type() == 0x00E0 && d.size() >= 4) { // XF
            xfFormats.push_back(u16(d, 2));
        } else if (globals.type() == 0x0022 && d.size() >= 2) { // DATEMODE
            *date1904 = u16(d, 0) == 1;
        }
    }
    if (bad || sheetAt < 0 || sheetAt >= stream.size()) {
        *error = damaged();
        return false;
    }
    const auto numberCell = [&](int row, int col, int xf, double value, bool formula) {
        Cell c;
        c.row = row;
        c.col = col;
        c.number = value;
        c.formula = formula;
        c.formatId = xf >= 0 && size_t(xf) < xfFormats.size() ? xfFormats[size_t(xf)] : 0;
        for (const auto &f : formats)
            if (f.first == c.formatId)
                c.formatCode = f.second;
        return c;
    };
    Records sheet(stream, qsizetype(sheetAt));
    if (!sheet.next(&bad) || sheet.type() != 0x0809) {
        *error = damaged();
        return false;
    }
    int depth = 1;            // charts inside the sheet have their own BOF and EOF
    constexpr size_t None = size_t(-1);
    size_t pendingText = None; // a formula whose text result is in the STRING record to come
    QString text;
    int textLeft = 0;         // characters of that text still in CONTINUE records
    while (depth > 0 && sheet.next(&bad)) {
        const QByteArray &d = sheet.data();
        const int type = sheet.type();
        if (type == 0x0809) {
            ++depth;
        } else if (type == 0x000A) {
            --depth;
        } else if (depth > 1) {
            continue;
        } else if (type == 0x0205 && d.size() >= 8) { // BOOLERR
            Cell c = numberCell(u16(d, 0), u16(d, 2), u16(d, 4), quint8(d.at(6)), false);
            c.kind = d.at(7) ? Cell::Error : Cell::Boolean;
            cells->push_back(c);
        } else if (type == 0x0006 && d.size() >= 22) { // FORMULA
            pendingText = None;
            Cell c = numberCell(u16(d, 0), u16(d, 2), u16(d, 4), 0, true);
            if (u16(d, 12) == 0xFFFF) {
                const int kind = quint8(d.at(6));
                if (kind == 3) // an empty text
                    continue;
                if (kind > 3)
                    continue;
                c.kind = kind == 0 ? Cell::Text : kind == 1 ? Cell::Boolean : Cell::Error;
                c.number = quint8(d.at(8));
            } else {
                c.number = qFromLittleEndian<double>(d.constData() + 6);
                // A formula of a boolean constant alone is how some programs store a boolean.
                const int tokens = u16(d, 20);
                if (tokens == 2 && d.size() >= 24 && quint8(d.at(22)) == 0x1D) {
                    c.kind = Cell::Boolean;
                    c.number = quint8(d.at(23)) ? 1 : 0;
                    c.formula = false;
                }
            }
            cells->push_back(c);
            if (c.kind == Cell::Text)
                pendingText = cells->size() - 1;
        } else if (type == 0x0207 && pendingText != None && d.size() >= 3) { // STRING
            text.clear();
            const int count = u16(d, 0);
            const bool wide = d.at(2) & 0x01;
            const int here = int(qMin<qint64>(count, (d.size() - 3) / (wide ? 2 : 1)));
            if (!chars(d, 3, here, wide, &text)) {
                *error = damaged();
                return false;
            }
            textLeft = count - here;
            if (textLeft == 0) {
                (*cells)[pendingText].text = text;
                pendingText = None;
            }
        } else if (type == 0x003C && pendingText != None && textLeft > 0 && d.size() >= 1) { // CONTINUE of a STRING
            const bool wide = d.at(0) & 0x01;
            const int here = int(qMin<qint64>(textLeft, (d.size() - 1) / (wide ? 2 : 1)));
            if (!chars(d, 1, here, wide, &text)) {
                *error = damaged();
                return false;
            }
            textLeft -= here;
            if (textLeft == 0) {
                (*cells)[pendingText].text = text;
                pendingText = None;
            }
        }
    }
    if (bad || depth > 0) {
        *error = damaged();
        return false;
    }
    return true;
}

QString errorText(int code)
{
    switch (code) {
    case 0x00: return QStringLiteral("#NULL!");
    case 0x07: return QStringLiteral("#DIV/0!");
    case 0x0F: return QStringLiteral("#VALUE!");
    case 0x17: return QStringLiteral("#REF!");
    case 0x1D: return QStringLiteral("#NAME?");
    case 0x24: return QStringLiteral("#NUM!");
    case 0x2A: return QStringLiteral("#N/A");
    case 0x2B: return QStringLiteral("#GETTING_DATA");
    default: return QString();
    }
}

} // namespace XlsRecords
