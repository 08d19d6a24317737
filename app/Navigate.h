#pragma once
#include "BaseForm.h"

class QLabel;
class QStackedWidget;
class QToolButton;

// The navigation window "导航窗体": the first MDI child of the main window, a page of large buttons
// and links that run the main window's commands (each checking the user's right). It never closes.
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

public slots:
    void RzBmpButton2Click();
    void RzBmpButton5Click();
    void RzBmpButton6Click();

protected:
    void FormShow() override;
    bool FormKeyDown(QKeyEvent *event) override;
    void FormClose(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Tile;
    QList<QToolButton *> tileButtons(QWidget *page, const QList<Tile> &tiles);
    void showPage(int page);
    // Runs a command of the main window's table; the main window checks its right.
    void openCommand(const QString &action);
};
