#include "InportBase.h"

#include <cmath>

#include "DM.h"
#include "Global.h"
#include "Msg.h"
#include "Rights.h"
#include "Workbook.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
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
const QString ReadFailed = ReadFailureLeadText + QStringLiteral("\r\r");
const QString WriteFailed = WriteFailureLeadText + QStringLiteral("\r\r");
const QString SaveFailed = QStringLiteral("对不起,保存失败\r\r");
const QString DeleteFailed = QStringLiteral("对不起,删除数据表失败\r\r");
const QString SavedText = SaveDoneText;

enum { ColDBField, ColExcelCol, ColEnField };

TInportBase::InputHook &inputHook()
{
    static TInportBase::InputHook hook;
    return hook;
}

// The mapping column takes a column letter from the list or any typed text.
class ExcelColDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *box = new QComboBox(parent);
        box->setEditable(true);
        for (char c = 'A'; c <= 'Z'; ++c)
            box->addItem(QString(QLatin1Char(c)));
        return box;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        static_cast<QComboBox *>(editor)->setEditText(index.data().toString());
    }
    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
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
// Pure rules

QList<MapPiece> Inport::ParseMapping(const QString &mapping)
{
    const auto bracketed = [](const QString &s) {
        return s.size() >= 2 && s.startsWith(QLatin1Char('[')) && s.endsWith(QLatin1Char(']'));
    };
    if (bracketed(mapping))
        return {{true, mapping.mid(1, mapping.size() - 2).trimmed()}};
    if (!mapping.contains(QLatin1Char(',')))
        return {{false, mapping}};
    QList<MapPiece> out;
    for (const QString &piece : mapping.split(QLatin1Char(','))) {
        if (piece.trimmed().isEmpty())
            continue;
        if (bracketed(piece))
            out.append({true, piece.mid(1, piece.size() - 2).trimmed()});
        else
            out.append({false, piece});
    }
    return out;
}

bool Inport::MappingValue(const QString &mapping, bool NullWhenEmpty,
                          const std::function<bool(const QString &, QString *, QString *)> &Cell,
                          QVariant *value, QString *error)
{
    const QList<MapPiece> pieces = ParseMapping(mapping);
    const bool single = pieces.size() == 1 && !pieces.first().fixed && !mapping.contains(QLatin1Char(','));
    QString joined;
    for (const MapPiece &p : pieces) {
        if (p.fixed) {
            joined += p.text;
            continue;
        }
        QString text;
        if (!Cell(p.text, &text, error))
            return false;
        joined += text.trimmed();
    }
    if (single && NullWhenEmpty && joined.isEmpty())
        *value = QVariant(QMetaType::fromType<qint64>());
    else
        *value = joined.isNull() ? QString(QLatin1String("")) : joined; // an empty text, never NULL
    return true;
}

bool Inport::ColumnValue(const InportKind &kind, const QString &column, const QVariant &mapped, QVariant *value,
                         QString *error)
{
    *value = mapped;
    for (const InportKind::NumberColumn &n : kind.numbers) {
        if (n.column.compare(column, Qt::CaseInsensitive) != 0)
            continue;
        const QString text = mapped.isNull() ? QString() : mapped.toString().trimmed();
        if (text.isEmpty()) {
            *value = n.scale == 0 ? QVariant(QMetaType::fromType<qint64>()) : QVariant(QMetaType::fromType<double>());
            return true;
        }
        // The workbook writes numbers in the C locale, large and small ones with an exponent.
        bool ok = false;
        double d = text.toDouble(&ok);
        if (!ok || !std::isfinite(d)) {
            *error = QStringLiteral("〖%1〗的值〖%2〗不是有效的数字").arg(column, text);
            return false;
        }
        d = RoundFloat(n.scale, d);
        if (!AmountFits(d, n.scale) || (n.scale == 0 && std::fabs(d) > 9007199254740991.0)
            || (n.max > 0 && std::fabs(d) > double(n.max))) {
            *error = QStringLiteral("〖%1〗的值〖%2〗超出允许范围").arg(column, text);
            return false;
        }
        *value = n.scale == 0 ? QVariant(qint64(d)) : QVariant(d);
        return true;
    }
    return true;
}

