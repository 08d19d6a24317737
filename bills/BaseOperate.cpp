#include "BaseOperate.h"

#include <QMdiSubWindow>

#include "AppWindows.h"
#include "BaseListCore.h"
#include "BillMath.h"
#include "GridFooter.h"
#include "GridStorage.h"
#include "Global.h"
#include "ListFilter.h"
#include "Refer.h"
#include "Msg.h"
#include "ReportCommands.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>

#include "Editors.h"
#include <QGridLayout>
#include <QLabel>
#include <QStyle>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const QString NoDataText = QStringLiteral("对不起,当前无数据!");
const QString DateFormat = QStringLiteral("yyyy-MM-dd");
const int DeleteChunk = 500; // ids bound per statement; far below either engine's limit

QString marks(int n)
{
    QStringList m;
    for (int i = 0; i < n; ++i)
        m << QStringLiteral("?");
    return m.join(QLatin1Char(','));
}
}

// ---- BillQuery ---------------------------------------------------------------------------------

QDate BillQuery::DefaultBegin(const QDate &End, int QueryMonths)
{
    return End.addMonths(-QueryMonths).addDays(1);
}

bool BillQuery::PeriodCondition(const QString &Begin, const QString &End, QString *Condition, QVariantList *Args,
                                QString *error)
{
    const QString b = Begin.trimmed();
    const QString e = End.trimmed();
    const QDate begin = QDate::fromString(b, DateFormat);
    const QDate end = QDate::fromString(e, DateFormat);
    if ((!b.isEmpty() && !begin.isValid()) || (!e.isEmpty() && !end.isValid())) {
        if (error)
            *error = QStringLiteral("日期格式错误: %1").arg(!b.isEmpty() && !begin.isValid() ? b : e);
        return false;
    }
    // Bills are saved at the start of their day, so whole days compare as such on both engines.
    Condition->clear();
    if (!b.isEmpty() && e.isEmpty()) {
        *Condition = QStringLiteral(" AND A.DTDATE >=?");
        *Args << begin.startOfDay();
    } else if (b.isEmpty() && !e.isEmpty()) {
        *Condition = QStringLiteral(" AND A.DTDATE <=?");
        *Args << end.startOfDay();
    } else if (!b.isEmpty()) {
        *Condition = QStringLiteral(" AND A.DTDATE BETWEEN ? AND ?");
        *Args << begin.startOfDay() << end.startOfDay();
    }
    return true;
}

QString BillQuery::TextConditions(const QList<QPair<QString, QString>> &ColumnTexts, DbDriver Driver,
                                  QVariantList *Args)
{
    QString out;
    for (const auto &ct : ColumnTexts) {
        const QString t = ct.second.trimmed();
        if (t.isEmpty())
            continue;
        out += QStringLiteral(" AND %1 LIKE ?").arg(ct.first);
        *Args << ListFilter::likePattern(t, Driver);
    }
    return out;
}

bool BillQuery::BuildFilter(const HeaderFilter &Header, const LineFilter *Lines, DbDriver Driver, QString *Tail,
                            QVariantList *Args, QString *error)
{
    Tail->clear();
    Args->clear();
    if (!PeriodCondition(Header.Begin, Header.End, Tail, Args, error))
        return false;
    *Tail += TextConditions({{QStringLiteral("A.BillNo"), Header.BillNo},
                             {QStringLiteral("A.Handler"), Header.Handler},
                             {QStringLiteral("A.CusName"), Header.CusName},
                             {QStringLiteral("A.ConName"), Header.ConName},
                             {QStringLiteral("A.Phone"), Header.Phone},
                             {QStringLiteral("A.Address"), Header.Address},
                             {QStringLiteral("A.fkfs"), Header.fkfs},
                             {QStringLiteral("A.memo"), Header.Memo}},
                            Driver, Args);
    if (Lines)
        *Tail += TextConditions({{QStringLiteral("B.spname"), Lines->SPName},
                                 {QStringLiteral("B.spcode"), Lines->SPCode},
                                 {QStringLiteral("B.spxh"), Lines->SPXH},
                                 {QStringLiteral("B.sppp"), Lines->SPPP},
                                 {QStringLiteral("B.memo"), Lines->MXMemo}},
                                Driver, Args);
    return true;
}

