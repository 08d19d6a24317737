/*
 * Runs the import window shared by the import kinds. The kind passed in fixes the caption, the
 * word used in texts, the rights prefix, the defaults and the field list. Schemes are listed by
 * that word. Picking a scheme fills the settings and rebuilds the mapping grid from the kind's
 * fields, and saving reads the grid and the settings back into a scheme. An import checks rights
 * and settings, builds the column map, opens the workbook and sheet, and hands the rows to
 * Inport::RunRows, which reports back through callbacks. While a run is going, m_running holds off
 * closing; a close asked for then is carried out when the run ends.
 */
#include "InportBase.h"

#include "Editors.h"
#include "Global.h"
#include "InportData.h"
#include "Msg.h"
#include "Prompt.h"
#include "Rights.h"
#include "Workbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QStandardItemModel>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QThread>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
using Inport::ReadFailed;
using Inport::WriteFailed;
const QString SaveFailed = QStringLiteral("对不起,保存失败\r\r");
const QString DeleteFailed = QStringLiteral("对不起,删除数据表失败\r\r");
const QString SavedText = SaveDoneText;

// These are the column positions in dst_YS: the caption, the typed Excel column text, and the
// hidden field name that the run reads.
enum { ColDBField, ColExcelCol, ColEnField };

// The mapping column takes a column letter from the list or any typed text.
class ExcelColDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // The combo is editable, so texts such as A,C or a fixed value in [] can be typed beside the
    // single letters on offer.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        // Only A to Z are offered; wider column names must be typed.
        for (char c = 'A'; c <= 'Z'; ++c)
            box->addItem(QString(QLatin1Char(c)));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // The stored text goes into the edit line, so a value that is not in the list survives
        // opening the editor.
        static_cast<QComboBox *>(editor)->setEditText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        // The currentText of an editable combo is its edit text, so typed text is what gets
        // stored.
        model->setData(index, static_cast<QComboBox *>(editor)->currentText());
    }
};

