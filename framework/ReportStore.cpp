/*
 * Keeps the workstation's report template cache and checks files offered for upload. A code is
 * checked against a pattern before it becomes a file name or an INI key, and CacheFile builds a
 * path only for a valid code. StoreInCache writes into a temporary file in the cache folder, syncs
 * it and renames it over the cache file, then records the version in Config.ini. CachedVersion
 * reads that version back through ParseVersion. ReadUpload opens a file without following links,
 * accepts only a regular file, and returns its bytes only after the template reader accepts them.
 */
#include "ReportStore.h"

#include "AppPaths.h"
#include "ErrorText.h"
#include "IniFile.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemError(int code)
{
    return ErrorText::ofErrno(code);
}
}

const QString ReportStore::Section = QStringLiteral("Report");
const QString ReportStore::EmptyCodeText = QStringLiteral("对不起,报表编码不能为空!");
const QString ReportStore::InvalidCodeText =
    QStringLiteral("对不起,报表编码只能由字母、数字、下划线和减号组成,最多30位!");

QString ReportStore::NotUploadedText(const QString &code)
{
    return QStringLiteral("对不起,报表文件〔") + code + QStringLiteral(".rmf〕未上传!");
}

QString ReportStore::BadVersionText(const QString &ver)
{
    return QStringLiteral("对不起,报表版本号\"%1\"不是有效的整数!").arg(ver);
}

bool ReportStore::IsValidCode(const QString &code)
{
    // \A and \z anchor the whole string, so a trailing line break fails too; "rpt-01" matches,
    // while "rpt 01" and the empty string do not.
    static const QRegularExpression pattern(QStringLiteral("\\A[A-Za-z0-9_-]{1,30}\\z"));
    return pattern.match(code).hasMatch();
}

QString ReportStore::CacheFolder()
{
    return AppPaths::subDir(QStringLiteral("report"));
}

QString ReportStore::CacheFile(const QString &code)
{
    if (!IsValidCode(code))
        return QString();
    // The folder is made absolute and cleaned so that the comparison with the file's parent path
    // below compares paths written the same way.
    const QString folder = QDir::cleanPath(QFileInfo(CacheFolder()).absoluteFilePath());
    const QString file = QDir::cleanPath(folder + QLatin1Char('/') + code + QStringLiteral(".rmf"));
    // The code's pattern already keeps it inside; the check holds whatever the pattern becomes.
    if (QFileInfo(file).absolutePath() != folder)
        return QString();
    return file;
}

bool ReportStore::ParseVersion(const QVariant &ver, qint64 *version)
{
    // On NULL or on failed conversion *version is left untouched, so a caller can preset a
    // fallback; " 12 " gives 12, while "1.5" and "" give false.
    if (ver.isNull())
        return false;
    bool ok = false;
    const qint64 v = ver.toString().trimmed().toLongLong(&ok);
    if (ok)
        *version = v;
    return ok;
}

qint64 ReportStore::CachedVersion(const QString &code)
{
    qint64 v = 0;
    return ParseVersion(IniFile::read(AppPaths::configFile(), Section, code), &v) ? v : 0;
}

bool ReportStore::StoreInCache(const QString &code, const QByteArray &bytes, qint64 version, QString *error)
{
    const QString path = CacheFile(code);
    if (path.isEmpty()) {
        *error = InvalidCodeText;
        return false;
    }
    // A link in place of the folder or the file could point anywhere: nothing goes through it.
    const QString folder = QFileInfo(path).absolutePath();
    if (QFileInfo(folder).isSymLink()) {
        *error = QStringLiteral("对不起,报表缓存文件夹〔%1〕是符号链接,不能写入!").arg(QDir::toNativeSeparators(folder));
        return false;
    }
    if (QFileInfo(path).isSymLink()) {
        *error = QStringLiteral("对不起,报表缓存文件〔%1〕是符号链接,不能写入!").arg(QFileInfo(path).fileName());
        return false;
    }
    // The temporary file sits in the cache folder itself, so the rename stays on one file system;
    // the dot and the XXXXXX pattern give a hidden, unique name.
    QTemporaryFile file(folder + QStringLiteral("/.") + code + QStringLiteral(".XXXXXX"));
    // errno is cleared so that a failure QFile reports without a system error falls back to
    // errorString rather than a stale errno.
    errno = 0;
    if (!file.open() || file.write(bytes) != bytes.size() || !file.flush()) {
        *error = errno ? systemError(errno) : file.errorString();
        return false;
    }
    // The bytes reach the disk before the rename makes them visible under the cache name.
    if (::fsync(file.handle()) != 0) {
        *error = systemError(errno);
        return false;
    }
    // The rename replaces whatever entry has the name, a link put there meanwhile included, and
    // never writes through it.
    if (std::rename(QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData()) != 0) {
        *error = systemError(errno);
        return false;
    }
    // After the rename the temporary name no longer exists, so the destructor must not try to
    // remove it.
    file.setAutoRemove(false);
    // The key is written only once the file is in place; if this write fails, the new file stays
    // while the key keeps its old version.
    return IniFile::write(AppPaths::configFile(), Section, code, QString::number(version), error);
}

QString ReportStore::UploadRefusedText(const QString &path, const QString &reason)
{
    return QStringLiteral("对不起,报表文件〔%1〕不能上传:\n%2").arg(QFileInfo(path).fileName(), reason);
}

bool ReportStore::ReadUpload(const QString &path, QByteArray *bytes, QString *error)
{
    // Opened without following a link and without waiting for a pipe's writer; what it is decides
    // the rest.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        const int code = errno;
        *error = code == ELOOP ? UploadRefusedText(path, QStringLiteral("不是普通文件(是符号链接)")) : systemError(code);
        return false;
    }
    QFile file;
    // With AutoCloseHandle the QFile owns fd from here, so later returns close it through the
    // QFile; only a failed open needs the manual close.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        *error = file.errorString();
        return false;
    }
    struct stat st;
    // fstat on the open descriptor checks the very file being read, not a path that could change
    // in between.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        *error = UploadRefusedText(path, QStringLiteral("不是普通文件(管道、设备和文件夹不能上传)"));
        return false;
    }
    // One byte past the reader's cap, so that the reader names a file too large as such.
    const QByteArray data = file.read(ReportModel::MaxFileSize + 1);
    if (file.error() != QFileDevice::NoError) {
        *error = file.errorString();
        return false;
    }
    ReportModel::Template t;
    QString why;
    // Only the reader's verdict matters here; the parsed template is discarded.
    if (!ReportModel::fromXml(data, &t, &why)) {
        *error = UploadRefusedText(path, why);
        return false;
    }
    *bytes = data;
    return true;
}
