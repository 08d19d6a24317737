#pragma once
#include <QString>
#include <QStringList>

// Server name resolution: a dotted host name in [Connect] ServerName is looked up with the system's
// nslookup and the program connects to the address it answers.

// Runs Program with Args (no shell) and captures standard output and error together. Returns the exit
// code, or -1 when the program cannot be started or does not end within TimeoutMs.
int RunAndCapture(const QString &Program, const QStringList &Args, QString &Output, int TimeoutMs = 10000);

// Four dot-separated whole numbers 0..255; a dot at the very end starts no fifth part.
bool IsIPv4Address(const QString &S);

// The IPv4 address on the line after the last line naming Key that is followed by one (IPv6 answers
// are passed over); "获取失败" when the answer has none.
QString ParseLookupOutput(const QString &Output, const QString &Key);

// Host itself when it is an address or has no dot; else the address that "nslookup -type=A" answers,
// or "获取失败".
QString ResolveHostIP(const QString &Host);

extern const QString LookupFailedText; // "获取失败"
