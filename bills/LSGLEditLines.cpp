// The bill window's lines and the lookups of its header boxes and line cells.
#include "LSGLEdit.h"

#include "BillCheck.h"
#include "BillStore.h"
#include "Msg.h"
#include "RecordSet.h"
#include "ReferBox.h"
#include "WindowKeys.h"

#include <QLineEdit>
#include <QMenu>
#include <QTableView>

namespace {
// Placed between the read-failure text and the database's error, putting the error on its own
// paragraph.
const QString CrCr = QStringLiteral("\r\r");
using BillCheck::NoNameText;
using BillStore::ReadFailText;

// The ids of a product pick ("12,7,9"); anything that is not a whole number is passed over.
QVariantList idsOf(const QString &idList)
{
    // " 12, x,7" gives 12 and 7. An empty list gives no ids, as its single empty part does not
    // convert.
    QVariantList ids;
    const QStringList parts = idList.split(QLatin1Char(','));
    for (const QString &p : parts) {
        bool ok = false;
        const qint64 id = p.trimmed().toLongLong(&ok);
        if (ok)
            ids << id;
    }
    return ids;
}
} // namespace

// ---- lines -------------------------------------------------------------------------------------

int Tfm_LSGLEdit::currentLine() const
{
    const QModelIndex i = gd_list->currentIndex();
    // A current index past the last line is treated the same as no current line.
    return i.isValid() && i.row() < dst_Detail->count() ? i.row() : -1;
}

void Tfm_LSGLEdit::setCurrentLine(int row, TBillLines::Field field)
{
    if (row < 0 || row >= dst_Detail->count())
        return;
    // The flag keeps the row-change handler in watchLineGrid from posting or dropping the open
    // line for a move made by code.
    m_restoringRow = true;
    gd_list->setCurrentIndex(dst_Detail->index(row, TBillLines::columnOf(field)));
    m_restoringRow = false;
}

bool Tfm_LSGLEdit::postLine()
{
    // post() fails for a line without a name; the line then stays open with the message shown.
    if (dst_Detail->post())
        return true;
    Msg::info(NoNameText, this);
    return false;
}

void Tfm_LSGLEdit::cxGrid1Enter()
{
    InLineGrid = true;
}

void Tfm_LSGLEdit::cxGrid1Exit()
{
    InLineGrid = false;
    // A negative row means no line is open, so there is nothing to post or drop.
    const int open = dst_Detail->openRow();
    if (open < 0)
        return;
    // An unfinished line without a name goes without a word.
    if (dst_Detail->text(open, TBillLines::spname).isEmpty())
        dst_Detail->cancel();
    else
        dst_Detail->post();
}

void Tfm_LSGLEdit::PM_PJPopup(const QPoint &pos)
{
    // Outside add and edit mode both actions are hidden and the menu is not shown at all.
    N3->setVisible(editMode());
    N4->setVisible(editMode());
    if (editMode())
        PM_PJ->popup(gd_list->viewport()->mapToGlobal(pos));
}

void Tfm_LSGLEdit::N3Click()
{
    // The open line is posted first; a line without a name blocks the new one and keeps its
    // message.
    if (!editMode() || m_readOnly || !postLine())
        return;
    // The new line is given the bill's number from the header.
    const int row = dst_Detail->appendLine(dst_Master->text(QStringLiteral("BillNo")));
    setCurrentLine(row);
    gd_list->setFocus();
}

void Tfm_LSGLEdit::N4Click()
{
    if (!editMode() || dst_Detail->count() == 0)
        return;
    // With no current line, the first line is the one offered for deletion.
    const int row = currentLine() >= 0 ? currentLine() : 0;
    if (!Msg::ask(QStringLiteral("是否删除当前行"), this))
        return;
    dst_Detail->removeLine(row);
}

int Tfm_LSGLEdit::lineForPick()
{
    // No current line, or no lines at all, appends a new line and makes it current; an existing
    // line not already open is opened for edit; the open one is returned as it is.
    int row = currentLine();
    if (row < 0 || dst_Detail->count() == 0) {
        row = dst_Detail->appendLine(dst_Master->text(QStringLiteral("BillNo")));
        setCurrentLine(row);
    } else if (dst_Detail->openRow() != row) {
        dst_Detail->edit(row);
    }
    return row;
}

