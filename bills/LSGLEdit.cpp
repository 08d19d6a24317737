#include "LSGLEdit.h"

#include "AppWindows.h"
#include "BillCheck.h"
#include "BillMath.h"
#include "BillStore.h"
#include "Editors.h"
#include "Global.h"
#include "GridPanel.h"
#include "Msg.h"
#include "RecordSet.h"
#include "ReferBox.h"
#include "ReportCommands.h"
#include "Rights.h"
#include "WindowKeys.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using BillMath::FromCents;
using BillMath::MoneyText;

namespace {
const QString CrCr = QStringLiteral("\r\r");
const QString NoDataText = NoCurrentDataText;
using BillCheck::NoNameText;
using BillStore::ReadFailText;
} // namespace

Tfm_LSGLEdit::Tfm_LSGLEdit(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    // A second bill window open at the same time keeps its own name, and so its own layout file.
    QString name = QLatin1String(WindowKeys::Bill);
    for (int n = 1; AppWindows::findForm(name); ++n)
        name = QLatin1String(WindowKeys::Bill) + QLatin1Char('_') + QString::number(n);
    setObjectName(name);
    setWindowTitle(QStringLiteral("单据录入"));
    RightCode = Rights::BillEntry;
    ReportCode.clear();
    ModuleName = QStringLiteral("零售出库单");
    FormCode = QLatin1String(WindowKeys::Bill);

    dst_Master = new TRecordSet(this);
    dst_Master->setObjectName(QStringLiteral("dst_Master"));
    dst_Detail = new TBillLines(this);
    dst_Detail->setObjectName(QStringLiteral("dst_Detail"));

    auto *main = new QVBoxLayout(this);
    main->addWidget(buildHeader());
    main->addWidget(buildLineGrid(), 1);
    main->addWidget(buildCommandBar());
    resize(900, 560);
    defineReportBands();
    setUpLookups();
    connectBoxes();
    connectCommands();
    watchLineGrid();

    LineLayout = new TSavedLayout(gd_list, this);

    SetReadOnlyState(true);
    showFooter();
}

Tfm_LSGLEdit::~Tfm_LSGLEdit()
{
    // The window's controls lose the focus while the base classes tear them down (a window deleted
    // while it is shown): nothing of this window may answer them then.
    disconnect(m_focusWatch);
    const QList<QWidget *> controls = findChildren<QWidget *>();
    for (QWidget *c : controls)
        disconnect(c, nullptr, this, nullptr);
    // The lookups answer the boxes as well.
    qDeleteAll(findChildren<TReferBox *>(QString(), Qt::FindDirectChildrenOnly));
}

// ---- state -------------------------------------------------------------------------------------

void Tfm_LSGLEdit::focusFirstBox()
{
    const auto *header = findChild<QWidget *>(QStringLiteral("RzPanel1"));
    const QList<QWidget *> boxes = header->findChildren<QWidget *>(Qt::FindDirectChildrenOnly);
    for (QWidget *box : boxes)
        if ((box->focusPolicy() & Qt::TabFocus) && box->isEnabled() && !takesNoInput(box)) {
            box->setFocus(Qt::OtherFocusReason);
            return;
        }
}

bool Tfm_LSGLEdit::headerEditing() const
{
    return dst_Master->state() == TRecordSet::Edit || dst_Master->state() == TRecordSet::Insert;
}

void Tfm_LSGLEdit::SetReadOnlyState(bool ReadOnly)
{
    m_readOnly = ReadOnly;
    dst_Master->setReadOnly(ReadOnly);
    dst_Master->setFieldReadOnly(QStringLiteral("BillNo"), true);
    dst_Master->setFieldReadOnly(QStringLiteral("OptName"), true);
    dst_Detail->setReadOnly(ReadOnly);
    edt_Date->setReadOnly(ReadOnly);
    edt_Unit->setReadOnly(ReadOnly);
    edt_Handler->setReadOnly(ReadOnly);
    edt_fkfs->setReadOnly(ReadOnly);
    edt_yhe->setReadOnly(ReadOnly);
    edt_zje->setReadOnly(true);
    edt_fkje->setReadOnly(true);
    for (QAction *a : {edt_HandlerButton, edt_UnitButton, edt_fkfsButton})
        a->setEnabled(!ReadOnly);
    for (QPushButton *b : {btn_First, btn_Pre, btn_Next, btn_End, btn_Add, btn_Edit, btn_Del})
        b->setEnabled(ReadOnly);
    btn_Save->setEnabled(!ReadOnly);
    btn_Cancel->setEnabled(!ReadOnly);
    btn_Report->setEnabled(ReadOnly);
    btn_Exit->setEnabled(true);
}

