/*
 * Creates the import window with the kind that Inport::PartnerKind returns.
 */
#include "DWInport.h"

Tfm_DWInport *fm_DWInport = nullptr;

Tfm_DWInport::Tfm_DWInport(QWidget *parent)
    : TInportBase(Inport::PartnerKind(), parent)
{
}
