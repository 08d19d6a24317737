/*
 * Edits its own copy of a report Template in a dialog. The left column holds page settings, column
 * widths and the band list (a ticked band exists), the centre shows the selected band's rows and
 * cells as a grid, and the right column holds the selected cell's properties and the placeholders
 * taken from ReportData. The load functions fill the widgets from tmpl while the flag loading is
 * set, so the widgets' signals do not write back; the store functions and the edit commands change
 * tmpl and then reload what they touched. The current band and the cell at cellRow/cellColumn (-1
 * for none) are state shared by all of them. Saving writes an .rmf file after a read-back check,
 * and savedXml lets the dialog ask before unsaved changes are dropped.
 */
#include "ReportDesigner.h"
#include "ReportFit.h"
#include "ReportEngine.h"
#include "ReportLayout.h"
#include "ReportPreview.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>
#include <QVBoxLayout>
#include <QValidator>

using namespace ReportModel;

namespace {
// Builds a millimetre spin box with one decimal and the given range.
QDoubleSpinBox *mmBox(const char *name, double lo, double hi, QWidget *parent)
{
    auto *s = new QDoubleSpinBox(parent);
    s->setObjectName(QLatin1String(name));
    s->setRange(lo, hi);
    s->setDecimals(1);
    s->setSuffix(QStringLiteral(" mm"));
    return s;
}

QPushButton *button(const char *name, const QString &text, QWidget *parent)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

QCheckBox *check(const char *name, const QString &text, QWidget *parent)
{
    auto *c = new QCheckBox(text, parent);
    c->setObjectName(QLatin1String(name));
    return c;
}

// Each entry is a placeholder name and its caption; these are offered beside the window's own
// variables.
const char *const Specials[][2] = {{"PAGE", "页码"}, {"PAGES", "总页数"}, {"DATE", "打印日期"}};

// The format box takes no number format with more decimals than a number prints.
class FormatValidator : public QValidator
{
public:
    using QValidator::QValidator;
    State validate(QString &input, int &) const override
    {
        // Returning Invalid rather than Intermediate refuses any keystroke that would leave a
        // format formatAccepted rejects.
        return ReportLayout::formatAccepted(input) ? Acceptable : Invalid;
    }
};

const QString DiscardQuestion = QStringLiteral("报表设计尚未保存,请确认是否放弃修改");
} // namespace

