// The workbook reader: sheets by position and name, cell texts of each kind, column letters, and
// refusal of files that are not workbooks, carry a document type declaration or are hostile by
// their size.
#include "TinyXlsx.h"
#include "Workbook.h"

#include <QTemporaryDir>
#include <QtTest>

class TestWorkbook : public QObject
{
    Q_OBJECT
private:
    // Every file the tests write lives here, and QTemporaryDir deletes the directory with its
    // contents when the test object is destroyed. File names are reused from one data row to the
    // next, which is why some tests remove or truncate a file before writing it.
    QTemporaryDir dir;
    // Joins a bare file name onto the temporary directory. Nothing here checks that the directory
    // was created; only readsXlsx verifies that.
    QString path(const QString &name) const { return dir.filePath(name); }

private slots:
    // Column letters count as base-26 digits with A as 1 and no zero. AA is 1×26+1 = 27, and XFD
    // is 24×676+6×26+4 = 16384, the last column. Lower case counts as upper. An empty string, a
    // digit, a blank, a bracket or a fourth letter maps to 0.
    void columnIndex_data()
    {
        QTest::addColumn<QString>("letters");
        QTest::addColumn<int>("index");
        QTest::newRow("A") << "A" << 1;
        QTest::newRow("z lower") << "z" << 26;
        QTest::newRow("AA") << "AA" << 27;
        QTest::newRow("AB") << "AB" << 28;
        QTest::newRow("XFD last") << "XFD" << 16384;
        // One past XFD is 16385, which is out of range, so it reads 0 rather than a column.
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

    // Numbers are written without a trailing ".0" and with few enough digits that binary noise
    // drops out. As a double, 0.1 + 0.2 is 0.30000000000000004, yet it reads "0.3".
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

    // A date cell's text from its day number, in both date systems.
    void dateText_data()
    {
        // A serial is a day count whose fraction is the time of day: .5 is noon, and .354166666701
        // rounds to 08:30:00 at the second. A fraction that rounds up to a whole day rolls into
        // the next date and drops the time. A serial below 1 gives a time alone.
        QTest::addColumn<double>("serial");
        QTest::addColumn<bool>("date1904");
        QTest::addColumn<QString>("text");
        QTest::newRow("a day") << 45356.0 << false << "2024-03-05";
        QTest::newRow("with a time") << 45356.5 << false << "2024-03-05 12:00:00";
        QTest::newRow("time rounded to the second") << 45356.354166666701 << false << "2024-03-05 08:30:00";
        QTest::newRow("a hair before midnight") << 45356.9999999 << false << "2024-03-06";
        QTest::newRow("time of day alone") << 0.25 << false << "06:00:00";
        QTest::newRow("first day") << 1.0 << false << "1900-01-01";
        QTest::newRow("the day before the leap day that never was") << 59.0 << false << "1900-02-28";
        // The 1900 system counts a 29 February 1900, so serial 60 reads as that date and 61 as 1
        // March.
        QTest::newRow("the leap day the sheet counts") << 60.0 << false << "1900-02-29";
        QTest::newRow("after it") << 61.0 << false << "1900-03-01";
        QTest::newRow("last day") << 2958465.0 << false << "9999-12-31";
        // Serials past 9999-12-31, and negative ones, are not dates and read as the plain number.
        QTest::newRow("past the last day") << 2958466.0 << false << "2958466";
        QTest::newRow("negative") << -1.0 << false << "-1";
        // The 1904 system counts from 1904-01-01 as day 0, so the same date is 1462 lower: 45356 −
        // 1462 = 43894.
        QTest::newRow("1904 system") << 43894.0 << true << "2024-03-05";
        QTest::newRow("1904 system day 0") << 0.0 << true << "1904-01-01";
    }
    void dateText()
    {
        QFETCH(double, serial);
        QFETCH(bool, date1904);
        QFETCH(QString, text);
        QCOMPARE(Workbook::dateText(serial, date1904), text);
    }

    // Workbooks small on disk that would take much memory or time: each is refused while it is
    // read, before it takes them. (How much memory and time the refusal takes is measured by hand.)
    void refusesHostile_data()
    {
        // kind picks which part is made huge. reason is a piece the error must contain, so each
        // row also checks which limit refused the file.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::newRow("one shared text of 120 MB") << "hugeShared" << "太大";
        QTest::newRow("one shared text past a cell's limit") << "longShared" << "超过32767个字符";
        QTest::newRow("an inline text past a cell's limit") << "longInline" << "超过32767个字符";
        QTest::newRow("1.9M shared texts") << "manyShared" << "文本超过1000000条";
        QTest::newRow("a sheet unpacking past the cap") << "bomb" << "太大";
        QTest::newRow("2.1M cells") << "manyCells" << "单元格超过2000000个";
        QTest::newRow("one endless tag") << "endlessTag" << "过长";
        QTest::newRow("a workbook list of endless elements") << "endlessList" << "workbook.xml太大";
        QTest::newRow("styles of endless elements") << "endlessStyles" << "styles.xml太大";
    }
    void refusesHostile()
    {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        // Each Repeated entry lists a part name, its head, a unit, a repeat count and a tail. The
        // unit, repeated that many times, sits between the head and the tail.
        const QString f = path(kind + QStringLiteral(".xlsx"));
        const QByteArray sheetHead = "<?xml version=\"1.0\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData><row r=\"1\">";
        const QByteArray sheetTail = "</row></sheetData></worksheet>";
        const QByteArray sstHead = "<?xml version=\"1.0\"?><sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">";
        // In oneCell, A1 points at shared text 0, so the sheet cannot be read without the
        // shared-text part.
        const QByteArray oneCell = sheetHead + "<c r=\"A1\" t=\"s\"><v>0</v></c>" + sheetTail;
        TinyXlsx::Parts parts = TinyXlsx::frame();
        QList<TinyXlsx::Repeated> large;
        const QString sst = QStringLiteral("xl/sharedStrings.xml"), sheet = QStringLiteral("xl/worksheets/sheet1.xml");
        if (kind == QLatin1String("hugeShared")) {
            parts.append({sheet, oneCell});
            // 120LL << 20 is 125829120 copies of one byte: a single shared text of 120 MiB, far
            // past what a cell holds, made of one repeated letter.
            large.append({sst, sstHead + "<si><t>", "a", 120LL << 20, "</t></si></sst>"});
        } else if (kind == QLatin1String("longShared")) {
            parts.append({sheet, oneCell});
            // The unit is a three-byte character, repeated MaxTextLength + 1 times: one past the
            // longest text that longestText reads whole.
            large.append({sst, sstHead + "<si><t>", "\xe5\xad\x97", Workbook::MaxTextLength + 1, "</t></si></sst>"});
        } else if (kind == QLatin1String("longInline")) {
            large.append({sheet, sheetHead + "<c r=\"A1\" t=\"inlineStr\"><is><t>", "a", Workbook::MaxTextLength + 1,
                          "</t></is></c>" + sheetTail});
        } else if (kind == QLatin1String("manyShared")) {
            parts.append({sheet, oneCell});
            // 1.9 million entries of one letter each. Every text is short; only their number
            // passes the limit the reason names.
            large.append({sst, sstHead, "<si><t>x</t></si>", 1900000, "</sst>"});
        } else if (kind == QLatin1String("bomb")) {
            // Seven million empty cells, all named A1. The unpacked-size cap must refuse the sheet
            // before the cell limit does, since the reason expected is "太大", not the cell count.
            large.append({sheet, sheetHead, "<c r=\"A1\"/>", 7000000, sheetTail});
        } else if (kind == QLatin1String("manyCells")) {
            // 2.1 million cells that hold values pass the two-million-cell limit named in the
            // reason.
            large.append({sheet, sheetHead, "<c r=\"A1\"><v>1</v></c>", 2100000, sheetTail});
        } else if (kind == QLatin1String("endlessList")) {
            // Only the frame's second part is kept beside the sheet, so the one xl/workbook.xml is
            // the large one below. Its sheet list runs on with sixteen million empty elements.
            parts = {TinyXlsx::frame().at(1), {sheet, oneCell}};
            large.append({QStringLiteral("xl/workbook.xml"), "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\"/>", "<x/>",
                          16000000, "</sheets></workbook>"});
        } else if (kind == QLatin1String("endlessStyles")) {
            parts.append({sheet, oneCell});
            large.append({QStringLiteral("xl/styles.xml"), "<styleSheet><fonts>", "<font/>", 16000000, "</fonts></styleSheet>"});
        } else if (kind == QLatin1String("endlessTag")) {
            // 8 << 20 is 8388608 bytes inside a single attribute value, so one tag runs on far
            // past any usual length.
            large.append({sheet, sheetHead + "<c r=\"A1\" x=\"", "a", 8 << 20, "\"/>" + sheetTail});
        }
        QVERIFY(TinyXlsx::writeZip(f, parts, large));
        // The zipped file stays under MaxFileBytes. The refusal therefore cannot come from the
        // size of the file itself, only from what its parts unpack to.
        QVERIFY(QFileInfo(f).size() < Workbook::MaxFileBytes);
        Workbook wb;
        QString error;
        // The && stops at the first failure. The limit may be hit in open or only in selectSheet,
        // and either one leaves its reason in error.
        const bool ok = wb.open(f, &error) && wb.selectSheet(1, &error);
        QVERIFY(!ok);
        QVERIFY2(error.contains(reason), qPrintable(error));
    }

    // What the sheet and shared-text parts may hold as a spreadsheet program writes them: each row
    // a sheet's cells (inside <sheetData>) and shared texts (inside <sst>), and the cells' texts.
    void readsSheetXml_data()
    {
        // Each row gives the body of <sheetData> and the body of <sst>. An empty shared value
        // means no shared-text part is written at all.
        QTest::addColumn<QByteArray>("cells");
        QTest::addColumn<QByteArray>("shared");
        QTest::addColumn<QStringList>("expected"); // "B3=text"; "B3=" for a cell that reads empty
        QTest::newRow("predefined entities")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>a&amp;b&lt;c&gt;d&quot;e&apos;f</t></is></c>"
                          "<c r=\"B1\" t=\"s\"><v>0</v></c></row>")
            << QByteArray("<si><t>O&apos;Brien &amp; &lt;Co&gt;</t></si>")
            << QStringList{"A1=a&b<c>d\"e'f", "B1=O'Brien & <Co>"};
        QTest::newRow("character references")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&#20013;&#x6587;&#x1F600;&#65;&#x9;</t></is></c></row>")
            << QByteArray() << QStringList{QStringLiteral("A1=中文😀A\t")};
        QTest::newRow("rich runs and phonetic hints")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c>"
                          "<c r=\"B1\" t=\"inlineStr\"><is><r><t>甲</t></r><r><rPr><b/></rPr><t>乙</t></r></is></c></row>")
            << QByteArray("<si><r><rPr><b/><sz val=\"11\"/></rPr><t>螺</t></r><r><t>丝</t></r>"
                          "<rPh sb=\"0\" eb=\"1\"><t>luo</t></rPh><phoneticPr fontId=\"1\"/></si>")
            << QStringList{QStringLiteral("A1=螺丝"), QStringLiteral("B1=甲乙")};
        QTest::newRow("blanks kept, line ends as one")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">  a b  </t></is></c>"
                          "<c r=\"B1\" t=\"inlineStr\"><is><t>a\r\nb\rc\nd</t></is></c></row>")
            << QByteArray() << QStringList{"A1=  a b  ", "B1=a\nb\nc\nd"};
        // A cell without r takes the column after the previous cell in its row, and a row without
        // r takes the number after the previous row. So C3 follows B3, the bare row after row 3 is
        // row 4, and E7 follows D7. A3 is never written and reads empty.
        QTest::newRow("cells and rows without their reference")
            << QByteArray("<row r=\"3\"><c r=\"B3\"><v>1</v></c><c><v>2</v></c></row><row><c><v>3</v></c></row>"
                          "<row r=\"7\" spans=\"1:2\"><c><v>4</v></c><c r=\"D7\"><v>5</v></c><c><v>6</v></c></row>")
            << QByteArray() << QStringList{"B3=1", "C3=2", "A4=3", "A7=4", "D7=5", "E7=6", "A3="};
        QTest::newRow("empty values")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"s\"><v/></c><c r=\"B1\"><v></v></c><c r=\"C1\" t=\"b\"><v/></c>"
                          "<c r=\"D1\" t=\"str\"><f>\"\"</f><v></v></c><c r=\"E1\" s=\"0\"/><c r=\"F1\" t=\"inlineStr\"><is><t/></is></c>"
                          "<c r=\"G1\" t=\"s\"><v>0</v></c><c r=\"H1\"><v>7</v></c></row>")
            << QByteArray("<si><t/></si>")
            << QStringList{"A1=", "B1=", "C1=", "D1=", "E1=", "F1=", "G1=", "H1=7"};
        // Numbers read as their value, not their stored text: 007 is 7, 1.50 is 1.5, 1E3 is 1000
        // and -0 is 0. Past fifteen significant digits the text turns to exponent form.
        QTest::newRow("numbers as the sheet shows them")
            << QByteArray("<row r=\"1\"><c r=\"A1\"><v>0</v></c><c r=\"B1\"><v>-12</v></c><c r=\"C1\"><v>007</v></c>"
                          "<c r=\"D1\"><v>1.50</v></c><c r=\"E1\"><v>1E3</v></c><c r=\"F1\"><v>-0</v></c>"
                          "<c r=\"G1\"><v>123456789012345678</v></c></row>")
            << QByteArray()
            << QStringList{"A1=0", "B1=-12", "C1=7", "D1=1.5", "E1=1000", "F1=0", "G1=1.23456789012346e+17"};
        QTest::newRow("errors and formula results")
            << QByteArray("<row r=\"1\"><c r=\"A1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c><c r=\"B1\" t=\"e\"><v>#N/A</v></c>"
                          "<c r=\"C1\" t=\"b\"><f>1=1</f><v>1</v></c><c r=\"D1\" t=\"str\"><f>\"a\"&amp;\"b\"</f><v>ab</v></c></row>")
            << QByteArray() << QStringList{"A1=#DIV/0!", "B1=#N/A", "C1=True", "D1=ab"};
        // A cell written only inside a comment is not read, so Z9 reads empty. Text inside a CDATA
        // section keeps &amp; as written, and the comment inside <t> adds nothing.
        QTest::newRow("character data sections, comments, instructions")
            << QByteArray("<!-- a <c r=\"Z9\"> in a comment --><?x y?><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is>"
                          "<t>x<![CDATA[<a&amp;b>]]>y<!-- z --></t></is></c></row>")
            << QByteArray() << QStringList{"A1=x<a&amp;b>y", "Z9="};
        // Elements with a prefix read like the same names without one. Attributes may use single
        // quotes and blanks around '='.
        QTest::newRow("prefixed names, single quotes, blanks in tags")
            << QByteArray("<x:row xmlns:x=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" r='2' >"
                          "<x:c r = 'A2' t='inlineStr' ><x:is><x:t >p&gt;q</x:t ></x:is></x:c >"
                          "<x:c r=\"B2\" t=\"s\"><x:v>0</x:v></x:c></x:row>")
            << QByteArray("<si><t>\"s\"</t></si>") << QStringList{"A2=p>q", "B2=\"s\""};
    }
    void readsSheetXml()
    {
        QFETCH(QByteArray, cells);
        QFETCH(QByteArray, shared);
        QFETCH(QStringList, expected);
        const QString f = path(QStringLiteral("xml.xlsx"));
        QFile::remove(f);
        TinyXlsx::Parts parts = TinyXlsx::frame();
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\r\n"
                      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                          + cells + "</sheetData></worksheet>"});
        // Without shared texts the part is left out entirely, which is fine for rows with no t="s"
        // cell.
        if (!shared.isEmpty())
            parts.append({QStringLiteral("xl/sharedStrings.xml"),
                          "<?xml version=\"1.0\"?>\n<sst xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\">"
                              + shared + "</sst>"});
        QVERIFY(TinyXlsx::writeZip(f, parts));
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(f, &error) && wb.selectSheet(1, &error), qPrintable(error));
        // Each expected entry is split at its first '='. The first letter is the column and the
        // digits after it are the row, so "B3=1" asks for row 3, column B. Only one-letter columns
        // fit this split.
        for (const QString &e : expected) {
            const qsizetype eq = e.indexOf(QLatin1Char('='));
            const QString ref = e.left(eq);
            QString text;
            // The overload taking letters writes the cell's text through the pointer and returns
            // false when it cannot read the column.
            QVERIFY(wb.cell(ref.mid(1).toInt(), ref.left(1), &text, &error));
            QCOMPARE(text, e.mid(eq + 1));
        }
    }

    // A text whose entities and line ends fall across the pieces the part is read in reads whole.
    void readsAcrossPieces()
    {
        // The padding sits inside an XML comment, opened at the end of head and closed at the
        // start of cell. Its length moves where the text falls without changing what the sheet
        // holds.
        const QByteArray head = "<?xml version=\"1.0\"?><worksheet><sheetData><!--";
        const QByteArray cell = "--><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>";
        const QByteArray text = "&#x4E2D;\r\n&amp;";
        // text is 15 bytes: a character reference, a CR LF pair and an entity. k runs from 0 to
        // 15, so the 256 KiB boundary falls before, inside and after each of them, including
        // between the CR and the LF.
        for (int k = 0; k <= text.size(); ++k) {
            const QString f = path(QStringLiteral("pieces%1.xlsx").arg(k));
            TinyXlsx::Parts parts = TinyXlsx::frame();
            // The first piece is 256 KiB: the text starts k bytes before its end.
            const QByteArray pad(256 * 1024 - k - head.size() - cell.size(), 'p');
            parts.append({QStringLiteral("xl/worksheets/sheet1.xml"),
                          head + pad + cell + text + "</t></is></c></row></sheetData></worksheet>"});
            QVERIFY(TinyXlsx::writeZip(f, parts));
            Workbook wb;
            QString error;
            QVERIFY2(wb.open(f, &error) && wb.selectSheet(1, &error), qPrintable(error));
            // Whatever the split, the reference reads as one character, CR LF as one line end and
            // &amp; as &.
            QCOMPARE(wb.cell(1, 1), QStringLiteral("中\n&"));
        }
    }

    // A sheet that is not well-formed XML is refused with the reason, whatever it holds before.
    void refusesMalformedXml_data()
    {
        // Most rows expect the general format error. Sheets cut off expect "不完整", and bad cell or
        // text references expect their own reasons.
        QTest::addColumn<QByteArray>("sheet");
        QTest::addColumn<QString>("reason");
        const QByteArray head = "<worksheet><sheetData><row r=\"1\">";
        const QByteArray tail = "</row></sheetData></worksheet>";
        QTest::newRow("tags crossed") << head + "<c r=\"A1\"><v>1</c></v>" + tail << "格式错误";
        QTest::newRow("an entity not declared") << head + "<c r=\"A1\" t=\"inlineStr\"><is><t>&nbsp;</t></is></c>" + tail << "格式错误";
        QTest::newRow("a character XML cannot hold") << head + "<c r=\"A1\" t=\"inlineStr\"><is><t>&#0;</t></is></c>" + tail << "格式错误";
        // XML allows only a lower-case x in a hexadecimal reference, so &#X41; is malformed.
        QTest::newRow("a reference in upper case") << head + "<c r=\"A1\" t=\"inlineStr\"><is><t>&#X41;</t></is></c>" + tail << "格式错误";
        QTest::newRow("a reference past the last character") << head + "<c r=\"A1\" t=\"inlineStr\"><is><t>&#x110000;</t></is></c>" + tail << "格式错误";
        QTest::newRow("an ampersand alone") << head + "<c r=\"A1\" t=\"inlineStr\"><is><t>a & b</t></is></c>" + tail << "格式错误";
        QTest::newRow("an attribute without quotes") << head + "<c r=A1><v>1</v></c>" + tail << "格式错误";
        QTest::newRow("an attribute without a value") << head + "<c r><v>1</v></c>" + tail << "格式错误";
        QTest::newRow("a tag without a name") << head + "< r=\"A1\"/>" + tail << "格式错误";
        // A second root after the first one closes is malformed, even though the first worksheet
        // is complete.
        QTest::newRow("a second root") << head + tail + "<worksheet/>" << "格式错误";
        QTest::newRow("cut short") << head + "<c r=\"A1\"><v>1</v></c>" << "不完整";
        QTest::newRow("cut inside a tag") << head + "<c r=\"A1" << "不完整";
        QTest::newRow("cut inside a character data section") << head + "<c><v><![CDATA[1" << "不完整";
        QTest::newRow("a bad cell reference") << head + "<c r=\"1A\"><v>1</v></c>" + tail << "无效的单元格引用";
        QTest::newRow("a cell past the last column") << head + "<c r=\"XFE1\"><v>1</v></c>" + tail << "无效的单元格引用";
        QTest::newRow("a row past the last") << "<worksheet><sheetData><row r=\"1048577\"><c><v>1</v></c>" + tail << "无效的单元格引用";
        QTest::newRow("a shared text that is not there") << head + "<c r=\"A1\" t=\"s\"><v>0</v></c>" + tail << "无效的文本引用";
        // Three hundred nested elements that never close must give the format error, not the
        // cut-short one.
        QTest::newRow("nested past all reason") << QByteArray("<a>").repeated(300) << "格式错误";
        QTest::newRow("a document type") << "<!DOCTYPE worksheet>" + head + tail << "文档类型声明";
    }
    void refusesMalformedXml()
    {
        QFETCH(QByteArray, sheet);
        QFETCH(QString, reason);
        const QString f = path(QStringLiteral("malformed.xlsx"));
        QFile::remove(f);
        TinyXlsx::Parts parts = TinyXlsx::frame();
        parts.append({QStringLiteral("xl/worksheets/sheet1.xml"), sheet});
        QVERIFY(TinyXlsx::writeZip(f, parts));
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(f, &error), qPrintable(error));
        QVERIFY(!wb.selectSheet(1, &error));
        QVERIFY2(error.contains(reason), qPrintable(error));
        // After selectSheet refuses a sheet, cell(1, 1) reads empty.
        QCOMPARE(wb.cell(1, 1), QString());
    }

    // The same sheet saved by a spreadsheet program as .xlsx and as .xls (data/cells.fods converted
    // by LibreOffice to data/cells.xlsx, that converted to data/cells.xls) reads the same, cell by
    // cell: texts, whole and decimal numbers, booleans, dates with and without a time of day.
    void sameInBothFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow(".xlsx") << "cells.xlsx";
        QTest::newRow(".xls") << "cells.xls";
    }
    void sameInBothFormats()
    {
        QFETCH(QString, file);
        // Row 1 holds the headers, and rows 2 and 3 the values both formats must give. An empty
        // cell reads "". "00123" keeps its zeros, while whole and decimal numbers lose trailing
        // zeros.
        const QList<QStringList> expected{
            {"文本", "整数", "小数", "两位小数", "真", "假", "日期", "日期时间", "数字文本", "空", "负数"},
            {"螺丝 M3", "123", "12.5", "3", "True", "False", "2026-03-15", "2024-03-05 08:30:00", "00123", "", "-3.25"},
            {"O'Brien & <Co>", "0", "0.1", "1234.5", "False", "True", "1999-12-31", "2024-03-05", "1", "", "1000000"}};
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(QStringLiteral(NVKD_TEST_DATA "/") + file, &error), qPrintable(error));
        QCOMPARE(wb.sheetNames(), QStringList{QStringLiteral("物品")});
        QVERIFY2(wb.selectSheet(1, &error), qPrintable(error));
        for (int r = 0; r < expected.size(); ++r) {
            for (int c = 0; c < expected[r].size(); ++c) {
                QCOMPARE(wb.cell(r + 1, c + 1), expected[r][c]);
            }
            // One column past the last expected cell reads empty in each row, so neither reader
            // adds trailing cells.
            QCOMPARE(wb.cell(r + 1, expected[r].size() + 1), QString());
        }
    }

    // Formulas read as their last results, the same from both formats (data/formulas.fods converted
    // by LibreOffice to each): numbers, texts (one longer than a .xls record), errors, booleans,
    // dates, an empty text.
    void formulasInBothFormats_data()
    {
        QTest::addColumn<QString>("file");
        QTest::newRow(".xlsx") << "formulas.xlsx";
        QTest::newRow(".xls") << "formulas.xls";
    }
    void formulasInBothFormats()
    {
        QFETCH(QString, file);
        // These are the expected texts of row 2 from column 1 on. The last is 9000 copies of one
        // character plus a final one, 9001 characters in all.
        const QStringList expected{"3", "螺丝 M3", "#DIV/0!", "#N/A", "True", "False", "2024-03-05", "0.3", "",
                                   QString(9000, QChar(0x5B57)) + QStringLiteral("尾")};
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(QStringLiteral(NVKD_TEST_DATA "/") + file, &error), qPrintable(error));
        QVERIFY2(wb.selectSheet(QStringLiteral("公式"), &error), qPrintable(error));
        QCOMPARE(wb.cell(1, 1), QStringLiteral("和"));
        for (int c = 0; c < expected.size(); ++c) {
            QCOMPARE(wb.cell(2, c + 1), expected[c]);
            // A formula whose result is the empty text types as Empty. Every other formula types
            // as Formula, whatever its result.
            QCOMPARE(wb.cellType(2, c + 1), expected[c].isEmpty() ? Workbook::Empty : Workbook::Formula);
        }
    }

    // A boolean or error stored as its own record (as Excel writes them), made from the fixture by
    // turning F2's formula record into one of the same length: the record and a record of no meaning.
    void readsXlsBoolErr_data()
    {
        QTest::addColumn<QByteArray>("value"); // the record's value and kind bytes
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("type");
        QTest::newRow("true") << QByteArray::fromHex("0100") << "True" << int(Workbook::Boolean);
        QTest::newRow("false") << QByteArray::fromHex("0000") << "False" << int(Workbook::Boolean);
        QTest::newRow("#DIV/0!") << QByteArray::fromHex("0701") << "#DIV/0!" << int(Workbook::Text);
        QTest::newRow("#N/A") << QByteArray::fromHex("2a01") << "#N/A" << int(Workbook::Text);
    }
    void readsXlsBoolErr()
    {
        QFETCH(QByteArray, value);
        QFETCH(QString, text);
        QFETCH(int, type);
        QFile in(QStringLiteral(NVKD_TEST_DATA "/formulas.xls"));
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray bytes = in.readAll();
        // FORMULA, 29 bytes, row 1, column 5.
        const qsizetype at = bytes.indexOf(QByteArray::fromHex("06001d0001000500"));
        QVERIFY(at > 0);
        // The new record's 12 bytes and the filler's 21 together fill exactly the 33 bytes the
        // formula record took: its 4-byte head plus 29. Nothing after it in the stream moves.
        const QByteArray boolErr = QByteArray::fromHex("0502080001000500") + QByteArray::fromHex("1600") + value;
        // The filler's length field matches its 17 zero bytes, so a reader that skips records it
        // does not know steps straight to the next one.
        const QByteArray filler = QByteArray::fromHex("ef001100") + QByteArray(17, '\0');
        bytes.replace(at, 33, boolErr + filler);
        const QString f = path(QStringLiteral("boolerr.xls"));
        QFile out(f);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
        out.close();
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(f, &error) && wb.selectSheet(1, &error), qPrintable(error));
        // Errors type as Text and booleans as Boolean. E2, the formula just before the replaced
        // record, must still read True.
        QCOMPARE(wb.cell(2, 6), text);
        QCOMPARE(int(wb.cellType(2, 6)), type);
        QCOMPARE(wb.cell(2, 5), QStringLiteral("True"));
    }

    // Damaged .xls files, cut short or with bytes changed in their tables and records, are refused
    // or read, never read past their ends (the sanitizers watch).
    void damagedXls_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("cut");  // bytes kept, -1 all
        QTest::addColumn<int>("at");   // where bytes change, -1 nowhere
        QTest::addColumn<QByteArray>("bytes");
        // For each fixture this adds nine cuts, twelve header changes, and 57 offsets from 512 to
        // 5944 in steps of 97 with two patterns each: 135 rows per file.
        for (const char *file : {"cells.xls", "formulas.xls"}) {
            for (int cut : {0, 8, 511, 512, 1024, 1536, 2048, 4096, 6000})
                QTest::addRow("%s cut to %d", file, cut) << file << cut << -1 << QByteArray();
            const QByteArray ff = QByteArray::fromHex("ffffffff");
            const QByteArray big = QByteArray::fromHex("00ffff7f");
            const QByteArray zero = QByteArray(4, '\0');
            const QList<QPair<int, QByteArray>> changes{
                {30, QByteArray::fromHex("0c00")},  // sector size of another version
                {44, ff}, {44, zero}, {48, ff}, {48, big}, {56, ff}, {56, zero}, {60, ff}, {68, zero}, {72, ff}, {76, ff}, {76, big}};
            for (const auto &c : changes)
                QTest::addRow("%s header at %d", file, c.first) << file << -1 << c.first << c.second;
            // Sector tables, directory entries, records: words of all ones and of large numbers
            // written over each part of the file in turn.
            for (int at = 512; at < 6000; at += 97) {
                QTest::addRow("%s ones at %d", file, at) << file << -1 << at << ff;
                QTest::addRow("%s large at %d", file, at) << file << -1 << at << big;
            }
        }
    }
    void damagedXls()
    {
        QFETCH(QString, file);
        QFETCH(int, cut);
        QFETCH(int, at);
        QFETCH(QByteArray, bytes);
        QFile in(QStringLiteral(NVKD_TEST_DATA "/") + file);
        QVERIFY(in.open(QIODevice::ReadOnly));
        QByteArray data = in.readAll();
        // A cut of 0 leaves an empty file. The changes rows use -1 here and keep every byte.
        if (cut >= 0)
            data.truncate(cut);
        // A change that would run past the end of the data is not made. With cut and at both -1,
        // the file is copied as it is.
        if (at >= 0 && at + bytes.size() <= data.size())
            data.replace(at, bytes.size(), bytes);
        const QString f = path(QStringLiteral("damaged.xls"));
        QFile out(f);
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(data);
        out.close();
        Workbook wb;
        QString error;
        // Either open fails with a reason, or each sheet it lists is selected in turn, and any
        // sheet that fails must give a reason too.
        if (wb.open(f, &error)) {
            for (int s = 1; s <= wb.sheetNames().size(); ++s) {
                error.clear();
                if (!wb.selectSheet(s, &error))
                    QVERIFY(!error.isEmpty());
                // The result is ignored. The cell is read only so that a read outside the buffer
                // would show under the sanitizers.
                wb.cell(2, 1);
            }
        } else {
            QVERIFY(!error.isEmpty());
        }
    }

    // The longest text a cell can hold is read whole.
    void longestText()
    {
        const QString f = path(QStringLiteral("longest.xlsx"));
        // MaxTextLength copies of one character. A1 gets it through the shared-text list and B1 as
        // the cell's own text, so both paths are checked at the limit.
        const QString text(Workbook::MaxTextLength, QChar(0x5B57));
        QVERIFY(TinyXlsx::write(f, {{QStringLiteral("S"), {{QStringLiteral("=s:0"), text}}}}, {text}));
        Workbook wb;
        QString error;
        QVERIFY2(wb.open(f, &error) && wb.selectSheet(1, &error), qPrintable(error));
        QCOMPARE(wb.cell(1, 1), text);
        QCOMPARE(wb.cell(1, 2), text);
    }

    void readsXlsx()
    {
        QVERIFY(dir.isValid());
        const QString f = path(QStringLiteral("a.xlsx"));
        // As the reads below show, "=s:0" is shared text 0, "=n:" a number and "=b:1" true. Other
        // strings are plain texts, and an empty QString is an empty cell.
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
        // Column letters are taken in either case, so "c" is column C, which holds 12.5.
        QVERIFY(wb.cell(2, QStringLiteral("c"), &t, &error));
        QCOMPARE(t, QStringLiteral("12.5"));
        QCOMPARE(wb.cell(3, 1), QStringLiteral("123"));
        QCOMPARE(wb.cell(3, 2), QString());
        QCOMPARE(wb.cell(3, 3), QStringLiteral("True"));
        QCOMPARE(wb.cell(3, 4), QStringLiteral("a<&>b"));
        QCOMPARE(wb.cell(99, 1), QString());
        // An invalid column makes the call fail with a reason, unlike row 99, which lies past the
        // data and simply reads empty.
        QVERIFY(!wb.cell(2, QStringLiteral("[0]"), &t, &error));
        QVERIFY(!error.isEmpty());
        // Sheets count from 1 to the number of sheets, here two, so 0 and 3 are refused, as is a
        // name not in the list.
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
        // A cell's s picks an entry of cellXfs. Entry 1 uses built-in format 14 and entry 2 the
        // custom yyyy-mm-dd, and both type as dates. Entry 3's format has its d only inside
        // quotes, and entry 4 uses built-in format 2, so both stay numbers.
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
        // Ten types for nine cells: J1 is not written and types as Empty. G1 is a Formula even
        // though its result starts with '=', while H1, a text starting with '=', stays Text.
        const QList<Workbook::CellType> expected{Workbook::Number, Workbook::Date, Workbook::Date, Workbook::Number,
                                                 Workbook::Number, Workbook::Formula, Workbook::Formula,
                                                 Workbook::Text, Workbook::Boolean, Workbook::Empty};
        for (int c = 0; c < expected.size(); ++c)
            QVERIFY2(wb.cellType(1, c + 1) == expected[c], qPrintable(QString::number(c + 1)));
        QCOMPARE(wb.cell(1, 1), QStringLiteral("45356"));      // a number in general format
        QCOMPARE(wb.cell(1, 2), QStringLiteral("2024-03-05")); // a date reads as its date
        QCOMPARE(wb.cell(1, 3), QStringLiteral("2024-03-05"));
        // _x000D_ is the escape for a carriage return. _x005F_ escapes the underscore itself, so
        // the _x0041_ after it is kept as written.
        QCOMPARE(wb.cell(1, 8), QStringLiteral("=1+2\r_x0041_"));
    }

    void refusesBadFiles()
    {
        Workbook wb;
        QString error;
        // A file that does not exist fails open with a reason.
        QVERIFY(!wb.open(path(QStringLiteral("missing.xlsx")), &error));
        QVERIFY(!error.isEmpty());

        // Comma-separated text named .xls must be refused by what it holds, whatever its
        // extension.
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
        // The file starts like a compound file but holds nothing else, so open must fail and leave
        // the Workbook closed.
        x.write(QByteArray::fromHex("D0CF11E0A1B11AE1") + QByteArray(600, '\0'));
        x.close();
        error.clear();
        QVERIFY(!wb.open(fakeXls, &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!wb.isOpen());

        // Entities declared in a DTD are refused before anything expands.
        const QString dtd = path(QStringLiteral("dtd.xlsx"));
        // The DTD declares an entity that the cell uses, and the sheet must be refused with the
        // document-type reason. workbook.xml has no DOCTYPE, so open succeeds and only selectSheet
        // refuses.
        const QByteArray sheet = "<?xml version=\"1.0\"?><!DOCTYPE worksheet [<!ENTITY a \"aaaaaaaa\">]>"
                                 "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>&a;</t></is></c>"
                                 "</row></sheetData></worksheet>";
        QVERIFY(TinyXlsx::writeZip(dtd, {{QStringLiteral("xl/workbook.xml"),
                                          "<workbook><sheets><sheet name=\"S\" r:id=\"rId1\" xmlns:r=\"r\"/></sheets></workbook>"},
                                         {QStringLiteral("xl/_rels/workbook.xml.rels"),
                                          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
                                         {QStringLiteral("xl/worksheets/sheet1.xml"), sheet}}));
        QVERIFY2(wb.open(dtd, &error), qPrintable(error));
        // error still holds the reason from the failed open of fake.xls, so it is cleared to show
        // that selectSheet sets its own.
        error.clear();
        QVERIFY(!wb.selectSheet(1, &error));
        QVERIFY(error.contains(QStringLiteral("文档类型声明")));

        // A zip that is not a workbook.
        const QString zip = path(QStringLiteral("other.xlsx"));
        // A zip with no workbook part fails to open.
        QVERIFY(TinyXlsx::writeZip(zip, {{QStringLiteral("readme.txt"), "hello"}}));
        QVERIFY(!wb.open(zip, &error));
    }
};

QTEST_MAIN(TestWorkbook)
#include "tst_workbook.moc"
