#pragma once
#include <QColor>
#include <QDialog>
#include <QFont>

class QKeyEvent;
class QMdiSubWindow;
class QPushButton;

// The base of every window but the main window: Enter, Up and Down move between controls, an MDI
// child frees itself when closed, and every show gives the window one uniform look.
//
// The window sees every key before its controls (key preview). Descendants replace FormKeyDown,
// FormShow and FormClose and call the base first where their window wants the base behaviour.
// FormShow runs when the window is first shown; restoring a minimised MDI child or bringing an open
// window forward shows it as it was.
class Tfm_BaseForm : public QDialog
{
    Q_OBJECT
public:
    explicit Tfm_BaseForm(QWidget *parent = nullptr);

    // Stopped records are drawn by the list windows in red, in the windows' own font (BaseFont).
    static QColor StyleRedColor() { return QColor(Qt::red); }
    static QFont BaseFont(); // 宋体 12 px, with a font that this machine has as fallback

    QMdiSubWindow *mdiSubWindow() const; // non-null while shown as an MDI child
    bool isMdiChild() const { return mdiSubWindow() != nullptr; }

    // Class names (exact, not ancestors) whose own handling of Enter, or of Up and Down, is kept.
    static bool passesEnterAsTab(const QWidget *w);
    static bool keepsArrowKeys(const QWidget *w);
    // A box that shows a value but takes no input (a read-only text or number box): the key moves
    // pass over it.
    static bool takesNoInput(const QWidget *w);

protected:
    // Returns true when the key was used up by a focus move and must not reach the control.
    virtual bool FormKeyDown(QKeyEvent *event);
    virtual void FormShow();
    virtual void FormClose(QCloseEvent *event);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

    // Moves the focus to the next (or previous) tab stop that takes input.
    void moveFocus(bool next);

private:
    bool ownsFocusWidget(QObject *receiver) const;
    bool m_formShown = false; // the show handler runs once per window
};

// A window that edits settings with a save and an exit button; the exit leaves without saving.
class Tfm_SaveExitForm : public Tfm_BaseForm
{
    Q_OBJECT
public:
    using Tfm_BaseForm::Tfm_BaseForm;

    QPushButton *btn_Save = nullptr;
    QPushButton *btn_Exit = nullptr;

public slots:
    virtual void btn_SaveClick() = 0;
    virtual void btn_ExitClick() { reject(); }
};
