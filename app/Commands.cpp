/*
 * Holds the single table of menu commands and answers lookups on it. all builds a function-local
 * static list on its first call, so the pointers find returns stay valid until the program ends.
 * menus takes the top-level menu order from the order in which entries appear in that list. Every
 * entry without a form key is of kind Own and is carried out by the main window.
 */
#include "Commands.h"

#include "Rights.h"
#include "WindowKeys.h"

namespace {
const QString BillsMenu = QStringLiteral("【开单管理】");
const QString MasterDataMenu = QStringLiteral("【基础设置】");
const QString SystemMenu = QStringLiteral("【系统管理】");
const QString HelpMenu = QStringLiteral("【系统帮助】");
}

const QList<Command> &Commands::all()
{
    using K = CommandKind;
    // The order here is the menu order. An empty right ({}) lets anyone run the command: company
    // information, password change, settings, help and about.
    static const QList<Command> list = {
        {"act_LSGL", "开单录入", BillsMenu, WindowKeys::Bill, Rights::BillAdd, K::Bill},
        {"act_LSDJCX", "单据查询", BillsMenu, WindowKeys::BillQuery, Rights::QueryBills, K::List},
        {"act_LSMXCX", "明细查询", BillsMenu, WindowKeys::LineQuery, Rights::QueryLines, K::List},

        {"act_Company", "企业信息", MasterDataMenu, WindowKeys::Company, {}, K::Dialog},
        {"act_Dept", "部门信息", MasterDataMenu, WindowKeys::Dept, Rights::Dept, K::List},
        {"act_Emp", "员工信息", MasterDataMenu, WindowKeys::Employee, Rights::Employee, K::List},
        {"act_Dic", "系统字典", MasterDataMenu, WindowKeys::Dictionary, Rights::Dictionary, K::List},
        {"act_ProductClass", "物品分类", MasterDataMenu, WindowKeys::ProductClass, Rights::ProductClass, K::List},
        {"act_Product", "物品信息", MasterDataMenu, WindowKeys::Product, Rights::Product, K::List},
        {"act_UnitClass", "往来单位分类", MasterDataMenu, WindowKeys::UnitClass, Rights::UnitClass, K::List},
        {"act_Unit", "往来单位信息", MasterDataMenu, WindowKeys::Units, Rights::Units, K::List},

        {"act_User", "用户信息", SystemMenu, WindowKeys::User, Rights::User, K::List},
        {"act_ChangePWD", "修改密码", SystemMenu, WindowKeys::ChangePWD, {}, K::Dialog},
        {"act_SysSet", "系统设置", SystemMenu, WindowKeys::SysSet, {}, K::Dialog},
        {"act_Back", "数据备份", SystemMenu, {}, Rights::DataBackup, K::Own},
        {"act_Restore", "数据恢复", SystemMenu, {}, Rights::DataRestore, K::Own},

        {"act_Help", "帮助...", HelpMenu, {}, {}, K::Own},
        {"act_About", "关于...", HelpMenu, WindowKeys::About, {}, K::Dialog},
    };
    return list;
}

const Command *Commands::find(const QString &action)
{
    // A linear search on the action's objectName; if two entries share a name, the first one wins.
    for (const Command &c : all())
        if (c.action == action)
            return &c;
    return nullptr;
}

QStringList Commands::menus()
{
    QStringList out;
    // Menus keep the order of their first appearance, which gives four: bills, master data, system
    // and help.
    for (const Command &c : all())
        if (!out.contains(c.menu))
            out << c.menu;
    return out;
}
