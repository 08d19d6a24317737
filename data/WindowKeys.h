#pragma once

// The key of each window: the name it is registered and created under, its object name, the owner
// of its printed templates and of its stored layout. Stored in databases and INI files, so a key
// never changes.
namespace WindowKeys {
constexpr char Dept[] = "fm_Dept";
constexpr char ProductClass[] = "fm_ProductClass";
constexpr char UnitClass[] = "fm_UnitClass";
constexpr char Employee[] = "fm_Employee";
constexpr char Product[] = "fm_Product";
constexpr char Units[] = "fm_Units";
constexpr char Dictionary[] = "fm_Dictionary";
constexpr char User[] = "fm_User";
constexpr char Company[] = "fm_Company";
constexpr char ChangePWD[] = "fm_ChangePWD";
constexpr char Bill[] = "fm_LSGLEdit";
constexpr char BillQuery[] = "fm_LSDJCX";
constexpr char LineQuery[] = "fm_LSMXCX";
constexpr char Navigate[] = "fm_Navigate";
constexpr char SysSet[] = "fm_SysSet";
constexpr char About[] = "fm_About";
} // namespace WindowKeys

// The categories of the system dictionary (tBase.ccode) that the program picks from.
namespace DictCategory {
constexpr char Brand[] = "3";
constexpr char Model[] = "22";
constexpr char Unit[] = "5";
constexpr char Payment[] = "23";
} // namespace DictCategory