QString Inport::CheckCodeRules(const QString &word, const QString &codeMapping, bool autoCode, int cfflag, bool *clearCF)
{
    *clearCF = false;
    const QString c = codeMapping.trimmed();
    if (c.isEmpty() && !autoCode)
        return QStringLiteral("对不起,不自动生成%1编码时,必须设置其对应的EXCEL列!").arg(word);
    if (c.isEmpty()) {
        *clearCF = true;
        return QString();
    }
    if (autoCode)
        return QStringLiteral("对不起,设置了%1编码EXCEL列,不能再自动生成%1编码!").arg(word);
    if (cfflag < 0)
        return QStringLiteral("对不起,请设置%1编码重复时的处理方式!").arg(word);
    return QString();
}

QList<QPair<QString, QString>> Inport::ColumnMap(const QList<QPair<QString, QString>> &rows,
                                                 const QList<QPair<QString, QString>> &defaults)
{
    QList<QPair<QString, QString>> map;
    for (const auto &r : rows)
        if (!r.second.trimmed().isEmpty())
            map.append({r.first.trimmed(), r.second.trimmed()});
    for (const auto &d : defaults) {
        bool present = false;
        for (const auto &m : map)
            present = present || m.first.compare(d.first, Qt::CaseInsensitive) == 0;
        if (!present)
            map.append(d);
    }
    return map;
}

QString Inport::InsertSql(const QString &table, const QList<QPair<QString, QString>> &map)
{
    QStringList cols;
    for (const auto &m : map)
        cols << m.first;
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(table, cols.join(QLatin1Char(',')), Tfm_DM::placeholders(int(cols.size())));
}

bool Inport::RowNumber(const QString &text, int *value, QString *error)
{
    bool ok = false;
    *value = text.trimmed().toInt(&ok);
    if (!ok)
        *error = QStringLiteral("'%1' is not a valid integer value").arg(text.trimmed());
    return ok;
}

