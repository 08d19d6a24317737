// The import's mapping texts and code rules, as pure functions: how a mapping is read into pieces,
// the value it gives for a row, the checks of the code column and the columns an import writes.
#include "ErrorText.h"
#include "InportData.h"

#include <QtTest>

using Map = QList<QPair<QString, QString>>;
// Registers the piece list as a metatype so QTest can hold it in a data column and QFETCH can read
// it back out.
Q_DECLARE_METATYPE(QList<MapPiece>)

class TestImportRules : public QObject
{
    Q_OBJECT
private slots:
    // Each row pairs a mapping text with the pieces it must give: bracketed text becomes one fixed
    // piece holding the inner text, trimmed ("[ 0 ]" gives "0"); commas inside brackets do not
    // split; bare text becomes a column piece.
    void parseMapping_data()
    {
        QTest::addColumn<QString>("mapping");
        QTest::addColumn<QList<MapPiece>>("pieces");
        QTest::newRow("column") << "AB" << QList<MapPiece>{{false, "AB"}};
        QTest::newRow("fixed") << "[ 0 ]" << QList<MapPiece>{{true, "0"}};
        QTest::newRow("fixed with comma") << "[a,b]" << QList<MapPiece>{{true, "a,b"}};
        QTest::newRow("empty fixed") << "[]" << QList<MapPiece>{{true, ""}};
        QTest::newRow("joined") << "A,[-],C" << QList<MapPiece>{{false, "A"}, {true, "-"}, {false, "C"}};
        // Pieces that are empty or only blanks are dropped, so "A,, ,C" yields just A and C.
        QTest::newRow("blank pieces dropped") << "A,, ,C" << QList<MapPiece>{{false, "A"}, {false, "C"}};
        // A blank that leads a non-blank piece is not trimmed away: " C" stays the column text,
        // and the value test below shows such a column is then refused.
        QTest::newRow("blank kept inside piece") << "A, C" << QList<MapPiece>{{false, "A"}, {false, " C"}};
    }
    void parseMapping()
    {
        QFETCH(QString, mapping);
        QFETCH(QList<MapPiece>, pieces);
        // The whole piece list is compared, so both the order and the fixed flag of every piece
        // must match.
        QCOMPARE(Inport::ParseMapping(mapping), pieces);
    }

    void mappingValue_data()
    {
        QTest::addColumn<QString>("mapping");
        QTest::addColumn<bool>("nullable");
        QTest::addColumn<QVariant>("value"); // invalid = read error
        // The reader gives " a1 " for column A, and the value must come back trimmed to "a1".
        QTest::newRow("cell trimmed") << "A" << false << QVariant(QStringLiteral("a1"));
        QTest::newRow("empty cell text") << "B" << false << QVariant(QString(""));
        // A null variant of a valid type: isValid() is true, so the read must succeed, and
        // isNull() is true, so the value must be NULL. Only a single empty column with nullable
        // set gives this.
        QTest::newRow("empty cell null") << "B" << true << QVariant(QMetaType::fromType<qint64>());
        // A fixed piece gives its own text even when nullable, so "[]" binds an empty text rather
        // than NULL.
        QTest::newRow("fixed never null") << "[]" << true << QVariant(QString(""));
        // Pieces are joined with no separator: "a1" from A (trimmed), the fixed "-", then "c1"
        // from C.
        QTest::newRow("joined") << "A,[-],C" << false << QVariant(QStringLiteral("a1-c1"));
        // Two empty cells joined give an empty text, not NULL, even though the column is nullable.
        QTest::newRow("joined empty not null") << "B,B" << true << QVariant(QString(""));
        // "A B" reaches the reader as one set of letters, which it refuses, so the whole read
        // fails.
        QTest::newRow("bad column") << "A B" << false << QVariant();
        QTest::newRow("blank-led piece is a bad column") << "A, C" << false << QVariant();
    }
    void mappingValue()
    {
        QFETCH(QString, mapping);
        QFETCH(bool, nullable);
        QFETCH(QVariant, value);
        // The cell reader MappingValue calls for each column piece: A holds " a1 " with blanks
        // around it, B a null text, C "c1", and any other letters set an error and return false.
        const auto cell = [](const QString &letters, QString *text, QString *error) {
            if (letters == QLatin1String("A")) *text = QStringLiteral(" a1 ");
            else if (letters == QLatin1String("B")) *text = QString();
            else if (letters == QLatin1String("C")) *text = QStringLiteral("c1");
            else { *error = QStringLiteral("bad"); return false; }
            return true;
        };
        QVariant got;
        QString error;
        const bool ok = Inport::MappingValue(mapping, nullable, cell, &got, &error);
        // A valid expected value means the read must succeed; an invalid one means it must fail.
        QCOMPARE(ok, value.isValid());
        if (ok) {
            // The NULL-ness must match. For a non-null value the text must also be a non-null
            // QString, because an empty but null QString would be bound as NULL.
            QCOMPARE(got.isNull(), value.isNull());
            if (!value.isNull())
                QVERIFY(!got.toString().isNull()); // an empty text is bound as text, not NULL
            QCOMPARE(got.toString(), value.toString());
        }
    }

