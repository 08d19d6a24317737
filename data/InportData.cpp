/*
 * Runs the import of worksheet rows into tProduct or tUnit and keeps the stored import schemes,
 * whose settings live in tDRFA and whose mapping rows live in tDRDetail, both keyed by the scheme
 * name. The scheme functions report database failures through a false return and *error. RunRows
 * reads each row through the InportCell callback, checks it against the duplicate rule, converts
 * every mapped value with the helpers in InportRules, and inserts one record per row. Every row is
 * committed as it goes, so a failure ends the run and keeps the rows already written.
 */
#include "InportData.h"

#include "DM.h"
#include "Global.h"

// Each is the lead text followed by two carriage returns, so the database's error, appended after
// it, starts on its own paragraph.
const QString Inport::ReadFailed = ReadFailureLeadText + QStringLiteral("\r\r");
const QString Inport::WriteFailed = WriteFailureLeadText + QStringLiteral("\r\r");

QString InportScheme::mapping(const QString &caption) const
{
    // The caption is trimmed and compared without case, and the first matching pair in list order
    // wins.
    for (const auto &m : Mappings)
        if (m.first.compare(caption.trimmed(), Qt::CaseInsensitive) == 0)
            return m.second;
    return QString();
}

// ---------------------------------------------------------------------------------------------
// Schemes

bool Inport::SchemeNames(const QString &word, QStringList *names, QString *error)
{
    names->clear();
    const DbResult r = fm_DM->query(QStringLiteral("SELECT name FROM tDRFA WHERE ccode=?"), {word});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    for (int i = 0; i < r.size(); ++i)
        *names << r.text(i, QStringLiteral("name"));
    return true;
}

bool Inport::SchemeExists(const QString &name, bool *exists, QString *error)
{
    const DbResult r = fm_DM->query(QStringLiteral("SELECT 1 FROM tDRFA WHERE name=?"), {name});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    *exists = !r.isEmpty();
    return true;
}

bool Inport::AddScheme(const QString &name, const QString &word, QString *error)
{
    // A default-built scheme supplies the stored settings: sheet "1", rows 2 to 0, no generated
    // codes, the duplicate rule -1 (unset) and end column "A".
    const InportScheme s;
    return fm_DM->exec(
        QStringLiteral("INSERT INTO tDRFA (name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode) VALUES (?,?,?,?,?,?,?,?)"),
        {name, s.Sheet, s.FirstRow, s.LastRow, s.AutoCode ? 1 : 0, s.Duplicates, s.EndColumn, word}, error);
}

bool Inport::LoadScheme(const QString &name, InportScheme *scheme, bool *found, QString *error)
{
    *scheme = InportScheme();
    // The scheme is reset first so nothing from an earlier load survives, and the name is set even
    // when no settings row is found.
    scheme->Name = name;
    const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM tDRFA WHERE name=?"), {name});
    if (!r.ok) {
        *error = r.error;
        return false;
    }
    *found = !r.isEmpty();
    if (*found) {
        const QString sheet = r.text(0, QStringLiteral("sheet"));
        // An empty sheet or end column keeps the default, while the row numbers and flags are
        // taken as stored.
        if (!sheet.isEmpty())
            scheme->Sheet = sheet;
        const QString end = r.text(0, QStringLiteral("endcol"));
        if (!end.isEmpty())
            scheme->EndColumn = end;
        scheme->FirstRow = int(r.integer(0, QStringLiteral("qsh")));
        scheme->LastRow = int(r.integer(0, QStringLiteral("jsh")));
        scheme->AutoCode = r.integer(0, QStringLiteral("zdflag")) == 1;
        scheme->Duplicates = int(r.integer(0, QStringLiteral("cfflag")));
    }
    // The mapping rows are read whether or not the settings row exists.
    const DbResult detail = fm_DM->query(QStringLiteral("SELECT * FROM tDRDetail WHERE name=?"), {name});
    if (!detail.ok) {
        *error = detail.error;
        return false;
    }
    for (int i = 0; i < detail.size(); ++i)
        scheme->Mappings.append({detail.text(i, QStringLiteral("DBField")),
                                 detail.value(i, QStringLiteral("ExcelCol")).toString()});
    return true;
}

bool Inport::SaveScheme(const InportScheme &s, QString *error)
{
    DbTransaction tx;
    // Each later step runs only while ok holds, so *error keeps the message of the first step that
    // failed.
    bool ok = tx.ok();
    *error = tx.error();
    const DbResult upd =
        ok ? fm_DM->query(QStringLiteral("UPDATE tDRFA SET sheet=?,qsh=?,jsh=?,zdflag=?,cfflag=?,endcol=? WHERE name=?"),
                          {s.Sheet.trimmed(), s.FirstRow, s.LastRow, s.AutoCode ? 1 : 0, s.Duplicates,
                           s.EndColumn.trimmed(), s.Name})
           : DbResult();
    if (ok && !upd.ok) {
        ok = false;
        *error = upd.error;
    } else if (ok && upd.rowsAffected == 0) {
        ok = false;
        *error = QStringLiteral("方案〖%1〗不存在").arg(s.Name);
    }
    // All old mapping rows are removed and the current ones reinserted, so a mapping cleared in
    // the grid disappears from storage.
    ok = ok && fm_DM->exec(QStringLiteral("DELETE FROM tDRDetail WHERE name=?"), {s.Name}, error);
    for (int i = 0; ok && i < s.Mappings.size(); ++i) {
        const QString col = s.Mappings[i].second.trimmed();
        if (col.isEmpty())
            continue;
        ok = fm_DM->exec(QStringLiteral("INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES (?,?,?)"),
                         {s.Name, s.Mappings[i].first.trimmed(), col}, error);
    }
    if (ok && !tx.commit()) {
        ok = false;
        *error = tx.error();
    }
    return ok;
}

