#pragma once
#include "Prompt.h"

#include <QList>
#include <QStringList>
#include <functional>

// Answers everything the program asks the operator, in place of the boxes and dialogs, for as
// long as it lives: records every message and answers questions from a queue (Yes when it is
// empty); answers text inputs and file choices from queues (a cancel when empty); hands modal
// windows to onPick (a cancel without it). Prompters stack: the newest one answers, passing the
// inputs, files and windows it has no answer for to the one made before it; when one goes (in
// any order) the newest one left answers again.
class TestPrompter : public TPrompter
{
public:
    TestPrompter();
    ~TestPrompter() override;
    TestPrompter(const TestPrompter &) = delete;
    TestPrompter &operator=(const TestPrompter &) = delete;

    // Messages
    QStringList texts;
    QStringList captions;
    QList<bool> answers;
    std::function<void(Msg::Kind kind, const QString &text)> onMessage; // runs as each message comes
    QString last() const { return texts.isEmpty() ? QString() : texts.last(); }
    void clear() { texts.clear(); captions.clear(); }

    // Text inputs: the answers in order, a null string for a cancel; the captions asked.
    QStringList inputs;
    QStringList inputCaptions;

    // File choices: onFile answers when set, else the files in order ("" for a cancel); the
    // dialogs asked for.
    std::function<QString(const FileChoice &choice)> onFile;
    QStringList files;
    QList<FileChoice> fileChoices;

    // Modal windows: the window, shown modally without blocking; returns its result.
    std::function<int(QDialog *dialog)> onPick;

    // A list window's pick: the record whose field holds value is chosen, else the list is
    // cancelled (also for an empty value). Returns the list's result.
    static int chooseRecord(QDialog *list, const QString &field, const QString &value);

    bool message(Msg::Kind kind, const QString &text, QWidget *parent, Msg::IconStyle icon) override;
    bool input(QWidget *parent, const QString &caption, const QString &label, QString *text) override;
    QString chooseFile(QWidget *parent, const FileChoice &choice) override;
    int pick(QDialog *dialog) override;

private:
    TestPrompter *outer() const;
};
