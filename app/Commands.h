#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// How the main window carries out a command.
enum class CommandKind {
    List,   // an MDI list window, one per form: opened, or brought forward when open
    Dialog, // a modal dialog, freed when it closes
    Bill,   // a new bill window each time, in add mode, placed inside the main window
    Own,    // carried out by the main window itself (backup, restore)
};

// A command of the main window's menus, described once: the main window builds its menu entry, its
// rights gate and its handler from it, the navigation window its buttons and links.
struct Command
{
    QString action;  // the action's objectName, "act_Dept"
    QString caption; // the menu entry
    QString menu;    // the top-level menu it sits in
    QString form;    // the window registry's key; empty for the main window's own commands
    QString right;   // the right that gates the command; empty when anyone may run it
    CommandKind kind;
};

namespace Commands {
const QList<Command> &all();                // in menu order
const Command *find(const QString &action); // nullptr when unknown
QStringList menus();                        // the top-level menus, in order
}
