#pragma once
#include "DM.h"

#include <QByteArray>
#include <QDate>
#include <QString>

// The report templates stored in the database (tReport): one row per template, owned by a window's
// form code, with its version, its flags (flag 1 stopped, isDef 1 default) and the file bytes.
// The workstation's file cache of them is ReportStore's.
namespace TemplateStore {

// The codes of the window's default templates that are not stopped: code.
DbResult DefaultsOf(const QString &formKey);
// The window's templates without their files, in the order stored: AutoID, FrmName, code, name,
// ver, upname, dtdate, cmemo, flag, isDef.
DbResult ListOf(const QString &formKey);
// The template with the code, without its file: AutoID, code, name, ver, dtdate, cmemo, flag,
// isDef; no row when there is none.
DbResult OfCode(const QString &code);
// The template with the code and its file: code, ver, REPORT.
DbResult FileOf(const QString &code);

// The code the next new template is offered.
QString NextCode();

// A template's flags that the chooser switches on and off.
enum class Flag { Default, Stopped };
// Switches the flag of the template with the autoid (NULL counts as off); rowsAffected 0 when
// the template is gone.
DbResult Toggle(qint64 autoId, Flag flag);
DbResult Remove(qint64 autoId);

// A template as uploaded.
struct Upload
{
    QString FormKey; // only for a new template
    QString Code;
    QString Name;
    QString Version;
    QString UploadedBy;
    QDate Date;
    QString Memo;
    QByteArray Report;
    int Stopped = 0;
    int IsDefault = 0;
};
// Stores a new template; or, with autoId >= 0, replaces that template (rowsAffected 0 when it is
// gone).
DbResult Save(const Upload &t, qint64 autoId = -1);

} // namespace TemplateStore