ReportDesigner::ReportDesigner(const Template &t, const ReportData &d, const QString &path, const QString &folder,
                               QWidget *parent)
    : QDialog(parent), tmpl(t), data(d), saveFolder(folder)
{
    setObjectName(QStringLiteral("fm_ReportDesigner"));
    setWindowTitle(QStringLiteral("报表设计"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    resize(1180, 760);
    // A template as the program made it prints with its columns fitted to the rows: the designer
    // shows the widths that print, and saves what it shows.
    if (isProgramMade(tmpl) && (data.master.rowCount > 0 || data.detail.rowCount > 0))
        ReportFit::fitToData(&tmpl, data);
    buildUi();
    // With no path given, the file defaults to "新报表.rmf" in the save folder, or in the current
    // directory when there is no save folder.
    edt_File->setText(!path.isEmpty() ? path
                                      : QDir(folder.isEmpty() ? QDir::currentPath() : folder)
                                            .filePath(QStringLiteral("新报表.rmf")));
    loadPage();
    loadColumns();
    // MasterData is chosen first. A template with bands but no MasterData starts on its first band
    // instead; a template with no bands still starts on MasterData.
    BandType first = BandType::MasterData;
    if (!tmpl.bands.isEmpty() && !tmpl.band(first))
        first = tmpl.bands.first().type;
    selectBand(first);
    updateWidthWarning();
    // The saved snapshot is taken after any fitting, so the fitted widths alone do not count as
    // unsaved changes.
    savedXml = toXml(tmpl);
}

Template ReportDesigner::emptyTemplate()
{
    Template t;
    // The template gets six equal columns over the default printable width, a title row with one
    // bold centred cell across all six, and a master band with one empty row.
    t.columns = QVector<double>(6, t.printableWidth() / 6);
    Row title;
    title.height = 10;
    Cell c;
    c.span = 6;
    c.align = HAlign::Center;
    c.fontSize = 16;
    c.bold = true;
    title.cells.append(c);
    t.ensureBand(BandType::Title).rows.append(title);
    t.ensureBand(BandType::MasterData).rows.append(Row());
    return t;
}

void ReportDesigner::buildUi()
{
    // Left: the page, the default font, the columns and the bands.
    auto *left = new QWidget(this);
    auto *leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->addWidget(buildPageBox(left));
    leftLayout->addWidget(buildColumnsBox(left), 1);
    leftLayout->addWidget(buildBandsBox(left), 1);
    QWidget *centre = buildBandGrid();

    // Right: the cell, and the lists to pick placeholders from.
    auto *right = new QWidget(this);
    auto *rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    rightLayout->addWidget(buildCellBox(right));
    rightLayout->addWidget(buildPickBox(right), 1);

    auto *splitter = new QSplitter(this);
    splitter->addWidget(left);
    splitter->addWidget(centre);
    splitter->addWidget(right);
    // Only the centre grid grows when the dialog is resized.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 600, 320});

    // Bottom: where the design goes, and the commands.
    auto *bottom = new QHBoxLayout;
    edt_File = new QLineEdit(this);
    edt_File->setObjectName(QStringLiteral("edt_File"));
    QPushButton *browseButton = button("btn_Browse", QStringLiteral("浏览..."), this);
    QPushButton *previewButton = button("btn_Preview", QStringLiteral("预览(&R)"), this);
    QPushButton *saveButton = button("btn_Save", QStringLiteral("保存(&S)"), this);
    QPushButton *closeButton = button("btn_Close", QStringLiteral("关闭"), this);
    bottom->addWidget(new QLabel(QStringLiteral("文件"), this));
    bottom->addWidget(edt_File, 1);
    bottom->addWidget(browseButton);
    bottom->addWidget(previewButton);
    bottom->addWidget(saveButton);
    bottom->addWidget(closeButton);
    lbl_Status = new QLabel(this);
    lbl_Status->setObjectName(QStringLiteral("lbl_Status"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(splitter, 1);
    layout->addLayout(bottom);
    layout->addWidget(lbl_Status);

    connect(browseButton, &QPushButton::clicked, this, [this] { browse(); });
    connect(previewButton, &QPushButton::clicked, this, [this] { preview(); });
    connect(saveButton, &QPushButton::clicked, this, [this] { save(); });
    // Closing goes through accept and so through done, which asks about unsaved changes.
    connect(closeButton, &QPushButton::clicked, this, [this] { accept(); });
}

QWidget *ReportDesigner::buildPageBox(QWidget *parent)
{
    auto *page = new QGroupBox(QStringLiteral("页面"), parent);
    auto *pageForm = new QFormLayout(page);
    cmb_PageSize = new QComboBox(page);
    cmb_PageSize->setObjectName(QStringLiteral("cmb_PageSize"));
    cmb_PageSize->addItems(pageSizeNames());
    cmb_PageSize->addItem(QStringLiteral("自定义"), QStringLiteral("Custom"));
    spn_PageWidth = mmBox("spn_PageWidth", 20, 2000, page);
    spn_PageHeight = mmBox("spn_PageHeight", 20, 2000, page);
    cmb_Orientation = new QComboBox(page);
    cmb_Orientation->setObjectName(QStringLiteral("cmb_Orientation"));
    cmb_Orientation->addItems({QStringLiteral("纵向"), QStringLiteral("横向")});
    spn_Left = mmBox("spn_MarginLeft", 0, 200, page);
    spn_Top = mmBox("spn_MarginTop", 0, 200, page);
    spn_Right = mmBox("spn_MarginRight", 0, 200, page);
    spn_Bottom = mmBox("spn_MarginBottom", 0, 200, page);
    cmb_FontFamily = new QComboBox(page);
    cmb_FontFamily->setObjectName(QStringLiteral("cmb_FontFamily"));
    cmb_FontFamily->addItems(QFontDatabase::families());
    spn_FontSizeDefault = new QDoubleSpinBox(page);
    spn_FontSizeDefault->setObjectName(QStringLiteral("spn_FontSizeDefault"));
    spn_FontSizeDefault->setRange(3, 144);
    spn_FontSizeDefault->setDecimals(1);
    pageForm->addRow(QStringLiteral("纸张(&P)"), cmb_PageSize);
    pageForm->addRow(QStringLiteral("宽度"), spn_PageWidth);
    pageForm->addRow(QStringLiteral("高度"), spn_PageHeight);
    pageForm->addRow(QStringLiteral("方向(&O)"), cmb_Orientation);
    pageForm->addRow(QStringLiteral("左边距"), spn_Left);
    pageForm->addRow(QStringLiteral("上边距"), spn_Top);
    pageForm->addRow(QStringLiteral("右边距"), spn_Right);
    pageForm->addRow(QStringLiteral("下边距"), spn_Bottom);
    pageForm->addRow(QStringLiteral("报表字体"), cmb_FontFamily);
    pageForm->addRow(QStringLiteral("字号"), spn_FontSizeDefault);

    // Page
    connect(cmb_PageSize, qOverload<int>(&QComboBox::activated), this, [this] {
        double w = 0, h = 0;
        // A named paper fills in its width and height with their signals blocked, so storePage
        // runs once with both values set.
        if (pageSizeFor(cmb_PageSize->currentText(), &w, &h)) {
            const QSignalBlocker b1(spn_PageWidth), b2(spn_PageHeight);
            spn_PageWidth->setValue(w);
            spn_PageHeight->setValue(h);
        }
        storePage();
    });
    for (QDoubleSpinBox *s : {spn_PageWidth, spn_PageHeight, spn_Left, spn_Top, spn_Right, spn_Bottom, spn_FontSizeDefault})
        connect(s, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { storePage(); });
    connect(cmb_Orientation, qOverload<int>(&QComboBox::activated), this, [this] { storePage(); });
    connect(cmb_FontFamily, qOverload<int>(&QComboBox::activated), this, [this] { storePage(); });

    return page;
}

QWidget *ReportDesigner::buildColumnsBox(QWidget *parent)
{
    auto *cols = new QGroupBox(QStringLiteral("列宽(毫米)"), parent);
    auto *colsLayout = new QVBoxLayout(cols);
    tbl_Columns = new QTableWidget(0, 1, cols);
    tbl_Columns->setObjectName(QStringLiteral("tbl_Columns"));
    tbl_Columns->setHorizontalHeaderLabels({QStringLiteral("宽度")});
    tbl_Columns->horizontalHeader()->setStretchLastSection(true);
    colsLayout->addWidget(tbl_Columns);
    auto *colButtons = new QHBoxLayout;
    QPushButton *addCol = button("btn_AddColumn", QStringLiteral("加列"), cols);
    QPushButton *delCol = button("btn_DeleteColumn", QStringLiteral("删列"), cols);
    colButtons->addWidget(addCol);
    colButtons->addWidget(delCol);
    colsLayout->addLayout(colButtons);
    // Shown while the columns are wider than the paper's printable width.
    lbl_WidthWarning = new QLabel(cols);
    lbl_WidthWarning->setObjectName(QStringLiteral("lbl_WidthWarning"));
    lbl_WidthWarning->setWordWrap(true);
    lbl_WidthWarning->setStyleSheet(QStringLiteral("color: #c00000;"));
    btn_FitColumns = button("btn_FitColumns", QStringLiteral("按纸宽调整列宽"), cols);
    colsLayout->addWidget(lbl_WidthWarning);
    colsLayout->addWidget(btn_FitColumns);

    connect(tbl_Columns, &QTableWidget::itemChanged, this, [this](QTableWidgetItem *item) {
        // Edits made by loadColumns itself are ignored.
        if (loading)
            return;
        bool ok = false;
        const double w = item->text().toDouble(&ok);
        // A width outside 0.5–2000 mm, or text that is not a number, is not stored; loadColumns
        // then rewrites the cell with the old width, so "abc" turns back into the previous value.
        if (ok && w >= 0.5 && w <= 2000)
            tmpl.columns[item->row()] = w;
        loadColumns();
        // The grid is reloaded because its column widths follow the template's.
        loadBand();
        updateWidthWarning();
    });
    connect(addCol, &QPushButton::clicked, this, [this] { addColumn(); });
    connect(delCol, &QPushButton::clicked, this, [this] { deleteColumn(); });
    connect(btn_FitColumns, &QPushButton::clicked, this, [this] { fitColumns(); });

    return cols;
}

QWidget *ReportDesigner::buildBandsBox(QWidget *parent)
{
    auto *bands = new QGroupBox(QStringLiteral("栏(勾选则打印)"), parent);
    auto *bandsLayout = new QVBoxLayout(bands);
    lst_Bands = new QListWidget(bands);
    lst_Bands->setObjectName(QStringLiteral("lst_Bands"));
    // The list's row index equals the band type's value; selectBand and currentRowChanged rely on
    // this to convert between the two.
    for (int i = 0; i < BandTypeCount; ++i) {
        auto *item = new QListWidgetItem(bandTypeCaption(BandType(i)), lst_Bands);
        item->setData(Qt::UserRole, i);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setCheckState(tmpl.band(BandType(i)) ? Qt::Checked : Qt::Unchecked);
    }
    bandsLayout->addWidget(lst_Bands);

    connect(lst_Bands, &QListWidget::currentRowChanged, this, [this](int r) {
        if (!loading && r >= 0)
            selectBand(BandType(r));
    });
    connect(lst_Bands, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (loading)
            return;
        const BandType type = BandType(item->data(Qt::UserRole).toInt());
        // Ticking creates the band with one empty row so that it can be edited at once. Unticking
        // removes the band and all its rows.
        if (item->checkState() == Qt::Checked) {
            Band &b = tmpl.ensureBand(type);
            if (b.rows.isEmpty())
                b.rows.append(Row());
        } else {
            tmpl.bands.erase(std::remove_if(tmpl.bands.begin(), tmpl.bands.end(), [type](const Band &b) { return b.type == type; }),
                             tmpl.bands.end());
        }
        selectBand(type);
    });

    return bands;
}

// The band's rows and cells as a grid over the columns.
QWidget *ReportDesigner::buildBandGrid()
{
    auto *centre = new QWidget(this);
    auto *centreLayout = new QVBoxLayout(centre);
    centreLayout->setContentsMargins(0, 0, 0, 0);
    tbl_Band = new QTableWidget(centre);
    tbl_Band->setObjectName(QStringLiteral("tbl_Band"));
    // Cells are not edited in the grid; their text is edited in the cell box on the right.
    tbl_Band->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tbl_Band->setWordWrap(true);
    centreLayout->addWidget(tbl_Band, 1);
    auto *rowButtons = new QHBoxLayout;
    QPushButton *addRowButton = button("btn_AddRow", QStringLiteral("加行"), centre);
    QPushButton *delRowButton = button("btn_DeleteRow", QStringLiteral("删行"), centre);
    QPushButton *merge = button("btn_Merge", QStringLiteral("合并单元格"), centre);
    QPushButton *split = button("btn_Split", QStringLiteral("拆分单元格"), centre);
    spn_RowHeight = mmBox("spn_RowHeight", 1, 1000, centre);
    rowButtons->addWidget(addRowButton);
    rowButtons->addWidget(delRowButton);
    rowButtons->addWidget(new QLabel(QStringLiteral("行高"), centre));
    rowButtons->addWidget(spn_RowHeight);
    rowButtons->addStretch();
    rowButtons->addWidget(merge);
    rowButtons->addWidget(split);
    centreLayout->addLayout(rowButtons);

    connect(tbl_Band, &QTableWidget::currentCellChanged, this, [this](int r, int c) {
        if (!loading)
            selectCell(r, c);
    });
    connect(addRowButton, &QPushButton::clicked, this, [this] { addRow(); });
    connect(delRowButton, &QPushButton::clicked, this, [this] { deleteRow(); });
    connect(merge, &QPushButton::clicked, this, [this] { mergeCells(); });
    connect(split, &QPushButton::clicked, this, [this] { splitCell(); });
    connect(spn_RowHeight, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this](double h) {
        // A new height applies to the row of the selected cell; the vertical header is relabelled
        // to match without reloading the grid.
        if (loading || cellRow < 0 || cellRow >= band().rows.size())
            return;
        band().rows[cellRow].height = h;
        tbl_Band->setVerticalHeaderItem(cellRow, new QTableWidgetItem(QStringLiteral("%1 mm").arg(h)));
    });

    return centre;
}

QWidget *ReportDesigner::buildCellBox(QWidget *parent)
{
    auto *cellBox = new QGroupBox(QStringLiteral("单元格"), parent);
    auto *cellForm = new QFormLayout(cellBox);
    edt_Text = new QLineEdit(cellBox);
    edt_Text->setObjectName(QStringLiteral("edt_Text"));
    cmb_Align = new QComboBox(cellBox);
    cmb_Align->setObjectName(QStringLiteral("cmb_Align"));
    cmb_Align->addItems({QStringLiteral("左对齐"), QStringLiteral("居中"), QStringLiteral("右对齐")});
    cmb_VAlign = new QComboBox(cellBox);
    cmb_VAlign->setObjectName(QStringLiteral("cmb_VAlign"));
    cmb_VAlign->addItems({QStringLiteral("靠上"), QStringLiteral("居中"), QStringLiteral("靠下")});
    cmb_Font = new QComboBox(cellBox);
    cmb_Font->setObjectName(QStringLiteral("cmb_Font"));
    // The first entry carries empty data, meaning the report's font; loadCell finds it by that
    // data.
    cmb_Font->addItem(QStringLiteral("(报表字体)"), QString());
    for (const QString &f : QFontDatabase::families())
        cmb_Font->addItem(f, f);
    spn_FontSize = new QDoubleSpinBox(cellBox);
    spn_FontSize->setObjectName(QStringLiteral("spn_FontSize"));
    spn_FontSize->setRange(0, 144);
    spn_FontSize->setDecimals(1);
    // A size of 0 shows as the report's size, so a cell at 0 follows the report's default size.
    spn_FontSize->setSpecialValueText(QStringLiteral("(报表字号)"));
    chk_Bold = check("chk_Bold", QStringLiteral("粗体(&B)"), cellBox);
    chk_Wrap = check("chk_Wrap", QStringLiteral("自动换行(不勾选则缩小字号)"), cellBox);
    auto *borders = new QWidget(cellBox);
    auto *bordersLayout = new QHBoxLayout(borders);
    bordersLayout->setContentsMargins(0, 0, 0, 0);
    chk_Left = check("chk_BorderLeft", QStringLiteral("左"), borders);
    chk_Top = check("chk_BorderTop", QStringLiteral("上"), borders);
    chk_Right = check("chk_BorderRight", QStringLiteral("右"), borders);
    chk_BottomBorder = check("chk_BorderBottom", QStringLiteral("下"), borders);
    for (QCheckBox *c : {chk_Left, chk_Top, chk_Right, chk_BottomBorder})
        bordersLayout->addWidget(c);
    cmb_Format = new QComboBox(cellBox);
    cmb_Format->setObjectName(QStringLiteral("cmb_Format"));
    cmb_Format->setEditable(true);
    cmb_Format->addItems({QString(), QStringLiteral("0"), QStringLiteral("0.00"), QStringLiteral("0.000"),
                          QStringLiteral("#,##0.00"), QStringLiteral("yyyy-MM-dd"), QStringLiteral("yyyy-MM-dd hh:mm")});
    cmb_Format->setValidator(new FormatValidator(cmb_Format));
    cellForm->addRow(QStringLiteral("内容(&T)"), edt_Text);
    cellForm->addRow(QStringLiteral("水平"), cmb_Align);
    cellForm->addRow(QStringLiteral("垂直"), cmb_VAlign);
    cellForm->addRow(QStringLiteral("字体"), cmb_Font);
    cellForm->addRow(QStringLiteral("字号"), spn_FontSize);
    cellForm->addRow(QString(), chk_Bold);
    cellForm->addRow(QStringLiteral("边框"), borders);
    cellForm->addRow(QStringLiteral("格式(&F)"), cmb_Format);
    cellForm->addRow(QString(), chk_Wrap);

    // textEdited fires only for typing, not for setText in loadCell.
    connect(edt_Text, &QLineEdit::textEdited, this, [this] { storeCell(); });
    for (QComboBox *c : {cmb_Align, cmb_VAlign, cmb_Font})
        connect(c, qOverload<int>(&QComboBox::activated), this, [this] { storeCell(); });
    // currentTextChanged also fires when loadCell sets the text; the loading flag keeps that from
    // storing.
    connect(cmb_Format, &QComboBox::currentTextChanged, this, [this] { storeCell(); });
    connect(spn_FontSize, qOverload<double>(&QDoubleSpinBox::valueChanged), this, [this] { storeCell(); });
    for (QCheckBox *c : {chk_Bold, chk_Wrap, chk_Left, chk_Top, chk_Right, chk_BottomBorder})
        connect(c, &QCheckBox::toggled, this, [this] { storeCell(); });

    return cellBox;
}

QWidget *ReportDesigner::buildPickBox(QWidget *parent)
{
    auto *pick = new QGroupBox(QStringLiteral("变量与字段(双击插入)"), parent);
    auto *pickLayout = new QVBoxLayout(pick);
    lst_Variables = new QListWidget(pick);
    lst_Variables->setObjectName(QStringLiteral("lst_Variables"));
    // A variable inserts its name; the Specials follow with name and caption shown but only the
    // name inserted.
    for (const auto &v : std::as_const(data.variables)) {
        auto *item = new QListWidgetItem(v.first, lst_Variables);
        item->setData(Qt::UserRole, v.first);
    }
    for (const auto &s : Specials) {
        auto *item = new QListWidgetItem(QStringLiteral("%1 (%2)").arg(QLatin1String(s[0]), QString::fromUtf8(s[1])), lst_Variables);
        item->setData(Qt::UserRole, QLatin1String(s[0]));
    }
    lst_Fields = new QListWidget(pick);
    lst_Fields->setObjectName(QStringLiteral("lst_Fields"));
    // Fields come from the master and detail bands that have an alias, as alias.caption; columns
    // without a caption are not offered.
    for (const ReportBand *b : {&data.master, &data.detail}) {
        if (b->alias.isEmpty())
            continue;
        for (const ReportColumn &c : b->columns)
            if (!c.caption.isEmpty()) {
                auto *item = new QListWidgetItem(b->alias + QLatin1Char('.') + c.caption, lst_Fields);
                item->setData(Qt::UserRole, b->alias + QLatin1Char('.') + c.caption);
            }
    }
    pickLayout->addWidget(new QLabel(QStringLiteral("报表变量(&V)"), pick));
    pickLayout->addWidget(lst_Variables, 1);
    pickLayout->addWidget(new QLabel(QStringLiteral("数据字段(&D)"), pick));
    pickLayout->addWidget(lst_Fields, 2);
    auto *pickButtons = new QHBoxLayout;
    QPushButton *insert = button("btn_Insert", QStringLiteral("插入(&I)"), pick);
    QPushButton *sum = button("btn_InsertSum", QStringLiteral("插入合计"), pick);
    QPushButton *count = button("btn_InsertCount", QStringLiteral("插入计数"), pick);
    pickButtons->addWidget(insert);
    pickButtons->addWidget(sum);
    pickButtons->addWidget(count);
    pickLayout->addLayout(pickButtons);

    auto picked = [this]() -> QPair<QString, bool> {
        // The field list wins when it has focus or no variable is chosen; otherwise the current
        // variable is used.
        if (lst_Fields->hasFocus() || !lst_Variables->currentItem()) {
            if (auto *i = lst_Fields->currentItem())
                return {i->data(Qt::UserRole).toString(), true};
        }
        if (auto *i = lst_Variables->currentItem())
            return {i->data(Qt::UserRole).toString(), false};
        return {QString(), false};
    };
    connect(lst_Variables, &QListWidget::itemActivated, this, [this](QListWidgetItem *i) {
        insertPlaceholder(QLatin1Char('[') + i->data(Qt::UserRole).toString() + QLatin1Char(']'));
    });
    connect(lst_Fields, &QListWidget::itemActivated, this, [this](QListWidgetItem *i) {
        insertPlaceholder(QLatin1Char('[') + i->data(Qt::UserRole).toString() + QLatin1Char(']'));
    });
    connect(insert, &QPushButton::clicked, this, [this, picked] {
        const auto p = picked();
        if (!p.first.isEmpty())
            insertPlaceholder(QLatin1Char('[') + p.first + QLatin1Char(']'));
    });
    connect(sum, &QPushButton::clicked, this, [this] {
        if (auto *i = lst_Fields->currentItem())
            insertPlaceholder(QStringLiteral("[SUM(%1)]").arg(i->data(Qt::UserRole).toString()));
    });
    connect(count, &QPushButton::clicked, this, [this] {
        if (auto *i = lst_Fields->currentItem())
            insertPlaceholder(QStringLiteral("[COUNT(%1)]").arg(i->data(Qt::UserRole).toString()));
    });

    return pick;
}

void ReportDesigner::loadPage()
{
    loading = true;
    const int size = cmb_PageSize->findText(tmpl.page.size);
    // A paper name not in the list selects the last entry, which is custom.
    cmb_PageSize->setCurrentIndex(size >= 0 ? size : cmb_PageSize->count() - 1);
    spn_PageWidth->setValue(tmpl.page.width);
    spn_PageHeight->setValue(tmpl.page.height);
    cmb_Orientation->setCurrentIndex(tmpl.page.landscape ? 1 : 0);
    spn_Left->setValue(tmpl.page.left);
    spn_Top->setValue(tmpl.page.top);
    spn_Right->setValue(tmpl.page.right);
    spn_Bottom->setValue(tmpl.page.bottom);
    const int font = cmb_FontFamily->findText(tmpl.fontFamily);
    if (font >= 0)
        cmb_FontFamily->setCurrentIndex(font);
    else
        cmb_FontFamily->setEditText(tmpl.fontFamily);
    spn_FontSizeDefault->setValue(tmpl.fontSize);
    loading = false;
}

void ReportDesigner::storePage()
{
    if (loading)
        return;
    // Custom is recognised by the item's data, not by its shown text.
    const bool custom = cmb_PageSize->currentData().toString() == QLatin1String("Custom");
    tmpl.page.size = custom ? QStringLiteral("Custom") : cmb_PageSize->currentText();
    tmpl.page.width = spn_PageWidth->value();
    tmpl.page.height = spn_PageHeight->value();
    if (!custom) {
        double w = 0, h = 0;
        // A named paper whose width or height was changed by more than 0.05 mm becomes Custom. For
        // example, a paper that gives 210 × 297 with a width typed as 200 is stored as Custom at
        // 200 × 297.
        if (pageSizeFor(tmpl.page.size, &w, &h) && (qAbs(w - tmpl.page.width) > 0.05 || qAbs(h - tmpl.page.height) > 0.05)) {
            tmpl.page.size = QStringLiteral("Custom"); // a size typed in is no longer the named paper
            const QSignalBlocker b(cmb_PageSize);
            cmb_PageSize->setCurrentIndex(cmb_PageSize->count() - 1);
        }
    }
    tmpl.page.landscape = cmb_Orientation->currentIndex() == 1;
    tmpl.page.left = spn_Left->value();
    tmpl.page.top = spn_Top->value();
    tmpl.page.right = spn_Right->value();
    tmpl.page.bottom = spn_Bottom->value();
    tmpl.fontFamily = cmb_FontFamily->currentText();
    tmpl.fontSize = spn_FontSizeDefault->value();
    // The status line shows the printable width and the column total after every page change.
    lbl_Status->setText(QStringLiteral("可打印宽度 %1 mm,列宽合计 %2 mm")
                            .arg(tmpl.printableWidth(), 0, 'f', 1)
                            .arg(tmpl.spanWidth(0, tmpl.columns.size()), 0, 'f', 1));
    updateWidthWarning();
}

void ReportDesigner::updateWidthWarning()
{
    const double total = tmpl.spanWidth(0, tmpl.columns.size()), printable = tmpl.printableWidth();
    // The 0.05 mm tolerance keeps rounding in fitted widths from raising the warning.
    const bool tooWide = total > printable + 0.05;
    lbl_WidthWarning->setText(tooWide ? QStringLiteral("列宽合计 %1 mm,超出纸张可打印宽度 %2 mm,表格将超出纸张")
                                            .arg(total, 0, 'f', 1)
                                            .arg(printable, 0, 'f', 1)
                                      : QString());
    lbl_WidthWarning->setVisible(tooWide);
    btn_FitColumns->setVisible(tooWide);
}

void ReportDesigner::fitColumns()
{
    const double total = tmpl.spanWidth(0, tmpl.columns.size()), printable = tmpl.printableWidth();
    if (total <= 0 || printable <= 0)
        return;
    // Each column is scaled by the same factor, down to at least 0.5 mm. For example, columns of
    // 100 and 100 on a printable width of 150 become 75 and 75.
    for (double &w : tmpl.columns)
        w = qMax(0.5, w * printable / total);
    loadColumns();
    loadBand();
    updateWidthWarning();
}

void ReportDesigner::loadColumns()
{
    loading = true;
    tbl_Columns->setRowCount(tmpl.columns.size());
    // Widths are shown with six significant digits, so 21.333333 shows as 21.3333.
    for (int i = 0; i < tmpl.columns.size(); ++i)
        tbl_Columns->setItem(i, 0, new QTableWidgetItem(QString::number(tmpl.columns[i], 'g', 6)));
    loading = false;
}

Band &ReportDesigner::band()
{
    // This creates the current band when it is missing, so any edit made through it adds the band
    // to the template.
    return tmpl.ensureBand(current);
}

void ReportDesigner::selectBand(BandType type)
{
    current = type;
    loading = true;
    // The loading flag keeps currentRowChanged from calling selectBand again.
    lst_Bands->setCurrentRow(int(type));
    loading = false;
    cellRow = cellColumn = -1;
    loadBand();
    // A band with rows starts on its first cell; otherwise the cell editors are disabled.
    if (const Band *b = tmpl.band(type); b && !b->rows.isEmpty())
        selectCell(0, 0);
    else
        loadCell();
}

void ReportDesigner::loadBand()
{
    loading = true;
    // clear() also drops the header items; spans are cleared and rebuilt from the cells.
    tbl_Band->clear();
    const Band *b = tmpl.band(current);
    const int rows = b ? b->rows.size() : 0;
    tbl_Band->setRowCount(rows);
    tbl_Band->setColumnCount(tmpl.columns.size());
    tbl_Band->clearSpans();
    for (int c = 0; c < tmpl.columns.size(); ++c) {
        tbl_Band->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::number(c + 1)));
        // Columns are drawn at 2.6 px per mm with at least 30 px, and rows at 3.2 px per mm with
        // at least 24 px. A 20 mm column is drawn 52 px wide, and a 6.5 mm row (20 px) is drawn at
        // 24 px.
        tbl_Band->setColumnWidth(c, qMax(30, int(tmpl.columns[c] * 2.6))); // an A4 row fits the grid
    }
    for (int r = 0; r < rows; ++r) {
        const Row &row = b->rows[r];
        tbl_Band->setVerticalHeaderItem(r, new QTableWidgetItem(QStringLiteral("%1 mm").arg(row.height)));
        tbl_Band->setRowHeight(r, qMax(24, int(row.height * 3.2)));
        for (const Cell &cell : row.cells) {
            auto *item = new QTableWidgetItem(cell.text);
            item->setTextAlignment((cell.align == HAlign::Left ? Qt::AlignLeft : cell.align == HAlign::Center ? Qt::AlignHCenter : Qt::AlignRight)
                                   | Qt::AlignVCenter);
            QFont f = item->font();
            f.setBold(cell.bold);
            item->setFont(f);
            tbl_Band->setItem(r, cell.column, item);
            if (cell.span > 1)
                tbl_Band->setSpan(r, cell.column, 1, cell.span);
        }
    }
    // The previous selection is restored when it still lies inside the reloaded grid.
    if (cellRow >= 0 && cellRow < rows && cellColumn >= 0 && cellColumn < tmpl.columns.size())
        tbl_Band->setCurrentCell(cellRow, cellColumn);
    loading = false;
}

