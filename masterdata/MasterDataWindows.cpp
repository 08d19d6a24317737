/*
 * Binds ten window keys to the window classes that WindowRegistry builds for them. The calls only
 * register the types, so no window is created here. registerMasterDataWindows has to run before
 * any of these keys is looked up, or the registry has nothing to build for it.
 */
#include "MasterDataWindows.h"

#include "ChangePWD.h"
#include "Company.h"
#include "Dept.h"
#include "Dictionary.h"
#include "Employee.h"
#include "Product.h"
#include "ProductClass.h"
#include "UnitClass.h"
#include "Units.h"
#include "User.h"
#include "WindowKeys.h"
#include "WindowRegistry.h"

void registerMasterDataWindows()
{
    WindowRegistry::add<Tfm_Dictionary>(WindowKeys::Dictionary);
    WindowRegistry::add<Tfm_Dept>(WindowKeys::Dept);
    WindowRegistry::add<Tfm_ProductClass>(WindowKeys::ProductClass);
    WindowRegistry::add<Tfm_Product>(WindowKeys::Product);
    WindowRegistry::add<Tfm_UnitClass>(WindowKeys::UnitClass);
    WindowRegistry::add<Tfm_Units>(WindowKeys::Units);
    WindowRegistry::add<Tfm_Employee>(WindowKeys::Employee);
    WindowRegistry::add<Tfm_User>(WindowKeys::User);
    WindowRegistry::add<Tfm_Company>(WindowKeys::Company);
    WindowRegistry::add<Tfm_ChangePWD>(WindowKeys::ChangePWD);
}
