#pragma once
#include <QString>

// The application object as the start-up prepares it, before the data module and the login.
extern const QString AppTitle; // "Norvale . 销售送货开单软件", the main window's caption

// Name, style, font and icon of the application, and Qt's own buttons and boxes in Chinese (是/否).
// The title goes on the main window only: a display name set on the application would be appended
// by the desktop to the caption of every dialog and message box.
void InitApplication();

// The memory allocator's thresholds (glibc) and the painter's helper threads for the program's
// work: called first thing at start.
void TuneRuntime();