QLabel *label(const QString &text, QWidget *parent)
{
    auto *l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// The window

int TInportBase::showModal()
{
    return Prompt::pick(this);
}

TInportBase::TInportBase(const InportKind &kind, QWidget *parent)
    : Tfm_BaseForm(parent)
    , m_kind(kind)
{
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    // This is the first size; it is raised after the layout is built.
    setFixedSize(460, 475);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("方  案："), this));
    cmb_FA = new QComboBox(this);
    cmb_FA->setObjectName(QStringLiteral("cmb_FA"));
    // Only listed names can be chosen; new names come from btn_Add.
    cmb_FA->setEditable(false);
    top->addWidget(cmb_FA, 1);
    btn_Add = new QPushButton(QStringLiteral("新建方案"), this);
    btn_Add->setObjectName(QStringLiteral("btn_Add"));
    btn_Del = new QPushButton(QStringLiteral("删除方案"), this);
    btn_Del->setObjectName(QStringLiteral("btn_Del"));
    btn_Exit = new QPushButton(QStringLiteral("退出"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    // autoDefault is off so that Enter in an edit box does not press these buttons.
    for (QPushButton *b : {btn_Add, btn_Del, btn_Exit}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    main->addLayout(top);

    auto *middle = new QHBoxLayout;
    // With stretch 3 to 2, the mapping gets three fifths of the width and the settings get two.
    middle->addWidget(buildMapping(), 3);
    middle->addWidget(buildSettings(kind), 2);
    main->addLayout(middle, 1);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据源文件："), this));
    edt_File = new QLineEdit(this);
    edt_File->setObjectName(QStringLiteral("edt_File"));
    // The box is read-only, so the file is set only through the ... button.
    edt_File->setReadOnly(true);
    fileRow->addWidget(edt_File, 1);
    btn_File = new QToolButton(this);
    btn_File->setObjectName(QStringLiteral("btn_File"));
    btn_File->setText(QStringLiteral("..."));
    fileRow->addWidget(btn_File);
    btn_In = new QPushButton(QStringLiteral("导入数据"), this);
    btn_In->setObjectName(QStringLiteral("btn_In"));
    btn_In->setAutoDefault(false);
    fileRow->addWidget(btn_In);
    main->addLayout(fileRow);

    auto *logRow = new QHBoxLayout;
    auto *logLabel = new QLabel(QStringLiteral("导入状态："), this);
    logLabel->setAlignment(Qt::AlignTop);
    logRow->addWidget(logLabel);
    edt_log = new QPlainTextEdit(this);
    edt_log->setObjectName(QStringLiteral("edt_log"));
    edt_log->setReadOnly(true);
    edt_log->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    edt_log->setFixedHeight(52);
    logRow->addWidget(edt_log, 1);
    main->addLayout(logRow);
    lbl_Count = new QLabel(this);
    lbl_Count->setObjectName(QStringLiteral("lbl_Count"));
    main->addWidget(lbl_Count);

    // The designed size, taller where the settings need it: a layout squeezed below its minimum
    // lays the last choice of "编码重复时" over its border and the note below it.
    setFixedSize(QSize(460, 475).expandedTo(minimumSizeHint()));

    // activated fires only on a user pick, so rebuilding the list in LoadSchemes does not load a
    // scheme.
    connect(cmb_FA, qOverload<int>(&QComboBox::activated), this, &TInportBase::cmb_FAClick);
    connect(btn_Add, &QPushButton::clicked, this, &TInportBase::btn_AddClick);
    connect(btn_Del, &QPushButton::clicked, this, &TInportBase::btn_DelClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TInportBase::btn_ExitClick);
    // btn_Save is created in buildSettings, which runs earlier in this constructor, so it exists
    // by the time it is connected.
    connect(btn_Save, &QPushButton::clicked, this, &TInportBase::btn_SaveClick);
    connect(btn_In, &QPushButton::clicked, this, &TInportBase::btn_InClick);
    connect(btn_File, &QToolButton::clicked, this, &TInportBase::edt_FilePropertiesButtonClick);
}

// The field mapping: the program's fields and the Excel columns they are read from.
QWidget *TInportBase::buildMapping()
{
    auto *mapBox = new QGroupBox(QStringLiteral("字段映射"), this);
    auto *mapLayout = new QVBoxLayout(mapBox);
    mapLayout->setContentsMargins(4, 4, 4, 4);
    // The model starts with no rows; cmb_FAClick fills it from the kind's fields.
    dst_YS = new QStandardItemModel(0, 3, this);
    dst_YS->setObjectName(QStringLiteral("dst_YS"));
    dst_YS->setHorizontalHeaderLabels({QStringLiteral("售后软件字段名"), QStringLiteral("EXCEL列名"), QStringLiteral("EnField")});
    grd_FA = new TTypingGrid(mapBox);
    grd_FA->setObjectName(QStringLiteral("grd_FA"));
    grd_FA->setModel(dst_YS);
    // The field name column is hidden but still read by btn_InClick.
    grd_FA->setColumnHidden(ColEnField, true);
    grd_FA->setSortingEnabled(false);
    grd_FA->verticalHeader()->hide();
    grd_FA->verticalHeader()->setDefaultSectionSize(20);
    grd_FA->setColumnWidth(ColDBField, 150);
    grd_FA->horizontalHeader()->setStretchLastSection(true);
    grd_FA->setItemDelegateForColumn(ColExcelCol, new ExcelColDelegate(grd_FA));
    // AnyKeyPressed lets typing start an edit at once in the current cell.
    grd_FA->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    mapLayout->addWidget(grd_FA);
    return mapBox;
}

// The sheet, the rows, the code settings and the note on how columns are written.
QWidget *TInportBase::buildSettings(const InportKind &kind)
{
    auto *setBox = new QGroupBox(QStringLiteral("其它设置"), this);
    auto *set = new QGridLayout(setBox);
    set->setContentsMargins(4, 4, 4, 4);
    set->setVerticalSpacing(3);
    edt_sheet = new QLineEdit(setBox);
    edt_sheet->setObjectName(QStringLiteral("edt_sheet"));
    // The pattern allows an optional minus and at most nine digits, so any accepted number fits in
    // an int. An empty text also passes and is caught in settingsReady.
    auto *rows = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("-?\\d{0,9}")), this);
    edt_qsh = new QLineEdit(setBox);
    edt_qsh->setObjectName(QStringLiteral("edt_qsh"));
    edt_jsh = new QLineEdit(setBox);
    edt_jsh->setObjectName(QStringLiteral("edt_jsh"));
    edt_jsh->setToolTip(QStringLiteral("为0时代表最后一行"));
    for (QLineEdit *e : {edt_qsh, edt_jsh}) {
        e->setValidator(rows);
        e->setAlignment(Qt::AlignRight);
    }
    edt_End = new QLineEdit(setBox);
    edt_End->setObjectName(QStringLiteral("edt_End"));
    edt_End->setToolTip(QStringLiteral("用于检测EXCEL最后数据行，要求该列的每行都必须有值"));
    set->addWidget(label(QStringLiteral("EXCEL表名："), setBox), 0, 0);
    set->addWidget(edt_sheet, 0, 1);
    set->addWidget(label(QStringLiteral("起始行："), setBox), 1, 0);
    set->addWidget(edt_qsh, 1, 1);
    set->addWidget(label(QStringLiteral("结束行："), setBox), 2, 0);
    set->addWidget(edt_jsh, 2, 1);
    set->addWidget(label(QStringLiteral("结束行检测列："), setBox), 3, 0);
    set->addWidget(edt_End, 3, 1);
    chk_Auto = new QCheckBox(QStringLiteral("自动生成%1编码").arg(kind.word), setBox);
    chk_Auto->setObjectName(QStringLiteral("chk_Auto"));
    set->addWidget(chk_Auto, 4, 0, 1, 2);
    rgp_CF = new QGroupBox(QStringLiteral("%1编码重复时").arg(kind.word), setBox);
    rgp_CF->setObjectName(QStringLiteral("rgp_CF"));
    auto *cfLayout = new QVBoxLayout(rgp_CF);
    cfLayout->setContentsMargins(4, 2, 4, 2);
    rgp_CFItems = new QButtonGroup(this);
    rgp_CFItems->setExclusive(false); // "no item selected" must be reachable; exclusivity is kept by hand
    const QStringList items{QStringLiteral("不导入"), QStringLiteral("生成新编码并导入")};
    for (int i = 0; i < items.size(); ++i) {
        auto *r = new QRadioButton(items[i], rgp_CF);
        r->setObjectName(QStringLiteral("rgp_CF%1").arg(i));
        rgp_CFItems->addButton(r, i);
        cfLayout->addWidget(r);
    }
    // Every click goes through setCfIndex, so a click on an already checked choice checks it
    // again, and only setCfIndex(-1) can clear both.
    connect(rgp_CFItems, &QButtonGroup::idClicked, this, [this](int id) { setCfIndex(id); });
    rgp_CF->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The group's height is pinned to its size hint, so its two choices are never squeezed.
    rgp_CF->setMinimumHeight(rgp_CF->sizeHint().height());
    set->addWidget(rgp_CF, 5, 0, 1, 2);
    auto *note = new QLabel(QStringLiteral("说明："), setBox);
    note->setObjectName(QStringLiteral("lbl_Note"));
    note->setStyleSheet(QStringLiteral("color: red;"));
    set->addWidget(note, 6, 0, 1, 2);
    int row = 7;
    for (const char *line : {"当售后软件数据项对应多列", "时，列之间用英文逗号隔开", "，如A,C；当数据项需要设", "成固定值时，用[]括起来。"})
        set->addWidget(new QLabel(QString::fromUtf8(line), setBox), row++, 0, 1, 2);
    btn_Save = new QPushButton(QStringLiteral("保存方案"), setBox);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Save->setAutoDefault(false);
    set->addWidget(btn_Save, row++, 0, 1, 2);
    // The stretch row below the button takes the spare height, which keeps the other rows at the
    // top.
    set->setRowStretch(row, 1);
    return setBox;
}

