/*
 * Sends every modal question through one prompter. Prompt::current returns the installed prompter
 * if there is one, else a function-local TDialogPrompter that shows the real boxes and dialogs.
 * install swaps the pointer kept by installed() and returns the previous one, so a caller can put
 * it back.
 */
#include "Prompt.h"

#include <QDialog>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>

namespace {

class TDialogPrompter : public TPrompter
{
public:
    bool message(Msg::Kind kind, const QString &text, QWidget *parent, Msg::IconStyle icon) override
    {
        // The box from makeBox lives only for this call; the result is true only when exec returns
        // Yes.
        return Msg::makeBox(kind, text, parent, icon)->exec() == QMessageBox::Yes;
    }

    bool input(QWidget *parent, const QString &caption, const QString &label, QString *text) override
    {
        bool ok = false;
        *text = QInputDialog::getText(parent, caption, label, QLineEdit::Normal, *text, &ok);
        return ok;
    }

    QString chooseFile(QWidget *parent, const FileChoice &choice) override
    {
        QFileDialog dialog(parent, choice.Caption);
        dialog.setObjectName(choice.DialogName);
        dialog.setAcceptMode(choice.Save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(choice.Save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        if (choice.Save)
            dialog.setOption(QFileDialog::DontConfirmOverwrite);
        dialog.setDefaultSuffix(choice.Suffix);
        dialog.setNameFilter(choice.Filter);
        if (!choice.Folder.isEmpty())
            dialog.setDirectory(choice.Folder);
        if (!choice.FileName.isEmpty())
            dialog.selectFile(choice.FileName);
        // A cancel, or an accept with no file selected, gives an empty string.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return QString();
        return dialog.selectedFiles().constFirst();
    }

    int pick(QDialog *dialog) override { return dialog->exec(); }
};

// A reference to one function-local pointer, so current and install read and write the same slot.
TPrompter *&installed()
{
    static TPrompter *p = nullptr;
    return p;
}

} // namespace

TPrompter &Prompt::current()
{
    static TDialogPrompter real;
    return installed() ? *installed() : real;
}

TPrompter *Prompt::install(TPrompter *prompter)
{
    TPrompter *before = installed();
    installed() = prompter;
    return before;
}
