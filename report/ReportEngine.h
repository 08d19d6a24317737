#pragma once
// The report engine's operations as the windows use them: preview (and from it print / PDF),
// design, and rendering to PDF without a window.
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QByteArray>
#include <QString>
#include <QVector>
#include <functional>

class QWidget;

namespace ReportEngine {

// Reads the template file and shows the modal preview over the data (pages are laid out after the
// preview has opened). A file that cannot be read is answered with a message naming the reason and
// no preview; returns false then, with the reason in *error.
bool preview(QWidget *parent, const QString &templatePath, const ReportData &data,
             QString *error = nullptr);

// Opens the modal designer on the template file, or on a new, empty layout when templatePath is
// empty or does not exist. The designer saves to a file the user chooses (saveFolder by default)
// and previews with `data`.
void design(QWidget *parent, const QString &templatePath, const ReportData &data,
            const QString &saveFolder);

// Reads a template to print over the data on its own paper (ReportPaper::forPrint). False with the
// message for a file that cannot be read (unreadableMessage).
bool readForPrint(const QString &templatePath, const ReportData &data, ReportModel::Template *t, QString *error);

// Lays out and renders the template over the data into a PDF file titled data.title; false with the
// reason on error.
bool renderPdf(const QString &templatePath, const ReportData &data, const QString &pdfPath,
               QString *error = nullptr);
// The same for a template already read for print (readForPrint).
bool renderPdf(const ReportModel::Template &t, const ReportData &data, const QString &pdfPath, QString *error = nullptr);

// Tests replace the modal preview and designer: the hook receives what would be shown and the
// call returns at once (nullptr restores the windows). The preview reads the template first: a
// file it cannot read gives the message (see setMessageHook) and never reaches the hook, which
// gets the template as read for print (what the preview lays out).
using PreviewHook = std::function<void(const QString &templatePath, const ReportData &data,
                                       const ReportModel::Template &t)>;
using DesignHook = std::function<void(const QString &templatePath, const ReportData &data)>;
void setPreviewHook(PreviewHook hook);
void setDesignHook(DesignHook hook);

// How the engine tells the operator that a template cannot be read. By default an information box
// with the caption "提示"; the program routes it through its message helper (and so do its tests).
using MessageHook = std::function<void(QWidget *parent, const QString &text)>;
void setMessageHook(MessageHook hook);
// How the engine asks the operator a question (true for Yes). By default a box with the caption
// "确认" and Yes and No; the program routes it through its message helper.
using QuestionHook = std::function<bool(QWidget *parent, const QString &text)>;
void setQuestionHook(QuestionHook hook);
// How the engine asks for the file a design is saved to: the caption, the folder to start in, the
// name proposed and the name filter; "" when cancelled. By default a save dialog; the program
// routes it through its prompter.
using SaveFileHook = std::function<QString(QWidget *parent, const QString &caption, const QString &folder,
                                           const QString &fileName, const QString &filter)>;
void setSaveFileHook(SaveFileHook hook);
// Tell, ask and choose through the hooks (the preview and the designer use these).
void tell(QWidget *parent, const QString &text);
bool ask(QWidget *parent, const QString &text);
QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &folder, const QString &fileName,
                       const QString &filter);

// The message for a template file that cannot be read: "对不起,报表文件〔name〕无法读取:" + reason.
QString unreadableMessage(const QString &templatePath, const QString &reason);

// Default templates for a new database, as the bytes of a .rmf file.
struct ListColumn
{
    QString caption;                     // the column's caption in "报表字段"
    int width = 80;                      // the grid column's width (pixels); only the proportions count
    Qt::Alignment alignment = Qt::AlignLeft;
    QString format;                      // number or date format; empty: as the value stands
    bool wrap = false;                   // names, addresses, remarks: long values wrap onto more lines
};
// A list: the title (and the subtitle, when given, under it), a page header with [单位名称],
// [操作员] and the date, the columns' captions on every page, one row per record, and
// "第[PAGE]页 共[PAGES]页" at the foot of every page. The columns are fitted to the paper's width
// (landscape for wide lists); when printed, to the rows (ReportFit).
QByteArray defaultListTemplate(const QString &title, const QVector<ListColumn> &columns,
                               const QString &subtitle = QString());
// The delivery note of a bill (fields of "报表字段" and "明细字段" by the bill window's captions):
// the goods columns are the lines' columns, in their order; 数量 and 金额 are summed under them.
QByteArray defaultBillTemplate(const QString &title, const QVector<ListColumn> &lines);

} // namespace ReportEngine
