#include "ProductEdit.h"

#include "Global.h"
#include "Msg.h"
#include "Refer.h"

#include <QAction>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QStyle>
#include <QTabWidget>

namespace {
const int PriceDigits = 4;

QLineEdit *sized(QLineEdit *e, int maxLength)
{
    e->setMaxLength(maxLength);
    return e;
}

QLabel *requiredLabel(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setStyleSheet(QStringLiteral("color: #800000;"));
    return l;
}
} // namespace

Tfm_ProductEdit::Tfm_ProductEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    setObjectName(QStringLiteral("fm_ProductEdit"));
    setWindowTitle(QString());
    const RecordPage page = addRecordPage(QStringLiteral("商品信息"));
    PageControl1 = page.pages;
    TabSheet1 = page.sheet;
    edt_Code = sized(newLineEdit(TabSheet1, "edt_Code"), 30);
    edt_Name = sized(newLineEdit(TabSheet1, "edt_Name"), 100);
    edt_PY = sized(newLineEdit(TabSheet1, "edt_PY"), 100);
    edt_PY->setFocusPolicy(Qt::ClickFocus);
    edt_Typename = newLineEdit(TabSheet1, "edt_Typename");
    edt_TypenameButton = addPickerButton(edt_Typename, "edt_TypenameButton");
    edt_sppp = sized(newLineEdit(TabSheet1, "edt_sppp"), 50);
    edt_spppButton = addPickerButton(edt_sppp, "edt_spppButton");
    edt_spxh = sized(newLineEdit(TabSheet1, "edt_spxh"), 50);
    edt_spxhButton = addPickerButton(edt_spxh, "edt_spxhButton");
    edt_spdw = sized(newLineEdit(TabSheet1, "edt_spdw"), 10);
    edt_spdwButton = addPickerButton(edt_spdw, "edt_spdwButton");
    edt_spcj = sized(newLineEdit(TabSheet1, "edt_spcj"), 100);
    edt_spcd = sized(newLineEdit(TabSheet1, "edt_spcd"), 100);
    edt_lsj = newLineEdit(TabSheet1, "edt_lsj");
    // numeric(18,4): at most 14 digits before the point and 4 after it.
    edt_lsj->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,14}(\\.\\d{0,4})?")), edt_lsj));
    edt_lsj->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    edt_Memo = sized(newLineEdit(TabSheet1, "edt_Memo"), 300);
    chk_Stop = new QCheckBox(TabSheet1);
    chk_Stop->setObjectName(QStringLiteral("chk_Stop"));
    chk_Stop->setFocusPolicy(Qt::ClickFocus);

    QFormLayout *form = page.form;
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
    layout()->setSizeConstraint(QLayout::SetFixedSize);

    dst_List->CommandText = QStringLiteral("select A.*,B.Name as TypeName from tProduct A"
                                           " left join tProductClass B on A.typeid=B.autoid where A.autoid=?");
    dst_List->TableName = QStringLiteral("tProduct");
    dst_List->bind(edt_Code, QStringLiteral("code"));
    dst_List->bind(edt_Name, QStringLiteral("name"));
    dst_List->bind(edt_PY, QStringLiteral("py"));
    dst_List->bind(edt_sppp, QStringLiteral("sppp"));
    dst_List->bind(edt_spxh, QStringLiteral("spxh"));
    dst_List->bind(edt_spdw, QStringLiteral("spdw"));
    dst_List->bind(edt_spcj, QStringLiteral("spcj"));
    dst_List->bind(edt_spcd, QStringLiteral("spcd"));
    dst_List->bind(edt_Memo, QStringLiteral("memo"));
    dst_List->bind(chk_Stop, QStringLiteral("STOP"), 1, 0);
    connect(dst_List, &TRecordSet::NewRecord, this, &Tfm_ProductEdit::dst_ListNewRecord);
    connect(dst_List, &TRecordSet::stateChanged, this, &Tfm_ProductEdit::showPrice);
    connect(dst_List, &TRecordSet::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("lsj"), Qt::CaseInsensitive) == 0 && !m_priceTyping)
            showPrice();
    });

    m_sppp = {edt_sppp, QStringLiteral("3"), QStringLiteral("sppp"), QString(), false};
    m_spxh = {edt_spxh, QStringLiteral("22"), QStringLiteral("spxh"), QString(), false};
    m_spdw = {edt_spdw, QStringLiteral("5"), QStringLiteral("spdw"), QString(), false};

    connect(edt_Name, &QLineEdit::textEdited, this, &Tfm_ProductEdit::cxDBButtonEdit2PropertiesChange);
    connect(edt_TypenameButton, &QAction::triggered, this, &Tfm_ProductEdit::edt_TypenamePropertiesButtonClick);
    connect(edt_Typename, &QLineEdit::textEdited, this, [this] { m_classTyped = true; });
    connect(edt_Typename, &QLineEdit::editingFinished, this, [this] {
        if (m_classTyped)
            edt_TypenamePropertiesValidate();
    });
    connect(edt_spppButton, &QAction::triggered, this, &Tfm_ProductEdit::edt_spppPropertiesButtonClick);
    connect(edt_spxhButton, &QAction::triggered, this, &Tfm_ProductEdit::edt_spxhPropertiesButtonClick);
    connect(edt_spdwButton, &QAction::triggered, this, &Tfm_ProductEdit::edt_spdwPropertiesButtonClick);
    const QList<std::pair<DictBox *, void (Tfm_ProductEdit::*)()>> validators = {
        {&m_sppp, &Tfm_ProductEdit::edt_spppPropertiesValidate},
        {&m_spxh, &Tfm_ProductEdit::edt_spxhPropertiesValidate},
        {&m_spdw, &Tfm_ProductEdit::edt_spdwPropertiesValidate},
    };
    for (const auto &[d, validate] : validators) {
        connect(d->box, &QLineEdit::textEdited, this, [d] { d->typed = true; });
        connect(d->box, &QLineEdit::editingFinished, this, [this, d, validate] {
            if (d->typed)
                (this->*validate)();
        });
    }
    connect(edt_lsj, &QLineEdit::textEdited, this, &Tfm_ProductEdit::priceEdited);
    connect(edt_lsj, &QLineEdit::editingFinished, this, &Tfm_ProductEdit::showPrice);
}

