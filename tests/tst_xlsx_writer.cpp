// The .xlsx writer read back with the program's own workbook reader: cell types, texts that look
// like formulas, failing targets that keep the old file, the new file's mode and the name written
// for the name chosen.
#include "ExcelExport.h"
#include "ExportFiles.h"
#include "TinyXlsx.h"

#include <QTemporaryDir>
#include <QtTest>

#include <minizip/unzip.h>

#include <cerrno>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using ExcelExport::Cell;
using namespace ExportFiles;

namespace {
// Sets the process's umask for as long as it lives.
class Umask
{
public:
    // ::umask returns the mask it replaces, so the constructor both sets the new mask and keeps
    // the old one for the destructor.
    explicit Umask(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    // Restores the earlier mask when the object leaves scope, so a test row's mask does not reach
    // later tests that create files.
    ~Umask() { ::umask(m_before); }
    // Copies are deleted so the saved mask is restored only once, by the object that set it.
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_before;
};

// The parts of a zip, in their order.
TinyXlsx::Parts zipParts(const QString &path)
{
    TinyXlsx::Parts parts;
    // If the file cannot be opened as a zip, the empty list is returned; checkWorkbook then fails
    // its check that there are at least five parts.
    unzFile zf = unzOpen64(QFile::encodeName(path).constData());
    if (!zf)
        return parts;
    // Entries are visited in the order the zip lists them, and the loop ends at the end of the
    // list or at the first error from minizip.
    for (int rc = unzGoToFirstFile(zf); rc == UNZ_OK; rc = unzGoToNextFile(zf)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zf, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        QByteArray data;
        // A part that cannot be opened is still appended, with empty data, so it later shows as an
        // empty part and not as a missing one.
        if (unzOpenCurrentFile(zf) == UNZ_OK) {
            char buf[65536];
            int n = 0;
            // Reads 64 KiB at a time until the read returns 0 at the end or a negative error;
            // after an error the part keeps the bytes read so far.
            while ((n = unzReadCurrentFile(zf, buf, sizeof buf)) > 0)
                data.append(buf, n);
            unzCloseCurrentFile(zf);
        }
        parts.append({QString::fromUtf8(name), data});
    }
    unzClose(zf);
    return parts;
}

// A sheet of rows of text, big enough to fill a few pages of a small disk.
ExcelExport::Sheet textSheet(int rows)
{
    ExcelExport::Sheet sheet;
    sheet.Columns = {{QStringLiteral("编码"), QString(), 0}, {QStringLiteral("名称"), QString(), 0}};
    sheet.RowCount = rows;
    // The callback indexes cells 0 and 1 directly, so it relies on the vector it is handed holding
    // at least the two columns' cells.
    sheet.Row = [](int row, QVector<Cell> &cells) {
        // The code is zero-padded to six digits, so row 7 gives "P000007"; the crc case of
        // checkWorkbook searches the written file for that text.
        cells[0].setText(QStringLiteral("P%1").arg(row, 6, 10, QLatin1Char('0')));
        cells[1].setText(QStringLiteral("不锈钢六角螺丝 M%1 规格说明文字").arg(row));
    };
    return sheet;
}

// Small file systems of their own, seen by this process alone: a private mount namespace (root,
// as in CI). Undone when the process ends.
bool privateMounts(QString *why)
{
    // Static, so the unshare and remount run at most once per process, and every later call
    // returns the cached outcome.
    static int state = 0; // 0 not tried, 1 ready, -1 refused
    if (state == 0) {
        // unshare gives the process a mount namespace of its own; making / recursively private
        // keeps the tmpfs mounts below from spreading back to other namespaces. Both calls must
        // succeed for state 1.
        state = ::unshare(CLONE_NEWNS) == 0 && ::mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 ? 1 : -1;
        if (state < 0)
            *why = QStringLiteral("no private mount namespace here (%1): needs root").arg(QString::fromLocal8Bit(strerror(errno)));
    }
    return state > 0;
}

// Creates the mount point if needed, then mounts a size-limited tmpfs on it; size "96k" becomes
// the option "size=96k". Returns false if either step fails.
bool mountTmpfs(const QString &at, const char *size)
{
    return QDir().mkpath(at)
           && ::mount("tmpfs", QFile::encodeName(at).constData(), "tmpfs", 0, (QByteArray("size=") + size).constData()) == 0;
}

// Fills the file system that holds dir until no byte more fits.
bool fill(const QString &dir)
{
    QFile f(QDir(dir).filePath(QStringLiteral("filler")));
    // Unbuffered, so every write goes straight to the file system and a full disk shows up as a
    // failed write in the loops, not in a later flush.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return false;
    const QByteArray block(4096, 'x');
    // Whole 4096-byte blocks first, until one is refused, then single bytes to use up the last
    // partly free block. The filler file stays in place after the QFile is destroyed.
    while (f.write(block) > 0) {
    }
    const QByteArray byte(1, 'x');
    while (f.write(byte) > 0) {
    }
    return true;
}

} // namespace

class tst_xlsx_writer : public QObject
{
    Q_OBJECT
private:
    // Only writerCells uses this folder; the other tests make their own QTemporaryDir for each
    // data row.
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
    }

