#pragma once
#include "BaseForm.h"

class DbResult;
class QAction;
class QCheckBox;
class QDateEdit;
class QLineEdit;
class QPushButton;
class QSpinBox;

// The upload dialog ("报表上传"): stores a template file in tReport, as a new template (UploadMode
// 1) or over an existing one (any other mode; the row's AutoID travels in the code box's tag).
class Tfm_UpReport : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_UpReport(QWidget *parent = nullptr);

    int UploadMode = 0; // 1 new template, 2 replace an existing one
    QString FrmName;    // form key written into a new row

    QLineEdit *edt_Code;
    QLineEdit *edt_Name;
    QSpinBox *edt_Ver;
    QDateEdit *dt_Date;
    QLineEdit *edt_File;
    QAction *edt_FileButton;
    QLineEdit *edt_Memo;
    QCheckBox *chk_Defalut;
    QCheckBox *chk_Stop;
    QPushButton *btn_Save;
    QPushButton *btn_Exit;

    // The tag of the code box: the AutoID of the row being replaced, 0 when none was set.
    qint64 codeTag() const;
    void setCodeTag(qint64 autoId);
    // Fills the boxes from a tReport row and tags the code box with its AutoID.
    void LoadRow(const DbResult &rows, int row);

    int showModal();

public slots:
    void edt_FilePropertiesButtonClick();
    void btn_SaveClick();
    void btn_ExitClick();

protected:
    void FormShow() override;
};
