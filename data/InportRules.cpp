#include "InportRules.h"

#include "DM.h"
#include "Global.h"
#include "Rights.h"

#include <cmath>

// Turns mapping texts into typed values for the import. ParseMapping splits a text into fixed
// pieces and column pieces, MappingValue joins the cells of one row into a value, and ColumnValue
// converts that value to the target column's number rules before RunRows binds it. ColumnMap and
// CheckCodeRules prepare a run from the grid, and the two kind builders hold the per-table
// captions, defaults and number rules that those helpers consult.
QList<MapPiece> Inport::ParseMapping(const QString &mapping)
{
    const auto bracketed = [](const QString &s) {
        return s.size() >= 2 && s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'));
    };
    // A whole text in brackets is one fixed piece even when it holds commas, so "[a,b]" yields the
    // fixed text "a,b".
    if (bracketed(mapping))
        return {{true, mapping.mid(1, mapping.size() - 2).trimmed()}};
    // Without a comma the text is one column piece, kept untrimmed.
    if (!mapping.contains(QLatin1Char(',')))
        return {{false, mapping}};
    QList<MapPiece> out;
    // The pieces are not trimmed: "A, B" passes " B" to the cell reader as typed, while a blank
    // piece such as the middle of "A, ,C" is dropped.
    for (const QString &piece : mapping.split(QLatin1Char(','))) {
        if (piece.trimmed().isEmpty())
            continue;
        if (bracketed(piece))
            out.append({true, piece.mid(1, piece.size() - 2).trimmed()});
        else
            out.append({false, piece});
    }
    return out;
}

bool Inport::MappingValue(const QString &mapping, bool NullWhenEmpty,
                          const std::function<bool(const QString &, QString *, QString *)> &Cell,
                          QVariant *value, QString *error)
{
    const QList<MapPiece> pieces = ParseMapping(mapping);
    // Only a lone column piece from a text without a comma counts as single. "A" is single, but
    // "A," also parses to the one piece A and still joins to "" rather than NULL.
    const bool single = pieces.size() == 1 && !pieces.first().fixed && !mapping.contains(QLatin1Char(','));
    QString joined;
    for (const MapPiece &p : pieces) {
        if (p.fixed) {
            joined += p.text;
            continue;
        }
        QString text;
        if (!Cell(p.text, &text, error))
            return false;
        // Cells are trimmed before joining, while fixed pieces are kept as parsed. With A holding
        // "12 " and C holding "34", "A,[-],C" gives "12-34".
        joined += text.trimmed();
    }
    if (single && NullWhenEmpty && joined.isEmpty())
        *value = QVariant(QMetaType::fromType<qint64>());
    else
        *value = joined.isNull() ? QString(QLatin1String("")) : joined; // an empty text, never NULL
    return true;
}

bool Inport::ColumnValue(const InportKind &kind, const QString &column, const QVariant &mapped, QVariant *value,
                         QString *error)
{
    *value = mapped;
    // Only columns listed in kind.numbers are converted, and any other column keeps the mapped
    // value untouched.
    for (const InportKind::NumberColumn &n : kind.numbers) {
        if (n.column.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = mapped.isNull() ? QString() : mapped.toString().trimmed();
        if (text.isEmpty()) {
            // NULL stays NULL; an empty text is 0 in a whole-number column, as the database
            // converts it, so an empty stop cell imports an active record.
            if (n.scale == 0)
                *value = Tfm_DM::isNullValue(mapped) ? QVariant(QMetaType::fromType<qint64>()) : QVariant(qint64(0));
            else
                *value = QVariant(QMetaType::fromType<double>());
            return true;
        }
        // The workbook writes numbers in the C locale, large and small ones with an exponent.
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            *error = QStringLiteral("〖%1〗的值〖%2〗不是有效的数字").arg(column, text);
            return false;
        }
        // A flag accepts any spelling of 0 or 1 that parses, so "1.0" passes and "2" is refused.
        if (n.flag && d != 0 && d != 1) {
            *error = QStringLiteral("〖%1〗的值〖%2〗只能是0或1").arg(column, text);
            return false;
        }
        d = RoundFloat(n.scale, d);
        // The value is checked after rounding. The whole-number bound is 2^53-1, the largest
        // integer a double holds exactly, and max applies only when it is above 0.
        if (!AmountFits(d, n.scale) || (n.scale == 0 && std::fabs(d) > 9007199254740991.0)
            || (n.max > 0 && std::fabs(d) > double(n.max))) {
            *error = QStringLiteral("〖%1〗的值〖%2〗超出允许范围").arg(column, text);
            return false;
        }
        *value = n.scale == 0 ? QVariant(qint64(d)) : QVariant(d);
        return true;
    }
    return true;
}

QString Inport::CheckCodeRules(const QString &word, const QString &codeMapping, bool autoCode, int cfflag, bool *clearCF)
{
    *clearCF = false;
    const QString c = codeMapping.trimmed();
    // The cases are: no code column and no generated codes is refused; no code column with
    // generated codes passes and clears the duplicate rule; a code column with generated codes is
    // refused; a code column with the rule still -1 is refused.
    if (c.isEmpty() && !autoCode)
        return QStringLiteral("对不起,不自动生成%1编码时,必须设置其对应的EXCEL列!").arg(word);
    if (c.isEmpty()) {
        *clearCF = true;
        return QString();
    }
    if (autoCode)
        return QStringLiteral("对不起,设置了%1编码EXCEL列,不能再自动生成%1编码!").arg(word);
    if (cfflag < 0)
        return QStringLiteral("对不起,请设置%1编码重复时的处理方式!").arg(word);
    return QString();
}

