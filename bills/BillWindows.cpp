#include "BillWindows.h"

#include "LSGLEdit.h"
#include "WindowRegistry.h"

void registerBillWindows()
{
    WindowRegistry::add(QStringLiteral("fm_LSGLEdit"), [](QWidget *parent) { return new Tfm_LSGLEdit(parent); });
}
