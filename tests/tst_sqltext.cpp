// Statements and their fragments are written in the data library only: the folders with windows
// (report, app, framework, masterdata, bills) pass names and bound values to it and hold no SQL text.
#include <QDirIterator>
#include <QFile>
#include <QRegularExpression>
#include <QTest>

namespace {

struct Literal
{
    int line;
    QString text;
};

// The string literals of a C++ source, comments left out; literals that follow each other with
// only blanks or comments between ("select a " "from b") count as one, as the compiler joins them.
QList<Literal> literalsOf(const QString &src)
{
    QList<Literal> out;
    // Only blanks and comments keep this true from one literal to the next; any other token clears
    // it, so "a" + "b" stays two literals.
    bool joinable = false; // nothing but blanks and comments since the last literal
    int line = 1;
    const int n = int(src.size());
    // Tells whether the character before an R belongs to a longer name (as in fooR"x"), in which
    // case the quote opens an ordinary literal.
    auto isIdent = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    for (int i = 0; i < n;) {
        const QChar c = src.at(i);
        const QChar next = i + 1 < n ? src.at(i + 1) : QChar();
        // Each newline met here advances the count; blanks leave joinable as it is, so literals
        // split over lines still join.
        if (c == QLatin1Char('\n')) {
            ++line;
            ++i;
        } else if (c.isSpace()) {
            ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('/')) {
            // A line comment runs up to its newline, which is left for the branch above to count;
            // joinable is untouched, so a comment between two literals does not keep them apart
            // (the "statement over joined literals" row).
            while (i < n && src.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
            // An unclosed block comment swallows the rest of the source; the newlines inside are
            // counted so that later literals keep their true line.
            const int end = src.indexOf(QLatin1String("*/"), i + 2);
            const int stop = end < 0 ? n : end + 2;
            line += int(QStringView(src).mid(i, stop - i).count(QLatin1Char('\n')));
            i = stop;
        } else if (c == QLatin1Char('\'') && !(i > 0 && src.at(i - 1).isDigit())) { // a char, not 1'000
            // The scan stops at the closing quote, stepping over a backslash and the character
            // after it, so '\'' and '"' end where they should; otherwise in c == '"' ? a : b; //
            // where a = ? "x" the quoted double quote would open a string holding "= ?" and be
            // reported.
            for (++i; i < n && src.at(i) != QLatin1Char('\''); ++i)
                if (src.at(i) == QLatin1Char('\\'))
                    ++i;
            ++i;
            // A character literal between two strings breaks the join.
            joinable = false;
        } else if (c == QLatin1Char('"')) {
            const int startLine = line;
            QString text;
            // The quote opens a raw string when an R stands right before it and that R either
            // starts a word or follows one of the prefixes u8, u, U or L (as in LR"(x)").
            const bool raw = i > 0 && src.at(i - 1) == QLatin1Char('R')
                             && (i < 2 || !isIdent(src.at(i - 2)) || QStringLiteral("8uUL").contains(src.at(i - 2)));
            if (raw) {
                const int open = src.indexOf(QLatin1Char('('), i);
                // The closing sequence is a parenthesis, the delimiter written between the quote
                // and the opening parenthesis, and a quote: for R"x(a)x" the delimiter is x, the
                // text is a and it ends at )x".
                const QString close = QLatin1Char(')') + src.mid(i + 1, open - i - 1) + QLatin1Char('"');
                const int end = open < 0 ? -1 : src.indexOf(close, open);
                const int stop = end < 0 ? n : end + int(close.size());
                // The text keeps everything between the parentheses as written, newlines included,
                // and those newlines are added to the line count.
                text = src.mid(open + 1, (end < 0 ? n : end) - open - 1);
                line += int(text.count(QLatin1Char('\n')));
                i = stop;
            } else {
                // An ordinary literal ends at its closing quote or, when unterminated, at the end
                // of its line; a backslash keeps only the character after it, so \" stays inside
                // the text instead of ending it.
                for (++i; i < n && src.at(i) != QLatin1Char('"') && src.at(i) != QLatin1Char('\n'); ++i) {
                    if (src.at(i) == QLatin1Char('\\') && i + 1 < n)
                        text += src.at(++i);
                    else
                        text += src.at(i);
                }
                // Steps past the closing quote.
                ++i;
            }
            // A literal met while joinable is appended to the previous one and keeps that one's
            // start line: "select a,b " then "from t" give one Literal "select a,b from t".
            if (joinable && !out.isEmpty())
                out.last().text += text;
            else
                out << Literal{startLine, text};
            joinable = true;
        } else {
            // Any other character, such as a parenthesis, a plus sign or a name, ends the run of
            // joinable literals.
            ++i;
            joinable = false;
        }
    }
    return out;
}

// Whether a literal reads as SQL: a statement's clauses or a condition that continues one. Plain
// words (captions, messages, names) never match, whatever their language.
bool looksLikeSql(const QString &text)
{
    // A column, number or %1 placeholder (word characters, dots, percent signs) followed by a
    // comparison or by like, in, is or between; it makes a bare where, and or or count only when a
    // condition follows, so "where to and from" is not taken.
    static const QString Cond = QStringLiteral("[\\w.%]+\\s*(=|<>|!=|>=|<=|<|>|\\blike\\b|\\bin\\b|\\bis\\b|\\bbetween\\b)");
    // Compiled once, on the first call, and kept for the rest of the run.
    static const QList<QRegularExpression> patterns = [] {
        // The select pattern needs a comma, parenthesis, as or from right after the first item,
        // which keeps "Select all" and "Select a file from the list" out; and/or are anchored with
        // ^ and no multiline option, so they count only at the very start of a literal, as in "
        // AND A.STOP=0".
        const QStringList p = {
            QStringLiteral("\\bselect\\s+(distinct\\s+)?[\\w.*%]+\\s*(,|\\(|\\bas\\b|\\bfrom\\b)"),
            QStringLiteral("\\binsert\\s+into\\b"),
            QStringLiteral("\\bdelete\\s+from\\b"),
            QStringLiteral("\\bupdate\\s+\\w+\\s+set\\b"),
            QStringLiteral("\\bwhere\\s+((not\\s+)?exists\\b|") + Cond + QLatin1Char(')'),
            QStringLiteral("^\\s*(and|or)\\s+(\\(|not\\b|exists\\b|") + Cond + QLatin1Char(')'),
            QStringLiteral("\\b(order|group)\\s+by\\b"),
            QStringLiteral("\\b(like|between)\\s+\\?"),
            QStringLiteral("[\\w.)]\\s*(=|<>|!=|>=|<=)\\s*\\?"),
            QStringLiteral("\\bcoalesce\\s*\\("),
            QStringLiteral("\\b(left|inner|outer)\\s+join\\b"),
        };
        QList<QRegularExpression> out;
        // Case is ignored, so lower-case statements count as well as upper-case ones; with Unicode
        // properties, \w and \b treat letters of every script as word characters.
        for (const QString &s : p)
            out << QRegularExpression(s, QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption
                                             | QRegularExpression::UseUnicodePropertiesOption);
        return out;
    }();
    // One matching pattern is enough, so the order of the list does not change the answer.
    for (const QRegularExpression &re : patterns)
        if (re.match(text).hasMatch())
            return true;
    return false;
}

// The texts, in source order, of the literals that read as SQL; the recognises rows are compared
// against it, without line numbers.
QStringList sqlLiterals(const QString &src)
{
    QStringList out;
    for (const Literal &l : literalsOf(src))
        if (looksLikeSql(l.text))
            out << l.text;
    return out;
}

} // namespace

class tst_sqltext : public QObject
{
    Q_OBJECT
private slots:
    // Each row gives a piece of source and the literal texts expected as SQL, joined and
    // unescaped; rows expecting none cover comments, character literals, escapes, and captions,
    // names and English words that share SQL's keywords.
    void recognises_data()
    {
        QTest::addColumn<QString>("source");
        QTest::addColumn<QStringList>("found");
        const QStringList none;
        QTest::newRow("stop fragment") << "const QString S = QStringLiteral(\" AND A.STOP=0\");"
                                       << QStringList{" AND A.STOP=0"};
        QTest::newRow("coalesce fragment") << "f(QStringLiteral(\" AND COALESCE(A.STOP,0)<>1\"));"
                                           << QStringList{" AND COALESCE(A.STOP,0)<>1"};
        QTest::newRow("where of a head") << "q(head + QStringLiteral(\" WHERE 1=1 \") + tail);"
                                         << QStringList{" WHERE 1=1 "};
        // Counts even with nothing but digits: 1 is made of word characters, so it is a
        // condition's left side.
        QTest::newRow("nothing listed") << "f(QStringLiteral(\" AND 1=0\"));" << QStringList{" AND 1=0"};
        QTest::newRow("bound column") << "f(QStringLiteral(\" AND CCode=?\"));" << QStringList{" AND CCode=?"};
        // Caught twice over: by the leading AND with %1 as its column, and by LIKE followed by a
        // bound value.
        QTest::newRow("like with a name") << "f(QStringLiteral(\" AND %1 LIKE ?\").arg(c));"
                                          << QStringList{" AND %1 LIKE ?"};
        QTest::newRow("between") << "s = \" AND A.DTDATE BETWEEN ? AND ?\";"
                                 << QStringList{" AND A.DTDATE BETWEEN ? AND ?"};
        QTest::newRow("lower-case statement") << "q(\"select * from tBase where autoid=?\");"
                                              << QStringList{"select * from tBase where autoid=?"};
        QTest::newRow("statement over joined literals") << "q(\"select a,b \"\n  // the rest\n  \"from t\");"
                                                        << QStringList{"select a,b from t"};
        QTest::newRow("raw string") << "q(R\"(DELETE FROM t)\");" << QStringList{"DELETE FROM t"};
        QTest::newRow("update") << "q(\"UPDATE tUser SET x=1\");" << QStringList{"UPDATE tUser SET x=1"};
        QTest::newRow("order only") << "o = \" ORDER BY A.dtDate\";" << QStringList{" ORDER BY A.dtDate"};
        QTest::newRow("quoted in a line comment") << "// \" AND A.STOP=0\" hides empty stops too" << none;
        QTest::newRow("quoted in a block comment") << "/* head + \" WHERE 1=1 \" + tail */ int x;" << none;
        QTest::newRow("quote char before text") << "c == '\"' ? a : b; // where a = ? \"x\"" << none;
        QTest::newRow("escaped quote keeps the literal") << "m(\"say \\\" and more\");" << none;
        QTest::newRow("Chinese captions") << "Msg::info(QStringLiteral(\"对不起,读取数据表失败!\"));\n"
            "            b->setText(QStringLiteral(\"按编码名称助记码\")); t = QStringLiteral(\"字典类别：[字典类别]\");"
                                          << none;
        QTest::newRow("names and keys") << "f(QStringLiteral(\"A.CODE\"), \"fm_Dept\", \"autoid\", \"0%\");" << none;
        // Select and Update are SQL keywords, but without a column list or a set clause they stay
        // plain words.
        QTest::newRow("English words") << "t(\"Select a file from the list\"); u(\"where to and from\");\n"
            "            v(\"Update\"); w(\"and more\"); x(\"Select all\");"
                                       << none;
    }
    void recognises()
    {
        QFETCH(QString, source);
        QFETCH(QStringList, found);
        QCOMPARE(sqlLiterals(source), found);
    }

