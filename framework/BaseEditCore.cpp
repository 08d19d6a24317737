/*
 * Runs the shared edit dialog for one coded record held in dst_List: the constructor lays out the
 * body and the three buttons, FormShow loads the record once and puts it into view, add or edit
 * mode from EditMode, and the save buttons write it back and bring the calling list (found by
 * CallerName) up to date. Descendants build their editors with addRecordPage, addCodedPage and the
 * helpers, bound to dst_List columns, and call CheckBeforeSave before saving. EditMode, RecordID
 * and CallerName must be set before the first show, since FormShow reads them once. The dialog
 * deletes itself on close, so no pointer to it outlives that.
 */
#include "BaseEditCore.h"

#include "DM.h"
#include "Records.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "AppWindows.h"
#include "BaseListCore.h"
#include "Global.h"
#include "HzSpell.h"
#include "Msg.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

TBaseEditCore::TBaseEditCore(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    // Freed after closing, so ShowEditDialog and callers must not keep the pointer once the dialog
    // has closed.
    setAttribute(Qt::WA_DeleteOnClose);
    CallerName.clear();
    dst_List = new TRecordSet(this);
    dst_List->setObjectName(QStringLiteral("dst_List"));
    spl_PY = new THzSpell(this);
    spl_PY->setObjectName(QStringLiteral("spl_PY"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    m_bodyLayout = new QVBoxLayout;
    layout->addLayout(m_bodyLayout, 1);

    RzPanel1 = new QWidget(this);
    RzPanel1->setObjectName(QStringLiteral("RzPanel1"));
    auto *buttons = new QHBoxLayout(RzPanel1);
    buttons->setContentsMargins(0, 8, 0, 0);
    buttons->addStretch(1);
    btn_Continue = new QPushButton(QStringLiteral("保存并添加"), RzPanel1);
    btn_Continue->setObjectName(QStringLiteral("btn_Continue"));
    btn_Save = new QPushButton(QStringLiteral("保存(&S)"), RzPanel1);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), RzPanel1);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // autoDefault is off so that no button becomes the dialog's default on focus and Enter never
    // saves through it.
    for (QPushButton *b : {btn_Continue, btn_Save, btn_Exit}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addWidget(RzPanel1);

    // Both save buttons share one handler; the button passed as Sender decides whether the dialog
    // stays open for another record or closes.
    connect(btn_Continue, &QPushButton::clicked, this, [this] { btn_ContinueClick(btn_Continue); });
    connect(btn_Save, &QPushButton::clicked, this, [this] { btn_ContinueClick(btn_Save); });
    connect(btn_Exit, &QPushButton::clicked, this, &TBaseEditCore::btn_ExitClick);
}

QString TBaseEditCore::PyOf(const QString &name) const
{
    return THzSpell::PyHeadOfText(THzSpell::PyHeadOfText(name.trimmed())).toUpper();
}

// The code's owner row is read fresh from the database, so a code taken since the dialog opened is
// caught. A table name that is not a plain identifier returns CodeReadFailed without a message.
// Example: editing autoid 7 with code K9, the read finds K9 on autoid 12, so the result is
// CodeOfOther. View mode, and a row whose autoid matches, give CodeFree.
TBaseEditCore::CodeCheck TBaseEditCore::CheckCodeForSave(const QString &table, const QString &code)
{
    if (!SqlDialect::isIdentifier(table))
        return CodeReadFailed;
    const DbResult r = fm_DM->query(Records::codeOwnerSelect(table), {code});
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + r.error, this);
        return CodeReadFailed;
    }
    if (EditMode == 1)
        return r.isEmpty() ? CodeFree : CodeExists;
    if (EditMode == 2) {
        if (r.isEmpty())
            return CodeMissing;
        // Only the first row returned is compared, by its autoid text against the loaded record's.
        if (r.text(0, QStringLiteral("autoid")) != dst_List->text(QStringLiteral("autoid")))
            return CodeOfOther;
    }
    return CodeFree;
}

