// The record descriptions without a database: the default templates they print.
#include "Commands.h"
#include "Records.h"
#include "ReportDefaults.h"

#include <QCryptographicHash>
#include <QtTest>

class tst_descriptions : public QObject
{
    Q_OBJECT
private slots:
    // A database made before keeps the default template it was given; a template that changed by
    // a byte would stop counting as the default its printing was fitted to.
    void defaultTemplatesKeepTheirBytes_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QByteArray>("sha1");
        const char *pinned[][2] = {
            {"fm_Dept", "1e4d4a9412c8c0ce3f76a0c171cbf684fe2c3c5b"},
            {"fm_ProductClass", "85245b9a0fc19237762f1cf7804e11eb5ab40eaf"},
            {"fm_UnitClass", "76a45f3580961f27b4aa4bcb9d386bc11022116f"},
            {"fm_Employee", "048112890ee04c03c2459d528b10dc591386a559"},
            {"fm_Product", "aca5341f3931d5fbe10947d0ca3b60ef12eaab31"},
            {"fm_Units", "9397760285a32e3380389c09a42ec9bde752508c"},
            {"fm_Dictionary", "d5cd0d8e1f8af1cdc35b521f00042796a032f2f6"},
            {"fm_User", "fdce53fb3d886b2e0804c53b85faf6556452c941"},
            {"fm_LSDJCX", "68179edb7f77352a850c5f660d7d582ad9bfac28"},
            {"fm_LSMXCX", "9fc9294bf7d3beccd3e9b82d0a78179f071478ee"},
            {"fm_LSGLEdit", "3e9bee700974962f71f223b06cb6e400bb89345b"},
        };
        for (const auto &p : pinned)
            QTest::newRow(p[0]) << QString::fromLatin1(p[0]) << QByteArray(p[1]);
    }
    void defaultTemplatesKeepTheirBytes()
    {
        QFETCH(QString, form);
        QFETCH(QByteArray, sha1);
        const QByteArray bytes = defaultTemplateFor(form);
        QVERIFY(!bytes.isEmpty());
        QCOMPARE(QCryptographicHash::hash(bytes, QCryptographicHash::Sha1).toHex(), sha1);
    }

    // A description a new window adds holds together: each field the print band names without a
    // caption of its own has a column, grid names are unique, every list prints some column.
    void descriptionsHoldTogether()
    {
        for (const Records::RecordType *r : Records::All()) {
            const QString key = QLatin1String(r->formKey);
            QSet<QString> gridNames;
            int printed = 0;
            for (const Records::Column &c : r->columns) {
                if (c.gridName)
                    QVERIFY2(!gridNames.contains(QLatin1String(c.gridName)), qPrintable(key + QLatin1Char(' ') + c.gridName));
                if (c.gridName)
                    gridNames << QLatin1String(c.gridName);
                printed += c.printed ? 1 : 0;
            }
            for (const QString &f : r->printFields)
                QVERIFY2(f.endsWith(QLatin1Char('=')) || Records::column(*r, f), qPrintable(key + QLatin1Char(' ') + f));
            QCOMPARE(Records::printFields(*r).entries.size(), r->printFields.size());
            QCOMPARE(printed > 0, !r->columns.isEmpty());
        }
    }

    // A window finds its description by its key: each description under its own key, each list
    // the menus open has one, a key without one finds none.
    void descriptionsFoundByKey()
    {
        QSet<QString> keys;
        for (const Records::RecordType *r : Records::All()) {
            const QString key = QLatin1String(r->formKey);
            QVERIFY2(!keys.contains(key), qPrintable(key));
            keys << key;
            QCOMPARE(Records::find(key), r);
            QCOMPARE(&Records::byKey(r->formKey), r);
        }
        for (const Command &c : Commands::all())
            if (c.kind == CommandKind::List)
                QVERIFY2(Records::find(c.form), qPrintable(c.form));
        QCOMPARE(Records::find(QStringLiteral("fm_Company")), nullptr);
        QCOMPARE(Records::find(QString()), nullptr);
    }

    // The list of default templates in the order a new database stores them.
    void defaultTemplatesInOrder()
    {
        QStringList forms;
        for (const DefaultTemplate &t : DefaultTemplates())
            forms << t.FormKey;
        QCOMPARE(forms, (QStringList{"fm_Dept", "fm_ProductClass", "fm_UnitClass", "fm_Employee", "fm_Product",
                                     "fm_Units", "fm_Dictionary", "fm_User", "fm_LSDJCX", "fm_LSMXCX", "fm_LSGLEdit"}));
    }
};

QTEST_MAIN(tst_descriptions)
#include "tst_descriptions.moc"
