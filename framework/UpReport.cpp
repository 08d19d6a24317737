/*
 * Holds the upload dialog for one report template. The constructor builds the form. LoadRow fills
 * it from a stored row and keeps that row's AutoID in the code box's "Tag" property, and in
 * UploadMode 1 FormShow proposes the next code. btn_SaveClick checks the fields and the code's
 * uniqueness, reads the file through ReportStore::ReadUpload, then saves through
 * TemplateStore::Save: as a new row in mode 1, otherwise over the tagged row. FrmName gives the
 * form key stored with the template.
 */
#include "UpReport.h"

#include "DM.h"
#include "Global.h"
#include "Msg.h"
#include "Prompt.h"
#include "ReportGL.h"
#include "ReportStore.h"
#include "TemplateStore.h"

#include <QAction>
#include <QCheckBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QStyle>
#include <QVBoxLayout>

namespace {
// The box's minimum date, shown through the special value text as a blank.
const QDate NoDate(1900, 1, 1); // the blank of the date box
const char TagProperty[] = "Tag";
}

Tfm_UpReport::Tfm_UpReport(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setObjectName(QStringLiteral("fm_UpReport"));
    setWindowTitle(QStringLiteral("报表上传"));
    edt_Code = new QLineEdit(this);
    edt_Code->setObjectName(QStringLiteral("edt_Code"));
    // Thirty matches the longest code the code pattern accepts.
    edt_Code->setMaxLength(30);
    edt_Name = new QLineEdit(this);
    edt_Name->setObjectName(QStringLiteral("edt_Name"));
    edt_Ver = new QSpinBox(this);
    edt_Ver->setObjectName(QStringLiteral("edt_Ver"));
    // Versions start at 1; LoadRow clamps stored values into this range.
    edt_Ver->setRange(1, std::numeric_limits<int>::max());
    edt_Ver->setValue(1);
    dt_Date = new QDateEdit(this);
    dt_Date->setObjectName(QStringLiteral("dt_Date"));
    dt_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    dt_Date->setMinimumDate(NoDate);
    dt_Date->setSpecialValueText(QStringLiteral(" "));
    dt_Date->setDate(NoDate);
    dt_Date->setReadOnly(true);
    dt_Date->setButtonSymbols(QAbstractSpinBox::NoButtons);
    edt_File = new QLineEdit(this);
    edt_File->setObjectName(QStringLiteral("edt_File"));
    edt_File->setReadOnly(true);
    // The trailing action is the only way to fill the read-only file box.
    edt_FileButton = edt_File->addAction(style()->standardIcon(QStyle::SP_DirOpenIcon), QLineEdit::TrailingPosition);
    edt_FileButton->setObjectName(QStringLiteral("edt_FileButton"));
    connect(edt_FileButton, &QAction::triggered, this, &Tfm_UpReport::edt_FilePropertiesButtonClick);
    edt_Memo = new QLineEdit(this);
    edt_Memo->setObjectName(QStringLiteral("edt_Memo"));
    chk_Defalut = new QCheckBox(QStringLiteral(" 是否默认"), this);
    chk_Defalut->setObjectName(QStringLiteral("chk_Defalut"));
    chk_Stop = new QCheckBox(QStringLiteral(" 是否停用"), this);
    chk_Stop->setObjectName(QStringLiteral("chk_Stop"));
    for (QCheckBox *c : {chk_Defalut, chk_Stop}) {
        // Tristate lets a new upload start grey; LoadRow always sets a definite state, and saving
        // counts only Checked.
        c->setTristate(true);
        c->setCheckState(Qt::PartiallyChecked); // grey: counts as not ticked
    }

    auto *grid = new QGridLayout;
    const struct
    {
        const char *caption;
        QWidget *box;
    } rows[] = {{"报表编码：", edt_Code}, {"报表名称：", edt_Name}, {"版 本 号：", edt_Ver},
                {"最后更新：", dt_Date},  {"报表文件：", edt_File}, {"备    注：", edt_Memo}};
    int r = 0;
    for (const auto &row : rows) {
        // The captions are UTF-8 byte literals, so they are decoded with fromUtf8.
        auto *label = new QLabel(QString::fromUtf8(row.caption), this);
        label->setBuddy(row.box);
        grid->addWidget(label, r, 0);
        grid->addWidget(row.box, r, 1);
        ++r;
    }
    auto *checks = new QHBoxLayout;
    checks->addWidget(chk_Defalut);
    checks->addWidget(chk_Stop);
    checks->addStretch(1);
    grid->addLayout(checks, r, 1);

    btn_Save = new QPushButton(QStringLiteral("上传(&U)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    for (QPushButton *b : {btn_Save, btn_Exit})
        b->setAutoDefault(false);
    connect(btn_Save, &QPushButton::clicked, this, &Tfm_UpReport::btn_SaveClick);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_UpReport::btn_ExitClick);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btn_Save);
    buttons->addWidget(btn_Exit);

    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);
    resize(420, 260);
}

qint64 Tfm_UpReport::codeTag() const
{
    // A property never set converts to 0.
    return edt_Code->property(TagProperty).toLongLong();
}

void Tfm_UpReport::setCodeTag(qint64 autoId)
{
    edt_Code->setProperty(TagProperty, autoId);
}

