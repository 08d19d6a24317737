#pragma once
#include <QString>
#include <functional>

class QAction;
class QBoxLayout;
class QMenu;
class QObject;
class QToolButton;
class QWidget;
class TReportCommands;

// The pieces of a list window's tool bar, alike in the flat and tree lists and the bill queries.
namespace ListToolBar {

// A text button added to the bar's layout.
QToolButton *button(QWidget *bar, QBoxLayout *layout, const QString &name, const QString &caption);
// A command of the window, run when triggered.
QAction *command(QObject *window, const QString &name, const QString &caption, const std::function<void()> &run);
// The print button's report commands over the window's fields and variable operations: a click
// prints, its menu (*menu, "pop_Print") holds the report commands and the export (*exportAction).
TReportCommands *report(QWidget *window, QToolButton *btn_Report, const QString &RightCode, const QString &ModuleName,
                        const QString &FormCode, QString &ReportCode, const std::function<void()> &define,
                        const std::function<void()> &set, QMenu **menu, QAction **exportAction);

} // namespace ListToolBar
