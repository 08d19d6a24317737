// Speed and memory at a firm's volumes: 100,000 products and 1,000,000 bill lines, on the engine
// NVKD_TEST_ENGINE names (PostgreSQL needs the NVKD_TEST_PG_* variables; tools/bench.sh runs both).
// Each measurement puts the program's work beside the limit the client library and Qt set: a read
// (the window built, its rows read and first painted) beside B, the same SQL and bound values read by
// sqlite3 or libpq on the program's connection into storage allocated in blocks, shown in a bare
// QTableView with the window's columns; the save beside the same writes and read back; a sort beside
// a stable sort of keys typed once and a bare repaint. Medians of interleaved runs.
// Prints one line per measurement:
//   BENCH <work> | <engine> | <program ms> | <baseline ms> | <ratio> | <goal: holds or FAILS>
// and a memory line with the peak MB, the goal MB and their ratio. Not a test.
#include "AppStart.h"
#include "Bench.h"
#include "GridFooter.h"
#include "ListFilter.h"
#include "Global.h"
#include "LSGLEdit.h"
#include "LSMXCX.h"
#include "ListModel.h"
#include "Product.h"
#include "Records.h"
#include "Refer.h"
#include "TestDb.h"
#include "WindowKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableView>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <numeric>
#include <sys/resource.h>

