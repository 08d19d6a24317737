#pragma once
#include "BaseSingleEdit.h"

class QLineEdit;

// One dictionary entry of the category that was chosen in the list when the dialog opened.
class Tfm_DictionaryEdit : public Tfm_BaseSingleEdit, public TCodedPage
{
    Q_OBJECT
public:
    explicit Tfm_DictionaryEdit(QWidget *parent = nullptr);

    int CategoryCode = 0;

    QLineEdit *edt_memo;

    void setTabCaption(const QString &caption);

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void dst_ListNewRecord();

protected:
    void FormShow() override;
};
