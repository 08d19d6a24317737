// The workbook reader: sheets by position and name, cell texts of each kind, column letters, and
// refusal of files that are not workbooks or carry a document type declaration.
#include "TinyXlsx.h"
#include "Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

class TestWorkbook : public QObject
{
    Q_OBJECT
private:
    QTemporaryDir dir;
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    void columnIndex_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("index");
        QTest::newRow("A") << "A" << 1;
        QTest::newRow("z lower") << "z" << 26;
        QTest::newRow("AA") << "AA" << 27;
        QTest::newRow("AB") << "AB" << 28;
        QTest::newRow("XFD last") << "XFD" << 16384;
        QTest::newRow("XFE past") << "XFE" << 0;
        QTest::newRow("empty") << "" << 0;
        QTest::newRow("digit") << "A1" << 0;
        QTest::newRow("blank inside") << "A B" << 0;
        QTest::newRow("bracket") << "[0]" << 0;
        QTest::newRow("four letters") << "AAAA" << 0;
    }
    void columnIndex()
    {
        QFETCH(QString, letters);
        QFETCH(int, index);
        QCOMPARE(Workbook::columnIndex(letters), index);
    }

    void numberText_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 123.0 << "123";
        QTest::newRow("half") << 12.5 << "12.5";
        QTest::newRow("negative") << -3.25 << "-3.25";
        QTest::newRow("binary noise") << 0.1 + 0.2 << "0.3";
        QTest::newRow("zero") << 0.0 << "0";
    }
    void numberText()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Workbook::numberText(value), text);
    }

    void readsXlsx()
    {
        QVERIFY(dir.isValid());
        const QString f = path(QStringLiteral("a.xlsx"));
        QVERIFY(TinyXlsx::write(f,
                                {{QStringLiteral("首页"), {{QStringLiteral("x")}}},
                                 {QStringLiteral("物品"),
                                  {{QStringLiteral("编码"), QStringLiteral("名称"), QStringLiteral("售价")},
                                   {QStringLiteral("P01"), QStringLiteral("=s:0"), QStringLiteral("=n:12.5")},
                                   {QStringLiteral("=n:123"), QString(), QStringLiteral("=b:1"), QStringLiteral("a<&>b")}}}},
                                {QStringLiteral("螺丝")}));
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(f, &error), qPrintable(error));
        QCOMPARE(wb.sheetNames(), (QStringList{QStringLiteral("首页"), QStringLiteral("物品")}));
        QVERIFY2(wb.selectSheet(1, &error), qPrintable(error));
        QCOMPARE(wb.cell(1, 1), QStringLiteral("x"));
        QVERIFY2(wb.selectSheet(QStringLiteral("物品"), &error), qPrintable(error));
        QString t;
        QVERIFY(wb.cell(2, QStringLiteral("B"), &t, &error));
        QCOMPARE(t, QStringLiteral("螺丝"));
        QVERIFY(wb.cell(2, QStringLiteral("c"), &t, &error));
        QCOMPARE(t, QStringLiteral("12.5"));
        QCOMPARE(wb.cell(3, 1), QStringLiteral("123"));
        QCOMPARE(wb.cell(3, 2), QString());
        QCOMPARE(wb.cell(3, 3), QStringLiteral("True"));
        QCOMPARE(wb.cell(3, 4), QStringLiteral("a<&>b"));
        QCOMPARE(wb.cell(99, 1), QString());
        QVERIFY(!wb.cell(2, QStringLiteral("[0]"), &t, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!wb.selectSheet(3, &error));
        QVERIFY(!wb.selectSheet(0, &error));
        QVERIFY(!wb.selectSheet(QStringLiteral("无此表"), &error));
    }

    // Cell types: dates by built-in and own number formats, formulas whatever their result,
    // texts, booleans, and escaped characters in texts.
    void cellTypes()
    {
        const QString f = path(QStringLiteral("types.xlsx"));
        const QByteArray ns = "xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"";
        const QByteArray styles = "<?xml version=\"1.0\"?><styleSheet " + ns + "><numFmts count=\"2\">"
                                  "<numFmt numFmtId=\"164\" formatCode=\"yyyy\\-mm\\-dd\"/>"
                                  "<numFmt numFmtId=\"165\" formatCode=\"&quot;d&quot;0.00\"/></numFmts>"
                                  "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                                  "<xf numFmtId=\"165\"/><xf numFmtId=\"2\"/></cellXfs></styleSheet>";
        const QByteArray sheet = "<?xml version=\"1.0\"?><worksheet " + ns + "><sheetData><row r=\"1\">"
                                 "<c r=\"A1\"><v>45356</v></c>"
                                 "<c r=\"B1\" s=\"1\"><v>45356</v></c>"
                                 "<c r=\"C1\" s=\"2\"><v>45356</v></c>"
                                 "<c r=\"D1\" s=\"3\"><v>1.5</v></c>"
                                 "<c r=\"E1\" s=\"4\"><v>2</v></c>"
                                 "<c r=\"F1\"><f>1+2</f><v>3</v></c>"
                                 "<c r=\"G1\" t=\"str\"><f>\"=\"&amp;\"x\"</f><v>=x</v></c>"
                                 "<c r=\"H1\" t=\"inlineStr\"><is><t>=1+2_x000D__x005F_x0041_</t></is></c>"
                                 "<c r=\"I1\" t=\"b\"><v>0</v></c>"
                                 "</row></sheetData></worksheet>";
        QVERIFY(TinyXlsx::writeZip(
            f, {{QStringLiteral("xl/workbook.xml"),
                 "<?xml version=\"1.0\"?><workbook " + ns + " xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\">"
                 "<sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
                {QStringLiteral("xl/_rels/workbook.xml.rels"),
                 "<?xml version=\"1.0\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                 "<Relationship Id=\"rId1\" Type=\"x\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                {QStringLiteral("xl/styles.xml"), styles},
                {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(f, &error), qPrintable(error));
        QVERIFY2(wb.selectSheet(1, &error), qPrintable(error));
        const QList<Workbook::CellType> expected{Workbook::Number, Workbook::Date, Workbook::Date, Workbook::Number,
                                                 Workbook::Number, Workbook::Formula, Workbook::Formula,
                                                 Workbook::Text, Workbook::Boolean, Workbook::Empty};
        for (int c = 0; c < expected.size(); ++c)
            QVERIFY2(wb.cellType(1, c + 1) == expected[c], qPrintable(QString::number(c + 1)));
        QCOMPARE(wb.cell(1, 2), QStringLiteral("45356")); // a date reads as its day number
        QCOMPARE(wb.cell(1, 8), QStringLiteral("=1+2\r_x0041_"));
    }

    void refusesBadFiles()
    {
        Workbook wb;
        QString error;
        QVERIFY(!wb.open(path(QStringLiteral("missing.xlsx")), &error));
        QVERIFY(!error.isEmpty());

        const QString text = path(QStringLiteral("plain.xls"));
        QFile t(text);
        QVERIFY(t.open(QIODevice::WriteOnly));
        t.write("code,name\n1,2\n");
        t.close();
        error.clear();
        QVERIFY(!wb.open(text, &error));
        QVERIFY(!error.isEmpty());

        // A compound file header without a workbook inside.
        const QString fakeXls = path(QStringLiteral("fake.xls"));
        QFile x(fakeXls);
        QVERIFY(x.open(QIODevice::WriteOnly));
        x.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
        x.close();
        error.clear();
        QVERIFY(!wb.open(fakeXls, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!wb.isOpen());

        // Entities declared in a DTD are refused before anything expands.
        const QString dtd = path(QStringLiteral("dtd.xlsx"));
        const QByteArray sheet = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\">]>"
                                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&a;</t></is></c>"
                                 "</row></sheetData></worksheet>";
        QVERIFY(TinyXlsx::writeZip(dtd, {{QStringLiteral("xl/workbook.xml"),
                                          "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>"},
                                         {QStringLiteral("xl/_rels/workbook.xml.rels"),
                                          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                                         {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
        QVERIFY2(wb.open(dtd, &error), qPrintable(error));
        error.clear();
        QVERIFY(!wb.selectSheet(1, &error));
        QVERIFY(error.contains(QStringLiteral("文档类型声明")));

        // A zip that is not a workbook.
        const QString zip = path(QStringLiteral("other.xlsx"));
        QVERIFY(TinyXlsx::writeZip(zip, {{QStringLiteral("readme.txt"), "hello"}}));
        QVERIFY(!wb.open(zip, &error));
    }
};

QTEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
