#pragma once
#include <QString>
#include <QStringList>

// The program's INI files (Config.ini, grid layouts). Sections and keys match case-blind, values
// are kept exactly as written (',' ';' '\' and Chinese included), lines the program does not know
// are kept, and a save replaces the file atomically. New files are created readable by the owner only.
//
// Load once, read or change, save once: each group of reads or writes opens the file afresh.
class IniFile
{
public:
    explicit IniFile(const QString &path); // loads the file; a missing file is empty

    QString readString(const QString &section, const QString &key, const QString &def = QString()) const;
    int readInteger(const QString &section, const QString &key, int def) const;
    bool hasKey(const QString &section, const QString &key) const;
    bool hasSection(const QString &section) const;
    QStringList sections() const;
    QStringList keys(const QString &section) const;

    void writeString(const QString &section, const QString &key, const QString &value);
    void writeInteger(const QString &section, const QString &key, int value);
    void deleteKey(const QString &section, const QString &key);
    void eraseSection(const QString &section);

    bool save(QString *error = nullptr); // false when the file cannot be written
    const QString &path() const { return m_path; }

    // One key read or written on its own, file opened and released around it.
    static QString read(const QString &path, const QString &section, const QString &key,
                        const QString &def = QString());
    static bool write(const QString &path, const QString &section, const QString &key,
                      const QString &value, QString *error = nullptr);

private:
    int findSection(const QString &section) const;      // line index of the header, -1 if absent
    int sectionEnd(int header) const;                     // index of the next header or line count
    int findKey(int header, const QString &key) const;    // line index of the key, -1 if absent
    static QString lineKey(const QString &line, bool *isKey);

    QString m_path;
    QStringList m_lines;
};
