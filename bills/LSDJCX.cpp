/*
 * Bill query window. The constructor sets two text filters, grid columns from the BillQuery record
 * description and sums for zje, yhe and fkje. FormCreate then sets the query right and report
 * fields. LoadList reads rows through that record's select.
 */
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
    addHeaderFilters(QStringLiteral("经 办 人："), QStringLiteral("备    注："));
    setColumns(GridColumns(Records::byKey(WindowKeys::BillQuery)));
    addSumSummary(QStringLiteral("zje"), false);
    addSumSummary(QStringLiteral("yhe"), false);
    addSumSummary(QStringLiteral("fkje"), false);
    FormCreate();
}

void Tfm_LSDJCX::FormCreate()
{
    const Records::RecordType &record = Records::byKey(WindowKeys::BillQuery);
    setQueryModule(Rights::QueryBills, QStringLiteral("单据查询"), QLatin1String(record.formKey));
    const Records::PrintFields print = Records::printFields(record);
    setReportFields(print.entries, print.numbers, print.dates);
}

void Tfm_LSDJCX::LoadList()
{
    const Records::RecordType &record = Records::byKey(WindowKeys::BillQuery);
    // The header filter narrows the record's select head, and rows come back in its orderBy.
    LoadWith(headerFilter(), nullptr, QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}
