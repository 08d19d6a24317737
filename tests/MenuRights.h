#pragma once
#include <QtTest>
// The commands of the main window's menu as the firm gates them, written down here on their own so
// that the tests check the program's command table against them instead of against itself.

// What a command opens when it runs.
enum class Opens {
    Window, // a window inside the main window (a list, a new bill)
    Modal,  // a modal dialog
    File,   // a file dialog first (backup, restore)
    Nothing // help has nothing to show
};

struct MenuRight
{
    const char *action;  // the menu entry's action
    const char *caption; // the menu entry
    const char *right;   // the right that opens it; "" when anyone may run it
    Opens opens;
};

inline const MenuRight MenuRights[] = {
    {"act_LSGL", "开单录入", "050101", Opens::Window},
    {"act_LSDJCX", "单据查询", "0505", Opens::Window},
    {"act_LSMXCX", "明细查询", "0506", Opens::Window},
    {"act_Company", "企业信息", "", Opens::Modal},
    {"act_Dept", "部门信息", "0202", Opens::Window},
    {"act_Emp", "员工信息", "0203", Opens::Window},
    {"act_Dic", "系统字典", "0204", Opens::Window},
    {"act_ProductClass", "物品分类", "0205", Opens::Window},
    {"act_Product", "物品信息", "0206", Opens::Window},
    {"act_UnitClass", "往来单位分类", "0207", Opens::Window},
    {"act_Unit", "往来单位信息", "0208", Opens::Window},
    {"act_User", "用户信息", "0101", Opens::Window},
    {"act_ChangePWD", "修改密码", "", Opens::Modal},
    {"act_SysSet", "系统设置", "", Opens::Modal},
    {"act_Back", "数据备份", "0103", Opens::File},
    {"act_Restore", "数据恢复", "0104", Opens::File},
    {"act_Help", "帮助...", "", Opens::Nothing},
    {"act_About", "关于...", "", Opens::Modal},
};

// One row a menu command, named by its caption: the column "entry" indexes MenuRights.
inline void addMenuRightRows()
{
    QTest::addColumn<int>("entry");
    for (int i = 0; i < int(std::size(MenuRights)); ++i)
        QTest::newRow(MenuRights[i].caption) << i;
}
