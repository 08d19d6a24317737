#pragma once
#include <QDate>
#include <QString>
#include <QVariant>
#include <QVector>

// One sales bill as plain values: its tRKMaster header and its tRKDetail lines, as the store
// reads and writes them and the checks of a save see them.
struct BillHeader
{
    qint64 autoid = -1; // -1 while the bill is not stored
    QString BillNo;
    QDate dtDate;       // null when none is set
    QString OptName;
    QString Handler;
    QString CusName;
    QString ConName;
    QString Phone;
    QString Address;
    QString fkfs;
    QString InvoiceNo;
    QVariant zje;       // money: NULL when none is set
    QVariant yhe;
    QVariant fkje;
    QString memo;
    qint64 UpdateTime = 0; // the header's version; every update raises it
    QVariant PrintNum;     // shown to the reports, never written
};

struct BillLine
{
    qint64 autoid = -1; // as read; every save writes the lines anew
    QString spcode;
    QString spname;
    QString spxh;
    QString sppp;
    QString spdw;
    QVariant sl; // quantity, price and amount: NULL when empty
    QVariant dj;
    QVariant je;
    QString memo;
};

struct Bill
{
    BillHeader header;
    QVector<BillLine> lines;
};
