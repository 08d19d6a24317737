#include "AppTerminate.h"

#include <QCoreApplication>

namespace {
bool requested = false;
}

void RequestTerminate()
{
    // The login sees the flag and closes with Cancel; once the main loop runs, it is ended too.
    requested = true;
    if (QCoreApplication::instance())
        QMetaObject::invokeMethod(QCoreApplication::instance(), [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
}

bool TerminateRequested()
{
    return requested;
}

void ClearTerminateRequest()
{
    requested = false;
}