Cell *ReportDesigner::cellAt(int row, int column)
{
    Band *b = tmpl.band(current);
    if (!b || row < 0 || row >= b->rows.size())
        return nullptr;
    // A cell covers the columns from its start for its span; a cell at column 2 with span 3
    // answers for columns 2, 3 and 4. An empty slot gives nullptr.
    for (Cell &c : b->rows[row].cells)
        if (column >= c.column && column < c.column + c.span)
            return &c;
    return nullptr;
}

Cell &ReportDesigner::ensureCell(int row, int column)
{
    if (Cell *c = cellAt(row, column))
        return *c;
    // The row must exist. The new cell has span 1 and goes before the first cell to its right,
    // which keeps the cells ordered by column.
    Row &r = band().rows[row];
    Cell c;
    c.column = column;
    auto at = std::find_if(r.cells.begin(), r.cells.end(), [column](const Cell &x) { return x.column > column; });
    return *r.cells.insert(at, c);
}

void ReportDesigner::selectCell(int row, int column)
{
    const Band *b = tmpl.band(current);
    if (!b || row < 0 || row >= b->rows.size() || column < 0 || column >= tmpl.columns.size()) {
        // An invalid position clears the selection, and loadCell then disables the editors.
        cellRow = cellColumn = -1;
    } else {
        // A click inside a spanning cell moves to the cell's first column, so clicking column 3 of
        // a cell that spans 2–4 selects 2.
        if (const Cell *c = cellAt(row, column))
            column = c->column;
        cellRow = row;
        cellColumn = column;
        loading = true;
        tbl_Band->setCurrentCell(row, column);
        loading = false;
    }
    loadCell();
}

