#pragma once
#include "BaseSingle.h"

class QComboBox;
class QLabel;

// The system dictionary: brands, models, units of measure and settlement methods, all in tBase,
// one category at a time. Built-in entries (stop 2) can be neither edited nor deleted.
class Tfm_Dictionary : public Tfm_BaseSingle
{
    Q_OBJECT
public:
    explicit Tfm_Dictionary(QWidget *parent = nullptr);

    QWidget *pnl_Type;
    QComboBox *cmb_Type;  // the category captions
    QComboBox *cmb_Index; // hidden: the category codes at the same positions
    QLabel *lbl_ID;

    QString categoryCode() const; // "" when no category is chosen
    // Chooses the category with that code (a picker of one category); false when it is not offered.
    bool chooseCategory(const QString &code);

    void LoadList() override;
    void ShowEditForm(int Mode, qint64 ID, const QString &CallerName) override;
    bool CheckBeforeDelete() override;
    void DefineReportVariables() override;
    void SetReportVariables() override;

public slots:
    void act_EditExecute() override;
    void act_DelExecute() override;
    void cmb_TypeClick();

private:
    void FormCreate();
    // A category is chosen and the list has a current entry; otherwise says which is missing.
    bool hasCurrentEntry();
};
