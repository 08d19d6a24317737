#pragma once
#include "BaseForm.h"

class QLabel;
class QStackedWidget;
class QToolButton;

// The navigation window "导航窗体": the first MDI child of the main window, a page of large buttons
// that open the same windows as the menu after checking the user's right. It never closes.
class Tfm_Navigate : public Tfm_BaseForm
{
    Q_OBJECT
public:
    explicit Tfm_Navigate(QWidget *parent = nullptr);

    QToolButton *RzBmpButton2; // sales pages
    QToolButton *RzBmpButton5; // system pages
    QToolButton *RzBmpButton6; // exit
    QStackedWidget *nb_YW;
    QStackedWidget *nb_CX;
    QToolButton *btn_WP2, *btn_DW2, *btn_ZY2, *btn_LSGL;
    QLabel *lbl_LSDJCX, *lbl_LSMXCX;
    QToolButton *SpeedButton29, *SpeedButton30, *SpeedButton32;
    QToolButton *btn_User, *btn_BackUp, *btn_ChangePWD, *btn_Restore, *btn_Sysset;

public slots:
    void RzBmpButton2Click();
    void RzBmpButton5Click();
    void RzBmpButton6Click();
    void btn_WP1Click();
    void btn_DW1Click();
    void btn_ZY1Click();
    void btn_LSGLClick();
    void lbl_LSDJCXClick();
    void lbl_LSMXCXClick();
    void btn_UserClick();
    void btn_BackUpClick();
    void btn_RestoreClick();
    void btn_ChangePWDClick();
    void btn_SyssetClick();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    void FormClose(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void showPage(int page);
    bool allowed(const char *rightCode);
};