qint64 BillQuery::SumCents(const DbResult &Rows, const QString &Field)
{
    const int col = Rows.column(Field);
    if (col < 0)
        return 0;
    qint64 cents = 0;
    for (int i = 0; i < Rows.size(); ++i) {
        qint64 c = 0;
        if (!Rows.rows.exactCents(i, col, &c))
            c = BillMath::Cents(Rows.number(i, col, 2));
        cents = BillMath::AddCents(cents, c);
    }
    return cents;
}

QList<QPair<int, int>> BillQuery::MergeRuns(const QStringList &Keys)
{
    QList<QPair<int, int>> runs;
    int first = 0;
    for (int i = 1; i <= Keys.size(); ++i)
        if (i == Keys.size() || Keys[i] != Keys[first]) {
            if (i - first > 1)
                runs << qMakePair(first, i - first);
            first = i;
        }
    return runs;
}

QVariantList BillQuery::DistinctKeys(const QStringList &Keys)
{
    QVariantList out;
    QSet<QString> seen;
    for (const QString &k : Keys) {
        const QString key = k.trimmed();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        bool numeric = false;
        const qint64 n = key.toLongLong(&numeric);
        out << (numeric ? QVariant(n) : QVariant(key));
    }
    return out;
}

bool BillQuery::DeleteBills(const QVariantList &AutoIDs, QString *error)
{
    DbTransaction tx;
    if (!tx.ok()) {
        *error = tx.error();
        return false;
    }
    for (int from = 0; from < AutoIDs.size(); from += DeleteChunk) {
        const QVariantList part = AutoIDs.mid(from, DeleteChunk);
        const QString in = marks(part.size());
        // The headers go first: a save on another workstation holds its header from its first
        // statement on, so the lines removed below are those its commit left, never a half.
        DbResult r = fm_DM->query(QStringLiteral("DELETE FROM tRKMaster WHERE autoid IN (%1) RETURNING BillNo").arg(in), part);
        if (r.ok && !r.isEmpty()) {
            // The lines go by bill number, also those that the current filter does not show.
            QVariantList billNos;
            for (int i = 0; i < r.size(); ++i)
                billNos << r.text(i, QStringLiteral("BillNo"));
            r = fm_DM->query(QStringLiteral("DELETE FROM tRKDetail WHERE BillNo IN (%1)").arg(marks(billNos.size())), billNos);
        }
        if (!r.ok) {
            *error = r.error;
            return false; // the guard rolls back
        }
    }
    if (!tx.commit()) {
        *error = tx.error();
        return false;
    }
    return true;
}

// ---- Tfm_BaseOperate ---------------------------------------------------------------------------

