/*
 * Works out the program's base folder and the paths under it, creating folders as it goes, and
 * makes owner-only files. Every path call recomputes the base folder from the test override, the
 * environment and the executable's folder, so only the override is kept between calls.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace {
QString &overrideDir()
{
    static QString dir;
    return dir;
}
}

QString AppPaths::baseDir()
{
    if (!overrideDir().isEmpty())
        return overrideDir();
    // A value of only spaces counts as unset.
    const QString env = qEnvironmentVariable("NVKD_HOME").trimmed();
    QString dir;
    if (!env.isEmpty()) {
        dir = env;
    } else {
        const QString exe = QCoreApplication::applicationDirPath();
        if (!exe.isEmpty() && QFileInfo(exe).isWritable())
            dir = exe;
        else
            dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    }
    // A failed mkpath is not reported; the path comes back anyway.
    QDir().mkpath(dir);
    return QDir(dir).absolutePath();
}

QString AppPaths::configFile()
{
    return QDir(baseDir()).filePath(QStringLiteral("Config.ini"));
}

QString AppPaths::subDir(const QString &name)
{
    const QString dir = QDir(baseDir()).filePath(name);
    QDir().mkpath(dir);
    return dir;
}

void AppPaths::setBaseDirForTests(const QString &dir)
{
    overrideDir() = dir;
}

bool AppPaths::createPrivateFile(const QString &path, QString *error)
{
    // O_EXCL makes this fail on any existing path, a symlink included; the umask can only narrow
    // 0600.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0) {
        if (error)
            *error = QStringLiteral("无法建立文件 %1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
        return false;
    }
    ::close(fd);
    return true;
}
