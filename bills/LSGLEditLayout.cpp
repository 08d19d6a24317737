// The bill window's controls: built here, apart from what the window does with them.
#include "LSGLEdit.h"

#include "BillCheck.h"
#include "BillMath.h"
#include "Editors.h"
#include "GridPanel.h"
#include "GridStorage.h"
#include "Msg.h"
#include "RecordSet.h"
#include "ReferBox.h"
#include "ReportCommands.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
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
    // With auto-default off, a push button does not become the default button when it takes the
    // focus, so where the window is a dialog, Enter in a box does not press whichever command last
    // had the focus.
    b->setAutoDefault(false);
    return b;
}
} // namespace

// The header boxes, four to a row under their captions.
QWidget *Tfm_LSGLEdit::buildHeader()
{
    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("RzPanel1"));
    auto *grid = new QGridLayout(header);
    edt_BillNo = newEdit(header, "edt_BillNo", 30);
    edt_Date = new QDateEdit(header);
    edt_Date->setObjectName(QStringLiteral("edt_Date"));
    edt_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    edt_Date->setCalendarPopup(true);
    // QDateEdit shows the special value text while the date equals its minimum, so NoDate appears
    // as a blank box; billDate() reads that blank as a null date.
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
    // A maximum length of 0 skips setMaxLength in newEdit, so the three amount boxes keep
    // QLineEdit's own limit.
    edt_zje = newEdit(header, "edt_zje", 0);
    edt_yhe = newEdit(header, "edt_yhe", 0);
    edt_fkje = newEdit(header, "edt_fkje", 0);
    edt_Memo = newEdit(header, "edt_Memo", 300);
    edt_HandlerButton = TReferBox::addPickerButton(edt_Handler, "edt_HandlerButton");
    edt_UnitButton = TReferBox::addPickerButton(edt_Unit, "edt_UnitButton");
    // Each returned action is the trailing button that setUpLookups attaches to the same box's
    // lookup.
    edt_fkfsButton = TReferBox::addPickerButton(edt_fkfs, "edt_fkfsButton");
    for (QLineEdit *e : {edt_zje, edt_yhe, edt_fkje})
        e->setAlignment(Qt::AlignRight);
    // The box accepts what ParseDecimal in connectBoxes reads: the same 2 decimals and the same
    // false flag, so a typed discount is judged the same way twice.
    edt_yhe->setValidator(new TDecimalValidator(2, false, edt_yhe));
    // These four boxes are painted in the window's colour instead of the input colour, setting
    // them apart from the boxes the operator types into.
    for (QLineEdit *e : {edt_BillNo, edt_OptName, edt_zje, edt_fkje}) {
        QPalette pal = e->palette();
        pal.setColor(QPalette::Base, palette().color(QPalette::Window));
        e->setPalette(pal);
    }

    // The order of this table is the order on screen: the position in it decides each caption's
    // row and column.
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
        // Four pairs to a row, each pair taking a caption column and an editor column; 联系人 at i=5
        // lands on row 1, caption in column 2 and editor in column 3.
        const int row = i / 4, col = (i % 4) * 2;
        auto *label = new QLabel(QString::fromUtf8(b.caption), header);
        label->setBuddy(b.editor);
        grid->addWidget(label, row, col);
        // 备注信息 is i=13, so its caption sits in row 3, column 2, and its editor spans columns 3 to
        // 7, the rest of the eight-column grid.
        if (b.editor == edt_Memo)
            grid->addWidget(b.editor, row, col + 1, 1, 5);
        else
            grid->addWidget(b.editor, row, col + 1);
        ++i;
    }
    return header;
}

