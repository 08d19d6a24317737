#include "LSDJCX.h"

#include "BillMath.h"
#include "Global.h"
#include "Rights.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>

Tfm_LSDJCX::Tfm_LSDJCX(QWidget *parent)
    : Tfm_BaseOperate(parent)
{
    setWindowTitle(QStringLiteral("单据查询"));
    addHeaderFilters(QStringLiteral("经 办 人："), QStringLiteral("备    注："));
    const auto col = &Tfm_BaseOperate::column;
    QList<TListColumn> cols = {col("BillNo", "单据编号", 120), col("dtDate", "开单日期", 90),
                               col("CusName", "客户名称", 150), col("ConName", "联系人", 70),
                               col("Phone", "联系电话", 100), col("Address", "客户地址", 150),
                               col("fkfs", "结款方式", 70), col("InvoiceNo", "发票号", 90),
                               col("zje", "总金额", 80), col("yhe", "优惠金额", 80),
                               col("fkje", "应收金额", 80), col("Handler", "经办人", 70),
                               col("OptName", "开单员", 70), col("memo", "备注", 150)};
    cols[1].Display = dateShown;
    cols[1].NumberFormat = QStringLiteral("yyyy-mm-dd");
    for (int i : {8, 9, 10}) {
        cols[i].Display = moneyShown;
        cols[i].NumberFormat = QStringLiteral("0.00");
        cols[i].Alignment = int(Qt::AlignRight | Qt::AlignVCenter);
    }
    setColumns(cols);
    addSumSummary(QStringLiteral("zje"), false);
    addSumSummary(QStringLiteral("yhe"), false);
    addSumSummary(QStringLiteral("fkje"), false);
    FormCreate();
}

void Tfm_LSDJCX::FormCreate()
{
    setQueryModule(Rights::QueryBills, QStringLiteral("单据查询"), QStringLiteral("fm_LSDJCX"));
    setReportFields({"autoid=", "BillNo=单据编号", "dtDate=开单日期", "OptName=开单员", "Handler=经办人", "CusName=客户名称",
                     "ConName=联系人", "Phone=联系电话", "Address=客户地址", "fkfs=结款方式", "InvoiceNo=发票号",
                     "zje=总金额", "yhe=优惠金额", "fkje=应收金额", "memo=备注", "PrintNum=打单次数", "UpdateTime="},
                    {{QStringLiteral("zje"), 2}, {QStringLiteral("yhe"), 2}, {QStringLiteral("fkje"), 2}},
                    {QStringLiteral("dtDate")});
}

void Tfm_LSDJCX::LoadList()
{
    LoadWith(headerFilter(), nullptr, QStringLiteral("SELECT A.* FROM tRKMaster A"),
             QStringLiteral(" ORDER BY A.dtDate,A.AutoID"));
}
