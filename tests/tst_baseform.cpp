// The base form's keys, close behaviour and look, driven offscreen.
#include "BaseForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>
#include <QtTest>

namespace {
// A specialised grid: descends from a grid but is not one of the classes that keep their keys.
class SpecialGrid : public QTableView
{
    Q_OBJECT
};

// Widgets are created in the order the key tests expect focus to move: edt_A, edt_B, cmb_C,
// gd_List, gd_Special, edt_Memo, btn_Save. The label comes last and takes no focus.
class Form : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Form(QWidget *parent = nullptr)
        : Tfm_BaseForm(parent)
    {
        auto *lay = new QVBoxLayout(this);
        for (const char *name : {"edt_A", "edt_B"}) {
            auto *e = new QLineEdit(this);
            e->setObjectName(QLatin1String(name));
            lay->addWidget(e);
        }
        cmb = new QComboBox(this);
        cmb->setObjectName(QStringLiteral("cmb_C"));
        cmb->addItems({"1", "2", "3"});
        lay->addWidget(cmb);
        grid = new QTableView(this);
        grid->setObjectName(QStringLiteral("gd_List"));
        model.setRowCount(3);
        model.setColumnCount(3);
        grid->setModel(&model);
        lay->addWidget(grid);
        // SpecialGrid is made without a parent and reparented afterwards. The keyMoves row still
        // expects Down from it to land on edt_Memo, the widget created next.
        special = new SpecialGrid;
        special->setParent(this);
        special->setObjectName(QStringLiteral("gd_Special"));
        lay->addWidget(special);
        memo = new QPlainTextEdit(this);
        memo->setObjectName(QStringLiteral("edt_Memo"));
        lay->addWidget(memo);
        // The &S in the caption gives Alt+S to this button for altLetterTypesNothing. setDefault
        // makes it the button a plain Qt dialog would click on Enter, which
        // enterNeverClicksAButton expects the form to prevent.
        btn = new QPushButton(QStringLiteral("保存(&S)"), this);
        btn->setObjectName(QStringLiteral("btn_Save"));
        btn->setDefault(true);
        lay->addWidget(btn);
        // Counts every activation, so tests can prove that Enter never clicks the button and that
        // Alt+S clicks it exactly once.
        connect(btn, &QPushButton::clicked, this, [this] { ++clicks; });
        lbl = new QLabel(QStringLiteral("编码："), this);
        lay->addWidget(lbl);
    }
    QComboBox *cmb;
    QTableView *grid;
    SpecialGrid *special;
    QPlainTextEdit *memo;
    QPushButton *btn;
    QLabel *lbl;
    // A 3x3 model gives the grid real cells, so Enter-as-Tab can move the current index from (0,0)
    // to (0,1).
    QStandardItemModel model;
    int clicks = 0;
};

// The application-wide focus widget is null when no window has focus, so keyMoves checks it before
// reading its name.
QWidget *focused()
{
    return QApplication::focusWidget();
}
}

class tst_baseform : public QObject
{
    Q_OBJECT
private slots:
    void keyMoves_data();
    void keyMoves();
    void enterInGridActsAsTab();
    void enterNeverClicksAButton();
    void altLetterTypesNothing();
    void keysOfADialogOpenedByAForm();
    void mdiChildFreesItselfOnClose();
    void showGivesUniformLook();
};

// Each row gives the name of the widget focused first, the key pressed, and the name of the widget
// expected to hold focus afterwards. Rows cover both Enter keys, Up/Down in plain and exempt
// widgets, and an unhandled key.
void tst_baseform::keyMoves_data()
{
    QTest::addColumn<QString>("from");
    QTest::addColumn<int>("key");
    QTest::addColumn<QString>("to");
    QTest::newRow("enter in a text box") << "edt_A" << int(Qt::Key_Return) << "edt_B";
    QTest::newRow("keypad enter") << "edt_A" << int(Qt::Key_Enter) << "edt_B";
    QTest::newRow("down in a text box") << "edt_A" << int(Qt::Key_Down) << "edt_B";
    QTest::newRow("up in a text box") << "edt_B" << int(Qt::Key_Up) << "edt_A";
    QTest::newRow("up in a combo box stays") << "cmb_C" << int(Qt::Key_Up) << "cmb_C";
    QTest::newRow("down in a grid stays") << "gd_List" << int(Qt::Key_Down) << "gd_List";
    QTest::newRow("down in a specialised grid moves") << "gd_Special" << int(Qt::Key_Down) << "edt_Memo";
    QTest::newRow("other keys do nothing") << "edt_A" << int(Qt::Key_Left) << "edt_A";
}

void tst_baseform::keyMoves()
{
    QFETCH(QString, from);
    QFETCH(int, key);
    QFETCH(QString, to);
    Form f;
    f.show();
    // Focus changes and key handling need an active window. Without this wait, setFocus may not
    // take effect and every row would fail for the wrong reason.
    QVERIFY(QTest::qWaitForWindowActive(&f));
    QWidget *start = f.findChild<QWidget *>(from);
    QVERIFY(start);
    start->setFocus();
    // Checking that the start widget really holds focus makes a failure point at the key handling,
    // not at the setup.
    QCOMPARE(focused(), start);
    QTest::keyClick(start, Qt::Key(key));
    QVERIFY(focused());
    QCOMPARE(focused()->objectName(), to);
    // Shift plays no part.
    if (key == Qt::Key_Return) {
        // The first press moved focus on, so it is put back on the start widget before Enter is
        // repeated with Shift held. The result must be the same target.
        start->setFocus();
        QTest::keyClick(start, Qt::Key_Return, Qt::ShiftModifier);
        QCOMPARE(focused()->objectName(), to);
    }
}

