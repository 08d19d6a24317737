/*
 * Turns failures into reasons the operator reads in the program's language. ofErrno switches over
 * a fixed set of errno values and falls back to the number with the C library's own text. ofEngine
 * first looks the engine's error code up in a small table, then scans the Texts table for a piece
 * of the message. On a match it puts the reason, a carriage return and then the untouched
 * original. Neither function keeps state.
 */
#include "ErrorText.h"

#include <QString>

#include <cerrno>
#include <cstring>

namespace ErrorText {

// Values not listed fall to the default, which puts the number and strerror's text, decoded from
// the local 8-bit encoding, into a generic message; several values may share one reason, as EACCES
// and EPERM do.
QString ofErrno(int error)
{
    switch (error) {
    case ENOSPC:
        return QStringLiteral("磁盘空间不足");
    case EDQUOT:
        return QStringLiteral("磁盘配额已用完");
    case ENAMETOOLONG:
        return QStringLiteral("文件名过长");
    case EACCES:
    case EPERM:
        return QStringLiteral("没有权限");
    case ENOENT:
        return QStringLiteral("文件夹不存在");
    case EROFS:
        return QStringLiteral("文件系统是只读的");
    case EISDIR:
        return QStringLiteral("同名的文件夹已存在");
    case ENOTDIR:
        return QStringLiteral("路径中有一项不是文件夹");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("文件正被其他程序使用");
    case EIO:
        return QStringLiteral("读写磁盘出错");
    default:
        return QStringLiteral("系统错误%1: %2").arg(error).arg(QString::fromLocal8Bit(std::strerror(error)));
    }
}

namespace {
// One row of the text table: a text containing text is led by reason.
struct Known
{
    const char *text; // a piece of the engine's text, compared case-blind
    const char *reason;
};

// The engines' texts that an operator meets, most particular first.
const Known Texts[] = {
    // SQLite
    {"database is locked", "另一工作站正在写数据,请稍后再试"},
    {"database table is locked", "另一工作站正在写数据,请稍后再试"},
    {"database or disk is full", "磁盘空间不足"},
    {"disk I/O error", "读写磁盘出错"},
    {"unable to open database file", "无法打开数据库文件"},
    {"file is not a database", "文件不是数据库"},
    {"database disk image is malformed", "数据库文件已损坏"},
    {"attempt to write a readonly database", "数据库文件是只读的"},
    {"UNIQUE constraint failed", "数据重复"},
    // PostgreSQL
    {"duplicate key value violates unique constraint", "数据重复"},
    {"password authentication failed", "数据库用户名或密码错误"},
    {"Connection refused", "无法连接数据库服务器"},
    {"could not connect to server", "无法连接数据库服务器"},
    {"could not translate host name", "无法连接数据库服务器"},
    {"timeout expired", "连接数据库服务器超时"},
    {"server closed the connection unexpectedly", "与数据库服务器的连接已断开"},
    {"terminating connection", "与数据库服务器的连接已断开"},
    {"no connection to the server", "与数据库服务器的连接已断开"},
    {"deadlock detected", "与其他工作站同时写同一数据,请再试一次"},
    {"could not serialize access", "与其他工作站同时写同一数据,请再试一次"},
    {"No space left on device", "数据库服务器磁盘空间不足"},
    {"could not extend file", "数据库服务器磁盘空间不足"},
    {"permission denied", "没有权限"},
    {"out of memory", "内存不足"},
    {"invalid input syntax", "数据与本软件的数据表不符"},
    {"value too long", "数据与本软件的数据表不符"},
    {"out of range", "数据与本软件的数据表不符"},
    // pg_restore and pg_dump
    {"does not appear to be a valid archive", "文件不是本软件的数据库备份"},
    {"input file is too short", "文件不完整"},
    {"unexpected end of file", "文件不完整"},
    {"could not find block ID", "文件不完整"},
    {"could not read from input file: end of file", "文件不完整"},
    {"could not read input file", "无法读取文件"},
    {"could not open input file", "无法打开文件"},
    {"unsupported version", "备份文件的版本太新,不能恢复"},
    {"server version mismatch", "数据库服务器的版本比备份工具新"},
};
}

QString ofEngine(const QString &text, const QString &code)
{
    static const struct
    {
        const char *code;
        const char *reason;
    } Codes[] = {
        {"22001", "文本太长,超出了字段能存的长度"}, {"54000", "文本太长,超出了字段能存的长度"}, // the column, its index
        {"22P02", "不是有效的数字"},               {"22003", "数字超出字段的范围"},
        {"23505", "数据重复"},                     {"2067", "数据重复"},  {"1555", "数据重复"},
    };
    // An exact code match wins over any text match; an empty code skips this table, so a call
    // without a code goes straight to the texts.
    for (const auto &c : Codes)
        if (!code.isEmpty() && code == QLatin1String(c.code))
            return QString::fromUtf8(c.reason) + QStringLiteral("\r") + text;
    // A case-blind substring search in table order, so the first row found in the text decides;
    // this is why the more particular texts stand above the general ones.
    for (const Known &k : Texts)
        if (text.contains(QLatin1String(k.text), Qt::CaseInsensitive))
            return QString::fromUtf8(k.reason) + QStringLiteral("\r") + text;
    return text;
}

}