namespace {
const int Products = 100000;
const int Bills = 99950;      // ten lines each...
const int BigBillLines = 500; // ...and one bill of 500 lines: 1,000,000 lines
const QString BigBillNo = QStringLiteral("BENCH500");
QString engine;
volatile qint64 sink = 0;

double median(QList<double> v)
{
    std::sort(v.begin(), v.end());
    return v.isEmpty() ? 0 : v[v.size() / 2];
}

double ms(const std::function<void()> &work)
{
    QElapsedTimer t;
    t.start();
    work();
    return t.nsecsElapsed() / 1e6;
}

void report(const QString &work, double program, double bare, const QString &goal)
{
    std::printf("BENCH %s | %s | %.2f | %.2f | %.2f | %s\n", qPrintable(work), qPrintable(engine), program, bare,
                bare > 0 ? program / bare : 0.0, qPrintable(goal));
    std::fflush(stdout);
}

// A goal of the form "<= f x baseline", said with whether it holds.
QString within(double factor, double program, double bare, const QString &more = QString(), bool moreHolds = true)
{
    return QStringLiteral("<= %1 x%2: %3")
        .arg(factor)
        .arg(more.isEmpty() ? QString() : QStringLiteral(", ") + more)
        .arg(program <= factor * bare && moreHolds ? QStringLiteral("holds") : QStringLiteral("FAILS"));
}

// NVKD_BENCH_ONLY=<text> runs only the measurements whose work holds that text (for profiling one).
bool wanted(const QString &work)
{
    const QString only = qEnvironmentVariable("NVKD_BENCH_ONLY");
    return only.isEmpty() || work.contains(only, Qt::CaseInsensitive);
}

int roundsFor(int rounds)
{
    // NVKD_BENCH_ROUNDS=<n> repeats a measurement more often (for profiling one).
    if (const int more = qEnvironmentVariableIntValue("NVKD_BENCH_ROUNDS"); more > 0)
        return more;
    return rounds;
}

// Runs program and bare work alternately, the bare first in even rounds; the goal says from the
// two medians whether it holds.
void compare(const QString &work, int rounds, const std::function<QString(double, double)> &goal,
             const std::function<double()> &program, const std::function<double()> &bare)
{
    if (!wanted(work))
        return;
    const auto [p, b] = Bench::interleaved(roundsFor(rounds), program, bare);
    report(work, p, b, goal(p, b));
}

void compare(const QString &work, int rounds, double factor, const std::function<double()> &program,
             const std::function<double()> &bare)
{
    compare(work, rounds, [factor](double p, double b) { return within(factor, p, b); }, program, bare);
}

QSqlDatabase connection()
{
    return QSqlDatabase::database(QStringLiteral("nvkd_main"), false);
}

const Bench::RawReader *raw = nullptr;

// The bare work of a read: the client library alone, every value of every row read.
double bareQuery(const QString &sql, const QVariantList &args, int *rowCount = nullptr)
{
    return raw->ms(sql, args, rowCount);
}

QString vsRaw(const QString &work)
{
    return work + QStringLiteral(" vs ") + raw->name();
}

// A read as the user waits for it: the window built, its rows read and first painted. Against B,
// the raw read of the same statements and a bare QTableView over their rows with the window's
// columns, shown and painted; and on a line of its own against the raw read alone. The program
// runs once first, untimed, which tells the statements (reads) and columns it used.
void readCompare(const QString &work, bool small, int rounds, const std::function<double()> &program,
                 const std::function<QList<Bench::Read>()> &reads, const QList<TListColumn> &columns)
{
    if (!wanted(work))
        return;
    program();
    const QList<Bench::Read> statements = reads();
    QList<double> rawMs;
    const auto [p, b] = Bench::interleaved(roundsFor(rounds), program, [&] {
        double r = 0;
        const double t = Bench::bareGrid(*raw, statements, columns, QSize(1200, 700), &r);
        rawMs << r;
        return t;
    });
    const bool holds = p <= 1.3 * b + 5 && (!small || p <= 100);
    report(work + QStringLiteral(" vs raw read + bare QTableView (B)"), p, b,
           QStringLiteral("<= 1.3 x B + 5 ms%1: %2")
               .arg(small ? QStringLiteral(", <= 100 ms at 10k") : QString(),
                    holds ? QStringLiteral("holds") : QStringLiteral("FAILS")));
    report(work + QStringLiteral(" vs ") + raw->name() + QStringLiteral(" alone (") + raw->way() + QLatin1Char(')'), p,
           median(rawMs), QStringLiteral("-"));
}

bool run(const QString &sql)
{
    QString error;
    if (!fm_DM->exec(sql, {}, &error)) {
        std::fprintf(stderr, "%s\n%s\n", qPrintable(sql.left(300)), qPrintable(error));
        return false;
    }
    return true;
}

bool pgEngine()
{
    return fm_DM->driver() == DbDriver::PostgreSQL;
}

// The numbers i from first to last, as a FROM item (after with() on SQLite).
QString series(int first, int last)
{
    return pgEngine() ? QStringLiteral("generate_series(%1,%2) AS n(i)").arg(first).arg(last) : QStringLiteral("n");
}

QString with(int first, int last)
{
    return pgEngine() ? QString()
                      : QStringLiteral("WITH RECURSIVE n(i) AS (SELECT %1 UNION ALL SELECT i+1 FROM n WHERE i < %2) ")
                            .arg(first)
                            .arg(last);
}

QString padded(const QString &prefix, const QString &expr, int width)
{
    // lpad cuts a longer text to the width; printf does not.
    return pgEngine() ? QStringLiteral("'%1' || lpad((%2)::text,greatest(%3,length((%2)::text)),'0')").arg(prefix, expr).arg(width)
                      : QStringLiteral("printf('") + prefix + QStringLiteral("%0") + QString::number(width)
                            + QStringLiteral("d',") + expr + QLatin1Char(')');
}

// Products first..last: one in fifteen holds "KL" in its name and mnemonic.
bool addProducts(int first, int last)
{
    return run(with(first, last)
               + QStringLiteral("INSERT INTO tProduct (code,name,py,sppp,spxh,spdw,lsj,pfj,stop,memo) SELECT %1,"
                                "'物品' || i || CASE WHEN i % 15 = 0 THEN 'KL' ELSE '' END,"
                                "CASE WHEN i % 15 = 0 THEN 'KL' ELSE 'WP' END || i,"
                                "'品牌' || (i % 50),'XH-' || (i % 200),'个',ROUND((i % 9973) * 0.37 + 1, 2),"
                                "ROUND((i % 7919) * 0.29 + 1, 2),0,'' FROM %2")
                     .arg(padded(QStringLiteral("P"), QStringLiteral("i"), 6), series(first, last)));
}

// The products above the first 10,000 and the bills, laid down as the program saves them: a year
// of bills day after day, numbered in that order, each bill's lines together.
bool fill()
{
    const bool pg = pgEngine();
    const auto series = [](int n) { return ::series(1, n); };
    const auto with = [](int n) { return ::with(1, n); };
    const QString dayIndex = QStringLiteral("(((i - 1) * 365) / %1)").arg(Bills);
    const QString day = pg ? QStringLiteral("(DATE '2025-01-01' + %1)").arg(dayIndex)
                           : QStringLiteral("(date('2025-01-01', '+' || %1 || ' days') || ' 00:00:00')").arg(dayIndex);
    const QString product = padded(QStringLiteral("P"), QStringLiteral("((M.autoid * 7 + k.i) % 100000) + 1"), 6);
    return run(QStringLiteral("BEGIN")) && addProducts(10001, Products)
        && run(with(Bills)
               + QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,"
                                "fkfs,InvoiceNo,zje,yhe,fkje,memo,UpdateTime) SELECT %1,%2,'管理员',"
                                "'经手人' || (i % 20),'客户' || (i % 500),'联系人' || (i % 500),'1380000' || (i % 500),"
                                "'地址' || (i % 500),'现金','',577.5,0,577.5,'',0 FROM %3")
                     .arg(padded(QStringLiteral("XS"), QStringLiteral("i"), 8), day, series(Bills)))
        && run((pg ? QString() : QStringLiteral("WITH RECURSIVE k(i) AS (SELECT 1 UNION ALL SELECT i+1 FROM k WHERE i < 10) "))
               + QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo) "
                                "SELECT M.BillNo,%1,'物品' || k.i,'XH-' || k.i,'品牌' || k.i,'个',k.i,10.5,k.i * 10.5,'' "
                                "FROM tRKMaster M CROSS JOIN %2 ORDER BY M.autoid,k.i")
                     .arg(product, pg ? QStringLiteral("generate_series(1,10) AS k(i)") : QStringLiteral("k")))
        && run(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,Handler,CusName,ConName,Phone,Address,"
                              "fkfs,InvoiceNo,zje,yhe,fkje,memo,UpdateTime) VALUES ('%1','2024-06-01 00:00:00','管理员',"
                              "'经手人','客户','联系人','138','地址','现金','',%2,0,%2,'',0)")
                   .arg(BigBillNo)
                   .arg(BigBillLines * 10.5, 0, 'f', 2))
        && run(with(BigBillLines)
               + QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo) "
                                "SELECT '%1',%2,'物品' || i,'XH','品牌','个',1,10.5,10.5,'' FROM %3")
                     .arg(BigBillNo, padded(QStringLiteral("P"), QStringLiteral("i"), 6), series(BigBillLines)))
        && run(QStringLiteral("COMMIT")) && run(pg ? QStringLiteral("ANALYZE") : QStringLiteral("ANALYZE"));
}