bool Tfm_LSGLEdit::OpenBill()
{
    return readBill(false);
}

bool Tfm_LSGLEdit::readBill(bool sameBill)
{
    Bill bill;
    bool found = false;
    QString error;
    if (!BillStore::load(BillID, &bill, &found, &error)) {
        // The bill on show stays, and with it the id that the window moves on from.
        Msg::info(ReadFailText + CrCr + error, this);
        const QString shown = dst_Master->text(QStringLiteral("autoid"));
        BillID = shown.isEmpty() ? -1 : shown.toLongLong();
        return false;
    }
    m_read = bill;
    showBill(bill, sameBill);
    return true;
}

void Tfm_LSGLEdit::showBill(const Bill &bill, bool sameBill)
{
    BillID = bill.header.autoid;
    QVector<QVector<QVariant>> header;
    if (bill.header.autoid >= 0)
        header << BillStore::headerValues(bill.header);
    dst_Master->load(BillStore::headerFields(), header);
    // A fresh load drops the record set's locks; the window's state puts them back.
    dst_Master->setReadOnly(m_readOnly);
    dst_Master->setFieldReadOnly(QStringLiteral("BillNo"), true);
    dst_Master->setFieldReadOnly(QStringLiteral("OptName"), true);
    // A cell still being typed (a save by its key) closes with a fresh load, as any other reload.
    const QWidget *focused = focusWidget();
    if (sameBill && !(focused && gd_list->viewport()->isAncestorOf(focused)))
        dst_Detail->readAgain(bill.lines, bill.header.BillNo);
    else
        dst_Detail->load(bill.lines, bill.header.BillNo);
    dst_MasterAfterOpen();
}

void Tfm_LSGLEdit::dst_MasterAfterOpen()
{
    if (BillMode == 0 || BillMode == 2)
        setBillDate(DbResult::dateTimeOf(dst_Master->value(QStringLiteral("dtDate"))).date());
    m_unitShown = dst_Master->text(QStringLiteral("CusName"));
    if (edt_Unit->text() != m_unitShown)
        edt_Unit->setText(m_unitShown); // the same text set again would still repaint the box
    edt_Unit->setModified(false);
    showHeaderBoxes();
}

QDate Tfm_LSGLEdit::billDate() const
{
    return edt_Date->text().trimmed().isEmpty() || edt_Date->date() <= NoDate ? QDate() : edt_Date->date();
}

void Tfm_LSGLEdit::setBillDate(const QDate &date)
{
    edt_Date->setDate(date.isValid() && date > NoDate ? date : NoDate);
}

void Tfm_LSGLEdit::setMaster(const QString &field, const QVariant &value)
{
    // The window's own writes pass the field locks that keep the operator's hands off.
    const bool locked = dst_Master->isFieldReadOnly(field) && !dst_Master->isReadOnly();
    if (locked)
        dst_Master->setFieldReadOnly(field, false);
    dst_Master->setValue(field, value);
    if (locked)
        dst_Master->setFieldReadOnly(field, true);
}

void Tfm_LSGLEdit::showHeaderBoxes()
{
    const auto show = [](QLineEdit *e, const QString &t) {
        if (e->text() != t)
            e->setText(t);
        e->setModified(false);
    };
    if (!edt_Handler->hasFocus() || !edt_Handler->isModified())
        show(edt_Handler, dst_Master->text(QStringLiteral("Handler")));
    if (!edt_fkfs->hasFocus() || !edt_fkfs->isModified())
        show(edt_fkfs, dst_Master->text(QStringLiteral("fkfs")));
    const auto money = [this](const char *field) {
        const QVariant v = dst_Master->value(QLatin1String(field));
        return v.isNull() || v.toString().trimmed().isEmpty() ? QString() : MoneyText(BillMath::NumberOf(v));
    };
    show(edt_zje, money("zje"));
    if (!edt_yhe->hasFocus() || !edt_yhe->isModified())
        show(edt_yhe, money("yhe"));
    show(edt_fkje, money("fkje"));
}