QList<QPair<QString, QString>> Inport::ColumnMap(const QList<QPair<QString, QString>> &rows,
                                                 const QList<QPair<QString, QString>> &defaults)
{
    QList<QPair<QString, QString>> map;
    // Rows with a blank mapping are dropped, and the kept names and mappings are trimmed.
    for (const auto &r : rows)
        if (!r.second.trimmed().isEmpty())
            map.append({r.first.trimmed(), r.second.trimmed()});
    // For products, rows code→A and name→"" give code→A and then stop→[0], because the code
    // default is skipped as already present.
    for (const auto &d : defaults) {
        bool present = false;
        for (const auto &m : map)
            present = present || m.first.compare(d.first, Qt::CaseInsensitive) == 0;
        if (!present)
            map.append(d);
    }
    return map;
}

QString Inport::InsertSql(const QString &table, const QList<QPair<QString, QString>> &map)
{
    QStringList cols;
    for (const auto &m : map)
        cols << m.first;
    // One placeholder per map pair, matching the number of arguments RunRows binds.
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, cols.join(QLatin1Char(',')), Tfm_DM::placeholders(map.size()));
}

bool Inport::RowNumber(const QString &text, int *value, QString *error)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    if (!ok)
        *error = QStringLiteral("'%1' is not a valid integer value").arg(text.trimmed());
    return ok;
}

InportKind Inport::ProductKind()
{
    InportKind k;
    k.formName = QStringLiteral("fm_WPInport");
    k.caption = QStringLiteral("物品信息导入");
    k.table = QStringLiteral("tProduct");
    k.word = QStringLiteral("物品");
    k.rightCode = Rights::ProductImport;
    k.fields = {
        {QStringLiteral("物品编码（字符）"), QStringLiteral("code")},
        {QStringLiteral("物品名称（字符）"), QStringLiteral("name")},
        {QStringLiteral("助记码（字符）"), QStringLiteral("py")},
        {QStringLiteral("物品品牌（字符）"), QStringLiteral("sppp")},
        {QStringLiteral("规格型号（字符）"), QStringLiteral("spxh")},
        {QStringLiteral("单位（字符）"), QStringLiteral("spdw")},
        {QStringLiteral("生产厂家（字符）"), QStringLiteral("spcj")},
        {QStringLiteral("产地（字符）"), QStringLiteral("spcd")},
        {QStringLiteral("默认售价（数字）"), QStringLiteral("lsj")},
        {QStringLiteral("备注（字符）"), QStringLiteral("memo")},
        {QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP")},
        {QStringLiteral("物品分类ID（整数）"), QStringLiteral("typeid")},
    };
    // A missing code mapping becomes the fixed text -1 and a missing stop mapping the fixed 0.
    k.defaults = {{QStringLiteral("code"), QStringLiteral("[-1]")}, {QStringLiteral("stop"), QStringLiteral("[0]")}};
    k.nullWhenEmpty = {QStringLiteral("typeid"), QStringLiteral("lsj")};
    // lsj keeps 4 decimals with no magnitude limit, typeid is a whole number, and STOP is a flag
    // with a maximum of 1.
    k.numbers = {{QStringLiteral("lsj"), 4, 0}, {QStringLiteral("typeid"), 0, 0}, {QStringLiteral("STOP"), 0, 1, true}};
    return k;
}

InportKind Inport::PartnerKind()
{
    InportKind k;
    k.formName = QStringLiteral("fm_DWInport");
    k.caption = QStringLiteral("往来单位导入");
    k.table = QStringLiteral("tUnit");
    k.word = QStringLiteral("单位");
    k.rightCode = Rights::UnitsImport;
    k.fields = {
        {QStringLiteral("单位编码（字符）"), QStringLiteral("code")},
        {QStringLiteral("单位名称（字符）"), QStringLiteral("name")},
        {QStringLiteral("助记码（字符）"), QStringLiteral("py")},
        {QStringLiteral("单位地址（字符）"), QStringLiteral("address")},
        {QStringLiteral("联系人（字符）"), QStringLiteral("contact")},
        {QStringLiteral("联系电话（字符）"), QStringLiteral("phone")},
        {QStringLiteral("手机号码（字符）"), QStringLiteral("mobile")},
        {QStringLiteral("传真号码（字符）"), QStringLiteral("fax")},
        {QStringLiteral("邮政编码（字符）"), QStringLiteral("post")},
        {QStringLiteral("开户银行（字符）"), QStringLiteral("kfh")},
        {QStringLiteral("银行帐号（字符）"), QStringLiteral("zh")},
        {QStringLiteral("备注信息（字符）"), QStringLiteral("memo")},
        {QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP")},
        {QStringLiteral("单位分类ID（整数）"), QStringLiteral("typeid")},
    };
    // An unmapped name imports as an empty text, and Prop gets the fixed text 客户.
    k.defaults = {{QStringLiteral("code"), QStringLiteral("[-1]")},
                  {QStringLiteral("name"), QStringLiteral("[]")},
                  {QStringLiteral("Prop"), QStringLiteral("[客户]")},
                  {QStringLiteral("stop"), QStringLiteral("[0]")}};
    // An empty stop cell imports an active partner (0), as for products: the partner list shows
    // only stop=0, and a NULL would hide the partner there while the pickers offer it.
    k.nullWhenEmpty = {QStringLiteral("typeid")};
    k.numbers = {{QStringLiteral("STOP"), 0, 1, true}, {QStringLiteral("typeid"), 0, 0}};
    return k;
}
