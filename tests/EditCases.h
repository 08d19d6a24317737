#pragma once
// Cases that every record dialog with a code passes, driven through its named boxes.
#include "DM.h"
#include "RecordSet.h"
#include "TestDb.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace EditCases {

inline void typeInto(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(w, &press);
    }
}

// Replaces what a box holds by typing and leaves it.
inline void retype(QLineEdit *box, const QString &text)
{
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    typeInto(box, text);
    emit box->editingFinished();
}

inline QLineEdit *box(QWidget *dlg, const char *name)
{
    auto *e = dlg->findChild<QLineEdit *>(QLatin1String(name));
    if (!e)
        qWarning("no box %s", name);
    return e;
}

// Types into the box; a box locked against typing (a code taken from a picker) gets the text
// through its record, as the picker would give it.
inline void enter(QWidget *dlg, const char *name, const QString &field, const QString &text, bool replace)
{
    QLineEdit *e = box(dlg, name);
    if (!e->isReadOnly()) {
        if (replace)
            e->selectAll();
        typeInto(e, text);
        return;
    }
    auto *record = dlg->findChild<TRecordSet *>(QStringLiteral("dst_List"));
    QVERIFY(record);
    QVERIFY(record->setValue(field, replace ? text : record->text(field) + text));
}

// A record dialog of class D shown in Mode for the record Id, after Setup (tree parents, categories).
template <class D>
std::function<QWidget *(int, qint64)> opener(std::function<void(D *)> Setup = {})
{
    return [Setup](int Mode, qint64 Id) -> QWidget * {
        auto *dlg = new D;
        dlg->EditMode = Mode;
        dlg->RecordID = Id;
        if (Setup)
            Setup(dlg);
        dlg->show();
        return dlg;
    };
}

// A record added through the list's add command: Fill works in the dialog D it opens, which then
// saves; a dialog the save leaves open (a refusal, a failed check) is closed so the command returns.
template <class D, class L>
void addFromList(L *list, const std::function<void(D *)> &Fill)
{
    QTimer::singleShot(0, list, [list, Fill] {
        QPointer<D> dlg = list->template findChild<D *>();
        if (!dlg)
            return;
        Fill(dlg);
        if (dlg && !QTest::currentTestFailed())
            dlg->btn_Save->click();
        if (dlg && dlg->isVisible())
            dlg->reject();
    });
    list->act_AddExecute();
}

// Codes and names are stored trimmed: "K9 " is kept as "K9", the record saves again instead of
// being its own duplicate, and "k9" is refused as the duplicate (when DuplicateText is given).
// Open(mode, id) shows the dialog in add (1, -1) or edit (2, autoid) mode.
inline void codeStoredTrimmed(const std::function<QWidget *(int mode, qint64 id)> &Open, const QString &Table,
                              const QString &CodeField, const QString &NameField, const QString &DuplicateText)
{
    TestPrompter rec;
    QPointer<QWidget> dlg = Open(1, -1);
    QVERIFY(box(dlg, "edt_Code") && box(dlg, "edt_Name"));
    enter(dlg, "edt_Code", CodeField, QStringLiteral("K9 "), true);
    enter(dlg, "edt_Name", NameField, QStringLiteral(" 甲乙 "), true);
    dlg->findChild<QPushButton *>(QStringLiteral("btn_Save"))->click();
    QCOMPARE(rec.texts, QStringList{QStringLiteral("操作成功!")});
    QTRY_VERIFY(!dlg || !dlg->isVisible());
    delete dlg.data();
    const DbResult r = fm_DM->query(QStringLiteral("SELECT autoid,%1 AS c,%2 AS n FROM %3 WHERE %2 LIKE ?")
                                        .arg(CodeField, NameField, Table),
                                    {QStringLiteral("%甲乙%")});
    QVERIFY2(r.ok, qPrintable(r.error));
    QCOMPARE(r.size(), 1);
    QCOMPARE(r.value(0, QStringLiteral("c")).toString(), QStringLiteral("K9"));
    QCOMPARE(r.value(0, QStringLiteral("n")).toString(), QStringLiteral("甲乙"));

    rec.clear();
    dlg = Open(2, r.integer(0, QStringLiteral("autoid")));
    enter(dlg, "edt_Name", NameField, QStringLiteral("丙"), false);
    dlg->findChild<QPushButton *>(QStringLiteral("btn_Save"))->click();
    QCOMPARE(rec.texts, QStringList{QStringLiteral("操作成功!")});
    QTRY_VERIFY(!dlg || !dlg->isVisible());
    delete dlg.data();

    if (DuplicateText.isEmpty())
        return;
    rec.clear();
    dlg = Open(1, -1);
    enter(dlg, "edt_Code", CodeField, QStringLiteral("k9"), true);
    enter(dlg, "edt_Name", NameField, QStringLiteral("别的"), true);
    dlg->findChild<QPushButton *>(QStringLiteral("btn_Save"))->click();
    QCOMPARE(rec.texts, QStringList{DuplicateText});
    delete dlg.data();
}

