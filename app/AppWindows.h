#pragma once
#include <QList>
#include <QObject>
#include <QPointer>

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
