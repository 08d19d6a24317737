#pragma once
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include <cstdio>
#include <unistd.h>

// Installed on the application: ends the process once `window` has been exposed and painted.
class EndWhenShown : public QObject
{
public:
    explicit EndWhenShown(QWidget *window) : m_window(window) {}
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Expose && watched == m_window->windowHandle() && m_window->windowHandle()->isExposed())
            QTimer::singleShot(0, [] { // after the expose has been painted
                std::fflush(stdout);
                _exit(0);
            });
        return false;
    }

private:
    QWidget *m_window;
};
