/*
 * Reads and writes the [Connect] section of the ini file, checks the password and port the
 * operator enters, and turns the section into the ConnectParams the data module opens with. Values
 * are trimmed on the way in and out, and the password is kept scrambled through EncryptStr and
 * DecryptStr.
 */
#include "ConnectConfig.h"

#include "Global.h"
#include "IniFile.h"

#include <QRegularExpression>
#include <QStringEncoder>

const QString ConnectConfig::Section = QStringLiteral("Connect");
const QString ConnectConfig::DefaultPassword = QStringLiteral("Nvkd@123");

ConnectConfig ConnectConfig::load(const IniFile &ini)
{
    ConnectConfig c;
    c.ServerName = ini.readString(Section, QStringLiteral("ServerName"), QStringLiteral("127.0.0.1")).trimmed();
    c.DBPort = ini.readString(Section, QStringLiteral("DBPort"), QStringLiteral("1433")).trimmed();
    c.UserName = ini.readString(Section, QStringLiteral("UserName"), QStringLiteral("sa")).trimmed();
    // A missing PWD falls back to the scrambled default, so decrypting it gives DefaultPassword.
    // The password is not trimmed when read, though store trims it before scrambling.
    c.Password = DecryptStr(ini.readString(Section, QStringLiteral("PWD"), EncryptStr(DefaultPassword)));
    c.DBAlias = ini.readString(Section, QStringLiteral("DBAlias"), QStringLiteral("NVKD")).trimmed();
    c.Driver = ini.readString(Section, QStringLiteral("Driver"), QStringLiteral("sqlite")).trimmed();
    return c;
}

void ConnectConfig::store(IniFile &ini) const
{
    ini.writeString(Section, QStringLiteral("ServerName"), ServerName.trimmed());
    ini.writeString(Section, QStringLiteral("UserName"), UserName.trimmed());
    ini.writeString(Section, QStringLiteral("PWD"), EncryptStr(Password.trimmed()));
    ini.writeString(Section, QStringLiteral("DBPort"), DBPort.trimmed());
    ini.writeString(Section, QStringLiteral("DBAlias"), DBAlias.trimmed());
    // Driver is written back through driverFromName and driverName, so the ini ends up holding the
    // normalised name of whatever driver the text mapped to.
    ini.writeString(Section, QStringLiteral("Driver"), SqlDialect::driverName(driver()));
}

bool ConnectConfig::passwordStorable(const QString &password)
{
    // If no GBK encoder is available, every password is refused.
    QStringEncoder enc("GBK");
    if (!enc.isValid())
        return false;
    const QByteArray bytes = enc(password.trimmed());
    return !enc.hasError();
}

bool ConnectConfig::portValid(const QString &port)
{
    const QString p = port.trimmed();
    if (p.isEmpty())
        return true;
    // The pattern and the range must both pass: "70000" matches the pattern but is over 65535, and
    // "0" is below 1.
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    return digits.match(p).hasMatch() && p.toInt() >= 1 && p.toInt() <= 65535;
}

ConnectParams ConnectConfig::params(const QString &host) const
{
    ConnectParams p;
    p.driver = driver();
    p.host = host.trimmed();
    const QString port = DBPort.trimmed();
    // An empty port or "1433" gives 0, and openConnection then leaves the driver's own port.
    // "5432" gives 5432, and "abc" gives -1, which openConnection refuses.
    p.port = (port.isEmpty() || port == QLatin1String("1433")) ? 0 : portValid(port) ? port.toInt() : -1;
    p.user = UserName.trimmed();
    p.password = Password;
    p.database = DBAlias.trimmed();
    return p;
}
