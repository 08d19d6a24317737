#include "LSMXCX.h"

#include "BillMath.h"
#include "Global.h"
#include "Rights.h"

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

    const auto col = [](const char *field, const char *caption, int width) {
        TListColumn c = column(field, caption, width);
        if (MergedFields.contains(c.FieldName))
            c.Alignment = int(Qt::AlignLeft | Qt::AlignVCenter);
        return c;
    };
    QList<TListColumn> cols = {col("BillNo", "单据编号", 120), col("dtDate", "开单日期", 90),
                               col("CusName", "客户名称", 150), col("ConName", "联系人", 70),
                               col("Phone", "联系电话 ", 100), col("Address", "客户地址", 150),
                               col("fkfs", "结款方式", 70), col("spcode", "物品编码", 90),
                               col("spname", "物品名称", 120), col("spxh", "规格型号", 90),
                               col("sppp", "物品品牌", 90), col("spdw", "单位", 50),
                               col("sl", "数量", 60), col("dj", "单价", 70), col("je", "金额", 80),
                               col("MXMemo", "明细备注", 120), col("Handler", "经办人", 70),
                               col("OptName", "开单员", 70), col("PMemo", "主备注", 150)};
    cols[1].Display = dateShown;
    cols[12].Display = quantityShown;
    cols[13].Display = moneyShown;
    cols[14].Display = moneyShown;
    cols[1].NumberFormat = QStringLiteral("yyyy-mm-dd");
    cols[12].NumberFormat = QStringLiteral("0.##");
    cols[13].NumberFormat = QStringLiteral("0.00");
    cols[14].NumberFormat = QStringLiteral("0.00");
    for (int i : {12, 13, 14})
        cols[i].Alignment = int(Qt::AlignRight | Qt::AlignVCenter);
    setColumns(cols);
    connect(gd_List->verticalScrollBar(), &QScrollBar::valueChanged, this, &Tfm_LSMXCX::placeSpans);
    connect(gd_List->verticalScrollBar(), &QScrollBar::rangeChanged, this, &Tfm_LSMXCX::placeSpans);
    addSumSummary(QStringLiteral("sl"), true);
    addSumSummary(QStringLiteral("je"), false);
    FormCreate();
}

void Tfm_LSMXCX::FormCreate()
{
    setQueryModule(Rights::QueryLines, QStringLiteral("零售明细查询"), QStringLiteral("fm_LSMXCX"));
    setReportFields({"AutoID=", "BillNo=单据编号", "dtDate=开单日期", "OptName=开单员", "Handler=经办人", "CusName=客户名称",
                     "ConName=联系人", "Phone=联系电话 ", "Address=客户地址", "fkfs=结款方式", "PMemo=主备注",
                     "spcode=物品编码", "spname=物品名称", "spxh=规格型号", "sppp=物品品牌", "spdw=单位", "sl=数量",
                     "dj=单价", "je=金额", "MXMemo=明细备注"},
                    {{QStringLiteral("sl"), 2}, {QStringLiteral("dj"), 2}, {QStringLiteral("je"), 2}},
                    {QStringLiteral("dtDate")});
}

void Tfm_LSMXCX::LoadList()
{
    const BillQuery::HeaderFilter header = headerFilter();
    const BillQuery::LineFilter lines{edt_SPName->text(), edt_SPCode->text(), edt_SPXH->text(), edt_SPPP->text(),
                                      edt_MXMemo->text()};
    LoadWith(header, &lines,
             QStringLiteral("SELECT A.AutoID,A.BillNo,A.dtDate,A.OptName,A.Handler,A.CusName,A.ConName,A.Phone,"
                            "A.Address,A.fkfs,A.memo PMemo,B.spcode,B.spname,B.spxh,B.sppp,B.spdw,B.sl,B.dj,B.je,"
                            "B.memo MXMemo FROM tRKMaster A LEFT JOIN tRKDetail B ON A.BillNo=B.BillNo"),
             QStringLiteral(" ORDER BY A.dtDate,A.AutoID,B.AutoID"));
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
    PickInto(edt_SPName, QStringLiteral("fm_Product"), QString());
}

void Tfm_LSMXCX::edt_SPXHPropertiesButtonClick()
{
    PickInto(edt_SPXH, QStringLiteral("fm_Dictionary"), QStringLiteral("22"));
}

void Tfm_LSMXCX::edt_SPPPPropertiesButtonClick()
{
    PickInto(edt_SPPP, QStringLiteral("fm_Dictionary"), QStringLiteral("3"));
}