void Tfm_LSGLEdit::AddProductLines(const QString &idList)
{
    const QString list = idList.trimmed();
    // Picks are taken only while the header is being edited; an empty pick changes nothing.
    if (list.isEmpty() || !headerEditing())
        return;
    const QVariantList ids = idsOf(list);
    if (ids.isEmpty())
        return;
    const DbResult products = BillStore::products(ids);
    if (!products.ok) {
        Msg::info(ReadFailText + CrCr + products.error, this);
        return;
    }
    int focusRow = -1;
    // A list with a comma appends one line per product even when only one id converts, as "12,"
    // does; a single id fills the current or a new line and posts it.
    if (list.contains(QLatin1Char(','))) {
        focusRow = dst_Detail->appendProducts(products, dst_Master->text(QStringLiteral("BillNo")));
    } else if (!products.isEmpty()) {
        focusRow = lineForPick();
        dst_Detail->fillProduct(focusRow, products, 0);
        dst_Detail->post();
    }
    // When appendProducts returns no row, or the single id finds no product, the focus stays on
    // the current line.
    if (focusRow < 0)
        focusRow = currentLine();
    // The focus goes to the sl cell of the filled line.
    setCurrentLine(focusRow, TBillLines::sl);
    gd_list->setFocus();
}

// ---- lookups -----------------------------------------------------------------------------------

void Tfm_LSGLEdit::setUpLookups()
{
    // The header's name boxes take a pick's name as it stands in the list.
    const auto nameBox = [this](QLineEdit *box, QAction *button, const QString &listForm, const QString &category,
                                const QString &field) {
        auto *lookup = new TReferBox(listForm, category, this);
        lookup->attach(box, button);
        lookup->CanPick = [this] { return editMode(); };
        // A pick is written trimmed to the header field; a typed find is written only in edit
        // mode.
        lookup->Picked = [this, field](const TReferHit &hit) { setMaster(field, hit.Name.trimmed()); };
        lookup->Found = [this, field](const TReferHit &hit, const QString &) {
            if (editMode())
                setMaster(field, hit.Name.trimmed());
        };
        return lookup;
    };
    m_handlerLookup = nameBox(edt_Handler, edt_HandlerButton, QLatin1String(WindowKeys::Employee), QString(),
                              QStringLiteral("Handler"));
    m_fkfsLookup = nameBox(edt_fkfs, edt_fkfsButton, QLatin1String(WindowKeys::Dictionary),
                           QLatin1String(DictCategory::Payment), QStringLiteral("fkfs"));

    m_unitLookup = new TReferBox(QLatin1String(WindowKeys::Units), QString(), this);
    m_unitLookup->attach(edt_Unit, edt_UnitButton);
    m_unitLookup->CanPick = [this] { return editMode(); };
    m_unitLookup->Picked = [this](const TReferHit &hit) { FillCustomer(hit.ID); };
    m_unitLookup->Found = [this](const TReferHit &hit, const QString &typed) {
        // Only a positive numeric id counts as a customer on file; an id of "0", empty or not a
        // number keeps the name as typed.
        if (hit.ID.trimmed().toLongLong() > 0) {
            FillCustomer(hit.ID);
            return;
        }
        // A customer that is not on file (or not one alone): kept as typed, without contact data.
        showCustomer(typed);
        for (const char *field : {"ConName", "Phone", "Address"})
            setMaster(QLatin1String(field), QString());
    };
    m_unitLookup->Missed = [this](const QString &) {
        // The box goes back to the last customer shown, and the focus returns to it for another
        // try.
        showCustomer(m_unitShown);
        edt_Unit->setFocus();
    };

    const struct
    {
        TBillLines::Field field;
        const char *listForm;
        const char *category;
    } cells[] = {{TBillLines::spcode, WindowKeys::Product, ""},
                 {TBillLines::spxh, WindowKeys::Dictionary, DictCategory::Model},
                 {TBillLines::sppp, WindowKeys::Dictionary, DictCategory::Brand},
                 {TBillLines::spdw, WindowKeys::Dictionary, DictCategory::Unit}};
    // Only these four cells get a lookup; the other entries of m_lineLookup stay null, and
    // linePick and lineTyped return for them.
    for (const auto &c : cells)
        m_lineLookup[c.field] = new TReferBox(QLatin1String(c.listForm), QLatin1String(c.category), this);
}

void Tfm_LSGLEdit::FillCustomer(const QString &id)
{
    bool numeric = false;
    // An id that is not a number is read as customer 0.
    const qint64 key = id.trimmed().toLongLong(&numeric);
    const DbResult r = BillStore::customer(numeric ? key : 0);
    if (!r.ok) {
        Msg::info(ReadFailText + CrCr + r.error, this);
        return;
    }
    // When no customer is found, the header keeps its current customer and contact data.
    if (r.isEmpty())
        return;
    showCustomer(r.text(0, QStringLiteral("name")));
    setMaster(QStringLiteral("ConName"), r.text(0, QStringLiteral("contact")));
    const QString mobile = r.text(0, QStringLiteral("mobile"));
    // The mobile number is preferred; the phone number is used only when the mobile is empty.
    setMaster(QStringLiteral("Phone"), mobile.isEmpty() ? r.text(0, QStringLiteral("phone")) : mobile);
    setMaster(QStringLiteral("Address"), r.text(0, QStringLiteral("address")));
}

