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
#include "WindowRegistry.h"

void registerMasterDataWindows()
{
    WindowRegistry::add<Tfm_Dictionary>(QStringLiteral("fm_Dictionary"));
    WindowRegistry::add<Tfm_Dept>(QStringLiteral("fm_Dept"));
    WindowRegistry::add<Tfm_ProductClass>(QStringLiteral("fm_ProductClass"));
    WindowRegistry::add<Tfm_Product>(QStringLiteral("fm_Product"));
    WindowRegistry::add<Tfm_UnitClass>(QStringLiteral("fm_UnitClass"));
    WindowRegistry::add<Tfm_Units>(QStringLiteral("fm_Units"));
    WindowRegistry::add<Tfm_Employee>(QStringLiteral("fm_Employee"));
    WindowRegistry::add<Tfm_User>(QStringLiteral("fm_User"));
    WindowRegistry::add<Tfm_Company>(QStringLiteral("fm_Company"));
    WindowRegistry::add<Tfm_ChangePWD>(QStringLiteral("fm_ChangePWD"));
}
