#pragma once
#include "DM.h"

#include <QString>

class IniFile;

// Section [Connect] of Config.ini: how to reach the database.
struct ConnectConfig
{
    QString ServerName; // host or IPv4 address, optionally a blank and the name server to ask
    QString DBPort;     // "1433" stands for the engine's standard port
    QString UserName;
    QString Password;   // plain; stored scrambled by EncryptStr under PWD
    QString DBAlias;
    QString Driver;     // "sqlite" (default) or "postgresql"

    static const QString Section;        // "Connect"
    static const QString DefaultPassword; // the plain default behind the default PWD

    static ConnectConfig load(const IniFile &ini);
    void store(IniFile &ini) const;       // the caller saves the file

    DbDriver driver() const { return SqlDialect::driverFromName(Driver); }
    // Parameters for the data module; host is the resolved server name.
    ConnectParams params(const QString &host) const;
};
