#include "BillWindows.h"

#include "LSDJCX.h"
#include "LSGLEdit.h"
#include "LSMXCX.h"
#include "WindowRegistry.h"

void registerBillWindows()
{
    WindowRegistry::add<Tfm_LSGLEdit>(QStringLiteral("fm_LSGLEdit"));
    WindowRegistry::add<Tfm_LSDJCX>(QStringLiteral("fm_LSDJCX"));
    WindowRegistry::add<Tfm_LSMXCX>(QStringLiteral("fm_LSMXCX"));
}