void ReportDesigner::loadCell()
{
    loading = true;
    const bool have = cellRow >= 0;
    // With no cell selected, every editor, the row height included, is disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{edt_Text, cmb_Align, cmb_VAlign, cmb_Font, spn_FontSize, chk_Bold, chk_Wrap,
                                                       chk_Left, chk_Top, chk_Right, chk_BottomBorder, cmb_Format, spn_RowHeight})
        w->setEnabled(have);
    const Cell *c = have ? cellAt(cellRow, cellColumn) : nullptr;
    const Cell blank;
    // An empty slot shows a default cell's values; nothing is created until storeCell runs.
    const Cell &v = c ? *c : blank;
    edt_Text->setText(v.text);
    cmb_Align->setCurrentIndex(int(v.align));
    cmb_VAlign->setCurrentIndex(int(v.valign));
    const int font = cmb_Font->findData(v.fontFamily);
    cmb_Font->setCurrentIndex(font >= 0 ? font : 0);
    spn_FontSize->setValue(v.fontSize);
    chk_Bold->setChecked(v.bold);
    chk_Wrap->setChecked(v.wrap);
    chk_Left->setChecked(v.borders & BorderLeft);
    chk_Top->setChecked(v.borders & BorderTop);
    chk_Right->setChecked(v.borders & BorderRight);
    chk_BottomBorder->setChecked(v.borders & BorderBottom);
    cmb_Format->setCurrentText(v.format);
    if (have)
        spn_RowHeight->setValue(tmpl.band(current)->rows[cellRow].height);
    loading = false;
}