TInportBase::~TInportBase() = default;

int TInportBase::cfIndex() const
{
    // checkedId gives -1 when no choice is checked.
    return rgp_CFItems->checkedId();
}

void TInportBase::setCfIndex(int index)
{
    // Exactly the button with that id is checked. For example, 1 checks the second choice, while
    // -1 or an id with no button unchecks both.
    for (QAbstractButton *b : rgp_CFItems->buttons())
        b->setChecked(rgp_CFItems->id(b) == index);
}

void TInportBase::FormShow()
{
    Tfm_BaseForm::FormShow();
    // Each call reloads the scheme list, which also resets the choice to the blank entry.
    LoadSchemes();
}

void TInportBase::closeEvent(QCloseEvent *event)
{
    // A close during a run waits for the run's end, which then closes the window.
    if (m_running) {
        m_closePending = true;
        event->ignore();
        return;
    }
    Tfm_BaseForm::closeEvent(event);
}

void TInportBase::reject()
{
    // A reject during a run, including the one from btn_Exit, is deferred in the same way.
    if (m_running) {
        m_closePending = true;
        return;
    }
    Tfm_BaseForm::reject();
}

bool TInportBase::checkRight(const QString &op) const
{
    // The right code is the kind's code followed by the operation, for example the kind's code
    // plus Rights::NewScheme.
    if (HasRight(m_kind.rightCode + op))
        return true;
    Msg::info(NoRightText);
    return false;
}

