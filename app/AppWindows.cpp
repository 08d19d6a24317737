#include "AppWindows.h"

#include <QApplication>
#include <QFileDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

AppWindows *AppWindows::instance()
{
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
    const QList<QWidget *> all = QApplication::allWidgets();
    for (QWidget *w : all)
        if (w->objectName().compare(name, Qt::CaseInsensitive) == 0)
            return w;
    return nullptr;
}

QMdiSubWindow *AppWindows::placeInArea(QMdiArea *area, QWidget *window)
{
    const bool keep = area->testOption(QMdiArea::DontMaximizeSubWindowOnActivation);
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, true);
    QMdiSubWindow *frame = area->addSubWindow(
        window, Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    frame->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    frame->show();
    frame->adjustSize();
    area->setOption(QMdiArea::DontMaximizeSubWindowOnActivation, keep);
    const QRect r = area->viewport()->rect();
    frame->move(qMax(0, (r.width() - frame->width()) / 2), qMax(0, (r.height() - frame->height()) / 2));
    frame->raise();
    area->setActiveSubWindow(frame);
    return frame;
}

void AppWindows::addToWindowList(QWidget *w)
{
    AppWindows *self = instance();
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

QString AppWindows::chooseSaveFile(QWidget *owner, const QString &dialogName, const QString &folder,
                                   const QString &fileName, const QString &suffix, const QString &filter)
{
    QFileDialog dialog(owner);
    dialog.setObjectName(dialogName);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite);
    dialog.setDefaultSuffix(suffix);
    dialog.setNameFilter(filter);
    dialog.setDirectory(folder);
    dialog.selectFile(fileName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return QString();
    return dialog.selectedFiles().constFirst();
}