Tfm_BaseOperate::Tfm_BaseOperate(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    resize(1000, 620);
    m_mainLayout = new QVBoxLayout(this);
    m_mainLayout->setContentsMargins(0, 0, 0, 0);
    m_mainLayout->setSpacing(0);

    ToolBar1 = new QWidget(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    auto *bar = new QHBoxLayout(ToolBar1);
    bar->setContentsMargins(4, 2, 4, 2);
    bar->setSpacing(2);
    m_mainLayout->addWidget(ToolBar1);

    act_Add = makeAction(QStringLiteral("act_Add"), QStringLiteral(" 添 加 "), &Tfm_BaseOperate::act_AddExecute);
    act_Edit = makeAction(QStringLiteral("act_Edit"), QStringLiteral(" 编 辑 "), &Tfm_BaseOperate::act_EditExecute);
    act_Del = makeAction(QStringLiteral("act_Del"), QStringLiteral(" 删 除 "), &Tfm_BaseOperate::act_DelExecute);
    act_Query = makeAction(QStringLiteral("act_Query"), QStringLiteral(" 查 询 "), &Tfm_BaseOperate::act_QueryExecute);
    act_View = makeAction(QStringLiteral("act_View"), QStringLiteral(" 查 看 "), &Tfm_BaseOperate::act_ViewExecute);
    act_Refresh = makeAction(QStringLiteral("act_Refresh"), QStringLiteral("刷新"), &Tfm_BaseOperate::act_RefreshExecute);
    act_Unsort = makeAction(QStringLiteral("act_Unsort"), QStringLiteral("取消排序"), &Tfm_BaseOperate::act_UnsortExecute);
    act_Exit = makeAction(QStringLiteral("act_Exit"), QStringLiteral(" 退 出 "), &Tfm_BaseOperate::act_ExitExecute);

    const auto separator = [this, bar] {
        auto *line = new QWidget(ToolBar1);
        line->setFixedSize(1, 30);
        line->setStyleSheet(QStringLiteral("background:#b0b0b0"));
        bar->addWidget(line);
    };
    btn_Add = makeButton(QStringLiteral("btn_Add"), act_Add->text());
    btn_Edit = makeButton(QStringLiteral("btn_Edit"), act_Edit->text());
    btn_Delete = makeButton(QStringLiteral("btn_Delete"), act_Del->text());
    separator();
    btn_Query = makeButton(QStringLiteral("btn_Query"), act_Query->text());
    btn_View = makeButton(QStringLiteral("btn_View"), act_View->text());
    btn_Show = makeButton(QStringLiteral("btn_Show"), QStringLiteral("显 示"));
    btn_Report = makeButton(QStringLiteral("btn_Report"), QStringLiteral("打 印"));
    separator();
    btn_Exit = makeButton(QStringLiteral("btn_Exit"), act_Exit->text());
    bar->addStretch(1);
    connect(btn_Add, &QToolButton::clicked, act_Add, &QAction::trigger);
    connect(btn_Edit, &QToolButton::clicked, act_Edit, &QAction::trigger);
    connect(btn_Delete, &QToolButton::clicked, act_Del, &QAction::trigger);
    connect(btn_Query, &QToolButton::clicked, act_Query, &QAction::trigger);
    connect(btn_View, &QToolButton::clicked, act_View, &QAction::trigger);
    connect(btn_Exit, &QToolButton::clicked, act_Exit, &QAction::trigger);

    pop_Show = new QMenu(this);
    pop_Show->setObjectName(QStringLiteral("pop_Show"));
    btn_Refresh = act_Refresh;
    btn_Unsort = act_Unsort;
    pop_Show->addAction(act_Refresh);
    pop_Show->addAction(act_Unsort);
    btn_Show->setMenu(pop_Show);
    btn_Show->setPopupMode(QToolButton::InstantPopup);

    rmrpt_List = new TReportCommands(this, RightCode, ModuleName, FormCode, ReportCode);
    pop_Print = rmrpt_List->addMenu(btn_Report, QStringLiteral("pop_Print"), true, "btn_PrintClick");
    rmrpt_List->DataOpen = [this] { return qry_List->isOpen(); };
    rmrpt_List->DataCount = [this] { return qry_List->recordCount(); };
    rmrpt_List->DefineVariables = [this] { DefineReportVariables(); };
    rmrpt_List->SetVariables = [this] { SetReportVariables(); };
    rmrpt_List->MultiSelect = [this](bool on) { setMultiSelect(on); };
    btn_Export = pop_Print->findChild<QAction *>(QStringLiteral("btn_Export"));

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    m_mainLayout->addWidget(Panel1);

    qry_List = new TListModel(this);
    qry_List->setObjectName(QStringLiteral("qry_List"));
    gd_List = new QTableView(this);
    gd_List->setObjectName(QStringLiteral("gd_List"));
    gd_List->setModel(qry_List);
    gd_List->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_List->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_List->setSelectionMode(QAbstractItemView::ExtendedSelection);
    gd_List->setSortingEnabled(true);
    gd_List->horizontalHeader()->setSortIndicatorShown(true);
    gd_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    gd_List->horizontalHeader()->setSectionsMovable(true);
    gd_List->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gd_List->verticalHeader()->setDefaultSectionSize(22);
    gd_List->setWordWrap(false);
    m_mainLayout->addWidget(gd_List, 1);
    gd_ListFooter = new TGridFooter(gd_List, qry_List, this);
    gd_ListFooter->setObjectName(QStringLiteral("gd_ListFooter"));
    m_mainLayout->addWidget(gd_ListFooter);

    connect(gd_List, &QTableView::doubleClicked, this, &Tfm_BaseOperate::gd_ListCellDblClick);
    QHeaderView *header = gd_List->horizontalHeader();
    connect(header, &QHeaderView::sectionResized, this, [this] { LayoutChanged = true; });
    connect(header, &QHeaderView::sectionMoved, this, [this] { LayoutChanged = true; });
    connect(header, &QHeaderView::sortIndicatorChanged, this, [this] { listReloaded(); });
    TBaseListCore::installHeaderMenu(this, header, [this] {
        if (visibleColumns() != VisibleColumnsAtShow)
            LayoutChanged = true;
    });
}

Tfm_BaseOperate::~Tfm_BaseOperate()
{
    AppWindows::removeFromWindowList(this);
}

QToolButton *Tfm_BaseOperate::makeButton(const QString &name, const QString &caption)
{
    auto *b = new QToolButton(ToolBar1);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(52, 36);
    b->setAutoRaise(true);
    ToolBar1->layout()->addWidget(b);
    return b;
}

QAction *Tfm_BaseOperate::makeAction(const QString &name, const QString &caption, void (Tfm_BaseOperate::*slot)())
{
    auto *a = new QAction(caption, this);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, slot);
    return a;
}

