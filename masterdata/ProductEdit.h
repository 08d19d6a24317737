#pragma once
#include "BaseSingleEdit.h"

class QAction;
class QLabel;
class QLineEdit;
class TReferBox;

// One product. The class box is not bound to the record (typeid changes only through the class
// picker or a typed lookup); the brand, model and unit boxes are bound and resolve typed text
// against the dictionary; the price box holds lsj with four decimals.
class Tfm_ProductEdit : public Tfm_BaseSingleEdit, public TCodedPage
{
    Q_OBJECT
public:
    explicit Tfm_ProductEdit(QWidget *parent = nullptr);

    QLineEdit *edt_Typename;
    QAction *edt_TypenameButton;
    QLineEdit *edt_sppp;
    QAction *edt_spppButton;
    QLineEdit *edt_spxh;
    QAction *edt_spxhButton;
    QLineEdit *edt_spdw;
    QAction *edt_spdwButton;
    QLineEdit *edt_spcj;
    QLineEdit *edt_spcd;
    QLineEdit *edt_lsj;
    QLineEdit *edt_Memo;

    // A price as the box and the list show it ("#.####"): rounded to four decimals, no trailing
    // zeros, empty for none and for 0.
    static QString PriceText(const QVariant &value);
    // The typed price rounded to four decimals; a null value for an empty box, false for a text
    // that is not a number or has more than 15 significant digits (the box takes no fifth decimal).
    static bool ParsePrice(const QString &text, QVariant *value);

public slots:
    void btn_ContinueClick(QObject *Sender) override;
    void dst_ListNewRecord();
    void dst_ListAfterScroll();
    void edt_TypenamePropertiesButtonClick();
    void edt_TypenamePropertiesValidate();
    void edt_spppPropertiesButtonClick();
    void edt_spppPropertiesValidate();
    void edt_spxhPropertiesButtonClick();
    void edt_spxhPropertiesValidate();
    void edt_spdwPropertiesButtonClick();
    void edt_spdwPropertiesValidate();

protected:
    void FormShow() override;

private:
    void showPrice();
    void priceEdited();
    bool editing() const;

    TReferBox *m_class;
    TReferBox *m_sppp, *m_spxh, *m_spdw; // dictionary categories (tBase.ccode) 3, 22 and 5
    bool m_priceTyping = false;
};
