#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

class QMdiArea;
class QMdiSubWindow;
class QWidget;

// What windows need to know of each other: the main window (the parent of modeless edit dialogs
// and bill windows), windows found by name (an edit dialog reloads the list that opened it), and the
// window list of open MDI list windows that the main window shows.
class AppWindows : public QObject
{
    Q_OBJECT
public:
    static AppWindows *instance();

    static QWidget *mainWindow();             // nullptr before the main window exists (and in tests)
    static void setMainWindow(QWidget *w);
    static QWidget *findForm(const QString &objectName); // case-blind, among every live widget
    // Places a modeless window (an edit dialog, a bill window) inside the main window's area: a frame
    // of its own, centred (moved down and right off another placed window at the same spot), not
    // maximised and not in the window list; freed when it closes. It stays in front of the MDI
    // children, as a window placed over the main window does, so a click on the list under it does
    // not hide it. When it closes, the window that opened it (owner) becomes the active one again.
    static QMdiSubWindow *placeInArea(QMdiArea *area, QWidget *window, QWidget *owner = nullptr);
    // The frame of a placed window, nullptr for any other.
    static QMdiSubWindow *placedFrame(const QWidget *window);
    static QList<QMdiSubWindow *> placedFrames(const QMdiArea *area);
    // Brings a window inside the area forward as it is (restored when minimised) and activates it.
    static void bringForward(QMdiSubWindow *frame);

    // The window list: an MDI list window adds itself when shown and removes itself when destroyed.
    static void addToWindowList(QWidget *w);
    static void removeFromWindowList(QWidget *w);
    static QList<QWidget *> windowList();

signals:
    void windowListChanged();

private:
    QPointer<QWidget> m_main;
    QList<QPointer<QWidget>> m_list;
};