void ReportDesigner::storeCell()
{
    if (loading || cellRow < 0)
        return;
    // The first edit of an empty slot creates a cell there.
    Cell &c = ensureCell(cellRow, cellColumn);
    c.text = edt_Text->text();
    c.align = HAlign(cmb_Align->currentIndex());
    c.valign = VAlign(cmb_VAlign->currentIndex());
    c.fontFamily = cmb_Font->currentData().toString();
    c.fontSize = spn_FontSize->value();
    c.bold = chk_Bold->isChecked();
    c.wrap = chk_Wrap->isChecked();
    c.borders = (chk_Left->isChecked() ? BorderLeft : 0) | (chk_Top->isChecked() ? BorderTop : 0)
                | (chk_Right->isChecked() ? BorderRight : 0) | (chk_BottomBorder->isChecked() ? BorderBottom : 0);
    const QString format = cmb_Format->currentText().trimmed();
    // A format that is not accepted keeps the cell's previous format and only reports the limit in
    // the status line.
    if (ReportLayout::formatAccepted(format))
        c.format = format;
    else
        lbl_Status->setText(QStringLiteral("格式的小数位数最多 %1 位").arg(ReportLayout::MaxDecimals));
    // The grid item is created on demand for a slot that had none, so the grid shows the text
    // without a full reload.
    QTableWidgetItem *item = tbl_Band->item(cellRow, cellColumn);
    if (!item) {
        item = new QTableWidgetItem;
        loading = true;
        tbl_Band->setItem(cellRow, cellColumn, item);
        loading = false;
    }
    item->setText(c.text);
    QFont f = item->font();
    f.setBold(c.bold);
    item->setFont(f);
}

