/*
 * A single-record product dialog that builds its form, binds the text fields to dst_List and
 * attaches reference boxes for the class, brand, model and unit. The price lsj is handled by hand.
 * priceEdited writes each parsed keystroke into the record. showPrice writes the record's value
 * back on state changes, outside field changes and when editing finishes, and m_priceTyping keeps
 * the two from feeding each other. New records get the next code and stop = 0, and saving runs the
 * empty and duplicate checks before the base save.
 */
#include "ProductEdit.h"

#include "BillMath.h"
#include "Editors.h"
#include "Global.h"
#include "Msg.h"
#include "Records.h"
#include "ReferBox.h"
#include "WindowKeys.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QTabWidget>

namespace {
using BillMath::PriceDigits;
} // namespace

Tfm_ProductEdit::Tfm_ProductEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    setObjectName(QStringLiteral("fm_ProductEdit"));
    setWindowTitle(QString());
    QFormLayout *form = addCodedPage(this, Records::byKey(WindowKeys::Product), QStringLiteral("商品信息"), 30, 100);
    edt_Typename = newLineEdit(TabSheet1, "edt_Typename");
    edt_TypenameButton = TReferBox::addPickerButton(edt_Typename, "edt_TypenameButton");
    edt_sppp = newLineEdit(TabSheet1, "edt_sppp", 50);
    edt_spppButton = TReferBox::addPickerButton(edt_sppp, "edt_spppButton");
    edt_spxh = newLineEdit(TabSheet1, "edt_spxh", 50);
    edt_spxhButton = TReferBox::addPickerButton(edt_spxh, "edt_spxhButton");
    edt_spdw = newLineEdit(TabSheet1, "edt_spdw", 10);
    edt_spdwButton = TReferBox::addPickerButton(edt_spdw, "edt_spdwButton");
    edt_spcj = newLineEdit(TabSheet1, "edt_spcj", 100);
    edt_spcd = newLineEdit(TabSheet1, "edt_spcd", 100);
    edt_lsj = newLineEdit(TabSheet1, "edt_lsj");
    // numeric(18,4), and only what is stored exactly: at most 4 decimals and 15 significant digits.
    edt_lsj->setValidator(new TDecimalValidator(PriceDigits, true, edt_lsj));
    edt_lsj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edt_Memo = newLineEdit(TabSheet1, "edt_Memo", 300);
    chk_Stop = addStopBox(TabSheet1, QStringLiteral("STOP"));
    // With click focus the stop box is reached only by mouse and is skipped by Tab.
    chk_Stop->setFocusPolicy(Qt::ClickFocus);

    form->addRow(requiredLabel(QStringLiteral("物品编码："), TabSheet1), edt_Code);
    form->addRow(requiredLabel(QStringLiteral("物品名称："), TabSheet1), edt_Name);
    form->addRow(QStringLiteral("助 记 码："), edt_PY);
    form->addRow(QStringLiteral("物品分类："), edt_Typename);
    form->addRow(QStringLiteral("物品品牌："), edt_sppp);
    form->addRow(QStringLiteral("规格型号："), edt_spxh);
    form->addRow(QStringLiteral("计量单位："), edt_spdw);
    form->addRow(QStringLiteral("生产厂家："), edt_spcj);
    form->addRow(QStringLiteral("产    地："), edt_spcd);
    form->addRow(QStringLiteral("默认售价："), edt_lsj);
    form->addRow(QStringLiteral("备注信息："), edt_Memo);
    form->addRow(QStringLiteral("是否停用："), chk_Stop);
    // SetFixedSize gives the dialog the size its layout asks for and stops it being resized.
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    // The class and price boxes stay unbound: the class goes through m_class and the price through
    // priceEdited and showPrice.
    dst_List->bind(edt_sppp, QStringLiteral("sppp"));
    dst_List->bind(edt_spxh, QStringLiteral("spxh"));
    dst_List->bind(edt_spdw, QStringLiteral("spdw"));
    dst_List->bind(edt_spcj, QStringLiteral("spcj"));
    dst_List->bind(edt_spcd, QStringLiteral("spcd"));
    dst_List->bind(edt_Memo, QStringLiteral("memo"));
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_ProductEdit::dst_ListNewRecord);
    connect(dst_List, &TRecordSet::stateChanged, this, &Tfm_ProductEdit::showPrice);
    // Only an lsj change made outside priceEdited repaints the box, since rewriting it while the
    // user types would replace the half-typed text.
    connect(dst_List, &TRecordSet::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("lsj"), Qt::CaseInsensitive) == 0 && !m_priceTyping)
            showPrice();
    });

    m_class = TReferBox::key(this, edt_Typename, edt_TypenameButton, WindowKeys::ProductClass,
                             QStringLiteral("typeid"), QStringLiteral("TypeName"));
    m_sppp = TReferBox::text(this, edt_sppp, edt_spppButton, DictCategory::Brand, QStringLiteral("sppp"));
    m_spxh = TReferBox::text(this, edt_spxh, edt_spxhButton, DictCategory::Model, QStringLiteral("spxh"));
    m_spdw = TReferBox::text(this, edt_spdw, edt_spdwButton, DictCategory::Unit, QStringLiteral("spdw"));
    // textEdited fires only for user typing, not for setText in showPrice, so writing the text
    // back never re-enters priceEdited.
    connect(edt_lsj, &QLineEdit::textEdited, this, &Tfm_ProductEdit::priceEdited);
    connect(edt_lsj, &QLineEdit::editingFinished, this, &Tfm_ProductEdit::showPrice);
}

bool Tfm_ProductEdit::editing() const
{
    // Only Edit and Insert let the price be written; in any other state the price box is
    // read-only.
    return dst_List->state() == TRecordSet::Edit || dst_List->state() == TRecordSet::Insert;
}