QAction *Tfm_ProductEdit::addPickerButton(QLineEdit *box, const char *name)
{
    QAction *a = box->addAction(style()->standardIcon(QStyle::SP_FileDialogContentsView), QLineEdit::TrailingPosition);
    a->setObjectName(QLatin1String(name));
    return a;
}

bool Tfm_ProductEdit::editing() const
{
    return dst_List->state() == TRecordSet::Edit || dst_List->state() == TRecordSet::Insert;
}

// ------------------------------------------------------------------------------------------------
// The price

QString Tfm_ProductEdit::PriceText(const QVariant &value)
{
    if (value.isNull())
        return QString();
    bool ok = false;
    const double d = value.toString().trimmed().toDouble(&ok);
    if (!ok)
        return QString();
    const double v = RoundFloat(PriceDigits, d);
    if (v == 0)
        return QString();
    QString t = QString::number(v, 'f', PriceDigits);
    while (t.endsWith(QLatin1Char('0')))
        t.chop(1);
    if (t.endsWith(QLatin1Char('.')))
        t.chop(1);
    return t;
}

bool Tfm_ProductEdit::ParsePrice(const QString &text, QVariant *value)
{
    const QString t = text.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String(".") || t == QLatin1String("-.")) {
        *value = QVariant();
        return true;
    }
    bool ok = false;
    const double d = t.toDouble(&ok);
    if (!ok)
        return false;
    *value = RoundFloat(PriceDigits, d);
    return true;
}

void Tfm_ProductEdit::priceEdited()
{
    if (!editing() || dst_List->isReadOnly())
        return;
    QVariant v;
    if (!ParsePrice(edt_lsj->text(), &v))
        return;
    // The same amount in another spelling ("12.5" over a stored "12.5000") is no change.
    const QVariant old = dst_List->value(QStringLiteral("lsj"));
    if (old.isNull() == v.isNull() && (v.isNull() || RoundFloat(PriceDigits, old.toString().toDouble()) == v.toDouble()))
        return;
    m_priceTyping = true;
    dst_List->setValue(QStringLiteral("lsj"), v);
    m_priceTyping = false;
}

void Tfm_ProductEdit::showPrice()
{
    const QString t = PriceText(dst_List->value(QStringLiteral("lsj")));
    if (edt_lsj->text() != t)
        edt_lsj->setText(t);
    edt_lsj->setReadOnly(!editing() || dst_List->isReadOnly());
}

// ------------------------------------------------------------------------------------------------

void Tfm_ProductEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    if (m_shown)
        return; // shown again: keep what was typed
    m_shown = true;
    dst_ListAfterScroll();
    if (EditMode != 1 && EditMode != 2) {
        edt_Typename->setReadOnly(true);
        edt_lsj->setReadOnly(true);
    }
    if (EditMode == 2)
        dst_List->setFieldReadOnly(QStringLiteral("CODE"), true);
    if (!edt_Code->text().trimmed().isEmpty())
        edt_Name->setFocus();
}

void Tfm_ProductEdit::dst_ListAfterScroll()
{
    showClass(dst_List->text(QStringLiteral("TypeName")));
    settleDictBoxes();
    showPrice();
}

void Tfm_ProductEdit::dst_ListNewRecord()
{
    dst_List->setValue(QStringLiteral("code"),
                       NextCode(QStringLiteral("tProduct"), QStringLiteral("CODE"), QStringLiteral("autoid")));
    dst_List->setValue(QStringLiteral("stop"), 0);
    dst_ListAfterScroll();
}