inline int rowCount(const QString &Table)
{
    return int(fm_DM->query(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(Table)).integer(0, QStringLiteral("n")));
}

// A new record opens under Title with the code proposed after the newest one (none for the first
// record, whose code is typed first and may not stay empty), active and without a class (ClassBox).
inline void proposedCode(const std::function<QWidget *(int mode, qint64 id)> &Open, const QString &Title,
                         const QString &Code, const char *ClassBox, const QString &EmptyCodeText)
{
    TestPrompter rec;
    QPointer<QWidget> dlg = Open(1, -1);
    QVERIFY(box(dlg, "edt_Code") && box(dlg, "edt_Name") && box(dlg, ClassBox));
    QCOMPARE(box(dlg, "edt_Code")->text(), Code);
    QVERIFY(!dlg->findChild<QCheckBox *>(QStringLiteral("chk_Stop"))->isChecked());
    QVERIFY(box(dlg, ClassBox)->text().isEmpty());
    QCOMPARE(dlg->windowTitle(), Title);
    QCOMPARE(dlg->focusWidget(), Code.isEmpty() ? box(dlg, "edt_Code") : box(dlg, "edt_Name"));
    if (Code.isEmpty()) {
        typeInto(box(dlg, "edt_Name"), QStringLiteral("某某"));
        dlg->findChild<QPushButton *>(QStringLiteral("btn_Save"))->click();
        QCOMPARE(rec.texts, QStringList{EmptyCodeText});
    }
    dlg->close();
    QTRY_VERIFY(!dlg);
}

// A save the dialog refuses with Text: it stays open and the table keeps its rows. Code and Name are
// typed when given (the code replacing the proposed one); Elsewhere is what another workstation
// does to the record Id meanwhile: "delete" it or "recode" it.
inline void refusal(const std::function<QWidget *(int mode, qint64 id)> &Open, const QString &Table, qint64 Id,
                    int Mode, const QString &Code, const QString &Name, const QString &Elsewhere, const QString &Text)
{
    const int rows = rowCount(Table);
    TestPrompter rec;
    QPointer<QWidget> dlg = Open(Mode, Mode == 1 ? -1 : Id);
    QVERIFY(box(dlg, "edt_Code") && box(dlg, "edt_Name"));
    if (Mode == 2)
        QVERIFY(box(dlg, "edt_Code")->isReadOnly());
    if (!Code.isEmpty()) {
        box(dlg, "edt_Code")->selectAll();
        typeInto(box(dlg, "edt_Code"), Code);
    }
    if (!Name.isEmpty())
        typeInto(box(dlg, "edt_Name"), Name);
    if (Elsewhere == QLatin1String("delete"))
        QVERIFY(fm_DM->exec(QStringLiteral("DELETE FROM %1 WHERE autoid=?").arg(Table), {Id}));
    if (Elsewhere == QLatin1String("recode"))
        QVERIFY(fm_DM->exec(QStringLiteral("UPDATE %1 SET code=? WHERE autoid=?").arg(Table), {QStringLiteral("Z99"), Id}));
    dlg->findChild<QPushButton *>(QStringLiteral("btn_Save"))->click();
    QCOMPARE(rec.texts, QStringList{Text});
    QVERIFY(dlg && dlg->isVisible());
    QCOMPARE(rowCount(Table), Elsewhere == QLatin1String("delete") ? rows - 1 : rows);
    dlg->close();
    QTRY_VERIFY(!dlg);
}

} // namespace EditCases
