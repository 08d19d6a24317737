#pragma once
#include <QByteArray>
#include <QString>
#include <QVariant>

// The workstation's cache of report templates: the folder "report" in the base folder, one file
// per template code ("<code>.rmf"), and the cached versions in Config.ini section "Report".
//
// A template code becomes a file name and an INI key, so only codes of letters, digits, '_' and
// '-' (1 to 30 of them) are stored or cached.
namespace ReportStore {

extern const QString Section;          // "Report"
extern const QString EmptyCodeText;    // "对不起,报表编码不能为空!"
extern const QString InvalidCodeText;  // a code that is not a valid template code
QString NotUploadedText(const QString &code); // "对不起,报表文件〔<code>.rmf〕未上传!"
QString BadVersionText(const QString &ver);   // a stored version that is no whole number

bool IsValidCode(const QString &code);

QString CacheFolder(); // created when missing
// The cache file of a trimmed code; empty when the code is not valid or the path would lie
// outside the cache folder.
QString CacheFile(const QString &code);

// A stored version read as a whole number; false for NULL, blanks, fractions and other text.
bool ParseVersion(const QVariant &ver, qint64 *version);
// The version cached under the code's key; 0 when the key is missing or unreadable.
qint64 CachedVersion(const QString &code);

// Puts a downloaded template in place: the bytes go to a temporary file that replaces the cache
// file only when complete, then the code's key gets the version. False with the file's or the
// INI file's error text; the key is never written when the file is not in place. A cache folder
// or cache file that is a symbolic link is refused: nothing is written through it.
bool StoreInCache(const QString &code, const QByteArray &bytes, qint64 version, QString *error);

// Reads a template file to upload: a regular file (no pipe, device or link), not empty, within
// the reader's size, that the report engine reads as a template. False with the message: the
// system's error text for a file that cannot be opened, else UploadRefusedText.
bool ReadUpload(const QString &path, QByteArray *bytes, QString *error);
// "对不起,报表文件〔<name>〕不能上传:" + line break + the reason.
QString UploadRefusedText(const QString &path, const QString &reason);

} // namespace ReportStore
