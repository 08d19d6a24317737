/*
 * Shows the templates of one form in a single-selection grid and hands the chosen template's code
 * back through Choose, which runs it as a modal chooser. With CanManage set, its buttons create,
 * edit, delete and flag templates through the upload dialog and the template store, and each
 * reloads the list after a change. LoadReportList keeps the selection on the same AutoID across
 * reloads.
 */
#include "ReportGL.h"

#include "DM.h"
#include "Global.h"
#include "ListModel.h"
#include "Msg.h"
#include "Prompt.h"
#include "ReportStore.h"
#include "UpReport.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace {
const QString CrCr = QStringLiteral("\r\r");

QString dateOnly(const QVariant &v)
{
    return DbResult::dateTimeOf(v).date().toString(QStringLiteral("yyyy-MM-dd"));
}
}

Tfm_ReportGL::Tfm_ReportGL(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setObjectName(QStringLiteral("fm_ReportGL"));
    setWindowTitle(QStringLiteral("报表管理"));
    lbl_Form = new QLabel(this);
    lbl_Form->setObjectName(QStringLiteral("lbl_Form"));

    qry_List = new TListModel(this);
    qry_List->setObjectName(QStringLiteral("qry_List"));
    // Column names are gd_list followed by the field, such as gd_listcode; captions are UTF-8
    // literals, and a check column draws its field as a box.
    const auto col = [](const char *field, const char *caption, int width, bool check = false) {
        TListColumn c;
        c.FieldName = QLatin1String(field);
        c.Caption = QString::fromUtf8(caption);
        c.Name = QStringLiteral("gd_list") + c.FieldName;
        c.Width = width;
        c.CheckBox = check;
        return c;
    };
    QList<TListColumn> cols = {col("code", "编码", 90),       col("name", "名称", 150),      col("ver", "版本号", 55),
                               col("upname", "上传人", 80),   col("dtdate", "上传日期", 85), col("isDef", "默认", 40, true),
                               col("flag", "停用", 40, true), col("cmemo", "备注", 120)};
    // Index 4 is dtdate, shown as the date alone, so this index must follow the column list above.
    cols[4].Display = dateOnly;
    qry_List->setColumns(cols);

    gd_list = new QTableView(this);
    gd_list->setObjectName(QStringLiteral("gd_list"));
    gd_list->setModel(qry_List);
    gd_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gd_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    gd_list->setSelectionMode(QAbstractItemView::SingleSelection);
    gd_list->verticalHeader()->setDefaultSectionSize(22);
    gd_list->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    gd_list->horizontalHeader()->setStretchLastSection(true);
    // Widths go to the view by column index, so cols must keep the model's column order.
    for (int i = 0; i < cols.size(); ++i)
        gd_list->setColumnWidth(i, cols[i].Width);
    connect(gd_list, &QTableView::doubleClicked, this, &Tfm_ReportGL::gd_listCellDblClick);

    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(0, 0, 0, 0);
    // Each entry names the member pointer to fill, so the loop creates, names and connects all
    // seven buttons in bar order.
    const struct
    {
        QPushButton **button;
        const char *name, *caption;
        void (Tfm_ReportGL::*click)();
    } buttons[] = {
        {&btn_New, "btn_New", "新建", &Tfm_ReportGL::btn_NewClick},
        {&btn_Edit, "btn_Edit", "编辑", &Tfm_ReportGL::btn_EditClick},
        {&btn_Del, "btn_Del", "删除", &Tfm_ReportGL::btn_DelClick},
        {&btn_Default, "btn_Default", "默认", &Tfm_ReportGL::btn_DefaultClick},
        {&btn_Stop, "btn_Stop", "停用", &Tfm_ReportGL::btn_StopClick},
        {&btn_Save, "btn_Save", "选择(&S)", &Tfm_ReportGL::btn_SaveClick},
        {&btn_Exit, "btn_Exit", "退出(&X)", &Tfm_ReportGL::btn_ExitClick},
    };
    for (const auto &b : buttons) {
        *b.button = new QPushButton(QString::fromUtf8(b.caption), bar);
        (*b.button)->setObjectName(QLatin1String(b.name));
        (*b.button)->setAutoDefault(false);
        connect(*b.button, &QPushButton::clicked, this, b.click);
        if (*b.button == btn_Save)
            barLayout->addStretch(1); // choosing and leaving stand apart from the management
        barLayout->addWidget(*b.button);
    }

    auto *main = new QVBoxLayout(this);
    main->addWidget(lbl_Form);
    main->addWidget(gd_list, 1);
    main->addWidget(bar);
    resize(720, 400);
}

int Tfm_ReportGL::runModal(Tfm_BaseForm *dialog)
{
    // Application modal, then Prompt::pick runs it and its result code is returned; Choose
    // compares that code with QDialog::Accepted.
    dialog->setWindowModality(Qt::ApplicationModal);
    return Prompt::pick(dialog);
}

int Tfm_ReportGL::showModal()
{
    return runModal(this);
}

bool Tfm_ReportGL::Choose(QWidget *parent, const QString &moduleName, const QString &formKey, bool canManage,
                          QString *code)
{
    // The chooser lives on the stack for this call; SelectedCode is copied out before it is
    // destroyed, and *code is left untouched on rejection.
    Tfm_ReportGL chooser(parent);
    chooser.lbl_Form->setText(QStringLiteral("所属模块：〖") + moduleName.trimmed() + QStringLiteral("〗"));
    chooser.FrmName = formKey.trimmed();
    chooser.CanManage = canManage;
    if (chooser.showModal() != QDialog::Accepted)
        return false;
    *code = chooser.SelectedCode;
    return true;
}

