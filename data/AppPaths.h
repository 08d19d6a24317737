#pragma once
#include <QString>

// Where the program keeps its files: Config.ini, db/, report/, GridStorage/, Export/, Back/, Record/.
// The base folder is $NVKD_HOME when set, else the executable's folder when writable,
// else the per-user data folder.
class AppPaths
{
public:
    static QString baseDir();
    static QString configFile();             // <base>/Config.ini
    static QString subDir(const QString &name); // <base>/<name>, created on demand
    static void setBaseDirForTests(const QString &dir); // empty restores the normal rule
    // Creates the empty file Path readable and writable by its owner only; fails when it exists.
    static bool createPrivateFile(const QString &path, QString *error);
};