void Tfm_LSGLEdit::showFooter()
{
    const qint64 cents = dst_Detail->sumAmountCents();
    lbl_Count->setText(QStringLiteral("记录数：%1").arg(dst_Detail->realCount()));
    lbl_SumSl->setText(BillMath::QuantityText(dst_Detail->sumQuantity()));
    lbl_SumJe->setText(MoneyText(FromCents(cents)));
    // The total follows the sum of the line amounts while the bill is entered.
    if (headerEditing() && !m_readOnly) {
        setMaster(QStringLiteral("zje"), FromCents(cents));
        dst_MasterzjeValidate();
    }
}

void Tfm_LSGLEdit::dst_MasterzjeValidate()
{
    if (!headerEditing())
        return;
    const double zje = BillMath::NumberOf(dst_Master->value(QStringLiteral("zje")));
    const double yhe = BillMath::NumberOf(dst_Master->value(QStringLiteral("yhe")));
    setMaster(QStringLiteral("fkje"), BillMath::Receivable(zje, yhe));
}

// ---- show, keys, close -------------------------------------------------------------------------

int Tfm_LSGLEdit::lastCellColumn() const
{
    const QHeaderView *h = gd_list->horizontalHeader();
    for (int v = h->count() - 1; v >= 0; --v) {
        const int c = h->logicalIndex(v);
        if (!h->isSectionHidden(c) && TBillLines::fieldOfColumn(c) != TBillLines::je)
            return c;
    }
    return -1;
}

void Tfm_LSGLEdit::FormShow()
{
    Tfm_BaseForm::FormShow();
    if (m_shown)
        return; // shown again: keep the bill as it stands
    m_shown = true;
    // The window browses until add or edit has passed its right check, so that a refused start
    // leaves no add or edit mode behind a read-only bill.
    const int requested = BillMode;
    BillMode = 0;
    SetReadOnlyState(true);
    OpenBill();
    if (requested == 1)
        act_AddExecute();
    else if (requested == 2)
        act_EditExecute();
    gd_list->setUpdatesEnabled(false);
    LineLayout->restore();
    gd_list->setUpdatesEnabled(true);
    LineLayout->resetChanged();
    // Made active again inside the main window (Ctrl+Tab, its title bar), the window returns to
    // the line grid it was left in, where its frame alone would choose the first box.
    if (QMdiSubWindow *frame = mdiSubWindow())
        connect(frame, &QMdiSubWindow::aboutToActivate, this, [this] {
            if (m_gridActive && !isAncestorOf(QApplication::focusWidget()))
                gd_list->setFocus();
        });
}

bool Tfm_LSGLEdit::openPicker(QWidget *focused)
{
    const std::pair<QLineEdit *, QAction *> boxes[] = {
        {edt_Unit, edt_UnitButton}, {edt_Handler, edt_HandlerButton}, {edt_fkfs, edt_fkfsButton}};
    for (const auto &b : boxes)
        if (focused == b.first) {
            b.second->trigger(); // disabled, as in browse state, it does nothing
            return true;
        }
    // A cell being typed opens its picker itself, through its button.
    const QModelIndex cell = gd_list->currentIndex();
    if (focused != gd_list || !cell.isValid() || !TLineDelegate::hasPicker(TBillLines::fieldOfColumn(cell.column())))
        return false;
    if (auto *delegate = qobject_cast<TLineDelegate *>(gd_list->itemDelegate()))
        emit delegate->pickRequested(TBillLines::fieldOfColumn(cell.column()));
    return true;
}

bool Tfm_LSGLEdit::FormKeyDown(QKeyEvent *event)
{
    if (IsPickerKey(event) && openPicker(QApplication::focusWidget()))
        return true;
    if (!InLineGrid)
        return Tfm_BaseForm::FormKeyDown(event);
    // Inside the line grid the keys are the grid's: Enter moves to the next cell, Down below the
    // last line starts a new one while the bill is entered.
    QWidget *focused = QApplication::focusWidget();
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && focused && (focused == gd_list || gd_list->isAncestorOf(focused))) {
        // Enter in a cell being typed keeps what was typed and goes on, as Enter on a cell does.
        if (focused != gd_list)
            gd_list->setFocus();
        // At the end of the last line it starts a new line, as Down does: it never wraps round to
        // the first line, where the next typed product would replace that line's.
        if (editMode() && !m_readOnly && currentLine() == dst_Detail->count() - 1
            && gd_list->currentIndex().column() == lastCellColumn()) {
            N3Click();
            return true;
        }
        QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
        QApplication::sendEvent(gd_list, &tab);
        return true;
    }
    if (event->key() == Qt::Key_Down && focused == gd_list && editMode() && !m_readOnly
        && currentLine() == dst_Detail->count() - 1) {
        N3Click();
        return true;
    }
    return false;
}