void Tfm_BaseOperate::setColumns(const QList<TListColumn> &columns)
{
    qry_List->setColumns(columns);
    const QSignalBlocker block(gd_List->horizontalHeader());
    for (int i = 0; i < columns.size(); ++i)
        gd_List->setColumnWidth(i, columns[i].Width);
    if (!columns.isEmpty())
        gd_ListFooter->setCountSummary(columns.first().Name, QStringLiteral("记录数：0"));
}

void Tfm_BaseOperate::addSumSummary(const QString &field, bool quantity)
{
    gd_ListFooter->setTextSummary(gd_List->objectName() + field, [this, field, quantity] {
        const double sum = BillMath::FromCents(BillQuery::SumCents(qry_List->result(), field));
        return quantity ? BillMath::QuantityText(sum) : BillMath::MoneyText(sum);
    });
}

namespace {
const int FilterColumns = 4;    // caption and box pairs per row of the filter panel
}

static QWidget *placeFilter(QWidget *panel, QGridLayout *&grid, int &count, const QString &caption, QWidget *box)
{
    if (!grid) {
        grid = new QGridLayout(panel);
        grid->setContentsMargins(6, 4, 6, 4);
        grid->setHorizontalSpacing(4);
        grid->setVerticalSpacing(4);
    }
    const int row = count / FilterColumns;
    const int col = (count % FilterColumns) * 2;
    auto *label = new QLabel(caption, panel);
    grid->addWidget(label, row, col);
    grid->addWidget(box, row, col + 1);
    grid->setColumnStretch(col + 1, 1);
    ++count;
    return box;
}

QLineEdit *Tfm_BaseOperate::addFilterBox(const QString &caption, const QString &name, QAction **pickerButton)
{
    auto *box = new QLineEdit(Panel1);
    box->setObjectName(name);
    placeFilter(Panel1, m_filterGrid, m_filterCount, caption, box);
    connect(box, &QLineEdit::returnPressed, this, &Tfm_BaseOperate::act_QueryExecute);
    if (pickerButton) {
        *pickerButton = box->addAction(box->style()->standardIcon(QStyle::SP_FileDialogContentsView),
                                       QLineEdit::TrailingPosition);
        (*pickerButton)->setObjectName(name + QStringLiteral("Button"));
    }
    return box;
}

QDateEdit *Tfm_BaseOperate::addDateBox(const QString &caption, const QString &name)
{
    // Delete empties the box: an empty start or end date leaves that side of the period open.
    auto *box = new TDateBox(Panel1);
    box->setObjectName(name);
    box->setDisplayFormat(DateFormat);
    placeFilter(Panel1, m_filterGrid, m_filterCount, caption, box);
    return box;
}

QString Tfm_BaseOperate::dateText(const QDateEdit *box)
{
    return box->date() <= box->minimumDate() ? QString() : box->text().trimmed();
}

void Tfm_BaseOperate::PickInto(QLineEdit *box, const QString &formName, const QString &filter)
{
    auto *refer = new TRefer;
    if (refer->SelectFromList(formName, filter, QString(), QStringLiteral("2"), QString()) == 1) {
        box->setText(refer->Name.trimmed());
        LoadList();
    }
    refer->FreeListForm();
    delete refer;
}

void Tfm_BaseOperate::OpenBill(int Mode, const QString &ID)
{
    const QString right = Mode == 1 ? QStringLiteral("050101") : Mode == 2 ? QStringLiteral("050102") : QStringLiteral("050104");
    if (!HasRight(right)) {
        Msg::info(NoRightText, this);
        return;
    }
    // A modeless bill window inside the main window; it does not report back to this list.
    QMdiSubWindow *sub = mdiSubWindow();
    QWidget *w = WindowRegistry::create(QStringLiteral("fm_LSGLEdit"), sub ? nullptr : AppWindows::mainWindow());
    if (!w)
        return;
    w->setProperty("BillMode", Mode);
    w->setProperty("BillID", ID);
    w->setAttribute(Qt::WA_DeleteOnClose);
    if (sub && sub->mdiArea())
        AppWindows::placeInArea(sub->mdiArea(), w, this);
    else
        w->show();
}

