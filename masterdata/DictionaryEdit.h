#pragma once
#include "BaseSingleEdit.h"

class QCheckBox;
class QLineEdit;
class QTabWidget;

// One dictionary entry of the category that was chosen in the list when the dialog opened.
class Tfm_DictionaryEdit : public Tfm_BaseSingleEdit
{
    Q_OBJECT
public:
    explicit Tfm_DictionaryEdit(QWidget *parent = nullptr);

    int CategoryCode = 0;

    QTabWidget *PageControl1;
    QWidget *TabSheet1;
    QLineEdit *edt_Code;
    QLineEdit *edt_Name;
    QLineEdit *edt_PY;
    QLineEdit *edt_memo;
    QCheckBox *chk_Stop;

    void setTabCaption(const QString &caption);

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void dst_ListNewRecord();
    void edt_NamePropertiesChange();

protected:
    void FormShow() override;
};
