#include "LSGLEdit.h"

#include "AppWindows.h"
#include "BillCheck.h"
#include "BillMath.h"
#include "BillStore.h"
#include "DM.h"
#include "Editors.h"
#include "Global.h"
#include "GridPanel.h"
#include "GridStorage.h"
#include "Msg.h"
#include "RecordSet.h"
#include "Refer.h"
#include "ReportCommands.h"
#include "Rights.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPushButton>
#include <QStyle>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

using BillMath::FromCents;
using BillMath::MoneyText;

namespace {
const QDate NoDate(1900, 1, 1);
const QString CrCr = QStringLiteral("\r\r");
const QString NoDataText = NoCurrentDataText;
using BillCheck::NoNameText;
using BillStore::ReadFailText;

QLineEdit *newEdit(QWidget *parent, const char *name, int maxLength)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QPushButton *newButton(QWidget *parent, const char *name, const QString &caption)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QAction *addPickButton(QLineEdit *edit, const char *name)
{
    QAction *a = edit->addAction(edit->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                 QLineEdit::TrailingPosition);
    a->setObjectName(QLatin1String(name));
    return a;
}

// The ids of a product pick ("12,7,9"); anything that is not a whole number is passed over.
QVariantList idsOf(const QString &idList)
{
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

Tfm_LSGLEdit::Tfm_LSGLEdit(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    // A second bill window open at the same time keeps its own name, and so its own layout file.
    QString name = QStringLiteral("fm_LSGLEdit");
    for (int n = 1; AppWindows::findForm(name); ++n)
        name = QStringLiteral("fm_LSGLEdit_%1").arg(n);
    setObjectName(name);
    setWindowTitle(QStringLiteral("单据录入"));
    RightCode = Rights::BillEntry;
    ReportCode.clear();
    ModuleName = QStringLiteral("零售出库单");
    FormCode = QStringLiteral("fm_LSGLEdit");

    dst_Master = new TRecordSet(this);
    dst_Master->setObjectName(QStringLiteral("dst_Master"));
    dst_Detail = new TBillLines(this);
    dst_Detail->setObjectName(QStringLiteral("dst_Detail"));

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("RzPanel1"));
    auto *grid = new QGridLayout(header);
    edt_BillNo = newEdit(header, "edt_BillNo", 30);
    edt_Date = new QDateEdit(header);
    edt_Date->setObjectName(QStringLiteral("edt_Date"));
    edt_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edt_Date->setCalendarPopup(true);
    edt_Date->setMinimumDate(NoDate);
    edt_Date->setSpecialValueText(QStringLiteral(" "));
    edt_Date->setDate(NoDate);
    edt_OptName = newEdit(header, "edt_OptName", 100);
    edt_Handler = newEdit(header, "edt_Handler", 100);
    edt_Unit = newEdit(header, "edt_Unit", 100);
    edt_ConName = newEdit(header, "edt_ConName", 100);
    edt_Phone = newEdit(header, "edt_Phone", 100);
    edt_Address = newEdit(header, "edt_Address", 100);
    edt_fkfs = newEdit(header, "edt_fkfs", 100);
    edt_InvoiceNo = newEdit(header, "edt_InvoiceNo", 50);
    edt_zje = newEdit(header, "edt_zje", 0);
    edt_yhe = newEdit(header, "edt_yhe", 0);
    edt_fkje = newEdit(header, "edt_fkje", 0);
    edt_Memo = newEdit(header, "edt_Memo", 300);
    edt_HandlerButton = addPickButton(edt_Handler, "edt_HandlerButton");
    edt_UnitButton = addPickButton(edt_Unit, "edt_UnitButton");
    edt_fkfsButton = addPickButton(edt_fkfs, "edt_fkfsButton");
    for (QLineEdit *e : {edt_zje, edt_yhe, edt_fkje})
        e->setAlignment(Qt::AlignRight);
    edt_yhe->setValidator(new TDecimalValidator(2, false, edt_yhe));
    for (QLineEdit *e : {edt_BillNo, edt_OptName, edt_zje, edt_fkje}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
        e->setPalette(pal);
    }

    const struct
    {
        const char *caption;
        QWidget *editor;
    } boxes[] = {
        {"单据编号：", edt_BillNo}, {"开单日期：", edt_Date},    {"开 单 员：", edt_OptName}, {"经 办 人：", edt_Handler},
        {"客户名称：", edt_Unit},   {"联 系 人：", edt_ConName}, {"联系电话：", edt_Phone},   {"客户地址：", edt_Address},
        {"结款方式：", edt_fkfs},   {"发 票 号：", edt_InvoiceNo}, {"总 金 额：", edt_zje},   {"优惠金额：", edt_yhe},
        {"应收金额：", edt_fkje},   {"备注信息：", edt_Memo},
    };
    int i = 0;
    for (const auto &b : boxes) {
        const int row = i / 4, col = (i % 4) * 2;
        auto *label = new QLabel(QString::fromUtf8(b.caption), header);
        label->setBuddy(b.editor);
        grid->addWidget(label, row, col);
        if (b.editor == edt_Memo)
            grid->addWidget(b.editor, row, col + 1, 1, 5);
        else
            grid->addWidget(b.editor, row, col + 1);
        ++i;
    }

    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gd_list = new TLineGrid(cxGrid1);
    gd_list->setObjectName(QStringLiteral("gd_list"));
    gd_list->setModel(dst_Detail);
    auto *delegate = new TLineDelegate(this);
    gd_list->setItemDelegate(delegate);
    connect(delegate, &TLineDelegate::pickRequested, this, [this](TBillLines::Field f) {
        switch (f) {
        case TBillLines::spcode: gd_listspcodePropertiesButtonClick(); break;
        case TBillLines::spxh: gd_listspxhPropertiesButtonClick(); break;
        case TBillLines::sppp: gd_listspppPropertiesButtonClick(); break;
        default: gd_listspdwPropertiesButtonClick(); break;
        }
    });
    gd_list->setSortingEnabled(false);
    gd_list->setSelectionBehavior(QAbstractItemView::SelectItems);
    gd_list->setSelectionMode(QAbstractItemView::SingleSelection);
    gd_list->setTabKeyNavigation(true);
    gd_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    gd_list->horizontalHeader()->setSectionsMovable(true);
    gd_list->verticalHeader()->setDefaultSectionSize(22);
    gd_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    for (int c = 0; c < dst_Detail->columnCount(); ++c)
        gd_list->setColumnWidth(c, dst_Detail->headerData(c, Qt::Horizontal, TGirdStorage::HiddenWidthRole).toInt());
    gridLayout->addWidget(gd_list, 1);
    auto *footer = new QWidget(cxGrid1);
    footer->setObjectName(QStringLiteral("gd_listFooter"));
    auto *footerLayout = new QHBoxLayout(footer);
    footerLayout->setContentsMargins(6, 2, 6, 2);
    lbl_Count = new QLabel(footer);
    lbl_Count->setObjectName(QStringLiteral("lbl_Count"));
    lbl_SumSl = new QLabel(footer);
    lbl_SumSl->setObjectName(QStringLiteral("lbl_SumSl"));
    lbl_SumJe = new QLabel(footer);
    lbl_SumJe->setObjectName(QStringLiteral("lbl_SumJe"));
    for (QLabel *l : {lbl_SumSl, lbl_SumJe}) {
        l->setMinimumWidth(90);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    footerLayout->addWidget(lbl_Count);
    footerLayout->addStretch(1);
    footerLayout->addWidget(new QLabel(QStringLiteral("数量合计："), footer));
    footerLayout->addWidget(lbl_SumSl);
    footerLayout->addSpacing(24);
    footerLayout->addWidget(new QLabel(QStringLiteral("金额合计："), footer));
    footerLayout->addWidget(lbl_SumJe);
    gridLayout->addWidget(footer);

    PM_PJ = new QMenu(this);
    PM_PJ->setObjectName(QStringLiteral("PM_PJ"));
    N3 = PM_PJ->addAction(QStringLiteral("增加行"));
    N3->setObjectName(QStringLiteral("N3"));
    N4 = PM_PJ->addAction(QStringLiteral("删除行"));
    N4->setObjectName(QStringLiteral("N4"));
    gd_list->setContextMenuPolicy(Qt::CustomContextMenu);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("RzPanel2"));
    auto *barLayout = new QHBoxLayout(bar);
    btn_First = newButton(bar, "btn_First", QStringLiteral("首页"));
    btn_Pre = newButton(bar, "btn_Pre", QStringLiteral("上一页"));
    btn_Next = newButton(bar, "btn_Next", QStringLiteral("下一页"));
    btn_End = newButton(bar, "btn_End", QStringLiteral("末页"));
    btn_Add = newButton(bar, "btn_Add", QStringLiteral("添加"));
    btn_Edit = newButton(bar, "btn_Edit", QStringLiteral("编辑"));
    btn_Del = newButton(bar, "btn_Del", QStringLiteral("删除"));
    btn_Save = newButton(bar, "btn_Save", QStringLiteral("保存(&S)"));
    btn_Cancel = newButton(bar, "btn_Cancel", QStringLiteral("取消(&C)"));
    btn_Exit = newButton(bar, "btn_Exit", QStringLiteral("退出(&X)"));
    // A button with a drop-down: pressing it prints, its arrow opens the report commands.
    btn_Report = new QToolButton(bar);
    btn_Report->setObjectName(QStringLiteral("btn_Report"));
    btn_Report->setText(QStringLiteral("打印"));
    btn_Report->setToolButtonStyle(Qt::ToolButtonTextOnly);
    btn_Report->setMinimumSize(btn_Exit->sizeHint());
    barLayout->addStretch(1);
    for (QPushButton *b : {btn_First, btn_Pre, btn_Next, btn_End, btn_Add, btn_Edit, btn_Del, btn_Save, btn_Cancel})
        barLayout->addWidget(b);
    barLayout->addWidget(btn_Report);
    barLayout->addWidget(btn_Exit);
    rmrpt_List = new TReportCommands(this, RightCode, ModuleName, FormCode, ReportCode);
    pm_Print = rmrpt_List->addMenu(btn_Report, QStringLiteral("pm_Print"), false, "btn_ReportClick");
    rmrpt_List->DataOpen = [this] { return dst_Master->isOpen(); };
    rmrpt_List->DataCount = [this] { return dst_Master->recordCount(); };
    rmrpt_List->DefineVariables = [this] { DefineReportVariables(); };
    rmrpt_List->SetVariables = [this] { SetReportVariables(); };
    // The header is the bill on show; the lines are read where the grid holds them.
    rmrpt_List->setBand(
        false, QStringLiteral("报表字段"),
        {"autoid=", "BillNo=单据编号", "dtDate=开单日期", "OptName=开单员", "Handler=经办人", "CusName=客户名称",
         "ConName=联系人", "Phone=联系电话", "Address=客户地址", "fkfs=结款方式", "InvoiceNo=发票号", "zje=总金额",
         "yhe=优惠金额", "fkje=应收金额", "memo=主备注", "UpdateTime=", "PrintNum=打印次数"},
        [this] { return dst_Master->isOpen() && dst_Master->recordCount() > 0 ? 1 : 0; },
        [this](int, const QString &field) { return dst_Master->value(field); },
        {{{QStringLiteral("zje"), 2}, {QStringLiteral("yhe"), 2}, {QStringLiteral("fkje"), 2}}, {QStringLiteral("dtDate")}});
    QStringList lineFields;
    for (int f = 0; f < TBillLines::FieldCount; ++f)
        lineFields << TBillLines::fieldName(TBillLines::Field(f));
    rmrpt_List->setBand(
        true, QStringLiteral("明细字段"),
        {"autoid=", "BillNo=", "spcode=物品编码", "spname=物品名称", "spxh=规格型号", "sppp=物品品牌", "spdw=单位",
         "sl=数量", "dj=单价", "je=金额", "memo=备注"},
        [this] { return dst_Detail->count(); },
        [this, lineFields](int row, const QString &field) {
            const int f = lineFields.indexOf(field);
            return f < 0 ? QVariant() : dst_Detail->value(row, TBillLines::Field(f));
        },
        {{{QStringLiteral("sl"), 2}, {QStringLiteral("dj"), 2}, {QStringLiteral("je"), 2}}, {}});

    auto *main = new QVBoxLayout(this);
    main->addWidget(header);
    main->addWidget(cxGrid1, 1);
    main->addWidget(bar);
    resize(900, 560);

    dst_Master->bind(edt_BillNo, QStringLiteral("BillNo"));
    dst_Master->bind(edt_OptName, QStringLiteral("OptName"));
    dst_Master->bind(edt_ConName, QStringLiteral("ConName"));
    dst_Master->bind(edt_Phone, QStringLiteral("Phone"));
    dst_Master->bind(edt_Address, QStringLiteral("Address"));
    dst_Master->bind(edt_InvoiceNo, QStringLiteral("InvoiceNo"));
    dst_Master->bind(edt_Memo, QStringLiteral("memo"));
    connect(dst_Master, &TRecordSet::NewRecord, this, &Tfm_LSGLEdit::dst_MasterNewRecord);
    connect(dst_Master, &TRecordSet::fieldChanged, this, [this] { showHeaderBoxes(); });
    connect(dst_Master, &TRecordSet::stateChanged, this, [this] { showHeaderBoxes(); });
    connect(dst_Detail, &TBillLines::linesChanged, this, &Tfm_LSGLEdit::showFooter);
    connect(dst_Detail, &TBillLines::valueRefused, this, [this](const QString &message) { Msg::info(message, this); });
    connect(dst_Detail, &TBillLines::cellTyped, this, [this](int row, TBillLines::Field f, const QString &text) {
        setCurrentLine(row, f);
        switch (f) {
        case TBillLines::spcode: dst_DetailspcodeSetText(text); break;
        case TBillLines::spxh: dst_DetailspxhSetText(text); break;
        case TBillLines::sppp: dst_DetailspppSetText(text); break;
        default: dst_DetailspdwSetText(text); break;
        }
    });

    // Typed text in the picker boxes is resolved when the box is left.
    connect(edt_Handler, &QLineEdit::editingFinished, this, [this] {
        if (edt_Handler->isModified())
            dst_MasterHandlerSetText(edt_Handler->text());
        edt_Handler->setModified(false);
        showHeaderBoxes();
    });
    connect(edt_fkfs, &QLineEdit::editingFinished, this, [this] {
        if (edt_fkfs->isModified())
            dst_MasterfkfsSetText(edt_fkfs->text());
        edt_fkfs->setModified(false);
        showHeaderBoxes();
    });
    connect(edt_Unit, &QLineEdit::editingFinished, this, [this] {
        if (edt_Unit->isModified())
            edt_UnitPropertiesValidate();
        edt_Unit->setModified(false);
    });
    connect(edt_yhe, &QLineEdit::editingFinished, this, [this] {
        if (edt_yhe->isModified() && headerEditing()) {
            // Read as the box's validator reads it, whatever the desktop's locale.
            double yhe = 0;
            const DecimalCheck check = ParseDecimal(edt_yhe->text(), 2, false, &yhe);
            if (check == DecimalOk || check == DecimalEmpty) {
                setMaster(QStringLiteral("yhe"), check == DecimalEmpty ? QVariant() : QVariant(yhe));
                dst_MasterzjeValidate();
            } else {
                Msg::info(BillMath::AmountRefusal(check, BillCheck::DiscountCaption), this);
            }
        }
        edt_yhe->setModified(false);
        showHeaderBoxes();
    });
    connect(edt_HandlerButton, &QAction::triggered, this, &Tfm_LSGLEdit::edt_HandlerPropertiesButtonClick);
    connect(edt_UnitButton, &QAction::triggered, this, &Tfm_LSGLEdit::edt_UnitPropertiesButtonClick);
    connect(edt_fkfsButton, &QAction::triggered, this, &Tfm_LSGLEdit::edt_fkfsPropertiesButtonClick);

    connect(btn_First, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_FirstExecute);
    connect(btn_Pre, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_PreExecute);
    connect(btn_Next, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_NextExecute);
    connect(btn_End, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_EndExecute);
    connect(btn_Add, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_AddExecute);
    connect(btn_Edit, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_EditExecute);
    connect(btn_Del, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_DeleteExecute);
    connect(btn_Save, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_SaveExecute);
    connect(btn_Cancel, &QPushButton::clicked, this, &Tfm_LSGLEdit::act_CancelExecute);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_LSGLEdit::btn_ExitClick);
    connect(N3, &QAction::triggered, this, &Tfm_LSGLEdit::N3Click);
    connect(N4, &QAction::triggered, this, &Tfm_LSGLEdit::N4Click);
    connect(gd_list, &QWidget::customContextMenuRequested, this, &Tfm_LSGLEdit::PM_PJPopup);