InportKind Inport::ProductKind()
{
    InportKind k;
    k.formName = QStringLiteral("fm_WPInport");
    k.caption = QStringLiteral("物品信息导入");
    k.table = QStringLiteral("tProduct");
    k.word = QStringLiteral("物品");
    k.rightCode = Rights::ProductImport;
    k.fields = {
        {QStringLiteral("物品编码（字符）"), QStringLiteral("code")},
        {QStringLiteral("物品名称（字符）"), QStringLiteral("name")},
        {QStringLiteral("助记码（字符）"), QStringLiteral("py")},
        {QStringLiteral("物品品牌（字符）"), QStringLiteral("sppp")},
        {QStringLiteral("规格型号（字符）"), QStringLiteral("spxh")},
        {QStringLiteral("单位（字符）"), QStringLiteral("spdw")},
        {QStringLiteral("生产厂家（字符）"), QStringLiteral("spcj")},
        {QStringLiteral("产地（字符）"), QStringLiteral("spcd")},
        {QStringLiteral("默认售价（数字）"), QStringLiteral("lsj")},
        {QStringLiteral("备注（字符）"), QStringLiteral("memo")},
        {QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP")},
        {QStringLiteral("物品分类ID（整数）"), QStringLiteral("typeid")},
    };
    k.defaults = {{QStringLiteral("code"), QStringLiteral("[-1]")}, {QStringLiteral("stop"), QStringLiteral("[0]")}};
    k.nullWhenEmpty = {QStringLiteral("typeid"), QStringLiteral("lsj")};
    k.numbers = {{QStringLiteral("lsj"), 4, 0}, {QStringLiteral("typeid"), 0, 0}, {QStringLiteral("STOP"), 0, 32767}};
    return k;
}

InportKind Inport::PartnerKind()
{
    InportKind k;
    k.formName = QStringLiteral("fm_DWInport");
    k.caption = QStringLiteral("往来单位导入");
    k.table = QStringLiteral("tUnit");
    k.word = QStringLiteral("单位");
    k.rightCode = Rights::UnitsImport;
    k.fields = {
        {QStringLiteral("单位编码（字符）"), QStringLiteral("code")},
        {QStringLiteral("单位名称（字符）"), QStringLiteral("name")},
        {QStringLiteral("助记码（字符）"), QStringLiteral("py")},
        {QStringLiteral("单位地址（字符）"), QStringLiteral("address")},
        {QStringLiteral("联系人（字符）"), QStringLiteral("contact")},
        {QStringLiteral("联系电话（字符）"), QStringLiteral("phone")},
        {QStringLiteral("手机号码（字符）"), QStringLiteral("mobile")},
        {QStringLiteral("传真号码（字符）"), QStringLiteral("fax")},
        {QStringLiteral("邮政编码（字符）"), QStringLiteral("post")},
        {QStringLiteral("开户银行（字符）"), QStringLiteral("kfh")},
        {QStringLiteral("银行帐号（字符）"), QStringLiteral("zh")},
        {QStringLiteral("备注信息（字符）"), QStringLiteral("memo")},
        {QStringLiteral("是否停用（0:否;1:是）"), QStringLiteral("STOP")},
        {QStringLiteral("单位分类ID（整数）"), QStringLiteral("typeid")},
    };
    k.defaults = {{QStringLiteral("code"), QStringLiteral("[-1]")},
                  {QStringLiteral("name"), QStringLiteral("[]")},
                  {QStringLiteral("Prop"), QStringLiteral("[客户]")},
                  {QStringLiteral("stop"), QStringLiteral("[0]")}};
    k.nullWhenEmpty = {QStringLiteral("STOP"), QStringLiteral("typeid")};
    k.numbers = {{QStringLiteral("STOP"), 0, 32767}, {QStringLiteral("typeid"), 0, 0}};
    return k;
}

// ---------------------------------------------------------------------------------------------
// The window

TInportBase::ShowHook &showHook()
{
    static TInportBase::ShowHook hook;
    return hook;
}

void TInportBase::setShowHook(ShowHook hook)
{
    showHook() = std::move(hook);
}

int TInportBase::showModal()
{
    return showHook() ? showHook()(this) : exec();
}

void TInportBase::setInputHook(InputHook hook)
{
    inputHook() = std::move(hook);
}

TInportBase::TInportBase(const InportKind &kind, QWidget *parent)
    : Tfm_BaseForm(parent)
    , m_kind(kind)
{
    setObjectName(kind.formName);
    setWindowTitle(kind.caption);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(460, 475);

    auto *main = new QVBoxLayout(this);
    main->setContentsMargins(8, 8, 8, 8);
    main->setSpacing(4);

    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("方  案："), this));
    cmb_FA = new QComboBox(this);
    cmb_FA->setObjectName(QStringLiteral("cmb_FA"));
    cmb_FA->setEditable(false);
    top->addWidget(cmb_FA, 1);
    btn_Add = new QPushButton(QStringLiteral("新建方案"), this);
    btn_Add->setObjectName(QStringLiteral("btn_Add"));
    btn_Del = new QPushButton(QStringLiteral("删除方案"), this);
    btn_Del->setObjectName(QStringLiteral("btn_Del"));
    btn_Exit = new QPushButton(QStringLiteral("退出"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    for (QPushButton *b : {btn_Add, btn_Del, btn_Exit}) {
        b->setAutoDefault(false);
        top->addWidget(b);
    }
    main->addLayout(top);

    auto *middle = new QHBoxLayout;
    auto *mapBox = new QGroupBox(QStringLiteral("字段映射"), this);
    auto *mapLayout = new QVBoxLayout(mapBox);
    mapLayout->setContentsMargins(4, 4, 4, 4);
    dst_YS = new QStandardItemModel(0, 3, this);
    dst_YS->setObjectName(QStringLiteral("dst_YS"));
    dst_YS->setHorizontalHeaderLabels({QStringLiteral("售后软件字段名"), QStringLiteral("EXCEL列名"), QStringLiteral("EnField")});
    grd_FA = new QTableView(mapBox);
    grd_FA->setObjectName(QStringLiteral("grd_FA"));
    grd_FA->setModel(dst_YS);
    grd_FA->setColumnHidden(ColEnField, true);
    grd_FA->setSortingEnabled(false);
    grd_FA->verticalHeader()->hide();
    grd_FA->verticalHeader()->setDefaultSectionSize(20);
    grd_FA->setColumnWidth(ColDBField, 150);
    grd_FA->horizontalHeader()->setStretchLastSection(true);
    grd_FA->setItemDelegateForColumn(ColExcelCol, new ExcelColDelegate(grd_FA));
    grd_FA->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked
                            | QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed);
    mapLayout->addWidget(grd_FA);
    middle->addWidget(mapBox, 3);

    auto *setBox = new QGroupBox(QStringLiteral("其它设置"), this);
    auto *set = new QGridLayout(setBox);
    set->setContentsMargins(4, 4, 4, 4);
    set->setVerticalSpacing(3);
    edt_sheet = new QLineEdit(setBox);
    edt_sheet->setObjectName(QStringLiteral("edt_sheet"));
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
    connect(rgp_CFItems, &QButtonGroup::idClicked, this, [this](int id) { setCfIndex(id); });
    rgp_CF->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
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
    set->setRowStretch(row, 1);
    middle->addWidget(setBox, 2);
    main->addLayout(middle, 1);

    auto *fileRow = new QHBoxLayout;
    fileRow->addWidget(new QLabel(QStringLiteral("数据源文件："), this));
    edt_File = new QLineEdit(this);
    edt_File->setObjectName(QStringLiteral("edt_File"));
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

    connect(cmb_FA, qOverload<int>(&QComboBox::activated), this, &TInportBase::cmb_FAClick);
    connect(btn_Add, &QPushButton::clicked, this, &TInportBase::btn_AddClick);
    connect(btn_Del, &QPushButton::clicked, this, &TInportBase::btn_DelClick);
    connect(btn_Exit, &QPushButton::clicked, this, &TInportBase::btn_ExitClick);
    connect(btn_Save, &QPushButton::clicked, this, &TInportBase::btn_SaveClick);
    connect(btn_In, &QPushButton::clicked, this, &TInportBase::btn_InClick);
    connect(btn_File, &QToolButton::clicked, this, &TInportBase::edt_FilePropertiesButtonClick);
}

