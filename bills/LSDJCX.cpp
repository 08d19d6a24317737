#include "LSDJCX.h"

#include "Global.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "WindowKeys.h"

#include <QAction>
#include <QDateEdit>
#include <QLineEdit>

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

    setColumns(GridColumns(Records::BillQuery()));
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
    FormCode = QLatin1String(Records::BillQuery().formKey);
    const Records::PrintFields print = Records::printFields(Records::BillQuery());
    setReportFields(print.entries, print.numbers, print.dates);
    TableName = QLatin1String(Records::BillQuery().tableName);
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
    LoadWith(headerFilter(), nullptr, QLatin1String(Records::BillQuery().selectHead),
             QLatin1String(Records::BillQuery().orderBy));
}

void Tfm_LSDJCX::ShowEditForm(int Mode, qint64 ID)
{
    OpenBill(Mode, ID);
}

void Tfm_LSDJCX::edt_HandlerPropertiesButtonClick()
{
    PickInto(edt_Handler, WindowKeys::Employee, QString());
}

void Tfm_LSDJCX::edt_CusNamePropertiesButtonClick()
{
    PickInto(edt_CusName, WindowKeys::Units, QString());
}

void Tfm_LSDJCX::edt_fkfsPropertiesButtonClick()
{
    PickInto(edt_fkfs, WindowKeys::Dictionary, DictCategory::Payment);
}
