#include "Navigate.h"

#include "Global.h"
#include "Icons.h"
#include "Main.h"
#include "Msg.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QPainter>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
QToolButton *bigButton(QWidget *parent, const char *name, const QString &text, const QColor &colour)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setIcon(TileIcon(text, colour));
    b->setIconSize(QSize(48, 48));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setMinimumSize(110, 90);
    b->setCursor(Qt::PointingHandCursor);
    b->setAutoRaise(true);
    return b;
}

QLabel *pageTitle(QWidget *page, const QString &text)
{
    auto *l = new QLabel(text, page);
    l->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold; color: #2B5F9E;"));
    return l;
}

// A page of buttons under its title, four to a row.
void buttonPage(QWidget *page, const QString &title, const QList<QToolButton *> &buttons)
{
    auto *lay = new QGridLayout(page);
    lay->addWidget(pageTitle(page, title), 0, 0, 1, 4);
    for (int i = 0; i < buttons.size(); ++i)
        lay->addWidget(buttons[i], 1 + i / 4, i % 4);
    lay->setRowStretch(1 + (buttons.size() + 3) / 4, 1);
}

QLabel *linkLabel(QWidget *parent, const char *name, const QString &text)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setCursor(Qt::PointingHandCursor);
    l->setStyleSheet(QStringLiteral("color: #1F4E8C; font-size: 16px; text-decoration: underline;"));
    return l;
}
}

Tfm_Navigate::Tfm_Navigate(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setObjectName(QStringLiteral("fm_Navigate"));
    setWindowTitle(QStringLiteral("导航窗体"));
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    setPalette(pal);

    auto *side = new QWidget(this);
    side->setAutoFillBackground(true);
    QPalette sp = side->palette();
    sp.setColor(QPalette::Window, QColor(0x2B, 0x5F, 0x9E));
    side->setPalette(sp);
    RzBmpButton2 = bigButton(side, "RzBmpButton2", QStringLiteral("销售"), QColor(0x3C, 0x8D, 0xD9));
    RzBmpButton5 = bigButton(side, "RzBmpButton5", QStringLiteral("系统"), QColor(0x5B, 0x6E, 0x8C));
    RzBmpButton6 = bigButton(side, "RzBmpButton6", QStringLiteral("退出"), QColor(0xC8, 0x4B, 0x4B));
    auto *sideLay = new QVBoxLayout(side);
    side->setObjectName(QStringLiteral("pnl_Side"));
    // White captions on the blue strip; under the mouse or pressed the button turns a lighter or
    // darker blue instead of the style's light panel, on which the caption would vanish.
    side->setStyleSheet(QStringLiteral(
        "QToolButton { color: white; font-size: 14px; border: 1px solid transparent; border-radius: 4px; padding: 4px; }"
        "QToolButton:hover { background: #3A72B4; border-color: #6F9CD3; }"
        "QToolButton:pressed { background: #1E4A80; }"
        "QToolButton:focus { border-color: #A9C6EA; }"));
    sideLay->addWidget(RzBmpButton2);
    sideLay->addWidget(RzBmpButton5);
    sideLay->addWidget(RzBmpButton6);
    sideLay->addStretch();

    nb_YW = new QStackedWidget(this);
    nb_YW->setObjectName(QStringLiteral("nb_YW"));
    nb_CX = new QStackedWidget(this);
    nb_CX->setObjectName(QStringLiteral("nb_CX"));

    auto *xs = new QWidget;
    xs->setObjectName(QStringLiteral("XS"));
    btn_WP2 = bigButton(xs, "btn_WP2", QStringLiteral("物品信息"), QColor(0x2E, 0x9E, 0x6B));
    btn_DW2 = bigButton(xs, "btn_DW2", QStringLiteral("往来单位"), QColor(0xE0, 0x8A, 0x2C));
    btn_ZY2 = bigButton(xs, "btn_ZY2", QStringLiteral("员工信息"), QColor(0x7A, 0x5C, 0xC4));
    btn_LSGL = bigButton(xs, "btn_LSGL", QStringLiteral("开单录入"), QColor(0xD9, 0x4F, 0x8A));
    buttonPage(xs, QStringLiteral("销售"), {btn_WP2, btn_DW2, btn_ZY2, btn_LSGL});
    nb_YW->addWidget(xs);

    auto *xt = new QWidget;
    xt->setObjectName(QStringLiteral("XT"));
    SpeedButton29 = bigButton(xt, "SpeedButton29", QStringLiteral("物品信息"), QColor(0x2E, 0x9E, 0x6B));
    SpeedButton30 = bigButton(xt, "SpeedButton30", QStringLiteral("往来单位"), QColor(0xE0, 0x8A, 0x2C));
    SpeedButton32 = bigButton(xt, "SpeedButton32", QStringLiteral("员工信息"), QColor(0x7A, 0x5C, 0xC4));
    btn_User = bigButton(xt, "btn_User", QStringLiteral("用户信息"), QColor(0x3C, 0x8D, 0xD9));
    btn_BackUp = bigButton(xt, "btn_BackUp", QStringLiteral("数据备份"), QColor(0x2E, 0x9E, 0x6B));
    btn_ChangePWD = bigButton(xt, "btn_ChangePWD", QStringLiteral("修改密码"), QColor(0xE0, 0x8A, 0x2C));
    btn_Restore = bigButton(xt, "btn_Restore", QStringLiteral("数据恢复"), QColor(0xC8, 0x4B, 0x4B));
    btn_Sysset = bigButton(xt, "btn_Sysset", QStringLiteral("系统设置"), QColor(0x5B, 0x6E, 0x8C));
    buttonPage(xt, QStringLiteral("系统"),
               {SpeedButton29, SpeedButton30, SpeedButton32, btn_User, btn_BackUp, btn_ChangePWD, btn_Restore, btn_Sysset});
    nb_YW->addWidget(xt);

    auto *cxs = new QWidget;
    cxs->setObjectName(QStringLiteral("XS"));
    lbl_LSDJCX = linkLabel(cxs, "lbl_LSDJCX", QStringLiteral("单据查询"));
    lbl_LSMXCX = linkLabel(cxs, "lbl_LSMXCX", QStringLiteral("明细查询"));
    auto *cxsLay = new QVBoxLayout(cxs);
    cxsLay->addWidget(pageTitle(cxs, QStringLiteral("查询")));
    cxsLay->addWidget(lbl_LSDJCX);
    cxsLay->addWidget(lbl_LSMXCX);
    cxsLay->addStretch();
    nb_CX->addWidget(cxs);
    auto *cxt = new QWidget;
    cxt->setObjectName(QStringLiteral("XT"));
    nb_CX->addWidget(cxt);
    lbl_LSDJCX->installEventFilter(this);
    lbl_LSMXCX->installEventFilter(this);

    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(side);
    lay->addWidget(nb_YW, 3);
    lay->addWidget(nb_CX, 1);

    connect(RzBmpButton2, &QToolButton::clicked, this, &Tfm_Navigate::RzBmpButton2Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_Navigate::RzBmpButton5Click);
    connect(RzBmpButton6, &QToolButton::clicked, this, &Tfm_Navigate::RzBmpButton6Click);
    connect(btn_WP2, &QToolButton::clicked, this, &Tfm_Navigate::btn_WP1Click);
    connect(SpeedButton29, &QToolButton::clicked, this, &Tfm_Navigate::btn_WP1Click);
    connect(btn_DW2, &QToolButton::clicked, this, &Tfm_Navigate::btn_DW1Click);
    connect(SpeedButton30, &QToolButton::clicked, this, &Tfm_Navigate::btn_DW1Click);
    connect(btn_ZY2, &QToolButton::clicked, this, &Tfm_Navigate::btn_ZY1Click);
    connect(SpeedButton32, &QToolButton::clicked, this, &Tfm_Navigate::btn_ZY1Click);
    connect(btn_LSGL, &QToolButton::clicked, this, &Tfm_Navigate::btn_LSGLClick);
    connect(btn_User, &QToolButton::clicked, this, &Tfm_Navigate::btn_UserClick);
    connect(btn_BackUp, &QToolButton::clicked, this, &Tfm_Navigate::btn_BackUpClick);
    connect(btn_Restore, &QToolButton::clicked, this, &Tfm_Navigate::btn_RestoreClick);
    connect(btn_ChangePWD, &QToolButton::clicked, this, &Tfm_Navigate::btn_ChangePWDClick);
    connect(btn_Sysset, &QToolButton::clicked, this, &Tfm_Navigate::btn_SyssetClick);
}

