/*
 * Gives every derived window a shared keyboard behaviour and look. The constructor installs an
 * application-wide event filter, so each form sees key presses before any control does.
 * eventFilter keeps only the presses aimed at this form's own focused control and hands them to
 * FormKeyDown, which turns Enter, Up and Down into focus moves through moveFocus. showEvent runs
 * FormShow once, on the first non-spontaneous show, to restyle all descendants. closeEvent runs
 * FormClose first; it can veto the close, or mark an MDI child and its frame for deletion.
 */
#include "BaseForm.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolBar>
#include <QTreeView>

Tfm_BaseForm::Tfm_BaseForm(QWidget *parent)
    : QDialog(parent)
{
    setFont(BaseFont());
    setSizeGripEnabled(false);
    // Every form installs itself on the application, so each open form is offered every key press;
    // ownsFocusWidget lets only the form holding the focused control act on it.
    qApp->installEventFilter(this);
}

QFont Tfm_BaseForm::BaseFont()
{
    QFont f;
    f.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"), QStringLiteral("WenQuanYi Micro Hei"),
                   QStringLiteral("Noto Sans CJK SC")});
    f.setPixelSize(12);
    return f;
}

QMdiSubWindow *Tfm_BaseForm::mdiSubWindow() const
{
    // Null when the form is a top-level window or sits in any parent that is not an MDI frame.
    return qobject_cast<QMdiSubWindow *>(parentWidget());
}

bool Tfm_BaseForm::passesEnterAsTab(const QWidget *w)
{
    static const QList<QByteArray> classes = {"QTableView", "QTableWidget", "QTreeView", "QTreeWidget",
                                              "QPlainTextEdit", "QTextEdit"};
    // The exact runtime class name is compared, so a subclass of QTableView under its own class
    // name is not matched and gets the form's Enter handling instead.
    return w && classes.contains(QByteArray(w->metaObject()->className()));
}

bool Tfm_BaseForm::keepsArrowKeys(const QWidget *w)
{
    static const QList<QByteArray> classes = {"QTableView", "QTableWidget", "QTreeView", "QTreeWidget",
                                              "QListView",  "QListWidget",  "QComboBox"};
    return w && classes.contains(QByteArray(w->metaObject()->className()));
}

bool Tfm_BaseForm::takesNoInput(const QWidget *w)
{
    if (auto *edit = qobject_cast<const QLineEdit *>(w))
        return edit->isReadOnly();
    if (auto *spin = qobject_cast<const QAbstractSpinBox *>(w))
        return spin->isReadOnly();
    return false;
}

void Tfm_BaseForm::moveFocus(bool next)
{
    QWidget *start = QApplication::focusWidget();
    focusNextPrevChild(next);
    // Pass over read-only boxes, but never round the window more than once.
    QWidget *first = QApplication::focusWidget();
    // Example: focus is on A, and B and C are read-only. The first move lands on B, the loop steps
    // to C and then to A, which equals start and ends the loop. Meeting first again stops the loop
    // when start is never reached.
    for (QWidget *w = first; w && w != start && takesNoInput(w);) {
        focusNextPrevChild(next);
        w = QApplication::focusWidget();
        if (w == first)
            break;
    }
}

bool Tfm_BaseForm::ownsFocusWidget(QObject *receiver) const
{
    QWidget *w = qobject_cast<QWidget *>(receiver);
    // Key events passed on to parents after a control ignores them fail this test, so each press
    // is acted on only once.
    if (!w || w != QApplication::focusWidget())
        return false;
    // The key belongs to the focused control's own window: the nearest base form, unless another
    // window (a message box, a plain dialog opened by this one) lies in between.
    for (QWidget *p = w; p; p = p->parentWidget()) {
        if (auto *form = qobject_cast<Tfm_BaseForm *>(p))
            return form == this;
        if (p->isWindow())
            return false;
    }
    return false;
}

bool Tfm_BaseForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress && ownsFocusWidget(watched)) {
        // Alt with a letter is a command key: a button's mnemonic has taken it before this, and
        // one that nothing takes is dropped, never typed into the focused box.
        auto *key = static_cast<QKeyEvent *>(event);
        // Ctrl together with Alt is let through, so characters typed with that combination still
        // reach the box.
        if ((key->modifiers() & Qt::AltModifier) && !(key->modifiers() & Qt::ControlModifier) && !key->text().isEmpty()
            && key->text().at(0).isPrint())
            return true;
        return FormKeyDown(key);
    }
    return QDialog::eventFilter(watched, event);
}

