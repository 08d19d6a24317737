// Stand-in for the report engine until the real one is built: the hooks work, the windows do not.
#include "ReportEngine.h"

namespace {
ReportEngine::PreviewHook &previewHook()
{
    static ReportEngine::PreviewHook hook;
    return hook;
}
ReportEngine::PreviewHook &designHook()
{
    static ReportEngine::PreviewHook hook;
    return hook;
}
}

bool ReportEngine::preview(QWidget *, const QString &templatePath, const ReportData &data, QString *error)
{
    if (previewHook()) {
        previewHook()(templatePath, data);
        return true;
    }
    if (error)
        *error = QStringLiteral("no report engine");
    return false;
}

void ReportEngine::design(QWidget *, const QString &templatePath, const ReportData &data, const QString &)
{
    if (designHook())
        designHook()(templatePath, data);
}

bool ReportEngine::renderPdf(const QString &, const ReportData &, const QString &, QString *error)
{
    if (error)
        *error = QStringLiteral("no report engine");
    return false;
}

void ReportEngine::setPreviewHook(PreviewHook hook)
{
    previewHook() = std::move(hook);
}

void ReportEngine::setDesignHook(PreviewHook hook)
{
    designHook() = std::move(hook);
}
