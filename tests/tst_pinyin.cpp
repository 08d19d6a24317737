// Pinyin initials and spelling of names: the character pieces, the special GBK rows, the cached
// properties of THzSpell, and a walk over every GBK ideograph against the generated table.
#include "HzSpell.h"

#include <QStringDecoder>
#include <QtTest>
#include <algorithm>

namespace Table {
#include "HzSpellTable.inc"
}

class tst_pinyin : public QObject
{
    Q_OBJECT
private slots:
    void spell_data();
    void spell();
    void cachedProperties();
    void everyGbkCode();
    void level1InGb2312Order();
};

void tst_pinyin::spell_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("head");
    QTest::addColumn<QString>("spelling");

    QTest::newRow("two characters") << u"北京"_qs << u"bj"_qs << u"bei jing"_qs;
    QTest::newRow("name") << u"张三"_qs << u"zs"_qs << u"zhang san"_qs;
    QTest::newRow("bill title") << u"销售送货"_qs << u"xssh"_qs << u"xiao shou song huo"_qs;
    QTest::newRow("u-umlaut as v") << u"绿女略"_qs << u"lnl"_qs << u"lv nv lve"_qs;
    QTest::newRow("polyphone takes first reading") << u"萝卜"_qs << u"lb"_qs << u"luo bo"_qs;
    // Level-1 characters read as GB2312 sorts them, which is how users type these words.
    QTest::newRow("长沙") << u"长沙"_qs << u"cs"_qs << u"chang sha"_qs;
    QTest::newRow("厦门") << u"厦门"_qs << u"xm"_qs << u"xia men"_qs;
    QTest::newRow("茄子") << u"茄子"_qs << u"qz"_qs << u"qie zi"_qs;
    QTest::newRow("咳嗽") << u"咳嗽"_qs << u"ks"_qs << u"ke sou"_qs;
    QTest::newRow("湖泊") << u"湖泊"_qs << u"hb"_qs << u"hu bo"_qs;
    QTest::newRow("傀儡") << u"傀儡"_qs << u"kl"_qs << u"kui lei"_qs;
    QTest::newRow("畜牧") << u"畜牧"_qs << u"xm"_qs << u"xu mu"_qs;
    QTest::newRow("辗转") << u"辗转"_qs << u"zz"_qs << u"zhan zhuan"_qs;
    QTest::newRow("轧钢") << u"轧钢"_qs << u"zg"_qs << u"zha gang"_qs;
    QTest::newRow("伺服") << u"伺服"_qs << u"sf"_qs << u"si fu"_qs;
    QTest::newRow("黄埔") << u"黄埔"_qs << u"hp"_qs << u"huang pu"_qs;
    QTest::newRow("果脯") << u"果脯"_qs << u"gf"_qs << u"guo fu"_qs;
    QTest::newRow("脊椎") << u"脊椎"_qs << u"jz"_qs << u"ji zhui"_qs;
    QTest::newRow("compatibility ideograph") << u"\uF92C"_qs << u"l"_qs << u"lang"_qs;
    QTest::newRow("letters and digits") << u"AB12"_qs << u"AB12"_qs << u"A B 1 2"_qs;
    QTest::newRow("small letters") << u"abc"_qs << u"abc"_qs << u"a b c"_qs;
    QTest::newRow("blanks and hyphens vanish") << u" A-B 1,2 "_qs << u"AB12"_qs << u"A B 1 2"_qs;
    QTest::newRow("punctuation adds no blank") << u"北京，上海。"_qs << u"bjsh"_qs << u"bei jing shang hai"_qs;
    QTest::newRow("mixed") << u"北京 Beijing"_qs << u"bjBeijing"_qs << u"bei jing B e i j i n g"_qs;
    QTest::newRow("brackets kept") << u"张三(北京)[A]"_qs << u"zs(bj)[A]"_qs << u"zhang san ( bei jing ) [ A ]"_qs;
    QTest::newRow("backslash and others vanish") << u"a\\b_c^d.e/f"_qs << u"abcdef"_qs << u"a b c d e f"_qs;
    QTest::newRow("circled number") << u"③"_qs << u"3"_qs << u"3"_qs;
    QTest::newRow("number with full stop 20") << u"⒛"_qs << u"2"_qs << u"20"_qs;
    QTest::newRow("roman numeral 12") << u"Ⅻ"_qs << u"1"_qs << u"12"_qs;
    QTest::newRow("small roman numeral") << u"ⅳ"_qs << u"4"_qs << u"4"_qs;
    QTest::newRow("chinese numeral in parentheses") << u"㈩"_qs << u"1"_qs << u"10"_qs;
    QTest::newRow("full-width capital") << u"Ａ"_qs << u"A"_qs << u"A"_qs;
    QTest::newRow("full-width digits and brackets") << u"（１２）"_qs << u"(12)"_qs << u"( 1 2 )"_qs;
    QTest::newRow("full-width punctuation vanishes") << u"Ａ－　Ｂ！"_qs << u"AB"_qs << u"A B"_qs;
    QTest::newRow("greek small") << u"β胡萝卜素"_qs << u"bhlbs"_qs << u"b hu luo bo su"_qs;
    QTest::newRow("greek capital") << u"Ω"_qs << u"o"_qs << u"o"_qs;
    QTest::newRow("greek two letters") << u"θφ"_qs << u"tp"_qs << u"th ph"_qs;
    QTest::newRow("box drawing vanishes") << u"产品─┼A"_qs << u"cpA"_qs << u"chan pin A"_qs;
    QTest::newRow("kana and pinyin letters vanish") << u"あé"_qs << u""_qs << u""_qs;
    QTest::newRow("not in GBK") << u"A😀B€"_qs << u"AB"_qs << u"A B"_qs;
    QTest::newRow("empty") << QString() << QString() << QString();
}