bool Tfm_Navigate::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        if (watched == lbl_LSDJCX) {
            lbl_LSDJCXClick();
            return true;
        }
        if (watched == lbl_LSMXCX) {
            lbl_LSMXCXClick();
            return true;
        }
    }
    return Tfm_BaseForm::eventFilter(watched, event);
}

void Tfm_Navigate::FormShow()
{
    // Keeps its own colours: no uniform styling here.
    showPage(0);
    RzBmpButton2->setFocus();
}

bool Tfm_Navigate::FormKeyDown(QKeyEvent *)
{
    return false;
}

void Tfm_Navigate::FormClose(QCloseEvent *event)
{
    Tfm_BaseForm::FormClose(event);
    // The navigation window never closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (QWidget *sub = parentWidget())
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
    event->ignore();
}

void Tfm_Navigate::showPage(int page)
{
    nb_YW->setCurrentIndex(page);
    nb_CX->setCurrentIndex(page);
}

void Tfm_Navigate::RzBmpButton2Click() { showPage(0); }
void Tfm_Navigate::RzBmpButton5Click() { showPage(1); }

void Tfm_Navigate::RzBmpButton6Click()
{
    if (fm_Main)
        fm_Main->act_ExitExecute();
}

bool Tfm_Navigate::allowed(const char *rightCode)
{
    if (HasRight(QLatin1String(rightCode)) && fm_Main)
        return true;
    if (fm_Main)
        Msg::info(NoRightText, this);
    return false;
}

void Tfm_Navigate::btn_WP1Click() { if (allowed("0206")) fm_Main->act_ProductExecute(); }
void Tfm_Navigate::btn_DW1Click() { if (allowed("0208")) fm_Main->act_UnitExecute(); }
void Tfm_Navigate::btn_ZY1Click() { if (allowed("0203")) fm_Main->act_EmpExecute(); }
void Tfm_Navigate::btn_LSGLClick() { if (allowed("050101")) fm_Main->act_LSGLExecute(); }
void Tfm_Navigate::lbl_LSDJCXClick() { if (allowed("0505")) fm_Main->act_LSDJCXExecute(); }
void Tfm_Navigate::lbl_LSMXCXClick() { if (allowed("0506")) fm_Main->act_LSMXCXExecute(); }
void Tfm_Navigate::btn_UserClick() { if (allowed("0101")) fm_Main->act_UserExecute(); }
void Tfm_Navigate::btn_BackUpClick() { if (allowed("0103")) fm_Main->act_BackExecute(); }
void Tfm_Navigate::btn_RestoreClick() { if (allowed("0104")) fm_Main->act_RestoreExecute(); }

void Tfm_Navigate::btn_ChangePWDClick()
{
    if (fm_Main)
        fm_Main->act_ChangePWDExecute();
}

void Tfm_Navigate::btn_SyssetClick()
{
    if (fm_Main)
        fm_Main->act_SysSetExecute();
}
