#pragma once
// The paper a report prints on: the template's page as the print system sees it (a standard paper
// by its id, so a queue prints it on that paper rather than on its default), and the template as it
// prints on a paper chosen in the page setup or the print dialog.
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QPageLayout>
#include <QPageSize>

namespace ReportPaper {

// A paper of that portrait size: the standard paper (A4, A5, ...) when it is one, else a custom size.
QPageSize pageSize(const QSizeF &portrait, QPageSize::Unit unit);

// The template's paper, orientation and margins (millimetres).
QPageLayout layoutOf(const ReportModel::Template &t);

// True when the two print on the same paper, the same way round, with the same margins.
bool samePaper(const QPageLayout &a, const QPageLayout &b);

// The template as it prints over the data. Without `paper`, on its own page: one the program made
// (ReportModel::isProgramMade) has its columns sized to the rows and its orientation chosen for them
// (ReportFit), any other prints as designed. With `paper`, on that paper, orientation and margins
// (never less than what the printer can reach): the columns of one the program made are sized again
// in that orientation, and a designed one's columns, where wider than the paper's printable width,
// are narrowed to it in their proportions. `asRead` is the template as read from its file.
ReportModel::Template forPrint(const ReportModel::Template &asRead, const ReportData &data,
                               const QPageLayout *paper = nullptr);

} // namespace ReportPaper
