#include "Msg.h"

#include "Global.h"
#include "Prompt.h"

#include <QApplication>
#include <QGridLayout>
#include <QMessageBox>
#include <QSpacerItem>

const QString Msg::CaptionInfo = QStringLiteral("提示");
const QString Msg::CaptionQuestion = QStringLiteral("确认");

namespace {
// Messages keep the carriage returns the program puts between a fixed text and an error text;
// the box shows them as line breaks.
QString forDisplay(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// The data code's notices (a read failure, codes used up) are shown as the program's own.
[[maybe_unused]] const bool noticeHooked = (SetNoticeHook([](const QString &text) { Msg::info(text); }), true);

QWidget *ownerOf(QWidget *parent)
{
    if (parent)
        return parent;
    return QApplication::activeWindow();
}
}

std::unique_ptr<QMessageBox> Msg::makeBox(Kind kind, const QString &text, QWidget *parent, IconStyle icon)
{
    std::unique_ptr<QMessageBox> box;
    if (kind == Notice) {
        box = std::make_unique<QMessageBox>(QMessageBox::Information, CaptionInfo, forDisplay(text), QMessageBox::Ok,
                                            ownerOf(parent));
    } else {
        box = std::make_unique<QMessageBox>(icon == WithIcon ? QMessageBox::Question : QMessageBox::NoIcon,
                                            CaptionQuestion, forDisplay(text), QMessageBox::Yes | QMessageBox::No,
                                            ownerOf(parent));
        box->setDefaultButton(QMessageBox::Yes);
    }
    // A short text makes a box so narrow that the title bar has room for its buttons only and shows
    // "…" for the caption. QMessageBox sizes itself from its layout, so the width goes in there.
    if (auto *grid = qobject_cast<QGridLayout *>(box->layout()))
        grid->addItem(new QSpacerItem(MinimumBoxWidth, 0, QSizePolicy::Minimum, QSizePolicy::Fixed), grid->rowCount(), 0,
                      1, grid->columnCount());
    return box;
}

void Msg::info(const QString &text, QWidget *parent)
{
    Prompt::current().message(Notice, text, parent, WithIcon);
}

bool Msg::ask(const QString &text, QWidget *parent, IconStyle icon)
{
    return Prompt::current().message(Question, text, parent, icon);
}
