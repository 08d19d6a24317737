#pragma once
#include "DM.h"
#include "ReportEngine.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

// The report templates a new database starts with: one default template in use for every window
// that prints, so that a new database prints before anyone has designed a template.
struct DefaultReport
{
    QString FormKey;     // FrmName: the owning window's form code
    QString Code;        // template code, also the cache file's name
    QString Name;        // name shown in the chooser
    QString Title;       // the printed title
    QString Subtitle;    // printed under the title, empty for none
    QStringList Columns; // captions of the "报表字段" columns a list prints, in order; empty for the bill
};

const QVector<DefaultReport> &DefaultReports();

// The template file of a form key: the list's columns under its title with page numbers, or the
// bill's delivery note. Empty for a key without a default template.
QByteArray defaultTemplateFor(const QString &formKey);

// The delivery note's goods columns, as the bill's lines are described.
QVector<ReportEngine::ListColumn> BillLinePrintColumns();

// Every default template with its file, as the data module stores them in a new database.
QVector<DefaultTemplate> DefaultTemplates();