void tst_baseform::enterInGridActsAsTab()
{
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    // Focus stays on the grid with cell (0,0) current. A Tab-like move inside the grid then shows
    // up as (0,1) becoming current, while focus between widgets does not change.
    f.grid->setFocus();
    f.grid->setCurrentIndex(f.model.index(0, 0));
    QTest::keyClick(f.grid, Qt::Key_Return);
    QCOMPARE(focused(), f.grid);                    // no move between controls
    QCOMPARE(f.grid->currentIndex(), f.model.index(0, 1)); // the grid's own Tab
}

void tst_baseform::enterNeverClicksAButton()
{
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto *b = f.findChild<QLineEdit *>(QStringLiteral("edt_B"));
    b->setFocus();
    QTest::keyClick(b, Qt::Key_Return);
    // Enter in edt_B has already moved focus on to cmb_C, so the button is focused by hand to test
    // Enter pressed on the button itself.
    f.btn->setFocus();
    QTest::keyClick(f.btn, Qt::Key_Return);
    // Neither Enter in an edit, which a default button would normally take, nor Enter on the
    // focused button may count a click, and the form must stay open.
    QCOMPARE(f.clicks, 0);
    QVERIFY(f.isVisible());
}

void tst_baseform::altLetterTypesNothing()
{
    // Alt with a letter reaches a button's mnemonic; without one it is dropped, not typed.
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowActive(&f));
    auto *a = f.findChild<QLineEdit *>(QStringLiteral("edt_A"));
    a->setFocus();
    QTest::keyClicks(a, QStringLiteral("abc"));
    // With the text selected, any character typed in would replace all of "abc". An unchanged text
    // therefore shows that Alt+Q inserted nothing.
    a->selectAll();
    QTest::keyClick(a, Qt::Key_Q, Qt::AltModifier);
    QCOMPARE(a->text(), QStringLiteral("abc"));
    QTest::keyClick(a, Qt::Key_S, Qt::AltModifier);
    // QTRY_COMPARE keeps processing events until the count reaches 1 or times out. The text check
    // after it shows the S was not typed into the edit.
    QTRY_COMPARE(f.clicks, 1);
    QCOMPARE(a->text(), QStringLiteral("abc"));
    // The multi-line editor must drop Alt+Q as well, so its text stays empty.
    f.memo->setFocus();
    QTest::keyClick(f.memo, Qt::Key_Q, Qt::AltModifier);
    QVERIFY(f.memo->toPlainText().isEmpty());
}

void tst_baseform::keysOfADialogOpenedByAForm()
{
    // A plain dialog opened by a form keeps its own Enter: its default button answers.
    Form f;
    f.show();
    // The dialog is a child of the form but a plain QDialog. The test expects the form's Enter
    // handling not to reach it, so Qt's default-button behaviour accepts it.
    QDialog dlg(&f);
    auto *edit = new QLineEdit(&dlg);
    auto *ok = new QPushButton(QStringLiteral("OK"), &dlg);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, &dlg, &QDialog::accept);
    auto *lay = new QVBoxLayout(&dlg);
    lay->addWidget(edit);
    lay->addWidget(ok);
    dlg.show();
    QVERIFY(QTest::qWaitForWindowActive(&dlg));
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(dlg.result(), int(QDialog::Accepted));
    // The form's own default button must not have been clicked by the dialog's Enter.
    QCOMPARE(f.clicks, 0);
}

void tst_baseform::mdiChildFreesItselfOnClose()
{
    QMdiArea area;
    area.resize(800, 600);
    area.show();
    // Allocated on the heap because closing it inside an MDI area is expected to delete it. The
    // QPointers below become null on deletion instead of dangling.
    auto *f = new Form;
    QMdiSubWindow *sub = area.addSubWindow(f);
    f->show();
    QPointer<Form> pf(f);
    QPointer<QMdiSubWindow> ps(sub);
    QVERIFY(f->isMdiChild());
    f->close(); // an exit button inside the window
    // Both guards are polled while events are processed: the form and the subwindow that wrapped
    // it must both be destroyed.
    QTRY_VERIFY(pf.isNull());
    QTRY_VERIFY(ps.isNull());

    // A dialog that is not an MDI child is kept by whoever owns it.
    Form dlg;
    dlg.show();
    dlg.close();
    // This form lives on the stack. If closing it set WA_DeleteOnClose, it would be deleted once
    // by Qt and again when it goes out of scope.
    QVERIFY(!dlg.testAttribute(Qt::WA_DeleteOnClose));
}

void tst_baseform::showGivesUniformLook()
{
    Form f;
    f.show();
    QVERIFY(QTest::qWaitForWindowExposed(&f));
    // Show is expected to centre the grid's header text, leave labels without a filled background,
    // and set a 12-pixel font on the form.
    QCOMPARE(f.grid->horizontalHeader()->defaultAlignment(), Qt::AlignCenter);
    QVERIFY(!f.lbl->autoFillBackground());
    QCOMPARE(Tfm_BaseForm::StyleRedColor(), QColor(Qt::red));
    QCOMPARE(f.font().pixelSize(), 12);
}

QTEST_MAIN(tst_baseform)
#include "tst_baseform.moc"
