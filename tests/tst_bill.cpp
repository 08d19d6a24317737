// The bill entry window: the save in one transaction with its version check, the delete, the modes
// and their commands, and the pickers of header and lines.
#include "AppWindows.h"
#include "BillLines.h"
#include "BillMath.h"
#include "BillWindows.h"
#include "Dictionary.h"
#include "Global.h"
#include "GridStorage.h"
#include "LSMXCX.h"
#include "ListExport.h"
#include "LSDJCX.h"
#include "LSGLEdit.h"
#include "Main.h"
#include "MasterDataWindows.h"
#include "Msg.h"
#include "RecordSet.h"
#include "ReportCommands.h"
#include "ReportDefaults.h"
#include "ReportLayout.h"
#include "ReportTemplate.h"
#include "Refer.h"
#include "TestDb.h"
#include "WindowKeys.h"
#include "WindowRegistry.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QScrollBar>
#include <QSemaphore>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QValidator>
#include <QtTest>

#include <atomic>
#include <cstdio>
#include <functional>
#include <limits>
#include <thread>

namespace {
// One line of a seeded bill: a product name with the sl, dj and je values written to tRKDetail
// exactly as given, so je is whatever the caller passes and nothing here works it out from sl and
// dj.
struct Line
{
    QString name;
    // Kept as doubles and bound as query parameters; the seeded lines mostly use values where je
    // already equals sl times dj, such as 1, 2 and 2 or 2, 3 and 6.
    double sl, dj, je;
};

// Seeds a bill straight into the tables, past the window: one tRKMaster header with a fixed
// operator, a fixed date and version 0, then one tRKDetail row per line, joined only by BillNo.
// zje defaults to 0 and is written both as the total and as fkje, with yhe 0, so the header agrees
// with itself when the caller passes the lines' sum, as with 5 for lines of 2 and 3. Returns the
// header's autoid, which tests hand to the window as BillID.
qint64 addBill(const QString &billNo, const QString &customer, const QList<Line> &lines, double zje = 0)
{
    // UpdateTime starts at 0, the version the window loads as its UpdateStamp; tests that play
    // another workstation raise it with UpdateTime+1 so the window's version check meets a newer
    // bill.
    const qint64 id = insert(QStringLiteral("INSERT INTO tRKMaster (BillNo,dtDate,OptName,CusName,zje,yhe,fkje,UpdateTime)"
                                            " VALUES (?,?,?,?,?,0,?,0)"),
                             {billNo, QDateTime(QDate(2026, 3, 1), QTime(0, 0)), QStringLiteral("张三"), customer, zje, zje});
    // Lines belong to their header only through BillNo, so deleting headers and lines in separate
    // statements, as deleteBill does, can leave lines whose header is gone.
    for (const Line &l : lines)
        insert(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,sl,dj,je) VALUES (?,?,?,?,?,?)"),
               {billNo, QStringLiteral("C"), l.name, l.sl, l.dj, l.je});
    return id;
}

// Adds one more line under an existing bill number without touching the header's totals or
// UpdateTime; it plays part of another workstation's save, and the caller raises the version
// itself where the scenario needs it.
void addLine(const QString &billNo, const QString &name, double sl, double dj, double je)
{
    insert(QStringLiteral("INSERT INTO tRKDetail (BillNo,spcode,spname,sl,dj,je) VALUES (?,?,?,?,?,?)"),
           {billNo, QStringLiteral("C"), name, sl, dj, je});
}

// Runs a query and returns the first column of its first row through DbResult::number with 2 as
// the last argument; a failed query or an empty result gives -1, which no amount compared here
// equals, so a missing row fails the comparison instead of reading as 0.
double numberOf(const QString &sql, const QVariantList &args = {})
{
    const DbResult r = fm_DM->query(sql, args);
    return r.ok && !r.isEmpty() ? r.number(0, r.columns.value(0), 2) : -1;
}

// Today's date in yyyyMMdd as the database clock gives it, read through the dialect's now()
// expression so the one query serves either engine; addMode expects the window's proposed bill
// number to begin with this prefix.
QString serverDay()
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT %1 AS t").arg(fm_DM->dialect().now()));
    return r.dateTime(0, QStringLiteral("t")).date().toString(QStringLiteral("yyyyMMdd"));
}

// Types into a cell as the grid's editor would hand it over.
void setCell(Tfm_LSGLEdit *w, int row, TBillLines::Field f, const QVariant &v)
{
    // Goes through the model's setData, not setValue, so the same parsing, range checks and je
    // recalculation run as when a cell editor commits; a refusal fails the test, and QVERIFY
    // returns only from this helper, so the caller keeps running.
    QVERIFY(w->dst_Detail->setData(w->dst_Detail->index(row, TBillLines::columnOf(f)), v));
}

// Types text into the current cell as an operator does: the first key opens the cell's editor, the
// others go to the editor.
void typeIntoCell(Tfm_LSGLEdit *w, const QString &text)
{
    // Sending the first character to the view itself is what opens the editor, so the view must be
    // focused and current on the target cell; an empty text sends no key at all.
    QTest::keyClicks(w->gd_list, text.left(1));
    // The focus widget is read only after the first key, because the editor does not exist until
    // that key has opened it; the rest of the text then lands in the editor, not in the view.
    QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
}

// A Ctrl+Tab (or Ctrl+Shift+Tab) as the keyboard sends it: Ctrl goes down first and up last.
void ctrlTab(bool forward)
{
    // A focused widget is needed to send the keys to; with none the helper stops with a failure.
    QWidget *w = QApplication::focusWidget();
    QVERIFY(w);
    QTest::keyPress(w, Qt::Key_Control, Qt::ControlModifier);
    // Every step re-reads the focus widget, since the Tab can move the focus into another MDI
    // window before the next event, and a key sent to the old widget would miss the window that
    // now holds the keyboard.
    if (forward)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
    else
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    // Ctrl goes up last and to whatever has the focus after the switch, so the switch completes
    // with the same key order a keyboard produces.
    QTest::keyRelease(QApplication::focusWidget(), Qt::Key_Control, Qt::NoModifier);
}

// Gathers the warnings that item views print when a cell editor is closed twice or an edit is
// refused, from its making until it goes; every message still reaches the handler before it.
class ViewWarnings
{
public:
    // Clears what an earlier instance gathered, then installs handle and keeps the handler that
    // was in place for the destructor; caught() and previous() are function-local statics that
    // every instance shares, so the class is shaped for one live instance at a time.
    ViewWarnings()
    {
        caught().clear();
        previous() = qInstallMessageHandler(handle);
    }
    // Puts back the handler found at construction, ending the gathering; caught() keeps its list
    // until the next instance clears it.
    ~ViewWarnings() { qInstallMessageHandler(previous()); }
    // Copying is ruled out because a copy's destructor would reinstall the old handler while the
    // original is still meant to gather.
    ViewWarnings(const ViewWarnings &) = delete;
    ViewWarnings &operator=(const ViewWarnings &) = delete;
    // The gathered warning texts in arrival order; tests print them joined with newlines when the
    // list is not empty.
    static QStringList &caught()
    {
        static QStringList c;
        return c;
    }

private:
    // The handler found at construction; it starts null and stays null only if
    // qInstallMessageHandler gave none back.
    static QtMessageHandler &previous()
    {
        static QtMessageHandler h = nullptr;
        return h;
    }
    // Runs for every message while installed; only warnings are kept, and only those with one of
    // the three item-view phrases anywhere in their text.
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &text)
    {
        if (type == QtWarningMsg
            && (text.contains(QLatin1String("closeEditor")) || text.contains(QLatin1String("editing failed"))
                || text.contains(QLatin1String("does not belong"))))
            caught() << text;
        // Every message, kept or not, goes on to the handler that was there before, so ordinary
        // output still appears; with none, nothing is printed.
        if (previous())
            previous()(type, context, text);
    }
};

// A message box takes the focus while it is up, as a real one does under a window manager, and
// gives it back to the window it came from when it goes.
void takeFocusLikeABox()
{
    // The window active before the box, so activation can return to it; it may be null when no
    // window was active, and then activation is simply left to the box's hiding.
    QWidget *back = QApplication::activeWindow();
    // A plain top-level widget with one focused button is enough to pull activation and focus away
    // from the bill window, as a message box does while it is up.
    QWidget box;
    auto *ok = new QPushButton(QStringLiteral("确定"), &box);
    box.show();
    // Activation is set directly, so the bill window loses it at once without waiting on a window
    // manager.
    QApplication::setActiveWindow(&box);
    ok->setFocus();
    // Processing events here delivers the focus-out to the bill window's open cell editor while
    // the message is still being shown, which is the moment lineEntryByKeys watches for item-view
    // warnings.
    QCoreApplication::processEvents();
    // Hidden before it leaves scope, then the previous window is reactivated and events run again,
    // so the focus goes back along that window's own focus chain.
    box.hide();
    if (back)
        QApplication::setActiveWindow(back);
    QCoreApplication::processEvents();
}

// ---- a second workstation -----------------------------------------------------------------------
// The race tests run the other workstation as a second process of this test program on the same
// PostgreSQL database: it shows the bill, waits until a session of the database waits on a lock,
// and then deletes the bill with the real window. Its messages come back one per line.

const char PeerBill[] = "NVKD_BILL_PEER";       // autoid of the bill the peer deletes
// Name of the database the parent's TestDb made; the peer keeps the server's connection settings
// and swaps in this name, so both processes read and write the same tables.
const char PeerDatabase[] = "NVKD_BILL_PEER_DB";
const char PeerWaits[] = "NVKD_BILL_PEER_WAITS"; // 1: delete once this process's save waits
const char PeerFromList[] = "NVKD_BILL_PEER_LIST"; // 1: delete from the bill query window

// Sessions of the database that wait on a lock, counted through Run.
int lockWaiters(const std::function<DbResult(const QString &)> &run)
{
    run(QStringLiteral("SELECT pg_stat_clear_snapshot()")); // else a transaction keeps its first view
    // The count covers every session of the database, so it includes the window's and the peer's
    // connections as soon as either blocks on a row another transaction holds.
    const DbResult r = run(QStringLiteral("SELECT COUNT(*) AS n FROM pg_stat_activity"
                                          " WHERE datname=current_database() AND wait_event_type='Lock'"));
    return r.ok ? int(r.integer(0, QStringLiteral("n"))) : -1;
}

// Polls every 10 ms, up to 3000 times, about 30 seconds plus query time, and returns true at the
// first count of at least n; false means nobody blocked in time, which the peer turns into exit
// code 3 and the holder into met() being false.
bool waitForLockWaiters(int n, const std::function<DbResult(const QString &)> &run)
{
    for (int i = 0; i < 3000; ++i) {
        if (lockWaiters(run) >= n)
            return true;
        QThread::msleep(10);
    }
    return false;
}

// Adapts the data module's query to the runner's signature, so the peer and the parent count
// waiters on their application connection without opening another one.
DbResult onDataModule(const QString &sql)
{
    return fm_DM->query(sql);
}

// Entry of the second workstation, reached from main when the bill variable is set: it opens its
// own data module on the shared database, prints every message it would show, and deletes the bill
// through the bill window or the bill query window. Exit code 2 means it could not connect, 3 that
// its wait for a blocked session timed out, and 0 that the delete command ran, whatever its
// outcome; the parent reads that outcome only from the printed lines.
int runPeer(int argc, char **argv)
{
    // The peer makes its own QApplication; main returns through here before making the test's one,
    // so a process never holds two.
    QApplication app(argc, argv);
    ConnectParams p;
    QString error;
    if (!TestDb::serverParams(&p, &error))
        return 2;
    // Only the database name is replaced; host, port and credentials come from the same TestDb
    // settings the parent used.
    p.database = qEnvironmentVariable(PeerDatabase);
    Tfm_DM dm;
    // On a failed open the reason goes to stderr, which the parent does not read into its list of
    // messages, so it cannot be taken for a window's message.
    if (!dm.open(p, &error)) {
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return 2;
    }
    // The delete checks the right; running as admin, like the parent, lets that check pass so the
    // outcome turns on the bill's state alone.
    gIsAdmin = true;
    // The peer's only outlet for messages; the parent expects the delete's confirmation as the
    // first printed line and its outcome as the second, and the prompter's answers are left as
    // they come.
    TestPrompter messages;
    messages.onMessage = [](Msg::Kind, const QString &text) {
        QByteArray line = text.toUtf8();
        // Messages carry carriage returns between their parts; writing each as the two characters
        // backslash and r keeps a message on one printed line, and the parent turns them back
        // before comparing.
        line.replace('\r', "\\r");
        std::fprintf(stdout, "%s\n", line.constData());
        // Flushed per message, so each line is on the pipe before the delete goes on to its next
        // step.
        std::fflush(stdout);
    };
    // With waits set, the delete is held back until some session blocks on a lock, which in the
    // save-first case is the parent's save stuck behind the held lines; without it the delete
    // starts at once and the parent waits for the delete to block instead.
    const bool waits = qEnvironmentVariableIntValue(PeerWaits) == 1;
    // The query-window path lists every bill, selects the first row, which is the only bill left
    // after the parent's init cleared the others, and deletes through the list's own command.
    if (qEnvironmentVariableIntValue(PeerFromList) == 1) {
        Tfm_LSDJCX list;
        list.show();
        // Starting the range at the box's minimum date keeps the list from depending on the seeded
        // bill's date.
        list.dt_Begin->setDate(list.dt_Begin->minimumDate());
        list.act_QueryExecute();
        list.selectRecords({0});
        if (waits && !waitForLockWaiters(1, onDataModule))
            return 3;
        list.act_DelExecute();
        return 0;
    }
    // Browse mode on the given autoid, as when a bill is opened for viewing; the bill window's
    // delete then asks for confirmation and deletes the bill in the version it loaded.
    Tfm_LSGLEdit w;
    w.BillMode = 0;
    w.BillID = qEnvironmentVariable(PeerBill).toLongLong();
    w.show();
    if (waits && !waitForLockWaiters(1, onDataModule))
        return 3;
    // Returns 0 whatever the delete reported; success or failure travels only as printed text.
    w.act_DeleteExecute();
    return 0;
}

