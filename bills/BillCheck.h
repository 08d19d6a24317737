#pragma once
#include "Bill.h"
#include "BillLines.h"
#include "Global.h"

// The checks a bill passes before it is saved, in the order the operator meets them: the first
// rule that fails, with its line and field (the window puts the cursor there) and its message.
namespace BillCheck {

inline const QString DiscountCaption = QStringLiteral("优惠金额");
inline const QString NoNameText = EmptyProductNameText; // a line is posted only with a name

enum class Rule {
    None,       // the bill may be saved
    NoNumber,   // "对不起,单据编号不能为空!"
    NoDate,     // "对不起,开单日期不能为空!"
    NoOperator, // "对不起,开单员不能为空!"
    NoCustomer, // "对不起,客户名称不能为空!"
    NoLines,    // "对不起,物品明细不能为空!"
    LineName,   // the open line has no product name: "对不起,物品名称不能为空!"
    Quantity,   // a line whose quantity rounds to 0: "请录入数量!"
    LineAmount, // a quantity, price or amount its column cannot hold
    Total,      // the lines' total its column cannot hold
    Discount,   // the discount, or the receivable it leaves, its column cannot hold
};

struct Fault
{
    Rule rule = Rule::None;
    int line = -1; // -1 when the rule is not about one line
    TBillLines::Field field = TBillLines::FieldCount;
    QString message;
    explicit operator bool() const { return rule != Rule::None; }
};

// openLine: the line still open for editing (posted as the save begins), -1 when none.
Fault check(const Bill &bill, int openLine);

} // namespace BillCheck
