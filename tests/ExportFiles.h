#pragma once
// Workbooks on disk as the export tests look at them: read back through the program's own reader,
// and targets that cannot be written with the old bytes they must keep.
#include "Workbook.h"

#include <QByteArray>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QStringList>

namespace ExportFiles {

// A sheet read back: texts and types of rows 1..rows, columns 1..columns.
struct ReadBack
{
    QList<QStringList> texts;
    QList<QList<int>> types;
    QString error;
};

inline ReadBack readBack(const QString &path, int rows, int columns)
{
    ReadBack out;
    Workbook wb;
    if (!wb.open(path, &out.error) || !wb.selectSheet(1, &out.error))
        return out;
    for (int r = 1; r <= rows; ++r) {
        QStringList t;
        QList<int> k;
        for (int c = 1; c <= columns; ++c) {
            t << wb.cell(r, c);
            k << wb.cellType(r, c);
        }
        out.texts << t;
        out.types << k;
    }
    return out;
}

// The text a date cell reads as.
inline QString dateCell(const QDate &d)
{
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

inline QByteArray content(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

inline QStringList entries(const QString &dir)
{
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A target that cannot be written, in dir: "readonly" an old file marked read-only, "folder" a
// folder of the target's name holding the old bytes, "missing" a file in a folder that is not there.
inline const QByteArray OldBytes("the old workbook");

inline bool makeTarget(const QString &dir, const QString &kind, QString *target)
{
    *target = QDir(dir).filePath(QStringLiteral("old.xlsx"));
    if (kind == QLatin1String("folder"))
        return QDir().mkpath(*target) && writeFile(*target + QStringLiteral("/inside"), OldBytes);
    if (kind == QLatin1String("missing")) {
        *target = QDir(dir).filePath(QStringLiteral("gone/old.xlsx"));
        return true;
    }
    if (kind == QLatin1String("underfile")) { // a plain file where the folder should be
        *target = QDir(dir).filePath(QStringLiteral("plain/old.xlsx"));
        return writeFile(QDir(dir).filePath(QStringLiteral("plain")), OldBytes);
    }
    if (kind == QLatin1String("toolong")) { // 260 bytes, past the 255 a file name may have
        *target = QDir(dir).filePath(QString(85, QChar(0x957F)) + QStringLiteral(".xlsx"));
        return true;
    }
    if (!writeFile(*target, OldBytes))
        return false;
    return kind != QLatin1String("readonly")
           || QFile::setPermissions(*target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
}

// The old file, or the folder's content, as it was.
inline bool oldKept(const QString &target, const QString &kind)
{
    if (kind == QLatin1String("folder"))
        return content(target + QStringLiteral("/inside")) == OldBytes;
    if (kind == QLatin1String("underfile"))
        return content(QFileInfo(target).absolutePath()) == OldBytes;
    return kind == QLatin1String("missing") || kind == QLatin1String("toolong") || content(target) == OldBytes;
}

inline constexpr int T = Workbook::Text, N = Workbook::Number, D = Workbook::Date, B = Workbook::Boolean,
                     E = Workbook::Empty;

} // namespace ExportFiles
