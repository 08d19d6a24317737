/*
 * Keeps a process-wide stack of live prompters and installs the newest as the program's prompter.
 * Input, file and window requests it cannot answer pass down to the prompter made before it.
 */
#include "TestPrompt.h"

#include "BaseListCore.h"

#include <QDialog>

namespace {
QList<TestPrompter *> &stack()
{
    static QList<TestPrompter *> s;
    return s;
}
}

TestPrompter::TestPrompter()
{
    stack().append(this);
    Prompt::install(this);
}

TestPrompter::~TestPrompter()
{
    stack().removeOne(this);
    // Removal is by identity, so prompters may end in any order; the newest one left, or none, is
    // installed again.
    Prompt::install(stack().isEmpty() ? nullptr : stack().last());
}

TestPrompter *TestPrompter::outer() const
{
    const qsizetype at = stack().indexOf(const_cast<TestPrompter *>(this));
    // Index 0 is the oldest prompter, so it has no outer one.
    return at > 0 ? stack().at(at - 1) : nullptr;
}

int TestPrompter::chooseRecord(QDialog *dialog, const QString &field, const QString &value)
{
    auto *list = qobject_cast<TBaseListCore *>(dialog);
    // When the dialog is not a list, the value is empty or no record matches, the dialog is
    // rejected.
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
    // Forwarding before the caption is recorded means only the prompter that answers records it.
    if (inputs.isEmpty() && outer())
        return outer()->input(parent, caption, label, text);
    inputCaptions << caption;
    if (inputs.isEmpty())
        return false;
    const QString answer = inputs.takeFirst();
    // A null entry counts as a cancel, but an empty non-null string is a real answer.
    if (answer.isNull())
        return false;
    *text = answer;
    return true;
}

QString TestPrompter::chooseFile(QWidget *parent, const FileChoice &choice)
{
    // A set onFile keeps the request here even with an empty queue.
    if (!onFile && files.isEmpty() && outer())
        return outer()->chooseFile(parent, choice);
    fileChoices << choice;
    if (onFile)
        return onFile(choice);
    return files.isEmpty() ? QString() : files.takeFirst();
}

int TestPrompter::pick(QDialog *dialog)
{
    if (!onPick && outer())
        return outer()->pick(dialog);
    if (!onPick)
        return QDialog::Rejected;
    // Showing without exec lets onPick act on the window and return its result.
    dialog->show();
    return onPick(dialog);
}