void ReportDesigner::insertPlaceholder(const QString &text)
{
    if (cellRow < 0)
        return;
    // The text goes in at the cursor, and the cell is stored here directly rather than through a
    // signal.
    edt_Text->insert(text);
    storeCell();
    edt_Text->setFocus();
}

void ReportDesigner::addRow()
{
    Band &b = band();
    // The new row goes below the selected row, or at the end when no row is selected; with row 2
    // selected it becomes row 3.
    const int at = cellRow >= 0 ? cellRow + 1 : b.rows.size();
    b.rows.insert(at, Row());
    // band() may have just created the band, so its list item is ticked to match.
    if (QListWidgetItem *item = lst_Bands->item(int(current))) {
        loading = true;
        item->setCheckState(Qt::Checked);
        loading = false;
    }
    cellRow = at;
    cellColumn = 0;
    loadBand();
    selectCell(at, 0);
}

void ReportDesigner::deleteRow()
{
    Band *b = tmpl.band(current);
    if (!b || cellRow < 0 || cellRow >= b->rows.size())
        return;
    b->rows.removeAt(cellRow);
    // The selection stays at the same index, or moves to the new last row; an emptied band gives
    // -1, and selectCell then clears the selection.
    const int r = qMin(cellRow, int(b->rows.size()) - 1);
    cellRow = -1;
    loadBand();
    selectCell(r, 0);
}