double peakMb()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss / 1024.0; // kB on Linux
}

void setPeriod(Tfm_LSMXCX *w, const QDate &from, const QDate &to)
{
    w->dt_Begin->setDate(from);
    w->dt_End->setDate(to);
}

// The line query over a period as the user waits for it: the window built, its rows read and
// first painted; then its footer paint. Its statement is the record description's, with the
// window's filter.
void lineQuery(const QString &label, const QDate &from, const QDate &to, int rounds)
{
    if (!wanted(QStringLiteral("line query ") + label) && !wanted(QStringLiteral("footer paint ") + label))
        return;
    const auto open = [&](Tfm_LSMXCX *w) {
        w->setObjectName(QStringLiteral("fm_LSMXCXbench"));
        w->resize(1200, 700);
        setPeriod(w, from, to);
        w->show();
        QApplication::processEvents();
    };
    Tfm_LSMXCX w;
    open(&w);
    const int listed = w.qry_List->rowCount();
    const Records::RecordType &record = Records::byKey(WindowKeys::LineQuery);
    const QList<TListColumn> columns = w.qry_List->columns();
    readCompare(QStringLiteral("line query %1 (%2 lines), window to first paint").arg(label).arg(listed),
                label == QLatin1String("10k"), rounds,
                [&] {
                    Tfm_LSMXCX *other = nullptr; // built in the time, as the menu builds it
                    const double t = ms([&] {
                        other = new Tfm_LSMXCX;
                        open(other);
                    });
                    delete other;
                    return t;
                },
                [&] {
                    return QList<Bench::Read>{{ListFilter::listSelect(QLatin1String(record.selectHead), w.FilterText,
                                                                      QLatin1String(record.orderBy)),
                                               w.FilterArgs}};
                },
                columns);
    QList<double> paints;
    for (int i = 0; i < 7; ++i) {
        // A horizontal scroll step repaints the footer.
        paints << ms([&] { w.gd_ListFooter->repaint(); });
    }
    report(QStringLiteral("footer paint %1 (ms)").arg(label), median(paints), 1.0, QStringLiteral("-"));
}

