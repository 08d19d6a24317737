#include "GetDNSIP.h"

#include <QCoreApplication>
#include <QProcess>
#include <QRegularExpression>

const QString LookupFailedText = QStringLiteral("获取失败");

int RunAndCapture(const QString &Program, const QStringList &Args, QString &Output, int TimeoutMs)
{
    Output.clear();
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.setWorkingDirectory(QCoreApplication::applicationDirPath());
    p.start(Program, Args, QIODevice::ReadOnly);
    if (!p.waitForStarted(TimeoutMs))
        return -1;
    if (!p.waitForFinished(TimeoutMs)) {
        p.kill();
        p.waitForFinished(1000);
        Output = QString::fromLocal8Bit(p.readAll());
        return -1;
    }
    Output = QString::fromLocal8Bit(p.readAll());
    return p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
}

bool IsIPv4Address(const QString &S)
{
    QString rest = S;
    int parts = 0;
    while (!rest.isEmpty()) {
        const int dot = rest.indexOf(QLatin1Char('.'));
        const QString part = dot < 0 ? rest : rest.left(dot);
        rest = dot < 0 ? QString() : rest.mid(dot + 1);
        bool ok = false;
        const int n = part.toInt(&ok);
        // Digits only: "+1" or " 1" are not parts of an address.
        if (!ok || part.isEmpty() || n < 0 || n > 255 || !part.contains(QRegularExpression(QStringLiteral("^[0-9]+$"))))
            return false;
        ++parts;
    }
    return parts == 4;
}

QString ParseLookupOutput(const QString &Output, const QString &Key)
{
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = Output.split(breaks);
    const QString key = Key.toUpper();
    // From the last line naming the host back to the first: the first such line followed by an IPv4
    // address wins. A host may have IPv6 answers too; they are passed over, and whatever else the
    // tool prints is never handed on as the server to connect to.
    for (int i = lines.size() - 2; i >= 0; --i) {
        const QString line = lines[i].toUpper();
        if (!line.contains(key) || !line.contains(QLatin1Char(':')))
            continue;
        const QString next = lines[i + 1].trimmed();
        const int colon = next.indexOf(QLatin1Char(':'));
        const QString address = colon >= 0 ? next.mid(colon + 1).trimmed() : next;
        if (IsIPv4Address(address))
            return address;
    }
    return LookupFailedText;
}

namespace {
// A host or name server as the lookup takes it: no option-like leading '-', nothing but name characters.
bool isLookupName(const QString &s)
{
    static const QRegularExpression re(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.:-]{0,252}$"));
    return re.match(s).hasMatch();
}
}

QString ResolveHostIP(const QString &Host)
{
    const QString h = Host.trimmed();
    if (!h.contains(QLatin1Char('.')) || IsIPv4Address(h))
        return h;
    const int blank = h.indexOf(QLatin1Char(' '));
    const QString key = blank < 0 ? h : h.left(blank);
    const QString server = blank < 0 ? QString() : h.mid(blank + 1).trimmed();
    if (!isLookupName(key) || (!server.isEmpty() && !isLookupName(server)))
        return LookupFailedText;
    // Debian's nslookup takes -type=A (it rejects -qt=A and then asks for AAAA too).
    QStringList args{QStringLiteral("-type=A"), key};
    if (!server.isEmpty())
        args << server;
    QString output;
    RunAndCapture(QStringLiteral("nslookup"), args, output);
    return ParseLookupOutput(output, key);
}
