#pragma once
// The report engine's operations as the windows use them: preview (and from it print / PDF),
// design, and rendering to PDF without a window.
#include "ReportData.h"

#include <QString>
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

// Lays out and renders the template over the data into a PDF file; false with the reason on error.
bool renderPdf(const QString &templatePath, const ReportData &data, const QString &pdfPath,
               QString *error = nullptr);

// Tests replace the modal preview and designer: the hook receives what would be shown and the
// call returns at once (nullptr restores the windows).
using PreviewHook = std::function<void(const QString &templatePath, const ReportData &data)>;
void setPreviewHook(PreviewHook hook);
void setDesignHook(PreviewHook hook);

} // namespace ReportEngine
