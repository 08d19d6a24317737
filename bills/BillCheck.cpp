/*
 * Checks a bill in a fixed order and returns the first rule that fails as a Fault, with its line
 * and field when the rule concerns one line. A default Fault (rule None) means the bill may be
 * saved. Header fields come first, then the open line's name, then each line's quantity. Last come
 * the amounts each column must hold, the running total and the discount.
 */
#include "BillCheck.h"

#include "BillMath.h"

namespace BillCheck {

namespace {
Fault fault(Rule rule, const QString &message, int line = -1, TBillLines::Field field = TBillLines::FieldCount)
{
    Fault f;
    f.rule = rule;
    f.line = line;
    f.field = field;
    f.message = message;
    return f;
}
} // namespace

Fault check(const Bill &bill, int openLine)
{
    const BillHeader &h = bill.header;
    if (h.BillNo.trimmed().isEmpty())
        return fault(Rule::NoNumber, QStringLiteral("对不起,单据编号不能为空!"));
    if (!h.dtDate.isValid())
        return fault(Rule::NoDate, QStringLiteral("对不起,开单日期不能为空!"));
    if (h.OptName.trimmed().isEmpty())
        return fault(Rule::NoOperator, QStringLiteral("对不起,开单员不能为空!"));
    if (h.CusName.trimmed().isEmpty())
        return fault(Rule::NoCustomer, QStringLiteral("对不起,客户名称不能为空!"));
    if (bill.lines.isEmpty())
        return fault(Rule::NoLines, QStringLiteral("对不起,物品明细不能为空!"));
    // An openLine outside the lines, such as -1, skips the name check.
    if (openLine >= 0 && openLine < bill.lines.size() && bill.lines[openLine].spname.trimmed().isEmpty())
        return fault(Rule::LineName, NoNameText, openLine, TBillLines::spname);
    for (int row = 0; row < bill.lines.size(); ++row) {
        // Rounded to two places first, so a quantity of 0.004 counts as none and is refused.
        if (RoundFloat(2, BillMath::NumberOf(bill.lines[row].sl)) == 0) // negative quantities pass
            return fault(Rule::Quantity, QStringLiteral("请录入数量!"), row, TBillLines::sl);
    }

    // What the columns cannot hold is refused here too, whatever way it reached the bill; the
    // cents that the totals are added in stay far inside 64 bits.
    qint64 totalCents = 0;
    for (int row = 0; row < bill.lines.size(); ++row) {
        const BillLine &line = bill.lines[row];
        const struct
        {
            const QVariant &value;
            TBillLines::Field field;
        } amounts[] = {{line.sl, TBillLines::sl}, {line.dj, TBillLines::dj}, {line.je, TBillLines::je}};
        for (const auto &a : amounts) {
            // The caption is only made for a refusal: a long bill passes hundreds of amounts.
            const DecimalCheck found = BillMath::AmountCheck(a.value);
            if (found == DecimalNotNumber || found == DecimalOutOfRange)
                return fault(Rule::LineAmount, BillMath::AmountRefusal(found, TBillLines::caption(a.field)), row, a.field);
        }
        // The running total is tested after each line is added, so the refusal comes at the first
        // line that pushes it past what two places can hold.
        totalCents = BillMath::AddCents(totalCents, BillMath::Cents(BillMath::NumberOf(line.je)));
        if (!AmountFits(BillMath::FromCents(totalCents), 2))
            return fault(Rule::Total, BillMath::AmountRefusal(DecimalOutOfRange, QStringLiteral("总金额")));
    }
    // The discount is first checked against its own column. Only if it passes must the receivable,
    // made from the total and the discount rounded to two places, fit as well.
    QString refusal = BillMath::AmountRefusal(h.yhe, DiscountCaption);
    if (refusal.isEmpty()
        && !AmountFits(BillMath::Receivable(BillMath::FromCents(totalCents), RoundFloat(2, BillMath::NumberOf(h.yhe))), 2))
        refusal = BillMath::AmountRefusal(DecimalOutOfRange, QStringLiteral("应收金额"));
    if (!refusal.isEmpty())
        return fault(Rule::Discount, refusal);
    return Fault();
}

} // namespace BillCheck