TInportBase::~TInportBase() = default;

int TInportBase::cfIndex() const
{
    return rgp_CFItems->checkedId();
}

void TInportBase::setCfIndex(int index)
{
    for (QAbstractButton *b : rgp_CFItems->buttons())
        b->setChecked(rgp_CFItems->id(b) == index);
}

void TInportBase::FormShow()
{
    Tfm_BaseForm::FormShow();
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
    if (m_running) {
        m_closePending = true;
        return;
    }
    Tfm_BaseForm::reject();
}

bool TInportBase::checkRight(const QString &op) const
{
    if (HasRight(m_kind.rightCode + op))
        return true;
    Msg::info(NoRightText);
    return false;
}

void TInportBase::LoadSchemes()
{
    cmb_FA->clear();
    cmb_FA->addItem(QString());
    const DbResult r = fm_DM->query(QStringLiteral("SELECT name FROM tDRFA WHERE ccode=?"), {m_kind.word});
    if (!r.ok) {
        Msg::info(ReadFailed + r.error);
        return;
    }
    for (int i = 0; i < r.size(); ++i)
        cmb_FA->addItem(r.text(i, QStringLiteral("name")));
}

void TInportBase::btn_AddClick()
{
    if (!checkRight(QStringLiteral("01")))
        return;
    QString name;
    bool ok = false;
    if (inputHook())
        ok = inputHook()(&name);
    else
        name = QInputDialog::getText(this, QStringLiteral("新建方案"), QStringLiteral("请录入新方案名称         "),
                                     QLineEdit::Normal, QString(), &ok);
    name = name.trimmed();
    if (!ok || name.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否新建本方案")))
        return;
    const DbResult found = fm_DM->query(QStringLiteral("SELECT 1 FROM tDRFA WHERE name=?"), {name});
    if (!found.ok) {
        Msg::info(ReadFailed + found.error);
        return;
    }
    if (!found.isEmpty()) {
        Msg::info(QStringLiteral("对不起,方案名称已存在!"));
        return;
    }
    QString error;
    if (!fm_DM->exec(QStringLiteral("INSERT INTO tDRFA (name,sheet,qsh,jsh,zdflag,cfflag,endcol,ccode) VALUES (?,?,?,?,?,?,?,?)"),
                     {name, QStringLiteral("1"), 2, 0, 0, -1, QStringLiteral("A"), m_kind.word}, &error)) {
        Msg::info(WriteFailed + error);
        return;
    }
    Msg::info(SavedText);
    LoadSchemes();
}

void TInportBase::cmb_FAClick()
{
    const QString n = cmb_FA->currentText().trimmed();
    DbResult detail;
    bool loaded = false;
    if (!n.isEmpty()) {
        const DbResult r = fm_DM->query(QStringLiteral("SELECT * FROM tDRFA WHERE name=?"), {n});
        if (!r.ok) {
            Msg::info(ReadFailed + r.error);
            return;
        }
        if (!r.isEmpty()) {
            const QString sheet = r.text(0, QStringLiteral("sheet"));
            edt_sheet->setText(sheet.isEmpty() ? QStringLiteral("1") : sheet);
            const QString end = r.text(0, QStringLiteral("endcol"));
            edt_End->setText(end.isEmpty() ? QStringLiteral("A") : end);
            edt_qsh->setText(QString::number(r.integer(0, QStringLiteral("qsh"))));
            edt_jsh->setText(QString::number(r.integer(0, QStringLiteral("jsh"))));
            chk_Auto->setChecked(r.integer(0, QStringLiteral("zdflag")) == 1);
            setCfIndex(int(r.integer(0, QStringLiteral("cfflag"))));
        }
        detail = fm_DM->query(QStringLiteral("SELECT * FROM tDRDetail WHERE name=?"), {n});
        if (!detail.ok) {
            Msg::info(ReadFailed + detail.error);
            return;
        }
        loaded = true;
    }
    grd_FA->setUpdatesEnabled(false);
    dst_YS->removeRows(0, dst_YS->rowCount());
    for (const InportField &f : m_kind.fields) {
        auto *caption = new QStandardItem(f.caption);
        caption->setFlags(Qt::ItemIsEnabled); // shown, never edited or focused
        QString mapping;
        if (loaded) {
            for (int i = 0; i < detail.size(); ++i)
                if (detail.text(i, QStringLiteral("DBField")).compare(f.caption.trimmed(), Qt::CaseInsensitive) == 0) {
                    mapping = detail.value(i, QStringLiteral("ExcelCol")).toString();
                    break;
                }
        }
        dst_YS->appendRow({caption, new QStandardItem(mapping), new QStandardItem(f.column)});
    }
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
    return dst_YS->rowCount() > 0 ? dst_YS->item(0, ColExcelCol)->text() : QString();
}

bool TInportBase::applyCodeRules()
{
    bool clearCF = false;
    const QString message = Inport::CheckCodeRules(m_kind.word, codeMapping(), chk_Auto->isChecked(), cfIndex(), &clearCF);
    if (!message.isEmpty()) {
        Msg::info(message);
        return false;
    }
    if (clearCF)
        setCfIndex(-1);
    return true;
}

void TInportBase::btn_SaveClick()
{
    if (!checkRight(QStringLiteral("02")))
        return;
    const QString n = cmb_FA->currentText().trimmed();
    const QList<QPair<QString, QString>> checks{
        {n, QStringLiteral("对不起,请先选择方案!")},
        {edt_sheet->text().trimmed(), QStringLiteral("对不起,EXCEL表名不能为空!")},
        {edt_qsh->text().trimmed(), QStringLiteral("对不起,起始行不能为空!")},
        {edt_jsh->text().trimmed(), QStringLiteral("对不起,结束行不能为空!")},
        {edt_End->text().trimmed(), QStringLiteral("对不起,结束行检测列不能为空!")},
    };
    for (const auto &c : checks)
        if (c.first.isEmpty()) {
            Msg::info(c.second);
            return;
        }
    postGridEdit();
    if (!applyCodeRules())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否保存方案〖%1〗").arg(n)))
        return;

    QString error;
    int qsh = 0, jsh = 0;
    bool ok = Inport::RowNumber(edt_qsh->text(), &qsh, &error) && Inport::RowNumber(edt_jsh->text(), &jsh, &error);
    if (ok) {
        DbTransaction tx;
        ok = tx.ok();
        error = tx.error();
        const DbResult upd = ok ? fm_DM->query(QStringLiteral("UPDATE tDRFA SET sheet=?,qsh=?,jsh=?,zdflag=?,cfflag=?,endcol=? WHERE name=?"),
                                                {edt_sheet->text().trimmed(), qsh, jsh, chk_Auto->isChecked() ? 1 : 0,
                                                 cfIndex(), edt_End->text().trimmed(), n})
                                : DbResult();
        if (ok && !upd.ok) {
            ok = false;
            error = upd.error;
        } else if (ok && upd.rowsAffected == 0) {
            // The scheme was deleted meanwhile: saving its mappings alone would leave orphans.
            ok = false;
            error = QStringLiteral("方案〖%1〗不存在").arg(n);
        }
        ok = ok && fm_DM->exec(QStringLiteral("DELETE FROM tDRDetail WHERE name=?"), {n}, &error);
        for (int i = 0; ok && i < dst_YS->rowCount(); ++i) {
            const QString col = dst_YS->item(i, ColExcelCol)->text().trimmed();
            if (col.isEmpty())
                continue;
            ok = fm_DM->exec(QStringLiteral("INSERT INTO tDRDetail (name,DBField,ExcelCol) VALUES (?,?,?)"),
                             {n, dst_YS->item(i, ColDBField)->text().trimmed(), col}, &error);
        }
        if (ok && !tx.commit()) {
            ok = false;
            error = tx.error();
        }
    }
    if (!ok) {
        Msg::info(SaveFailed + error);
        return;
    }
    Msg::info(SavedText);
    cmb_FAClick();
}

void TInportBase::btn_DelClick()
{
    if (!checkRight(QStringLiteral("03")))
        return;
    const QString n = cmb_FA->currentText().trimmed();
    if (n.isEmpty())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否删除本方案")))
        return;
    QString error;
    bool ok = false;
    {
        DbTransaction tx;
        ok = tx.ok();
        error = tx.error();
        ok = ok && fm_DM->exec(QStringLiteral("DELETE FROM tDRDetail WHERE name=?"), {n}, &error);
        ok = ok && fm_DM->exec(QStringLiteral("DELETE FROM tDRFA WHERE name=?"), {n}, &error);
        if (ok && !tx.commit()) {
            ok = false;
            error = tx.error();
        }
    }
    if (!ok) {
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
    QFileDialog dlg_Open(this);
    dlg_Open.setObjectName(QStringLiteral("dlg_Open"));
    dlg_Open.setDefaultSuffix(QStringLiteral("xls"));
    dlg_Open.setNameFilter(QStringLiteral("Excel (*.xls *.xlsx)"));
    dlg_Open.setFileMode(QFileDialog::ExistingFile);
    if (dlg_Open.exec() == QDialog::Accepted && !dlg_Open.selectedFiles().isEmpty())
        edt_File->setText(dlg_Open.selectedFiles().first());
}

QString TInportBase::GetNextCode(const QString &Table, const QString &Field, const QString &OrderField, const QString &Cond)
{
    return NextCode(Table, Field, OrderField, Cond);
}

void TInportBase::log(const QString &line)
{
    edt_log->appendPlainText(line);
}

void TInportBase::btn_InClick()
{
    if (!checkRight(QStringLiteral("05")))
        return;
    const QList<QPair<QString, QString>> checks{
        {cmb_FA->currentText().trimmed(), QStringLiteral("对不起,请先选择方案!")},
        {edt_File->text().trimmed(), QStringLiteral("对不起,请选择数据源文件!")},
        {edt_sheet->text().trimmed(), QStringLiteral("对不起,EXCEL表名不能为空!")},
        {edt_qsh->text().trimmed(), QStringLiteral("对不起,起始行不能为空!")},
        {edt_jsh->text().trimmed(), QStringLiteral("对不起,结束行不能为空!")},
        {edt_End->text().trimmed(), QStringLiteral("对不起,结束行检测列不能为空!")},
    };
    for (const auto &c : checks)
        if (c.first.isEmpty()) {
            Msg::info(c.second);
            return;
        }
    postGridEdit();
    if (!applyCodeRules())
        return;
    if (!Msg::ask(QStringLiteral("请确认是否导入数据")))
        return;

    edt_log->clear();
    const QString sheet = edt_sheet->text().trimmed();
    QString error;
    int first = 0, last = 0;
    if (!Inport::RowNumber(edt_qsh->text(), &first, &error) || !Inport::RowNumber(edt_jsh->text(), &last, &error)) {
        Msg::info(error);
        return;
    }
    const QString endCol = edt_End->text().trimmed();
    const bool autoCode = chk_Auto->isChecked();
    const int cf = cfIndex();
    QList<QPair<QString, QString>> rows;
    for (int i = 0; i < dst_YS->rowCount(); ++i)
        rows.append({dst_YS->item(i, ColEnField)->text(), dst_YS->item(i, ColExcelCol)->text()});
    const QList<QPair<QString, QString>> map = Inport::ColumnMap(rows, m_kind.defaults);

    grd_FA->setUpdatesEnabled(false);
    m_running = true;
    const QList<QPushButton *> buttons{btn_Add, btn_Del, btn_In, btn_Save};
    for (QPushButton *b : buttons)
        b->setEnabled(false);

    Workbook wb;
    bool ok = wb.open(edt_File->text().trimmed(), &error);
    if (ok) {
        bool whole = false;
        const int position = sheet.toInt(&whole);
        ok = whole && position > 0 ? wb.selectSheet(position, &error) : wb.selectSheet(sheet, &error);
    }
    if (ok)
        runRows(wb, map, first, last, endCol, autoCode, cf);
    else
        Msg::info(error);

    wb.close();
    for (QPushButton *b : buttons)
        b->setEnabled(true);
    m_running = false;
    grd_FA->setCurrentIndex(dst_YS->index(0, ColExcelCol));
    grd_FA->setUpdatesEnabled(true);
    if (m_closePending) {
        m_closePending = false;
        reject();
    }
}

void TInportBase::runRows(Workbook &wb, const QList<QPair<QString, QString>> &map, int first, int last,
                          const QString &endCol, bool autoCode, int cf)
{
    const auto cell = [&](int r, const QString &letters, QString *text, QString *error) {
        return wb.cell(r, letters, text, error);
    };
    const QString sql = Inport::InsertSql(m_kind.table, map);
    const QString dupSql = QStringLiteral("SELECT 1 FROM %1 WHERE code=?").arg(m_kind.table);
    const QString anySql = QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(m_kind.table);
    QString codeCol;
    for (const auto &m : map)
        if (m.first.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0)
            codeCol = m.second;

    int n = 0;
    QString error, text;
    for (int r = first;; ++r) {
        if (!cell(r, endCol, &text, &error)) {
            Msg::info(error);
            return;
        }
        if (text.trimmed().isEmpty())
            break;
        if (last != 0 && r > last)
            break;
        QCoreApplication::processEvents();
        QThread::msleep(10);

        // The code cell is read only when a duplicate rule applies: generated codes have no column.
        bool duplicate = false;
        if (cf == 0 || cf == 1) {
            QString code;
            if (!cell(r, codeCol, &code, &error)) {
                Msg::info(error);
                return;
            }
            code = code.trimmed();
            if (!code.isEmpty()) {
                const DbResult d = fm_DM->query(dupSql, {code});
                if (!d.ok) {
                    Msg::info(ReadFailed + d.error);
                    return;
                }
                duplicate = !d.isEmpty();
            }
            if (duplicate && cf == 0) {
                log(QStringLiteral("第〖%1〗行%2编码〖%3〗重复,不导入").arg(r).arg(m_kind.word, code));
                continue;
            }
        }

        QVariantList args;
        int codeArg = -1;
        for (const auto &m : map) {
            QVariant v;
            bool nullable = false;
            for (const QString &c : m_kind.nullWhenEmpty)
                nullable = nullable || c.compare(m.first, Qt::CaseInsensitive) == 0;
            if (!Inport::MappingValue(m.second, nullable,
                                      [&](const QString &letters, QString *t, QString *e) { return cell(r, letters, t, e); },
                                      &v, &error)) {
                Msg::info(error);
                return;
            }
            QVariant typed;
            if (!Inport::ColumnValue(m_kind, m.first, v, &typed, &error)) {
                // As a row that the database refuses: logged, reported, and the run ends.
                log(QStringLiteral("第〖%1〗行导入失败").arg(r));
                Msg::info(WriteFailed + error);
                return;
            }
            if (m.first.compare(QLatin1String("code"), Qt::CaseInsensitive) == 0)
                codeArg = args.size();
            args.append(typed);
        }
        if (autoCode || duplicate) {
            const DbResult any = fm_DM->query(anySql);
            if (!any.ok) {
                Msg::info(ReadFailed + any.error);
                return;
            }
            args[codeArg] = any.isEmpty() ? QStringLiteral("00001")
                                          : GetNextCode(m_kind.table, QStringLiteral("CODE"), QStringLiteral("autoid"), QString());
        }
        if (!fm_DM->exec(sql, args, &error)) {
            log(QStringLiteral("第〖%1〗行导入失败").arg(r));
            Msg::info(WriteFailed + error);
            return;
        }
        ++n;
        log(QStringLiteral("第〖%1〗行%2编码〖%3〗已导入").arg(r).arg(m_kind.word, args[codeArg].toString()));
        lbl_Count->setText(QStringLiteral("共导入%1条").arg(n));
    }
    Msg::info(QStringLiteral("导入完成!"));
}
