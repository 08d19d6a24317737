#pragma once
// The preview: shows the pages while they are laid out (a timer on the GUI thread lays out a slice
// at a time, so the first page is on screen before the last one exists and the window answers
// meanwhile), with zoom, page navigation, page setup, print and exit. 停止 or Esc ends the layout
// where it is; the pages laid out stay on screen.
#include "ReportData.h"
#include "ReportLayout.h"
#include "ReportTemplate.h"

#include <QDialog>
#include <QPrinter>
#include <memory>

class QAction;
class QKeyEvent;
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
    // `t` as read from its file: the preview lays it out as it prints (ReportPaper::forPrint), and
    // again for every paper chosen.
    ReportPreview(const ReportModel::Template &t, const ReportData &data, QWidget *parent = nullptr);
    ~ReportPreview() override;

    const ReportLayout::Document &document() const;
    bool layoutComplete() const;
    bool layoutRunning() const;
    int currentPage() const { return page; }
    void showPage(int page);
    void setZoom(double zoom); // 1: the paper's size on the screen
    double zoom() const { return zoomFactor; }
    // The template as laid out now.
    const ReportModel::Template &laidOut() const { return tmpl; }
    // Lays the pages out again on that paper, orientation and margins (what 页面设置 chose).
    void setPaper(const QPageLayout &paper);
    // Gives the printer the pages' paper, orientation and margins and the print's name, as the
    // print dialog opens with them.
    void setUpPrinter(QPrinter *printer) const;
    // Prints every page on a printer set up already (by the print dialog), laid out again first
    // when its paper, orientation or margins are not those of the pages. False when the printer
    // cannot be opened or the layout fails.
    bool print(QPrinter *printer);

public slots:
    void pageSetup();
    void printDocument();
    void stopLayout();

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    // What waits for every page to be laid out.
    enum class Then { Nothing, ShowLast, Print };

    void restartLayout();
    void layoutSlice();
    void whenComplete(Then then);
    void finish(Then then);
    void updateStatus();
    void printNow();

    ReportModel::Template source; // as read
    ReportModel::Template tmpl;   // as laid out, on `paper`
    QPageLayout paper;
    ReportData data;
    std::unique_ptr<ReportLayout::Layouter> layouter;
    QPrinter printer{QPrinter::HighResolution};
    QTimer *timer = nullptr;
    ReportPreviewDetail::PageView *view = nullptr;
    QScrollArea *scroll = nullptr;
    QSpinBox *spn_Page = nullptr;
    QLabel *lbl_Pages = nullptr;
    QComboBox *cmb_Zoom = nullptr;
    QAction *act_Stop = nullptr;
    int page = 0;
    double zoomFactor = 1.0;
    bool stopped = false;
    Then then = Then::Nothing;
};
