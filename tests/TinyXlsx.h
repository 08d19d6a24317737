#pragma once
// Writes the smallest .xlsx that a workbook reader must accept, so the tests need no data files.
#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>
#include <minizip/zip.h>

namespace TinyXlsx {

using Parts = QList<QPair<QString, QByteArray>>;

// Method Z_DEFLATED or 0 (stored: the parts' bytes stand in the file as they are).
inline bool writeZip(const QString &path, const Parts &parts, int method = Z_DEFLATED)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    for (const auto &p : parts) {
        zip_fileinfo info{};
        ok = ok && zipOpenNewFileInZip(zf, p.first.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr,
                                       method, method ? Z_DEFAULT_COMPRESSION : 0) == ZIP_OK;
        ok = ok && zipWriteInFileInZip(zf, p.second.constData(), unsigned(p.second.size())) == ZIP_OK;
        ok = ok && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

// A part made of a head, a body repeated count times and a tail: a large part written without
// being held whole, for workbooks that are hostile by their size.
struct Repeated
{
    QString name;
    QByteArray head, body;
    qint64 count = 0;
    QByteArray tail;
};

inline bool writeZip(const QString &path, const Parts &parts, const QList<Repeated> &large)
{
    zipFile zf = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zf)
        return false;
    bool ok = true;
    const auto open = [&](const QString &name) {
        zip_fileinfo info{};
        return zipOpenNewFileInZip64(zf, name.toUtf8().constData(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                     1, 1) == ZIP_OK;
    };
    const auto put = [&](const QByteArray &b) { return zipWriteInFileInZip(zf, b.constData(), unsigned(b.size())) == ZIP_OK; };
    for (const auto &p : parts)
        ok = ok && open(p.first) && put(p.second) && zipCloseFileInZip(zf) == ZIP_OK;
    for (const Repeated &r : large) {
        ok = ok && open(r.name) && put(r.head);
        // Bodies gathered into pieces of about a megabyte.
        const qint64 perPiece = qMax<qint64>(1, (1 << 20) / qMax<qsizetype>(1, r.body.size()));
        const QByteArray piece = r.body.repeated(int(perPiece));
        qint64 left = r.count;
        for (; ok && left >= perPiece; left -= perPiece)
            ok = put(piece);
        ok = ok && put(r.body.repeated(int(left))) && put(r.tail) && zipCloseFileInZip(zf) == ZIP_OK;
    }
    return zipClose(zf, nullptr) == ZIP_OK && ok;
}

inline QByteArray escape(const QString &s)
{
    return s.toHtmlEscaped().toUtf8();
}

// A sheet is a list of rows; each row a list of cells. A cell "=n:12.5" is written as a number,
// "=b:1" as a boolean, anything else as an inline text; an empty cell is left out.
using Sheet = QList<QStringList>;

inline QByteArray sheetXml(const Sheet &rows)
{
    QByteArray x = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                   "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    for (int r = 0; r < rows.size(); ++r) {
        x += "<row r=\"" + QByteArray::number(r + 1) + "\">";
        for (int c = 0; c < rows[r].size(); ++c) {
            const QString v = rows[r][c];
            if (v.isEmpty())
                continue;
            QByteArray ref;
            int n = c + 1;
            while (n > 0) {
                ref.prepend(char('A' + (n - 1) % 26));
                n = (n - 1) / 26;
            }
            ref += QByteArray::number(r + 1);
            if (v.startsWith(QLatin1String("=n:")))
                x += "<c r=\"" + ref + "\"><v>" + escape(v.mid(3)) + "</v></c>";
            else if (v.startsWith(QLatin1String("=b:")))
                x += "<c r=\"" + ref + "\" t=\"b\"><v>" + escape(v.mid(3)) + "</v></c>";
            else if (v.startsWith(QLatin1String("=s:"))) // index into the shared strings
                x += "<c r=\"" + ref + "\" t=\"s\"><v>" + escape(v.mid(3)) + "</v></c>";
            else
                x += "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t>" + escape(v) + "</t></is></c>";
        }
        x += "</row>";
    }
    return x + "</sheetData></worksheet>";
}

// The workbook and relationship parts of a workbook whose one sheet "S" is xl/worksheets/sheet1.xml.
inline Parts frame()
{
    return {{QStringLiteral("xl/workbook.xml"),
             "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>"
             "<sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
            {QStringLiteral("xl/_rels/workbook.xml.rels"),
             "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
             "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"}};
}

inline bool write(const QString &path, const QList<QPair<QString, Sheet>> &sheets,
                  const QStringList &shared = {})
{
    QByteArray wb = "<?xml version=\"1.0\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                    "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets>";
    QByteArray rels = "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">";
    Parts parts;
    for (int i = 0; i < sheets.size(); ++i) {
        const QByteArray n = QByteArray::number(i + 1);
        wb += "<sheet name=\"" + escape(sheets[i].first) + "\" sheetId=\"" + n + "\" r:id=\"rId" + n + "\"/>";
        rels += "<Relationship Id=\"rId" + n + "\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" "
                "Target=\"worksheets/sheet" + n + ".xml\"/>";
        parts.append({QStringLiteral("xl/worksheets/sheet%1.xml").arg(i + 1), sheetXml(sheets[i].second)});
    }
    wb += "</sheets></workbook>";
    rels += "</Relationships>";
    parts.prepend({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    parts.prepend({QStringLiteral("xl/workbook.xml"), wb});
    if (!shared.isEmpty()) {
        QByteArray sst = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        for (const QString &s : shared)
            sst += "<si><t>" + escape(s) + "</t></si>";
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sst + "</sst>"});
    }
    return writeZip(path, parts);
}

} // namespace TinyXlsx