    void writerCells()
    {
        ExcelExport::Sheet sheet;
        // Five columns, each with its own format string; the third field is 12 for the first
        // column and 0 for the rest.
        sheet.Columns = {{QStringLiteral("文本"), QString(), 12}, {QStringLiteral("金额"), QStringLiteral("0.00"), 0},
                         {QStringLiteral("数量"), QStringLiteral("0.##"), 0}, {QStringLiteral("日期"), QStringLiteral("yyyy-mm-dd"), 0},
                         {QStringLiteral("停用"), QString(), 0}};
        // 40000 characters, more than ExcelExport::MaxTextLength, so Write has to shorten this
        // text and count it in cut.
        const QString longText(40000, QLatin1Char('x'));
        // The rows are built once by an immediately invoked lambda, so the Row callback below can
        // capture them by reference.
        const QList<QList<Cell>> rows = [&] {
            QList<QList<Cell>> r;
            const auto text = [](const QString &t) { Cell c; c.setText(t); return c; };
            const auto number = [](double d) { Cell c; c.setNumber(d); return c; };
            const auto date = [](const QDate &d) { Cell c; c.setDate(d); return c; };
            const auto flag = [](bool b) { Cell c; c.setBool(b); return c; };
            // Texts starting with =, +, - and @ must come back as the same text, not as formulas.
            r << QList<Cell>{text(QStringLiteral("=1+2")), number(1234.5), number(2.25), date(QDate(2024, 3, 5)), flag(true)};
            r << QList<Cell>{text(QStringLiteral("+1")), number(-0.1), number(10), date(QDate(1899, 1, 1)), flag(false)};
            // A NaN number, default cells and an invalid date all read back empty.
            r << QList<Cell>{text(QStringLiteral("-5")), number(qQNaN()), Cell(), date(QDate()), Cell()};
            r << QList<Cell>{text(QStringLiteral("@SUM(A1)")), Cell(), Cell(), Cell(), Cell()};
            r << QList<Cell>{text(QStringLiteral("a<b>&\"c\"")), Cell(), Cell(), Cell(), Cell()};
            r << QList<Cell>{text(longText), Cell(), Cell(), Cell(), Cell()};
            // A control character, a tab, and text in the shape of the workbook format's _xHHHH_
            // escape, which must come back literally and not as the escaped character.
            r << QList<Cell>{text(QStringLiteral("a\x01" "b\tc_x0041_")), Cell(), Cell(), Cell(), Cell()};
            return r;
        }();
        sheet.RowCount = rows.size();
        // row is 0-based here and indexes rows directly; readBack's row 0 is the header, so
        // rows[0] comes back as row 1.
        sheet.Row = [&rows](int row, QVector<Cell> &cells) {
            for (int c = 0; c < cells.size(); ++c)
                cells[c] = rows[row][c];
        };
        // Five footer cells with only the first two set; the other three come back empty in row 8.
        sheet.Footer.resize(5);
        sheet.Footer[0].setText(QStringLiteral("记录数：7"));
        sheet.Footer[1].setNumber(1234.4);
        const QString path = tmp.filePath(QStringLiteral("cells.xlsx"));
        // Starts at -1 so the check below also proves that Write set it.
        int cut = -1;
        QCOMPARE(ExcelExport::Write(path, sheet, &cut), QString());
        QCOMPARE(cut, 1); // the one text over a cell's limit
        QCOMPARE(ExcelExport::CheckWorkbook(path), QString());

        // Nine rows: header, seven data rows and footer, five columns each.
        const ReadBack got = readBack(path, 9, 5);
        QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
        QCOMPARE(got.texts[0], (QStringList{"文本", "金额", "数量", "日期", "停用"}));
        QCOMPARE(got.texts[1], (QStringList{"=1+2", "1234.5", "2.25", dateCell(QDate(2024, 3, 5)), "True"}));
        QCOMPARE(got.types[1], (QList<int>{T, N, N, D, B}));
        // The 1899 date is written as text, so its type differs from row 1's date cell.
        QCOMPARE(got.texts[2], (QStringList{"+1", "-0.1", "10", "1899-01-01", "False"})); // no sheet date before 1900
        QCOMPARE(got.types[2], (QList<int>{T, N, N, T, B}));
        QCOMPARE(got.texts[3], (QStringList{"-5", "", "", "", ""}));
        QCOMPARE(got.types[3], (QList<int>{T, E, E, E, E}));
        QCOMPARE(got.texts[4][0], QStringLiteral("@SUM(A1)"));
        QCOMPARE(got.types[4][0], T);
        QCOMPARE(got.texts[5][0], QStringLiteral("a<b>&\"c\""));
        QCOMPARE(got.texts[6][0], QString(ExcelExport::MaxTextLength, QLatin1Char('x')));
        QCOMPARE(got.texts[7][0], QStringLiteral("a\x01" "b\tc_x0041_")); // control characters and their escape
        QCOMPARE(got.texts[8], (QStringList{"记录数：7", "1234.4", "", "", ""}));
        QCOMPARE(got.types[8], (QList<int>{T, N, E, E, E}));
        // Nothing is left beside the workbook.
        QCOMPARE(entries(tmp.path()).filter(QStringLiteral("cells")), QStringList{QStringLiteral("cells.xlsx")});
    }

