#include "Msg.h"

#include <QApplication>
#include <QMessageBox>

const QString Msg::CaptionInfo = QStringLiteral("提示");
const QString Msg::CaptionQuestion = QStringLiteral("确认");

namespace {
Msg::Hook &hook()
{
    static Msg::Hook h;
    return h;
}

// Messages keep the carriage returns the program puts between a fixed text and an error text;
// the box shows them as line breaks.
QString forDisplay(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

QWidget *ownerOf(QWidget *parent)
{
    if (parent)
        return parent;
    return QApplication::activeWindow();
}
}

void Msg::info(const QString &text, QWidget *parent)
{
    if (hook()) {
        hook()(Notice, CaptionInfo, text);
        return;
    }
    QMessageBox box(QMessageBox::Information, CaptionInfo, forDisplay(text), QMessageBox::Ok, ownerOf(parent));
    box.exec();
}

bool Msg::ask(const QString &text, QWidget *parent, IconStyle icon)
{
    if (hook())
        return hook()(Question, CaptionQuestion, text);
    QMessageBox box(icon == WithIcon ? QMessageBox::Question : QMessageBox::NoIcon, CaptionQuestion, forDisplay(text),
                    QMessageBox::Yes | QMessageBox::No, ownerOf(parent));
    box.setDefaultButton(QMessageBox::Yes);
    return box.exec() == QMessageBox::Yes;
}

void Msg::setHook(Hook h)
{
    hook() = std::move(h);
}

bool Msg::hasHook()
{
    return bool(hook());
}
