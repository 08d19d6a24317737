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
    WindowRegistry::add(QStringLiteral("fm_Dictionary"), [](QWidget *parent) { return new Tfm_Dictionary(parent); });
    WindowRegistry::add(QStringLiteral("fm_Dept"), [](QWidget *parent) { return new Tfm_Dept(parent); });
    WindowRegistry::add(QStringLiteral("fm_ProductClass"), [](QWidget *parent) { return new Tfm_ProductClass(parent); });
    WindowRegistry::add(QStringLiteral("fm_Product"), [](QWidget *parent) { return new Tfm_Product(parent); });
    WindowRegistry::add(QStringLiteral("fm_UnitClass"), [](QWidget *parent) { return new Tfm_UnitClass(parent); });
    WindowRegistry::add(QStringLiteral("fm_Units"), [](QWidget *parent) { return new Tfm_Units(parent); });
    WindowRegistry::add(QStringLiteral("fm_Employee"), [](QWidget *parent) { return new Tfm_Employee(parent); });
    WindowRegistry::add(QStringLiteral("fm_User"), [](QWidget *parent) { return new Tfm_User(parent); });
    WindowRegistry::add(QStringLiteral("fm_Company"), [](QWidget *parent) { return new Tfm_Company(parent); });
    WindowRegistry::add(QStringLiteral("fm_ChangePWD"), [](QWidget *parent) { return new Tfm_ChangePWD(parent); });
}
