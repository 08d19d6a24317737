#pragma once
#include <QString>
#include <memory>

class QMessageBox;
class QWidget;

// The one place where the program talks to the operator in a message box.
// Notices carry the caption "提示" and the information icon; questions the caption "确认" with
// Yes and No. The boxes go through the prompter (Prompt.h), where tests answer them.
class Msg
{
public:
    enum Kind { Notice, Question };

    static void info(const QString &text, QWidget *parent = nullptr);
    enum IconStyle { WithIcon, NoIcon };
    static bool ask(const QString &text, QWidget *parent = nullptr, IconStyle icon = WithIcon);

    // The box that info and ask show: over its owner (the given window, else the active one) and
    // wide enough that a window manager's title bar shows the whole caption.
    static std::unique_ptr<QMessageBox> makeBox(Kind kind, const QString &text, QWidget *parent,
                                                IconStyle icon = WithIcon);
    static const int MinimumBoxWidth = 280;

    static const QString CaptionInfo;     // "提示"
    static const QString CaptionQuestion; // "确认"
};
