/*
 * Provides free functions that build the tool-bar pieces list windows share. They make text-only
 * buttons placed into a given layout, actions whose trigger runs a callable, and the print
 * button's report commands with their menu and export action.
 */
#include "ListToolBar.h"

#include "ReportCommands.h"

#include <QAction>
#include <QBoxLayout>
#include <QMenu>
#include <QToolButton>

QToolButton *ListToolBar::button(QWidget *bar, QBoxLayout *layout, const QString &name, const QString &caption)
{
    auto *b = new QToolButton(bar);
    b->setObjectName(name);
    b->setText(caption);
    b->setToolButtonStyle(Qt::ToolButtonTextOnly);
    b->setMinimumSize(52, 36);
    b->setAutoRaise(true);
    layout->addWidget(b);
    return b;
}

QAction *ListToolBar::command(QObject *window, const QString &name, const QString &caption,
                              const std::function<void()> &run)
{
    auto *a = new QAction(caption, window);
    a->setObjectName(name);
    // The window is the connection's context, so run stops being called once the window is
    // destroyed.
    QObject::connect(a, &QAction::triggered, window, run);
    return a;
}

TReportCommands *ListToolBar::report(QWidget *window, QToolButton *btn_Report, const QString &RightCode,
                                     const QString &ModuleName, const QString &FormCode, QString &ReportCode,
                                     const std::function<void()> &define, const std::function<void()> &set,
                                     QMenu **menu, QAction **exportAction)
{
    auto *r = new TReportCommands(window, RightCode, ModuleName, FormCode, ReportCode);
    *menu = r->addMenu(btn_Report, QStringLiteral("pop_Print"), true, "btn_PrintClick");
    r->DefineVariables = define;
    r->SetVariables = set;
    *exportAction = (*menu)->findChild<QAction *>(QStringLiteral("btn_Export"));
    return r;
}
