#pragma once
#include <QString>

// What went wrong, as the operator is told it: a system error number or a known text of the
// database engines and their tools becomes a reason in the program's language. Every window and
// routine that reports a failed file or database operation takes its reason from here.
namespace ErrorText {

// SQLite's write lock held by another workstation for longer than the wait allows.
inline const QString OtherWorkstationWritingText = QStringLiteral("另一工作站正在写数据,请稍后再试");

// The reasons a user meets in the program's language; any other as the system words it.
QString ofErrno(int error);

// An engine's or a client tool's own text. A known one is led by its reason in the program's
// language, the original following on a line of its own; any other is given as it is. The
// engine's error code (PostgreSQL's SQLSTATE, SQLite's extended code), when given, tells the
// reason before the text does: a text too long for its column, not a number, a number out of
// range, a value already there.
QString ofEngine(const QString &text, const QString &code = QString());

}