bool Tfm_BaseForm::FormKeyDown(QKeyEvent *event)
{
    QWidget *focused = QApplication::focusWidget();
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (passesEnterAsTab(focused)) {
            // Grids and memos move on in their own way, as on Tab.
            QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
            QApplication::sendEvent(focused, &tab);
            return true;
        }
        // Any other control, a plain line edit included, moves to the next tab stop that takes
        // input; the key is consumed and never reaches the control.
        moveFocus(true);
        return true;
    case Qt::Key_Up:
        // Lists, grids and combo boxes keep Up and Down for their own row or item changes.
        if (keepsArrowKeys(focused))
            return false;
        moveFocus(false);
        return true;
    case Qt::Key_Down:
        if (keepsArrowKeys(focused))
            return false;
        moveFocus(true);
        return true;
    default:
        return false;
    }
}

void Tfm_BaseForm::keyPressEvent(QKeyEvent *event)
{
    // An Enter that no control used never clicks a default button; an MDI child is not closed by Esc.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Accepting without calling QDialog keeps its default-button handling from running.
        event->accept();
        return;
    }
    // Esc reaches QDialog, which rejects the dialog, only for a modal top-level dialog.
    if (event->key() == Qt::Key_Escape && (isMdiChild() || !isModal())) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfm_BaseForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Spontaneous shows come from the window system, such as restoring a minimised window;
    // m_formShown stops later programmatic shows, so FormShow runs once per form.
    if (!event->spontaneous() && !m_formShown) {
        m_formShown = true;
        FormShow();
    }
}

void Tfm_BaseForm::closeEvent(QCloseEvent *event)
{
    FormClose(event);
    // A descendant's FormClose can ignore the event to keep the window open; a QCloseEvent starts
    // accepted, so the base version lets it through.
    if (!event->isAccepted())
        return;
    QDialog::closeEvent(event);
    // Closed from inside (an exit button): the frame around an MDI child goes with it.
    if (QMdiSubWindow *sub = mdiSubWindow())
        sub->close();
}

void Tfm_BaseForm::FormShow()
{
    const QColor windowColour = palette().color(QPalette::Window);
    // findChildren is recursive, so widgets inside layouts, group boxes and frames are all
    // restyled in one pass.
    const QList<QWidget *> children = findChildren<QWidget *>();
    for (QWidget *w : children) {
        // For QLabel, QFrame and QWidget the exact class name is compared, so their subclasses are
        // left alone; the qobject_cast branches also catch subclasses. The first matching branch
        // wins.
        const QByteArray cls = w->metaObject()->className();
        if (cls == "QLabel") {
            // Labels stop painting their own background and show whatever lies behind them.
            w->setAutoFillBackground(false);
        } else if (cls == "QFrame" || cls == "QWidget" || qobject_cast<QToolBar *>(w)) {
            QPalette pal = w->palette();
            pal.setColor(QPalette::Window, windowColour);
            w->setPalette(pal);
        } else if (auto *box = qobject_cast<QGroupBox *>(w)) {
            QPalette pal = box->palette();
            // Only the Window colour of the disabled state is set, so a disabled group box keeps
            // the form's background.
            pal.setColor(QPalette::Disabled, QPalette::Window, windowColour);
            box->setPalette(pal);
        } else if (auto *view = qobject_cast<QTableView *>(w)) {
            view->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
            view->verticalHeader()->setMinimumWidth(25);
        } else if (auto *tree = qobject_cast<QTreeView *>(w)) {
            tree->header()->setDefaultAlignment(Qt::AlignCenter);
        } else if (auto *check = qobject_cast<QCheckBox *>(w)) {
            QPalette pal = check->palette();
            pal.setColor(QPalette::Base, QColor(0xFA, 0xFA, 0xFA));
            check->setPalette(pal);
        }
    }
}

void Tfm_BaseForm::FormClose(QCloseEvent *event)
{
    Q_UNUSED(event);
    // Only an MDI child and its frame are marked for deletion; the lifetime of a top-level dialog
    // is left to whoever created it.
    if (QMdiSubWindow *sub = mdiSubWindow()) {
        sub->setAttribute(Qt::WA_DeleteOnClose);
        setAttribute(Qt::WA_DeleteOnClose);
    }
}