void tst_pinyin::spell()
{
    QFETCH(QString, text);
    QFETCH(QString, head);
    QFETCH(QString, spelling);

    QCOMPARE(THzSpell::PyHeadOfText(text), head);
    QCOMPARE(THzSpell::SpellOfText(text), spelling);
    // The edit dialogs apply PyHeadOfText to its own result; that must change nothing.
    QCOMPARE(THzSpell::PyHeadOfText(head), head);

    THzSpell Spell;
    Spell.setHzText(text);
    QCOMPARE(Spell.PyHead(), head);
    QCOMPARE(Spell.HzSpell(), spelling);
}

void tst_pinyin::cachedProperties()
{
    THzSpell Spell;
    QCOMPARE(Spell.HzText(), QString());
    QCOMPARE(Spell.PyHead(), QString());

    QVERIFY(Spell.setProperty("HzText", u"北京"_qs));
    QCOMPARE(Spell.property("PyHead").toString(), u"bj"_qs);
    QCOMPARE(Spell.property("HzSpell").toString(), u"bei jing"_qs);

    // A new text must not show the spelling cached for the old one.
    Spell.setHzText(u"上海"_qs);
    QCOMPARE(Spell.HzText(), u"上海"_qs);
    QCOMPARE(Spell.PyHead(), u"sh"_qs);
    QCOMPARE(Spell.HzSpell(), u"shang hai"_qs);
    QCOMPARE(Spell.PyHead(), u"sh"_qs); // second read from the cache

    // Only the spelling was read: the initials cache was cleared all the same.
    Spell.setHzText(u"张三"_qs);
    QCOMPARE(Spell.HzSpell(), u"zhang san"_qs);
    Spell.setHzText(u"销售"_qs);
    QCOMPARE(Spell.PyHead(), u"xs"_qs);
    QCOMPARE(Spell.HzSpell(), u"xiao shou"_qs);

    Spell.setHzText(u"-"_qs);
    QCOMPARE(Spell.PyHead(), QString());
    QCOMPARE(Spell.HzSpell(), QString());
    Spell.setHzText(QString());
    QCOMPARE(Spell.PyHead(), QString());

    QVERIFY(!Spell.setProperty("PyHead", u"X"_qs)); // read only
    QVERIFY(!Spell.setProperty("HzSpell", u"X"_qs));
}