Tfm_Product *productList(int selectMode)
{
    auto *w = new Tfm_Product;
    w->setObjectName(selectMode ? QStringLiteral("fm_Product") : QStringLiteral("fm_Productbench"));
    w->resize(1200, 700);
    w->SelectMode = selectMode;
    return w;
}

QString productSql(const Tfm_Product *w)
{
    const Records::RecordType &r = Records::byKey(WindowKeys::Product);
    return ListFilter::listSelect(QLatin1String(r.selectHead), w->FilterText, QLatin1String(r.orderBy));
}

// The product list as the main window opens it, the picker and a search in it, over the
// products there are now (size: their count in words); each window built in the time.
void productReads(const QString &size, int rounds)
{
    const bool small = size == QLatin1String("10k");
    QList<TListColumn> columns;
    {
        QString sql;
        QVariantList args;
        readCompare(QStringLiteral("product list open, %1 rows").arg(size), small, rounds,
                    [&] {
                        Tfm_Product *w = nullptr;
                        const double t = ms([&] {
                            w = productList(0);
                            w->show();
                            QApplication::processEvents();
                        });
                        sql = productSql(w);
                        args = w->FilterArgs;
                        columns = w->qry_List->columns();
                        delete w;
                        return t;
                    },
                    [&] { return QList<Bench::Read>{{sql, args}}; }, columns);
    }
    {
        QString sql, searchSql;
        QVariantList args, searchArgs;
        const auto picker = [&](bool search) {
            Tfm_Product *w = nullptr;
            const double t = ms([&] {
                w = productList(1);
                w->OpenPicker();
                QApplication::processEvents();
                sql = productSql(w);
                args = w->FilterArgs;
                if (search) {
                    w->cmb_Query->setCurrentIndex(0);
                    w->edt_Value->setText(QStringLiteral("KL"));
                    w->edt_ValueKeyPress();
                    QApplication::processEvents();
                    searchSql = productSql(w);
                    searchArgs = w->FilterArgs;
                }
            });
            columns = w->qry_List->columns();
            w->reject();
            delete w;
            return t;
        };
        readCompare(QStringLiteral("product picker open, %1 rows").arg(size), small, rounds, [&] { return picker(false); },
                    [&] { return QList<Bench::Read>{{sql, args}}; }, columns);
        readCompare(QStringLiteral("picker opened, KL + Enter, %1 rows").arg(size), small, rounds, [&] { return picker(true); },
                    [&] { return QList<Bench::Read>{{sql, args}, {searchSql, searchArgs}}; }, columns);
    }
}

