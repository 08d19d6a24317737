// The bill store without a window: a bill read back as it was saved, the refusals of a number
// taken and of a bill changed or deleted meanwhile, the delete in the version shown, the bills
// around one and the numbers of each day, on both engines.
#include "BillLines.h"
#include "BillQuery.h"
#include "BillStore.h"
#include "ErrorText.h"
#include "Global.h"
#include "TestDb.h"

#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

#include <ctime>

namespace {
// Quantity, price and amount are QVariants, so that a line can also carry null values. The code is
// the name prefixed with "C-".
BillLine line(const QString &name, const QVariant &sl, const QVariant &dj, const QVariant &je,
              const QString &memo = QString())
{
    BillLine l;
    l.spcode = QStringLiteral("C-") + name;
    l.spname = name;
    l.spxh = QStringLiteral("500ml");
    l.sppp = QStringLiteral("牌");
    l.spdw = QStringLiteral("瓶");
    l.sl = sl;
    l.dj = dj;
    l.je = je;
    l.memo = memo;
    return l;
}

// The customer and memo hold single quotes, so saving and loading must keep quotes intact. The
// date is fixed at 2026-03-01.
Bill newBill(const QString &billNo, const QVector<BillLine> &lines, const QVariant &yhe = QVariant())
{
    Bill b;
    b.header.BillNo = billNo;
    b.header.dtDate = QDate(2026, 3, 1);
    b.header.OptName = QStringLiteral("管理员");
    b.header.Handler = QStringLiteral("张三");
    b.header.CusName = QStringLiteral("东方'商店");
    b.header.ConName = QStringLiteral("李四");
    b.header.Phone = QStringLiteral("139");
    b.header.Address = QStringLiteral("东路1号");
    b.header.fkfs = QStringLiteral("现金");
    b.header.InvoiceNo = QStringLiteral("F-1");
    b.header.yhe = yhe;
    b.header.memo = QStringLiteral("备'注");
    b.lines = lines;
    return b;
}

// Saves as a new bill. A refused save returns id -1, as refusedSaves checks.
qint64 saveNew(const QString &billNo, const QVector<BillLine> &lines = {line(QStringLiteral("a"), 1, 2, 2)})
{
    Bill b = newBill(billNo, lines);
    const BillStore::Result r = BillStore::save(&b, true, 0);
    if (!r.ok())
        qWarning("%s", qPrintable(r.message));
    return r.id;
}

// Warns when the bill is not read but still returns the Bill it filled, which keeps its defaults
// when nothing was found.
Bill loaded(qint64 id)
{
    Bill b;
    bool found = false;
    QString error;
    if (!BillStore::load(id, &b, &found, &error) || !found)
        qWarning("bill %lld not read: %s", id, qPrintable(error));
    return b;
}

// Lines as text, for comparing what is stored before and after a refused write.
QStringList linesOf(const QVector<BillLine> &lines)
{
    // The line autoid is left out, so lines rewritten with new autoids still compare equal when
    // their contents match.
    QStringList out;
    for (const BillLine &l : lines)
        out << QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8|%9")
                   .arg(l.spcode, l.spname, l.spxh, l.sppp, l.spdw, l.sl.toString(), l.dj.toString(), l.je.toString(),
                        l.memo);
    return out;
}

QStringList linesOf(const Bill &b)
{
    return linesOf(b.lines);
}

// Makes every update of a bill header skip its row, as when another workstation deleted or saved
// the bill between the save's version check and its write.
void skipHeaderUpdates(bool on)
{
    // SQLite skips the row with RAISE(IGNORE) in a BEFORE trigger. PostgreSQL skips it when a row
    // trigger function returns NULL. The update then touches no row and raises no error.
    const bool lite = TestDb::engine() == DbDriver::SQLite;
    if (!on) {
        QVERIFY(fm_DM->exec(lite ? QStringLiteral("DROP TRIGGER skip") : QStringLiteral("DROP TRIGGER skip ON tRKMaster")));
        return;
    }
    if (lite) {
        QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER skip BEFORE UPDATE ON tRKMaster BEGIN SELECT RAISE(IGNORE); END")));
        return;
    }
    QVERIFY(fm_DM->exec(QStringLiteral("CREATE OR REPLACE FUNCTION skip() RETURNS trigger AS $$ BEGIN RETURN NULL; END $$"
                                       " LANGUAGE plpgsql")));
    QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER skip BEFORE UPDATE ON tRKMaster FOR EACH ROW EXECUTE FUNCTION skip()")));
}
} // namespace

