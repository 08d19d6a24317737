/*
 * Builds the navigation window: a blue side strip of three large buttons beside two stacked
 * widgets, a page of command tiles and a page of command links. The two stacks always show the
 * same page index. Each tile and link carries the name of a main-window command. A tile click, or
 * a mouse release on a link, passes that name to openCommand, which hands it to
 * fm_Main->runCommand when a main window exists. The side buttons either switch both stacks
 * through showPage or run the main window's exit. A close is refused by ignoring the event and
 * turning off delete-on-close.
 */
#include "Navigate.h"

#include "Commands.h"
#include "Icons.h"
#include "Main.h"
#include "WindowKeys.h"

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
// The command of the main window's table that a button or link runs.
const char *const CommandProperty = "command";

// The icon is drawn by TileIcon from the caption and colour, at 48×48 with the caption under it.
// Auto-raise leaves only the icon and caption visible until hover, where the side strip's style
// sheet takes over.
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
    // Row 0 holds the title, so button i goes to row 1 + i / 4, column i % 4; the eighth button, i
    // = 7, lands in row 2, column 3.
    for (int i = 0; i < buttons.size(); ++i)
        lay->addWidget(buttons[i], 1 + i / 4, i % 4);
    // (n + 3) / 4 is the number of button rows rounded up, so the stretch goes to the first row
    // below the buttons and packs them at the top: 8 buttons give row 3, 4 give row 2, none gives
    // row 1.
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

// One tile of a button page: the button's object name, the command it runs, its icon colour and an
// optional caption.
struct Tfm_Navigate::Tile
{
    const char *name;
    const char *action;
    QColor colour;
    QString caption = {}; // the command's own caption when empty
};

Tfm_Navigate::Tfm_Navigate(QWidget *parent)
    : Tfm_BaseForm(parent)
{
    setObjectName(WindowKeys::Navigate);
    setWindowTitle(QStringLiteral("导航窗体"));
    setAutoFillBackground(true);
    // A palette colour is only painted because auto-fill is on; without it the light background
    // would not show.
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xF4, 0xF7, 0xFB));
    setPalette(pal);

    // The strip gets its own blue palette and auto-fill for the same reason, so its white button
    // captions stay readable.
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

    // nb_YW holds the tile pages and nb_CX the link pages. Both get two pages in the same order,
    // sales at 0 and system at 1, because showPage sets one index on both.
    nb_YW = new QStackedWidget(this);
    nb_YW->setObjectName(QStringLiteral("nb_YW"));
    nb_CX = new QStackedWidget(this);
    nb_CX->setObjectName(QStringLiteral("nb_CX"));

    const QColor green(0x2E, 0x9E, 0x6B), orange(0xE0, 0x8A, 0x2C), purple(0x7A, 0x5C, 0xC4), blue(0x3C, 0x8D, 0xD9),
        red(0xC8, 0x4B, 0x4B), grey(0x5B, 0x6E, 0x8C);
    // The unit tiles on both pages show this caption instead of their command's own caption.
    const QString partners = QStringLiteral("往来单位");
    auto *xs = new QWidget;
    xs->setObjectName(QStringLiteral("XS"));
    // The page widgets start without a parent; adding them to a stack makes them its children.
    buttonPage(xs, QStringLiteral("销售"),
               tileButtons(xs, {{"btn_WP2", "act_Product", green},
                                {"btn_DW2", "act_Unit", orange, partners},
                                {"btn_ZY2", "act_Emp", purple},
                                {"btn_LSGL", "act_LSGL", QColor(0xD9, 0x4F, 0x8A)}}));
    nb_YW->addWidget(xs);

    auto *xt = new QWidget;
    xt->setObjectName(QStringLiteral("XT"));
    buttonPage(xt, QStringLiteral("系统"),
               tileButtons(xt, {{"SpeedButton29", "act_Product", green},
                                {"SpeedButton30", "act_Unit", orange, partners},
                                {"SpeedButton32", "act_Emp", purple},
                                {"btn_User", "act_User", blue},
                                {"btn_BackUp", "act_Back", green},
                                {"btn_ChangePWD", "act_ChangePWD", orange},
                                {"btn_Restore", "act_Restore", red},
                                {"btn_Sysset", "act_SysSet", grey}}));
    nb_YW->addWidget(xt);

    auto *cxs = new QWidget;
    cxs->setObjectName(QStringLiteral("XS"));
    auto *cxsLay = new QVBoxLayout(cxs);
    cxsLay->addWidget(pageTitle(cxs, QStringLiteral("查询")));
    // A QLabel has no click signal. Each link therefore carries its command in CommandProperty,
    // and this window filters its events; eventFilter turns a mouse release into the command.
    for (const auto &[name, action] : {std::pair{"lbl_LSDJCX", "act_LSDJCX"}, std::pair{"lbl_LSMXCX", "act_LSMXCX"}}) {
        QLabel *link = linkLabel(cxs, name, Commands::find(QLatin1String(action))->caption);
        link->setProperty(CommandProperty, QLatin1String(action));
        link->installEventFilter(this);
        cxsLay->addWidget(link);
    }
    cxsLay->addStretch();
    nb_CX->addWidget(cxs);
    // The system page of the link stack stays empty, so the right column is blank while the system
    // tiles show.
    auto *cxt = new QWidget;
    cxt->setObjectName(QStringLiteral("XT"));
    nb_CX->addWidget(cxt);

    // Tiles and links share the width 3 : 1 after the strip takes its size hint; zero margins keep
    // the blue strip against the window's edge.
    auto *lay = new QHBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->addWidget(side);
    lay->addWidget(nb_YW, 3);
    lay->addWidget(nb_CX, 1);

    connect(RzBmpButton2, &QToolButton::clicked, this, &Tfm_Navigate::RzBmpButton2Click);
    connect(RzBmpButton5, &QToolButton::clicked, this, &Tfm_Navigate::RzBmpButton5Click);
    connect(RzBmpButton6, &QToolButton::clicked, this, &Tfm_Navigate::RzBmpButton6Click);
}

