#pragma once
// The modal designer: page, columns, bands and cells of a template; variables and band fields are
// picked from lists by caption; the preview runs over the window's live data; the design is saved
// to a .rmf file (in the save folder unless the operator chooses another place). 关闭 and Esc ask
// before unsaved changes are thrown away; columns wider than the paper are shown and can be fitted.
#include "ReportData.h"
#include "ReportTemplate.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTableWidget;

class ReportDesigner : public QDialog
{
    Q_OBJECT
public:
    ReportDesigner(const ReportModel::Template &t, const ReportData &data, const QString &path,
                   const QString &saveFolder, QWidget *parent = nullptr);

    // A new, empty layout: A4, six columns, a title and a data band of one row each.
    static ReportModel::Template emptyTemplate();

    const ReportModel::Template &currentTemplate() const { return tmpl; }
    // Writes the design to the file named in the file box; false with the reason shown.
    bool save();
    // Whether the design differs from what was opened or last saved.
    bool isModified() const;
    // Scales the column widths so that together they are the page's printable width.
    void fitColumns();

    // Closing (关闭, Esc, the window's close box) asks first when changes are not saved.
    void done(int result) override;

    // The band shown in the grid, and the cell being edited (grid row and column).
    void selectBand(ReportModel::BandType type);
    void selectCell(int row, int column);

private:
    void buildUi();
    QWidget *buildPageBox(QWidget *parent);
    QWidget *buildColumnsBox(QWidget *parent);
    QWidget *buildBandsBox(QWidget *parent);
    QWidget *buildBandGrid();
    QWidget *buildCellBox(QWidget *parent);
    QWidget *buildPickBox(QWidget *parent);
    void loadPage();
    void loadColumns();
    void loadBand();
    void loadCell();
    void storePage();
    void storeCell();
    void insertPlaceholder(const QString &text);
    void addRow();
    void deleteRow();
    void addColumn();
    void deleteColumn();
    void mergeCells();
    void splitCell();
    void preview();
    void browse();
    void updateWidthWarning();

    ReportModel::Band &band();
    ReportModel::Cell *cellAt(int row, int column);
    ReportModel::Cell &ensureCell(int row, int column);

    ReportModel::Template tmpl;
    ReportData data;
    QString saveFolder;
    QByteArray savedXml; // the design as opened or last saved
    ReportModel::BandType current = ReportModel::BandType::MasterData;
    int cellRow = -1, cellColumn = -1;
    bool loading = false;

    QComboBox *cmb_PageSize = nullptr, *cmb_Orientation = nullptr, *cmb_FontFamily = nullptr;
    QDoubleSpinBox *spn_PageWidth = nullptr, *spn_PageHeight = nullptr, *spn_Left = nullptr, *spn_Top = nullptr,
                   *spn_Right = nullptr, *spn_Bottom = nullptr, *spn_FontSizeDefault = nullptr;
    QTableWidget *tbl_Columns = nullptr;
    QListWidget *lst_Bands = nullptr;
    QTableWidget *tbl_Band = nullptr;
    QDoubleSpinBox *spn_RowHeight = nullptr;
    QLineEdit *edt_Text = nullptr;
    QComboBox *cmb_Align = nullptr, *cmb_VAlign = nullptr, *cmb_Font = nullptr, *cmb_Format = nullptr;
    QDoubleSpinBox *spn_FontSize = nullptr;
    QCheckBox *chk_Bold = nullptr, *chk_Wrap = nullptr, *chk_Left = nullptr, *chk_Top = nullptr,
              *chk_Right = nullptr, *chk_BottomBorder = nullptr;
    QListWidget *lst_Variables = nullptr, *lst_Fields = nullptr;
    QLineEdit *edt_File = nullptr;
    QLabel *lbl_Status = nullptr;
    QLabel *lbl_WidthWarning = nullptr;
    QPushButton *btn_FitColumns = nullptr;
};
