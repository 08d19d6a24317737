#include "ReportDefaults.h"

#include "ReportEngine.h"

const QVector<DefaultReport> &DefaultReports()
{
    static const QVector<DefaultReport> reports = [] {
        const auto list = [](const char *key, const char *code, const char *name, const char *title,
                             std::initializer_list<const char *> columns) {
            DefaultReport r{QLatin1String(key), QLatin1String(code), QString::fromUtf8(name), QString::fromUtf8(title), {}, {}};
            for (const char *c : columns)
                r.Columns << QString::fromUtf8(c);
            return r;
        };
        QVector<DefaultReport> reports{
            list("fm_Dept", "Dept01", "部门信息列表", "部门信息",
                 {"部门名称", "部门编码", "助记码", "部门电话", "部门主管", "是否停用", "备注"}),
            list("fm_ProductClass", "ProductClass01", "物品分类列表", "物品分类",
                 {"类别名称", "类别编码", "助记码", "是否停用", "备注"}),
            list("fm_UnitClass", "UnitClass01", "往来单位分类列表", "往来单位分类",
                 {"类别名称", "类别编码", "助记码", "是否停用", "备注"}),
            list("fm_Employee", "Employee01", "员工信息列表", "员工信息",
                 {"员工编号", "员工姓名", "助记码", "所属部门", "职务", "身份证号", "性别", "生日", "电话", "手机",
                  "住址", "是否停用", "备注"}),
            list("fm_Product", "Product01", "物品信息列表", "物品信息",
                 {"物品编码", "物品名称", "助记码", "物品分类", "物品品牌", "规格型号", "单位", "生产厂家", "产地",
                  "默认售价", "是否停用", "备注"}),
            list("fm_Units", "Units01", "往来单位信息列表", "往来单位信息",
                 {"单位编码", "单位名称", "助记码", "所属分类", "单位地址", "联系人", "联系电话", "手机号码", "传真",
                  "邮编", "开户银行", "银行帐号", "是否停用", "备注"}),
            list("fm_Dictionary", "Dictionary01", "系统字典列表", "系统字典",
                 {"编码", "名称", "助记码", "是否停用", "备注"}),
            list("fm_User", "User01", "用户信息列表", "用户信息", {"用户编码", "用户姓名", "助记码", "是否管理员", "是否停用"}),
            list("fm_LSDJCX", "LSDJCX01", "单据查询列表", "单据查询",
                 {"单据编号", "开单日期", "客户名称", "联系人", "联系电话", "客户地址", "结款方式", "发票号", "总金额",
                  "优惠金额", "应收金额", "经办人", "开单员", "备注"}),
            list("fm_LSMXCX", "LSMXCX01", "零售明细查询列表", "零售明细查询",
                 {"单据编号", "开单日期", "客户名称", "联系人", "联系电话 ", "客户地址", "结款方式", "物品编码", "物品名称",
                  "规格型号", "物品品牌", "单位", "数量", "单价", "金额", "明细备注", "经办人", "开单员", "主备注"}),
            list("fm_LSGLEdit", "LSGLEdit01", "送货单", "送货单", {}),
        };
        // The dictionary lists one category at a time: its printout says which.
        for (DefaultReport &r : reports)
            if (r.FormKey == QLatin1String("fm_Dictionary"))
                r.Subtitle = QStringLiteral("字典类别：[字典类别]");
        return reports;
    }();
    return reports;
}

QByteArray defaultTemplateFor(const QString &formKey)
{
    // Amounts and quantities print right-aligned with two decimals; dates as dates.
    static const QStringList money = {QStringLiteral("默认售价"), QStringLiteral("总金额"), QStringLiteral("优惠金额"),
                                      QStringLiteral("应收金额"), QStringLiteral("数量"), QStringLiteral("单价"),
                                      QStringLiteral("金额")};
    // Values that stay whole on one line besides the amounts and dates: codes, numbers of bills,
    // phones, ID cards and accounts, and short marks. Names, addresses and remarks wrap.
    static const QStringList whole = {
        QStringLiteral("编码"),     QStringLiteral("部门编码"), QStringLiteral("类别编码"), QStringLiteral("员工编号"),
        QStringLiteral("物品编码"), QStringLiteral("单位编码"), QStringLiteral("用户编码"), QStringLiteral("助记码"),
        QStringLiteral("单据编号"), QStringLiteral("发票号"),   QStringLiteral("部门电话"), QStringLiteral("电话"),
        QStringLiteral("手机"),     QStringLiteral("联系电话"), QStringLiteral("手机号码"), QStringLiteral("传真"),
        QStringLiteral("邮编"),     QStringLiteral("身份证号"), QStringLiteral("银行帐号"), QStringLiteral("性别"),
        QStringLiteral("单位"),     QStringLiteral("是否停用"), QStringLiteral("是否管理员")};
    for (const DefaultReport &r : DefaultReports()) {
        if (r.FormKey != formKey)
            continue;
        if (r.Columns.isEmpty())
            return ReportEngine::defaultBillTemplate(r.Title);
        QVector<ReportEngine::ListColumn> columns;
        for (const QString &caption : r.Columns) {
            ReportEngine::ListColumn c;
            c.caption = caption;
            if (money.contains(caption)) {
                c.alignment = Qt::AlignRight;
                c.format = QStringLiteral("0.00");
            } else if (caption == QStringLiteral("开单日期") || caption == QStringLiteral("生日")) {
                c.format = QStringLiteral("yyyy-MM-dd");
            }
            c.width = caption.size() > 4 || c.format == QStringLiteral("yyyy-MM-dd") ? 100 : 80;
            c.wrap = c.format.isEmpty() && !whole.contains(caption.trimmed());
            columns << c;
        }
        return ReportEngine::defaultListTemplate(r.Title, columns, r.Subtitle);
    }
    return QByteArray();
}

QVector<DefaultTemplate> DefaultTemplates()
{
    QVector<DefaultTemplate> templates;
    for (const DefaultReport &d : DefaultReports())
        templates << DefaultTemplate{d.FormKey, d.Code, d.Name, defaultTemplateFor(d.FormKey)};
    return templates;
}
