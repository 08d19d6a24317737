/*
 * Works out the folder that holds the program's files. The order is a test override, then
 * NVKD_HOME, then the executable's folder when it is writable, then the per-user data location.
 * baseDir creates the folder on every call, and configFile and subDir build on it.
 */
#include "AppPaths.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {
// Empty until setBaseDirForTests sets it; an empty value means there is no override.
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