bool Tfm_Navigate::eventFilter(QObject *watched, QEvent *event)
{
    // Only a mouse release on a label with a non-empty command is consumed. Other events, and
    // labels without the property, go on to the base filter.
    if (event->type() == QEvent::MouseButtonRelease && qobject_cast<QLabel *>(watched)) {
        const QString action = watched->property(CommandProperty).toString();
        if (!action.isEmpty()) {
            openCommand(action);
            return true;
        }
    }
    return Tfm_BaseForm::eventFilter(watched, event);
}

// Each time the window shows, it returns to the sales page with the sales button focused, whatever
// page was left.
void Tfm_Navigate::FormShow()
{
    // Keeps its own colours: no uniform styling here.
    showPage(0);
    RzBmpButton2->setFocus();
}

// Returning false without calling the base leaves every key unhandled here, including any the base
// form's FormKeyDown would take.
bool Tfm_Navigate::FormKeyDown(QKeyEvent *)
{
    return false;
}

void Tfm_Navigate::FormClose(QCloseEvent *event)
{
    // The base handling runs first. Delete-on-close is then cleared on this window and its parent
    // widget so neither is destroyed, and ignoring the event keeps the window open.
    Tfm_BaseForm::FormClose(event);
    // The navigation window never closes.
    setAttribute(Qt::WA_DeleteOnClose, false);
    if (QWidget *sub = parentWidget())
        sub->setAttribute(Qt::WA_DeleteOnClose, false);
    event->ignore();
}

// The index must be valid in both stacks, that is 0 or 1.
void Tfm_Navigate::showPage(int page)
{
    nb_YW->setCurrentIndex(page);
    nb_CX->setCurrentIndex(page);
}

void Tfm_Navigate::RzBmpButton2Click() { showPage(0); }
void Tfm_Navigate::RzBmpButton5Click() { showPage(1); }

// Exit goes through the main window's own exit action; without a main window the button does
// nothing.
void Tfm_Navigate::RzBmpButton6Click()
{
    if (fm_Main)
        fm_Main->act_ExitExecute();
}

// Each button gets the tile's caption, or the command's caption from Commands::find when the tile
// has none. The lambda captures the command name by value, so the click runs it without the event
// filter.
QList<QToolButton *> Tfm_Navigate::tileButtons(QWidget *page, const QList<Tile> &tiles)
{
    QList<QToolButton *> out;
    for (const Tile &t : tiles) {
        const QString action = QLatin1String(t.action);
        auto *b = bigButton(page, t.name, t.caption.isEmpty() ? Commands::find(action)->caption : t.caption, t.colour);
        b->setProperty(CommandProperty, action);
        connect(b, &QToolButton::clicked, this, [this, action] { openCommand(action); });
        out << b;
    }
    return out;
}

// This window is passed along with the command name to runCommand.
void Tfm_Navigate::openCommand(const QString &action)
{
    if (fm_Main)
        fm_Main->runCommand(action, this);
}