    void writerFailures_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("read-only file") << "readonly" << "是只读的";
        QTest::newRow("target is a folder") << "folder" << "是一个文件夹";
        QTest::newRow("folder missing") << "missing" << "不存在";
        QTest::newRow("a file where the folder should be") << "underfile" << "plain是一个文件,不是文件夹";
        QTest::newRow("too many rows") << "rows" << "行数超过工作表的上限";
        QTest::newRow("name too long") << "toolong" << "文件名过长";
        // Root passes directory permission checks, so the locked folder would not make Write fail.
        // The row is added only for other users.
        if (::geteuid() != 0) // root writes anywhere
            QTest::newRow("folder not writable") << "locked" << "没有权限";
    }
    void writerFailures()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        QString target;
        QVERIFY(makeTarget(dir.path(), kind, &target));
        if (kind == QLatin1String("locked"))
            QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::ExeOwner));
        // Taken before Write so the comparison below shows that no temporary file was left and
        // nothing was replaced.
        const QStringList before = entries(dir.path());

        ExcelExport::Sheet sheet;
        sheet.Columns = {{QStringLiteral("A"), QString(), 0}};
        // Only the "rows" case gets MaxRows rows, which must draw the row-limit message; every
        // other case writes two rows.
        sheet.RowCount = kind == QLatin1String("rows") ? ExcelExport::MaxRows : 2;
        sheet.Row = [](int row, QVector<Cell> &cells) { cells[0].setText(QString::number(row)); };
        const QString error = ExcelExport::Write(target, sheet);
        // Write permission is restored before the checks so QTemporaryDir can still remove the
        // folder if a check returns early.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(entries(dir.path()), before); // no temporary file left, nothing replaced
        QVERIFY(oldKept(target, kind));
    }

    // A written workbook is checked part by part before it takes the old file's place: a part cut
    // short, an empty part, a part missing or a wrong checksum is found.
    void checkWorkbook_data()
    {
        QTest::addColumn<QString>("change");
        // change is a word and, for some rows, the name of a part, separated by one space.
        QTest::addColumn<QString>("reason"); // empty: whole
        QTest::newRow("as written") << "" << "";
        QTest::newRow("stored without compression") << "stored" << "";
        QTest::newRow("content types empty") << "empty [Content_Types].xml" << "不完整([Content_Types].xml)";
        QTest::newRow("relations empty") << "empty _rels/.rels" << "不完整(_rels/.rels)";
        QTest::newRow("sheet cut short") << "cut xl/worksheets/sheet1.xml" << "不完整(xl/worksheets/sheet1.xml)";
        QTest::newRow("sheet missing") << "drop xl/worksheets/sheet1.xml" << "缺少xl/worksheets/sheet1.xml";
        QTest::newRow("checksum wrong") << "crc" << "已损坏(xl/worksheets/sheet1.xml)";
        QTest::newRow("not a zip") << "garbage" << "不是完整的压缩文件";
    }
    void checkWorkbook()
    {
        QFETCH(QString, change);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString good = dir.filePath(QStringLiteral("good.xlsx"));
        // 50 rows, so the sheet contains "P000007", which the crc case edits.
        QCOMPARE(ExcelExport::Write(good, textSheet(50)), QString());
        TinyXlsx::Parts parts = zipParts(good);
        QVERIFY(parts.size() >= 5);
        const QString path = dir.filePath(QStringLiteral("changed.xlsx"));
        // section(' ', 1) takes everything after the first space, e.g. "cut
        // xl/worksheets/sheet1.xml" gives "xl/worksheets/sheet1.xml"; for one-word changes such as
        // "crc" it is empty and matches no part.
        const QString part = change.section(QLatin1Char(' '), 1);
        int method = Z_DEFLATED;
        for (auto it = parts.begin(); it != parts.end(); ++it) {
            if (it->first != part)
                continue;
            if (change.startsWith(QLatin1String("empty")))
                it->second.clear();
            else if (change.startsWith(QLatin1String("cut")))
                it->second.chop(it->second.size() / 3);
            else if (change.startsWith(QLatin1String("drop")))
                it = std::prev(parts.erase(it));
        }
        // The crc case is stored without compression so the sheet's text appears as it is in the
        // file and one byte of it can be changed.
        if (change == QLatin1String("stored") || change == QLatin1String("crc"))
            method = 0;
        QVERIFY(TinyXlsx::writeZip(path, parts, method));
        if (change == QLatin1String("crc")) {
            // A byte of the sheet's text changed in the file, its recorded checksum not.
            QByteArray bytes = content(path);
            const qsizetype at = bytes.indexOf("P000007");
            QVERIFY(at > 0);
            // at + 6 is the last digit of "P000007": '7' becomes '8'. The length stays the same,
            // so only the recorded checksum no longer matches.
            bytes[at + 6] = '8';
            QVERIFY(writeFile(path, bytes));
        }
        if (change == QLatin1String("garbage"))
            QVERIFY(writeFile(path, "PK\x03\x04 not really a zip"));
        const QString error = ExcelExport::CheckWorkbook(path);
        if (reason.isEmpty())
            QCOMPARE(error, QString());
        else
            QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // The library stages a workbook's parts in files of its own. With the temporary folder full
    // (and the target's disk roomy) the workbook is still whole; with the target's own disk full
    // the export fails, and the old file stays as it was with nothing beside it.
    void fullDisk_data()
    {
        QTest::addColumn<QString>("full"); // which disk is full: "temporary" or "target"
        QTest::newRow("temporary folder full") << "temporary";
        QTest::newRow("target's disk full") << "target";
    }
    void fullDisk()
    {
        QFETCH(QString, full);
        QString why;
        if (!privateMounts(&why))
            QSKIP(qPrintable(why));
        // The target's folder lies outside /tmp, which the full disk covers.
        const QString base = QDir::current().filePath(QStringLiteral("fulldisk-") + full);
        // 96k is enough for the 3-row workbook and quick to fill; the 8m disk leaves room for the
        // 4000-row workbook when only /tmp is full.
        QVERIFY(mountTmpfs(base, full == QLatin1String("target") ? "96k" : "8m"));
        const QString target = QDir(base).filePath(QStringLiteral("old.xlsx"));
        // The old workbook is written before any disk is filled; its bytes are kept to compare
        // after the second Write.
        QVERIFY(ExcelExport::Write(target, textSheet(3)).isEmpty());
        const QByteArray old = content(target);
        if (full == QLatin1String("target")) {
            QVERIFY(fill(base));
        } else {
            // A 16k tmpfs over /tmp, then filled, so every file the library stages there fails to
            // grow.
            QVERIFY(mountTmpfs(QStringLiteral("/tmp"), "16k"));
            QVERIFY(fill(QStringLiteral("/tmp")));
        }
        const QStringList before = entries(base);
        // 4000 rows make a workbook far larger than the 3-row one.
        const QString error = ExcelExport::Write(target, textSheet(4000));
        const QStringList after = entries(base);
        const QByteArray now = content(target);
        // The mounts are removed before the checks so a failing check cannot leave them in place;
        // MNT_DETACH unmounts even while the mount is busy.
        if (full == QLatin1String("temporary"))
            ::umount2("/tmp", MNT_DETACH);
        ::umount2(QFile::encodeName(base).constData(), MNT_DETACH);
        QDir(base).removeRecursively();
        QCOMPARE(after, before);
        if (full == QLatin1String("temporary")) {
            QCOMPARE(error, QString());
            QVERIFY(now != old);
        } else {
            QVERIFY(!error.isEmpty());
            QCOMPARE(now, old);
        }
    }

    // A file the user may not write (another user's, 0644, in a folder the user may write) is
    // refused as a read-only file is, and keeps its owner. The test runs as root, for whom every
    // file is writable: the export runs in a child process that has become another user.
    void foreignFile()
    {
        if (::geteuid() != 0)
            QSKIP("making a file another user's needs root");
        QTemporaryDir dir;
        // The folder is 0777 so the child, running as another user, may create files in it; the
        // refusal then has to come from the file's own mode.
        QVERIFY(QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner | QFile::ReadGroup
                                                      | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
                                                      | QFile::WriteOther | QFile::ExeOther));
        const QString target = dir.filePath(QStringLiteral("root.xlsx"));
        QVERIFY(writeFile(target, OldBytes));
        // 0644: only the owner, root, may write the file.
        QCOMPARE(::chmod(QFile::encodeName(target).constData(), 0644), 0);
        int pipeFds[2];
        // The pipe carries the child's error text to the parent, where it is checked; checks in
        // the child would not count toward the test's result.
        QCOMPARE(::pipe(pipeFds), 0);
        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            ::close(pipeFds[0]);
            QByteArray answer = "no user";
            // The gid is set first because after setuid the process is no longer root and could
            // not change it. If either call fails, "no user" is sent, which fails the check in the
            // parent.
            if (::setgid(65534) == 0 && ::setuid(65534) == 0)
                answer = ExcelExport::Write(target, textSheet(2)).toUtf8();
            (void)!::write(pipeFds[1], answer.constData(), size_t(answer.size()));
            ::_exit(0);
        }
        ::close(pipeFds[1]);
        QByteArray answer;
        char buf[512];
        ssize_t n = 0;
        while ((n = ::read(pipeFds[0], buf, sizeof buf)) > 0)
            answer.append(buf, n);
        ::close(pipeFds[0]);
        int status = 0;
        ::waitpid(child, &status, 0);
        const QString error = QString::fromUtf8(answer);
        QVERIFY2(error.contains(QStringLiteral("没有权限写入文件")), qPrintable(error));
        QCOMPARE(content(target), OldBytes);
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(target).constData(), &st), 0);
        // The owner is still root, so Write did not replace the file with one owned by the child's
        // user.
        QCOMPARE(st.st_uid, uid_t(0));
        QCOMPARE(entries(dir.path()), QStringList{QStringLiteral("root.xlsx")});
    }

    // A new workbook is made as the user's umask says; a replaced one keeps the old file's mode.
    void fileMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("oldMode"); // 0: no old file
        QTest::addColumn<int>("mode");
        // A new file starts from 0666 and loses the masked bits: 0666 & ~077 = 0600, and 0666 &
        // ~022 = 0644.
        QTest::newRow("umask 077") << 077 << 0 << 0600;
        QTest::newRow("umask 022") << 022 << 0 << 0644;
        QTest::newRow("umask 027") << 027 << 0 << 0640;
        // With umask 022 a new file would be 0644; the replaced file keeps its 0660.
        QTest::newRow("replaced file keeps its mode") << 022 << 0660 << 0660;
    }
    void fileMode()
    {
        QFETCH(int, mask);
        QFETCH(int, oldMode);
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("mode.xlsx"));
        if (oldMode) {
            QVERIFY(writeFile(path, OldBytes));
            QCOMPARE(::chmod(QFile::encodeName(path).constData(), mode_t(oldMode)), 0);
        }
        ExcelExport::Sheet sheet;
        sheet.Columns = {{QStringLiteral("A"), QString(), 0}};
        QString error;
        {
            // The mask applies only around Write, so the stat below and later tests run with the
            // process's usual mask.
            const Umask masked{mode_t(mask)};
            error = ExcelExport::Write(path, sheet);
        }
        QCOMPARE(error, QString());
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        // 07777 keeps the permission, setuid, setgid and sticky bits and drops the file-type bits.
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // The file written for the name chosen in the save dialog.
    void workbookPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
        // From the rows: a final .xlsx in any case is kept, a final .xls in any case becomes
        // .xlsx, any other ending gets .xlsx appended, trailing dots and surrounding spaces are
        // dropped, and an empty, blank, folder or dots-only name gives an empty result.
        QTest::newRow("dots in the name") << "/a/b/v1.2" << "/a/b/v1.2.xlsx";
        QTest::newRow("Chinese after a number with a point") << "/a/b/3.5月销售" << "/a/b/3.5月销售.xlsx";
        QTest::newRow("no extension") << "/a/b/物品信息20240305" << "/a/b/物品信息20240305.xlsx";
        QTest::newRow("dot in a folder, none in the name") << "/a/b.c/x" << "/a/b.c/x.xlsx";
        QTest::newRow("workbook extension") << "/a/x.y.xlsx" << "/a/x.y.xlsx";
        QTest::newRow("upper-case workbook extension") << "/a/销售.XLSX" << "/a/销售.XLSX";
        QTest::newRow("mixed-case workbook extension") << "/a/v1.2.Xlsx" << "/a/v1.2.Xlsx";
        QTest::newRow("old workbook extension") << "/a/b/物品信息20240305.XLS" << "/a/b/物品信息20240305.xlsx";
        QTest::newRow("old workbook extension after dots") << "/a/v1.2.xls" << "/a/v1.2.xlsx";
        QTest::newRow("other extension") << "/a/data.csv" << "/a/data.csv.xlsx";
        QTest::newRow("extension-like end") << "/a/report.xlsx2" << "/a/report.xlsx2.xlsx";
        QTest::newRow("hidden name") << "/a/.hidden" << "/a/.hidden.xlsx";
        QTest::newRow("trailing dot") << "/a/v1." << "/a/v1.xlsx";
        QTest::newRow("trailing dots after dots") << "/a/v1.2.." << "/a/v1.2.xlsx";
        QTest::newRow("trailing dot after the extension") << "/a/x.xlsx." << "/a/x.xlsx";
        QTest::newRow("relative path") << "Export/v1.2" << "Export/v1.2.xlsx";
        QTest::newRow("name alone") << "3.5月销售" << "3.5月销售.xlsx";
        QTest::newRow("spaces around") << "  /a/v1.2 " << "/a/v1.2.xlsx";
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blank") << "   " << "";
        QTest::newRow("a folder") << "/a/b/" << "";
        QTest::newRow("dots only") << "/a/.." << "";
    }
    void workbookPath()
    {
        QFETCH(QString, chosen);
        QFETCH(QString, written);
        // None of these paths exist on disk; only the returned text is compared.
        QCOMPARE(ExcelExport::WorkbookPath(chosen), written);
    }
};

// The class is declared in this .cpp and has Q_OBJECT, so the moc output has to be included here
// for the slots to be found and run.
QTEST_MAIN(tst_xlsx_writer)
#include "tst_xlsx_writer.moc"
