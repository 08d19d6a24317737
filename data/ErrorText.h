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
// language, the original following on a line of its own; any other is given as it is.
QString ofEngine(const QString &text);

}
