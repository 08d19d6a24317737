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

    // The scrambled form of PWD holds GBK text only: a password with a character GBK lacks
    // ("ß", "ï", emoji) cannot be stored.
    static bool passwordStorable(const QString &password);
    // Empty (the standard port) or a whole number from 1 to 65535; "1433" stands for the standard port.
    static bool portValid(const QString &port);

    DbDriver driver() const { return SqlDialect::driverFromName(Driver); }
    // Parameters for the data module; host is the resolved server name. A port that is not valid
    // gives -1, which the data module refuses.
    ConnectParams params(const QString &host) const;
};