// The line grid with its footer of counts and sums, and its menu.
QWidget *Tfm_LSGLEdit::buildLineGrid()
{
    // The grid and its footer share one parent so that the focus watch in watchLineGrid counts
    // focus on any part of them, cell editors included, as being in the lines.
    cxGrid1 = new QWidget(this);
    cxGrid1->setObjectName(QStringLiteral("cxGrid1"));
    auto *gridLayout = new QVBoxLayout(cxGrid1);
    gridLayout->setContentsMargins(0, 0, 0, 0);
    gridLayout->setSpacing(0);
    gd_list = new TLineGrid(cxGrid1);
    gd_list->setObjectName(QStringLiteral("gd_list"));
    auto *rowHeader = new TRowHeader(gd_list); // as the view's own: a click selects the row, shown marked
    rowHeader->setSectionsClickable(true);
    rowHeader->setHighlightSections(true);
    gd_list->setVerticalHeader(rowHeader);
    // dst_Detail must exist before this runs: it is the view's model, and the column widths below
    // are read from its header data.
    gd_list->setModel(dst_Detail);
    auto *delegate = new TLineDelegate(this);
    gd_list->setItemDelegate(delegate);
    // A cell editor's picker button reaches the window through the delegate, which passes the
    // cell's field on to linePick.
    connect(delegate, &TLineDelegate::pickRequested, this, &Tfm_LSGLEdit::linePick);
    gd_list->setSortingEnabled(false);
    // One cell at a time is current and selected; currentLine() reads the line from that cell's
    // row.
    gd_list->setSelectionBehavior(QAbstractItemView::SelectItems);
    gd_list->setSelectionMode(QAbstractItemView::SingleSelection);
    gd_list->setTabKeyNavigation(true);
    // With AnyKeyPressed, typing on a selected cell opens its editor with the key already in it,
    // so the operator can enter a line without double-clicking.
    gd_list->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                             | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    gd_list->horizontalHeader()->setSectionsMovable(true);
    gd_list->verticalHeader()->setDefaultSectionSize(22);
    // Rows keep a fixed height of 22 pixels; the operator cannot drag them taller.
    gd_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each column starts at the width the model's header data gives under HiddenWidthRole.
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
    // The two sums are right-aligned in a minimum width so that their figures line up as they
    // change.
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

    // The line menu is not attached to the grid; PM_PJPopup shows it, and hides its two actions
    // outside add and edit mode.
    PM_PJ = new QMenu(this);
    PM_PJ->setObjectName(QStringLiteral("PM_PJ"));
    N3 = PM_PJ->addAction(QStringLiteral("增加行"));
    N3->setObjectName(QStringLiteral("N3"));
    N4 = PM_PJ->addAction(QStringLiteral("删除行"));
    N4->setObjectName(QStringLiteral("N4"));
    // With a custom policy, the view emits customContextMenuRequested in its viewport's
    // coordinates, which is why PM_PJPopup maps the point through gd_list->viewport().
    gd_list->setContextMenuPolicy(Qt::CustomContextMenu);
    return cxGrid1;
}

// The commands at the bottom.
QWidget *Tfm_LSGLEdit::buildCommandBar()
{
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
    // The tool button takes the exit button's natural size as its minimum so that it does not look
    // smaller than the push buttons beside it.
    btn_Report->setMinimumSize(btn_Exit->sizeHint());
    barLayout->addStretch(1);
    for (QPushButton *b : {btn_First, btn_Pre, btn_Next, btn_End, btn_Add, btn_Edit, btn_Del, btn_Save, btn_Cancel})
        barLayout->addWidget(b);
    barLayout->addWidget(btn_Report);
    barLayout->addWidget(btn_Exit);
    rmrpt_List = new TReportCommands(this, RightCode, ModuleName, FormCode, ReportCode);
    // The menu returned here is pm_Print, hung on btn_Report as its drop-down.
    pm_Print = rmrpt_List->addMenu(btn_Report, QStringLiteral("pm_Print"), false, "btn_ReportClick");
    // The callbacks read the record sets when a report command runs, not now, so they always see
    // the bill on screen at that moment.
    rmrpt_List->DataOpen = [this] { return dst_Master->isOpen(); };
    rmrpt_List->DataCount = [this] { return dst_Master->recordCount(); };
    rmrpt_List->DefineVariables = [this] { DefineReportVariables(); };
    rmrpt_List->SetVariables = [this] { SetReportVariables(); };
    // trimmed() drops the space when there is no bill number: title T with BillNo A1 gives "T A1",
    // and with no BillNo just "T".
    rmrpt_List->PrintName = [this] {
        return (windowTitle() + QLatin1Char(' ') + dst_Master->value(QStringLiteral("BillNo")).toString()).trimmed();
    };
    return bar;
}

void Tfm_LSGLEdit::defineReportBands()
{
    // The header is the bill on show; the lines are read where the grid holds them.
    rmrpt_List->setBand(
        false, QStringLiteral("报表字段"),
        {"autoid=", "BillNo=单据编号", "dtDate=开单日期", "OptName=开单员", "Handler=经办人", "CusName=客户名称",
         "ConName=联系人", "Phone=联系电话", "Address=客户地址", "fkfs=结款方式", "InvoiceNo=发票号", "zje=总金额",
         "yhe=优惠金额", "fkje=应收金额", "memo=主备注", "UpdateTime=", "PrintNum=打印次数"},
        [this] { return dst_Master->isOpen() && dst_Master->recordCount() > 0 ? 1 : 0; },
        [this](int, const QString &field) { return dst_Master->value(field); },
        {{{QStringLiteral("zje"), 2}, {QStringLiteral("yhe"), 2}, {QStringLiteral("fkje"), 2}}, {QStringLiteral("dtDate")}});
    // The lines are printed as their description says, read where the grid holds them.
    const Records::PrintFields lines = Records::printFields(Records::BillLines());
    // lineFields follows the TBillLines::Field order, so a field's position in it is its enum
    // value; a print field not among the line names gives an empty QVariant.
    QStringList lineFields;
    for (int f = 0; f < TBillLines::FieldCount; ++f)
        lineFields << TBillLines::fieldName(TBillLines::Field(f));
    rmrpt_List->setBand(
        true, QStringLiteral("明细字段"), lines.entries, [this] { return dst_Detail->count(); },
        [this, lineFields](int row, const QString &field) {
            const int f = lineFields.indexOf(field);
            return f < 0 ? QVariant() : dst_Detail->value(row, TBillLines::Field(f));
        },
        {lines.numbers, lines.dates, lines.checks});
}