int Tfm_BaseOperate::visibleColumns() const
{
    int n = 0;
    for (int i = 0; i < gd_List->horizontalHeader()->count(); ++i)
        n += gd_List->isColumnHidden(i) ? 0 : 1;
    return n;
}

int Tfm_BaseOperate::currentRecord() const
{
    const QModelIndex i = gd_List->selectionModel()->currentIndex();
    return i.isValid() ? qry_List->recordOfRow(i.row()) : -1;
}

bool Tfm_BaseOperate::setCurrentRecord(int record)
{
    const int row = qry_List->rowOfRecord(record);
    if (row < 0)
        return false;
    const QModelIndex i = qry_List->index(row, 0);
    gd_List->selectionModel()->setCurrentIndex(i, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    gd_List->scrollTo(i);
    return true;
}

QList<int> Tfm_BaseOperate::selectedRecords() const
{
    return SelectedRecords(gd_List, qry_List);
}

void Tfm_BaseOperate::selectRecords(const QList<int> &records)
{
    SelectRecords(gd_List, qry_List, records);
}

void Tfm_BaseOperate::setMultiSelect(bool on)
{
    if (!on)
        gd_List->selectionModel()->clearSelection();
    gd_List->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

bool Tfm_BaseOperate::multiSelect() const
{
    return gd_List->selectionMode() == QAbstractItemView::ExtendedSelection;
}

void Tfm_BaseOperate::LoadList() {}

void Tfm_BaseOperate::ShowEditForm(int, const QString &) {}

bool Tfm_BaseOperate::CheckBeforeDelete()
{
    return false;
}

void Tfm_BaseOperate::DefineReportVariables()
{
    rmrpt_List->DefineListVariables();
}

void Tfm_BaseOperate::SetReportVariables()
{
    rmrpt_List->SetListVariables();
}

void Tfm_BaseOperate::setReportFields(const QStringList &entries, const QHash<QString, int> &numbers,
                                      const QStringList &dates)
{
    rmrpt_List->setResultBand(false, QStringLiteral("报表字段"), entries,
                              [this]() -> const DbResult & { return qry_List->result(); }, {numbers, dates});
}

void Tfm_BaseOperate::btn_PrintClick()
{
    rmrpt_List->Print();
}


void Tfm_BaseOperate::btn_DesignClick()
{
    rmrpt_List->Design();
}

void Tfm_BaseOperate::btn_UpClick()
{
    rmrpt_List->Upload();
}

void Tfm_BaseOperate::btn_DownClick()
{
    rmrpt_List->DownloadReport(1);
}

bool Tfm_BaseOperate::ReopenList(const QString &head, const QString &tail)
{
    setMultiSelect(false);
    gd_List->setUpdatesEnabled(false);
    DbResult r = fm_DM->query(head + QStringLiteral(" WHERE 1=1 ") + FilterText + tail, FilterArgs);
    const bool ok = r.ok;
    const QString error = r.error;
    if (ok) {
        qry_List->setResult(std::move(r));
        const QHeaderView *h = gd_List->horizontalHeader();
        if (h->sortIndicatorSection() >= 0 && h->sortIndicatorSection() < qry_List->columnCount())
            qry_List->sort(h->sortIndicatorSection(), h->sortIndicatorOrder());
        if (qry_List->rowCount() > 0)
            setCurrentRecord(qry_List->recordOfRow(0));
        listReloaded();
    }
    gd_List->setUpdatesEnabled(true);
    setMultiSelect(true);
    if (!ok)
        Msg::info(QStringLiteral("对不起,读取数据表失败") + QStringLiteral("\r\r") + error, this);
    return ok;
}

bool Tfm_BaseOperate::LoadWith(const BillQuery::HeaderFilter &Header, const BillQuery::LineFilter *Lines,
                               const QString &head, const QString &tail)
{
    QString error;
    if (!BillQuery::BuildFilter(Header, Lines, fm_DM->driver(), &FilterText, &FilterArgs, &error)) {
        Msg::info(QStringLiteral("对不起,读取数据表失败") + QStringLiteral("\r\r") + error, this);
        return false;
    }
    return ReopenList(head, tail);
}

bool Tfm_BaseOperate::FormKeyDown(QKeyEvent *)
{
    // The query windows keep the keys for their controls: Enter in a filter box reloads.
    return false;
}

void Tfm_BaseOperate::FormShow()
{
    Tfm_BaseForm::FormShow();
    m_layoutSaved = false;
    if (isMdiChild())
        AppWindows::addToWindowList(this);
    gd_List->setUpdatesEnabled(false);
    TGirdStorage::RestoreGridViewLayout(gd_List, objectName() + gd_List->objectName());
    LoadList();
    LayoutChanged = false;
    VisibleColumnsAtShow = visibleColumns();
    gd_List->setUpdatesEnabled(true);
}

void Tfm_BaseOperate::saveLayout()
{
    if (m_layoutSaved)
        return;
    m_layoutSaved = true;
    if (visibleColumns() != VisibleColumnsAtShow)
        LayoutChanged = true;
    if (!LayoutChanged)
        return;
    LayoutChanged = false;
    TGirdStorage storage;
    storage.FormName = objectName();
    storage.GridView = gd_List;
    storage.FileName = objectName() + gd_List->objectName();
    storage.SaveGridViewLayout();
}

void Tfm_BaseOperate::FormClose(QCloseEvent *event)
{
    saveLayout();
    Tfm_BaseForm::FormClose(event);
}

void Tfm_BaseOperate::act_AddExecute()
{
    ShowEditForm(1, QStringLiteral("-1"));
}

bool Tfm_BaseOperate::commandRow()
{
    if (!qry_List->isOpen())
        return false;
    if (qry_List->rowCount() == 0) {
        Msg::info(NoDataText, this);
        return false;
    }
    return true;
}

void Tfm_BaseOperate::act_EditExecute()
{
    if (commandRow())
        ShowEditForm(2, qry_List->text(currentRecord(), QStringLiteral("AutoID")));
}

void Tfm_BaseOperate::act_ViewExecute()
{
    if (commandRow())
        ShowEditForm(0, qry_List->text(currentRecord(), QStringLiteral("AutoID")));
}

void Tfm_BaseOperate::gd_ListCellDblClick()
{
    act_ViewExecute();
}

void Tfm_BaseOperate::act_QueryExecute()
{
    LoadList();
}

void Tfm_BaseOperate::act_RefreshExecute()
{
    LoadList();
}

void Tfm_BaseOperate::act_UnsortExecute()
{
    gd_List->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    qry_List->unsort();
    listReloaded();
}

void Tfm_BaseOperate::btn_ExportClick()
{
    // The flat lists' export on this window's own grid, footer sums included.
    ListExport::ExportGrid(this, RightCode + QStringLiteral("08"), ModuleName, gd_List, qry_List, gd_ListFooter);
}

void Tfm_BaseOperate::act_ExitExecute()
{
    close();
}

void Tfm_BaseOperate::backToBookmark()
{
    // The selection goes; the row that was current when the delete began is current again.
    setMultiSelect(false);
    const int row = qry_List->rowOfRecord(SavedBookmark);
    if (row >= 0)
        gd_List->selectionModel()->setCurrentIndex(qry_List->index(row, 0), QItemSelectionModel::NoUpdate);
}

void Tfm_BaseOperate::act_DelExecute()
{
    // Whole bills go, as in the bill window, so the bill module's delete right guards it.
    if (!HasRight(QStringLiteral("050103"))) {
        Msg::info(NoRightText, this);
        return;
    }
    if (!qry_List->isOpen())
        return;
    if (qry_List->rowCount() == 0) {
        Msg::info(NoDataText, this);
        return;
    }
    if (selectedRecords().isEmpty() && currentRecord() >= 0)
        selectRecords({currentRecord()});
    if (CheckBeforeDelete())
        return;
    DeleteOK = true;
    DeleteError.clear();
    SavedBookmark = currentRecord();
    const QList<int> records = selectedRecords();
    QStringList keys;
    for (int record : records)
        keys << qry_List->text(record, KeyFieldName);
    if (!Msg::ask(QStringLiteral("请确认是否删除当前选中的［%1］条记录所在的单据").arg(records.size()), this, Msg::NoIcon)) {
        backToBookmark();
        SavedBookmark = -1;
        setMultiSelect(true);
        return;
    }
    const QVariantList ids = BillQuery::DistinctKeys(keys);
    if (!ids.isEmpty())
        DeleteOK = BillQuery::DeleteBills(ids, &DeleteError);
    if (DeleteOK) {
        act_RefreshExecute();
        Msg::info(QStringLiteral("删除记录成功!"), this);
    } else {
        Msg::info(QStringLiteral("删除记录失败,") + QStringLiteral("\r") + DeleteError, this);
        backToBookmark();
    }
    SavedBookmark = -1;
    setMultiSelect(true);
}