// Every GBK double-byte code: an ideograph gets a syllable (unless Unihan has none), the numbered,
// full-width and Greek rows follow their own rules, and every other symbol gives nothing.
void tst_pinyin::everyGbkCode()
{
    const auto isIdeograph = [](char32_t c) {
        return (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF) || (c >= 0xF900 && c <= 0xFAFF);
    };
    const auto isSyllable = [](const QString &s) {
        return !s.isEmpty() && s.size() <= 6
            && std::all_of(s.begin(), s.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
    };
    const auto noReading = [](int code) {
        const quint16 *end = Table::HzNoReadingCodes + Table::HzNoReadingCount;
        return std::find(Table::HzNoReadingCodes, end, code) != end;
    };

    // Unihan lacks readings only for a few rare unit characters and compatibility forms.
    QVERIFY2(Table::HzNoReadingCount < 40, qPrintable(QString::number(Table::HzNoReadingCount)));

    int ideographs = 0;
    int withoutReading = 0;
    int others = 0;
    for (int lead = 0x81; lead <= 0xFE; ++lead) {
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (trail == 0x7F)
                continue;
            const char bytes[2] = { char(lead), char(trail) };
            QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
            const QString ch = decoder.decode(QByteArrayView(bytes, 2));
            if (decoder.hasError() || ch.size() != 1)
                continue;
            const QString where = QString::asprintf("GBK %02X%02X U+%04X", lead, trail, ch.at(0).unicode());
            const QString spelling = THzSpell::SpellOfText(ch);
            const QString head = THzSpell::PyHeadOfText(ch);
            if (isIdeograph(ch.at(0).unicode())) {
                ++ideographs;
                if (noReading((lead << 8) | trail)) {
                    ++withoutReading;
                    QVERIFY2(spelling.isEmpty(), qPrintable(where));
                } else {
                    QVERIFY2(isSyllable(spelling), qPrintable(where + " -> " + spelling));
                    QVERIFY2(head == spelling.left(1), qPrintable(where));
                }
            } else if (lead == 0xA2 || lead == 0xA3 || lead == 0xA6) {
                // Numbers, full-width ASCII and Greek: digits, kept characters or letters only.
                QVERIFY2(std::all_of(spelling.begin(), spelling.end(),
                                     [](QChar c) { return c.isLetterOrNumber() || c == u'(' || c == u')'
                                                       || c == u'[' || c == u']'; }),
                         qPrintable(where + " -> " + spelling));
            } else {
                ++others;
                QVERIFY2(spelling.isEmpty(), qPrintable(where + " -> " + spelling));
            }
        }
    }
    QCOMPARE(ideographs, 20902 + 21); // CJK Unified Ideographs 4E00-9FA5 plus the compatibility forms
    QCOMPARE(withoutReading, Table::HzNoReadingCount);
    QVERIFY(others > 800); // the symbol rows were walked too
}

// The level-1 block of GB2312 (B0A1-D7F9, 3,755 characters) is sorted by pronunciation: walked in
// code order, the initials never go back and every initial of the block occurs.
void tst_pinyin::level1InGb2312Order()
{
    QStringDecoder decoder("GBK", QStringConverter::Flag::Stateless);
    QString previous = QStringLiteral("a");
    QString letters = previous;
    int characters = 0;
    for (int lead = 0xB0; lead <= 0xD7; ++lead) {
        for (int trail = 0xA1; trail <= 0xFE && ((lead << 8) | trail) <= 0xD7F9; ++trail) {
            const char bytes[2] = { char(lead), char(trail) };
            const QString ch = decoder.decode(QByteArrayView(bytes, 2));
            QVERIFY(!decoder.hasError() && ch.size() == 1);
            const QString head = THzSpell::PyHeadOfText(ch);
            const QString where = QString::asprintf("GBK %02X%02X ", lead, trail) + ch + " -> " + head;
            QCOMPARE(head.size(), 1);
            QVERIFY2(head >= previous, qPrintable(where + " after " + previous));
            if (head != previous)
                letters += head;
            previous = head;
            ++characters;
        }
    }
    QCOMPARE(characters, 3755);
    QCOMPARE(letters, u"abcdefghjklmnopqrstwxyz"_qs);
}

QTEST_GUILESS_MAIN(tst_pinyin)
#include "tst_pinyin.moc"