// Holds the lines of a bill in another session until N sessions wait on locks, then lets go: the
// save and the delete of the two workstations meet inside their transactions.
class LineHolder
{
public:
    // Locks every tRKDetail row of a bill from a second PostgreSQL connection on its own thread,
    // inside a transaction, and keeps the lock until the given number of sessions wait on locks or
    // about 30 seconds pass, then commits. The constructor returns only once the lock is taken or
    // the attempt has failed, so the caller can start the contending workstations right after
    // checking held(); the destructor joins the thread and so waits for the release too.
    LineHolder(const ConnectParams &p, const QString &billNo, int waiters)
    {
        // The thread takes p and billNo by value, so it does not lean on the constructor's
        // arguments, and this, which stays valid because the destructor joins before any member
        // goes.
        m_thread = std::thread([this, p, billNo, waiters] {
            // A named connection keeps this thread's handle apart from the application's default
            // one; a QSqlDatabase connection is to be used only from the thread that made it,
            // which is why it is made inside the thread.
            const QString name = QStringLiteral("nvkd_holder");
            {
                QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
                db.setHostName(p.host);
                db.setPort(p.port);
                db.setUserName(p.user);
                db.setPassword(p.password);
                db.setDatabaseName(p.database);
                // A small runner for lockWaiters on this connection: one column named n and at
                // most the first value of the first row, which is all the count query returns; the
                // row the snapshot-clearing statement yields is simply ignored.
                const auto run = [&db](const QString &sql) {
                    DbResult r;
                    QSqlQuery q(db);
                    r.ok = q.exec(sql);
                    r.columns << QStringLiteral("n");
                    if (r.ok && q.next())
                        r.rows.push_back({q.value(0)});
                    return r;
                };
                // The lock is taken inside an explicit transaction; without one, FOR UPDATE would
                // hold the rows only for the single statement and no other session would ever
                // wait.
                if (db.open() && db.transaction()) {
                    QSqlQuery q(db);
                    q.prepare(QStringLiteral("SELECT autoid FROM tRKDetail WHERE BillNo=? FOR UPDATE"));
                    q.addBindValue(billNo);
                    // Records whether the rows were locked before the semaphore is released, so
                    // the constructor's caller reads a settled value; a bill with no lines would
                    // still give true with nothing locked.
                    m_held = q.exec();
                    m_ready.release();
                    // Keeps the lock while this thread polls on its own connection; the race test
                    // asks for two waiters, the bill window's save and the peer's delete.
                    m_met = waitForLockWaiters(waiters, run);
                    // Commit lets go of the row locks, so the blocked save and delete go on in the
                    // order PostgreSQL grants them; it runs also when the wait timed out, so
                    // nothing stays locked.
                    db.commit();
                } else {
                    // On a failed open or transaction the constructor is still let go, with held()
                    // false, so the caller fails its check instead of blocking for ever.
                    m_ready.release();
                }
            }
            QSqlDatabase::removeDatabase(name);
        });
        // Blocks until the thread has released the semaphore, which it does exactly once in either
        // branch.
        m_ready.acquire();
    }
    // Joining waits for the commit, so the lock can outlive the constructor but never the holder.
    ~LineHolder() { m_thread.join(); }
    bool held() const { return m_held; }
    // Read by the test after the peer has finished, while the thread may still be committing; that
    // is why m_met is atomic and m_held, settled before the constructor returns, is not.
    bool met() const { return m_met; }

private:
    std::thread m_thread;
    QSemaphore m_ready;
    bool m_held = false;
    std::atomic<bool> m_met{false};
};
} // namespace

// Each test runs between init, which empties the bills and clears the picker settings, and
// cleanup, which deletes the window opened last and renames back a column that
// readFailureKeepsBill renamed; the master data seeded once in initTestCase is shared by every
// test.
class tst_bill : public QObject
{
    Q_OBJECT
private:
    // Started once for the run; its params also feed the holder thread and the peer process, so
    // every connection reaches the same database.
    TestDb *db = nullptr;
    // Lives for the whole run and answers picker dialogs through onPick; the TestPrompter each
    // test makes holds that test's messages and its answers to questions.
    TestPrompter *prompt = nullptr;
    QString pickCode; // the code the picker confirms; empty cancels
    // objectName of the last picker dialog opened; tests clear it and check that it stays empty to
    // show that no picker came up.
    QString pickForm;
    // The category combo's text when the picker is the dictionary, showing which kind of entry the
    // column asked for.
    QString pickCategory;
    // Product code to autoid as inserted; AddProductLines takes autoids joined by commas.
    QHash<QString, qint64> products;
    // The window most recently opened through open(); a QPointer, so cleanup's delete is harmless
    // when the window already closed and deleted itself, as it does on Alt+X in altLetters.
    QPointer<Tfm_LSGLEdit> win;
    bool linesBroken = false; // tRKDetail's autoid renamed, so that reading lines fails

    // Creates the window through the registry by form name and hands over mode and id as
    // properties before showing it; the id goes in as text and is converted, as
    // registeredWithProperties checks with 17. Mode 1 with -1 starts a new bill. The window may
    // change its mode on opening, as modeMatrix shows for a user without the right. Returns null
    // if the registry made another type.
    Tfm_LSGLEdit *open(int mode, const QString &id)
    {
        QWidget *w = WindowRegistry::create(QStringLiteral("fm_LSGLEdit"));
        w->setProperty("BillMode", mode);
        w->setProperty("BillID", id);
        w->show();
        win = qobject_cast<Tfm_LSGLEdit *>(w);
        return win;
    }

    // The window opened and made the active one, as the operator works in it; null when it is not.
    Tfm_LSGLEdit *openActive(int mode, const QString &id)
    {
        Tfm_LSGLEdit *w = open(mode, id);
        // Activation is asked for explicitly and then awaited; keys typed and focus moved by later
        // steps reach only an active window.
        QApplication::setActiveWindow(w);
        return QTest::qWaitForWindowActive(w) ? w : nullptr;
    }