// ------------------------------------------------------------------------------------------------
// The price

QString Tfm_ProductEdit::PriceText(const QVariant &value)
{
    return BillMath::PriceText(value);
}

bool Tfm_ProductEdit::ParsePrice(const QString &text, QVariant *value)
{
    const QString t = text.trimmed();
    // Blank text and the lone starts '-', '.' and '-.' all mean no price, so a cleared or
    // just-begun entry stores null instead of being refused.
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.")) {
        *value = QVariant();
        return true;
    }
    double d = 0;
    // ParseDecimal refuses text beyond PriceDigits; a refusal returns false and leaves *value
    // untouched.
    if (ParseDecimal(t, PriceDigits, false, &d) != DecimalOk)
        return false;
    *value = d;
    return true;
}

void Tfm_ProductEdit::priceEdited()
{
    // Typing into a record that cannot be written is ignored; showPrice later restores the stored
    // text.
    if (!editing() || dst_List->isReadOnly())
        return;
    QVariant v;
    // Text that does not parse stays in the box but is not written, so the record keeps its last
    // valid price.
    if (!ParsePrice(edt_lsj->text(), &v))
        return;
    // The same amount in another spelling ("12.5" over a stored "12.5000") is no change.
    const QVariant old = dst_List->value(QStringLiteral("lsj"));
    // Null over null is no change. A stored "12.5000" reads as 12.5, rounds to 12.5 at PriceDigits
    // and equals the typed 12.5, so nothing is written and no field change is raised.
    if (old.isNull() == v.isNull() && (v.isNull() || RoundFloat(PriceDigits, old.toString().toDouble()) == v.toDouble()))
        return;
    // The flag tells the fieldChanged handler that this change came from typing, so the box is not
    // rewritten under the cursor. It is cleared right after so later outside changes repaint
    // again.
    m_priceTyping = true;
    dst_List->setValue(QStringLiteral("lsj"), v);
    m_priceTyping = false;
}

void Tfm_ProductEdit::showPrice()
{
    const QString t = PriceText(dst_List->value(QStringLiteral("lsj")));
    // setText only runs when the text differs, which leaves the cursor alone when nothing changed.
    if (edt_lsj->text() != t)
        edt_lsj->setText(t);
    // Read-only is recomputed on every call because state changes also arrive here.
    edt_lsj->setReadOnly(!editing() || dst_List->isReadOnly());
}

// ------------------------------------------------------------------------------------------------

void Tfm_ProductEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    // The setup below runs only on the first showing.
    if (!firstShow())
        return;
    dst_ListAfterScroll();
    // Any EditMode other than 1 or 2 locks the class and price boxes from the start.
    if (EditMode != 1 && EditMode != 2) {
        edt_Typename->setReadOnly(true);
        edt_lsj->setReadOnly(true);
    }
    lockCodeAndFocus(edt_Code, edt_Name, QStringLiteral("CODE"));
}

void Tfm_ProductEdit::dst_ListAfterScroll()
{
    // Each reference box re-reads the current row so its text matches the row just reached, and
    // then the price box is refreshed.
    for (TReferBox *box : {m_class, m_sppp, m_spxh, m_spdw})
        box->Settle();
    showPrice();
}

void Tfm_ProductEdit::dst_ListNewRecord()
{
    // NextCode proposes the next CODE in tProduct from autoid; stop = 0 makes a new product start
    // as not stopped.
    dst_List->setValue(QStringLiteral("code"),
                       NextCode(QStringLiteral("tProduct"), QStringLiteral("CODE"), QStringLiteral("autoid")));
    dst_List->setValue(QStringLiteral("stop"), 0);
    // Refreshing after the defaults are set lets the reference and price boxes show the new row.
    dst_ListAfterScroll();
}

// ------------------------------------------------------------------------------------------------
// The class box; brand, model and unit

void Tfm_ProductEdit::edt_TypenamePropertiesButtonClick() { m_class->ButtonClick(); }
// Each pair forwards the box's button click and validation to its reference box, which does the
// picking and checking.
void Tfm_ProductEdit::edt_TypenamePropertiesValidate() { m_class->Validate(); }
void Tfm_ProductEdit::edt_spppPropertiesButtonClick() { m_sppp->ButtonClick(); }
void Tfm_ProductEdit::edt_spppPropertiesValidate() { m_sppp->Validate(); }
void Tfm_ProductEdit::edt_spxhPropertiesButtonClick() { m_spxh->ButtonClick(); }
void Tfm_ProductEdit::edt_spxhPropertiesValidate() { m_spxh->Validate(); }
void Tfm_ProductEdit::edt_spdwPropertiesButtonClick() { m_spdw->ButtonClick(); }
void Tfm_ProductEdit::edt_spdwPropertiesValidate() { m_spdw->Validate(); }

// ------------------------------------------------------------------------------------------------

void Tfm_ProductEdit::btn_ContinueClick(QObject *Sender)
{
    // The product's code changed or its row deleted elsewhere is refused like a code of another.
    static const SaveChecks Checks{QStringLiteral("对不起,物品编码不能为空!"), EmptyProductNameText,
                                   QStringLiteral("tProduct"), QStringLiteral("对不起,该物品编码已存在!"),
                                   QStringLiteral("对不起,该物品编码和已有编码重复!"),
                                   QStringLiteral("对不起,该物品编码和已有编码重复!")};
    // The checks are built once on the first call. A refusal shows its message and stops the save;
    // otherwise the base save runs and focus goes back to the name box.
    if (!CheckBeforeSave(Checks, edt_Code, edt_Name))
        return;
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
    edt_Name->setFocus();
}