void typedLookups(const QString &size)
{
    {
        // A typed code with many matches (one in fifteen products), exactly one and none: the program
        // needs to know whether none, exactly one or several matched. Against the same conditions
        // with LIMIT 2, and against them without it (which the program must not be slower than).
        const QString where = QStringLiteral("SELECT AutoID,NAME FROM tProduct WHERE COALESCE(stop,0)<>1 AND "
                                             "(CODE LIKE ? OR NAME LIKE ? OR PY LIKE ?)");
        const struct
        {
            const char *label;
            QString typed;
        } cases[] = {{"many matches", QStringLiteral("KL")}, {"one match", QStringLiteral("P054321")},
                     {"no match", QStringLiteral("NOSUCH")}};
        for (const auto &c : cases) {
            const QString pattern = QLatin1Char('%') + c.typed + QLatin1Char('%');
            const auto program = [&] {
                TRefer refer;
                return ms([&] { refer.LookupByText(QStringLiteral("fm_Product"), c.typed, QString(), 0, QString()); });
            };
            compare(vsRaw(QStringLiteral("typed lookup, %1 rows, %2, LIMIT 2").arg(size, QLatin1String(c.label))), 9, 2.0, program,
                    [&] { return bareQuery(where + QStringLiteral(" LIMIT 2"), {pattern, pattern, pattern}); });
            compare(vsRaw(QStringLiteral("typed lookup, %1 rows, %2, no LIMIT").arg(size, QLatin1String(c.label))), 9,
                    [](double, double) { return QStringLiteral("-"); }, program,
                    [&] { return bareQuery(where, {pattern, pattern, pattern}); });
        }
    }
}
}