// name is read whenever EmptyName is set, so a dialog passing a name message must pass a name box;
// code may be null, which counts as an empty code.
bool TBaseEditCore::CheckBeforeSave(const SaveChecks &checks, const QLineEdit *code, const QLineEdit *name)
{
    const QString typed = code ? code->text().trimmed() : QString();
    if (!checks.EmptyCode.isEmpty() && typed.isEmpty()) {
        Msg::info(checks.EmptyCode, this);
        return false;
    }
    if (!checks.EmptyName.isEmpty() && name->text().trimmed().isEmpty()) {
        Msg::info(checks.EmptyName, this);
        return false;
    }
    // Trimming happens before the code check and also when no code table is given, so the stored
    // code and name are the trimmed ones the check tested.
    TrimFields({QStringLiteral("code"), QStringLiteral("name")});
    if (checks.CodeTable.isEmpty())
        return true;
    QString refusal;
    switch (CheckCodeForSave(checks.CodeTable, typed)) {
    case CodeReadFailed:
        return false;
    case CodeExists:
        refusal = checks.CodeExists;
        break;
    case CodeOfOther:
        refusal = checks.CodeOfOther;
        break;
    case CodeMissing:
        refusal = checks.CodeMissing;
        break;
    // Every enumerator returns or sets a refusal, so the message below always has a text chosen by
    // its case.
    case CodeFree:
        return true;
    }
    Msg::info(refusal, this);
    return false;
}

// Example: " K9 " is stored as "K9"; a null value, a non-string value or one with no outer blanks
// is left untouched, so an unchanged field is not marked as edited.
void TBaseEditCore::TrimFields(const QStringList &fields)
{
    if (dst_List->state() != TRecordSet::Edit && dst_List->state() != TRecordSet::Insert)
        return;
    for (const QString &field : fields) {
        const QVariant v = dst_List->value(field);
        if (v.isNull() || v.typeId() != QMetaType::QString || v.toString().trimmed() == v.toString())
            continue;
        dst_List->setValue(field, v.toString().trimmed()); // also a code that is locked against typing
    }
}

void TBaseEditCore::SetPyFromName(const QString &name, const QString &pyField)
{
    if (dst_List->state() == TRecordSet::Edit || dst_List->state() == TRecordSet::Insert)
        dst_List->setValue(pyField, PyOf(name));
}

// Null when CallerName is blank, when no window has that name, or when that window is not a list.
TBaseListCore *TBaseEditCore::callerList() const
{
    if (CallerName.trimmed().isEmpty())
        return nullptr;
    return qobject_cast<TBaseListCore *>(AppWindows::findForm(CallerName));
}

bool TBaseEditCore::opensSameAs(const TBaseEditCore *other) const
{
    // Equal meta-objects mean the same concrete dialog class; caller names match trimmed and
    // case-insensitively.
    return other && other->metaObject() == metaObject()
        && other->CallerName.trimmed().compare(CallerName.trimmed(), Qt::CaseInsensitive) == 0
        && other->EditMode == EditMode && other->RecordID == RecordID;
}

void TBaseEditCore::LoadRecord()
{
    // Closed first so that reopening with RecordID reads the row afresh; a failed open leaves
    // dst_List closed, which FormShow tests.
    dst_List->close();
    if (!dst_List->open({RecordID}))
        Msg::info(ReadFailureText, this);
}

void TBaseEditCore::lockCodeAndFocus(QLineEdit *code, QLineEdit *name, const QString &codeField)
{
    if (EditMode == 2)
        dst_List->setFieldReadOnly(codeField, true);
    if (!code->text().trimmed().isEmpty())
        name->setFocus();
    else
        code->setFocus();
}

void TBaseEditCore::FormShow()
{
    Tfm_BaseForm::FormShow();
    // m_loaded keeps a second show from reloading the record and discarding what was typed.
    if (m_loaded)
        return; // shown again (an MDI frame restored): keep what was typed
    m_loaded = true;
    Modified = 0;
    LoadRecord();
    if (!dst_List->isOpen())
        return;
    switch (EditMode) {
    case 0:
        btn_Save->setEnabled(false);
        btn_Continue->setEnabled(false);
        dst_List->setReadOnly(true);
        break;
    case 1:
        // BeforeAppend runs before append so a descendant can prepare what the new record needs.
        BeforeAppend();
        dst_List->append();
        break;
    case 2:
        btn_Continue->setEnabled(false);
        dst_List->edit();
        break;
    default:
        break;
    }
}

