/*
 * Reads an INI file into memory as lines and edits them in place, so comments, blank lines and
 * order survive a rewrite. Lookups go through findSection, sectionEnd and findKey, which rescan
 * m_lines on every call. Writes change only m_lines, and nothing reaches the disk until save
 * writes every line atomically with owner-only permissions. The static read and write do one key
 * on a fresh load of the file.
 */
#include "IniFile.h"

#include <QFile>
#include <QFileInfo>
#include <QDir>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

// A file that cannot be opened leaves no lines but keeps m_path, so save creates it.
IniFile::IniFile(const QString &path)
    : m_path(path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray bytes = f.readAll();
    QStringDecoder utf8(QStringDecoder::Utf8);
    QString text = utf8(bytes);
    if (utf8.hasError()) {
        // A file written by an older installation may hold GBK text.
        QStringDecoder gbk("GBK");
        if (gbk.isValid())
            text = gbk(bytes);
    }
    // The BOM is dropped, and CR LF or a lone CR become LF so lines split alike whatever wrote the
    // file.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_lines = text.split(QLatin1Char('\n'));
    // A final line break would otherwise leave an empty last line that save writes back as an
    // extra blank line.
    if (!m_lines.isEmpty() && m_lines.last().isEmpty())
        m_lines.removeLast();
}

// Blank lines, comments (;), headers and lines with nothing before the first = are not keys; the
// key is the text before the first =, trimmed.
QString IniFile::lineKey(const QString &line, bool *isKey)
{
    const QString t = line.trimmed();
    *isKey = false;
    if (t.isEmpty() || t.startsWith(QLatin1Char(';')) || t.startsWith(QLatin1Char('[')))
        return QString();
    const int eq = t.indexOf(QLatin1Char('='));
    if (eq <= 0)
        return QString();
    *isKey = true;
    return t.left(eq).trimmed();
}

static bool isHeader(const QString &line, QString *name)
{
    const QString t = line.trimmed();
    if (t.startsWith(QLatin1Char('[')) && t.endsWith(QLatin1Char(']'))) {
        *name = t.mid(1, t.size() - 2).trimmed();
        return true;
    }
    return false;
}

// Section and key lookups are case-blind and take the first match, so a duplicate further down is
// never read or written.
int IniFile::findSection(const QString &section) const
{
    QString name;
    for (int i = 0; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i], &name) && name.compare(section, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

int IniFile::sectionEnd(int header) const
{
    QString name;
    for (int i = header + 1; i < m_lines.size(); ++i)
        if (isHeader(m_lines[i], &name))
            return i;
    return m_lines.size();
}

int IniFile::findKey(int header, const QString &key) const
{
    const int end = sectionEnd(header);
    for (int i = header + 1; i < end; ++i) {
        bool isKey = false;
        const QString k = lineKey(m_lines[i], &isKey);
        if (isKey && k.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString IniFile::readString(const QString &section, const QString &key, const QString &def) const
{
    const int h = findSection(section);
    if (h < 0)
        return def;
    const int k = findKey(h, key);
    if (k < 0)
        return def;
    const QString &line = m_lines[k];
    // The value is everything after the first =, trimmed: a=b=c gives b=c.
    return line.mid(line.indexOf(QLatin1Char('=')) + 1).trimmed();
}

int IniFile::readInteger(const QString &section, const QString &key, int def) const
{
    bool ok = false;
    // A missing key or a value that is not a whole number gives def.
    const int v = readString(section, key).toInt(&ok);
    return ok ? v : def;
}

bool IniFile::hasKey(const QString &section, const QString &key) const
{
    const int h = findSection(section);
    return h >= 0 && findKey(h, key) >= 0;
}

bool IniFile::hasSection(const QString &section) const
{
    return findSection(section) >= 0;
}

QStringList IniFile::sections() const
{
    QStringList out;
    QString name;
    for (const QString &line : m_lines)
        if (isHeader(line, &name))
            out << name;
    return out;
}

QStringList IniFile::keys(const QString &section) const
{
    QStringList out;
    const int h = findSection(section);
    if (h < 0)
        return out;
    const int end = sectionEnd(h);
    for (int i = h + 1; i < end; ++i) {
        bool isKey = false;
        const QString k = lineKey(m_lines[i], &isKey);
        if (isKey)
            out << k;
    }
    return out;
}

void IniFile::writeString(const QString &section, const QString &key, const QString &value)
{
    // A value is one line; line breaks would split it into keys of their own.
    QString v = value;
    v.replace(QLatin1Char('\r'), QLatin1Char(' ')).replace(QLatin1Char('\n'), QLatin1Char(' '));
    const QString line = key + QLatin1Char('=') + v;
    int h = findSection(section);
    if (h < 0) {
        // A new section goes at the end, after a blank separator unless the last line is already
        // blank.
        if (!m_lines.isEmpty() && !m_lines.last().trimmed().isEmpty())
            m_lines << QString();
        m_lines << QLatin1Char('[') + section + QLatin1Char(']') << line;
        return;
    }
    const int k = findKey(h, key);
    if (k >= 0) {
        // The whole line is replaced, with the key spelled as passed.
        m_lines[k] = line;
        return;
    }
    int at = sectionEnd(h);
    // A new key goes after the section's last nonblank line, so the blank lines before the next
    // header stay together.
    while (at - 1 > h && m_lines[at - 1].trimmed().isEmpty())
        --at;
    m_lines.insert(at, line);
}

void IniFile::writeInteger(const QString &section, const QString &key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::deleteKey(const QString &section, const QString &key)
{
    const int h = findSection(section);
    if (h < 0)
        return;
    const int k = findKey(h, key);
    // Only the first matching line is removed.
    if (k >= 0)
        m_lines.removeAt(k);
}

void IniFile::eraseSection(const QString &section)
{
    const int h = findSection(section);
    if (h < 0)
        return;
    const int end = sectionEnd(h);
    // Removes from the header through the line before the next header, comments and blank lines
    // included.
    for (int i = end - 1; i >= h; --i)
        m_lines.removeAt(i);
}

bool IniFile::save(QString *error)
{
    QDir().mkpath(QFileInfo(m_path).absolutePath());
    if (!QFileInfo::exists(m_path)) {
        // Create it owner-only first; the atomic save keeps the permissions of the file it replaces.
        QFile f(m_path);
        if (!f.open(QIODevice::WriteOnly)) {
            if (error)
                *error = f.errorString();
            return false;
        }
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        f.close();
    }
    QSaveFile out(m_path);
    if (!out.open(QIODevice::WriteOnly)) {
        if (error)
            *error = out.errorString();
        return false;
    }
    // Owner-only also when it replaces a file made readable by others: it may hold a password.
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    QByteArray bytes;
    for (const QString &line : std::as_const(m_lines))
        bytes += line.toUtf8() + "\r\n";
    // Lines go out as UTF-8 with CR LF, so a file read as GBK is saved as UTF-8; commit puts the
    // file in place only after a full write.
    if (out.write(bytes) != bytes.size() || !out.commit()) {
        if (error)
            *error = out.errorString();
        return false;
    }
    return true;
}

QString IniFile::read(const QString &path, const QString &section, const QString &key, const QString &def)
{
    return IniFile(path).readString(section, key, def);
}

// Loads the file afresh, changes one key and saves, so each call is a full read and write.
bool IniFile::write(const QString &path, const QString &section, const QString &key,
                    const QString &value, QString *error)
{
    IniFile ini(path);
    ini.writeString(section, key, value);
    return ini.save(error);
}