void ReportDesigner::addColumn()
{
    // A new column is 20 mm wide; storePage refreshes the totals and the width warning.
    tmpl.columns.append(20);
    loadColumns();
    loadBand();
    storePage();
}

void ReportDesigner::deleteColumn()
{
    // The column chosen in the widths table is deleted, or the last column when none is chosen;
    // the template always keeps at least one column.
    const int col = tbl_Columns->currentRow() >= 0 ? tbl_Columns->currentRow() : tmpl.columns.size() - 1;
    if (tmpl.columns.size() <= 1 || col < 0)
        return;
    tmpl.columns.removeAt(col);
    // Cells on the column go; cells across it lose it; cells right of it move left.
    for (Band &b : tmpl.bands)
        for (Row &r : b.rows) {
            QVector<Cell> kept;
            for (Cell c : std::as_const(r.cells)) {
                // Deleting column 2 works on each cell as follows: a cell at 4 moves to 3, a cell
                // at 1 with span 3 shrinks to span 2, and a cell at 2 with span 1 falls to span 0
                // and is dropped.
                if (c.column > col)
                    --c.column;
                else if (c.column + c.span > col)
                    --c.span;
                if (c.span >= 1)
                    kept.append(c);
            }
            r.cells = kept;
        }
    cellRow = cellColumn = -1;
    loadColumns();
    loadBand();
    loadCell();
    storePage();
}