void Tfm_LSGLEdit::connectBoxes()
{
    // Only plain text fields are bound. The handler, payment, customer, date and amount boxes are
    // drawn by showHeaderBoxes and written through setMaster or the lookups.
    dst_Master->bind(edt_BillNo, QStringLiteral("BillNo"));
    dst_Master->bind(edt_OptName, QStringLiteral("OptName"));
    dst_Master->bind(edt_ConName, QStringLiteral("ConName"));
    dst_Master->bind(edt_Phone, QStringLiteral("Phone"));
    dst_Master->bind(edt_Address, QStringLiteral("Address"));
    dst_Master->bind(edt_InvoiceNo, QStringLiteral("InvoiceNo"));
    dst_Master->bind(edt_Memo, QStringLiteral("memo"));
    connect(dst_Master, &TRecordSet::NewRecord, this, &Tfm_LSGLEdit::dst_MasterNewRecord);
    // Any change of a header field or of the record's state draws the unbound boxes again, so they
    // always show what dst_Master holds.
    connect(dst_Master, &TRecordSet::fieldChanged, this, [this] { showHeaderBoxes(); });
    connect(dst_Master, &TRecordSet::stateChanged, this, [this] { showHeaderBoxes(); });
    connect(dst_Detail, &TBillLines::linesChanged, this, &Tfm_LSGLEdit::showFooter);
    connect(dst_Detail, &TBillLines::valueRefused, this, [this](const QString &message) { Msg::info(message, this); });
    // The typed cell's line is made current first, because lineTyped works through lineForPick,
    // which takes the current line.
    connect(dst_Detail, &TBillLines::cellTyped, this, [this](int row, TBillLines::Field f, const QString &text) {
        setCurrentLine(row, f);
        lineTyped(f, text);
    });
    // Text typed into the picker boxes is looked up by their lookups; what the box shows follows.
    for (QLineEdit *box : {edt_Handler, edt_fkfs})
        connect(box, &QLineEdit::editingFinished, this, [this, box] {
            // Clearing the modified flag and drawing again replaces whatever was typed with the
            // value the master now holds, whether or not the lookup took it.
            box->setModified(false);
            showHeaderBoxes();
        });
    connect(edt_yhe, &QLineEdit::editingFinished, this, [this] {
        // Only a changed box while the header is being edited is read. "12.5" stores yhe 12.5, an
        // empty box stores null, and both pass on to dst_MasterzjeValidate.
        if (edt_yhe->isModified() && headerEditing()) {
            // Read as the box's validator reads it, whatever the desktop's locale.
            double yhe = 0;
            const DecimalCheck check = ParseDecimal(edt_yhe->text(), 2, false, &yhe);
            if (check == DecimalOk || check == DecimalEmpty) {
                setMaster(QStringLiteral("yhe"), check == DecimalEmpty ? QVariant() : QVariant(yhe));
                dst_MasterzjeValidate();
            } else {
                // A refused entry leaves yhe as it was; the message is built from the check result
                // and the discount caption.
                Msg::info(BillMath::AmountRefusal(check, BillCheck::DiscountCaption), this);
            }
        }
        // This runs on every path, so an unchanged, refused or out-of-edit entry is shown again as
        // the stored value.
        edt_yhe->setModified(false);
        showHeaderBoxes();
    });
}

void Tfm_LSGLEdit::connectCommands()
{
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
    // Every command button and the line menu reach the window only through these connections; the
    // report button is wired by rmrpt_List in buildCommandBar.
    connect(gd_list, &QWidget::customContextMenuRequested, this, &Tfm_LSGLEdit::PM_PJPopup);
}

void Tfm_LSGLEdit::watchLineGrid()
{
    // Leaving a line posts it (a line without a name stays, with its message; an untouched new
    // line goes).
    connect(gd_list->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &current, const QModelIndex &previous) {
                // Nothing is done for a move made by the window itself, the first current cell, a
                // move within one line, or a previous line that is not the open one.
                if (m_restoringRow || !previous.isValid() || current.row() == previous.row()
                    || dst_Detail->openRow() != previous.row())
                    return;
                // The blank line that stands for the next one goes, as leaving the grid drops it.
                if (dst_Detail->isUntouchedNew(previous.row())) {
                    // The untouched new line is dropped without the empty-name message.
                    dst_Detail->cancel();
                    return;
                }
                if (postLine())
                    return;
                const int back = previous.row(), column = previous.column();
                // The way back is delayed to the next event loop turn, so the selection model
                // finishes the move in progress first; m_restoringRow keeps this handler from
                // acting on the move back.
                QTimer::singleShot(0, this, [this, back, column] {
                    m_restoringRow = true;
                    gd_list->setCurrentIndex(dst_Detail->index(back, column));
                    m_restoringRow = false;
                });
            });
    // The connection is to the application, so it fires for focus changes in every window;
    // m_focusWatch keeps it so that it can be ended before the window goes.
    m_focusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget *, QWidget *now) {
        // isAncestorOf also covers an open cell editor, so editing a cell does not count as
        // leaving the grid.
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
}
