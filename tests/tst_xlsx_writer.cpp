// The .xlsx writer read back with the program's own workbook reader: cell types, texts that look
// like formulas, failing targets that keep the old file, the new file's mode and the name written
// for the name chosen.
#include "ExcelExport.h"
#include "ExportFiles.h"

#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

using ExcelExport::Cell;
using namespace ExportFiles;

namespace {
// Sets the process's umask for as long as it lives.
class Umask
{
public:
    explicit Umask(mode_t mask)
        : m_before(::umask(mask))
    {
    }
    ~Umask() { ::umask(m_before); }
    Umask(const Umask &) = delete;
    Umask &operator=(const Umask &) = delete;

private:
    mode_t m_before;
};

} // namespace

class tst_xlsx_writer : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir tmp;

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
    }

    void writerCells()
    {
        ExcelExport::Sheet sheet;
        sheet.Columns = {{QStringLiteral("文本"), QString(), 12}, {QStringLiteral("金额"), QStringLiteral("0.00"), 0},
                         {QStringLiteral("数量"), QStringLiteral("0.##"), 0}, {QStringLiteral("日期"), QStringLiteral("yyyy-mm-dd"), 0},
                         {QStringLiteral("停用"), QString(), 0}};
        const QString longText(40000, QLatin1Char('x'));
        const QList<QList<Cell>> rows = [&] {
            QList<QList<Cell>> r;
            const auto text = [](const QString &t) { Cell c; c.setText(t); return c; };
            const auto number = [](double d) { Cell c; c.setNumber(d); return c; };
            const auto date = [](const QDate &d) { Cell c; c.setDate(d); return c; };
            const auto flag = [](bool b) { Cell c; c.setBool(b); return c; };
            r << QList<Cell>{text(QStringLiteral("=1+2")), number(1234.5), number(2.25), date(QDate(2024, 3, 5)), flag(true)};
            r << QList<Cell>{text(QStringLiteral("+1")), number(-0.1), number(10), date(QDate(1899, 1, 1)), flag(false)};
            r << QList<Cell>{text(QStringLiteral("-5")), number(qQNaN()), Cell(), date(QDate()), Cell()};
            r << QList<Cell>{text(QStringLiteral("@SUM(A1)")), Cell(), Cell(), Cell(), Cell()};
            r << QList<Cell>{text(QStringLiteral("a<b>&\"c\"")), Cell(), Cell(), Cell(), Cell()};
            r << QList<Cell>{text(longText), Cell(), Cell(), Cell(), Cell()};
            r << QList<Cell>{text(QStringLiteral("a\x01" "b\tc_x0041_")), Cell(), Cell(), Cell(), Cell()};
            return r;
        }();
        sheet.RowCount = rows.size();
        sheet.Row = [&rows](int row, QVector<Cell> &cells) {
            for (int c = 0; c < cells.size(); ++c)
                cells[c] = rows[row][c];
        };
        sheet.Footer.resize(5);
        sheet.Footer[0].setText(QStringLiteral("记录数：7"));
        sheet.Footer[1].setNumber(1234.4);
        const QString path = tmp.filePath(QStringLiteral("cells.xlsx"));
        QCOMPARE(ExcelExport::Write(path, sheet), QString());

        const ReadBack got = readBack(path, 9, 5);
        QVERIFY2(got.error.isEmpty(), qPrintable(got.error));
        QCOMPARE(got.texts[0], (QStringList{"文本", "金额", "数量", "日期", "停用"}));
        QCOMPARE(got.texts[1], (QStringList{"=1+2", "1234.5", "2.25", serial(QDate(2024, 3, 5)), "True"}));
        QCOMPARE(got.types[1], (QList<int>{T, N, N, D, B}));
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
        QTest::newRow("too many rows") << "rows" << "行数超过工作表的上限";
        QTest::newRow("name too long") << "toolong" << "文件名过长";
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
        const QStringList before = entries(dir.path());

        ExcelExport::Sheet sheet;
        sheet.Columns = {{QStringLiteral("A"), QString(), 0}};
        sheet.RowCount = kind == QLatin1String("rows") ? ExcelExport::MaxRows : 2;
        sheet.Row = [](int row, QVector<Cell> &cells) { cells[0].setText(QString::number(row)); };
        const QString error = ExcelExport::Write(target, sheet);
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QVERIFY(!error.isEmpty());
        QVERIFY2(error.contains(reason), qPrintable(error));
        QCOMPARE(entries(dir.path()), before); // no temporary file left, nothing replaced
        QVERIFY(oldKept(target, kind));
    }

    // A new workbook is made as the user's umask says; a replaced one keeps the old file's mode.
    void fileMode_data()
    {
        QTest::addColumn<int>("mask");
        QTest::addColumn<int>("oldMode"); // 0: no old file
        QTest::addColumn<int>("mode");
        QTest::newRow("umask 077") << 077 << 0 << 0600;
        QTest::newRow("umask 022") << 022 << 0 << 0644;
        QTest::newRow("umask 027") << 027 << 0 << 0640;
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
            const Umask masked{mode_t(mask)};
            error = ExcelExport::Write(path, sheet);
        }
        QCOMPARE(error, QString());
        struct stat st{};
        QCOMPARE(::stat(QFile::encodeName(path).constData(), &st), 0);
        QCOMPARE(int(st.st_mode & 07777), mode);
    }

    // The file written for the name chosen in the save dialog.
    void workbookPath_data()
    {
        QTest::addColumn<QString>("chosen");
        QTest::addColumn<QString>("written");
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
        QCOMPARE(ExcelExport::WorkbookPath(chosen), written);
    }
};

QTEST_MAIN(tst_xlsx_writer)
#include "tst_xlsx_writer.moc"
