#include "LSDJCX.h"

#include "BillMath.h"
#include "Global.h"
#include "Rights.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>

namespace {
QString dateOnly(const QVariant &v)
{
    return DbResult::dateTimeOf(v).date().toString(QStringLiteral("yyyy-MM-dd"));
}
QString money(const QVariant &v)
{
    return BillMath::MoneyText(RoundFloat(2, v.toDouble()));
}
}

Tfm_LSDJCX::Tfm_LSDJCX(QWidget *parent)
    : Tfm_BaseOperate(parent)
{
    setWindowTitle(QStringLiteral("单据查询"));
    QAction *handlerButton = nullptr, *cusButton = nullptr, *fkfsButton = nullptr;
    dt_Begin = addDateBox(QStringLiteral("开单日期："), QStringLiteral("dt_Begin"));
    dt_End = addDateBox(QStringLiteral("至"), QStringLiteral("dt_End"));
    edt_BillNo = addFilterBox(QStringLiteral("单据编号："), QStringLiteral("edt_BillNo"));
    edt_Handler = addFilterBox(QStringLiteral("经 办 人："), QStringLiteral("edt_Handler"), &handlerButton);
    edt_CusName = addFilterBox(QStringLiteral("客户名称："), QStringLiteral("edt_CusName"), &cusButton);
    edt_ConName = addFilterBox(QStringLiteral("联 系 人："), QStringLiteral("edt_ConName"));
    edt_Phone = addFilterBox(QStringLiteral("联系电话："), QStringLiteral("edt_Phone"));
    edt_Address = addFilterBox(QStringLiteral("客户地址："), QStringLiteral("edt_Address"));
    edt_fkfs = addFilterBox(QStringLiteral("结款方式："), QStringLiteral("edt_fkfs"), &fkfsButton);
    edt_Memo = addFilterBox(QStringLiteral("备    注："), QStringLiteral("edt_Memo"));
    connect(handlerButton, &QAction::triggered, this, &Tfm_LSDJCX::edt_HandlerPropertiesButtonClick);
    connect(cusButton, &QAction::triggered, this, &Tfm_LSDJCX::edt_CusNamePropertiesButtonClick);
    connect(fkfsButton, &QAction::triggered, this, &Tfm_LSDJCX::edt_fkfsPropertiesButtonClick);

    const auto col = [](const char *field, const char *caption, int width) {
        TListColumn c;
        c.FieldName = QLatin1String(field);
        c.Caption = QString::fromUtf8(caption);
        c.Name = QStringLiteral("gd_List") + c.FieldName;
        c.Width = width;
        return c;
    };
    QList<TListColumn> cols = {col("BillNo", "单据编号", 120), col("dtDate", "开单日期", 90),
                               col("CusName", "客户名称", 150), col("ConName", "联系人", 70),
                               col("Phone", "联系电话", 100), col("Address", "客户地址", 150),
                               col("fkfs", "结款方式", 70), col("InvoiceNo", "发票号", 90),
                               col("zje", "总金额", 80), col("yhe", "优惠金额", 80),
                               col("fkje", "应收金额", 80), col("Handler", "经办人", 70),
                               col("OptName", "开单员", 70), col("memo", "备注", 150)};
    cols[1].Display = dateOnly;
    cols[1].NumberFormat = QStringLiteral("yyyy-mm-dd");
    for (int i : {8, 9, 10}) {
        cols[i].Display = money;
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
    RightCode = Rights::QueryBills;
    ReportCode.clear();
    ModuleName = QStringLiteral("单据查询");
    FormCode = QStringLiteral("fm_LSDJCX");
    setReportFields({"autoid=", "BillNo=单据编号", "dtDate=开单日期", "OptName=开单员", "Handler=经办人", "CusName=客户名称",
                     "ConName=联系人", "Phone=联系电话", "Address=客户地址", "fkfs=结款方式", "InvoiceNo=发票号",
                     "zje=总金额", "yhe=优惠金额", "fkje=应收金额", "memo=备注", "PrintNum=打单次数", "UpdateTime="},
                    {{QStringLiteral("zje"), 2}, {QStringLiteral("yhe"), 2}, {QStringLiteral("fkje"), 2}},
                    {QStringLiteral("dtDate")});
    TableName = QStringLiteral("tRKMaster");
    KeyFieldName = QStringLiteral("autoid");
    const QDate today = QDate::currentDate();
    dt_End->setDate(today);
    dt_Begin->setDate(BillQuery::DefaultBegin(today, gQueryMonths));
}

BillQuery::HeaderFilter Tfm_LSDJCX::headerFilter() const
{
    return {dateText(dt_Begin), dateText(dt_End), edt_BillNo->text(), edt_Handler->text(), edt_CusName->text(),
            edt_ConName->text(), edt_Phone->text(), edt_Address->text(), edt_fkfs->text(), edt_Memo->text()};
}

void Tfm_LSDJCX::LoadList()
{
    LoadWith(headerFilter(), nullptr, QStringLiteral("SELECT A.* FROM tRKMaster A"),
             QStringLiteral(" ORDER BY A.dtDate,A.AutoID"));
}

void Tfm_LSDJCX::ShowEditForm(int Mode, qint64 ID)
{
    OpenBill(Mode, ID);
}

void Tfm_LSDJCX::edt_HandlerPropertiesButtonClick()
{
    PickInto(edt_Handler, QStringLiteral("fm_Employee"), QString());
}

void Tfm_LSDJCX::edt_CusNamePropertiesButtonClick()
{
    PickInto(edt_CusName, QStringLiteral("fm_Units"), QString());
}

void Tfm_LSDJCX::edt_fkfsPropertiesButtonClick()
{
    PickInto(edt_fkfs, QStringLiteral("fm_Dictionary"), QStringLiteral("23"));
}