void TBaseEditCore::btn_ContinueClick(QObject *Sender)
{
    // post ends the edit of the current record before applyUpdates writes it; on failure the
    // dialog stays open with the typed values.
    dst_List->post();
    SaveError.clear();
    SaveOK = dst_List->applyUpdates(&SaveError);
    if (!SaveOK) {
        Msg::info(WriteFailureText + QStringLiteral("\r") + SaveError, this);
        return;
    }
    Msg::info(QStringLiteral("操作成功!"), this);

    auto *button = qobject_cast<QPushButton *>(Sender);
    if (!button)
        return;
    if (button->objectName() != QLatin1String("btn_Save")) {
        // Modified tells btn_ExitClick that a record was saved, so leaving later still refreshes
        // the list.
        Modified = 1;
        dst_List->append();
        return;
    }
    if (TBaseListCore *list = callerList()) {
        // The key is read before the refresh, which reloads the list and loses its current row;
        // after an edit the list returns to that key, after an add to its last record.
        const QString bookmark = list->currentText(list->KeyFieldName);
        list->act_RefreshExecute();
        if (EditMode == 1) {
            if (list->listCount() > 0)
                list->setCurrentRecord(list->lastRecord());
        } else if (!bookmark.isEmpty()) {
            list->locate(list->KeyFieldName, bookmark);
        }
    }
    close();
}

void TBaseEditCore::btn_ExitClick()
{
    if (Modified == 1)
        if (TBaseListCore *list = callerList())
            list->act_RefreshExecute();
    close();
}

// m_closing is set only while the base close handling runs, so reject can tell an Esc during
// closing from one that should start a close.
void TBaseEditCore::closeEvent(QCloseEvent *event)
{
    m_closing = true;
    Tfm_BaseForm::closeEvent(event);
    m_closing = false;
}

void TBaseEditCore::reject()
{
    // Esc closes like the close box; while closing, the dialog ends with its own result.
    if (m_closing)
        QDialog::done(m_closeResult);
    else
        close();
}

TBaseEditCore::RecordPage TBaseEditCore::addRecordPage(const QString &caption)
{
    RecordPage page;
    page.pages = new QTabWidget(this);
    page.pages->setObjectName(QStringLiteral("PageControl1"));
    // The sheet is created without a parent; addTab reparents it under the tab control.
    page.sheet = new QWidget;
    page.sheet->setObjectName(QStringLiteral("TabSheet1"));
    page.pages->addTab(page.sheet, caption);
    page.form = new QFormLayout(page.sheet);
    page.form->setContentsMargins(24, 16, 24, 16);
    page.form->setVerticalSpacing(10);
    m_bodyLayout->addWidget(page.pages);
    return page;
}

QLineEdit *TBaseEditCore::newLineEdit(QWidget *sheet, const char *name, int maxLength)
{
    auto *e = new QLineEdit(sheet);
    e->setObjectName(QLatin1String(name));
    e->setMinimumWidth(260);
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QFormLayout *TBaseEditCore::addCodedPage(TCodedPage *Page, const Records::RecordType &Type,
                                         const QString &caption, int codeLength, int nameLength)
{
    const RecordPage page = addRecordPage(caption);
    Page->PageControl1 = page.pages;
    Page->TabSheet1 = page.sheet;
    Page->edt_Code = newLineEdit(page.sheet, "edt_Code", codeLength);
    Page->edt_Name = newLineEdit(page.sheet, "edt_Name", nameLength);
    Page->edt_PY = newLineEdit(page.sheet, "edt_PY", nameLength);
    // Click focus only, so the Tab key passes over the mnemonic box while a click can still reach
    // it.
    Page->edt_PY->setFocusPolicy(Qt::ClickFocus);
    dst_List->CommandText = QLatin1String(Type.editSelect);
    dst_List->TableName = QLatin1String(Type.tableName);
    dst_List->bind(Page->edt_Code, QStringLiteral("code"));
    dst_List->bind(Page->edt_Name, QStringLiteral("name"));
    dst_List->bind(Page->edt_PY, QStringLiteral("py"));
    QLineEdit *name = Page->edt_Name;
    // textEdited fires for typing only, not for values the record set writes into the box, so
    // loading a record does not rewrite its py column.
    connect(name, &QLineEdit::textEdited, this, [this, name] { SetPyFromName(name->text()); });
    return page.form;
}

QCheckBox *TBaseEditCore::addStopBox(QWidget *sheet, const QString &Field)
{
    auto *box = new QCheckBox(sheet);
    box->setObjectName(QStringLiteral("chk_Stop"));
    // The box is bound with 1 for checked and 0 for unchecked.
    dst_List->bind(box, Field, 1, 0);
    return box;
}

QLabel *TBaseEditCore::requiredLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QPalette p = label->palette();
    p.setColor(QPalette::WindowText, QColor(0x80, 0x00, 0x00));
    label->setPalette(p);
    return label;
}

// m_shown is separate from m_loaded, so a descendant's one-time setup on show does not depend on
// whether the record loaded.
bool TBaseEditCore::firstShow()
{
    if (m_shown)
        return false;
    m_shown = true;
    return true;
}
