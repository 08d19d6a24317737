#pragma once
#include "BaseForm.h"
#include "RecordSet.h"

class QCheckBox;
class QFormLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QVBoxLayout;
class THzSpell;
class TBaseListCore;
namespace Records {
struct RecordType;
}

// The page every coded record's dialog shows: one tab sheet whose form starts with the code, name
// and mnemonic boxes, and the stop box the dialog places among its own rows.
struct TCodedPage
{
    QTabWidget *PageControl1 = nullptr;
    QWidget *TabSheet1 = nullptr;
    QLineEdit *edt_Code = nullptr;
    QLineEdit *edt_Name = nullptr;
    QLineEdit *edt_PY = nullptr;
    QCheckBox *chk_Stop = nullptr;
};

// What the flat edit dialog (Tfm_BaseSingleEdit) and the tree edit dialog (Tfm_BaseTreeListEdit)
// have in common: the record in dst_List, the three modes, save and save-and-add, and bringing the
// calling list up to date. The dialog frees itself when closed.
class TBaseEditCore : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit TBaseEditCore(QWidget *parent = nullptr);

    int EditMode = 0;    // 0 view, 1 add, 2 edit
    qint64 RecordID = -1; // autoid of the record, -1 when adding
    QString CallerName;  // window name of the list that opened the dialog
    int Modified = 0;    // 1 once a record was saved with "保存并添加"

    virtual void LoadRecord();
    // Whether another dialog was opened by the same command: the same kind of dialog, from the same
    // list, in the same mode, for the same record (the tree dialogs: also under the same parent).
    virtual bool opensSameAs(const TBaseEditCore *other) const;

    TRecordSet *dst_List;
    THzSpell *spl_PY;
    QWidget *RzPanel1;
    QPushButton *btn_Continue;
    QPushButton *btn_Save;
    QPushButton *btn_Exit;

    bool saveOK() const { return SaveOK; }
    const QString &saveError() const { return SaveError; }

public slots:
    // Both save buttons; the pressed button decides what follows the save.
    virtual void btn_ContinueClick(QObject *Sender);
    void btn_ExitClick();
    void reject() override;

protected:
    void FormShow() override;
    void closeEvent(QCloseEvent *event) override;

    // Add mode, just before the new record is appended (the tree dialog names the kind of add).
    virtual void BeforeAppend() {}
    // The list named by CallerName, when it is still open.
    TBaseListCore *callerList() const;
    // On show: a stored record keeps its code; typing starts on the name when a code stands there
    // (stored or proposed), else on the code.
    void lockCodeAndFocus(QLineEdit *code, QLineEdit *name, const QString &codeField);
    // The upper-case pinyin initials of a name, as the py columns hold them.
    QString PyOf(const QString &name) const;
    // Where a typed code stands before a save: free for this record, taken by a row when adding,
    // owned by another row or by no row (deleted or recoded elsewhere) when editing. A failed read
    // has shown its message already.
    enum CodeCheck { CodeFree, CodeReadFailed, CodeExists, CodeOfOther, CodeMissing };
    CodeCheck CheckCodeForSave(const QString &table, const QString &code);
    // A dialog's messages for the checks before a save, in the order they run: the code typed, the
    // name typed, then (fields trimmed) the code free for this record in CodeTable. An empty text
    // or table leaves its check out.
    struct SaveChecks
    {
        SaveChecks(QString emptyCode, QString emptyName, QString codeTable = {}, QString codeExists = {},
                   QString codeOfOther = {}, QString codeMissing = {})
            : EmptyCode(std::move(emptyCode)), EmptyName(std::move(emptyName)), CodeTable(std::move(codeTable)),
              CodeExists(std::move(codeExists)), CodeOfOther(std::move(codeOfOther)), CodeMissing(std::move(codeMissing))
        {
        }
        QString EmptyCode;
        QString EmptyName;
        QString CodeTable;
        QString CodeExists;  // adding a code a row holds
        QString CodeOfOther; // editing: the code belongs to another row
        QString CodeMissing; // editing: no row holds it (deleted or recoded elsewhere)
    };
    // Runs the checks on the code and name boxes; false once one has refused with its message.
    bool CheckBeforeSave(const SaveChecks &checks, const QLineEdit *code, const QLineEdit *name);
    // Stores the fields trimmed, as the save tests them, so that "K9 " is kept as "K9" and never
    // passes for a code of its own beside "k9". Acts while the record is being edited or added.
    void TrimFields(const QStringList &fields);
    // While the record is being edited or added, its mnemonic column follows the name as typed.
    void SetPyFromName(const QString &name, const QString &pyField = QStringLiteral("py"));

    // The dialog's page of editors: a tab control holding one sheet with a form, placed in the body.
    struct RecordPage
    {
        QTabWidget *pages;
        QWidget *sheet;
        QFormLayout *form;
    };
    RecordPage addRecordPage(const QString &caption);
    // A box of the page, holding at most maxLength characters (0: no limit).
    static QLineEdit *newLineEdit(QWidget *sheet, const char *name, int maxLength = 0);
    // The coded page in Page, read and written as Type describes: code, name and mnemonic boxes
    // bound to code, name and py (0: no length limit), the mnemonic following the name as typed and
    // passed over by the tab key. The form, for the dialog's rows.
    QFormLayout *addCodedPage(TCodedPage *Page, const Records::RecordType &Type, const QString &caption,
                              int codeLength = 0, int nameLength = 0);
    // The page's stop box, bound to Field (1 stopped, 0 active).
    QCheckBox *addStopBox(QWidget *sheet, const QString &Field);
    // A row caption in the dark red of a field the record cannot be saved without.
    static QLabel *requiredLabel(const QString &text, QWidget *parent);
    // True on the dialog's first show only: shown again, it keeps what was typed.
    bool firstShow();

    QVBoxLayout *m_bodyLayout; // descendants put their editors here
    int m_closeResult = QDialog::Rejected;
    bool SaveOK = false;
    QString SaveError;

private:
    bool m_loaded = false;
    bool m_closing = false;
    bool m_shown = false;
};
