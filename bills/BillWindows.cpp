#include "BillWindows.h"

#include "LSDJCX.h"
#include "LSGLEdit.h"
#include "LSMXCX.h"
#include "WindowRegistry.h"

void registerBillWindows()
{
    WindowRegistry::add(QStringLiteral("fm_LSGLEdit"), [](QWidget *parent) { return new Tfm_LSGLEdit(parent); });
    WindowRegistry::add(QStringLiteral("fm_LSDJCX"), [](QWidget *parent) { return new Tfm_LSDJCX(parent); });
    WindowRegistry::add(QStringLiteral("fm_LSMXCX"), [](QWidget *parent) { return new Tfm_LSMXCX(parent); });
}