    // Lines first, then headers; each deletion is verified, and a failure returns only from this
    // helper while init or the calling test goes on.
    void clearBills()
    {
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
    }

private slots:
    // Seeds the shared master data once: two employees whose names share a first character, four
    // dictionary entries with different ccode values, two customers whose names share a part, and
    // three products inserted P03 first so that their autoids do not follow code order. Also
    // installs the long-lived prompter, whose onPick confirms pickCode in whatever picker opens.
    void initTestCase()
    {
        QVERIFY((db = TestDb::started()));
        registerMasterDataWindows();
        registerBillWindows();
        gIsAdmin = true;
        gUserCode = QStringLiteral("ADMIN");
        gUserName = QStringLiteral("管理员");
        // Emptying these tables first makes the seeded codes the only ones, so a typed code or a
        // short text matches exactly what the tests expect.
        for (const char *t : {"tEmployee", "tBase", "tUnit", "tProduct"})
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1").arg(QLatin1String(t))));
        // Two employees sharing a first character let headerPickers show that text matching both
        // is kept as typed.
        insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,stop) VALUES ('E01','张三','ZS',0)"), {});
        insert(QStringLiteral("INSERT INTO tEmployee (code,name,py,stop) VALUES ('E02','张四','ZS4',0)"), {});
        const struct
        {
            const char *code, *name, *py;
            int ccode;
        } base[] = {{"F01", "现金", "XJ", 23}, {"X01", "大号", "DH", 22}, {"P01", "南方", "NF", 3}, {"D01", "箱", "X", 5}};
        for (const auto &b : base)
            insert(QStringLiteral("INSERT INTO tBase (code,name,py,stop,ccode) VALUES (?,?,?,0,?)"),
                   {QLatin1String(b.code), QString::fromUtf8(b.name), QLatin1String(b.py), b.ccode});
        // U01 has both a phone and a mobile, U02 a phone only; headerPickers expects 139, the
        // mobile, for U01 and 020-2, the phone, for U02.
        insert(QStringLiteral("INSERT INTO tUnit (code,name,py,address,contact,phone,mobile,stop) VALUES (?,?,?,?,?,?,?,0)"),
               {QStringLiteral("U01"), QStringLiteral("东方商店"), QStringLiteral("DFSD"), QStringLiteral("东路1号"),
                QStringLiteral("李四"), QStringLiteral("010-1"), QStringLiteral("139")});
        insert(QStringLiteral("INSERT INTO tUnit (code,name,py,address,contact,phone,mobile,stop) VALUES (?,?,?,?,?,?,?,0)"),
               {QStringLiteral("U02"), QStringLiteral("西方商店"), QStringLiteral("XFSD"), QStringLiteral("西路"),
                QStringLiteral("王五"), QStringLiteral("020-2"), QString()});
        const struct
        {
            const char *code, *name;
            double lsj;
        } goods[] = {{"P03", "茶叶", 3.456}, {"P01", "可乐", 2.5}, {"P02", "雪碧", 2}};
        for (const auto &g : goods)
            products[QLatin1String(g.code)] =
                insert(QStringLiteral("INSERT INTO tProduct (code,name,py,spxh,sppp,spdw,lsj,stop) VALUES (?,?,?,?,?,?,?,0)"),
                       {QLatin1String(g.code), QString::fromUtf8(g.name), QStringLiteral("PY"), QStringLiteral("500ml"),
                        QStringLiteral("牌"), QStringLiteral("瓶"), g.lsj});
        prompt = new TestPrompter;
        // Records which picker opened and, for the dictionary, its category, then chooses the
        // record whose code is pickCode.
        prompt->onPick = [this](QDialog *w) {
            pickForm = w->objectName();
            if (auto *dict = qobject_cast<Tfm_Dictionary *>(w))
                pickCategory = dict->cmb_Type->currentText();
            return TestPrompter::chooseRecord(w, QStringLiteral("code"), pickCode);
        };
    }
    // The prompter goes before the database, the reverse of their making.
    void cleanupTestCase()
    {
        delete prompt;
        delete db;
    }
    // gIsAdmin is reset because modeMatrix and deleteBill switch it off; the picker fields are
    // cleared so one test's pick cannot answer another's.
    void init()
    {
        gIsAdmin = true;
        pickCode.clear();
        pickForm.clear();
        pickCategory.clear();
        clearBills();
    }
    // The window goes first, then a column that readFailureKeepsBill renamed is renamed back, so a
    // test that failed midway does not break the reading of lines for every later test.
    void cleanup()
    {
        delete win.data();
        if (linesBroken)
            QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tRKDetail RENAME COLUMN autoid_off TO autoid")));
        linesBroken = false;
    }

    // ---- pure parts ----------------------------------------------------------------------------

    // ---- window --------------------------------------------------------------------------------

    void registeredWithProperties()
    {
        // The registry must know the form name before it is asked to create it.
        QVERIFY(WindowRegistry::has(QStringLiteral("fm_LSGLEdit")));
        // Made without being shown, so the properties here only store their values.
        QScopedPointer<QWidget> w(WindowRegistry::create(QStringLiteral("fm_LSGLEdit")));
        // setProperty returns true only for a property the class declares with Q_PROPERTY, so
        // these checks also prove BillMode and BillID are declared rather than dynamic.
        QVERIFY(w->setProperty("BillMode", 2));
        QVERIFY(w->setProperty("BillID", QStringLiteral("17")));
        auto *bill = qobject_cast<Tfm_LSGLEdit *>(w.data());
        QVERIFY(bill);
        QCOMPARE(bill->BillMode, 2);
        QCOMPARE(bill->BillID, qint64(17));
        QCOMPARE(bill->RightCode, QStringLiteral("0501"));
        QCOMPARE(bill->FormCode, QStringLiteral("fm_LSGLEdit"));
        QCOMPARE(bill->ModuleName, QStringLiteral("零售出库单"));
    }

    void addMode()
    {
        TestPrompter msgs;
        // The day's bill numbers are built on the server's date; a bill numbered 0004 that day
        // makes the window propose 0005.
        const QString day = serverDay();
        addBill(day + QStringLiteral("-0004"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 1, 1}});
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        QCOMPARE(w->windowTitle(), QStringLiteral("单据录入"));
        QCOMPARE(w->BillMode, 1);
        QCOMPARE(w->edt_BillNo->text(), day + QStringLiteral("-0005"));
        QVERIFY(!w->edt_BillNo->isReadOnly());
        // The bill date, unlike the number's prefix, is compared with this machine's date.
        QCOMPARE(w->billDate(), QDate::currentDate());
        QCOMPARE(w->edt_OptName->text(), QStringLiteral("管理员"));
        QVERIFY(w->edt_OptName->isReadOnly());
        // A new bill starts with one blank line that already carries the proposed number.
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::BillNo), day + QStringLiteral("-0005"));
        QVERIFY(msgs.texts.isEmpty());
    }

    // Without the right, add and edit fall back to browse, mode 0, with the refusal message;
    // viewing needs no right.
    void modeMatrix_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<bool>("admin");
        QTest::addColumn<int>("modeAfter");
        QTest::addColumn<QString>("message");
        QTest::newRow("view") << 0 << true << 0 << "";
        QTest::newRow("add") << 1 << true << 1 << "";
        QTest::newRow("edit") << 2 << true << 2 << "";
        QTest::newRow("add without right") << 1 << false << 0 << "对不起,您无该项操作权限!";
        QTest::newRow("edit without right") << 2 << false << 0 << "对不起,您无该项操作权限!";
    }
    // For each mode checks which commands and boxes are open: browse enables navigation, add,
    // edit, delete and the report, while add and edit enable save and cancel; the totals and je
    // never take input, and the bill number only while adding.
    void modeMatrix()
    {
        QFETCH(int, mode);
        QFETCH(bool, admin);
        QFETCH(int, modeAfter);
        QFETCH(QString, message);
        // One stored bill for view and edit to open; add opens with -1 and leaves it alone.
        const qint64 id = addBill(QStringLiteral("B-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 1, 1}});
        gIsAdmin = admin;
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(mode, mode == 1 ? QStringLiteral("-1") : QString::number(id));
        QCOMPARE(msgs.texts, message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(w->BillMode, modeAfter);
        const bool browse = modeAfter == 0;
        for (QPushButton *b : {w->btn_First, w->btn_Pre, w->btn_Next, w->btn_End, w->btn_Add, w->btn_Edit, w->btn_Del})
            QVERIFY2(b->isEnabled() == browse, qPrintable(b->objectName()));
        QCOMPARE(w->btn_Save->isEnabled(), !browse);
        QCOMPARE(w->btn_Cancel->isEnabled(), !browse);
        QVERIFY(w->btn_Exit->isEnabled());
        QCOMPARE(w->btn_Report->isEnabled(), browse);
        QCOMPARE(w->edt_Unit->isReadOnly(), browse);
        QCOMPARE(w->edt_Date->isReadOnly(), browse);
        QCOMPARE(w->edt_ConName->isReadOnly(), browse);
        QVERIFY(w->edt_zje->isReadOnly() && w->edt_fkje->isReadOnly());
        // The number is typed only for a new bill; an edited bill keeps its number.
        QCOMPARE(w->edt_BillNo->isReadOnly(), modeAfter != 1);
        const QModelIndex cell = w->dst_Detail->index(0, TBillLines::columnOf(TBillLines::spname));
        QCOMPARE(bool(w->dst_Detail->flags(cell) & Qt::ItemIsEditable), !browse);
        QVERIFY(!(w->dst_Detail->flags(w->dst_Detail->index(0, TBillLines::columnOf(TBillLines::je))) & Qt::ItemIsEditable));
        // A refused add was opened with -1, so no bill is loaded and its customer box is not
        // checked.
        if (modeAfter == 0 && mode != 1)
            QCOMPARE(w->edt_Unit->text(), QStringLiteral("甲"));
    }

    // Navigation follows autoid, not the bill number: the bills go in as N-3, N-1, N-2, so the
    // first is N-3, the next N-1 and the last N-2. At either end a move stays put with a message;
    // on an empty table previous and next are silent while edit and delete refuse.
    void navigation()
    {
        TestPrompter msgs;
        const qint64 a = addBill(QStringLiteral("N-3"), QStringLiteral("甲"), {});
        const qint64 b = addBill(QStringLiteral("N-1"), QStringLiteral("乙"), {});
        const qint64 c = addBill(QStringLiteral("N-2"), QStringLiteral("丙"), {});
        Tfm_LSGLEdit *w = open(0, QString::number(b));
        QCOMPARE(w->edt_BillNo->text(), QStringLiteral("N-1"));
        // From N-1, the bill b, the first bill is a, numbered N-3 but holding the lowest autoid.
        w->act_FirstExecute();
        QCOMPARE(w->BillID, qint64(a));
        w->act_PreExecute();
        // At the first bill, previous keeps BillID and only says so.
        QCOMPARE(msgs.last(), QStringLiteral("当前已是第一条记录!"));
        QCOMPARE(w->BillID, qint64(a));
        w->act_NextExecute();
        QCOMPARE(w->edt_BillNo->text(), QStringLiteral("N-1"));
        w->act_EndExecute();
        QCOMPARE(w->edt_BillNo->text(), QStringLiteral("N-2"));
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("丙"));
        msgs.clear();
        w->act_NextExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("当前已是最后一条记录!")});
        QCOMPARE(w->BillID, qint64(c));

        // With every bill gone under the window, end finds none and clears the window to id -1.
        clearBills();
        msgs.clear();
        w->act_EndExecute();
        QCOMPARE(w->BillID, qint64(-1));
        QVERIFY(w->edt_BillNo->text().isEmpty());
        // With no bills at all, previous and next say nothing.
        w->act_PreExecute();
        w->act_NextExecute();
        QVERIFY(msgs.texts.isEmpty());
        w->act_EditExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,当前无数据!")});
        QCOMPARE(w->BillMode, 0);
        w->act_DeleteExecute();
        QCOMPARE(msgs.last(), QStringLiteral("对不起,当前无数据!"));
    }

    // Worked totals: P03 at 3 × 3.456 = 10.368 gives 10.37, P01's line at 2.5 × a typed 3.333 =
    // 8.3325 gives 8.33, and P02 at 1 × 2 gives 2; together 20.70 over 6.5 pieces, and a discount
    // of 0.7 leaves fkje at 20.00.
    void productLinesAndTotals()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        // Three products picked while the empty new line is open: it goes, three lines in code order.
        w->AddProductLines(QStringLiteral("%1,%2,%3").arg(products["P03"]).arg(products["P01"]).arg(products["P02"]));
        QCOMPARE(w->dst_Detail->count(), 3);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spcode), QStringLiteral("P01"));
        QCOMPARE(w->dst_Detail->text(1, TBillLines::spcode), QStringLiteral("P02"));
        QCOMPARE(w->dst_Detail->text(2, TBillLines::spcode), QStringLiteral("P03"));
        QCOMPARE(w->dst_Detail->value(2, TBillLines::dj).toDouble(), 3.456);
        // A picked line takes the product's price but no quantity, so its je starts at 0.
        QVERIFY(w->dst_Detail->value(2, TBillLines::sl).isNull());
        QCOMPARE(w->dst_Detail->value(2, TBillLines::je).toDouble(), 0.0);
        // After the pick the cursor sits on the quantity of the first new line, ready for typing.
        QCOMPARE(w->currentLine(), 0);
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::sl));
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spdw), QStringLiteral("瓶"));

        setCell(w, 2, TBillLines::sl, QStringLiteral("3"));
        QCOMPARE(w->dst_Detail->value(2, TBillLines::je).toDouble(), 10.37);
        setCell(w, 0, TBillLines::sl, QStringLiteral("2.5"));
        setCell(w, 0, TBillLines::dj, QStringLiteral("3.333"));
        QCOMPARE(w->dst_Detail->value(0, TBillLines::je).toDouble(), 8.33);
        setCell(w, 1, TBillLines::sl, QStringLiteral("1"));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：3"));
        QCOMPARE(w->lbl_SumSl->text(), QStringLiteral("6.5"));
        QCOMPARE(w->lbl_SumJe->text(), QStringLiteral("20.70"));
        QCOMPARE(w->edt_zje->text(), QStringLiteral("20.70"));
        w->edt_yhe->setText(QStringLiteral("0.7"));
        // The box is marked modified and its editingFinished sent, as after a typed edit; the
        // window re-totals on that signal.
        w->edt_yhe->setModified(true);
        emit w->edt_yhe->editingFinished();
        QCOMPARE(w->edt_fkje->text(), QStringLiteral("20.00"));

        // One product typed by its code fills the current line and moves on to the unit.
        w->N3Click();
        QCOMPARE(w->dst_Detail->count(), 4);
        // The code matches in any case, so p02 finds P02; the line is then posted, with no row
        // left open, and the cursor moves to spdw.
        w->dst_DetailspcodeSetText(QStringLiteral("p02"));
        QCOMPARE(w->dst_Detail->text(3, TBillLines::spname), QStringLiteral("雪碧"));
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::spdw));
        QCOMPARE(w->dst_Detail->openRow(), -1);
        // A code on no product stays as typed, with the product's fields cleared.
        w->dst_DetailspcodeSetText(QStringLiteral("XYZ"));
        QCOMPARE(w->dst_Detail->text(3, TBillLines::spcode), QStringLiteral("XYZ"));
        QVERIFY(w->dst_Detail->text(3, TBillLines::spname).isEmpty());
        QVERIFY(w->dst_Detail->value(3, TBillLines::dj).isNull());
        QVERIFY(msgs.texts.isEmpty());
    }

    // 记录数 counts the lines of the bill: a new line still without a product name is not one
    // (leaving the grid removes it), a named one is.
    void lineCount()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        QCOMPARE(w->dst_Detail->count(), 1);
        // Only the blank line exists, so the count reads 0 though the model holds one row.
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：0"));
        w->AddProductLines(QStringLiteral("%1,%2,%3").arg(products["P03"]).arg(products["P01"]).arg(products["P02"]));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：3"));
        w->N3Click();
        QCOMPARE(w->dst_Detail->count(), 4);
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：3"));
        // A quantity alone leaves the new line unnamed, so it still does not count.
        setCell(w, 3, TBillLines::sl, QStringLiteral("2"));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：3"));
        setCell(w, 3, TBillLines::spname, QStringLiteral("手写"));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：4"));
        w->N3Click();
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：4"));
        // Leaving the grid keeps the named line, and the count stays at 4.
        w->cxGrid1Exit();
        QCOMPARE(w->dst_Detail->count(), 4);
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：4"));

        // A stored line being changed stays a line, whatever is typed into it.
        const qint64 id = addBill(QStringLiteral("Q-1"), QStringLiteral("甲"),
                                  {{QStringLiteral("a"), 1, 2, 2}, {QStringLiteral("b"), 1, 3, 3}}, 5);
        delete win.data();
        w = open(2, QString::number(id));
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：2"));
        // Clearing a stored line's name opens that row, 1, but the line still counts, unlike a
        // fresh one.
        setCell(w, 1, TBillLines::spname, QString());
        QCOMPARE(w->dst_Detail->openRow(), 1);
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：2"));
        QVERIFY(msgs.texts.isEmpty());
    }

    // The row header of the lines is as wide and as tall as a header measuring every row would make
    // it, with and without the marker of the line being entered.
    void rowHeaderSize()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        w->AddProductLines(QStringLiteral("%1,%2,%3").arg(products["P03"]).arg(products["P01"]).arg(products["P02"]));
        // A fresh vertical header on the same model measures every row itself, giving the size the
        // window's header has to match.
        const auto plain = [w] {
            QHeaderView header(Qt::Vertical, w->gd_list);
            header.setModel(w->dst_Detail);
            return header.sizeHint();
        };
        QHeaderView *rows = w->gd_list->verticalHeader();
        QCOMPARE(rows->sizeHint(), plain());
        // N3Click opens row 3, the line that carries the marker.
        w->N3Click();
        QCOMPARE(w->dst_Detail->openRow(), 3);
        QCOMPARE(rows->sizeHint(), plain());
        QVERIFY(msgs.texts.isEmpty());
    }

    // Products picked into a bill that holds lines: the totals count every line once, the old
    // lines' amounts with the new ones', and the pick re-totals the bill once, not once per value.
    void multiPickTotals()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        // The typed line makes 2 × 3.33 = 6.66; less a discount of 0.66 it leaves 6.00.
        setCell(w, 0, TBillLines::spname, QStringLiteral("手写"));
        setCell(w, 0, TBillLines::sl, QStringLiteral("2"));
        setCell(w, 0, TBillLines::dj, QStringLiteral("3.33"));
        w->edt_yhe->setText(QStringLiteral("0.66"));
        w->edt_yhe->setModified(true);
        emit w->edt_yhe->editingFinished();
        QCOMPARE(w->edt_zje->text(), QStringLiteral("6.66"));
        // The blank line opened here is what the pick replaces: the one old line and three picked
        // ones make 4, none left open, the cursor on the first picked line.
        w->N3Click();
        // The spy starts after the typed edits, so it counts only the pick's re-totals.
        QSignalSpy totals(w->dst_Detail, &TBillLines::linesChanged);
        w->AddProductLines(QStringLiteral("%1,%2,%3").arg(products["P03"]).arg(products["P01"]).arg(products["P02"]));
        QCOMPARE(totals.count(), 1);
        QCOMPARE(w->dst_Detail->count(), 4);
        QCOMPARE(w->dst_Detail->openRow(), -1);
        QCOMPARE(w->currentLine(), 1);
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：4"));
        // The picked lines carry no quantity, so only the typed line's 2 and 6.66 count so far.
        QCOMPARE(w->lbl_SumSl->text(), QStringLiteral("2"));
        QCOMPARE(w->lbl_SumJe->text(), QStringLiteral("6.66"));
        QCOMPARE(w->edt_zje->text(), QStringLiteral("6.66"));
        QCOMPARE(w->edt_fkje->text(), QStringLiteral("6.00"));
        // Row 3 holds P03 after the code-ordered pick: 3 × 3.456 gives 10.37, the sum 6.66 + 10.37
        // = 17.03, and fkje 17.03 − 0.66 = 16.37.
        setCell(w, 3, TBillLines::sl, QStringLiteral("3")); // P03 at 3.456
        QCOMPARE(w->lbl_SumSl->text(), QStringLiteral("5"));
        QCOMPARE(w->lbl_SumJe->text(), QStringLiteral("17.03"));
        QCOMPARE(w->edt_fkje->text(), QStringLiteral("16.37"));

        // One product into the current line: one re-total, the line's quantity kept.
        totals.clear();
        w->setCurrentLine(3);
        w->AddProductLines(QString::number(products["P01"]));
        QCOMPARE(totals.count(), 1);
        QCOMPARE(w->dst_Detail->text(3, TBillLines::spcode), QStringLiteral("P01"));
        QCOMPARE(w->lbl_SumJe->text(), QStringLiteral("14.16"));
        QCOMPARE(w->edt_zje->text(), QStringLiteral("14.16"));
        QVERIFY(msgs.texts.isEmpty());
    }

    // A quantity and a price of more places than the columns store, along every road they take:
    // typed into the grid's editors or picked with a product, the amount is made from them as
    // entered; saved, read back, printed and exported, they are what the columns hold.
    void enteredPlaces_data()
    {
        QTest::addColumn<QString>("road"); // "typed", or "picked" with dj as the product's price
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("dj");
        QTest::addColumn<QString>("je");
        QTest::addColumn<QString>("storedSl");
        QTest::addColumn<QString>("storedDj");
        QTest::newRow("price of three places") << "typed" << "3" << "3.456" << "10.37" << "3" << "3.46";
        // The amount comes from the numbers as typed, while each column keeps two places: 2.555 ×
        // 2 = 5.11 exactly, yet the stored quantity rounds to 2.56.
        QTest::newRow("quantity at a half") << "typed" << "2.555" << "2" << "5.11" << "2.56" << "2";
        // 2 × 1.005 = 2.01 and the price stores as 1.01; 1.005 and 2.675 lie just below the half
        // as binary doubles, so the expected 1.01 and 2.68 hold the rounding to the decimal as
        // typed.
        QTest::newRow("price at a half") << "typed" << "2" << "1.005" << "2.01" << "2" << "1.01";
        QTest::newRow("price of four places") << "typed" << "3" << "1.2345" << "3.70" << "3" << "1.23";
        // 0.125 × 0.5 = 0.0625 gives je 0.06, while the quantity alone stores as 0.13.
        QTest::newRow("both below a cent") << "typed" << "0.125" << "0.5" << "0.06" << "0.13" << "0.5";
        QTest::newRow("half held below it") << "typed" << "1" << "2.675" << "2.68" << "1" << "2.68";
        // 1.0005 × 1000 = 1000.5, shown as 1000.50, while the stored quantity rounds to 1.
        QTest::newRow("quantity of four places") << "typed" << "1.0005" << "1000" << "1000.50" << "1" << "1000";
        QTest::newRow("more places than kept") << "typed" << "1" << "0.33335" << "0.33" << "1" << "0.33";
        QTest::newRow("picked price of three places") << "picked" << "3" << "3.456" << "10.37" << "3" << "3.46";
        // A picked price keeps its four places until the line is made, so 2 × 2.3455 = 4.691 gives
        // 4.69, while the stored price rounds to 2.35.
        QTest::newRow("picked price of four places") << "picked" << "2" << "2.3455" << "4.69" << "2" << "2.35";
    }
    // Drives each road with real keys in an active window, then follows the line through the grid,
    // the save and read-back, the default delivery note and the line query's export, checking that
    // each shows the amount from the entered numbers and sl and dj as stored.
    void enteredPlaces()
    {
        QFETCH(QString, road);
        QFETCH(QString, sl);
        QFETCH(QString, dj);
        QFETCH(QString, je);
        QFETCH(QString, storedSl);
        QFETCH(QString, storedDj);
        // Item-view warnings from all the key handling are gathered for the final check.
        ViewWarnings warnings;
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(1, QStringLiteral("-1"));
        QVERIFY(w);
        w->edt_Unit->setText(QStringLiteral("散客"));
        // A walk-in customer name, so the save does not stop on the customer check.
        w->edt_UnitPropertiesValidate();
        const auto focused = [] { return QApplication::focusWidget(); };
        w->gd_list->setFocus();
        // The focus arrives through events, so the flag is polled until the grid has taken it.
        QTRY_VERIFY(w->InLineGrid);
        if (road == QLatin1String("picked")) {
            // A one-off product whose lsj is the row's price; it is deleted once the line is made,
            // so the line has to hold its own price, and the next data row can insert PX again.
            const qint64 id = insert(QStringLiteral("INSERT INTO tProduct (code,name,py,spdw,lsj,stop) VALUES ('PX','称量货','CLH','克',?,0)"),
                                     {dj.toDouble()});
            w->AddProductLines(QString::number(id));
            QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::sl));
            typeIntoCell(w, sl);
            // Return commits the quantity from the open editor.
            QTest::keyClick(focused(), Qt::Key_Return);
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tProduct WHERE code='PX'")));
        } else {
            // A name is set first so the line is a real one; quantity and price are then typed as
            // keys, with Tab moving from the quantity to the price.
            setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
            w->setCurrentLine(0, TBillLines::sl);
            typeIntoCell(w, sl);
            QTest::keyClick(focused(), Qt::Key_Tab);
            QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::dj));
            QTest::keyClicks(focused(), dj);
            QTest::keyClick(focused(), Qt::Key_Return);
        }
        // In the window: the amount from the numbers as entered; the price shown to cents.
        QCOMPARE(w->dst_Detail->text(0, TBillLines::je), QString::number(je.toDouble()));
        QCOMPARE(w->dst_Detail->data(w->dst_Detail->index(0, TBillLines::columnOf(TBillLines::je))).toString(), je);
        // The price is shown to cents even while the line still holds the places as entered.
        QCOMPARE(w->dst_Detail->data(w->dst_Detail->index(0, TBillLines::columnOf(TBillLines::dj))).toString(),
                 BillMath::MoneyText(storedDj.toDouble()));
        QCOMPARE(w->lbl_SumJe->text(), je);
        QCOMPARE(w->edt_zje->text(), je);

        // Saved and read back as the columns hold them.
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        const DbResult stored = fm_DM->query(QStringLiteral("SELECT sl,dj,je FROM tRKDetail"));
        QVERIFY(stored.ok && stored.size() == 1);
        QCOMPARE(stored.number(0, 0, 6), storedSl.toDouble());
        QCOMPARE(stored.number(0, 1, 6), storedDj.toDouble());
        QCOMPARE(stored.number(0, 2, 6), je.toDouble());
        // zje read back equals the line's je, since the bill has one line and no discount.
        QCOMPARE(numberOf(QStringLiteral("SELECT zje FROM tRKMaster")), je.toDouble());
        // After the save the window shows the quantity as stored, not as typed.
        QCOMPARE(w->dst_Detail->text(0, TBillLines::sl), QString::number(storedSl.toDouble()));
        QCOMPARE(w->dst_Detail->text(0, TBillLines::je), QString::number(je.toDouble()));
        QCOMPARE(w->edt_zje->text(), je);

        // Printed on the delivery note as the program makes it.
        ReportModel::Template t;
        QString error;
        // The default template for the bill window's report key, parsed; the error text is printed
        // if parsing fails.
        QVERIFY2(ReportModel::fromXml(defaultTemplateFor(QLatin1String(WindowKeys::Bill)), &t, &error), qPrintable(error));
        // Laid out from the window's own report data, so the note prints what the window holds
        // after the save.
        const ReportLayout::Document doc = ReportLayout::layout(t, w->rmrpt_List->reportData());
        QVERIFY(!doc.pages.isEmpty());
        const QStringList printed = doc.pageTexts(0);
        QVERIFY2(printed.contains(BillMath::MoneyText(storedDj.toDouble())), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY2(printed.contains(je), qPrintable(printed.join(QLatin1Char('|'))));
        QVERIFY2(printed.contains(QStringLiteral("总金额：") + je), qPrintable(printed.join(QLatin1Char('|'))));

        // Exported from the line query as it shows them.
        Tfm_LSMXCX query;
        query.show();
        // A range from a year back to tomorrow takes in the new bill, which is dated today.
        query.findChild<QDateEdit *>(QStringLiteral("dt_Begin"))->setDate(QDate::currentDate().addYears(-1));
        query.findChild<QDateEdit *>(QStringLiteral("dt_End"))->setDate(QDate::currentDate().addDays(1));
        query.act_QueryExecute();
        // Exports the grid as the list shows it, footer included, into a sheet.
        const ExcelExport::Sheet sheet = ListExport::GridSheet(query.gd_List, query.qry_List, query.gd_ListFooter);
        QCOMPARE(sheet.RowCount, 1);
        QVector<ExcelExport::Cell> cells(sheet.Columns.size());
        sheet.Row(0, cells);
        QHash<QString, double> exported;
        // Numeric cells are gathered by column caption, so the checks do not rest on column order.
        for (int c = 0; c < sheet.Columns.size(); ++c)
            if (cells[c].Type == ExcelExport::CellType::Number)
                exported.insert(sheet.Columns[c].Caption, cells[c].Number);
        QCOMPARE(exported.value(QStringLiteral("数量")), storedSl.toDouble());
        QCOMPARE(exported.value(QStringLiteral("单价")), storedDj.toDouble());
        QCOMPARE(exported.value(QStringLiteral("金额")), je.toDouble());
        QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught().join(QLatin1Char('\n'))));
    }

    // One row per refusal, each with the message the save must give while storing nothing.
    void saveRefusals_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        QTest::newRow("no number") << "number" << "对不起,单据编号不能为空!";
        QTest::newRow("no date") << "date" << "对不起,开单日期不能为空!";
        QTest::newRow("no customer") << "customer" << "对不起,客户名称不能为空!";
        QTest::newRow("no lines") << "lines" << "对不起,物品明细不能为空!";
        // The blank line that a new bill starts with stands for the next line; it is not one.
        QTest::newRow("only the new blank line") << "blank" << "对不起,物品明细不能为空!";
        QTest::newRow("line without name") << "name" << "对不起,物品名称不能为空!";
        // 0.004 rounds to 0.00 at two places, so the line counts as having no quantity.
        QTest::newRow("quantity 0.004") << "quantity" << "请录入数量!";
    }
    // Builds a valid two-line bill, breaks exactly one thing, and checks that the save refuses
    // with its message, stays in add mode with save still open, and writes neither header nor
    // line.
    void saveRefusals()
    {
        QFETCH(QString, fault);
        QFETCH(QString, message);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        w->edt_Unit->setText(QStringLiteral("散客"));
        w->edt_UnitPropertiesValidate();
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        setCell(w, 0, TBillLines::sl, QStringLiteral("1"));
        w->N3Click();
        setCell(w, 1, TBillLines::spname, QStringLiteral("货2"));
        setCell(w, 1, TBillLines::sl, QStringLiteral("2"));
        if (fault == QLatin1String("number")) {
            w->edt_BillNo->clear();
            // A lone space, which the save treats as an empty number.
            QTest::keyClicks(w->edt_BillNo, QStringLiteral(" "));
        } else if (fault == QLatin1String("date")) {
            w->setBillDate(QDate());
        } else if (fault == QLatin1String("customer")) {
            w->edt_Unit->clear();
            // Resolving the cleared customer also clears its contact.
            w->edt_UnitPropertiesValidate();
            QVERIFY(w->edt_ConName->text().isEmpty());
        } else if (fault == QLatin1String("lines")) {
            w->dst_Detail->removeLine(1);
            // The later line is removed first, so row 0 still names the other line.
            w->dst_Detail->removeLine(0);
        } else if (fault == QLatin1String("blank")) {
            w->dst_Detail->removeLine(1);
            w->dst_Detail->removeLine(0);
            // A blank line alone still means no lines.
            w->N3Click();
            QCOMPARE(w->dst_Detail->count(), 1);
        } else if (fault == QLatin1String("name")) {
            w->N3Click();
            // A third line with a quantity but no name.
            setCell(w, 2, TBillLines::sl, QStringLiteral("1"));
        } else {
            setCell(w, 1, TBillLines::sl, QStringLiteral("0.004"));
        }
        msgs.clear();
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{message});
        QCOMPARE(w->BillMode, 1);
        QVERIFY(w->btn_Save->isEnabled());
        // The line with the refused quantity becomes the current one, so the operator lands on it.
        if (fault == QLatin1String("quantity"))
            QCOMPARE(w->currentLine(), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
    }

    // Typed quantities and prices that the numeric(18,2) columns cannot hold are refused as they
    // are typed, with the same message on both engines.
    void typedAmountLimits_data()
    {
        QTest::addColumn<QString>("sl");
        QTest::addColumn<QString>("dj");
        QTest::addColumn<QString>("message");
        // An exponent is refused as a number at all, though it would parse as a double.
        QTest::newRow("exponent") << "1e17" << "" << "对不起,数量不是有效的数字!";
        // numeric(18,2) leaves 16 digits before the point; 100000000000000000 has 18.
        QTest::newRow("17 digits") << "100000000000000000" << "" << "对不起,数量超出允许范围!";
        QTest::newRow("price 1e20") << "1" << "100000000000000000000" << "对不起,单价超出允许范围!";
        QTest::newRow("inf") << "inf" << "" << "对不起,数量不是有效的数字!";
        QTest::newRow("NaN price") << "1" << "NaN" << "对不起,单价不是有效的数字!";
        QTest::newRow("grouping") << "1,000" << "" << "对不起,数量不是有效的数字!";
        // 999999999999999 × 100 = 99999999999999900, 17 digits, too many for je.
        QTest::newRow("amount too big") << "999999999999999" << "100" << "对不起,金额超出允许范围!";
        QTest::newRow("largest") << "9999999999999.99" << "1" << "";
    }
    // Puts the values through setData as a cell editor would, checks the refusal and its message,
    // checks that je still fits two places, and checks that the quantity editor's validator
    // accepts the text exactly when the quantity itself was valid.
    void typedAmountLimits()
    {
        QFETCH(QString, sl);
        QFETCH(QString, dj);
        QFETCH(QString, message);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        msgs.clear();
        // When a price is given, taken ends up holding only the price's result; each such row
        // expects its fault on the price or the amount.
        bool taken = w->dst_Detail->setData(w->dst_Detail->index(0, TBillLines::columnOf(TBillLines::sl)), sl);
        if (!dj.isEmpty())
            taken = w->dst_Detail->setData(w->dst_Detail->index(0, TBillLines::columnOf(TBillLines::dj)), dj);
        QCOMPARE(taken, message.isEmpty());
        QCOMPARE(msgs.texts, message.isEmpty() ? QStringList() : QStringList{message});
        // Whatever was refused, je holds a value its column can take.
        QVERIFY(AmountFits(BillMath::NumberOf(w->dst_Detail->value(0, TBillLines::je)), 2));
        // The cell's editor takes, as it is typed, only what the cell reads.
        w->setCurrentLine(0, TBillLines::sl);
        w->gd_list->edit(w->gd_list->currentIndex());
        const QValidator *validator = nullptr;
        // The open editor's validator is taken from whichever line edit in the grid carries one.
        for (QLineEdit *e : w->gd_list->findChildren<QLineEdit *>())
            validator = e->validator() ? e->validator() : validator;
        QVERIFY2(validator, "the quantity cell has no number validator");
        int pos = 0;
        QString t = sl;
        // Rows whose fault is the price or the amount have a valid quantity, so the validator must
        // take it.
        QCOMPARE(validator->validate(t, pos) == QValidator::Acceptable, message.isEmpty() || !dj.isEmpty());
    }

    // Whatever way an amount reached the window, the save refuses what the columns cannot hold,
    // and stores nothing.
    void savedAmountLimits_data()
    {
        QTest::addColumn<QVariant>("sl");
        QTest::addColumn<QVariant>("dj");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QVariant>("yhe");
        QTest::addColumn<QString>("message");
        QTest::newRow("quantity 1e17") << QVariant(1e17) << QVariant(10.0) << 1 << QVariant() << "对不起,数量超出允许范围!";
        QTest::newRow("price inf") << QVariant(1.0) << QVariant(qInf()) << 1 << QVariant() << "对不起,单价不是有效的数字!";
        QTest::newRow("price NaN") << QVariant(1.0) << QVariant(qQNaN()) << 1 << QVariant() << "对不起,单价不是有效的数字!";
        // 1e14 × 1000 = 1e17, beyond je's 16 digits.
        QTest::newRow("amount") << QVariant(1e14) << QVariant(1000.0) << 1 << QVariant() << "对不起,金额超出允许范围!";
        // Each line, 6e14 × 10 = 6e15, fits, but the two together make 1.2e16, beyond zje.
        QTest::newRow("total") << QVariant(6e14) << QVariant(10.0) << 2 << QVariant() << "对不起,总金额超出允许范围!";
        QTest::newRow("discount") << QVariant(1.0) << QVariant(10.0) << 1 << QVariant(1e17) << "对不起,优惠金额超出允许范围!";
        // A total of 9e14 × 10 = 9e15 fits, and so does a discount of −9e15, but fkje = 9e15 +
        // 9e15 = 1.8e16 does not.
        QTest::newRow("receivable") << QVariant(9e14) << QVariant(10.0) << 1 << QVariant(-9e15) << "对不起,应收金额超出允许范围!";
    }
    void savedAmountLimits()
    {
        QFETCH(QVariant, sl);
        QFETCH(QVariant, dj);
        QFETCH(int, lines);
        QFETCH(QVariant, yhe);
        QFETCH(QString, message);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        w->edt_Unit->setText(QStringLiteral("散客"));
        w->edt_UnitPropertiesValidate();
        for (int row = 0; row < lines; ++row) {
            if (row > 0)
                w->N3Click();
            setCell(w, row, TBillLines::spname, QStringLiteral("货"));
            w->dst_Detail->setValue(row, TBillLines::dj, dj);
            w->dst_Detail->setValue(row, TBillLines::sl, sl);
        }
        // The discount goes straight onto the header record, and that setValue has to succeed.
        if (!yhe.isNull())
            QVERIFY(w->dst_Master->setValue(QStringLiteral("yhe"), yhe));
        msgs.clear();
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{message});
        QCOMPARE(w->BillMode, 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
    }

    // The discount box reads what it accepts, whatever the desktop's locale.
    void discountUnderAnyLocale_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::newRow("zh_CN") << "zh_CN";
        QTest::newRow("de_DE") << "de_DE";
    }
    // Under de_DE the comma is the decimal mark, yet the box drops the typed comma and reads
    // 1000.5 with a point, so 2 × 1500 − 1000.5 = 1999.50 is shown and saved.
    void discountUnderAnyLocale()
    {
        QFETCH(QString, locale);
        const QLocale old;
        // The default locale is changed only for the typing and the re-total, and put back before
        // the save.
        QLocale::setDefault(QLocale(locale));
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        w->edt_Unit->setText(QStringLiteral("散客"));
        w->edt_UnitPropertiesValidate();
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        setCell(w, 0, TBillLines::sl, QStringLiteral("2"));
        setCell(w, 0, TBillLines::dj, QStringLiteral("1500"));
        w->edt_yhe->setFocus();
        QTest::keyClicks(w->edt_yhe, QStringLiteral("1,000.5"));
        QCOMPARE(w->edt_yhe->text(), QStringLiteral("1000.5"));
        emit w->edt_yhe->editingFinished();
        QLocale::setDefault(old);
        QCOMPARE(w->edt_fkje->text(), QStringLiteral("1999.50"));
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(numberOf(QStringLiteral("SELECT yhe FROM tRKMaster")), 1000.5);
        QCOMPARE(numberOf(QStringLiteral("SELECT fkje FROM tRKMaster")), 1999.5);
    }

    // A full new bill saved and read back: the customer found by its lower-case code brings
    // contact and mobile; P03 at 3 makes 10.37 with an apostrophe in the memo; a typed line of −1
    // × 0.375 = −0.375 makes −0.38; so the total is 9.99, the stored price 3.46, and the new
    // header has version 0 and no print count.
    void saveNewBill()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        const QString billNo = w->edt_BillNo->text();
        w->edt_Unit->setText(QStringLiteral("u01"));
        w->edt_UnitPropertiesValidate();
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("东方商店"));
        w->AddProductLines(QString::number(products["P03"]));
        setCell(w, 0, TBillLines::sl, QStringLiteral("3"));
        // Apostrophes in a memo and a name must reach the tables unchanged.
        setCell(w, 0, TBillLines::memo, QStringLiteral("O'Brien's"));
        w->N3Click();
        setCell(w, 1, TBillLines::spname, QStringLiteral("It's"));
        setCell(w, 1, TBillLines::sl, QStringLiteral("-1"));
        setCell(w, 1, TBillLines::dj, QStringLiteral("0.375"));
        // The chosen date, not today's, must be stored on the header.
        w->setBillDate(QDate(2026, 5, 4));
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(w->BillMode, 0);
        QVERIFY(!w->btn_Save->isEnabled());

        const DbResult h = fm_DM->query(QStringLiteral("SELECT * FROM tRKMaster"));
        QCOMPARE(h.size(), 1);
        // After the save the window holds the new header's autoid.
        QCOMPARE(w->BillID, h.text(0, QStringLiteral("autoid")).toLongLong());
        QCOMPARE(h.text(0, QStringLiteral("BillNo")), billNo);
        QCOMPARE(h.text(0, QStringLiteral("CusName")), QStringLiteral("东方商店"));
        QCOMPARE(h.text(0, QStringLiteral("ConName")), QStringLiteral("李四"));
        QCOMPARE(h.text(0, QStringLiteral("Phone")), QStringLiteral("139"));
        QCOMPARE(h.text(0, QStringLiteral("OptName")), QStringLiteral("管理员"));
        QCOMPARE(h.dateTime(0, QStringLiteral("dtDate")).date(), QDate(2026, 5, 4));
        QCOMPARE(h.number(0, QStringLiteral("zje"), 2), 9.99); // 10.37 - 0.38
        QCOMPARE(h.number(0, QStringLiteral("fkje"), 2), 9.99);
        QCOMPARE(h.integer(0, QStringLiteral("UpdateTime")), qint64(0));
        QVERIFY(h.value(0, QStringLiteral("PrintNum")).isNull());
        const DbResult d = fm_DM->query(QStringLiteral("SELECT * FROM tRKDetail ORDER BY autoid"));
        QCOMPARE(d.size(), 2);
        QCOMPARE(d.number(0, QStringLiteral("dj"), 2), 3.46);
        QCOMPARE(d.number(0, QStringLiteral("je"), 2), 10.37);
        QCOMPARE(d.text(0, QStringLiteral("memo")), QStringLiteral("O'Brien's"));
        QCOMPARE(d.text(1, QStringLiteral("spname")), QStringLiteral("It's"));
        QCOMPARE(d.number(1, QStringLiteral("je"), 2), -0.38);
        // The window shows the bill as read back.
        QCOMPARE(w->edt_zje->text(), QStringLiteral("9.99"));
        QCOMPARE(w->dst_Detail->count(), 2);
    }

    // The number shown on opening is taken by another bill before the save: the save refuses and
    // writes nothing under it, and goes through once the number is changed.
    void duplicateNumber()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        const QString billNo = w->edt_BillNo->text();
        w->edt_Unit->setText(QStringLiteral("散客"));
        w->edt_UnitPropertiesValidate();
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        setCell(w, 0, TBillLines::sl, QStringLiteral("1"));
        addBill(billNo, QStringLiteral("另一位"), {{QStringLiteral("x"), 1, 1, 1}}); // another operator was first
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,该单号已存在!")});
        QCOMPARE(w->BillMode, 1);
        // Only the other bill's line carries the number.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo=?"), {billNo}), 1);
        // The number box is open while adding: another number saves.
        w->edt_BillNo->selectAll();
        QTest::keyClicks(w->edt_BillNo, billNo + QStringLiteral("A"));
        msgs.clear();
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo=?"), {billNo + QStringLiteral("A")}), 1);
    }

    void failingLineLeavesBill_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("adding") << 1;
        QTest::newRow("editing") << 2;
    }
    // A trigger fails the insert of any line named BOOM; whether adding or editing, the save must
    // fail with the line table's message and leave both tables as they were.
    void failingLineLeavesBill()
    {
        QFETCH(int, mode);
        // Each engine gets its own trigger syntax, both raising on a line named BOOM; IF NOT
        // EXISTS, OR REPLACE and DROP IF EXISTS let a run start over a trigger a failed run left
        // behind.
        if (TestDb::engine() == DbDriver::SQLite) {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS boom BEFORE INSERT ON tRKDetail"
                                               " WHEN NEW.spname='BOOM' BEGIN SELECT RAISE(ABORT,'boom'); END")));
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE OR REPLACE FUNCTION boom() RETURNS trigger AS $$ BEGIN"
                                               " IF NEW.spname='BOOM' THEN RAISE EXCEPTION 'boom'; END IF;"
                                               " RETURN NEW; END $$ LANGUAGE plpgsql")));
            QVERIFY(fm_DM->exec(QStringLiteral("DROP TRIGGER IF EXISTS boom ON tRKDetail")));
            QVERIFY(fm_DM->exec(QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON tRKDetail FOR EACH ROW"
                                               " EXECUTE FUNCTION boom()")));
        }
        const qint64 id = addBill(QStringLiteral("K-1"), QStringLiteral("甲"),
                                  {{QStringLiteral("a"), 1, 2, 2}, {QStringLiteral("b"), 2, 3, 6}}, 8);
        // Autoids and names of every line, to show afterwards that even the edited bill's lines
        // are the ones from before.
        const DbResult before = fm_DM->query(QStringLiteral("SELECT autoid,spname FROM tRKDetail ORDER BY autoid"));
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(mode, mode == 1 ? QStringLiteral("-1") : QString::number(id));
        if (mode == 1) {
            w->edt_Unit->setText(QStringLiteral("散客"));
            w->edt_UnitPropertiesValidate();
            setCell(w, 0, TBillLines::spname, QStringLiteral("ok"));
            setCell(w, 0, TBillLines::sl, QStringLiteral("1"));
        } else {
            // In edit mode the first stored line's quantity goes from 1 to 5 before the failing
            // line is added.
            setCell(w, 0, TBillLines::sl, QStringLiteral("5"));
        }
        w->N3Click();
        setCell(w, w->dst_Detail->count() - 1, TBillLines::spname, QStringLiteral("BOOM"));
        setCell(w, w->dst_Detail->count() - 1, TBillLines::sl, QStringLiteral("1"));
        w->act_SaveExecute();
        QCOMPARE(msgs.texts.size(), 1);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("对不起,写入库明细表失败!\r\r")), qPrintable(msgs.last()));
        QCOMPARE(w->BillMode, mode);
        QVERIFY(w->btn_Save->isEnabled());
        const DbResult after = fm_DM->query(QStringLiteral("SELECT autoid,spname FROM tRKDetail ORDER BY autoid"));
        // The same autoids and names after the rollback: no line of K-1 was lost or replaced.
        QCOMPARE(after.rows, before.rows);
        // Only K-1's header stands; in add mode the new header went with the failed line.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 1);
        // countOf reads the first column, here the version, which is still 0.
        QCOMPARE(countOf(QStringLiteral("SELECT UpdateTime FROM tRKMaster WHERE autoid=?"), {id}), 0);
        const DbResult h = fm_DM->query(QStringLiteral("SELECT zje FROM tRKMaster WHERE autoid=?"), {id});
        QCOMPARE(h.number(0, QStringLiteral("zje"), 2), 8.0);
        QVERIFY(fm_DM->exec(TestDb::engine() == DbDriver::SQLite ? QStringLiteral("DROP TRIGGER boom")
                                                                 : QStringLiteral("DROP TRIGGER boom ON tRKDetail")));
    }

    void changedElsewhere_data()
    {
        QTest::addColumn<bool>("deleted");
        QTest::newRow("changed") << false;
        QTest::newRow("deleted") << true;
    }
    // Version check on save: the window loaded version 0; another session raises it or deletes the
    // bill; the save refuses and changes nothing. Cancel then reloads, edit takes version 1, and
    // the save moves it to 2.
    void changedElsewhere()
    {
        QFETCH(bool, deleted);
        const qint64 id = addBill(QStringLiteral("C-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}}, 2);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(2, QString::number(id));
        QCOMPARE(w->UpdateStamp, QStringLiteral("0"));
        setCell(w, 0, TBillLines::sl, QStringLiteral("4"));
        if (deleted) {
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
            QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        } else {
            QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tRKMaster SET memo='其他',UpdateTime=UpdateTime+1 WHERE autoid=?"), {id}));
        }
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,本单据已被其他操作员修改过,不能保存!\r\r"
                                                        "若要编辑,请单击\"取消\"按钮后重新\"编辑\"")});
        QCOMPARE(w->BillMode, 2);
        if (deleted) {
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
            return;
        }
        QCOMPARE(numberOf(QStringLiteral("SELECT sl FROM tRKDetail")), 1.0);
        // After cancel and edit the operator's change saves, and the version moves on.
        w->act_CancelExecute();
        QCOMPARE(w->BillMode, 0);
        QCOMPARE(w->edt_Memo->text(), QStringLiteral("其他"));
        w->act_EditExecute();
        QCOMPARE(w->UpdateStamp, QStringLiteral("1"));
        setCell(w, 0, TBillLines::sl, QStringLiteral("4"));
        msgs.clear();
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(countOf(QStringLiteral("SELECT UpdateTime FROM tRKMaster WHERE autoid=?"), {id}), 2);
        QCOMPARE(numberOf(QStringLiteral("SELECT sl FROM tRKDetail")), 4.0);
        // 4 × 2 = 8, the total the save wrote.
        QCOMPARE(fm_DM->query(QStringLiteral("SELECT zje FROM tRKMaster")).number(0, QStringLiteral("zje"), 2), 8.0);
    }

    // 编辑 takes the bill as stored now: another workstation's save since the bill was shown is
    // shown, kept by this save, and not overwritten with what the screen held.
    void editReloads()
    {
        // Version 0; the other workstation raises it to 1 and replaces the customer and the line,
        // 3 × 2 = 6, and the memo-only save here must raise it to 2 while keeping all of that.
        const qint64 id = addBill(QStringLiteral("R-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}}, 2);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(0, QString::number(id));
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("甲"));
        // Another workstation saves the bill: new customer, new line, new version.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tRKMaster SET CusName='乙',zje=6,fkje=6,UpdateTime=UpdateTime+1 WHERE autoid=?"),
                            {id}));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail WHERE BillNo='R-1'")));
        addLine(QStringLiteral("R-1"), QStringLiteral("b"), 3, 2, 6);
        w->act_EditExecute();
        QCOMPARE(w->BillMode, 2);
        QCOMPARE(w->UpdateStamp, QStringLiteral("1"));
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("乙"));
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), QStringLiteral("b"));
        setCell(w, 0, TBillLines::memo, QStringLiteral("看过"));
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        const DbResult h = fm_DM->query(QStringLiteral("SELECT CusName,zje,UpdateTime FROM tRKMaster WHERE autoid=?"), {id});
        QCOMPARE(h.text(0, QStringLiteral("CusName")), QStringLiteral("乙"));
        QCOMPARE(h.number(0, QStringLiteral("zje"), 2), 6.0);
        QCOMPARE(h.integer(0, QStringLiteral("UpdateTime")), qint64(2));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='R-1' AND spname='b'")), 1);

        // A bill deleted since it was shown is not edited.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKDetail")));
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster")));
        msgs.clear();
        w->act_EditExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,当前无数据!")});
        QCOMPARE(w->BillMode, 0);
        QVERIFY(!w->btn_Save->isEnabled());
    }

    // The lines read again for the bill they show: only the cells that differ change, without a
    // reset; the line ids follow silently and an open line ends. Another line count loads anew.
    void linesReadAgain()
    {
        TBillLines m;
        QVector<BillLine> lines(3);
        for (int i = 0; i < lines.size(); ++i) {
            lines[i].autoid = i + 1;
            lines[i].spname = QStringLiteral("n%1").arg(i);
            lines[i].sl = 1.0;
            lines[i].dj = 2.0;
            lines[i].je = 2.0;
        }
        // load takes the lines and the bill number they belong to; read-only is switched off so
        // setValue can open a row.
        m.load(lines, QStringLiteral("B-1"));
        m.setReadOnly(false);
        QSignalSpy resets(&m, &QAbstractItemModel::modelReset);
        QSignalSpy cells(&m, &QAbstractItemModel::dataChanged);
        QSignalSpy marks(&m, &QAbstractItemModel::headerDataChanged);
        // linesChanged is the signal the window re-totals on.
        QSignalSpy sums(&m, &TBillLines::linesChanged);
        // Written anew, the lines carry new ids and nothing the grid shows differs.
        for (BillLine &l : lines)
            l.autoid += 10;
        m.readAgain(lines, QStringLiteral("B-1"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(cells.count(), 0);
        QCOMPARE(m.value(2, TBillLines::autoid).toLongLong(), qint64(13));
        // The totals are read once more even though no cell changed.
        QCOMPARE(sums.count(), 1);

        // A cell that differs is the one change; the line open on it ends.
        QVERIFY(m.setValue(1, TBillLines::memo, QStringLiteral(" 备注 ")));
        QCOMPARE(m.openRow(), 1);
        cells.clear();
        lines[1].memo = QStringLiteral("备注");
        m.readAgain(lines, QStringLiteral("B-1"));
        QCOMPARE(resets.count(), 0);
        QCOMPARE(cells.count(), 1);
        const QModelIndex memo = m.index(1, TBillLines::columnOf(TBillLines::memo));
        QCOMPARE(cells[0][0].toModelIndex(), memo);
        QCOMPARE(cells[0][1].toModelIndex(), memo);
        QCOMPARE(m.data(memo).toString(), QStringLiteral("备注"));
        // readAgain ends the open line.
        QCOMPARE(m.openRow(), -1);
        QCOMPARE(marks.count(), 1);

        // Another line count is another shape: loaded anew.
        lines.removeLast();
        m.readAgain(lines, QStringLiteral("B-1"));
        QCOMPARE(resets.count(), 1);
        QCOMPARE(m.count(), 2);
    }

    // After a save the window shows the bill as read back where the operator stood: the grid keeps
    // its current cell, selection and scroll, and what the save changed (a memo trimmed, a price
    // kept to cents) shows.
    void saveKeepsGridPlace()
    {
        QList<Line> lines;
        // Sixty lines, so that row 45 lies below the first screen and the view has to scroll to
        // it.
        for (int i = 0; i < 60; ++i)
            lines.append({QStringLiteral("l%1").arg(i), 1, 2, 2});
        const qint64 id = addBill(QStringLiteral("G-1"), QStringLiteral("甲"), lines, 120);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(2, QString::number(id));
        QCOMPARE(w->BillMode, 2);
        // The save trims the memo's spaces and stores 3.333 as 3.33: je is 1 × 3.333 giving 3.33,
        // and the total is 59 × 2 + 3.33 = 121.33.
        setCell(w, 45, TBillLines::memo, QStringLiteral("  改过 "));
        setCell(w, 45, TBillLines::dj, QStringLiteral("3.333"));
        w->setCurrentLine(45, TBillLines::memo);
        w->gd_list->scrollTo(w->gd_list->currentIndex());
        const QModelIndex current = w->gd_list->currentIndex();
        const int scroll = w->gd_list->verticalScrollBar()->value();
        QVERIFY(scroll > 0);
        // The spies start after the edits, so they see only what the save does.
        QSignalSpy resets(w->dst_Detail, &QAbstractItemModel::modelReset);
        QSignalSpy cells(w->dst_Detail, &QAbstractItemModel::dataChanged);

        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(w->BillMode, 0);
        QCOMPARE(resets.count(), 0);
        // Only the line the save changed is repainted; going read-only changes no cell's look.
        QVERIFY(!cells.isEmpty());
        for (const QList<QVariant> &changed : std::as_const(cells))
            QVERIFY(changed[0].toModelIndex().row() == 45 && changed[1].toModelIndex().row() == 45);
        QCOMPARE(w->gd_list->currentIndex(), current);
        QCOMPARE(w->gd_list->selectionModel()->selectedIndexes(), QModelIndexList{current});
        QCOMPARE(w->gd_list->verticalScrollBar()->value(), scroll);
        const auto shown = [w](TBillLines::Field f, int role) {
            return w->dst_Detail->data(w->dst_Detail->index(45, TBillLines::columnOf(f)), role).toString();
        };
        QCOMPARE(shown(TBillLines::memo, Qt::DisplayRole), QStringLiteral("改过"));
        QCOMPARE(shown(TBillLines::dj, Qt::EditRole), QStringLiteral("3.33"));
        QCOMPARE(shown(TBillLines::je, Qt::DisplayRole), QStringLiteral("3.33"));
        // After the save the line's autoid is the one now stored for l45, so the window follows
        // the lines as the save wrote them.
        QCOMPARE(w->dst_Detail->value(45, TBillLines::autoid).toLongLong(),
                 qint64(numberOf(QStringLiteral("SELECT autoid FROM tRKDetail WHERE spname='l45'"))));
        // The current cell takes no input again, as the window is back in browse.
        QVERIFY(!(w->dst_Detail->flags(current) & Qt::ItemIsEditable));
        QCOMPARE(w->lbl_SumJe->text(), QStringLiteral("121.33"));
        QCOMPARE(w->edt_zje->text(), QStringLiteral("121.33"));
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("甲"));
    }

    // Saved by its key while a cell is being typed: the lines are read-only after the save, and no
    // cell editor stays open over them.
    void saveWhileCellTyped()
    {
        const qint64 id = addBill(QStringLiteral("E-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}}, 2);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(2, QString::number(id));
        QVERIFY(w);
        w->gd_list->setFocus();
        w->setCurrentLine(0, TBillLines::memo);
        // An editor opens on the memo cell and must hold the focus before the save.
        w->gd_list->edit(w->gd_list->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && w->gd_list->viewport()->isAncestorOf(editor));
        w->act_SaveExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(w->BillMode, 0);
        // Pending events, any deferred closing of the editor among them, run before the check.
        QApplication::processEvents();
        QWidget *focused = QApplication::focusWidget();
        QVERIFY(!focused || !w->gd_list->viewport()->isAncestorOf(focused));
    }

    // A delete takes the bill in the version shown: a bill saved elsewhere since stays whole.
    void deleteOfBillSavedMeanwhile()
    {
        const qint64 id = addBill(QStringLiteral("S-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}}, 2);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(0, QString::number(id));
        // Another save: the version moves to 1 and a second line appears under S-1.
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE tRKMaster SET UpdateTime=UpdateTime+1 WHERE autoid=?"), {id}));
        addLine(QStringLiteral("S-1"), QStringLiteral("b"), 1, 1, 1);
        w->act_DeleteExecute();
        // Two messages: the confirmation, then the failure.
        QCOMPARE(msgs.texts.size(), 2);
        QCOMPARE(msgs.last(), QStringLiteral("对不起,删除失败!\r\r单据已被其他操作员修改或删除,请重新打开后再删除!"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 1);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='S-1'")), 2);
        // Shown again, it deletes with all its lines.
        w->OpenBill();
        msgs.clear();
        w->act_DeleteExecute();
        QCOMPARE(msgs.last(), QStringLiteral("删除成功!"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
    }

    // Two workstations on one bill (PostgreSQL; SQLite lets one workstation write at a time): a
    // save and a delete that meet inside their transactions. The header row is taken first on both
    // paths, so one of them fails with its message and the bill is never left half.
    void concurrentSaveAndDelete_data()
    {
        QTest::addColumn<bool>("saveFirst");
        QTest::addColumn<bool>("fromList");
        QTest::newRow("save first") << true << false;
        QTest::newRow("delete first") << false << false;
        QTest::newRow("save first, deleted from the query window") << true << true;
    }
    // The window edits W-1 and adds three lines; the holder locks the stored lines until two
    // sessions wait; the peer deletes either after the save has blocked or before it. The save
    // call returns only once the holder lets go, and every ending keeps the bill whole or removes
    // it whole.
    void concurrentSaveAndDelete()
    {
        QFETCH(bool, saveFirst);
        QFETCH(bool, fromList);
        if (TestDb::engine() != DbDriver::PostgreSQL)
            QSKIP("SQLite takes the write lock for the whole transaction; the workstations cannot meet");
        const qint64 id = addBill(QStringLiteral("W-1"), QStringLiteral("甲"),
                                  {{QStringLiteral("a"), 1, 2, 2}, {QStringLiteral("b"), 1, 3, 3}}, 5);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(2, QString::number(id));
        // Three new lines, so the saved bill ends with 2 + 3 = 5 lines and a meeting delete has
        // more than the stored lines to deal with.
        for (int row = 0; row < 3; ++row) {
            w->N3Click();
            setCell(w, w->dst_Detail->count() - 1, TBillLines::spname, QStringLiteral("新%1").arg(row));
            setCell(w, w->dst_Detail->count() - 1, TBillLines::sl, QStringLiteral("1"));
        }
        // Two waiters: the save and the delete, both blocked.
        LineHolder holder(db->params, QStringLiteral("W-1"), 2);
        QVERIFY(holder.held());
        QProcess peer;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(PeerBill), QString::number(id));
        env.insert(QLatin1String(PeerDatabase), db->params.database);
        env.insert(QLatin1String(PeerWaits), saveFirst ? QStringLiteral("1") : QStringLiteral("0"));
        env.insert(QLatin1String(PeerFromList), fromList ? QStringLiteral("1") : QStringLiteral("0"));
        peer.setProcessEnvironment(env);
        // The peer is this same program, switched to its peer role in main by the environment.
        peer.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(peer.waitForStarted());
        // In the delete-first case the save starts only once the peer's delete has blocked.
        if (!saveFirst)
            QVERIFY(waitForLockWaiters(1, onDataModule)); // the peer's delete waits
        msgs.clear();
        // Blocks here until the holder commits.
        w->act_SaveExecute();
        QVERIFY(peer.waitForFinished(60000));
        QCOMPARE(peer.exitCode(), 0);
        QVERIFY(holder.met());
        // The peer's printed lines, with the escaped carriage returns turned back.
        QStringList peerTexts = QString::fromUtf8(peer.readAllStandardOutput()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
        for (QString &t : peerTexts)
            t.replace(QStringLiteral("\\r"), QStringLiteral("\r"));
        QCOMPARE(peerTexts.value(0), fromList ? QStringLiteral("请确认是否删除当前选中的［1］条记录所在的单据")
                                              : QStringLiteral("请确认是否删除当前单据"));
        // Never lines without their header, nor a header without its lines.
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail d WHERE NOT EXISTS"
                                        " (SELECT 1 FROM tRKMaster m WHERE m.BillNo=d.BillNo)")),
                 0);
        if (fromList) {
            // The query window deletes whole bills whatever their version: after the save, with its lines.
            QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
            QCOMPARE(peerTexts.value(1), QStringLiteral("删除记录成功!"));
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 0);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
        } else if (saveFirst) {
            QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
            QCOMPARE(peerTexts.value(1), QStringLiteral("对不起,删除失败!\r\r") + BillStore::DeletedChangedText);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster WHERE autoid=?"), {id}), 1);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='W-1'")), 5);
        } else {
            QCOMPARE(peerTexts.value(1), QStringLiteral("删除成功!"));
            QCOMPARE(msgs.texts, QStringList{BillStore::ChangedElsewhereText});
            QCOMPARE(w->BillMode, 2);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 0);
            QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail")), 0);
        }
    }

    // Cancel of an add shows the last bill, Z-2 with the highest autoid; cancel of an edit drops
    // the typed name and customer and writes nothing.
    void cancel()
    {
        TestPrompter msgs;
        addBill(QStringLiteral("Z-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}});
        const qint64 last = addBill(QStringLiteral("Z-2"), QStringLiteral("乙"), {{QStringLiteral("b"), 1, 2, 2}});
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        setCell(w, 0, TBillLines::spname, QStringLiteral("新"));
        w->act_CancelExecute();
        QCOMPARE(w->BillMode, 0);
        QCOMPARE(w->BillID, qint64(last));
        QCOMPARE(w->edt_BillNo->text(), QStringLiteral("Z-2"));
        w->act_EditExecute();
        setCell(w, 0, TBillLines::spname, QStringLiteral("改"));
        w->edt_Unit->setText(QStringLiteral("别人"));
        w->edt_UnitPropertiesValidate();
        w->act_CancelExecute();
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), QStringLiteral("b"));
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("乙"));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 2);
        QVERIFY(msgs.texts.isEmpty());
    }

    // Delete checks the right, asks, and on yes removes the header and its lines and shows the
    // next bill; a bill gone meanwhile makes the delete fail and roll back.
    void deleteBill()
    {
        const qint64 a = addBill(QStringLiteral("D-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}});
        const qint64 b = addBill(QStringLiteral("D-2"), QStringLiteral("乙"), {{QStringLiteral("b"), 1, 2, 2}});
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(0, QString::number(a));
        gIsAdmin = false;
        w->act_DeleteExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,您无该项操作权限!")});
        gIsAdmin = true;
        msgs.clear();
        // One answer of no: the window asks and stops.
        msgs.answers = {false};
        w->act_DeleteExecute();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("请确认是否删除当前单据")});
        QCOMPARE(msgs.captions, QStringList{QStringLiteral("确认")});
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 2);
        msgs.clear();
        w->act_DeleteExecute();
        QCOMPARE(msgs.texts, (QStringList{QStringLiteral("请确认是否删除当前单据"), QStringLiteral("删除成功!")}));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster WHERE autoid=?"), {a}), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='D-1'")), 0);
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='D-2'")), 1);
        // The window moves on to D-2.
        QCOMPARE(w->BillID, qint64(b));

        // Deleted by someone else meanwhile: a failure, and nothing of another bill goes.
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM tRKMaster WHERE autoid=?"), {b}));
        addBill(QStringLiteral("D-3"), QStringLiteral("丙"), {{QStringLiteral("c"), 1, 2, 2}});
        msgs.clear();
        w->act_DeleteExecute();
        QCOMPARE(msgs.texts.size(), 2);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("对不起,删除失败!\r\r")), qPrintable(msgs.last()));
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKDetail WHERE BillNo='D-2'")), 1); // rolled back
        QCOMPARE(countOf(QStringLiteral("SELECT COUNT(*) FROM tRKMaster")), 1);
    }

    // A bill whose lines cannot be read leaves the window as it stood: browse state, the bill on
    // show with its lines, and 上一页/下一页 moving on from it once reads work again. After a save
    // the bill is shown as written; after a delete the deleted bill stays until the next read.
    void readFailureKeepsBill_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("shown");        // the bill number on show afterwards
        QTest::addColumn<QString>("line");         // its one line's product name
        QTest::addColumn<QStringList>("messages"); // before the read failure's own
        QTest::addColumn<QString>("previous");     // what 上一页 shows once reads work again
        const QStringList none;
        QTest::newRow("edit") << "edit" << "F-2" << "b" << none << "F-1";
        QTest::newRow("previous") << "previous" << "F-2" << "b" << none << "F-1";
        QTest::newRow("next") << "next" << "F-2" << "b" << none << "F-1";
        QTest::newRow("first") << "first" << "F-2" << "b" << none << "F-1";
        QTest::newRow("end") << "end" << "F-2" << "b" << none << "F-1";
        QTest::newRow("cancel of an edit") << "cancel edit" << "F-2" << "b" << none << "F-1";
        QTest::newRow("cancel of an add") << "cancel add" << "F-2" << "b" << none << "F-1";
        // The saved F-4 is new and has the highest autoid, so previous from it gives F-3.
        QTest::newRow("save of a new bill") << "save add" << "F-4" << "新" << QStringList{"保存成功!"} << "F-3";
        QTest::newRow("save of an edit") << "save edit" << "F-2" << "改" << QStringList{"保存成功!"} << "F-1";
        // The deleted F-2 stays on show with its old id, and previous from it still finds F-1.
        QTest::newRow("delete") << "delete" << "F-2" << "b" << QStringList{"请确认是否删除当前单据", "删除成功!"}
                                << "F-1";
    }
    // Opens F-2, prepares the command's state, breaks the reading of lines by renaming a column,
    // runs the command, and checks that the window is in browse with a consistent bill and that
    // moves work again once the column is back.
    void readFailureKeepsBill()
    {
        QFETCH(QString, command);
        QFETCH(QString, shown);
        QFETCH(QString, line);
        QFETCH(QStringList, messages);
        QFETCH(QString, previous);
        addBill(QStringLiteral("F-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 1, 1}}, 1);
        const qint64 b = addBill(QStringLiteral("F-2"), QStringLiteral("乙"), {{QStringLiteral("b"), 1, 2, 2}}, 2);
        addBill(QStringLiteral("F-3"), QStringLiteral("丙"), {{QStringLiteral("c"), 1, 3, 3}}, 3);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(0, QString::number(b));
        QCOMPARE(w->edt_BillNo->text(), QStringLiteral("F-2"));
        if (command == QLatin1String("cancel edit") || command == QLatin1String("save edit")) {
            w->act_EditExecute();
            setCell(w, 0, TBillLines::spname, QStringLiteral("改"));
        } else if (command == QLatin1String("cancel add") || command == QLatin1String("save add")) {
            w->act_AddExecute();
            w->edt_BillNo->selectAll();
            QTest::keyClicks(w->edt_BillNo, QStringLiteral("F-4"));
            w->edt_Unit->setText(QStringLiteral("散客"));
            w->edt_UnitPropertiesValidate();
            setCell(w, 0, TBillLines::spname, QStringLiteral("新"));
            setCell(w, 0, TBillLines::sl, QStringLiteral("2"));
        }
        QCOMPARE(msgs.texts, QStringList());

        // The lines' read fails on the column it orders by; every other statement works.
        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tRKDetail RENAME COLUMN autoid TO autoid_off")));
        // Flagged so cleanup renames the column back if a check fails before this test does it.
        linesBroken = true;
        if (command == QLatin1String("edit"))
            w->act_EditExecute();
        else if (command == QLatin1String("previous"))
            w->act_PreExecute();
        else if (command == QLatin1String("next"))
            w->act_NextExecute();
        else if (command == QLatin1String("first"))
            w->act_FirstExecute();
        else if (command == QLatin1String("end"))
            w->act_EndExecute();
        else if (command.startsWith(QLatin1String("cancel")))
            w->act_CancelExecute();
        else if (command.startsWith(QLatin1String("save")))
            w->act_SaveExecute();
        else
            w->act_DeleteExecute();
        // The command's own messages come first and the read failure's last.
        QCOMPARE(msgs.texts.size(), messages.size() + 1);
        QCOMPARE(msgs.texts.mid(0, messages.size()), messages);
        QVERIFY2(msgs.last().startsWith(QStringLiteral("对不起,读取数据表失败\r\r")), qPrintable(msgs.last()));

        QCOMPARE(w->BillMode, 0);
        QCOMPARE(w->dst_Master->state(), TRecordSet::Browse);
        QVERIFY(!w->btn_Save->isEnabled());
        QVERIFY(w->btn_Pre->isEnabled() && w->btn_Next->isEnabled() && w->btn_Edit->isEnabled());
        QCOMPARE(w->edt_BillNo->text(), shown);
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), line);
        QCOMPARE(w->dst_Detail->openRow(), -1);
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：1"));
        // The header record and BillID name the same bill.
        QCOMPARE(w->dst_Master->text(QStringLiteral("autoid")), QString::number(w->BillID));

        QVERIFY(fm_DM->exec(QStringLiteral("ALTER TABLE tRKDetail RENAME COLUMN autoid_off TO autoid")));
        linesBroken = false;
        // Read once the column is back.
        const DbResult stored = fm_DM->query(QStringLiteral("SELECT autoid,UpdateTime FROM tRKMaster WHERE BillNo=?"), {shown});
        if (command == QLatin1String("delete")) {
            QVERIFY(stored.isEmpty());
            QCOMPARE(w->BillID, b);
        } else {
            // What the window holds is the stored bill, in its stored version.
            QCOMPARE(w->BillID, stored.integer(0, QStringLiteral("autoid")));
            QCOMPARE(w->dst_Master->text(QStringLiteral("UpdateTime")), stored.text(0, QStringLiteral("UpdateTime")));
        }
        msgs.clear();
        // Previous must work from the bill on show, without any message.
        w->act_PreExecute();
        QCOMPARE(msgs.texts, QStringList());
        QCOMPARE(w->edt_BillNo->text(), previous);
    }

    // Header pickers by button and by typed text: codes in any case and py text resolve when they
    // match exactly one record, text that matches two is kept as typed, and a cancelled pick or
    // browse state changes nothing.
    void headerPickers()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        pickCode = QStringLiteral("E02");
        w->edt_HandlerPropertiesButtonClick();
        QCOMPARE(pickForm, QStringLiteral("fm_Employee"));
        QCOMPARE(w->edt_Handler->text(), QStringLiteral("张四"));
        pickCode = QStringLiteral("F01");
        w->edt_fkfsPropertiesButtonClick();
        QCOMPARE(pickForm, QStringLiteral("fm_Dictionary"));
        QCOMPARE(w->edt_fkfs->text(), QStringLiteral("现金"));
        pickCode.clear(); // a cancelled pick changes nothing
        w->edt_HandlerPropertiesButtonClick();
        QCOMPARE(w->edt_Handler->text(), QStringLiteral("张四"));

        w->dst_MasterHandlerSetText(QStringLiteral("e01"));
        QCOMPARE(w->edt_Handler->text(), QStringLiteral("张三"));
        w->dst_MasterHandlerSetText(QStringLiteral("张")); // two employees: kept as typed
        QCOMPARE(w->edt_Handler->text(), QStringLiteral("张"));
        // xj finds F01 through its py.
        w->dst_MasterfkfsSetText(QStringLiteral("xj"));
        QCOMPARE(w->edt_fkfs->text(), QStringLiteral("现金"));

        // Customers by typed text: one match brings its contact data, the mobile before the phone.
        w->edt_Unit->setText(QStringLiteral("DFSD"));
        w->edt_UnitPropertiesValidate();
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("东方商店"));
        QCOMPARE(w->edt_ConName->text(), QStringLiteral("李四"));
        QCOMPARE(w->edt_Phone->text(), QStringLiteral("139"));
        QCOMPARE(w->edt_Address->text(), QStringLiteral("东路1号"));
        // countOf reads the first column, here U02's autoid, which is passed on as text.
        w->FillCustomer(QStringLiteral("%1").arg(countOf(QStringLiteral("SELECT autoid FROM tUnit WHERE code='U02'"))));
        QCOMPARE(w->edt_Phone->text(), QStringLiteral("020-2"));
        w->edt_Unit->setText(QStringLiteral("商店")); // two customers
        w->edt_UnitPropertiesValidate();
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("商店"));
        // The header record keeps the typed text as the customer.
        QCOMPARE(w->dst_Master->text(QStringLiteral("CusName")), QStringLiteral("商店"));
        QVERIFY(w->edt_ConName->text().isEmpty() && w->edt_Phone->text().isEmpty() && w->edt_Address->text().isEmpty());
        w->edt_Unit->clear();
        w->edt_UnitPropertiesValidate();
        QVERIFY(w->dst_Master->text(QStringLiteral("CusName")).isEmpty());
        QVERIFY(msgs.texts.isEmpty());

        // In browse state the pickers do nothing.
        w->act_CancelExecute();
        pickCode = QStringLiteral("E01");
        pickForm.clear();
        w->edt_HandlerPropertiesButtonClick();
        QVERIFY(pickForm.isEmpty());
    }

    // Dictionary pickers on line cells: with no line a pick makes one, a typed py resolves, and
    // text in no entry stays as typed.
    void linePickers()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        // The blank line goes first, so the pick has to make the line itself.
        w->dst_Detail->removeLine(0);
        pickCode = QStringLiteral("X01");
        w->gd_listspxhPropertiesButtonClick(); // no line yet: one is made
        QCOMPARE(pickCategory, QStringLiteral("规格型号"));
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spxh), QStringLiteral("大号"));
        pickCode = QStringLiteral("P01");
        w->gd_listspppPropertiesButtonClick();
        QCOMPARE(w->dst_Detail->text(0, TBillLines::sppp), QStringLiteral("南方"));
        pickCode = QStringLiteral("D01");
        w->gd_listspdwPropertiesButtonClick();
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spdw), QStringLiteral("箱"));
        w->dst_DetailspdwSetText(QStringLiteral("件")); // not in the dictionary: kept as typed
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spdw), QStringLiteral("件"));
        w->dst_DetailspxhSetText(QStringLiteral("dh"));
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spxh), QStringLiteral("大号"));
        QVERIFY(msgs.texts.isEmpty());
    }

    // Line rules with real focus: leaving the grid drops an unnamed line and posts a named one, a
    // new unnamed line cannot be left for another, and removing a line asks first.
    void lineRules()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        // Leaving the grid with an unfinished line without a name drops it silently.
        w->gd_list->setFocus();
        QTRY_VERIFY(w->InLineGrid);
        setCell(w, 0, TBillLines::sl, QStringLiteral("2"));
        w->edt_Memo->setFocus();
        QTRY_VERIFY(!w->InLineGrid);
        QCOMPARE(w->dst_Detail->count(), 0);
        QVERIFY(msgs.texts.isEmpty());
        // A named line is posted instead.
        w->N3Click();
        QTRY_VERIFY(w->InLineGrid);
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        w->edt_Memo->setFocus();
        QTRY_VERIFY(!w->InLineGrid);
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->openRow(), -1);
        // A new line without a name cannot be left for another line.
        w->N3Click();
        w->N3Click();
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,物品名称不能为空!")});
        QCOMPARE(w->dst_Detail->count(), 2);
        // Removing a line asks first.
        msgs.clear();
        // The first removal is declined, the second accepted.
        msgs.answers = {false, true};
        w->setCurrentLine(0);
        w->N4Click();
        QCOMPARE(w->dst_Detail->count(), 2);
        w->N4Click();
        QCOMPARE(msgs.texts, (QStringList{QStringLiteral("是否删除当前行"), QStringLiteral("是否删除当前行")}));
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), QString());
    }

    // Keys inside the grid: Enter moves across the cells and stays in the grid, Enter in an editor
    // commits and moves on, and Down below the last line adds one.
    void keysInGrid()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        w->gd_list->setFocus();
        QTRY_VERIFY(w->InLineGrid);
        w->setCurrentLine(0, TBillLines::spname);
        // Enter walks the cells of the grid instead of leaving it.
        QTest::keyClick(w->gd_list, Qt::Key_Return);
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::spxh));
        QVERIFY(w->InLineGrid);
        // Enter in a cell being typed keeps the text and goes on to the next cell.
        w->gd_list->edit(w->gd_list->currentIndex());
        QWidget *editor = QApplication::focusWidget();
        QVERIFY(editor && editor != w->gd_list && w->gd_list->isAncestorOf(editor));
        QTest::keyClicks(editor, QStringLiteral("A4"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spxh), QStringLiteral("A4"));
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::sppp));
        w->gd_list->setFocus();
        // Down below the last line starts a new one.
        QTest::keyClick(w->gd_list, Qt::Key_Down);
        QCOMPARE(w->dst_Detail->count(), 2);
        QCOMPARE(w->currentLine(), 1);
        QVERIFY(msgs.texts.isEmpty());
    }

    // Enter at the end of the last line starts a new line, in add and in edit state; it never goes
    // back to the first line, where the next product typed would replace that line's.
    void enterAtEndOfLastLine_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("add") << 1;
        QTest::newRow("edit") << 2;
    }
    void enterAtEndOfLastLine()
    {
        QFETCH(int, mode);
        const qint64 id = addBill(QStringLiteral("E-1"), QStringLiteral("甲"),
                                  {{QStringLiteral("a"), 1, 2, 2}, {QStringLiteral("b"), 1, 3, 3}}, 5);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(mode, mode == 1 ? QStringLiteral("-1") : QString::number(id));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        if (mode == 1)
            setCell(w, 0, TBillLines::spname, QStringLiteral("新"));
        const int lines = w->dst_Detail->count();
        const QString first = w->dst_Detail->text(0, TBillLines::spname);
        w->gd_list->setFocus();
        QTRY_VERIFY(w->InLineGrid);
        w->setCurrentLine(lines - 1, TBillLines::memo);
        QTest::keyClick(w->gd_list, Qt::Key_Return);
        QCOMPARE(w->dst_Detail->count(), lines + 1);
        QCOMPARE(w->currentLine(), lines);
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::spcode));
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), first);
        // With the memo column moved to the front, the line ends at its last visible cell.
        w->dst_Detail->cancel();
        QCOMPARE(w->dst_Detail->count(), lines);
        QHeaderView *h = w->gd_list->horizontalHeader();
        h->moveSection(h->visualIndex(TBillLines::columnOf(TBillLines::memo)), 0);
        w->setCurrentLine(lines - 1, TBillLines::sl);
        QTest::keyClick(w->gd_list, Qt::Key_Return);
        QCOMPARE(w->dst_Detail->count(), lines);
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::dj));
        w->setCurrentLine(lines - 1, TBillLines::dj);
        QTest::keyClick(w->gd_list, Qt::Key_Return);
        QCOMPARE(w->dst_Detail->count(), lines + 1);
        QCOMPARE(w->currentLine(), lines);
        QVERIFY(msgs.texts.isEmpty());
    }

    // A bill typed and saved from the keyboard alone: Enter passes over the boxes that only show a
    // value, walks the grid's cells that take input, and leaves the grid for the buttons; Tab and
    // Shift+Tab go in and out. Qt prints no warning on the way.
    void keyboardOnly()
    {
        // Any of the three item-view warnings fails the test at once.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("closeEditor|editing failed|does not belong")));
        TestPrompter msgs;
        // Set before opening, so the code cell's picker later confirms P01.
        pickCode = QStringLiteral("P01");
        Tfm_LSGLEdit *w = open(1, QStringLiteral("-1"));
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
        const auto focused = [] { return QApplication::focusWidget(); };

        w->edt_Date->setFocus();
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focused(), w->edt_Handler); // 开单员 is passed over
        w->edt_Unit->setFocus();
        QTest::keyClicks(w->edt_Unit, QStringLiteral("u01"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w->edt_Unit->text(), QStringLiteral("东方商店"));
        w->edt_InvoiceNo->setFocus();
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focused(), w->edt_yhe); // 总金额 is passed over
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focused(), w->edt_Memo); // and so is 应收金额
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(focused(), w->gd_list);
        QTRY_VERIFY(w->InLineGrid);

        // The product through the cell's picker button, then the quantity typed.
        w->setCurrentLine(0, TBillLines::spcode);
        w->gd_list->edit(w->gd_list->currentIndex());
        // The picker button is an action found by name under the grid while the editor is open.
        auto *pick = w->gd_list->findChild<QAction *>(QStringLiteral("gd_listspcodeButton"));
        QVERIFY(pick);
        pick->trigger();
        // Lets the pick's effects land before the check.
        QCoreApplication::processEvents();
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), QStringLiteral("可乐"));
        QApplication::setActiveWindow(w); // back from the picker
        w->setCurrentLine(0, TBillLines::sl);
        w->gd_list->setFocus();
        // A digit typed on the view opens the editor and becomes its text.
        QTest::keyClicks(w->gd_list, QStringLiteral("4"));
        QWidget *editor = focused();
        QVERIFY(editor && editor != w->gd_list && w->gd_list->isAncestorOf(editor));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::sl), QStringLiteral("4"));
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::dj));
        // The amount takes no input: Enter goes from the price to the remark.
        QTest::keyClick(w->gd_list, Qt::Key_Return);
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::memo));
        // Past the last cell of the last line Tab leaves the grid for the buttons (Enter there
        // starts a new line).
        QTest::keyClick(w->gd_list, Qt::Key_Tab);
        QCOMPARE(focused(), static_cast<QWidget *>(w->btn_Save));
        QTRY_VERIFY(!w->InLineGrid);
        QTest::keyClick(focused(), Qt::Key_Backtab);
        QCOMPARE(focused(), static_cast<QWidget *>(w->gd_list));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(focused(), static_cast<QWidget *>(w->btn_Save));
        QTest::keyClick(focused(), Qt::Key_Space);
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(w->BillMode, 0);
        // 4 × 2.5 = 10.
        QCOMPARE(numberOf(QStringLiteral("SELECT zje FROM tRKMaster")), 10.0);
    }

    // Lines typed from the keyboard alone, codes and all, as an operator types them under a window
    // manager (every message box takes the focus while it is up): no item view warning on the way.
    void lineEntryByKeys()
    {
        ViewWarnings warnings;
        TestPrompter msgs;
        // Every message box pulls the focus away and gives it back, as a window manager does.
        msgs.onMessage = [](Msg::Kind, const QString &) { takeFocusLikeABox(); };
        Tfm_LSGLEdit *w = openActive(1, QStringLiteral("-1"));
        QVERIFY(w);
        const auto focused = [] { return QApplication::focusWidget(); };
        const auto column = [w] { return w->gd_list->currentIndex().column(); };
        w->setCurrentLine(0, TBillLines::spcode);
        w->gd_list->setFocus();
        QTRY_VERIFY(w->InLineGrid);

        // A code and Enter fill the line from the product and go on from the unit to the quantity.
        typeIntoCell(w, QStringLiteral("p01"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), QStringLiteral("可乐"));
        QCOMPARE(column(), TBillLines::columnOf(TBillLines::sl));
        typeIntoCell(w, QStringLiteral("3"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::sl), QStringLiteral("3"));
        QTest::keyClick(focused(), Qt::Key_Return);
        QTest::keyClick(focused(), Qt::Key_Return); // past the remark: a new line
        QCOMPARE(w->dst_Detail->count(), 2);
        QCOMPARE(column(), TBillLines::columnOf(TBillLines::spcode));

        // A code and Tab: the same line filled, the quantity's editor open.
        typeIntoCell(w, QStringLiteral("p02"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(w->dst_Detail->text(1, TBillLines::spname), QStringLiteral("雪碧"));
        QCOMPARE(column(), TBillLines::columnOf(TBillLines::sl));
        QVERIFY(focused() != w->gd_list && w->gd_list->isAncestorOf(focused()));
        // A price whose amount the bill cannot hold is refused with a box.
        QTest::keyClicks(focused(), QStringLiteral("999999999999999"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(column(), TBillLines::columnOf(TBillLines::dj));
        QTest::keyClicks(focused(), QStringLiteral("99"));
        QTest::keyClick(focused(), Qt::Key_Tab);
        QCOMPARE(msgs.texts.size(), 1);
        QCOMPARE(w->dst_Detail->text(1, TBillLines::dj), QStringLiteral("2"));
        QTRY_VERIFY(w->InLineGrid);
        w->setCurrentLine(1, TBillLines::sl);
        typeIntoCell(w, QStringLiteral("2"));
        QTest::keyClick(focused(), Qt::Key_Return);
        // 2 × 2 = 4.
        QCOMPARE(w->dst_Detail->text(1, TBillLines::je), QStringLiteral("4"));

        // A line without a name cannot be left for another line: the box, and back to it.
        w->setCurrentLine(1, TBillLines::memo);
        w->gd_list->setFocus();
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w->dst_Detail->count(), 3);
        typeIntoCell(w, QStringLiteral("zz"));
        QTest::keyClick(focused(), Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(msgs.texts.size(), 2);
        QCOMPARE(msgs.last(), QStringLiteral("对不起,物品名称不能为空!"));
        QTRY_COMPARE(w->currentLine(), 2);
        QCOMPARE(w->dst_Detail->text(2, TBillLines::spcode), QStringLiteral("zz"));
        QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught().join(QLatin1Char('\n'))));
    }

    // The blank line that stands for the next one goes without a word when an earlier line is
    // clicked; a line with something in it but no name still says why it stays.
    void leavingTheBlankLine()
    {
        ViewWarnings warnings;
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(1, QStringLiteral("-1"));
        QVERIFY(w);
        w->AddProductLines(QString::number(products["P01"]));
        setCell(w, 0, TBillLines::sl, QStringLiteral("2"));
        w->N3Click();
        QCOMPARE(w->dst_Detail->count(), 2);
        QCOMPARE(w->currentLine(), 1);
        // Clicks the centre of a row's name cell in the viewport.
        const auto clickLine = [w](int row) {
            const QRect cell = w->gd_list->visualRect(w->dst_Detail->index(row, TBillLines::columnOf(TBillLines::spname)));
            QTest::mouseClick(w->gd_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        };
        clickLine(0);
        QCOMPARE(msgs.texts, QStringList());
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->currentLine(), 0);
        QCOMPARE(w->lbl_Count->text(), QStringLiteral("记录数：1"));

        w->N3Click();
        // A quantity, but no name.
        setCell(w, 1, TBillLines::sl, QStringLiteral("1"));
        clickLine(0);
        QCOMPARE(msgs.texts, QStringList{QStringLiteral("对不起,物品名称不能为空!")});
        QTRY_COMPARE(w->currentLine(), 1);
        QCOMPARE(w->dst_Detail->count(), 2);
        QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught().join(QLatin1Char('\n'))));
    }

    // Keys that follow a click on the new line's code cell at once, as a fast typist's do, go
    // into that cell: the product is found and the quantity lands in its own column.
    void typingRightAfterAClick_data()
    {
        QTest::addColumn<bool>("selected"); // the cell was the current one before the click
        QTest::newRow("on the current cell") << true;
        QTest::newRow("from another cell") << false;
    }
    // Clicks the new line's code cell and types at once without letting events run, then Enter and
    // a quantity; after waiting out any work the click left behind, the line holds P02, 3 × 2 = 6,
    // and the cursor is on dj.
    void typingRightAfterAClick()
    {
        QFETCH(bool, selected);
        ViewWarnings warnings;
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(1, QStringLiteral("-1"));
        QVERIFY(w);
        const auto focused = [] { return QApplication::focusWidget(); };
        w->AddProductLines(QString::number(products["P01"]));
        setCell(w, 0, TBillLines::sl, QStringLiteral("2"));
        w->N3Click();
        if (!selected)
            w->setCurrentLine(1, TBillLines::memo);
        QApplication::processEvents();
        const QRect cell = w->gd_list->visualRect(w->dst_Detail->index(1, TBillLines::columnOf(TBillLines::spcode)));
        QTest::mouseClick(w->gd_list->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        // No events are processed between the click and the keys; each goes where the focus is.
        for (const QChar c : QStringLiteral("p02"))
            QTest::keyClick(focused(), c.toLatin1());
        QTest::keyClick(focused(), Qt::Key_Return);
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::sl));
        typeIntoCell(w, QStringLiteral("3"));
        QTest::keyClick(focused(), Qt::Key_Return);
        // Whatever the click left to do is done after the keys.
        QTest::qWait(QApplication::doubleClickInterval() + 200);
        QCOMPARE(w->dst_Detail->text(1, TBillLines::spcode), QStringLiteral("P02"));
        QCOMPARE(w->dst_Detail->text(1, TBillLines::spname), QStringLiteral("雪碧"));
        QCOMPARE(w->dst_Detail->text(1, TBillLines::sl), QStringLiteral("3"));
        QCOMPARE(w->dst_Detail->text(1, TBillLines::je), QStringLiteral("6"));
        QCOMPARE(w->gd_list->currentIndex().column(), TBillLines::columnOf(TBillLines::dj));
        QCOMPARE(msgs.texts, QStringList());
        QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught().join(QLatin1Char('\n'))));
    }

    // After the focus has been in another window, Enter, Up and Down move between the header
    // boxes again, and the line grid keeps its keys only while it has the focus.
    void keysAfterAnotherWindow()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(1, QStringLiteral("-1"));
        QVERIFY(w);
        w->gd_list->setFocus();
        QTRY_VERIFY(w->InLineGrid);
        // A separate top-level window with a box takes activation and the focus away.
        QWidget other;
        auto *otherBox = new QLineEdit(&other);
        other.show();
        QApplication::setActiveWindow(&other);
        otherBox->setFocus();
        QTRY_VERIFY(!w->InLineGrid);
        // Back in the bill window by a click on a header box.
        w->edt_ConName->setFocus(Qt::MouseFocusReason);
        QApplication::setActiveWindow(w);
        w->edt_ConName->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edt_ConName));
        QVERIFY(!w->InLineGrid);
        QTest::keyClick(w->edt_ConName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edt_Phone));
        QTest::keyClick(w->edt_Phone, Qt::Key_Up);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edt_ConName));
        QTest::keyClick(w->edt_ConName, Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(w->edt_Phone));
        // The line left without a name went, as on any way out of the grid.
        QCOMPARE(w->dst_Detail->count(), 0);
        QVERIFY(msgs.texts.isEmpty());
    }

    // Alt with a letter is a command key: 保存, 取消 and 退出 carry theirs, as the edit dialogs'
    // buttons do, and no Alt+letter types into the box that has the focus.
    void altLetters()
    {
        const qint64 id = addBill(QStringLiteral("A-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}}, 2);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(2, QString::number(id));
        QVERIFY(w);
        QCOMPARE(w->btn_Save->text(), QStringLiteral("保存(&S)"));
        QCOMPARE(w->btn_Cancel->text(), QStringLiteral("取消(&C)"));
        QCOMPARE(w->btn_Exit->text(), QStringLiteral("退出(&X)"));
        const QString memo = QStringLiteral("周五前送货到仓库");
        w->edt_Memo->setFocus();
        // The memo text arrives as one key event carrying the whole string.
        QTest::sendKeyEvent(QTest::Click, w->edt_Memo, Qt::Key_unknown, memo, Qt::NoModifier);
        w->edt_Memo->selectAll();
        // No button takes Alt+A, and it must not type either.
        QTest::keyClick(w->edt_Memo, Qt::Key_A, Qt::AltModifier); // no button takes it
        QCOMPARE(w->edt_Memo->text(), memo);
        QTest::keyClick(w->edt_Memo, Qt::Key_S, Qt::AltModifier); // the button's press shows, then clicks
        QCOMPARE(w->edt_Memo->text(), memo);
        QTRY_COMPARE(msgs.texts, QStringList{QStringLiteral("保存成功!")});
        QCOMPARE(w->BillMode, 0);
        QCOMPARE(w->dst_Master->text(QStringLiteral("memo")), memo);
        w->act_EditExecute();
        w->edt_Memo->setFocus();
        QTest::keyClick(w->edt_Memo, Qt::Key_C, Qt::AltModifier);
        QTRY_COMPARE(w->BillMode, 0);
        QPointer<Tfm_LSGLEdit> alive(w);
        QTest::keyClick(w->edt_Memo, Qt::Key_X, Qt::AltModifier);
        // Alt+X closes the window and deletes it.
        QTRY_VERIFY(alive.isNull());
        QCOMPARE(msgs.texts.size(), 1);

        // A window that goes with the focus in a box resolved when it is left (the program ends)
        // answers nothing on its way out.
        w = openActive(2, QString::number(id));
        QVERIFY(w);
        w->edt_Unit->setFocus();
        QTest::keyClicks(w->edt_Unit, QStringLiteral("U02"));
        delete w;
        QCOMPARE(msgs.texts.size(), 1);
    }

    // 添加 and 编辑 leave the focus on the first header box that takes input, never on 退出, where
    // a Space would close the window and discard the bill without a question.
    void focusAfterAddAndEdit_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("box");
        QTest::newRow("add") << "btn_Add" << "edt_BillNo";
        QTest::newRow("edit") << "btn_Edit" << "edt_Date";
    }
    // Space on the add or edit button switches the mode; the focus must then be on the given box,
    // so a second Space there leaves the window open and the mode unchanged.
    void focusAfterAddAndEdit()
    {
        QFETCH(QString, command);
        QFETCH(QString, box);
        const qint64 id = addBill(QStringLiteral("F-1"), QStringLiteral("甲"), {{QStringLiteral("a"), 1, 2, 2}}, 2);
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(0, QString::number(id));
        QVERIFY(w);
        auto *button = w->findChild<QPushButton *>(command);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        QVERIFY(w->BillMode != 0);
        QCOMPARE(QApplication::focusWidget()->objectName(), box);
        QPointer<Tfm_LSGLEdit> alive(w);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Runs deferred deletes, so a window that had closed would be gone before alive is
        // checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(alive);
        QVERIFY(w->BillMode != 0);
        QVERIFY(msgs.texts.isEmpty());
    }

    // F4 and Alt+Down open the picker of the focused box or cell, as they open a combo box's list.
    void pickersFromKeyboard_data()
    {
        QTest::addColumn<QString>("target"); // a header box, or the line column whose cell has the focus
        QTest::addColumn<bool>("typing");    // the cell's editor is open
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("expected");
        const int f4 = Qt::Key_F4, down = Qt::Key_Down, none = Qt::NoModifier, alt = Qt::AltModifier;
        QTest::newRow("customer, F4") << "edt_Unit" << false << f4 << none << "U01" << "fm_Units" << "东方商店";
        QTest::newRow("handler, Alt+Down") << "edt_Handler" << false << down << alt << "E02" << "fm_Employee" << "张四";
        QTest::newRow("payment terms, F4") << "edt_fkfs" << false << f4 << none << "F01" << "fm_Dictionary" << "现金";
        QTest::newRow("code cell, F4") << "spcode" << false << f4 << none << "P01" << "fm_Product" << "可乐";
        QTest::newRow("code typed, Alt+Down") << "spcode" << true << down << alt << "P02" << "fm_Product" << "雪碧";
        QTest::newRow("model typed, F4") << "spxh" << true << f4 << none << "X01" << "fm_Dictionary" << "大号";
        QTest::newRow("brand cell, Alt+Down") << "sppp" << false << down << alt << "P01" << "fm_Dictionary" << "南方";
        QTest::newRow("unit typed, Alt+Down") << "spdw" << true << down << alt << "D01" << "fm_Dictionary" << "箱";
    }
    // Focuses a header box or a line cell by name, with its editor open when typing is set, sends
    // F4 or Alt+Down, and checks which picker opened and what it filled.
    void pickersFromKeyboard()
    {
        QFETCH(QString, target);
        QFETCH(bool, typing);
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(QString, code);
        QFETCH(QString, form);
        QFETCH(QString, expected);
        ViewWarnings warnings;
        TestPrompter msgs;
        Tfm_LSGLEdit *w = openActive(1, QStringLiteral("-1"));
        QVERIFY(w);
        pickCode = code;
        auto *box = w->findChild<QLineEdit *>(target);
        // Line fields are searched by name from the first shown one; a target that is not a box
        // must be one of them.
        int f = TBillLines::FirstShown;
        while (f < TBillLines::FieldCount && TBillLines::fieldName(TBillLines::Field(f)) != target)
            ++f;
        if (box) {
            box->setFocus();
        } else {
            QVERIFY(f < TBillLines::FieldCount);
            w->setCurrentLine(0, TBillLines::Field(f));
            w->gd_list->setFocus();
            // A typed letter opens the cell's editor.
            if (typing)
                typeIntoCell(w, QStringLiteral("q"));
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QCOMPARE(pickForm, form);
        if (box)
            QCOMPARE(box->text(), expected);
        else // a product fills the line; a dictionary entry its own cell
            QCOMPARE(w->dst_Detail->text(0, f == TBillLines::spcode ? TBillLines::spname : TBillLines::Field(f)), expected);
        QVERIFY(msgs.texts.isEmpty());
        QVERIFY2(warnings.caught().isEmpty(), qPrintable(warnings.caught().join(QLatin1Char('\n'))));
    }

    // Ctrl+Tab and Ctrl+Shift+Tab from the line grid go to the next window and back: the maximised
    // lists stay maximised, the bill keeps its size, and the line being typed is still there, with
    // the focus back on it.
    void ctrlTabFromLineGrid()
    {
        TestPrompter msgs;
        Tfm_Main main;
        main.resize(1100, 760);
        main.show();
        QVERIFY(QTest::qWaitForWindowExposed(&main));
        QApplication::setActiveWindow(&main);
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // A dictionary list opened first as a maximised MDI child.
        QWidget *list = main.ShowMDIChild(QStringLiteral("fm_Dictionary"));
        QVERIFY(list);
        auto *listFrame = qobject_cast<QMdiSubWindow *>(list->parentWidget());
        // The bill opened through the main window's command.
        main.runCommand(QStringLiteral("act_LSGL"));
        auto *w = main.mdiArea->findChild<Tfm_LSGLEdit *>();
        QVERIFY(w);
        QMdiSubWindow *billFrame = AppWindows::placedFrame(w);
        QVERIFY(billFrame);
        QCOMPARE(main.mdiArea->activeSubWindow(), billFrame);
        QVERIFY(listFrame->isMaximized());
        w->setCurrentLine(0, TBillLines::sl);
        w->gd_list->setFocus();
        QTRY_VERIFY(w->InLineGrid);
        // A 3 typed into the quantity cell and left uncommitted.
        typeIntoCell(w, QStringLiteral("3"));

        ctrlTab(true);
        QTRY_COMPARE(main.mdiArea->activeSubWindow(), listFrame);
        QVERIFY(listFrame->isMaximized());
        QVERIFY(!billFrame->isMaximized());
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::sl), QStringLiteral("3"));

        ctrlTab(false);
        QTRY_COMPARE(main.mdiArea->activeSubWindow(), billFrame);
        QTRY_VERIFY(w->InLineGrid);
        QVERIFY(listFrame->isMaximized());
        QVERIFY(!billFrame->isMaximized());
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::sl), QStringLiteral("3"));
        QCOMPARE(w->currentLine(), 0);

        // A named line goes and comes back the same way.
        setCell(w, 0, TBillLines::spname, QStringLiteral("货"));
        ctrlTab(true);
        QTRY_COMPARE(main.mdiArea->activeSubWindow(), listFrame);
        ctrlTab(true);
        QTRY_COMPARE(main.mdiArea->activeSubWindow(), billFrame);
        QTRY_VERIFY(w->InLineGrid);
        QVERIFY(listFrame->isMaximized());
        QCOMPARE(w->dst_Detail->count(), 1);
        QCOMPARE(w->dst_Detail->text(0, TBillLines::spname), QStringLiteral("货"));
        QVERIFY(msgs.texts.isEmpty());
        // Queued before main and the bill go out of scope, so a question asked as they close is
        // answered yes.
        msgs.answers = {true};
    }

    // A second instance gets the suffix _1 while the first is alive; the grid layout file is
    // written only after a column was changed, and its width returns on the next opening.
    void layoutAndNames()
    {
        TestPrompter msgs;
        Tfm_LSGLEdit *w = open(0, QStringLiteral("-1"));
        QCOMPARE(w->objectName(), QStringLiteral("fm_LSGLEdit"));
        QScopedPointer<QWidget> second(WindowRegistry::create(QStringLiteral("fm_LSGLEdit")));
        QCOMPARE(second->objectName(), QStringLiteral("fm_LSGLEdit_1"));
        second.reset();
        const QString file = TGirdStorage::filePath(QStringLiteral("fm_LSGLEditgd_list"));
        // Removed first, so a file from an earlier run cannot pass the check.
        QFile::remove(file);
        w->close();
        // Flushes deferred deletes, so whatever the close set off has run before the file is
        // looked for.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!QFileInfo::exists(file)); // untouched columns write nothing
        Tfm_LSGLEdit *again = open(0, QStringLiteral("-1"));
        QVERIFY(again != nullptr);
        QCOMPARE(again->objectName(), QStringLiteral("fm_LSGLEdit"));
        again->gd_list->setColumnWidth(1, 222);
        again->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QFileInfo::exists(file));
        Tfm_LSGLEdit *third = open(0, QStringLiteral("-1"));
        QCOMPARE(third->gd_list->columnWidth(1), 222);
    }
};

// Switches to the peer role before any QApplication exists, since the peer makes its own.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(PeerBill))
        return runPeer(argc, argv);
    QApplication app(argc, argv);
    // A fixed 96 DPI keeps sizes and layouts the same on any screen.
    app.setAttribute(Qt::AA_Use96Dpi, true);
    tst_bill tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}
#include "tst_bill.moc"