void Tfm_ReportGL::FormShow()
{
    Tfm_BaseForm::FormShow();
    // The enabled state follows CanManage on each show; choosing and leaving are never disabled.
    for (QPushButton *b : {btn_New, btn_Edit, btn_Del, btn_Default, btn_Stop})
        b->setEnabled(CanManage);
    // A list that cannot be read ends the command after its message: the window closes as soon as
    // its modal loop runs.
    if (!LoadReportList())
        QMetaObject::invokeMethod(this, &QDialog::reject, Qt::QueuedConnection);
}

bool Tfm_ReportGL::LoadReportList()
{
    const QString key = FrmName.trimmed();
    // Without a form key nothing is loaded, and the empty list counts as success.
    if (key.isEmpty())
        return true;
    // The current template's AutoID is taken before close, so the same template can be reselected
    // after the reload.
    const QString current = qry_List->text(currentRecord(), QStringLiteral("AutoID"));
    qry_List->close();
    // The template files stay in the store: choosing needs only the rows.
    DbResult r = TemplateStore::ListOf(key);
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + CrCr + r.error, this);
        return false;
    }
    qry_List->setResult(std::move(r));
    // Falls back to the first record when the old one is gone, and selects nothing in an empty
    // list; records and view rows are converted each way when selecting and reading.
    int record = qry_List->findRecord(QStringLiteral("AutoID"), current);
    if (record < 0 && qry_List->recordCount() > 0)
        record = 0;
    if (record >= 0)
        gd_list->selectionModel()->setCurrentIndex(qry_List->index(qry_List->rowOfRecord(record), 0),
                                                   QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    return true;
}

int Tfm_ReportGL::currentRecord() const
{
    const QModelIndex i = gd_list->selectionModel()->currentIndex();
    // Returns -1 when the grid has no current index.
    return i.isValid() ? qry_List->recordOfRow(i.row()) : -1;
}

bool Tfm_ReportGL::hasRows()
{
    if (qry_List->recordCount() > 0 && currentRecord() >= 0)
        return true;
    Msg::info(NoCurrentDataText, this);
    return false;
}

void Tfm_ReportGL::btn_SaveClick()
{
    // With no current row nothing happens: the dialog stays open and shows no message.
    if (qry_List->recordCount() == 0 || currentRecord() < 0)
        return;
    SelectedCode = qry_List->text(currentRecord(), QStringLiteral("code"));
    accept();
}

void Tfm_ReportGL::gd_listCellDblClick()
{
    btn_SaveClick();
}

void Tfm_ReportGL::btn_ExitClick()
{
    reject();
}

void Tfm_ReportGL::btn_NewClick()
{
    Tfm_UpReport dlg(this);
    dlg.setWindowTitle(QStringLiteral("报表上传(新建)"));
    dlg.UploadMode = 1;
    dlg.FrmName = FrmName.trimmed();
    if (dlg.showModal() == QDialog::Accepted)
        LoadReportList();
}

void Tfm_ReportGL::btn_EditClick()
{
    if (!hasRows())
        return;
    Tfm_UpReport dlg(this);
    dlg.setWindowTitle(QStringLiteral("报表上传(编辑)"));
    dlg.UploadMode = 2;
    dlg.FrmName = FrmName.trimmed();
    dlg.LoadRow(qry_List->result(), currentRecord());
    if (dlg.showModal() == QDialog::Accepted)
        LoadReportList();
}

void Tfm_ReportGL::toggle(TemplateStore::Flag flag, const QString &field, const QString &what)
{
    if (!hasRows())
        return;
    const int record = currentRecord();
    const QString code = qry_List->text(record, QStringLiteral("code"));
    // The flag is on only when its text is exactly "1", and the question then offers to clear it;
    // otherwise it offers to set it.
    const bool on = qry_List->text(record, field) == QLatin1String("1");
    const QString question = on ? QStringLiteral("请确认是否取消报表〖") + code + QStringLiteral("〗的") + what
                                : QStringLiteral("请确认是否把报表〖") + code + QStringLiteral("〗设置为") + what;
    if (!Msg::ask(question, this))
        return;
    const DbResult r = TemplateStore::Toggle(qry_List->result().integer(record, QStringLiteral("AutoID")), flag);
    // A statement that succeeds but touches no row means the template no longer exists, so that
    // message replaces the empty database error.
    if (!r.ok || r.rowsAffected < 1) {
        Msg::info(QStringLiteral("对不起,设置失败!") + CrCr
                      + (r.ok ? QStringLiteral("报表〖") + code + QStringLiteral("〗已不存在") : r.error),
                  this);
        return;
    }
    Msg::info(QStringLiteral("设置成功!"), this);
    // The list is reloaded on success only, and LoadReportList keeps the selection on the toggled
    // template.
    LoadReportList();
}

void Tfm_ReportGL::btn_DefaultClick()
{
    toggle(TemplateStore::Flag::Default, QStringLiteral("isDef"), QStringLiteral("默认状态"));
}

void Tfm_ReportGL::btn_StopClick()
{
    toggle(TemplateStore::Flag::Stopped, QStringLiteral("flag"), QStringLiteral("停用状态"));
}

void Tfm_ReportGL::btn_DelClick()
{
    if (!hasRows())
        return;
    const int record = currentRecord();
    const QString code = qry_List->text(record, QStringLiteral("code"));
    if (!Msg::ask(QStringLiteral("请确认是否删除报表〖") + code + QStringLiteral("〗"), this))
        return;
    // Removal goes by the AutoID of the selected row; on failure the list is left as it is.
    const DbResult r = TemplateStore::Remove(qry_List->result().integer(record, QStringLiteral("AutoID")));
    if (!r.ok) {
        Msg::info(DeleteFailedText + CrCr + r.error, this);
        return;
    }
    Msg::info(DeleteDoneText, this);
    LoadReportList();
}
