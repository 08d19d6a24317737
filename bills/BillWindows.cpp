/*
 * Registers the bill entry, bill query and line query windows with the window registry under their
 * keys.
 */
#include "BillWindows.h"

#include "LSDJCX.h"
#include "LSGLEdit.h"
#include "LSMXCX.h"
#include "WindowKeys.h"
#include "WindowRegistry.h"

void registerBillWindows()
{
    WindowRegistry::add<Tfm_LSGLEdit>(WindowKeys::Bill);
    WindowRegistry::add<Tfm_LSDJCX>(WindowKeys::BillQuery);
    WindowRegistry::add<Tfm_LSMXCX>(WindowKeys::LineQuery);
}