void Tfm_LSGLEdit::showCustomer(const QString &name)
{
    // m_unitShown is what the Missed handler restores, so it always follows the last name put into
    // the box.
    m_unitShown = name;
    edt_Unit->setText(name);
    edt_Unit->setModified(false);
    setMaster(QStringLiteral("CusName"), name);
}

void Tfm_LSGLEdit::edt_UnitPropertiesButtonClick() { m_unitLookup->ButtonClick(); }
void Tfm_LSGLEdit::edt_HandlerPropertiesButtonClick() { m_handlerLookup->ButtonClick(); }
void Tfm_LSGLEdit::edt_fkfsPropertiesButtonClick() { m_fkfsLookup->ButtonClick(); }
void Tfm_LSGLEdit::edt_UnitPropertiesValidate() { m_unitLookup->Validate(); }

void Tfm_LSGLEdit::dst_MasterHandlerSetText(const QString &Text)
{
    // Outside add and edit mode typed text is not looked up.
    if (!editMode())
        return;
    m_handlerLookup->Validate(Text);
    showHeaderBoxes();
}

void Tfm_LSGLEdit::dst_MasterfkfsSetText(const QString &Text)
{
    if (!editMode())
        return;
    m_fkfsLookup->Validate(Text);
    showHeaderBoxes();
}

void Tfm_LSGLEdit::linePick(TBillLines::Field field)
{
    if (!editMode() || !m_lineLookup[field])
        return;
    TReferHit hit;
    if (field == TBillLines::spcode) {
        // A product pick can hold several ids, so it goes through AddProductLines, which needs the
        // header in editing.
        if (headerEditing() && m_lineLookup[field]->pick(&hit))
            AddProductLines(hit.ID);
        return;
    }
    // The line is opened, or appended, before the picker shows, and the picked name is written to
    // that row.
    const int row = lineForPick();
    if (m_lineLookup[field]->pick(&hit))
        dst_Detail->setValue(row, field, hit.Name.trimmed());
}

void Tfm_LSGLEdit::lineTyped(TBillLines::Field field, const QString &text)
{
    // The product code cell is handled by dst_DetailspcodeSetText, because a found product fills
    // the whole line.
    if (field == TBillLines::spcode) {
        dst_DetailspcodeSetText(text);
        return;
    }
    if (!editMode() || !m_lineLookup[field])
        return;
    const int row = lineForPick();
    TReferHit hit;
    if (m_lineLookup[field]->find(text, &hit))
        dst_Detail->setValue(row, field, hit.Name.trimmed());
}

void Tfm_LSGLEdit::gd_listspcodePropertiesButtonClick() { linePick(TBillLines::spcode); }
void Tfm_LSGLEdit::gd_listspxhPropertiesButtonClick() { linePick(TBillLines::spxh); }
void Tfm_LSGLEdit::gd_listspppPropertiesButtonClick() { linePick(TBillLines::sppp); }
void Tfm_LSGLEdit::gd_listspdwPropertiesButtonClick() { linePick(TBillLines::spdw); }
void Tfm_LSGLEdit::dst_DetailspxhSetText(const QString &Text) { lineTyped(TBillLines::spxh, Text); }
void Tfm_LSGLEdit::dst_DetailspppSetText(const QString &Text) { lineTyped(TBillLines::sppp, Text); }
void Tfm_LSGLEdit::dst_DetailspdwSetText(const QString &Text) { lineTyped(TBillLines::spdw, Text); }

void Tfm_LSGLEdit::dst_DetailspcodeSetText(const QString &Text)
{
    if (!editMode())
        return;
    const QString typed = Text.trimmed();
    TReferHit hit;
    // Text the lookup does not find changes nothing on the line.
    if (!m_lineLookup[TBillLines::spcode]->find(typed, &hit))
        return;
    const QString id = hit.ID.trimmed();
    const int row = lineForPick();
    // A real product id reads the product, fills and posts the line, then moves the focus to its
    // spdw cell.
    if (!id.isEmpty() && id != QLatin1String("0")) {
        const DbResult products = BillStore::products({id.toLongLong()});
        if (!products.ok) {
            Msg::info(ReadFailText + CrCr + products.error, this);
            return;
        }
        if (products.isEmpty())
            return;
        dst_Detail->fillProduct(row, products, 0);
        dst_Detail->post();
        setCurrentLine(row, TBillLines::spdw);
        return;
    }
    // With no product id, the code is kept as typed, and the spname, spxh, sppp, spdw and dj cells
    // are emptied so that nothing of an earlier product is left on the line.
    dst_Detail->setValue(row, TBillLines::spcode, typed);
    for (TBillLines::Field f : {TBillLines::spname, TBillLines::spxh, TBillLines::sppp, TBillLines::spdw, TBillLines::dj})
        dst_Detail->setValue(row, f, QVariant());
}
