#include "TestPrompt.h"

#include "BaseListCore.h"

#include <QDialog>

TestPrompter::TestPrompter()
    : m_outer(Prompt::install(this))
{
}

TestPrompter::~TestPrompter()
{
    Prompt::install(m_outer);
}

int TestPrompter::chooseRecord(QDialog *dialog, const QString &field, const QString &value)
{
    auto *list = qobject_cast<TBaseListCore *>(dialog);
    if (!list || value.isEmpty() || !list->locate(field, value)) {
        dialog->reject();
        return dialog->result();
    }
    list->act_SelectExecute();
    return list->result();
}

bool TestPrompter::message(Msg::Kind kind, const QString &text, QWidget *, Msg::IconStyle)
{
    texts << text;
    captions << (kind == Msg::Question ? Msg::CaptionQuestion : Msg::CaptionInfo);
    if (onMessage)
        onMessage(kind, text);
    if (kind == Msg::Question && !answers.isEmpty())
        return answers.takeFirst();
    return true;
}

bool TestPrompter::input(QWidget *parent, const QString &caption, const QString &label, QString *text)
{
    if (inputs.isEmpty() && m_outer)
        return m_outer->input(parent, caption, label, text);
    inputCaptions << caption;
    if (inputs.isEmpty())
        return false;
    const QString answer = inputs.takeFirst();
    if (answer.isNull())
        return false;
    *text = answer;
    return true;
}

QString TestPrompter::chooseFile(QWidget *parent, const FileChoice &choice)
{
    if (!onFile && files.isEmpty() && m_outer)
        return m_outer->chooseFile(parent, choice);
    fileChoices << choice;
    if (onFile)
        return onFile(choice);
    return files.isEmpty() ? QString() : files.takeFirst();
}

int TestPrompter::pick(QDialog *dialog)
{
    if (!onPick && m_outer)
        return m_outer->pick(dialog);
    if (!onPick)
        return QDialog::Rejected;
    dialog->show();
    return onPick(dialog);
}