void Tfm_LSGLEdit::FormClose(QCloseEvent *event)
{
    Tfm_BaseForm::FormClose(event);
    setAttribute(Qt::WA_DeleteOnClose);
    LineLayout->save();
}

// ---- report commands -----------------------------------------------------------------------------

void Tfm_LSGLEdit::DefineReportVariables()
{
    rmrpt_List->DefineBillVariables();
}

void Tfm_LSGLEdit::SetReportVariables()
{
    rmrpt_List->SetBillVariables();
}

void Tfm_LSGLEdit::btn_ReportClick()
{
    btn_PrintClick();
}

void Tfm_LSGLEdit::btn_PrintClick()
{
    rmrpt_List->Print();
}

void Tfm_LSGLEdit::btn_DesignClick()
{
    rmrpt_List->Design();
}

void Tfm_LSGLEdit::btn_UpClick()
{
    rmrpt_List->Upload();
}

void Tfm_LSGLEdit::btn_DownClick()
{
    rmrpt_List->DownloadReport(1);
}

void Tfm_LSGLEdit::btn_ExitClick()
{
    close();
}

// ---- navigation --------------------------------------------------------------------------------

bool Tfm_LSGLEdit::navigate(BillStore::Neighbour which, const QString &emptyText)
{
    qint64 id = -1;
    QString error;
    if (!BillStore::neighbour(which, dst_Master->text(QStringLiteral("autoid")).toLongLong(), &id, &error)) {
        Msg::info(ReadFailText + CrCr + error, this);
        return false;
    }
    if (id < 0 && !emptyText.isEmpty()) {
        Msg::info(emptyText, this);
        return false;
    }
    BillID = id;
    return OpenBill();
}

void Tfm_LSGLEdit::act_FirstExecute()
{
    navigate(BillStore::Neighbour::First, QString());
}

void Tfm_LSGLEdit::act_EndExecute()
{
    navigate(BillStore::Neighbour::Last, QString());
}

void Tfm_LSGLEdit::act_PreExecute()
{
    if (!dst_Master->text(QStringLiteral("autoid")).isEmpty())
        navigate(BillStore::Neighbour::Previous, FirstRecordText);
}

void Tfm_LSGLEdit::act_NextExecute()
{
    if (!dst_Master->text(QStringLiteral("autoid")).isEmpty())
        navigate(BillStore::Neighbour::Next, LastRecordText);
}

// ---- add, edit, cancel -------------------------------------------------------------------------

void Tfm_LSGLEdit::act_AddExecute()
{
    if (!HasRight(RightCode + Rights::Add)) {
        Msg::info(NoRightText, this);
        return;
    }
    BillMode = 1;
    BillID = -1;
    showBill(Bill()); // no bill to read: a cancel goes back to the one read before
    SetReadOnlyState(false);
    dst_Master->append();
    focusFirstBox();
}

void Tfm_LSGLEdit::dst_MasterNewRecord()
{
    // The number is typed only while a new bill is being entered.
    dst_Master->setFieldReadOnly(QStringLiteral("BillNo"), false);
    // Number and bill day come from the server's clock, so every workstation counts the same day.
    QDate day;
    QString billNo, error;
    if (!BillStore::serverDay(&day, &error) || !BillStore::nextNumber(day, &billNo, &error)) {
        Msg::info(ReadFailText + CrCr + error, this);
        return;
    }
    setMaster(QStringLiteral("BillNo"), billNo);
    setBillDate(QDate::currentDate()); // the workstation's day, as the operator sees it
    setMaster(QStringLiteral("OptName"), gUserName);
    const int row = dst_Detail->appendLine(dst_Master->text(QStringLiteral("BillNo")));
    setCurrentLine(row);
}

