#pragma once
#include "Msg.h"

#include <QString>

class QDialog;
class QWidget;

// A file the operator chooses in a file dialog: to open (an existing file) or to save (any name,
// no overwrite question: the commands ask their own).
struct FileChoice
{
    bool Save = false;
    QString DialogName; // the dialog's object name
    QString Caption;
    QString Folder;     // where the dialog starts; "" for the current folder
    QString FileName;   // the name proposed for a save
    QString Suffix;     // added to a name typed without one
    QString Filter;     // the dialog's name filter
};

// Everything the program asks the operator in a modal box or dialog: a notice or a question, a
// line of text, a file, a choice made in a modal window. The real prompter shows the boxes and
// dialogs; tests install one that answers from queues, so no test ever blocks on a modal loop.
class TPrompter
{
public:
    virtual ~TPrompter() = default;
    // A notice (the answer is ignored) or a question with Yes and No (true = Yes).
    virtual bool message(Msg::Kind kind, const QString &text, QWidget *parent, Msg::IconStyle icon) = 0;
    // A line of text; false when cancelled.
    virtual bool input(QWidget *parent, const QString &caption, const QString &label, QString *text) = 0;
    // The chosen file; "" when cancelled.
    virtual QString chooseFile(QWidget *parent, const FileChoice &choice) = 0;
    // Runs a prepared window modally (a list picker, the report chooser, an import window) and
    // returns its result (QDialog::Accepted for a confirmed choice).
    virtual int pick(QDialog *dialog) = 0;
};

class Prompt
{
public:
    // The installed prompter, else the one that shows the real boxes and dialogs.
    static TPrompter &current();
    // Installs a prompter (not owned); nullptr restores the real one. Returns the one it replaces.
    static TPrompter *install(TPrompter *prompter);

    static bool input(QWidget *parent, const QString &caption, const QString &label, QString *text)
    {
        return current().input(parent, caption, label, text);
    }
    static QString chooseFile(QWidget *parent, const FileChoice &choice) { return current().chooseFile(parent, choice); }
    static int pick(QDialog *dialog) { return current().pick(dialog); }
};
