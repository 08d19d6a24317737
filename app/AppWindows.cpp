/*
 * Keeps the shared window state in one lazily created instance: the main window and the list of
 * open MDI list windows, held as QPointer so that a destroyed widget reads as null. placeInArea
 * marks each frame it makes with a dynamic property, and placedFrame, placedFrames and
 * bringForward use that mark to tell these frames from ordinary children.
 */
#include "AppWindows.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTimer>
#include <QWidget>

AppWindows *AppWindows::instance()
{
    // Created on the first call and never deleted, so the static accessors work at any time after
    // it.
    static AppWindows *inst = new AppWindows;
    return inst;
}

QWidget *AppWindows::mainWindow()
{
    return instance()->m_main;
}

void AppWindows::setMainWindow(QWidget *w)
{
    instance()->m_main = w;
}

QWidget *AppWindows::findForm(const QString &objectName)
{
    const QString name = objectName.trimmed();
    if (name.isEmpty())
        return nullptr;
    // Linear scan over every live widget; when several widgets share the name, the first one Qt
    // lists is returned.
    const QList<QWidget *> all = QApplication::allWidgets();
    for (QWidget *w : all)
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

namespace {
// Set to true on each frame that placeInArea makes; the other functions test it to tell these
// frames from list windows.
const char *const PlacedProperty = "nvkdPlaced";
const int CascadeStep = 24;
}

QMdiSubWindow *AppWindows::placeInArea(QMdiArea *area, QWidget *window, QWidget *owner)
{
    const QList<QMdiSubWindow *> others = placedFrames(area);
    // The area's own setting is saved here and put back once the frame is shown, so only this one
    // activation skips maximising.
    const bool keep = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    QMdiSubWindow *frame = area->addSubWindow(window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                                                          | Qt::WindowCloseButtonHint | Qt::WindowStaysOnTopHint);
    frame->setProperty(PlacedProperty, true);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    frame->show();
    frame->adjustSize();
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keep);
    const QRect r = area->viewport()->rect();
    // Centred in the viewport and clamped at 0: a 300-wide frame in a 1000-wide viewport starts at
    // x 350.
    QPoint at(qMax(0, (r.width() - frame->width()) / 2), qMax(0, (r.height() - frame->height()) / 2));
    // A second dialog never hides the first exactly.
    for (bool moved = true; moved;) {
        moved = false;
        for (QMdiSubWindow *o : others)
            if (o->pos() == at) {
                at += QPoint(CascadeStep, CascadeStep);
                moved = true;
            }
    }
    frame->move(at);
    frame->raise();
    area->setActiveSubWindow(frame);
    // Made active while a list is maximised, the area would maximise the dialog too: it keeps its size.
    QObject::connect(frame, &QMdiSubWindow::windowStateChanged, frame, [frame](Qt::WindowStates, Qt::WindowStates now) {
        if (now & Qt::WindowMaximized)
            QTimer::singleShot(0, frame, [frame] { frame->showNormal(); });
    });
    if (owner) {
        // Once the frame has gone (and the area has made some other window active), the owner is
        // made active again; nothing is touched while windows are being destroyed.
        QPointer<QMdiArea> inArea(area);
        QObject::connect(frame, &QObject::destroyed, owner, [owner, inArea] {
            // Deferred until destruction is over; the QPointer covers an area that is already
            // gone, and the owner must still sit in a frame of that area.
            QTimer::singleShot(0, owner, [owner, inArea] {
                auto *sub = qobject_cast<QMdiSubWindow *>(owner->parentWidget());
                if (inArea && sub && inArea->subWindowList().contains(sub))
                    inArea->setActiveSubWindow(sub);
            });
        });
    }
    return frame;
}

QMdiSubWindow *AppWindows::placedFrame(const QWidget *window)
{
    auto *frame = window ? qobject_cast<QMdiSubWindow *>(window->parentWidget()) : nullptr;
    return frame && frame->property(PlacedProperty).toBool() ? frame : nullptr;
}

QList<QMdiSubWindow *> AppWindows::placedFrames(const QMdiArea *area)
{
    QList<QMdiSubWindow *> out;
    const QList<QMdiSubWindow *> subs = area->subWindowList(QMdiArea::CreationOrder);
    for (QMdiSubWindow *s : subs)
        if (s->property(PlacedProperty).toBool())
            out << s;
    return out;
}

void AppWindows::bringForward(QMdiSubWindow *frame)
{
    if (!frame)
        return;
    if (frame->isMinimized())
        frame->showNormal();
    frame->raise();
    if (QMdiArea *area = frame->mdiArea()) {
        const bool keep = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
        // A placed frame is activated without maximising even when the area maximises the others;
        // the area's setting comes back afterwards.
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, placedFrames(area).contains(frame) || keep);
        area->setActiveSubWindow(frame);
        area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keep);
    }
}

void AppWindows::addToWindowList(QWidget *w)
{
    AppWindows *self = instance();
    // Adding a widget that is already in the list changes nothing and emits nothing.
    for (const auto &p : std::as_const(self->m_list))
        if (p == w)
            return;
    self->m_list << w;
    emit self->windowListChanged();
}

void AppWindows::removeFromWindowList(QWidget *w)
{
    AppWindows *self = instance();
    bool changed = false;
    // Walks backwards so that removeAt keeps the remaining indexes valid; it also drops entries
    // whose widget is already destroyed, and emits once if anything was removed.
    for (int i = self->m_list.size() - 1; i >= 0; --i)
        if (self->m_list[i].isNull() || self->m_list[i] == w) {
            self->m_list.removeAt(i);
            changed = true;
        }
    if (changed)
        emit self->windowListChanged();
}

QList<QWidget *> AppWindows::windowList()
{
    QList<QWidget *> out;
    for (const auto &p : std::as_const(instance()->m_list))
        if (p)
            out << p.data();
    return out;
}