bool Tfm_LSGLEdit::shownBillFor(const QString &right, QString *id)
{
    if (!HasRight(RightCode + right)) {
        Msg::info(NoRightText, this);
        return false;
    }
    *id = dst_Master->text(QStringLiteral("autoid"));
    if (id->isEmpty()) {
        Msg::info(NoDataText, this);
        return false;
    }
    return true;
}

void Tfm_LSGLEdit::act_EditExecute()
{
    QString id;
    if (!shownBillFor(Rights::Edit, &id))
        return;
    // What is edited is the bill as stored now, read again with its version, so that a save made
    // elsewhere since the bill was shown is neither overwritten nor hidden from the operator.
    BillID = id.toLongLong();
    if (!OpenBill())
        return;
    if (dst_Master->text(QStringLiteral("autoid")).isEmpty()) {
        Msg::info(NoDataText, this);
        return;
    }
    UpdateStamp = dst_Master->text(QStringLiteral("UpdateTime"));
    BillMode = 2;
    SetReadOnlyState(false);
    dst_Master->edit();
    showHeaderBoxes();
    focusFirstBox();
}

void Tfm_LSGLEdit::act_CancelExecute()
{
    dst_Detail->cancel();
    const int oldMode = BillMode;
    BillMode = 0;
    SetReadOnlyState(true);
    // What was entered goes even when the bill cannot be read again: the bill as read before stays.
    if (oldMode == 1) {
        if (!navigate(BillStore::Neighbour::Last, QString()))
            showBill(m_read);
        return;
    }
    const QString shown = dst_Master->text(QStringLiteral("autoid"));
    BillID = shown.isEmpty() ? -1 : shown.toLongLong();
    if (!OpenBill())
        showBill(m_read);
}

// ---- save and delete ---------------------------------------------------------------------------

Bill Tfm_LSGLEdit::billOnScreen() const
{
    Bill bill;
    bill.header = BillStore::headerOf([this](const QString &field) { return dst_Master->value(field); });
    bill.header.dtDate = billDate();
    bill.header.UpdateTime = UpdateStamp.toLongLong();
    bill.lines = dst_Detail->lines();
    return bill;
}

void Tfm_LSGLEdit::act_SaveExecute()
{
    if (!editMode() || m_readOnly)
        return;
    // The blank line that stands for the next one is not a line of the bill.
    if (dst_Detail->isUntouchedNew(dst_Detail->openRow()))
        dst_Detail->cancel();
    Bill bill = billOnScreen();
    const BillCheck::Fault fault = BillCheck::check(bill, dst_Detail->openRow());
    // Once the header and the line count pass, the open line is posted, whatever follows.
    if (fault.rule > BillCheck::Rule::NoLines || !fault)
        dst_Detail->post();
    if (fault) {
        Msg::info(fault.message, this);
        if (fault.rule == BillCheck::Rule::Quantity) {
            setCurrentLine(fault.line, TBillLines::sl);
            gd_list->setFocus();
        } else if (fault.rule == BillCheck::Rule::LineAmount) {
            setCurrentLine(fault.line, fault.field == TBillLines::je ? TBillLines::sl : fault.field);
        }
        return;
    }
    const BillStore::Result saved = BillStore::save(&bill, BillMode == 1, UpdateStamp.toLongLong());
    if (saved.written) {
        setMaster(QStringLiteral("zje"), bill.header.zje);
        setMaster(QStringLiteral("fkje"), bill.header.fkje);
    }
    if (!saved.ok()) {
        Msg::info(saved.message, this);
        return;
    }
    Msg::info(SaveDoneText, this);
    SetReadOnlyState(true);
    BillMode = 0;
    BillID = saved.id;
    // The bill read back is the one on screen: what the save changed shows where the operator stood.
    if (!readBill(true)) {
        // Saved but not read back: the bill is shown as it was written.
        m_read = bill;
        showBill(bill, true);
    }
}

void Tfm_LSGLEdit::act_DeleteExecute()
{
    QString id;
    if (!shownBillFor(Rights::Delete, &id))
        return;
    if (!Msg::ask(QStringLiteral("请确认是否删除当前单据"), this))
        return;
    const BillStore::Result removed =
        BillStore::remove(id.toLongLong(), dst_Master->text(QStringLiteral("BillNo")),
                          dst_Master->text(QStringLiteral("UpdateTime")).toLongLong());
    if (!removed.ok()) {
        Msg::info(removed.message, this);
        return;
    }
    Msg::info(DeleteDoneText, this);
    act_EndExecute();
}
