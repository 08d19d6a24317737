// The checks of a bill before its save: the first failing rule in the operator's order, with its
// line, field and message.
#include "BillCheck.h"

#include <QtTest>

#include <limits>

namespace {
// Builds one BillLine from a name and three QVariant values, so a case can hand the checker
// numbers, strings or null variants as they are.
BillLine line(const QString &name, const QVariant &sl, const QVariant &dj, const QVariant &je)
{
    BillLine l;
    l.spname = name;
    l.sl = sl;
    l.dj = dj;
    l.je = je;
    return l;
}

// A bill that passes every check; each case spoils it.
Bill goodBill()
{
    Bill b;
    b.header.BillNo = QStringLiteral("20260301-0001");
    b.header.dtDate = QDate(2026, 3, 1);
    b.header.OptName = QStringLiteral("管理员");
    b.header.CusName = QStringLiteral("散客");
    // The second line holds negative sl and je (-2 × 3 = -6), so negative values pass; the two je
    // values sum to 2 + (-6) = -4.
    b.lines = {line(QStringLiteral("货"), 1, 2, 2), line(QStringLiteral("货2"), -2, 3, -6)};
    return b;
}
} // namespace

// Registers Bill as a metatype so that QTest::addColumn<Bill> and QFETCH can carry whole bills
// through the data table.
Q_DECLARE_METATYPE(Bill)

class tst_billcheck : public QObject
{
    Q_OBJECT

private slots:
    // Many rows spoil goodBill in two places and expect the fault of only one of them, so the
    // table pins down the order in which the rules run.
    void check_data()
    {
        QTest::addColumn<Bill>("bill");
        QTest::addColumn<int>("openLine");
        QTest::addColumn<int>("rule");
        QTest::addColumn<int>("line");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("message");
        using R = BillCheck::Rule;
        // FieldCount stands as the "no field" value that faults on the header or the whole bill
        // carry, together with line -1.
        const int none = TBillLines::FieldCount;
        // Large enough to trip the range checks in each row that uses it.
        const double big = 1e17;

        Bill b = goodBill();
        QTest::newRow("passes") << b << -1 << int(R::None) << -1 << none << "";
        QTest::newRow("passes with a named open line") << b << 1 << int(R::None) << -1 << none << "";

        b = goodBill();
        // A number of only spaces counts as missing, and the NoNumber fault wins over the empty
        // date.
        b.header.BillNo = QStringLiteral("  ");
        b.header.dtDate = QDate();
        QTest::newRow("number before date") << b << -1 << int(R::NoNumber) << -1 << none << "对不起,单据编号不能为空!";
        b = goodBill();
        b.header.dtDate = QDate();
        b.header.OptName.clear();
        QTest::newRow("date before operator") << b << -1 << int(R::NoDate) << -1 << none << "对不起,开单日期不能为空!";
        b = goodBill();
        b.header.OptName = QStringLiteral(" ");
        b.header.CusName.clear();
        QTest::newRow("operator before customer") << b << -1 << int(R::NoOperator) << -1 << none << "对不起,开单员不能为空!";
        b = goodBill();
        b.header.CusName = QStringLiteral(" ");
        b.lines.clear();
        QTest::newRow("customer before lines") << b << -1 << int(R::NoCustomer) << -1 << none << "对不起,客户名称不能为空!";
        b = goodBill();
        b.lines.clear();
        QTest::newRow("no lines") << b << -1 << int(R::NoLines) << -1 << none << "对不起,物品明细不能为空!";

        b = goodBill();
        b.lines[1].spname = QStringLiteral(" ");
        b.lines[0].sl = QVariant();
        QTest::newRow("open line without name before quantities")
            << b << 1 << int(R::LineName) << 1 << int(TBillLines::spname) << "对不起,物品名称不能为空!";
        QTest::newRow("posted line without name passes to the quantities")
            << b << -1 << int(R::Quantity) << 0 << int(TBillLines::sl) << "请录入数量!";
        b = goodBill();
        b.lines[1].sl = 0.004;
        b.lines[0].dj = qInf();
        QTest::newRow("quantities before amounts") << b << -1 << int(R::Quantity) << 1 << int(TBillLines::sl) << "请录入数量!";
        b = goodBill();
        // An empty string in sl fails like a null one.
        b.lines[1].sl = QStringLiteral("");
        QTest::newRow("empty quantity") << b << -1 << int(R::Quantity) << 1 << int(TBillLines::sl) << "请录入数量!";

        b = goodBill();
        // An sl that is too large fails under LineAmount, not Quantity, and still names field sl.
        b.lines[1].sl = big;
        QTest::newRow("quantity too big") << b << -1 << int(R::LineAmount) << 1 << int(TBillLines::sl) << "对不起,数量超出允许范围!";
        b = goodBill();
        b.lines[0].dj = qQNaN();
        b.lines[1].sl = big;
        QTest::newRow("first line first") << b << -1 << int(R::LineAmount) << 0 << int(TBillLines::dj) << "对不起,单价不是有效的数字!";
        b = goodBill();
        b.lines[0].je = 1e14 * 1000;
        QTest::newRow("amount too big") << b << -1 << int(R::LineAmount) << 0 << int(TBillLines::je) << "对不起,金额超出允许范围!";
        b = goodBill();
        b.lines[0].je = 6e15;
        b.lines[1].je = 6e15;
        // Each 6e15 passes the per-line range alone, but their sum of 1.2e16 fails Total.
        QTest::newRow("total too big") << b << -1 << int(R::Total) << -1 << none << "对不起,总金额超出允许范围!";
        b = goodBill();
        b.lines[0].je = 6e15;
        b.lines[1].je = 6e15;
        b.lines << line(QStringLiteral("货3"), 1, big, 1);
        // The Total fault, not LineAmount on the third line, shows that the total is judged before
        // that line's 1e17 dj is reached.
        QTest::newRow("total found before a later line") << b << -1 << int(R::Total) << -1 << none << "对不起,总金额超出允许范围!";
        b = goodBill();
        b.header.yhe = big;
        // Reported under Discount with its own message.
        QTest::newRow("discount too big") << b << -1 << int(R::Discount) << -1 << none << "对不起,优惠金额超出允许范围!";
        b = goodBill();
        b.lines[0].je = 9e15;
        b.header.yhe = -9e15;
        // A je of 9e15 and a yhe of -9e15 each pass their own range, but the receivable worked
        // from them does not; it still reports under the Discount rule.
        QTest::newRow("receivable too big") << b << -1 << int(R::Discount) << -1 << none << "对不起,应收金额超出允许范围!";
        b = goodBill();
        b.header.yhe = QVariant();
        // A null yhe counts as no discount and the bill passes.
        QTest::newRow("no discount") << b << -1 << int(R::None) << -1 << none << "";
    }
    void check()
    {
        QFETCH(Bill, bill);
        QFETCH(int, openLine);
        QFETCH(int, rule);
        QFETCH(int, line);
        QFETCH(int, field);
        QFETCH(QString, message);
        const BillCheck::Fault f = BillCheck::check(bill, openLine);
        QCOMPARE(int(f.rule), rule);
        // The fault converts to true exactly when its rule is not None.
        QCOMPARE(bool(f), rule != int(BillCheck::Rule::None));
        QCOMPARE(f.line, line);
        QCOMPARE(int(f.field), field);
        QCOMPARE(f.message, message);
    }
};

QTEST_APPLESS_MAIN(tst_billcheck)
#include "tst_billcheck.moc"