    void codeRules_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<bool>("autoCode");
        QTest::addColumn<int>("cf");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("clear");
        // A code made only of blanks counts as no column: without automatic codes this is refused
        // with a message, and with them (next row) the rules pass and the cleared flag is set.
        QTest::newRow("no column, no auto") << " " << false << 0 << "对不起,不自动生成物品编码时,必须设置其对应的EXCEL列!" << false;
        QTest::newRow("no column, auto") << "" << true << 1 << "" << true;
        QTest::newRow("column and auto") << "A" << true << -1 << "对不起,设置了物品编码EXCEL列,不能再自动生成物品编码!" << false;
        QTest::newRow("column, no choice") << "A" << false << -1 << "对不起,请设置物品编码重复时的处理方式!" << false;
        QTest::newRow("column, skip") << "A" << false << 0 << "" << false;
    }
    void codeRules()
    {
        QFETCH(QString, code);
        QFETCH(bool, autoCode);
        QFETCH(int, cf);
        QFETCH(QString, message);
        QFETCH(bool, clear);
        bool cleared = false;
        // The first argument is the item word the messages name. An empty message means the rules
        // pass, and in these rows cleared comes back true only when the code column is empty and
        // codes are generated automatically.
        QCOMPARE(Inport::CheckCodeRules(QStringLiteral("物品"), code, autoCode, cf, &cleared), message);
        QCOMPARE(cleared, clear);
    }

    // Why the database refused a row, for the user: the reason its code tells, the database's own
    // text on the line below; a text the program knows by its words; else the text alone.
    void refusedRowText_data()
    {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("text");
        const QString tooLong = QStringLiteral("ERROR: value too long for type character varying(30)");
        // The text is the reason the code tells, then "\r", then the database's own text. Both of
        // these codes give the same "too long" reason.
        QTest::newRow("too long for the column") << "22001" << tooLong << "文本太长,超出了字段能存的长度\r" + tooLong;
        QTest::newRow("too long for the index") << "54000" << tooLong << "文本太长,超出了字段能存的长度\r" + tooLong;
        QTest::newRow("not a number") << "22P02" << "ERROR: invalid input syntax" << "不是有效的数字\rERROR: invalid input syntax";
        QTest::newRow("number out of range") << "22003" << "ERROR: numeric field overflow" << "数字超出字段的范围\rERROR: numeric field overflow";
        QTest::newRow("code there already") << "23505" << "ERROR: duplicate key" << "数据重复\rERROR: duplicate key";
        // SQLite's extended result code for a unique constraint gives the same duplicate reason as
        // the PostgreSQL code above.
        QTest::newRow("SQLite's unique") << "2067" << "UNIQUE constraint failed: tProduct.code" << "数据重复\rUNIQUE constraint failed: tProduct.code";
        // With no code, the error's words are matched instead, and they give a different reason
        // than the code 22001 gives for the same text.
        QTest::newRow("known by its words") << "" << tooLong << "数据与本软件的数据表不符\r" + tooLong;
        // A code with no known reason gives back the database's text alone, with no prefix.
        QTest::newRow("unknown") << "XX000" << "ERROR: something" << "ERROR: something";
    }
    void refusedRowText()
    {
        QFETCH(QString, code);
        QFETCH(QString, error);
        QFETCH(QString, text);
        QCOMPARE(ErrorText::ofEngine(error, code), text);
    }

    // A stop flag takes 0 or 1 in both imports; an empty stop cell is 0.
    void stopFlag_data()
    {
        QTest::addColumn<QString>("cell");
        QTest::addColumn<QVariant>("value"); // invalid: refused
        QTest::newRow("0") << "0" << QVariant(qint64(0));
        QTest::newRow("1") << "1" << QVariant(qint64(1));
        QTest::newRow("empty") << "" << QVariant(qint64(0));
        QTest::newRow("2") << "2" << QVariant();
        QTest::newRow("-1") << "-1" << QVariant();
        QTest::newRow("是") << "是" << QVariant();
    }
    void stopFlag()
    {
        QFETCH(QString, cell);
        QFETCH(QVariant, value);
        // Both import kinds are checked. STOP must not be among the columns that turn NULL when
        // empty (compared case-blind), so an empty cell becomes 0 rather than NULL.
        for (const InportKind &kind : {Inport::ProductKind(), Inport::PartnerKind()}) {
            bool nullable = false;
            for (const QString &c : kind.nullWhenEmpty)
                nullable = nullable || c.compare(QLatin1String("STOP"), Qt::CaseInsensitive) == 0;
            QVERIFY(!nullable);
            QVariant got;
            QString error;
            const bool ok = Inport::ColumnValue(kind, QStringLiteral("STOP"), cell, &got, &error);
            QCOMPARE(ok, value.isValid());
            if (ok)
                QCOMPARE(got, value);
            else
                QVERIFY(error.startsWith(QStringLiteral("〖STOP〗的值〖") + cell));
        }
    }

    void columnMap()
    {
        // ColumnMap drops mappings that are only blanks (name) and trims the rest (" C " becomes
        // "C"). With the product defaults nothing further is added, and the given order is kept.
        const Map rows{{"code", "A"}, {"name", " "}, {"lsj", " C "}, {"STOP", "[1]"}};
        const Map map = Inport::ColumnMap(rows, Inport::ProductKind().defaults);
        QCOMPARE(map, (Map{{"code", "A"}, {"lsj", "C"}, {"STOP", "[1]"}}));
        // InsertSql lists the columns in map order and puts one placeholder for each of them.
        QCOMPARE(Inport::InsertSql(QStringLiteral("tProduct"), map), QStringLiteral("INSERT INTO tProduct (code,lsj,STOP) VALUES (?,?,?)"));
        const Map partner = Inport::ColumnMap({{"phone", "B"}}, Inport::PartnerKind().defaults);
        // Partner defaults are added after the given phone column, one for each column the rows
        // did not map.
        QCOMPARE(partner, (Map{{"phone", "B"}, {"code", "[-1]"}, {"name", "[]"}, {"Prop", "[客户]"}, {"stop", "[0]"}}));
    }
};

QTEST_MAIN(TestImportRules)
#include "tst_import_rules.moc"