void TInportBase::LoadSchemes()
{
    cmb_FA->clear();
    // The blank first entry means no scheme. It stays even when reading the names fails.
    cmb_FA->addItem(QString());
    QStringList names;
    QString error;
    if (!Inport::SchemeNames(m_kind.word, &names, &error)) {
        Msg::info(ReadFailed + error);
        return;
    }
    cmb_FA->addItems(names);
}

void TInportBase::btn_AddClick()
{
    if (!checkRight(Rights::NewScheme))
        return;
    QString name;
    const bool ok = Prompt::input(this, QStringLiteral("新建方案"), QStringLiteral("请录入新方案名称         "), &name);
    name = name.trimmed();
    // A cancelled prompt or a blank name ends here without a message.
    if (!ok || name.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否新建本方案")))
        return;
    QString error;
    bool exists = false;
    if (!Inport::SchemeExists(name, &exists, &error)) {
        Msg::info(ReadFailed + error);
        return;
    }
    if (exists) {
        Msg::info(QStringLiteral("对不起,方案名称已存在!"));
        return;
    }
    if (!Inport::AddScheme(name, m_kind.word, &error)) {
        Msg::info(WriteFailed + error);
        return;
    }
    Msg::info(SavedText);
    // The list is rebuilt, so the new scheme still has to be picked before it can be edited.
    LoadSchemes();
}

void TInportBase::cmb_FAClick()
{
    const QString n = cmb_FA->currentText().trimmed();
    InportScheme scheme; // no scheme chosen: the settings stay, the mappings are emptied
    if (!n.isEmpty()) {
        bool found = false;
        QString error;
        if (!Inport::LoadScheme(n, &scheme, &found, &error)) {
            Msg::info(ReadFailed + error);
            return;
        }
        // When the name is not found, the settings are left as they were; the grid below is still
        // rebuilt from the scheme as loaded.
        if (found) {
            edt_sheet->setText(scheme.Sheet);
            edt_End->setText(scheme.EndColumn);
            edt_qsh->setText(QString::number(scheme.FirstRow));
            edt_jsh->setText(QString::number(scheme.LastRow));
            chk_Auto->setChecked(scheme.AutoCode);
            setCfIndex(scheme.Duplicates);
        }
    }
    // Painting is paused while every row is replaced.
    grd_FA->setUpdatesEnabled(false);
    dst_YS->removeRows(0, dst_YS->rowCount());
    for (const InportField &f : m_kind.fields) {
        auto *caption = new QStandardItem(f.caption);
        caption->setFlags(Qt::ItemIsEnabled); // shown, never edited or focused
        // Each row holds the kind's caption, the scheme's column text for that caption, and the
        // kind's field name.
        dst_YS->appendRow({caption, new QStandardItem(scheme.mapping(f.caption)), new QStandardItem(f.column)});
    }
    // The grid starts on the first row's Excel cell, ready for typing.
    grd_FA->setCurrentIndex(dst_YS->index(0, ColExcelCol));
    grd_FA->setUpdatesEnabled(true);
}

void TInportBase::postGridEdit()
{
    // Leaving the current cell commits an open editor into the model.
    const QModelIndex current = grd_FA->currentIndex();
    grd_FA->setCurrentIndex(QModelIndex());
    grd_FA->setCurrentIndex(current);
}

QString TInportBase::codeMapping() const
{
    // Row 0's Excel column text is what CheckCodeRules receives as the code mapping; with no rows
    // it is empty.
    return dst_YS->rowCount() > 0 ? dst_YS->item(0, ColExcelCol)->text() : QString();
}

bool TInportBase::applyCodeRules()
{
    bool clearCF = false;
    // A non-empty message refuses the settings. clearCF asks for the duplicate choice to be
    // cleared.
    const QString message = Inport::CheckCodeRules(m_kind.word, codeMapping(), chk_Auto->isChecked(), cfIndex(), &clearCF);
    if (!message.isEmpty()) {
        Msg::info(message);
        return false;
    }
    if (clearCF)
        setCfIndex(-1);
    return true;
}

bool TInportBase::settingsReady(bool withFile)
{
    // The checks run in order and only the first empty value is reported. The file is checked only
    // for an import.
    QList<QPair<QString, QString>> checks{{cmb_FA->currentText().trimmed(), QStringLiteral("对不起,请先选择方案!")}};
    if (withFile)
        checks.append({edt_File->text().trimmed(), QStringLiteral("对不起,请选择数据源文件!")});
    checks += {{edt_sheet->text().trimmed(), QStringLiteral("对不起,EXCEL表名不能为空!")},
               {edt_qsh->text().trimmed(), QStringLiteral("对不起,起始行不能为空!")},
               {edt_jsh->text().trimmed(), QStringLiteral("对不起,结束行不能为空!")},
               {edt_End->text().trimmed(), QStringLiteral("对不起,结束行检测列不能为空!")}};
    for (const auto &c : checks)
        if (c.first.isEmpty()) {
            Msg::info(c.second);
            return false;
        }
    // The open grid edit is committed before the code rules read row 0.
    postGridEdit();
    return applyCodeRules();
}

void TInportBase::btn_SaveClick()
{
    if (!checkRight(Rights::SaveScheme))
        return;
    const QString n = cmb_FA->currentText().trimmed();
    // Saving a scheme needs no data file.
    if (!settingsReady(false))
        return;
    if (!Msg::ask(QStringLiteral("请确认是否保存方案〖%1〗").arg(n)))
        return;

    QString error;
    InportScheme scheme;
    scheme.Name = n;
    scheme.Sheet = edt_sheet->text();
    scheme.EndColumn = edt_End->text();
    scheme.AutoCode = chk_Auto->isChecked();
    scheme.Duplicates = cfIndex();
    for (int i = 0; i < dst_YS->rowCount(); ++i)
        scheme.Mappings.append({dst_YS->item(i, ColDBField)->text(), dst_YS->item(i, ColExcelCol)->text()});
    // Both row texts are parsed before saving. The first failure sets error and skips the
    // remaining steps.
    const bool ok = Inport::RowNumber(edt_qsh->text(), &scheme.FirstRow, &error)
                    && Inport::RowNumber(edt_jsh->text(), &scheme.LastRow, &error) && Inport::SaveScheme(scheme, &error);
    if (!ok) {
        Msg::info(SaveFailed + error);
        return;
    }
    Msg::info(SavedText);
    // The saved scheme is read back into the boxes and the grid, so they show what was stored.
    cmb_FAClick();
}

void TInportBase::btn_DelClick()
{
    if (!checkRight(Rights::DeleteScheme))
        return;
    const QString n = cmb_FA->currentText().trimmed();
    // With no scheme chosen, nothing happens.
    if (n.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否删除本方案")))
        return;
    QString error;
    if (!Inport::DeleteScheme(n, &error)) {
        Msg::info(DeleteFailed + error);
        return;
    }
    Msg::info(DeleteDoneText);
    LoadSchemes();
}

void TInportBase::btn_ExitClick()
{
    reject();
}

void TInportBase::edt_FilePropertiesButtonClick()
{
    FileChoice choice;
    choice.DialogName = QStringLiteral("dlg_Open");
    choice.Suffix = QStringLiteral("xls");
    choice.Filter = QStringLiteral("Excel (*.xls *.xlsx)");
    const QString file = Prompt::chooseFile(this, choice);
    // A cancelled choice keeps the previous file.
    if (!file.isEmpty())
        edt_File->setText(file);
}

void TInportBase::log(const QString &line)
{
    edt_log->appendPlainText(line);
}

void TInportBase::btn_InClick()
{
    if (!checkRight(Rights::ImportData))
        return;
    if (!settingsReady(true))
        return;
    if (!Msg::ask(QStringLiteral("请确认是否导入数据")))
        return;

    edt_log->clear();
    const QString sheet = edt_sheet->text().trimmed();
    QString error;
    int first = 0, last = 0;
    // settingsReady only checks that the texts are not empty; the numbers are parsed here.
    if (!Inport::RowNumber(edt_qsh->text(), &first, &error) || !Inport::RowNumber(edt_jsh->text(), &last, &error)) {
        Msg::info(error);
        return;
    }
    const QString endCol = edt_End->text().trimmed();
    const bool autoCode = chk_Auto->isChecked();
    const int cf = cfIndex();
    QList<QPair<QString, QString>> rows;
    // The rows are pairs of hidden field name and Excel column text, in grid order.
    for (int i = 0; i < dst_YS->rowCount(); ++i)
        rows.append({dst_YS->item(i, ColEnField)->text(), dst_YS->item(i, ColExcelCol)->text()});
    const QList<QPair<QString, QString>> map = Inport::ColumnMap(rows, m_kind.defaults);

    grd_FA->setUpdatesEnabled(false);
    // From here until the run ends, closing is deferred and the scheme and import buttons are off.
    // btn_Exit stays on, so a close can still be asked for.
    m_running = true;
    const QList<QPushButton *> buttons{btn_Add, btn_Del, btn_In, btn_Save};
    for (QPushButton *b : buttons)
        b->setEnabled(false);

    Workbook wb;
    bool ok = wb.open(edt_File->text().trimmed(), &error);
    if (ok) {
        bool whole = false;
        // A whole number above zero picks the sheet by position, so 2 is passed as position 2. Any
        // other text, 0 included, is looked up as a sheet name.
        const int position = sheet.toInt(&whole);
        ok = whole && position > 0 ? wb.selectSheet(position, &error) : wb.selectSheet(sheet, &error);
    }
    if (ok) {
        InportProgress progress;
        // In the Row callback, processEvents keeps the window painting and lets close requests
        // arrive, which set m_closePending; the 10 ms pause paces the run.
        progress.Row = [] {
            QCoreApplication::processEvents();
            QThread::msleep(10);
        };
        progress.Log = [this](const QString &line) { log(line); };
        progress.Counted = [this](int n) { lbl_Count->setText(QStringLiteral("共导入%1条").arg(n)); };
        // Whatever text the run returns is shown to the user.
        Msg::info(Inport::RunRows(m_kind, wb, map, first, last, endCol, autoCode, cf, progress));
    } else {
        Msg::info(error);
    }

    // The workbook is closed on both paths, even when opening it or choosing the sheet failed.
    wb.close();
    for (QPushButton *b : buttons)
        b->setEnabled(true);
    m_running = false;
    // The grid goes back to the first Excel cell, as after loading a scheme.
    grd_FA->setCurrentIndex(dst_YS->index(0, ColExcelCol));
    grd_FA->setUpdatesEnabled(true);
    if (m_closePending) {
        m_closePending = false;
        // A close asked for during the run is carried out now.
        reject();
    }
}