    // Every source of the folders with windows, each literal that reads as SQL named with its place.
    void windowFoldersHoldNoSql()
    {
        // NVKD_SOURCE_DIR must be a string macro given at build time naming the source tree's top
        // folder; the five folders are looked for right under it.
        const QString top = QStringLiteral(NVKD_SOURCE_DIR);
        QStringList found;
        int files = 0;
        for (const char *folder : {"report", "app", "framework", "masterdata", "bills"}) {
            QDirIterator it(top + QLatin1Char('/') + QLatin1String(folder), {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                            QDir::Files, QDirIterator::Subdirectories);
            while (it.hasNext()) {
                const QString path = it.next();
                QFile f(path);
                QVERIFY2(f.open(QIODevice::ReadOnly), qPrintable(path));
                ++files;
                // Files are read as UTF-8 so captions in any script come through as text; each hit
                // is written as the path relative to the top folder, the line its literal starts
                // on, and the text.
                for (const Literal &l : literalsOf(QString::fromUtf8(f.readAll())))
                    if (looksLikeSql(l.text))
                        found << QStringLiteral("%1:%2: %3").arg(path.mid(top.size() + 1)).arg(l.line).arg(l.text);
            }
        }
        // If the folders were missing, no files would be read, nothing would be found and the
        // check below would pass on nothing; this fails instead.
        QVERIFY2(files > 50, "the window folders were not found");
        // All hits go into one failure message, one per line.
        QVERIFY2(found.isEmpty(), qPrintable(QStringLiteral("SQL text outside the data library:\n") + found.join(QLatin1Char('\n'))));
    }
};

QTEST_GUILESS_MAIN(tst_sqltext)
#include "tst_sqltext.moc"
