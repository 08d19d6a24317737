#pragma once
#include "BaseOperate.h"

// The line query: one row per bill line, the header's columns joined to each line, the header
// cells of one bill merged.
class Tfm_LSMXCX : public Tfm_BaseOperate
{
    Q_OBJECT
public:
    explicit Tfm_LSMXCX(QWidget *parent = nullptr);

    void LoadList() override;

    QLineEdit *edt_SPName;
    QLineEdit *edt_SPCode;
    QLineEdit *edt_SPXH;
    QLineEdit *edt_SPPP;
    QLineEdit *edt_MXMemo;

public slots:
    void edt_SPNamePropertiesButtonClick();
    void edt_SPXHPropertiesButtonClick();
    void edt_SPPPPropertiesButtonClick();

protected:
    void listReloaded() override;

private:
    void FormCreate();
    void placeSpans();
    QList<QPair<int, int>> m_runs; // (first view row, rows) of each bill of more than one line
};