void Tfm_ProductEdit::cxDBButtonEdit2PropertiesChange()
{
    SetPyFromName(edt_Name->text());
}

// ------------------------------------------------------------------------------------------------
// The class box

void Tfm_ProductEdit::showClass(const QString &name)
{
    edt_Typename->setText(name);
    m_classShown = name;
    m_classTyped = false;
}

void Tfm_ProductEdit::edt_TypenamePropertiesButtonClick()
{
    if (EditMode != 1 && EditMode != 2)
        return;
    TRefer refer;
    if (refer.SelectFromList(QStringLiteral("fm_ProductClass"), QString(), QString(), QStringLiteral("1"), QString()) == 1) {
        bool numeric = false;
        const qint64 id = refer.ID.toLongLong(&numeric);
        dst_List->setValue(QStringLiteral("typeid"), numeric ? id : 0);
        showClass(refer.Name);
    }
    refer.FreeListForm();
}

void Tfm_ProductEdit::edt_TypenamePropertiesValidate()
{
    m_classTyped = false;
    TRefer refer;
    if (refer.LookupByText(QStringLiteral("fm_ProductClass"), edt_Typename->text().trimmed(), QString(), 1, QString()) == 1) {
        bool numeric = false;
        const qint64 id = refer.ID.toLongLong(&numeric);
        dst_List->setValue(QStringLiteral("typeid"), numeric ? id : 0);
        showClass(refer.Name);
    } else {
        showClass(m_classShown);
        edt_Typename->setFocus();
    }
    refer.FreeListForm();
}

// ------------------------------------------------------------------------------------------------
// Brand, model and unit

void Tfm_ProductEdit::settleDictBoxes()
{
    for (DictBox *d : {&m_sppp, &m_spxh, &m_spdw}) {
        d->settled = dst_List->text(d->field);
        d->typed = false;
    }
}

void Tfm_ProductEdit::dictButtonClick(DictBox &d)
{
    if (EditMode != 1 && EditMode != 2)
        return;
    TRefer refer;
    if (refer.SelectFromList(QStringLiteral("fm_Dictionary"), d.category, QString(), QStringLiteral("1"), QString()) == 1) {
        dst_List->setValue(d.field, refer.Name);
        d.settled = refer.Name;
        d.typed = false;
    }
    refer.FreeListForm();
}

void Tfm_ProductEdit::dictValidate(DictBox &d)
{
    d.typed = false;
    TRefer refer;
    // A text that names no single entry is kept as typed: free text is a valid brand, model or unit.
    if (refer.LookupByText(QStringLiteral("fm_Dictionary"), d.box->text().trimmed(), d.category, 0, QString()) == 1) {
        dst_List->setValue(d.field, refer.Name);
        d.box->setText(refer.Name);
        d.settled = refer.Name;
    } else {
        dst_List->setValue(d.field, d.settled);
        d.box->setText(d.settled);
        d.box->setFocus();
    }
    refer.FreeListForm();
}

void Tfm_ProductEdit::edt_spppPropertiesButtonClick() { dictButtonClick(m_sppp); }
void Tfm_ProductEdit::edt_spppPropertiesValidate() { dictValidate(m_sppp); }
void Tfm_ProductEdit::edt_spxhPropertiesButtonClick() { dictButtonClick(m_spxh); }
void Tfm_ProductEdit::edt_spxhPropertiesValidate() { dictValidate(m_spxh); }
void Tfm_ProductEdit::edt_spdwPropertiesButtonClick() { dictButtonClick(m_spdw); }
void Tfm_ProductEdit::edt_spdwPropertiesValidate() { dictValidate(m_spdw); }

// ------------------------------------------------------------------------------------------------

void Tfm_ProductEdit::btn_ContinueClick(QObject *Sender)
{
    const QString code = edt_Code->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,物品编码不能为空!"), this);
        return;
    }
    if (edt_Name->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,物品名称不能为空!"), this);
        return;
    }
    const DbResult r = fm_DM->query(QStringLiteral("SELECT autoid FROM tProduct WHERE CODE=?"), {code});
    if (!r.ok) {
        Msg::info(QStringLiteral("对不起,读取数据表失败") + QStringLiteral("\r\r") + r.error, this);
        return;
    }
    if (EditMode == 1 && !r.isEmpty()) {
        Msg::info(QStringLiteral("对不起,该物品编码已存在!"), this);
        return;
    }
    // Also when the product is gone: its code was changed or its row deleted elsewhere.
    if (EditMode == 2 && (r.isEmpty() || r.text(0, QStringLiteral("autoid")) != dst_List->text(QStringLiteral("autoid")))) {
        Msg::info(QStringLiteral("对不起,该物品编码和已有编码重复!"), this);
        return;
    }
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
    edt_Name->setFocus();
}
