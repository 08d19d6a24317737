#include "ReportStore.h"

#include "AppPaths.h"
#include "IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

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
    const QString folder = QDir::cleanPath(QFileInfo(CacheFolder()).absoluteFilePath());
    const QString file = QDir::cleanPath(folder + QLatin1Char('/') + code + QStringLiteral(".rmf"));
    // The code's pattern already keeps it inside; the check holds whatever the pattern becomes.
    if (QFileInfo(file).absolutePath() != folder)
        return QString();
    return file;
}

bool ReportStore::ParseVersion(const QVariant &ver, qint64 *version)
{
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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit()) {
        *error = file.errorString();
        return false;
    }
    return IniFile::write(AppPaths::configFile(), Section, code, QString::number(version), error);
}
