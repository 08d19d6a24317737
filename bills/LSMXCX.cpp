#include "LSMXCX.h"

#include "Global.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "WindowKeys.h"

#include <QAction>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>

namespace {
const int SpanAllRows = 2000; // lists up to this long merge every bill at once
const int SpanMargin = 200;   // rows above and below the view that a longer list merges too
// The header columns whose cells merge within one bill.
const QStringList MergedFields = {QStringLiteral("BillNo"), QStringLiteral("dtDate"), QStringLiteral("CusName"),
                                  QStringLiteral("ConName"), QStringLiteral("Phone"), QStringLiteral("Address"),
                                  QStringLiteral("fkfs"), QStringLiteral("Handler"), QStringLiteral("OptName"),
                                  QStringLiteral("PMemo")};
}

Tfm_LSMXCX::Tfm_LSMXCX(QWidget *parent)
    : Tfm_BaseOperate(parent)
{
    setWindowTitle(QStringLiteral("明细查询"));
    QAction *nameButton = nullptr, *xhButton = nullptr, *ppButton = nullptr;
    addHeaderFilters(QStringLiteral("经 手 人："), QStringLiteral("主 备 注："));
    edt_SPName = addFilterBox(QStringLiteral("物品名称："), QStringLiteral("edt_SPName"), &nameButton);
    edt_SPCode = addFilterBox(QStringLiteral("物品编码："), QStringLiteral("edt_SPCode"));
    edt_SPXH = addFilterBox(QStringLiteral("规格型号："), QStringLiteral("edt_SPXH"), &xhButton);
    edt_SPPP = addFilterBox(QStringLiteral("物品品牌："), QStringLiteral("edt_SPPP"), &ppButton);
    edt_MXMemo = addFilterBox(QStringLiteral("明细备注："), QStringLiteral("edt_MXMemo"));
    connect(nameButton, &QAction::triggered, this, &Tfm_LSMXCX::edt_SPNamePropertiesButtonClick);
    connect(xhButton, &QAction::triggered, this, &Tfm_LSMXCX::edt_SPXHPropertiesButtonClick);
    connect(ppButton, &QAction::triggered, this, &Tfm_LSMXCX::edt_SPPPPropertiesButtonClick);

    // The header cells merged within a bill read from the left.
    QList<TListColumn> cols = GridColumns(Records::byKey(WindowKeys::LineQuery));
    for (TListColumn &c : cols)
        if (MergedFields.contains(c.FieldName))
            c.Alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
    setColumns(cols);
    connect(gd_List->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tfm_LSMXCX::placeSpans);
    connect(gd_List->verticalScrollBar(), &QScrollBar::rangeChanged, this, &Tfm_LSMXCX::placeSpans);
    addSumSummary(QStringLiteral("sl"), true);
    addSumSummary(QStringLiteral("je"), false);
    FormCreate();
}

void Tfm_LSMXCX::FormCreate()
{
    const Records::RecordType &record = Records::byKey(WindowKeys::LineQuery);
    setQueryModule(Rights::QueryLines, QStringLiteral("零售明细查询"), QLatin1String(record.formKey));
    const Records::PrintFields print = Records::printFields(record);
    setReportFields(print.entries, print.numbers, print.dates);
}

void Tfm_LSMXCX::LoadList()
{
    const BillQuery::HeaderFilter header = headerFilter();
    const BillQuery::LineFilter lines{edt_SPName->text(), edt_SPCode->text(), edt_SPXH->text(), edt_SPPP->text(),
                                      edt_MXMemo->text()};
    const Records::RecordType &record = Records::byKey(WindowKeys::LineQuery);
    LoadWith(header, &lines, QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}

void Tfm_LSMXCX::listReloaded()
{
    // Header cells merge over neighbouring rows of one bill, whatever their own values. The bill
    // numbers are compared where the result holds them: a million lines copy none.
    const DbResult &result = qry_List->result();
    const int billNo = result.column(QStringLiteral("BillNo"));
    const auto key = [&](int row, QString *held) -> QStringView {
        const int record = qry_List->recordOfRow(row);
        if (QStringView text; result.rows.textAt(record, billNo, &text))
            return text.trimmed();
        const QVariant v = result.value(record, billNo);
        *held = v.isNull() ? QString() : v.toString().trimmed();
        return *held;
    };
    m_runs = BillQuery::MergeRuns(qry_List->rowCount(), [&](int a, int b) {
        QString heldA, heldB;
        return key(a, &heldA) == key(b, &heldB);
    });
    placeSpans();
}

void Tfm_LSMXCX::placeSpans()
{
    gd_List->clearSpans();
    // A long list merges the bills around the rows in view, and again after each scroll: a view
    // keeps every span it is given, which at a million lines costs seconds and hundreds of MB.
    int first = 0, last = qry_List->rowCount();
    if (qry_List->rowCount() > SpanAllRows) {
        const int top = qMax(0, gd_List->rowAt(0));
        const int shown = gd_List->viewport()->height() / qMax(1, gd_List->verticalHeader()->defaultSectionSize()) + 1;
        first = top - SpanMargin;
        last = top + shown + SpanMargin;
    }
    auto run = std::lower_bound(m_runs.cbegin(), m_runs.cend(), first,
                                [](const QPair<int, int> &r, int row) { return r.first + r.second <= row; });
    for (; run != m_runs.cend() && run->first <= last; ++run)
        for (const QString &field : MergedFields)
            gd_List->setSpan(run->first, qry_List->columnIndex(QStringLiteral("gd_List") + field), run->second, 1);
}

void Tfm_LSMXCX::edt_SPNamePropertiesButtonClick()
{
    PickInto(edt_SPName, WindowKeys::Product, QString());
}

void Tfm_LSMXCX::edt_SPXHPropertiesButtonClick()
{
    PickInto(edt_SPXH, WindowKeys::Dictionary, DictCategory::Model);
}

void Tfm_LSMXCX::edt_SPPPPropertiesButtonClick()
{
    PickInto(edt_SPPP, WindowKeys::Dictionary, DictCategory::Brand);
}
