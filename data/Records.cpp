/*
 * Defines, as function-local statics built on first use, the record types behind the list windows,
 * and the helpers that read them. Each RecordType is filled by position: window key, base table,
 * list SELECT head, ORDER BY tail, edit SELECT, grid columns, print-band fields, then the template
 * code, name, title and subtitle. All() gathers the eleven types, and find() and byKey() search
 * only that vector, so BillLines, which lies outside the anonymous namespace, is reached only
 * through its own function. printFields() turns a type's print list into captioned entries plus
 * number, date and check sets. The SQL builders at the end format statements from table and column
 * names and leave values as '?' placeholders.
 */
#include "Records.h"

#include "Global.h"
#include "WindowKeys.h"

namespace Records {

namespace {
using F = Format;
// Named booleans for the Column fields printed and whole, so that the positional column tables
// below read by meaning instead of as bare true/false pairs.
constexpr bool Printed = true, Hidden = false; // in the default template or not
constexpr bool Whole = true, Wraps = false;    // printed on one line or wrapped

// The class lists of products and of partners.
QVector<Column> classColumns(bool idBeforeInitials)
{
    // The shared columns of both class lists; the autoid column is slotted in afterwards because
    // the two lists place it differently.
    QVector<Column> c = {
        {"name", "类别名称", "gd_listname", 180, F::Text, Printed, Wraps},
        {"code", "类别编码", "gd_listcode", 100, F::Text, Printed, Whole},
        {"py", "助记码", "gd_listpy", 90, F::Text, Printed, Whole},
        {"stop", "是否停用", "gd_liststop", 70, F::Check, Printed, Whole},
        {"memo", "备注", "gd_listmemo", 200, F::Text, Printed, Wraps},
    };
    // With true the ID goes to index 2: name, code, autoid, py, stop, memo (ProductClass). With
    // false it goes to index 3: name, code, py, autoid, stop, memo (UnitClass). It is Hidden, so
    // it has a grid column but is not in the default template.
    c.insert(idBeforeInitials ? 2 : 3, Column{"autoid", "ID", "gd_listautoid", 60, F::Text, Hidden, Wraps});
    return c;
}
// Entries ending in '=' pass through printFields() untouched. Every other entry here (code, name,
// py, stop, memo) must name a column from classColumns, or printFields() asserts.
const QStringList ClassPrintFields = {"autoid=", "id=", "code", "name", "py", "pid=", "stop", "memo"};

// A function-local static is built once, on the first call, so the returned reference stays valid
// for the program's life and the pointers All() keeps never dangle. Each orderBy starts with a
// space because it is appended directly after the select head and any filter.
const RecordType &Dept()
{
    static const RecordType r{
        WindowKeys::Dept, "tDepartment", "select * from tDepartment A", " order by A.code", "select * from tDepartment where autoid=?",
        {
            {"name", "部门名称", "gd_listname", 180, F::Text, Printed, Wraps},
            {"code", "部门编码", "gd_listcode", 100, F::Text, Printed, Whole},
            {"py", "助记码", "gd_listpy", 90, F::Text, Printed, Whole},
            {"phone", "部门电话", "gd_listphone", 110, F::Text, Printed, Whole},
            {"fzr", "部门主管", "gd_listfzr", 90, F::Text, Printed, Wraps},
            {"stop", "是否停用", "gd_liststop", 70, F::Check, Printed, Whole},
            {"memo", "备注", "gd_listmemo", 200, F::Text, Printed, Wraps},
        },
        {"autoid=", "id=", "code", "name", "py", "pid=", "phone", "fzr", "stop", "memo"},
        "Dept01", "部门信息列表", "部门信息", ""};
    return r;
}

// classColumns(true) is evaluated only once, when this static is first built.
const RecordType &ProductClass()
{
    static const RecordType r{WindowKeys::ProductClass, "tProductClass", "select * from tProductClass A", " order by A.code",
                              "select * from tProductClass where autoid=?",
                              classColumns(true), ClassPrintFields, "ProductClass01", "物品分类列表", "物品分类", ""};
    return r;
}

const RecordType &UnitClass()
{
    static const RecordType r{WindowKeys::UnitClass, "tUnitClass", "select * from tUnitClass A", " order by A.code",
                              "select * from tUnitClass where autoid=?",
                              classColumns(false), ClassPrintFields, "UnitClass01", "往来单位分类列表", "往来单位分类", ""};
    return r;
}

// Both the list and the edit SELECT join the department, so DeptName is available to the grid and
// to the dialog. The edit SELECT qualifies A.autoid because B also has an autoid column and the
// bare name would be ambiguous.
const RecordType &Employee()
{
    static const RecordType r{
        WindowKeys::Employee, "tEmployee",
        "select A.*,B.Name as DeptName from tEmployee A left join TDepartment B on A.DeptID=B.autoid", " order by A.code",
        "select A.*,B.Name as DeptName from tEmployee A left join TDepartment B on A.DeptID=B.autoid where A.autoid=?",
        {
            {"code", "员工编号", "gd_Listcode", 90, F::Text, Printed, Whole},
            {"name", "员工姓名", "gd_Listname", 90, F::Text, Printed, Wraps},
            {"py", "助记码", "gd_Listpy", 70, F::Text, Printed, Whole},
            {"DeptName", "所属部门", "gd_ListDeptName", 100, F::Text, Printed, Wraps},
            {"duty", "职务", "gd_Listduty", 80, F::Text, Printed, Wraps},
            {"cardno", "身份证号", "gd_Listcardno", 150, F::Text, Printed, Whole},
            {"sex", "性别", "gd_Listsex", 45, F::Text, Printed, Whole},
            {"birthday", "生日", "gd_Listbirthday", 90, F::Date, Printed, Whole},
            {"phone", "电话", "gd_Listphone", 100, F::Text, Printed, Whole},
            {"mobile", "手机", "gd_Listmobile", 100, F::Text, Printed, Whole},
            {"address", "住址", "gd_Listaddress", 160, F::Text, Printed, Wraps},
            {"stop", "是否停用", "gd_Liststop", 60, F::Check, Printed, Whole},
            {"memo", "备注", "gd_Listmemo", 160, F::Text, Printed, Wraps},
        },
        {"autoid=", "code", "name", "py", "sex", "birthday", "deptid=", "duty", "cardno", "address", "phone", "mobile",
         "stop", "memo", "DeptName", "wxdj=", "SMS="},
        "Employee01", "员工信息列表", "员工信息", ""};
    return r;
}

// The list names its columns one by one while the edit SELECT takes A.*. A field used by the grid
// or the print band therefore has to appear in the list's column list, or it will be missing from
// the list's rows.
const RecordType &Product()
{
    static const RecordType r{
        WindowKeys::Product, "tProduct",
        "select A.autoid,A.code,A.name,A.py,A.prop,A.spdl,A.sppp,A.spxh,A.spdw,A.spcd,A.spcj,A.bxq,A.spdj,A.typeid,"
        "A.sptm,A.stop,A.kcxx,A.kcsx,A.zxjj,A.pfj,A.lsj,A.pfxx,A.pfsx,A.lsxx,A.lssx,A.memo,A.jjbl,A.syjx,"
        "B.Name as TypeName from tProduct A left join tProductClass B on A.TypeID=B.autoid",
        " order by A.code",
        "select A.*,B.Name as TypeName from tProduct A left join tProductClass B on A.typeid=B.autoid where A.autoid=?",
        {
            {"code", "物品编码", "gd_Listcode", 90, F::Text, Printed, Whole},
            {"name", "物品名称", "gd_Listname", 140, F::Text, Printed, Wraps},
            {"py", "助记码", "gd_Listpy", 70, F::Text, Printed, Whole},
            {"TypeName", "物品分类", "gd_ListTypeName", 90, F::Text, Printed, Wraps},
            {"sppp", "物品品牌", "gd_Listsppp", 80, F::Text, Printed, Wraps},
            {"spxh", "规格型号", "gd_Listspxh", 90, F::Text, Printed, Wraps},
            {"spdw", "单位", "gd_Listspdw", 50, F::Text, Printed, Whole},
            {"spcj", "生产厂家", "gd_Listspcj", 120, F::Text, Printed, Wraps},
            {"spcd", "产地", "gd_Listspcd", 80, F::Text, Printed, Wraps},
            {"lsj", "默认售价", "gd_Listlsj", 80, F::Price, Printed, Whole},
            {"stop", "是否停用", "gd_Liststop", 60, F::Check, Printed, Whole},
            {"memo", "备注", "gd_Listmemo", 160, F::Text, Printed, Wraps},
        },
        {"autoid=", "code", "name", "py", "TypeName", "sppp", "spxh", "spdw", "spcd", "spcj", "typeid=", "stop", "lsj",
         "memo"},
        "Product01", "物品信息列表", "物品信息", ""};
    return r;
}

// The print list carries several "=" fields with no grid column (Prop, typeid, SMS, jcje). They
// reach the print band uncaptioned and are given no number, date or check format.
const RecordType &Units()
{
    static const RecordType r{
        WindowKeys::Units, "tUnit", "select A.*,B.Name as TypeName from tUnit A left join tUnitClass B on A.TypeID=B.autoid",
        " order by A.code",
        "select A.*,B.Name as TypeName from tUnit A left join tUnitClass B on A.typeid=B.autoid where A.autoid=?",
        {
            {"code", "单位编码", "gd_Listcode", 90, F::Text, Printed, Whole},
            {"name", "单位名称", "gd_Listname", 180, F::Text, Printed, Wraps},
            {"py", "助记码", "gd_Listpy", 70, F::Text, Printed, Whole},
            {"TypeName", "所属分类", "gd_ListTypeName", 100, F::Text, Printed, Wraps},
            {"address", "单位地址", "gd_Listaddress", 180, F::Text, Printed, Wraps},
            {"contact", "联系人", "gd_Listcontact", 70, F::Text, Printed, Wraps},
            {"phone", "联系电话", "gd_Listphone", 100, F::Text, Printed, Whole},
            {"mobile", "手机号码", "gd_Listmobile", 100, F::Text, Printed, Whole},
            {"fax", "传真", "gd_Listfax", 100, F::Text, Printed, Whole},
            {"post", "邮编", "gd_Listpost", 60, F::Text, Printed, Whole},
            {"kfh", "开户银行", "gd_Listkfh", 120, F::Text, Printed, Wraps},
            {"zh", "银行帐号", "gd_Listzh", 140, F::Text, Printed, Whole},
            {"stop", "是否停用", "gd_Liststop", 60, F::Check, Printed, Whole},
            {"memo", "备注", "gd_Listmemo", 160, F::Text, Printed, Wraps},
        },
        {"autoid=", "code", "name", "py", "Prop=", "address", "contact", "phone", "fax", "post", "kfh", "zh", "memo",
         "stop", "typeid=", "TypeName", "SMS=", "mobile", "jcje="},
        "Units01", "往来单位信息列表", "往来单位信息", ""};
    return r;
}

// The last three columns have no grid name and zero width: they exist only so that printFields()
// can caption them for the print band.
const RecordType &Dictionary()
{
    static const RecordType r{
        WindowKeys::Dictionary, "tBase", "select A.* from tBase A", " order by A.code", "select * from tBase where autoid=?",
        {
            {"code", "编码", "gd_Listcode", 100, F::Text, Printed, Whole},
            {"name", "名称", "gd_Listname", 180, F::Text, Printed, Wraps},
            {"py", "助记码", "gd_Listpy", 100, F::Text, Printed, Whole},
            {"stop", "是否停用", "gd_Liststop", 70, F::Check, Printed, Whole},
            {"memo", "备注", "gd_Listmemo", 240, F::Text, Printed, Wraps},
            {"spdl", "物品大类", nullptr, 0, F::Text, Hidden, Wraps},
            {"sfbz", "收费标准", nullptr, 0, F::Text, Hidden, Wraps},
            {"wxtc", "维修提成", nullptr, 0, F::Text, Hidden, Wraps},
        },
        {"autoid=", "code", "name", "py", "stop", "memo", "ccode=", "spdl", "sfbz", "sfzx=", "wxtc"},
        // The dictionary lists one category at a time: its printout says which.
        "Dictionary01", "系统字典列表", "系统字典", "字典类别：[字典类别]"};
    return r;
}

// Ordered by optcode, not code: this table's code column is OptCode. Column lookup is
// case-sensitive, so print entries such as "Stop" must match the column's spelling exactly.
const RecordType &User()
{
    static const RecordType r{
        WindowKeys::User, "tUser", "select A.* from tUser A", " order by A.optcode", "select A.* from tUser A where A.Autoid=?",
        {
            {"OptCode", "用户编码", "gd_ListOptCode", 110, F::Text, Printed, Whole},
            {"OptName", "用户姓名", "gd_ListOptName", 150, F::Text, Printed, Wraps},
            {"OptPY", "助记码", "gd_ListOptPY", 100, F::Text, Printed, Whole},
            {"bAdmin", "是否管理员", "gd_ListbAdmin", 80, F::Check, Printed, Whole},
            {"Stop", "是否停用", "gd_Liststop", 70, F::Check, Printed, Whole},
        },
        {"AutoID=", "OptCode", "OptName", "OptPY", "OptPWD=", "bAdmin", "Stop"},
        "User01", "用户信息列表", "用户信息", ""};
    return r;
}

// An empty editSelect means this list has no edit dialog. PrintNum is a hidden, grid-less column
// that the print band still captions.
const RecordType &BillQuery()
{
    static const RecordType r{
        WindowKeys::BillQuery, "tRKMaster", "SELECT A.* FROM tRKMaster A", " ORDER BY A.dtDate,A.AutoID", "",
        {
            {"BillNo", "单据编号", "gd_ListBillNo", 120, F::Text, Printed, Whole},
            {"dtDate", "开单日期", "gd_ListdtDate", 90, F::Date, Printed, Whole},
            {"CusName", "客户名称", "gd_ListCusName", 150, F::Text, Printed, Wraps},
            {"ConName", "联系人", "gd_ListConName", 70, F::Text, Printed, Wraps},
            {"Phone", "联系电话", "gd_ListPhone", 100, F::Text, Printed, Whole},
            {"Address", "客户地址", "gd_ListAddress", 150, F::Text, Printed, Wraps},
            {"fkfs", "结款方式", "gd_Listfkfs", 70, F::Text, Printed, Wraps},
            {"InvoiceNo", "发票号", "gd_ListInvoiceNo", 90, F::Text, Printed, Whole},
            {"zje", "总金额", "gd_Listzje", 80, F::Money, Printed, Whole},
            {"yhe", "优惠金额", "gd_Listyhe", 80, F::Money, Printed, Whole},
            {"fkje", "应收金额", "gd_Listfkje", 80, F::Money, Printed, Whole},
            {"Handler", "经办人", "gd_ListHandler", 70, F::Text, Printed, Wraps},
            {"OptName", "开单员", "gd_ListOptName", 70, F::Text, Printed, Wraps},
            {"memo", "备注", "gd_Listmemo", 150, F::Text, Printed, Wraps},
            {"PrintNum", "打单次数", nullptr, 0, F::Text, Hidden, Whole},
        },
        {"autoid=", "BillNo", "dtDate", "OptName", "Handler", "CusName", "ConName", "Phone", "Address", "fkfs",
         "InvoiceNo", "zje", "yhe", "fkje", "memo", "PrintNum", "UpdateTime="},
        "LSDJCX01", "单据查询列表", "单据查询", ""};
    return r;
}

// The LEFT JOIN on BillNo gives one row per bill line, and a bill without lines still appears once
// with null line fields. The aliases PMemo and MXMemo keep the two memo columns apart. Ordering by
// B.AutoID last keeps a bill's lines together and in their stored order.
const RecordType &LineQuery()
{
    static const RecordType r{
        WindowKeys::LineQuery, "tRKMaster",
        "SELECT A.AutoID,A.BillNo,A.dtDate,A.OptName,A.Handler,A.CusName,A.ConName,A.Phone,"
        "A.Address,A.fkfs,A.memo PMemo,B.spcode,B.spname,B.spxh,B.sppp,B.spdw,B.sl,B.dj,B.je,"
        "B.memo MXMemo FROM tRKMaster A LEFT JOIN tRKDetail B ON A.BillNo=B.BillNo",
        " ORDER BY A.dtDate,A.AutoID,B.AutoID", "",
        {
            {"BillNo", "单据编号", "gd_ListBillNo", 120, F::Text, Printed, Whole},
            {"dtDate", "开单日期", "gd_ListdtDate", 90, F::Date, Printed, Whole},
            {"CusName", "客户名称", "gd_ListCusName", 150, F::Text, Printed, Wraps},
            {"ConName", "联系人", "gd_ListConName", 70, F::Text, Printed, Wraps},
            {"Phone", "联系电话 ", "gd_ListPhone", 100, F::Text, Printed, Whole},
            {"Address", "客户地址", "gd_ListAddress", 150, F::Text, Printed, Wraps},
            {"fkfs", "结款方式", "gd_Listfkfs", 70, F::Text, Printed, Wraps},
            {"spcode", "物品编码", "gd_Listspcode", 90, F::Text, Printed, Whole},
            {"spname", "物品名称", "gd_Listspname", 120, F::Text, Printed, Wraps},
            {"spxh", "规格型号", "gd_Listspxh", 90, F::Text, Printed, Wraps},
            {"sppp", "物品品牌", "gd_Listsppp", 90, F::Text, Printed, Wraps},
            {"spdw", "单位", "gd_Listspdw", 50, F::Text, Printed, Whole},
            {"sl", "数量", "gd_Listsl", 60, F::Quantity, Printed, Whole},
            {"dj", "单价", "gd_Listdj", 70, F::Money, Printed, Whole},
            {"je", "金额", "gd_Listje", 80, F::Money, Printed, Whole},
            {"MXMemo", "明细备注", "gd_ListMXMemo", 120, F::Text, Printed, Wraps},
            {"Handler", "经办人", "gd_ListHandler", 70, F::Text, Printed, Wraps},
            {"OptName", "开单员", "gd_ListOptName", 70, F::Text, Printed, Wraps},
            {"PMemo", "主备注", "gd_ListPMemo", 150, F::Text, Printed, Wraps},
        },
        {"AutoID=", "BillNo", "dtDate", "OptName", "Handler", "CusName", "ConName", "Phone", "Address", "fkfs", "PMemo",
         "spcode", "spname", "spxh", "sppp", "spdw", "sl", "dj", "je", "MXMemo"},
        "LSMXCX01", "零售明细查询列表", "零售明细查询", ""};
    return r;
}

// A bill's lines keep a typed or picked quantity or price to four places, as a product's price is
// held, so that the amount is made from what was entered; the columns store two.
constexpr int EnteredPlaces = 4, StoredPlaces = 2;

// Only the key, the table and the template texts are set: no list SQL, no columns, no print
// fields. printFields() on it yields an empty result.
const RecordType &Bill()
{
    static const RecordType r{WindowKeys::Bill, "tRKMaster", "", "", "", {}, {}, "LSGLEdit01", "送货单", "送货单", ""};
    return r;
}

} // namespace

// Shares WindowKeys::Bill with Bill() but is not in All(), so find() with that key always returns
// Bill(). The list SELECT binds one value, the bill number.
const RecordType &BillLines()
{
    static const RecordType r{
        WindowKeys::Bill, "tRKDetail", "select A.* from tRKDetail A where A.BillNo=?", " order by A.autoid", "",
        {
            {"autoid", "", nullptr, 0, F::Text, Hidden, Whole},
            {"BillNo", "", nullptr, 0, F::Text, Hidden, Whole},
            {"spcode", "物品编码", "gd_listspcode", 90, F::Text, Printed, Whole},
            {"spname", "物品名称", "gd_listspname", 150, F::Text, Printed, Wraps},
            {"spxh", "规格型号", "gd_listspxh", 90, F::Text, Printed, Wraps},
            {"sppp", "物品品牌", "gd_listsppp", 80, F::Text, Printed, Wraps},
            {"spdw", "单位", "gd_listspdw", 50, F::Text, Printed, Whole},
            {"sl", "数量", "gd_listsl", 70, F::Quantity, Printed, Whole, EnteredPlaces, StoredPlaces},
            {"dj", "单价", "gd_listdj", 80, F::Money, Printed, Whole, EnteredPlaces, StoredPlaces},
            // The amount is made, never typed: quantity times price, to cents.
            {"je", "金额", "gd_listje", 90, F::Money, Printed, Whole, StoredPlaces, StoredPlaces},
            {"memo", "备注", "gd_listmemo", 120, F::Text, Printed, Wraps},
        },
        {"autoid=", "BillNo=", "spcode", "spname", "spxh", "sppp", "spdw", "sl", "dj", "je", "memo"},
        "", "", "", ""};
    return r;
}

// Only the sl, dj and je columns of BillLines set kept. Every other column has -1 and gets the
// value back unrounded. For sl and dj this rounds to 4 places, for je to 2.
double Kept(const Column &c, double value)
{
    return c.kept < 0 ? value : RoundFloat(c.kept, value);
}

// Same rule as Kept() with the stored places: 2 for sl, dj and je, and unchanged for every other
// column.
double Stored(const Column &c, double value)
{
    return c.stored < 0 ? value : RoundFloat(c.stored, value);
}

// Taking each address calls that type's function, so the first All() call builds all eleven
// statics.
const QVector<const RecordType *> &All()
{
    static const QVector<const RecordType *> all = {&Dept(),  &ProductClass(), &UnitClass(), &Employee(),
                                                    &Product(), &Units(),      &Dictionary(), &User(),
                                                    &BillQuery(), &LineQuery(), &Bill()};
    return all;
}

// A linear, case-sensitive comparison of window keys that returns the first match.
const RecordType *find(const QString &formKey)
{
    for (const RecordType *r : All())
        if (formKey == QLatin1String(r->formKey))
            return r;
    return nullptr;
}

// Q_ASSERT_X fires only in debug builds. In release an unknown key silently yields none, whose
// columns and print fields are empty, so callers get empty results instead of a crash.
const RecordType &byKey(const char *formKey)
{
    static const RecordType none{"", "", "", "", "", {}, {}, "", "", "", ""};
    const RecordType *r = find(QLatin1String(formKey));
    Q_ASSERT_X(r, "Records::byKey", formKey);
    return r ? *r : none;
}

// Captions are decoded as UTF-8, while field names are compared as Latin-1, which holds as long as
// field names stay ASCII.
QString caption(const Column &c)
{
    return QString::fromUtf8(c.caption);
}

// Exact, case-sensitive match on the field name. The pointer points into r.columns and lives as
// long as r.
const Column *column(const RecordType &r, const QString &field)
{
    for (const Column &c : r.columns)
        if (field == QLatin1String(c.field))
            return &c;
    return nullptr;
}

// Example: Dept's "phone" becomes "phone=部门电话" with no number entry, while BillLines' "sl"
// (Quantity) adds numbers["sl"] = 2. Product's "lsj" (Price) adds numbers["lsj"] = -1, meaning as
// many places as stored.
PrintFields printFields(const RecordType &r)
{
    PrintFields p;
    for (const QString &entry : r.printFields) {
        // An entry ending in '=' is copied as is: no caption, and no number, date or check
        // classification.
        if (entry.endsWith(QLatin1Char('='))) {
            p.entries << entry;
            continue;
        }
        const Column *c = column(r, entry);
        Q_ASSERT(c);
        // In release builds an entry without a column is dropped from the band entirely, not
        // printed without a caption.
        if (!c)
            continue;
        p.entries << entry + QLatin1Char('=') + caption(*c);
        switch (c->format) {
        case Format::Money:
        case Format::Quantity:
            // Two places in print whatever the column keeps while a line is entered, so a price
            // typed to 4 places still prints money-style here.
            p.numbers.insert(entry, 2);
            break;
        case Format::Price:
            p.numbers.insert(entry, -1);
            break;
        case Format::Date:
            p.dates << entry;
            break;
        case Format::Check:
            p.checks << entry;
            break;
        case Format::Text:
            break;
        }
    }
    return p;
}

// The first branch keeps classes whose stop is null or 0. The root row (autoid 0, pid 0) is added
// whenever the table has any row at all, stopped ones included. Sorting by pid and then autoid
// groups siblings together.
QString classTreeSelect(const QString &classTable, const QString &rootName)
{
    // The root row stands for "no class chosen"; the top-level classes (pid 0) hang under it.
    return QStringLiteral("select * from (\n"
                          "select autoid,id,code,name,pid,0 as statindex from %1 where COALESCE(stop,0)=0\n"
                          "union all\n"
                          "select 0 as autoid,'' as id,'' as code,'%2' as name,0 as pid,0 as statindex"
                          " where exists (select 1 from %1)\n"
                          ") A order by pid,autoid")
        .arg(classTable, rootName);
}

// Returns the autoid of every row holding the bound code, so an empty result means the code is
// free.
QString codeOwnerSelect(const QString &table)
{
    return QStringLiteral("SELECT autoid FROM %1 WHERE CODE=?").arg(table);
}

// The guard is pasted directly after the '?', so it must begin with " AND". For example, with
// childlessGuard("tProductClass", "tProduct", "typeid") the statement has three placeholders, and
// the key is bound to all three.
QString deleteByKey(const QString &table, const QString &key, const QString &guard)
{
    return QStringLiteral("DELETE FROM %1 WHERE %2=?%3").arg(table, key, guard);
}

// Starts with " AND A." so it must follow an existing WHERE on a select that aliases its table A,
// as every select head here does. With a bound pattern such as "01%", LIKE matches class ids that
// begin with "01".
QString subtreeCondition(const QString &column, const QString &classTable)
{
    return QStringLiteral(" AND A.%1 in (SELECT autoid FROM %2 where id like ?)").arg(column, classTable);
}

// When either NOT EXISTS fails, the DELETE matches no row and affects zero rows instead of
// reporting an error. The caller must check the affected count to tell whether the delete
// happened.
QString childlessGuard(const QString &childTable, const QString &referTable, const QString &referField)
{
    return QStringLiteral(" AND NOT EXISTS (SELECT 1 FROM %1 C WHERE C.pid=?)"
                          " AND NOT EXISTS (SELECT 1 FROM %2 R WHERE R.%3=?)")
        .arg(childTable, referTable, referField);
}

} // namespace Records