void ReportDesigner::mergeCells()
{
    const QList<QTableWidgetSelectionRange> ranges = tbl_Band->selectedRanges();
    if (ranges.isEmpty() || cellRow < 0)
        return;
    // The merge range runs from the current cell over every selected range.
    int lo = cellColumn, hi = cellColumn;
    for (const QTableWidgetSelectionRange &r : ranges) {
        lo = qMin(lo, r.leftColumn());
        hi = qMax(hi, r.rightColumn());
    }
    Row &row = band().rows[cellRow];
    Cell merged;
    // The merged cell starts as a copy of the cell covering the leftmost column, so it keeps that
    // cell's look.
    if (Cell *first = cellAt(cellRow, lo))
        merged = *first;
    // The merged cell keeps the first cell's look and every covered cell's text.
    QStringList texts;
    QVector<Cell> kept;
    for (const Cell &c : std::as_const(row.cells)) {
        if (c.column + c.span - 1 < lo || c.column > hi) {
            kept.append(c);
            continue;
        }
        // A cell only partly inside the range widens it. For example, with cells at 0 (span 2) and
        // 2, a selection of columns 1–2 merges into one cell at 0 with span 3, its texts joined in
        // column order.
        lo = qMin(lo, c.column);
        hi = qMax(hi, c.column + c.span - 1);
        if (!c.text.isEmpty())
            texts << c.text;
    }
    merged.column = lo;
    merged.span = hi - lo + 1;
    merged.text = texts.join(QString());
    // The merged cell is inserted in column order among the cells that stay.
    auto at = std::find_if(kept.begin(), kept.end(), [lo](const Cell &x) { return x.column > lo; });
    kept.insert(at, merged);
    row.cells = kept;
    cellColumn = lo;
    loadBand();
    selectCell(cellRow, lo);
}

void ReportDesigner::splitCell()
{
    Cell *c = cellRow >= 0 ? cellAt(cellRow, cellColumn) : nullptr;
    if (!c || c->span <= 1)
        return;
    // Only the span is reset; the first column keeps the text, and the freed columns become empty
    // slots.
    c->span = 1;
    loadBand();
    selectCell(cellRow, cellColumn);
}

void ReportDesigner::preview()
{
    // The preview prints the template as it stands in the designer, saved or not.
    ReportPreview dlg(tmpl, data, this);
    dlg.exec();
}

void ReportDesigner::browse()
{
    // From the file in the box, a name without a folder in the save folder as the save puts it.
    const QString typed = edt_File->text().trimmed();
    QString folder = saveFolder, name;
    if (!typed.isEmpty()) {
        // A relative name is read inside the save folder when there is one.
        const QFileInfo at(QFileInfo(typed).isRelative() && !saveFolder.isEmpty() ? QDir(saveFolder).filePath(typed)
                                                                                   : typed);
        folder = at.path();
        name = at.fileName();
    }
    const QString path =
        ReportEngine::chooseSaveFile(this, QStringLiteral("保存报表"), folder, name, QStringLiteral("报表文件 (*.rmf)"));
    if (!path.isEmpty())
        edt_File->setText(path);
}

bool ReportDesigner::save()
{
    QString path = edt_File->text().trimmed();
    if (path.isEmpty()) {
        lbl_Status->setText(QStringLiteral("请先填写保存的文件名"));
        return false;
    }
    // A relative path is resolved in the save folder, and the .rmf extension is added when
    // missing.
    if (QFileInfo(path).isRelative() && !saveFolder.isEmpty())
        path = QDir(saveFolder).filePath(path);
    if (!path.endsWith(QLatin1String(".rmf"), Qt::CaseInsensitive))
        path += QStringLiteral(".rmf");
    QString error;
    Template check;
    // The template is written to XML and read back first, so a design that would not load again is
    // never written.
    if (!fromXml(toXml(tmpl), &check, &error)) { // what could not be read back is not saved
        lbl_Status->setText(QStringLiteral("报表未保存:%1").arg(error));
        return false;
    }
    if (!writeFile(path, tmpl, &error)) {
        lbl_Status->setText(QStringLiteral("报表未保存:%1").arg(error));
        return false;
    }
    edt_File->setText(path);
    lbl_Status->setText(QStringLiteral("报表已保存到 %1").arg(QDir::toNativeSeparators(path)));
    // The snapshot is updated after writing, so isModified is false until the next change.
    savedXml = toXml(tmpl);
    return true;
}

bool ReportDesigner::isModified() const
{
    return toXml(tmpl) != savedXml;
}

void ReportDesigner::done(int result)
{
    // Every way of closing ends here, the close button, Esc and the window's close box alike;
    // declining the question keeps the dialog open.
    if (isModified() && !ReportEngine::ask(this, DiscardQuestion))
        return;
    QDialog::done(result);
}
