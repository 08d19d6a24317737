/*
 * Builds the import window for the kind that Inport::ProductKind() returns; all its behaviour
 * comes from TInportBase.
 */
#include "WPInport.h"

Tfm_WPInport *fm_WPInport = nullptr;

Tfm_WPInport::Tfm_WPInport(QWidget *parent)
    : TInportBase(Inport::ProductKind(), parent)
{
}