bool Inport::DeleteScheme(const QString &name, QString *error)
{
    DbTransaction tx;
    bool ok = tx.ok();
    *error = tx.error();
    // The mapping rows go before the settings row, inside the same transaction.
    ok = ok && fm_DM->exec(QStringLiteral("DELETE FROM tDRDetail WHERE name=?"), {name}, error);
    ok = ok && fm_DM->exec(QStringLiteral("DELETE FROM tDRFA WHERE name=?"), {name}, error);
    if (ok && !tx.commit()) {
        ok = false;
        *error = tx.error();
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------
// The run

QString Inport::RunRows(const InportKind &kind, const InportCell &cell, const QList<QPair<QString, QString>> &map,
                        int first, int last, const QString &endCol, bool autoCode, int cf, const InportProgress &progress)
{
    const auto log = [&](const QString &line) {
        if (progress.Log)
            progress.Log(line);
    };
    // The insert statement binds its arguments in map order, and args below is built in that same
    // order.
    const QString sql = InsertSql(kind.table, map);
    const QString dupSql = QStringLiteral("SELECT 1 FROM %1 WHERE code=?").arg(kind.table);
    const QString anySql = QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(kind.table);
    QString codeCol;
    // The column letters of the code mapping; when several pairs name code, the last one wins.
    for (const auto &m : map)
        if (m.first.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0)
            codeCol = m.second;

    int n = 0;
    QString error, text;
    // The end column is read before the last-row test, so a blank end cell stops the run early
    // even when last is set. For example, with first 2 and last 5, rows 2 to 5 import unless an
    // end cell among them is blank.
    for (int r = first;; ++r) {
        if (!cell(r, endCol, &text, &error))
            return error;
        if (text.trimmed().isEmpty())
            break;
        if (last != 0 && r > last)
            break;
        if (progress.Row)
            progress.Row();

        // The code cell is read only when a duplicate rule applies: generated codes have no column.
        bool duplicate = false;
        if (cf == 0 || cf == 1) {
            QString code;
            if (!cell(r, codeCol, &code, &error))
                return error;
            code = code.trimmed();
            // An empty code cell is never looked up, so it is never a duplicate.
            if (!code.isEmpty()) {
                const DbResult d = fm_DM->query(dupSql, {code});
                if (!d.ok)
                    return ReadFailed + d.error;
                duplicate = !d.isEmpty();
            }
            // With rule 0 a duplicate row is logged and skipped, and it is not counted.
            if (duplicate && cf == 0) {
                log(QStringLiteral("第〖%1〗行%2编码〖%3〗重复,不导入").arg(r).arg(kind.word, code));
                continue;
            }
        }

        QVariantList args;
        int codeArg = -1;
        for (const auto &m : map) {
            QVariant v;
            bool nullable = false;
            for (const QString &c : kind.nullWhenEmpty)
                nullable = nullable || c.compare(m.first, Qt::CaseInsensitive) == 0;
            // The lambda binds the current row, so the mapping pieces read only cells of row r.
            if (!MappingValue(m.second, nullable,
                              [&](const QString &letters, QString *t, QString *e) { return cell(r, letters, t, e); }, &v,
                              &error))
                return error;
            QVariant typed;
            if (!ColumnValue(kind, m.first, v, &typed, &error)) {
                // As a row that the database refuses: logged, reported, and the run ends.
                log(QStringLiteral("第〖%1〗行导入失败").arg(r));
                return WriteFailed + error;
            }
            if (m.first.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0)
                codeArg = args.size();
            args.append(typed);
        }
        // Generated codes and rule-1 duplicates both replace the code argument. The table is
        // queried again for each row, so codes inserted earlier in the run are seen; an empty
        // table starts at "00001".
        if (autoCode || duplicate) {
            const DbResult any = fm_DM->query(anySql);
            if (!any.ok)
                return ReadFailed + any.error;
            args[codeArg] = any.isEmpty() ? QStringLiteral("00001")
                                          : NextCode(kind.table, QStringLiteral("CODE"), QStringLiteral("autoid"), QString());
        }
        const DbResult written = fm_DM->query(sql, args);
        if (!written.ok) {
            log(QStringLiteral("第〖%1〗行导入失败").arg(r));
            return WriteFailed + written.error; // led by its reason where the database's code tells it
        }
        // n counts only inserted rows, and Counted receives that running total.
        ++n;
        log(QStringLiteral("第〖%1〗行%2编码〖%3〗已导入").arg(r).arg(kind.word, args[codeArg].toString()));
        if (progress.Counted)
            progress.Counted(n);
    }
    return QStringLiteral("导入完成!");
}