    // Leaving a line posts it (a line without a name stays, with its message).
    connect(gd_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                if (m_restoringRow || !previous.isValid() || current.row() == previous.row()
                    || dst_Detail->openRow() != previous.row())
                    return;
                if (postLine())
                    return;
                const int back = previous.row(), column = previous.column();
                QTimer::singleShot(0, this, [this, back, column] {
                    m_restoringRow = true;
                    gd_list->setCurrentIndex(dst_Detail->index(back, column));
                    m_restoringRow = false;
                });
            });
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        if (now && (now == cxGrid1 || cxGrid1->isAncestorOf(now))) {
            m_gridActive = true;
            if (!InLineGrid)
                cxGrid1Enter();
            return;
        }
        InLineGrid = false; // the grid's keys end with its focus, wherever the focus went
        // The grid is left when another control of this window takes the focus, also on the way
        // back from another window; going to another window and back leaves the line as it is.
        if (m_gridActive && now && isAncestorOf(now)) {
            m_gridActive = false;
            cxGrid1Exit();
        }
    });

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
    showBill(bill);
    return true;
}

void Tfm_LSGLEdit::showBill(const Bill &bill)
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
    dst_Detail->load(bill.lines, bill.header.BillNo);
    dst_MasterAfterOpen();
}

void Tfm_LSGLEdit::dst_MasterAfterOpen()
{
    if (BillMode == 0 || BillMode == 2)
        setBillDate(DbResult::dateTimeOf(dst_Master->value(QStringLiteral("dtDate"))).date());
    m_unitShown = dst_Master->text(QStringLiteral("CusName"));
    edt_Unit->setText(m_unitShown);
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

void Tfm_LSGLEdit::act_EditExecute()
{
    if (!HasRight(RightCode + Rights::Edit)) {
        Msg::info(NoRightText, this);
        return;
    }
    const QString id = dst_Master->text(QStringLiteral("autoid"));
    if (id.isEmpty()) {
        Msg::info(NoDataText, this);
        return;
    }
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

// ---- lines -------------------------------------------------------------------------------------

int Tfm_LSGLEdit::currentLine() const
{
    const QModelIndex i = gd_list->currentIndex();
    return i.isValid() && i.row() < dst_Detail->count() ? i.row() : -1;
}

void Tfm_LSGLEdit::setCurrentLine(int row, TBillLines::Field field)
{
    if (row < 0 || row >= dst_Detail->count())
        return;
    m_restoringRow = true;
    gd_list->setCurrentIndex(dst_Detail->index(row, TBillLines::columnOf(field)));
    m_restoringRow = false;
}

bool Tfm_LSGLEdit::postLine()
{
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
    N3->setVisible(editMode());
    N4->setVisible(editMode());
    if (editMode())
        PM_PJ->popup(gd_list->viewport()->mapToGlobal(pos));
}

void Tfm_LSGLEdit::N3Click()
{
    if (!editMode() || m_readOnly || !postLine())
        return;
    const int row = dst_Detail->appendLine(dst_Master->text(QStringLiteral("BillNo")));
    setCurrentLine(row);
    gd_list->setFocus();
}

void Tfm_LSGLEdit::N4Click()
{
    if (!editMode() || dst_Detail->count() == 0)
        return;
    const int row = currentLine() >= 0 ? currentLine() : 0;
    if (!Msg::ask(QStringLiteral("是否删除当前行"), this))
        return;
    dst_Detail->removeLine(row);
}

int Tfm_LSGLEdit::lineForPick()
{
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
    if (list.contains(QLatin1Char(','))) {
        focusRow = dst_Detail->appendProducts(products, dst_Master->text(QStringLiteral("BillNo")));
    } else if (!products.isEmpty()) {
        focusRow = lineForPick();
        dst_Detail->fillProduct(focusRow, products, 0);
        dst_Detail->post();
    }
    if (focusRow < 0)
        focusRow = currentLine();
    setCurrentLine(focusRow, TBillLines::sl);
    gd_list->setFocus();
}

// ---- pickers -----------------------------------------------------------------------------------

void Tfm_LSGLEdit::FillCustomer(const QString &id)
{
    bool numeric = false;
    const qint64 key = id.trimmed().toLongLong(&numeric);
    const DbResult r = BillStore::customer(numeric ? key : 0);
    if (!r.ok) {
        Msg::info(ReadFailText + CrCr + r.error, this);
        return;
    }
    if (r.isEmpty())
        return;
    m_unitShown = r.text(0, QStringLiteral("name"));
    edt_Unit->setText(m_unitShown);
    edt_Unit->setModified(false);
    setMaster(QStringLiteral("CusName"), m_unitShown);
    setMaster(QStringLiteral("ConName"), r.text(0, QStringLiteral("contact")));
    const QString mobile = r.text(0, QStringLiteral("mobile"));
    setMaster(QStringLiteral("Phone"), mobile.isEmpty() ? r.text(0, QStringLiteral("phone")) : mobile);
    setMaster(QStringLiteral("Address"), r.text(0, QStringLiteral("address")));
}

void Tfm_LSGLEdit::edt_UnitPropertiesButtonClick()
{
    if (!editMode())
        return;
    TRefer refer;
    if (refer.SelectFromList(QStringLiteral("fm_Units"), QString(), QString(), QStringLiteral("1"), QString()) == 1)
        FillCustomer(refer.ID);
    refer.FreeListForm();
}

void Tfm_LSGLEdit::edt_HandlerPropertiesButtonClick()
{
    if (!editMode())
        return;
    TRefer refer;
    if (refer.SelectFromList(QStringLiteral("fm_Employee"), QString(), QString(), QStringLiteral("1"), QString()) == 1)
        setMaster(QStringLiteral("Handler"), refer.Name.trimmed());
    refer.FreeListForm();
}

void Tfm_LSGLEdit::edt_fkfsPropertiesButtonClick()
{
    if (!editMode())
        return;
    TRefer refer;
    if (refer.SelectFromList(QStringLiteral("fm_Dictionary"), QStringLiteral("23"), QString(), QStringLiteral("1"),
                             QString())
        == 1)
        setMaster(QStringLiteral("fkfs"), refer.Name.trimmed());
    refer.FreeListForm();
}

void Tfm_LSGLEdit::gd_listspcodePropertiesButtonClick()
{
    if (!editMode() || !headerEditing())
        return;
    TRefer refer;
    const int result =
        refer.SelectFromList(QStringLiteral("fm_Product"), QString(), QString(), QStringLiteral("1"), QString());
    const QString ids = refer.ID;
    refer.FreeListForm();
    if (result == 1)
        AddProductLines(ids);
}

void Tfm_LSGLEdit::dictionaryPick(TBillLines::Field field, const QString &category)
{
    if (!editMode())
        return;
    const int row = lineForPick();
    TRefer refer;
    if (refer.SelectFromList(QStringLiteral("fm_Dictionary"), category, QString(), QStringLiteral("1"), QString()) == 1)
        dst_Detail->setValue(row, field, refer.Name.trimmed());
    refer.FreeListForm();
}

void Tfm_LSGLEdit::gd_listspxhPropertiesButtonClick() { dictionaryPick(TBillLines::spxh, QStringLiteral("22")); }
void Tfm_LSGLEdit::gd_listspppPropertiesButtonClick() { dictionaryPick(TBillLines::sppp, QStringLiteral("3")); }
void Tfm_LSGLEdit::gd_listspdwPropertiesButtonClick() { dictionaryPick(TBillLines::spdw, QStringLiteral("5")); }

// ---- typed text --------------------------------------------------------------------------------

void Tfm_LSGLEdit::edt_UnitPropertiesValidate()
{
    const QString typed = edt_Unit->text().trimmed();
    TRefer refer;
    const int result = refer.LookupByText(QStringLiteral("fm_Units"), typed, QString(), 0, QString());
    refer.FreeListForm();
    if (result == 1 && refer.ID.trimmed().toLongLong() > 0) {
        FillCustomer(refer.ID);
        return;
    }
    if (result == 1) {
        // A customer that is not on file (or not one alone): kept as typed, without contact data.
        m_unitShown = typed;
        edt_Unit->setText(typed);
        edt_Unit->setModified(false);
        setMaster(QStringLiteral("CusName"), typed);
        setMaster(QStringLiteral("ConName"), QString());
        setMaster(QStringLiteral("Phone"), QString());
        setMaster(QStringLiteral("Address"), QString());
        return;
    }
    edt_Unit->setText(m_unitShown);
    edt_Unit->setModified(false);
    setMaster(QStringLiteral("CusName"), m_unitShown);
    edt_Unit->setFocus();
}

void Tfm_LSGLEdit::dst_MasterHandlerSetText(const QString &Text)
{
    if (!editMode())
        return;
    TRefer refer;
    if (refer.LookupByText(QStringLiteral("fm_Employee"), Text.trimmed(), QString(), 0, QString()) == 1)
        setMaster(QStringLiteral("Handler"), refer.Name.trimmed());
    refer.FreeListForm();
    showHeaderBoxes();
}

void Tfm_LSGLEdit::dst_MasterfkfsSetText(const QString &Text)
{
    if (!editMode())
        return;
    TRefer refer;
    if (refer.LookupByText(QStringLiteral("fm_Dictionary"), Text.trimmed(), QStringLiteral("23"), 0, QString()) == 1)
        setMaster(QStringLiteral("fkfs"), refer.Name.trimmed());
    refer.FreeListForm();
    showHeaderBoxes();
}

void Tfm_LSGLEdit::dictionaryText(TBillLines::Field field, const QString &category, const QString &text)
{
    if (!editMode())
        return;
    const int row = lineForPick();
    TRefer refer;
    if (refer.LookupByText(QStringLiteral("fm_Dictionary"), text.trimmed(), category, 0, QString()) == 1)
        dst_Detail->setValue(row, field, refer.Name.trimmed());
    refer.FreeListForm();
}

void Tfm_LSGLEdit::dst_DetailspxhSetText(const QString &Text) { dictionaryText(TBillLines::spxh, QStringLiteral("22"), Text); }
void Tfm_LSGLEdit::dst_DetailspppSetText(const QString &Text) { dictionaryText(TBillLines::sppp, QStringLiteral("3"), Text); }
void Tfm_LSGLEdit::dst_DetailspdwSetText(const QString &Text) { dictionaryText(TBillLines::spdw, QStringLiteral("5"), Text); }

void Tfm_LSGLEdit::dst_DetailspcodeSetText(const QString &Text)
{
    if (!editMode())
        return;
    const QString typed = Text.trimmed();
    TRefer refer;
    const int result = refer.LookupByText(QStringLiteral("fm_Product"), typed, QString(), 0, QString());
    refer.FreeListForm();
    if (result != 1)
        return;
    const QString id = refer.ID.trimmed();
    const int row = lineForPick();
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
    dst_Detail->setValue(row, TBillLines::spcode, typed);
    for (TBillLines::Field f : {TBillLines::spname, TBillLines::spxh, TBillLines::sppp, TBillLines::spdw, TBillLines::dj})
        dst_Detail->setValue(row, f, QVariant());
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
    if (!OpenBill()) {
        // Saved but not read back: the bill is shown as it was written.
        m_read = bill;
        showBill(bill);
    }
}

void Tfm_LSGLEdit::act_DeleteExecute()
{
    if (!HasRight(RightCode + Rights::Delete)) {
        Msg::info(NoRightText, this);
        return;
    }
    const QString id = dst_Master->text(QStringLiteral("autoid"));
    if (id.isEmpty()) {
        Msg::info(NoDataText, this);
        return;
    }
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