int main(int argc, char **argv)
{
    TuneRuntime(); // as the program starts: both sides of every measure run with it
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    InitApplication(); // the style, font and texts the program starts with
    TestDb db;
    QString error;
    if (!db.setUp(&error)) {
        std::fprintf(stderr, "no database: %s\n", qPrintable(error));
        return 1;
    }
    engine = TestDb::engineName();
    gIsAdmin = true;
    TestPrompter msgs;
    const Bench::RawReader rawReader; // goes before the database
    raw = &rawReader;
    const auto resized = [](bool ok) {
        if (!ok)
            std::exit(1);
        run(QStringLiteral("ANALYZE"));
    };
    const int rounds = 5;
    // The reads at ten thousand products, from a table that never held more.
    resized(run(QStringLiteral("BEGIN")) && addProducts(1, 10000) && run(QStringLiteral("COMMIT")));
    productReads(QStringLiteral("10k"), rounds);
    typedLookups(QStringLiteral("10k"));

    QElapsedTimer built;
    built.start();
    if (!fill())
        return 1;
    std::fprintf(stderr, "volumes built on %s in %.1f s\n", qPrintable(engine), built.elapsed() / 1000.0);

    // Memory first, while the heap holds nothing else: the line query over every line.
    if (wanted(QStringLiteral("memory"))) {
        const double before = peakMb();
        Tfm_LSMXCX w;
        w.setObjectName(QStringLiteral("fm_LSMXCXbench"));
        w.resize(1200, 700);
        setPeriod(&w, QDate(2024, 1, 1), QDate(2026, 12, 31));
        w.show();
        QApplication::processEvents();
        const double peak = peakMb();
        std::printf("BENCH memory, line query of %d lines (peak MB; %.0f MB before) | %s | %.1f | 300.0 | %.2f | <= 300 MB: %s\n",
                    w.qry_List->rowCount(), before, qPrintable(engine), peak, peak / 300.0, peak <= 300 ? "holds" : "FAILS");
        std::fflush(stdout);
    }

    productReads(QStringLiteral("100k"), rounds);
    typedLookups(QStringLiteral("100k"));
    if (wanted(QStringLiteral("header-click sort"))) {
        // Header-click sorts of the product list against a stable sort of the same rows on keys
        // typed once, and one repaint of a bare grid over them.
        Tfm_Product *w = productList(0);
        w->show();
        QApplication::processEvents();
        TListModel *m = w->qry_List;
        const DbResult &r = m->result();
        const Bench::RawRows rawRows = raw->read(productSql(w), w->FilterArgs);
        Bench::BareModel bareModel(rawRows, m->columns());
        QTableView bareView;
        bareView.verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        bareView.verticalHeader()->setDefaultSectionSize(22);
        bareView.setModel(&bareModel);
        bareView.resize(1200, 700);
        bareView.show();
        QApplication::processEvents();
        for (const char *field : {"name", "code", "lsj"}) {
            const int column = m->columnIndex(QStringLiteral("gd_List") + QLatin1String(field));
            const int rc = r.column(QLatin1String(field));
            const bool numeric = QLatin1String(field) == QLatin1String("lsj");
            // The keys, read once before any round.
            std::vector<double> numbers;
            std::vector<QString> texts;
            for (int i = 0; i < r.size(); ++i) {
                if (numeric)
                    numbers.push_back(r.value(i, rc).toDouble());
                else
                    texts.push_back(r.value(i, rc).toString());
            }
            compare(QStringLiteral("header-click sort of %1 rows by %2 vs stable sort of typed keys + one bare repaint")
                        .arg(m->rowCount())
                        .arg(QLatin1String(field)),
                    rounds,
                    [](double p, double b) {
                        return within(1.5, p, b, QStringLiteral("<= 100 ms at 100k"), p <= 100);
                    },
                    [&] {
                        m->unsort();
                        QApplication::processEvents();
                        return ms([&] {
                            m->sort(column, Qt::AscendingOrder);
                            QApplication::processEvents();
                        });
                    },
                    [&] {
                        return ms([&] {
                            QVector<int> order(r.size());
                            std::iota(order.begin(), order.end(), 0);
                            if (numeric)
                                std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return numbers[a] < numbers[b]; });
                            else
                                std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
                                    return texts[a].compare(texts[b], Qt::CaseInsensitive) < 0;
                                });
                            sink += order.first();
                            bareView.viewport()->repaint();
                        });
                    });
        }
        delete w;
    }
    {
        // Saving the bill of 500 lines in edit mode, against the same statements run bare with one
        // prepared insert for the lines.
        const DbResult head = fm_DM->query(QStringLiteral("SELECT autoid FROM tRKMaster WHERE BillNo=?"), {BigBillNo});
        const qint64 id = head.integer(0, QStringLiteral("autoid"));
        const bool pg = fm_DM->driver() == DbDriver::PostgreSQL;
        QList<double> repaints;
        // A save takes a few milliseconds, where one round can be off by a third: more rounds.
        compare(QStringLiteral("bill save, %1 lines, repaint apart, vs same writes + raw read back").arg(BigBillLines), 15, 1.5,
                [&] {
                    auto *w = new Tfm_LSGLEdit;
                    w->BillMode = 2;
                    w->BillID = id;
                    w->show();
                    QApplication::processEvents();
                    // The save, then what the window shows after it, painted.
                    const double t = ms([&] { w->act_SaveExecute(); });
                    repaints << ms([&] { QApplication::processEvents(); });
                    if (w->BillMode != 0) {
                        std::fprintf(stderr, "bill save failed: %s\n", qPrintable(msgs.texts.join(QLatin1Char('|'))));
                        std::exit(1);
                    }
                    delete w;
                    return t;
                },
                [&] {
                    // The stamp the window holds, and the lines as it writes them, known beforehand;
                    // the save reads the stamp again before it writes, to refuse a bill changed elsewhere.
                    const qint64 stamp =
                        fm_DM->query(QStringLiteral("SELECT UpdateTime FROM tRKMaster WHERE AutoID=?"), {id})
                            .integer(0, QStringLiteral("UpdateTime"));
                    QVector<QVariantList> lines;
                    for (int i = 1; i <= BigBillLines; ++i)
                        lines.append({BigBillNo, QStringLiteral("P%1").arg(i, 6, 10, QLatin1Char('0')),
                                      QStringLiteral("物品%1").arg(i), QStringLiteral("XH"), QStringLiteral("品牌"),
                                      QStringLiteral("个"), 1.0, 10.5, 10.5, QString()});
                    const auto check = [](QSqlQuery &q, bool ok) {
                        if (!ok) {
                            std::fprintf(stderr, "bare save failed: %s\n", qPrintable(q.lastError().text()));
                            std::exit(1);
                        }
                    };
                    return ms([&] {
                        raw->ms(QStringLiteral("SELECT UpdateTime FROM tRKMaster WHERE AutoID=?"), {id});
                        QSqlQuery q(connection());
                        q.setForwardOnly(true);
                        check(q, q.exec(pg ? QStringLiteral("BEGIN") : QStringLiteral("BEGIN IMMEDIATE")));
                        q.prepare(QStringLiteral("UPDATE tRKMaster SET dtDate=?,Handler=?,CusName=?,ConName=?,Phone=?,"
                                                 "Address=?,fkfs=?,InvoiceNo=?,zje=?,yhe=?,fkje=?,memo=?,"
                                                 "UpdateTime=UpdateTime+1 WHERE autoid=? AND UpdateTime=?"));
                        for (const QVariant &v : QVariantList{QStringLiteral("2024-06-01 00:00:00"), QStringLiteral("经手人"),
                                                              QStringLiteral("客户"), QStringLiteral("联系人"),
                                                              QStringLiteral("138"), QStringLiteral("地址"),
                                                              QStringLiteral("现金"), QString(), 5250.0, QVariant(),
                                                              5250.0, QString(), id, stamp})
                            q.addBindValue(v);
                        check(q, q.exec() && q.numRowsAffected() == 1);
                        q.prepare(QStringLiteral("DELETE FROM tRKDetail WHERE BillNo=?"));
                        q.addBindValue(BigBillNo);
                        check(q, q.exec());
                        // One prepared insert for every line.
                        q.prepare(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,spxh,sppp,spdw,sl,dj,je,memo)"
                                                 " VALUES (?,?,?,?,?,?,?,?,?,?)"));
                        for (const QVariantList &line : lines) {
                            for (int i = 0; i < line.size(); ++i)
                                q.bindValue(i, line[i]);
                            check(q, q.exec());
                        }
                        check(q, q.exec(QStringLiteral("COMMIT")));
                        // The same read back.
                        int rows = 0;
                        raw->ms(QStringLiteral("select A.* from tRKMaster A where A.autoid=?"), {id});
                        raw->ms(QStringLiteral("select A.* from tRKDetail A where A.BillNo=? order by A.autoid"), {BigBillNo}, &rows);
                        sink += rows;
                    });
                });
        if (!repaints.isEmpty())
            report(QStringLiteral("bill save, %1 lines, the repaint after it (ms)").arg(BigBillLines), median(repaints), 16.0,
                   QStringLiteral("<= 16 ms: %1").arg(median(repaints) <= 16 ? QStringLiteral("holds") : QStringLiteral("FAILS")));
    }
    lineQuery(QStringLiteral("10k"), QDate(2025, 1, 1), QDate(2025, 1, 4), rounds);
    lineQuery(QStringLiteral("98k"), QDate(2025, 1, 1), QDate(2025, 2, 5), rounds);
    lineQuery(QStringLiteral("1M"), QDate(2024, 1, 1), QDate(2026, 12, 31), 3);

    // The product reads at a million products.
    const auto sizeWanted = [](const QString &size) {
        for (const char *work : {"product list open, %1 rows", "product picker open, %1 rows",
                                 "picker opened, KL + Enter, %1 rows", "typed lookup, %1 rows"})
            if (wanted(QString::fromLatin1(work).arg(size)))
                return true;
        return false;
    };
    if (sizeWanted(QStringLiteral("1M"))) {
        resized(run(QStringLiteral("BEGIN")) && addProducts(Products + 1, 1000000) && run(QStringLiteral("COMMIT")));
        productReads(QStringLiteral("1M"), 3);
        typedLookups(QStringLiteral("1M"));
    }
    return 0;
}
