#pragma once
// The preview: shows the pages while they are laid out (a timer on the GUI thread lays out a slice
// at a time, so the first page is on screen before the last one exists), with zoom, page
// navigation, page setup, print and exit.
#include "ReportData.h"
#include "ReportLayout.h"
#include "ReportTemplate.h"

#include <QDialog>
#include <QPrinter>
#include <memory>

class QLabel;
class QScrollArea;
class QSpinBox;
class QComboBox;
class QTimer;

namespace ReportPreviewDetail { class PageView; }

class ReportPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPreview(const ReportModel::Template &t, const ReportData &data, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportLayout::Document &document() const;
    bool layoutComplete() const;
    int currentPage() const { return page; }
    void showPage(int page);
    void setZoom(double zoom); // 1: the paper's size on the screen
    double zoom() const { return zoomFactor; }

public slots:
    void pageSetup();
    void printDocument();

private:
    void restartLayout();
    void layoutSlice();
    void updateStatus();

    ReportModel::Template tmpl;
    ReportData data;
    std::unique_ptr<ReportLayout::Layouter> layouter;
    QPrinter printer{QPrinter::HighResolution};
    QTimer *timer = nullptr;
    ReportPreviewDetail::PageView *view = nullptr;
    QScrollArea *scroll = nullptr;
    QSpinBox *spn_Page = nullptr;
    QLabel *lbl_Pages = nullptr;
    QComboBox *cmb_Zoom = nullptr;
    int page = 0;
    double zoomFactor = 1.0;
};