void Tfm_UpReport::LoadRow(const DbResult &rows, int row)
{
    // The AutoID tells this row from real duplicates at save time and names the row to overwrite.
    setCodeTag(rows.integer(row, QStringLiteral("AutoID")));
    edt_Code->setText(rows.text(row, QStringLiteral("code")));
    edt_Name->setText(rows.text(row, QStringLiteral("name")));
    qint64 ver = 1;
    // An unreadable version leaves ver at 1; "0" becomes 1, and a value above the box's maximum
    // becomes INT_MAX.
    ReportStore::ParseVersion(rows.value(row, QStringLiteral("ver")), &ver);
    edt_Ver->setValue(int(qBound(qint64(1), ver, qint64(edt_Ver->maximum()))));
    const QDateTime date = rows.dateTime(row, QStringLiteral("dtdate"));
    dt_Date->setDate(date.isValid() ? date.date() : NoDate);
    edt_Memo->setText(rows.text(row, QStringLiteral("cmemo")));
    // Only the exact text "1" ticks a box; anything else, blank included, unticks it.
    chk_Defalut->setCheckState(rows.text(row, QStringLiteral("isDef")) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
    chk_Stop->setCheckState(rows.text(row, QStringLiteral("flag")) == QLatin1String("1") ? Qt::Checked : Qt::Unchecked);
}

int Tfm_UpReport::showModal()
{
    return Tfm_ReportGL::runModal(this);
}

void Tfm_UpReport::FormShow()
{
    Tfm_BaseForm::FormShow();
    // Mode 1 is a new upload, and the proposed code stays editable.
    if (UploadMode == 1)
        edt_Code->setText(TemplateStore::NextCode());
}

void Tfm_UpReport::edt_FilePropertiesButtonClick()
{
    FileChoice choice;
    choice.DialogName = QStringLiteral("dlg_Open");
    // The chooser starts in the cache folder.
    choice.Folder = ReportStore::CacheFolder();
    choice.Suffix = QStringLiteral("rmf");
    choice.Filter = QStringLiteral("报表文件 (*.rmf)");
    edt_File->setText(Prompt::chooseFile(this, choice)); // a cancel clears the box
}

void Tfm_UpReport::btn_ExitClick()
{
    reject();
}

void Tfm_UpReport::btn_SaveClick()
{
    // Every stored text value is trimmed, so a code of blanks counts as empty.
    const QString code = edt_Code->text().trimmed();
    const QString name = edt_Name->text().trimmed();
    const QString fileName = edt_File->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(ReportStore::EmptyCodeText, this);
        return;
    }
    if (name.isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表名称不能为空!"), this);
        return;
    }
    if (fileName.isEmpty()) {
        Msg::info(QStringLiteral("对不起,报表文件不能为空!"), this);
        return;
    }
    // The code names the cache file and its Config.ini key on every workstation.
    if (!ReportStore::IsValidCode(code)) {
        Msg::info(ReportStore::InvalidCodeText, this);
        return;
    }
    const DbResult dup = TemplateStore::OfCode(code);
    // Without the read the uniqueness check cannot be made, so nothing is saved.
    if (!dup.ok) {
        Msg::info(ReadFailureText, this);
        return;
    }
    if (UploadMode == 1) {
        if (!dup.isEmpty()) {
            Msg::info(QStringLiteral("对不起,读报表编码已存在!"), this);
            return;
        }
    } else {
        // In edit mode only rows with another AutoID count: editing AutoID 12 with code "A" found
        // on 12 alone passes, while "A" found on 12 and 15 is refused.
        for (int i = 0; i < dup.size(); ++i)
            if (dup.integer(i, QStringLiteral("AutoID")) != codeTag()) {
                Msg::info(QStringLiteral("对不起,报表编码和已有编码重复!"), this);
                return;
            }
    }

    // Only a template the engine reads is stored.
    QByteArray bytes;
    QString error;
    if (!ReportStore::ReadUpload(fileName, &bytes, &error)) {
        Msg::info(error, this);
        return;
    }

    TemplateStore::Upload t;
    t.FormKey = FrmName;
    t.Code = code;
    t.Name = name;
    t.Version = QString::number(edt_Ver->value());
    t.UploadedBy = gUserName;
    // The upload date is today, not the read-only date box, which only shows the stored date.
    t.Date = QDate::currentDate();
    t.Memo = edt_Memo->text().trimmed();
    t.Report = bytes;
    t.Stopped = chk_Stop->checkState() == Qt::Checked ? 1 : 0;
    t.IsDefault = chk_Defalut->checkState() == Qt::Checked ? 1 : 0;
    // -1 saves a new row; otherwise the tagged AutoID names the row to overwrite.
    const DbResult r = TemplateStore::Save(t, UploadMode == 1 ? -1 : codeTag());
    // A statement that stored nothing (the row was deleted meanwhile) is no upload.
    if (!r.ok || r.rowsAffected < 1) {
        Msg::info(QStringLiteral("对不起,报表上传失败!"), this);
        return;
    }
    // The dialog closes as accepted only after a stored row.
    Msg::info(QStringLiteral("报表上传成功!"), this);
    accept();
}
