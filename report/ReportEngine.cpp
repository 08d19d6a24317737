/*
 * Runs the report engine's preview, design and PDF work, and routes every message, question and
 * save dialog through hooks that tests or the program can replace. Each hook lives in a file-local
 * std::function, and each call checks it first. If it is unset, the call falls back to the Qt box
 * or dialog. Preview and PDF rendering each work on a copy of the data that carries a print cache.
 * Printing runs readTemplate, then ReportPaper::forPrint, then ReportLayout::layout, then
 * ReportPainter::writePdf.
 */
#include "ReportEngine.h"
#include "ReportDesigner.h"
#include "ReportFit.h"
#include "ReportLayout.h"
#include "ReportPainter.h"
#include "ReportPaper.h"
#include "ReportPreview.h"
#include "ReportTemplate.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>

namespace ReportEngine {

namespace {
// Empty until a setter stores one; setting an empty function brings back the window or standard
// box.
PreviewHook previewHook;
DesignHook designHook;
MessageHook messageHook;
QuestionHook questionHook;
SaveFileHook saveFileHook;
} // namespace

void tell(QWidget *parent, const QString &text)
{
    if (messageHook)
        messageHook(parent, text);
    else
        QMessageBox::information(parent, QStringLiteral("提示"), text);
}

bool ask(QWidget *parent, const QString &text)
{
    if (questionHook)
        return questionHook(parent, text);
    return QMessageBox::question(parent, QStringLiteral("确认"), text, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString chooseSaveFile(QWidget *parent, const QString &caption, const QString &folder, const QString &fileName,
                       const QString &filter)
{
    if (saveFileHook)
        return saveFileHook(parent, caption, folder, fileName, filter);
    // With no proposed name the dialog opens in the folder; otherwise the name is joined to it, so
    // "reports" and "list.rmf" give "reports/list.rmf".
    return QFileDialog::getSaveFileName(parent, caption, fileName.isEmpty() ? folder : QDir(folder).filePath(fileName),
                                        filter);
}

void setPreviewHook(PreviewHook hook)
{
    previewHook = std::move(hook);
}

void setDesignHook(DesignHook hook)
{
    designHook = std::move(hook);
}

void setMessageHook(MessageHook hook)
{
    messageHook = std::move(hook);
}

void setQuestionHook(QuestionHook hook)
{
    questionHook = std::move(hook);
}

void setSaveFileHook(SaveFileHook hook)
{
    saveFileHook = std::move(hook);
}

QString unreadableMessage(const QString &templatePath, const QString &reason)
{
    return QStringLiteral("对不起,报表文件〔%1〕无法读取:\n%2").arg(QFileInfo(templatePath).fileName(), reason);
}

namespace {
// The data of one print: its values are read once, however often its fit and layout ask.
ReportData forOnePrint(const ReportData &data)
{
    // A cache already present is kept and shared with the caller; only data without one gets a new
    // cache for this print.
    ReportData d = data;
    if (!d.cache)
        d.cache = std::make_shared<ReportLayout::PrintCache>();
    return d;
}
} // namespace

namespace {
bool readTemplate(const QString &templatePath, ReportModel::Template *t, QString *error)
{
    QString why;
    if (ReportModel::readFile(templatePath, t, &why))
        return true;
    // *error is written only on failure, and only when a pointer is given.
    if (error)
        *error = unreadableMessage(templatePath, why);
    return false;
}
} // namespace

bool readForPrint(const QString &templatePath, const ReportData &data, ReportModel::Template *t, QString *error)
{
    ReportModel::Template asRead;
    if (!readTemplate(templatePath, &asRead, error))
        return false;
    *t = ReportPaper::forPrint(asRead, data);
    return true;
}

bool preview(QWidget *parent, const QString &templatePath, const ReportData &shown, QString *error)
{
    // The cache is set before reading so that the hook and the window both see the same per-print
    // data.
    const ReportData data = forOnePrint(shown);
    ReportModel::Template asRead;
    QString text;
    if (!readTemplate(templatePath, &asRead, &text)) {
        if (error)
            *error = text;
        tell(parent, text);
        return false;
    }
    if (previewHook) {
        // The hook gets the template adapted to the data's paper, while the window below gets it
        // as read.
        previewHook(templatePath, data, ReportPaper::forPrint(asRead, data));
        return true;
    }
    // The preview keeps the template as read: another paper lays it out afresh.
    ReportPreview dlg(asRead, data, parent);
    dlg.exec();
    return true;
}

void design(QWidget *parent, const QString &templatePath, const ReportData &data, const QString &saveFolder)
{
    if (designHook) {
        designHook(templatePath, data);
        return;
    }
    ReportModel::Template t = ReportDesigner::emptyTemplate();
    QString path = templatePath;
    // A missing file or an empty path starts the empty layout silently; the path is still handed
    // on so saving keeps that name.
    if (!templatePath.isEmpty() && QFileInfo::exists(templatePath)) {
        QString why;
        if (!ReportModel::readFile(templatePath, &t, &why)) {
            tell(parent, unreadableMessage(templatePath, why) + QStringLiteral("\n将以空白报表开始设计。"));
            // Starts over from the empty layout, whatever the failed read left in t.
            t = ReportDesigner::emptyTemplate();
        }
    }
    ReportDesigner dlg(t, data, path, saveFolder, parent);
    dlg.exec();
}

bool renderPdf(const QString &templatePath, const ReportData &shown, const QString &pdfPath, QString *error)
{
    // The cache exists before readForPrint, so forPrint and the layout share the values read once.
    const ReportData data = forOnePrint(shown);
    ReportModel::Template t;
    if (!readForPrint(templatePath, data, &t, error))
        return false;
    return renderPdf(t, data, pdfPath, error);
}

bool renderPdf(const ReportModel::Template &t, const ReportData &data, const QString &pdfPath, QString *error)
{
    const ReportLayout::Document doc = ReportLayout::layout(t, data);
    // A non-empty failure means layout did not succeed, so no PDF is written.
    if (!doc.failure.isEmpty()) {
        if (error)
            *error = doc.failure;
        return false;
    }
    return ReportPainter::writePdf(doc, pdfPath, error, data.title);
}

} // namespace ReportEngine