class tst_billstore : public QObject
{
    Q_OBJECT
    TestDb *db = nullptr;

private slots:
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
    }
    void cleanupTestCase() { delete db; }
    // Every test starts from empty bill tables, lines first.
    void init()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
    }

    // A new bill and an edit of it read back as written: totals made from the line amounts,
    // texts trimmed and quotes kept, amounts in cents, lines in their order, the version raised.
    void saveAndLoad()
    {
        // The number has spaces around it, and one line name has a trailing space; both are stored
        // trimmed. zje is the sum of the given je values, 10.37 - 2 + 8.33 = 16.70, and fkje is
        // 16.70 - 0.7 = 16.0.
        Bill b = newBill(QStringLiteral(" 20260301-0001 "),
                         {line(QStringLiteral("可乐 "), 3, 3.456, 10.37, QStringLiteral("it's")),
                          line(QStringLiteral("雪碧"), -1, 2, -2), line(QStringLiteral("茶"), 2.5, 3.333, 8.33)},
                         QVariant(0.7));
        BillStore::Result r = BillStore::save(&b, true, 0);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QVERIFY(r.written);
        QVERIFY(r.id > 0);
        QCOMPARE(b.header.zje.toDouble(), 16.7);
        QCOMPARE(b.header.fkje.toDouble(), 16.0);

        Bill got = loaded(r.id);
        QCOMPARE(got.header.autoid, r.id);
        QCOMPARE(got.header.BillNo, QStringLiteral("20260301-0001"));
        QCOMPARE(got.header.dtDate, QDate(2026, 3, 1));
        QCOMPARE(got.header.CusName, QStringLiteral("东方'商店"));
        QCOMPARE(got.header.memo, QStringLiteral("备'注"));
        QCOMPARE(got.header.zje.toDouble(), 16.7);
        QCOMPARE(got.header.yhe.toDouble(), 0.7);
        QCOMPARE(got.header.fkje.toDouble(), 16.0);
        // A new bill starts at version 0, and PrintNum stays null until the bill is printed.
        QCOMPARE(got.header.UpdateTime, qint64(0));
        QVERIFY(got.header.PrintNum.isNull());
        QCOMPARE(got.lines.size(), 3);
        QCOMPARE(got.lines[0].spname, QStringLiteral("可乐"));
        // The price is stored at two places (3.456 becomes 3.46), while je keeps the window's
        // 10.37 and is not recomputed as 3 × 3.46 = 10.38.
        QCOMPARE(got.lines[0].dj.toDouble(), 3.46); // stored in cents, the amount as the window made it
        QCOMPARE(got.lines[0].je.toDouble(), 10.37);
        QCOMPARE(got.lines[0].memo, QStringLiteral("it's"));
        QCOMPARE(got.lines[1].sl.toDouble(), -1.0);
        QCOMPARE(got.lines[2].spname, QStringLiteral("茶"));
        // The saved bill is what was stored, so that it can be shown without reading it back.
        QCOMPARE(b.header.autoid, r.id);
        QCOMPARE(b.header.UpdateTime, qint64(0));
        QCOMPARE(b.header.yhe.toDouble(), 0.7);
        QCOMPARE(linesOf(b), linesOf(got));
        // headerValues must line up with headerFields index by index.
        const QStringList headerFields = BillStore::headerFields();
        QCOMPARE(BillStore::headerValues(got.header).size(), headerFields.size());
        QCOMPARE(BillStore::headerValues(got.header).at(headerFields.indexOf(QStringLiteral("CusName"))).toString(),
                 got.header.CusName);

        // An edit rewrites the lines with new autoids in their order and raises the version.
        const qint64 firstLine = got.lines[0].autoid;
        // Dropping the -2 line and setting the 茶 line to 1 × 3.33 gives zje 10.37 + 3.33 = 13.70.
        // With yhe null, fkje equals zje.
        got.lines.removeAt(1);
        got.lines[1].sl = 1;
        got.lines[1].je = 3.33;
        got.header.yhe = QVariant();
        got.header.Handler = QStringLiteral("王五");
        r = BillStore::save(&got, false, 0);
        QVERIFY2(r.ok(), qPrintable(r.message));
        QCOMPARE(r.id, got.header.autoid);
        const Bill again = loaded(r.id);
        // The version goes from 0 to 1, both in the stored row and in the Bill passed to save.
        QCOMPARE(again.header.UpdateTime, qint64(1));
        QCOMPARE(got.header.UpdateTime, qint64(1));
        QCOMPARE(again.header.Handler, QStringLiteral("王五"));
        QVERIFY(again.header.yhe.isNull());
        QCOMPARE(again.header.zje.toDouble(), 13.7);
        QCOMPARE(again.header.fkje.toDouble(), 13.7);
        QCOMPARE(linesOf(again), linesOf(got));
        // The lines are deleted and inserted again, so their autoids are new and larger.
        QVERIFY(again.lines[0].autoid > firstLine);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 2);

        // No bill: found false, nothing read.
        Bill none;
        bool found = true;
        QString error;
        // A missing bill is not an error: load succeeds with found false, autoid -1 and no lines.
        QVERIFY(BillStore::load(r.id + 100, &none, &found, &error));
        QVERIFY(!found);
        QCOMPARE(none.header.autoid, qint64(-1));
        QVERIFY(none.lines.isEmpty());
    }

    // A save refused before or during its write leaves what is stored as it was.
    void refusedSaves_data()
    {
        QTest::addColumn<QString>("case_");
        QTest::addColumn<int>("outcome");
        QTest::addColumn<QString>("message");
        const QString changed = BillStore::ChangedElsewhereText;
        QTest::newRow("number taken") << "taken" << int(BillStore::Outcome::Duplicate) << "对不起,该单号已存在!";
        QTest::newRow("saved elsewhere") << "saved" << int(BillStore::Outcome::ChangedElsewhere) << changed;
        QTest::newRow("deleted elsewhere") << "deleted" << int(BillStore::Outcome::ChangedElsewhere) << changed;
        QTest::newRow("changed during the write") << "during" << int(BillStore::Outcome::ChangedElsewhere) << changed;
        QTest::newRow("line refused") << "line" << int(BillStore::Outcome::WriteFailed) << "对不起,写入库明细表失败!";
    }
    void refusedSaves()
    {
        QFETCH(QString, case_);
        QFETCH(int, outcome);
        QFETCH(QString, message);
        // Every case starts from R-1 with two lines. The edit changes the customer, renames the
        // first line to BOOM and adds a third line, so a partial write would show in what is read
        // back.
        const qint64 id = saveNew(QStringLiteral("R-1"), {line(QStringLiteral("a"), 1, 2, 2), line(QStringLiteral("b"), 2, 3, 6)});
        QVERIFY(id > 0);
        Bill shown = loaded(id);
        Bill edit = shown;
        edit.header.CusName = QStringLiteral("乙");
        edit.lines[0].spname = QStringLiteral("BOOM");
        edit.lines.append(line(QStringLiteral("c"), 1, 1, 1));
        bool adding = false;
        if (case_ == QLatin1String("taken")) {
            // "r-1" is refused against the stored "R-1".
            edit = newBill(QStringLiteral("r-1"), {line(QStringLiteral("x"), 1, 1, 1)}); // numbers compare case-blind
            adding = true;
        } else if (case_ == QLatin1String("saved")) {
            // Another save raises the stored version to 1, while the edit still carries 0. shown
            // is read again so that it holds what must stay stored.
            QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tRKMaster SET memo='其他',UpdateTime=UpdateTime+1 WHERE autoid=?"), {id}));
            shown = loaded(id);
        } else if (case_ == QLatin1String("deleted")) {
            // Deletes the bill with its lines, as another workstation would.
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        } else if (case_ == QLatin1String("during")) {
            // The version check passes, but the header update then touches no row. That must also
            // count as changed elsewhere and roll back.
            skipHeaderUpdates(true);
        } else {
            const bool lite = TestDb::engine() == DbDriver::SQLite;
            // Only the insert of the BOOM line fails, after the header and the lines before it
            // were written. Everything must roll back.
            QVERIFY(fm_DM->exec(lite ? QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON tRKDetail WHEN NEW.spname='BOOM'"
                                                      " BEGIN SELECT RAISE(ABORT,'boom'); END")
                                     : QStringLiteral("CREATE OR REPLACE FUNCTION boom() RETURNS trigger AS $$ BEGIN"
                                                      " IF NEW.spname='BOOM' THEN RAISE EXCEPTION 'boom'; END IF;"
                                                      " RETURN NEW; END $$ LANGUAGE plpgsql")));
            if (!lite)
                QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON tRKDetail FOR EACH ROW"
                                                   " EXECUTE FUNCTION boom()")));
        }
        // Counted after each case's setup, so the deleted case compares against 0.
        const int bills = countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster"));
        const BillStore::Result r = BillStore::save(&edit, adding, 0);
        // The triggers are dropped straight after the save, so the reads below and the later tests
        // run without them.
        if (case_ == QLatin1String("during"))
            skipHeaderUpdates(false);
        if (case_ == QLatin1String("line"))
            QVERIFY(fm_DM->exec(TestDb::engine() == DbDriver::SQLite ? QStringLiteral("DROP TRIGGER boom")
                                                                     : QStringLiteral("DROP TRIGGER boom ON tRKDetail")));
        QCOMPARE(int(r.outcome), outcome);
        QVERIFY2(r.message.startsWith(message), qPrintable(r.message));
        // Every refusal returns id -1, whatever its outcome.
        QCOMPARE(r.id, qint64(-1));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), bills);
        if (case_ == QLatin1String("deleted")) {
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
            return;
        }
        const Bill after = loaded(id);
        // Header, version and lines are as before the save, so nothing of the edit was written.
        QCOMPARE(after.header.CusName, shown.header.CusName);
        QCOMPARE(after.header.UpdateTime, shown.header.UpdateTime);
        QCOMPARE(linesOf(after), linesOf(shown));
    }

    // The delete takes the bill with its lines only in the version shown; other bills stay.
    void remove_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<bool>("removed");
        QTest::newRow("as shown") << "" << true;
        QTest::newRow("saved elsewhere") << "saved" << false;
        QTest::newRow("deleted elsewhere") << "deleted" << false;
    }
    void remove()
    {
        QFETCH(QString, meanwhile);
        QFETCH(bool, removed);
        const qint64 id = saveNew(QStringLiteral("D-1"), {line(QStringLiteral("a"), 1, 2, 2), line(QStringLiteral("b"), 1, 1, 1)});
        const qint64 other = saveNew(QStringLiteral("D-2"));
        const Bill shown = loaded(id);
        if (meanwhile == QLatin1String("saved"))
            QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tRKMaster SET UpdateTime=UpdateTime+1 WHERE autoid=?"), {id}));
        else if (meanwhile == QLatin1String("deleted"))
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster WHERE autoid=?"), {id}));
        // The delete gets the version shown and deletes only while the stored version still
        // matches it.
        const BillStore::Result r = BillStore::remove(id, shown.header.BillNo, shown.header.UpdateTime);
        QCOMPARE(r.ok(), removed);
        // The other bill D-2 and its line survive in every case.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='D-2'")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster WHERE autoid=?"), {other}), 1);
        if (removed) {
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='D-1'")), 0);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster WHERE autoid=?"), {id}), 0);
            return;
        }
        QCOMPARE(int(r.outcome), int(BillStore::Outcome::ChangedElsewhere));
        QCOMPARE(r.message, QStringLiteral("对不起,删除失败!\r\r单据已被其他操作员修改或删除,请重新打开后再删除!"));
        // When the header was deleted elsewhere, the refused delete also leaves D-1's two lines in
        // place.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='D-1'")), 2);
    }

    void neighbours_data()
    {
        QTest::addColumn<int>("which");
        QTest::addColumn<int>("from"); // index of the bill, -1 for none
        QTest::addColumn<int>("expected"); // index of the bill, -1 for none
        using N = BillStore::Neighbour;
        QTest::newRow("first") << int(N::First) << -1 << 0;
        QTest::newRow("last") << int(N::Last) << -1 << 2;
        QTest::newRow("previous") << int(N::Previous) << 2 << 1;
        QTest::newRow("before the first") << int(N::Previous) << 0 << -1;
        QTest::newRow("next") << int(N::Next) << 0 << 1;
        QTest::newRow("after the last") << int(N::Next) << 2 << -1;
    }
    void neighbours()
    {
        QFETCH(int, which);
        QFETCH(int, from);
        QFETCH(int, expected);
        qint64 id = 0;
        QString error;
        // With no bills, each kind of neighbour succeeds with id -1.
        QVERIFY2(BillStore::neighbour(BillStore::Neighbour(which), 0, &id, &error), qPrintable(error));
        QCOMPARE(id, qint64(-1)); // no bills at all
        // The autoids rise in save order while the numbers do not (N-3, N-1, N-2). First returning
        // ids[0] shows that neighbours follow autoid, not bill number.
        const QList<qint64> ids{saveNew(QStringLiteral("N-3")), saveNew(QStringLiteral("N-1")), saveNew(QStringLiteral("N-2"))};
        QVERIFY(ids[0] < ids[1] && ids[1] < ids[2]);
        // First and Last ignore the starting id, so 0 is passed.
        QVERIFY2(BillStore::neighbour(BillStore::Neighbour(which), from < 0 ? 0 : ids[from], &id, &error), qPrintable(error));
        QCOMPARE(id, expected < 0 ? qint64(-1) : ids[expected]);
    }

    // Picked products become lines in code order with their prices, read back as the store
    // writes them; a partner's contact data is read by its id.
    void lookups()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tProduct")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tUnit")));
        QVariantList ids;
        const struct
        {
            const char *code, *name;
            QVariant lsj;
        } goods[] = {{"P03", "茶叶", 3.456}, {"P01", "可乐", 2.5}, {"P02", "雪碧", QVariant()}};
        for (const auto &g : goods) {
            const DbResult r = fm_DM->query(
                QStringLiteral("INSERT INTO tProduct (code,name,py,spxh,sppp,spdw,lsj,stop) VALUES (?,?,'PY','500ml','牌','瓶',?,0)"
                               " RETURNING autoid"),
                {QLatin1String(g.code), QString::fromUtf8(g.name), g.lsj});
            QVERIFY2(r.ok, qPrintable(r.error));
            ids << r.value(0, 0);
        }
        const DbResult products = BillStore::products(ids);
        QVERIFY2(products.ok, qPrintable(products.error));
        QCOMPARE(BillStore::products({ids[1]}).size(), 1);

        TBillLines model;
        model.setReadOnly(false);
        // appendLine adds an open line with no name. realCount stays 0, so that line is not
        // counted and is dropped when products are appended.
        model.appendLine(QStringLiteral("L-1")); // an open line without a name goes
        QCOMPARE(model.realCount(), 0);
        QSignalSpy changes(&model, &TBillLines::linesChanged);
        // Three products give one linesChanged signal, not one per line. An empty result below
        // returns -1 and adds nothing.
        QCOMPARE(model.appendProducts(products, QStringLiteral("L-1")), 0);
        QCOMPARE(changes.count(), 1); // the footer sums are made once for the pick
        QCOMPARE(model.openRow(), -1);
        QCOMPARE(model.realCount(), 3);
        QVector<BillLine> lines = model.lines();
        QCOMPARE(lines.size(), 3);
        // The lines come in code order, P01, P02, P03, whatever the order of the ids passed.
        QCOMPARE(lines[0].spcode, QStringLiteral("P01"));
        QCOMPARE(lines[1].spname, QStringLiteral("雪碧"));
        QVERIFY(lines[1].dj.isNull());
        // The product price is kept at three places. The quantity starts null and the amount at 0.
        QCOMPARE(lines[2].dj.toDouble(), 3.456);
        QVERIFY(lines[2].sl.isNull());
        QCOMPARE(lines[2].je.toDouble(), 0.0);
        QCOMPARE(lines[2].spdw, QStringLiteral("瓶"));
        QCOMPARE(model.text(2, TBillLines::BillNo), QStringLiteral("L-1"));
        QVERIFY(model.setValue(2, TBillLines::sl, 3));
        // Setting the quantity to 3 gives 3 × 3.456 = 10.368, so je is 10.37.
        QCOMPARE(model.value(2, TBillLines::je).toDouble(), 10.37);
        QCOMPARE(model.appendProducts(DbResult(), QStringLiteral("L-1")), -1);
        QCOMPARE(model.count(), 3);
        changes.clear();
        // fillProduct swaps row 2 to P01 and keeps quantity 3, giving 3 × 2.5 = 7.5. The row stays
        // open until cancel, which restores P03 and 10.37.
        model.fillProduct(2, products, 0); // another product, the quantity kept
        QCOMPARE(changes.count(), 1);
        QCOMPARE(model.openRow(), 2);
        QCOMPARE(model.text(2, TBillLines::spcode), QStringLiteral("P01"));
        QCOMPARE(model.value(2, TBillLines::je).toDouble(), 7.5);
        model.cancel();
        QCOMPARE(model.text(2, TBillLines::spcode), QStringLiteral("P03"));
        QCOMPARE(model.value(2, TBillLines::je).toDouble(), 10.37);

        // Rows 0 and 1 get quantity 1: P01 gives 2.5 and P02, with no price, gives 0, so zje is
        // 2.5 + 0 + 10.37 = 12.87.
        for (int row = 0; row < 2; ++row)
            QVERIFY(model.setValue(row, TBillLines::sl, 1));
        Bill bill = newBill(QStringLiteral("L-1"), model.lines());
        const BillStore::Result saved = BillStore::save(&bill, true, 0);
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        const Bill back = loaded(saved.id);
        // Saving stores the price at two places but keeps je at 10.37.
        QCOMPARE(back.lines[2].dj.toDouble(), 3.46);
        QCOMPARE(back.lines[2].je.toDouble(), 10.37);
        QCOMPARE(back.header.zje.toDouble(), 12.87);
        // Loading the saved lines back into the model must give exactly what the store returned.
        model.load(back.lines, back.header.BillNo);
        QCOMPARE(linesOf(model.lines()), linesOf(back));

        const DbResult unit = fm_DM->query(
            QStringLiteral("INSERT INTO tUnit (code,name,py,address,contact,phone,mobile,stop)"
                           " VALUES ('U01','东方商店','DFSD','东路1号','李四','010-1','139',0) RETURNING autoid"));
        QVERIFY2(unit.ok, qPrintable(unit.error));
        const DbResult c = BillStore::customer(unit.integer(0, QStringLiteral("autoid")));
        QVERIFY2(c.ok, qPrintable(c.error));
        QCOMPARE(c.text(0, QStringLiteral("contact")), QStringLiteral("李四"));
        QCOMPARE(c.text(0, QStringLiteral("mobile")), QStringLiteral("139"));
        // An id that matches no partner gives an empty result.
        QVERIFY(BillStore::customer(0).isEmpty());
    }

    // Each day counts its own numbers, from the greatest sequence of that day on.
    void numbering()
    {
        QDate today;
        QString error;
        // The server's day may differ from the local date by a day near midnight or across zones.
        QVERIFY2(BillStore::serverDay(&today, &error), qPrintable(error));
        QVERIFY(qAbs(today.daysTo(QDate::currentDate())) <= 1);
        QString no;
        QVERIFY2(BillStore::nextNumber(QDate(2026, 3, 1), &no, &error), qPrintable(error));
        QCOMPARE(no, QStringLiteral("20260301-0001"));
        // "00x9" is not all digits and is skipped. Numbers of other days do not count.
        for (const char *taken : {"20260301-0001", "20260301-0007", "20260301-00x9", "20260302-0002", "20260228-0050"})
            QVERIFY(saveNew(QLatin1String(taken)) > 0);
        // 03-01 follows its greatest sequence 0007 with 0008, 03-02 follows 0002, 02-28 follows
        // 0050, and 03-03 has none yet, so it starts at 0001.
        const struct
        {
            QDate day;
            const char *expected;
        } cases[] = {{QDate(2026, 3, 1), "20260301-0008"},
                     {QDate(2026, 3, 2), "20260302-0003"},
                     {QDate(2026, 2, 28), "20260228-0051"},
                     {QDate(2026, 3, 3), "20260303-0001"}};
        for (const auto &c : cases) {
            QVERIFY2(BillStore::nextNumber(c.day, &no, &error), qPrintable(error));
            QCOMPARE(no, QLatin1String(c.expected));
        }
        // After 9999 the sequence grows to five digits.
        QVERIFY(saveNew(QStringLiteral("20260302-9999")) > 0);
        QVERIFY(BillStore::nextNumber(QDate(2026, 3, 2), &no, &error));
        QCOMPARE(no, QStringLiteral("20260302-10000"));
    }

    // A number that another workstation takes between the save's check and its insert: the save
    // fails and the failed insert leaves no statement behind on the server (nor a warning that it
    // could not be freed).
    void lostRaceLeavesNoStatement()
    {
        const bool lite = TestDb::engine() == DbDriver::SQLite;
        // The other workstation's insert, made by a trigger just before ours.
        if (lite) {
            // The trigger inserts a header with the same number just before ours, so our insert of
            // that number fails inside the save's transaction.
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER race BEFORE INSERT ON tRKMaster WHEN NEW.memo='race' BEGIN "
                                               "INSERT INTO tRKMaster (BillNo,memo,UpdateTime) VALUES (NEW.BillNo,'other',0); END")));
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE OR REPLACE FUNCTION race() RETURNS trigger AS $$ BEGIN"
                                               " IF NEW.memo='race' THEN INSERT INTO tRKMaster (BillNo,memo,UpdateTime)"
                                               " VALUES (NEW.BillNo,'other',0); END IF; RETURN NEW; END $$ LANGUAGE plpgsql")));
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER race BEFORE INSERT ON tRKMaster FOR EACH ROW EXECUTE FUNCTION race()")));
        }
        // Counts the server's prepared statements on PostgreSQL; SQLite has no such view and
        // always gives 0.
        const auto prepared = [lite] {
            return lite ? 0 : countOf(QStringLiteral("SELECT COUNT(*) FROM pg_prepared_statements"));
        };
        // Static, because the handler lambda must capture nothing to convert to a QtMessageHandler
        // function pointer.
        static QStringList warnings;
        warnings.clear();
        const QtMessageHandler previous = qInstallMessageHandler([](QtMsgType, const QMessageLogContext &, const QString &text) {
            warnings << text;
        });
        const int before = prepared();
        // Three failed saves, so a statement left behind on each would show as growth between
        // before and after.
        for (int i = 0; i < 3; ++i) {
            Bill b = newBill(QStringLiteral("RACE-%1").arg(i), {line(QStringLiteral("a"), 1, 2, 2)});
            b.header.memo = QStringLiteral("race");
            const BillStore::Result r = BillStore::save(&b, true, 0);
            // The trigger's row goes with the rollback, so the number reads as free again afterwards.
            QCOMPARE(int(r.outcome), int(BillStore::Outcome::WriteFailed));
            QVERIFY2(r.message.startsWith(WriteFailureLeadText), qPrintable(r.message));
        }
        const int after = prepared();
        qInstallMessageHandler(previous);
        // The trigger is dropped before the checks, so a failing check does not leave it behind
        // for later tests.
        QVERIFY(fm_DM->exec(lite ? QStringLiteral("DROP TRIGGER race") : QStringLiteral("DROP TRIGGER race ON tRKMaster")));
        QVERIFY2(warnings.filter(QStringLiteral("free statement")).isEmpty(), qPrintable(warnings.join(QLatin1Char('\n'))));
        QCOMPARE(after, before);
        // No lines remain, so the failed header insert also took back any line written with it.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
    }

    // SQLite: while another workstation holds the write lock a save or a delete waits, then says in
    // the program's words that someone else is writing; nothing is lost and a later try succeeds.
    void writeLockOfAnotherWorkstation()
    {
        if (TestDb::engine() != DbDriver::SQLite)
            QSKIP("SQLite only: PostgreSQL locks rows, and a save waits for the other workstation's commit");
        const qint64 id = saveNew(QStringLiteral("L-1"));
        QVERIFY(id > 0);
        const Bill shown = loaded(id);
        const QString name = QStringLiteral("other_workstation");
        {
            // A second connection to the same file takes the write lock with BEGIN IMMEDIATE, as
            // another workstation would.
            QSqlDatabase other = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            other.setDatabaseName(db->params.sqliteFile());
            QVERIFY(other.open());
            QSqlQuery lock(other);
            QVERIFY(lock.exec(QStringLiteral("BEGIN IMMEDIATE")));

            Bill b = newBill(QStringLiteral("L-2"), {line(QStringLiteral("a"), 1, 2, 2)});
            BillStore::Result r = BillStore::save(&b, true, 0);
            QCOMPARE(int(r.outcome), int(BillStore::Outcome::WriteFailed));
            // The save fails with the write-failure lead, a blank line, and the text saying
            // another workstation is writing.
            QVERIFY2(r.message.startsWith(WriteFailureLeadText + QStringLiteral("\r\r") + ErrorText::OtherWorkstationWritingText),
                     qPrintable(r.message));
            r = BillStore::remove(id, shown.header.BillNo, shown.header.UpdateTime);
            QVERIFY2(r.message.startsWith(DeleteFailedText + QStringLiteral("\r\r") + ErrorText::OtherWorkstationWritingText),
                     qPrintable(r.message));

            QVERIFY(lock.exec(QStringLiteral("ROLLBACK")));
            // After the other connection rolls back, the same bill saves, and the bill that was
            // there is unchanged.
            QVERIFY(BillStore::save(&b, true, 0).ok());
            QCOMPARE(linesOf(loaded(id)), linesOf(shown));
        }
        // Called after the block, once the connection and query objects are gone, since Qt warns
        // when a connection still in use is removed.
        QSqlDatabase::removeDatabase(name);
    }

    // A bill's day saved where the clock skips that midnight (São Paulo, 2018-11-04 starts at
    // 01:00) is stored as that day and found and read as that day from every zone, and so is a
    // bill stored at 01:00 as such days were stored before.
    void aDayIsFoundFromEveryZone()
    {
        const QByteArray oldTz = qgetenv("TZ");
        // Sets TZ and calls tzset so that the C library's local time follows the new zone.
        const auto zone = [](const char *tz) {
            qputenv("TZ", tz);
            tzset();
        };
        const QDate day(2018, 11, 4);
        zone("America/Sao_Paulo");
        Bill b = newBill(QStringLiteral("DST-1"), {line(QStringLiteral("a"), 1, 2, 2)});
        b.header.dtDate = day;
        const BillStore::Result saved = BillStore::save(&b, true, 0);
        QVERIFY2(saved.ok(), qPrintable(saved.message));
        // DST-OLD is stored as text at 01:00 on that day. DST-NEXT is stored as the next day.
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,UpdateTime) VALUES (?,?,0)"),
                            {QStringLiteral("DST-OLD"), QStringLiteral("2018-11-04 01:00:00")}));
        QVERIFY(fm_DM->exec(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,UpdateTime) VALUES (?,?,0)"),
                            {QStringLiteral("DST-NEXT"), day.addDays(1)}));
        for (const char *tz : {"America/Sao_Paulo", "Asia/Shanghai", "UTC", "America/New_York"}) {
            zone(tz);
            const struct
            {
                const char *begin, *end;
                QStringList found;
            } periods[] = {{"2018-11-04", "2018-11-04", {"DST-1", "DST-OLD"}},
                           {"2018-11-04", "", {"DST-1", "DST-NEXT", "DST-OLD"}},
                           {"", "2018-11-04", {"DST-1", "DST-OLD"}},
                           {"2018-11-05", "2018-11-05", {"DST-NEXT"}}};
            for (const auto &p : periods) {
                QString cond, error;
                QVariantList args;
                QVERIFY(BillQuery::PeriodCondition(QLatin1String(p.begin), QLatin1String(p.end), &cond, &args, &error));
                const DbResult r = fm_DM->query(QStringLiteral("SELECT A.BillNo, A.dtDate FROM tRKMaster A WHERE 1=1")
                                                    + cond + QStringLiteral(" ORDER BY A.BillNo"),
                                                args);
                QVERIFY2(r.ok, qPrintable(r.error));
                QStringList found;
                for (int i = 0; i < r.size(); ++i) {
                    found << r.text(i, QStringLiteral("BillNo"));
                    // Each row's date must read back as its own day in every zone, not shifted to
                    // a neighbouring day.
                    QCOMPARE(r.dateTime(i, QStringLiteral("dtDate")).date(), found.last() == QLatin1String("DST-NEXT") ? day.addDays(1) : day);
                }
                QVERIFY2(found == p.found, qPrintable(QStringLiteral("%1 %2..%3: %4").arg(QLatin1String(tz), QLatin1String(p.begin),
                                                                                       QLatin1String(p.end), found.join(QLatin1Char(',')))));
            }
            QCOMPARE(loaded(saved.id).header.dtDate, day);
        }
        // Puts back the TZ value found at the start, or removes TZ when there was none, and calls
        // tzset again.
        if (oldTz.isNull())
            qunsetenv("TZ");
        else
            qputenv("TZ", oldTz);
        tzset();
    }
};

QTEST_GUILESS_MAIN(tst_billstore)
#include "tst_billstore.moc"
