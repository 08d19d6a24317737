/*
 * Edits one user record bound to the record set dst_List: the first page holds code, name,
 * initials and the administrator and stopped flags, and the second page shows the rights catalogue
 * as a check-box tree. The tree is built once, on the first visit to the rights page, and every
 * visit then clears it and ticks it again from the rights stored for the current OptCode. Saving
 * looks at the visible page: the rights page stores its ticked and partly ticked nodes, and the
 * user page checks the code for duplicates and gives a new user a hashed default password before
 * the base save. In view mode (EditMode 0) the navigation buttons move the current row of the
 * window "fm_Userchild" and reload this form from it.
 */
#include "UserEdit.h"

#include "AppWindows.h"
#include "BaseSingle.h"
#include "Editors.h"
#include "Global.h"
#include "Msg.h"
#include "PasswordHash.h"
#include "Records.h"
#include "Refer.h"
#include "Rights.h"
#include "SettingsStore.h"
#include "UserStore.h"
#include "WindowKeys.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>
#include <QVBoxLayout>

const QString Tfm_UserEdit::FallbackPassword = QStringLiteral("530917");

namespace {
const int CodeRole = Qt::UserRole;
const int ParentCodeRole = Qt::UserRole + 1;
const int DefaultPasswordSetting = 16; // tSysSet.AutoID of the new users' password
const QString RootCode = QStringLiteral("00");
}

Tfm_UserEdit::Tfm_UserEdit(QWidget *parent)
    : Tfm_BaseSingleEdit(parent)
{
    // navigate compares against this exact name, so only a form that keeps it can step through the
    // user list.
    setObjectName(QStringLiteral("fm_UserEdit"));
    setWindowTitle(QStringLiteral("用户信息"));

    // addRecordPage hands back the tab widget, its first sheet and that sheet's form layout; the
    // rights sheet is added to the same tab widget further down.
    const RecordPage page = addRecordPage(QStringLiteral("用户信息"));
    pg_Role = page.pages;
    pg_Role->setObjectName(QStringLiteral("pg_Role"));
    TabSheet1 = page.sheet;
    edt_Code = newLineEdit(TabSheet1, "edt_Code");
    // The picker is a trailing action inside the code box; its triggered signal runs
    // edt_CodePropertiesButtonClick.
    edt_CodeButton = edt_Code->addAction(PickerIcon(edt_Code), QLineEdit::TrailingPosition);
    edt_CodeButton->setObjectName(QStringLiteral("edt_CodeButton"));
    edt_Name = newLineEdit(TabSheet1, "edt_Name");
    edt_PY = newLineEdit(TabSheet1, "edt_PY");
    chk_Admin = new QCheckBox(TabSheet1);
    chk_Admin->setObjectName(QStringLiteral("chk_Admin"));
    chk_Stop = new QCheckBox(TabSheet1);
    chk_Stop->setObjectName(QStringLiteral("chk_Stop"));
    QFormLayout *form = page.form;
    form->addRow(QStringLiteral("用户编码："), edt_Code);
    form->addRow(QStringLiteral("用户姓名："), edt_Name);
    form->addRow(QStringLiteral("助记码："), edt_PY);
    form->addRow(QStringLiteral("是否管理员："), chk_Admin);
    form->addRow(QStringLiteral("是否停用："), chk_Stop);

    TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    auto *rightsLayout = new QVBoxLayout(TabSheet2);
    rightsLayout->setContentsMargins(4, 4, 4, 4);
    trv_Auth = new QTreeWidget(TabSheet2);
    trv_Auth->setObjectName(QStringLiteral("trv_Auth"));
    trv_Auth->setHeaderHidden(true);
    trv_Auth->setColumnCount(1);
    trv_Auth->setMinimumSize(360, 320);
    rightsLayout->addWidget(trv_Auth);
    pg_Role->addTab(TabSheet2, QStringLiteral("权限管理"));

    // The navigation buttons stand at the left of the button panel; only view mode shows them.
    pnl_Navigate = new QWidget(RzPanel1);
    pnl_Navigate->setObjectName(QStringLiteral("pnl_Navigate"));
    auto *nav = new QHBoxLayout(pnl_Navigate);
    nav->setContentsMargins(0, 0, 0, 0);
    auto navButton = [this, nav](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, pnl_Navigate);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        nav->addWidget(b);
        return b;
    };
    btn_First = navButton("btn_First", QStringLiteral("首页"));
    btn_Pri = navButton("btn_Pri", QStringLiteral("上一页"));
    btn_Next = navButton("btn_Next", QStringLiteral("下一页"));
    btn_End = navButton("btn_End", QStringLiteral("末页"));
    // FormShow shows the panel only in view mode.
    pnl_Navigate->hide();
    // The panel is put first in the button row only when that row's layout is a QHBoxLayout.
    if (auto *buttons = qobject_cast<QHBoxLayout *>(RzPanel1->layout()))
        buttons->insertWidget(0, pnl_Navigate);

    const Records::RecordType &record = Records::byKey(WindowKeys::User);
    dst_List->CommandText = QLatin1String(record.editSelect);
    dst_List->TableName = QLatin1String(record.tableName);
    dst_List->KeyFieldName = QStringLiteral("Autoid");
    dst_List->bind(edt_Code, QStringLiteral("OptCode"));
    dst_List->bind(edt_Name, QStringLiteral("OptName"));
    dst_List->bind(edt_PY, QStringLiteral("OptPY"));
    dst_List->bind(chk_Admin, QStringLiteral("bAdmin"), 1, 0);
    dst_List->bind(chk_Stop, QStringLiteral("STOP"), 1, 0);

    connect(edt_CodeButton, &QAction::triggered, this, &Tfm_UserEdit::edt_CodePropertiesButtonClick);
    // Any change of OptName in the record set recomputes the initials, including the change the
    // employee picker makes, so the picker needs no call of its own for OptPY.
    connect(dst_List, &TRecordSet::fieldChanged, this, [this](const QString &field) {
        if (field.compare(QLatin1String("OptName"), Qt::CaseInsensitive) == 0)
            cxDBButtonEdit2PropertiesChange();
    });
    connect(pg_Role, &QTabWidget::currentChanged, this, &Tfm_UserEdit::pg_RoleChange);
    connect(btn_First, &QPushButton::clicked, this, &Tfm_UserEdit::btn_FirstClick);
    connect(btn_Pri, &QPushButton::clicked, this, &Tfm_UserEdit::btn_PriClick);
    connect(btn_Next, &QPushButton::clicked, this, &Tfm_UserEdit::btn_NextClick);
    connect(btn_End, &QPushButton::clicked, this, &Tfm_UserEdit::btn_EndClick);
}

void Tfm_UserEdit::ShowRightsPageOnly()
{
    // With the signal blocked, switching the page does not run pg_RoleChange yet; FormShow loads
    // the rights once the page is showing.
    const QSignalBlocker block(pg_Role);
    pg_Role->setCurrentWidget(TabSheet2);
    pg_Role->setTabVisible(pg_Role->indexOf(TabSheet1), false);
}

bool Tfm_UserEdit::rightsPageOnly() const
{
    // A hidden user tab marks the rights-only dialog; new-user mode hides the rights tab instead,
    // so the two states cannot be confused.
    return !pg_Role->isTabVisible(pg_Role->indexOf(TabSheet1));
}

bool Tfm_UserEdit::opensSameAs(const TBaseEditCore *other) const
{
    auto *user = qobject_cast<const Tfm_UserEdit *>(other);
    // Both windows must pass the base check and be user edits, and they must also agree on
    // rights-only mode. A rights dialog and a full edit of the same user therefore count as
    // different windows.
    return Tfm_BaseSingleEdit::opensSameAs(other) && user && user->rightsPageOnly() == rightsPageOnly();
}

bool Tfm_UserEdit::rightsPageActive() const
{
    return pg_Role->currentWidget() == TabSheet2;
}

void Tfm_UserEdit::protectRecord()
{
    for (const char *field : {"OptCode", "OptName", "OptPY"})
        dst_List->setFieldReadOnly(QLatin1String(field), true);
    // Only an administrator makes or unmakes administrators.
    dst_List->setFieldReadOnly(QStringLiteral("bAdmin"), !gIsAdmin);
    // View mode makes the whole record set read-only, on top of the field locks above.
    if (EditMode == 0)
        dst_List->setReadOnly(true);
}

void Tfm_UserEdit::FormShow()
{
    Tfm_BaseSingleEdit::FormShow();
    if (m_shown)
        return; // shown again (an MDI frame restored): keep the ticks not saved yet
    // Everything below runs on the first show only.
    m_shown = true;
    protectRecord();
    // Mode 2 edits an existing user, so the picker is hidden and the code cannot be replaced; mode
    // 1 is a user not saved yet, which gets no rights page.
    switch (EditMode) {
    case 2:
        edt_CodeButton->setVisible(false);
        break;
    case 0:
        btn_Save->setEnabled(false);
        pnl_Navigate->show();
        break;
    case 1:
        pg_Role->setTabVisible(pg_Role->indexOf(TabSheet2), false);
        break;
    default:
        break;
    }
    // A form that already carries a code sends the cursor straight to the name.
    if (pg_Role->currentWidget() == TabSheet1) {
        if (!edt_Code->text().trimmed().isEmpty())
            edt_Name->setFocus();
        else
            edt_Code->setFocus();
    } else if (rightsPageActive()) {
        pg_RoleChange();
    }
}

void Tfm_UserEdit::cxDBButtonEdit2PropertiesChange()
{
    SetPyFromName(edt_Name->text(), QStringLiteral("OptPY"));
}

void Tfm_UserEdit::edt_CodePropertiesButtonClick()
{
    // View mode ignores the picker.
    if (EditMode != 1 && EditMode != 2)
        return;
    TRefer refer;
    // The picker is counted as successful only when it returns 1; on any other result the record
    // is left unchanged.
    if (refer.SelectFromList(WindowKeys::Employee, QString(), QString(), QStringLiteral("2"), QString()) == 1) {
        dst_List->setValue(QStringLiteral("OptCode"), refer.Code);
        dst_List->setValue(QStringLiteral("OptName"), refer.Name); // the initials follow the name
    }
    // The picker's list form is freed whether or not an employee was chosen.
    refer.FreeListForm();
}

// ------------------------------------------------------------------------------------------------
// The rights tree

int Tfm_UserEdit::NodeState(const QTreeWidgetItem *item)
{
    // Any state other than checked or partly checked, Unchecked included, reads as 1.
    switch (item->checkState(0)) {
    case Qt::Checked:
        return 2;
    case Qt::PartiallyChecked:
        return 3;
    default:
        return 1;
    }
}

void Tfm_UserEdit::SetNodeState(QTreeWidgetItem *item, int state)
{
    // A parent's tick follows its children: ticking it ticks them all, and a partly ticked parent
    // shows what its children hold.
    item->setCheckState(0, state == 2 ? Qt::Checked : state == 3 ? Qt::PartiallyChecked : Qt::Unchecked);
}

QString Tfm_UserEdit::NodeCode(const QTreeWidgetItem *item)
{
    return item->data(0, CodeRole).toString();
}

QString Tfm_UserEdit::NodeParentCode(const QTreeWidgetItem *item)
{
    return item->data(0, ParentCodeRole).toString();
}

QTreeWidgetItem *Tfm_UserEdit::findNode(const QString &code) const
{
    // Both the wanted code and each node's code are trimmed, so blanks stored around a code still
    // match.
    const QString wanted = code.trimmed();
    for (QTreeWidgetItemIterator it(trv_Auth); *it; ++it)
        if (NodeCode(*it).trimmed() == wanted)
            return *it;
    return nullptr;
}

QTreeWidgetItem *Tfm_UserEdit::newNode(const QString &caption, const QString &code, const QString &parentCode) const
{
    auto *item = new QTreeWidgetItem(QStringList{caption});
    item->setData(0, CodeRole, code);
    item->setData(0, ParentCodeRole, parentCode);
    // With ItemIsAutoTristate, Qt passes a tick on a parent down to its children and recomputes a
    // parent from its children's ticks.
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable | Qt::ItemIsAutoTristate);
    item->setCheckState(0, Qt::Unchecked);
    QIcon icon(style()->standardIcon(QStyle::SP_DirIcon));
    // The closed folder icon is the normal look; a selected node shows the open folder.
    icon.addPixmap(style()->standardIcon(QStyle::SP_DirOpenIcon).pixmap(16), QIcon::Selected);
    item->setIcon(0, icon);
    return item;
}

QTreeWidgetItem *Tfm_UserEdit::nodeOfPath(const QString &path) const
{
    // PATH is a chain of captions separated by backslashes. For example "A\B" becomes "A\B\",
    // which splits into "A", "B", "" before the empty tail is dropped. The walk starts at the top
    // level and goes one level deeper per segment, matching captions case-insensitively.
    QString p = path.trimmed();
    if (!p.endsWith(QLatin1Char('\\')))
        p += QLatin1Char('\\');
    QStringList segments = p.split(QLatin1Char('\\'));
    segments.removeLast(); // what follows the closing backslash
    QTreeWidgetItem *node = nullptr;
    for (const QString &segment : std::as_const(segments)) {
        QTreeWidgetItem *match = nullptr;
        const int n = node ? node->childCount() : trv_Auth->topLevelItemCount();
        for (int i = 0; i < n && !match; ++i) {
            QTreeWidgetItem *c = node ? node->child(i) : trv_Auth->topLevelItem(i);
            if (c->text(0).compare(segment, Qt::CaseInsensitive) == 0)
                match = c;
        }
        // One missing segment fails the whole path; an empty path leaves the single segment "" and
        // fails unless some top-level caption is empty.
        if (!match)
            return nullptr;
        node = match;
    }
    return node;
}

void Tfm_UserEdit::BuildRightsTree()
{
    trv_Auth->clear();
    // Updates are held off while the whole catalogue is added and turned back on below.
    trv_Auth->setUpdatesEnabled(false);
    QTreeWidgetItem *root = newNode(QStringLiteral("权限列表"), RootCode, QString());
    trv_Auth->addTopLevelItem(root);
    const DbResult r = UserStore::RightsCatalogue();
    if (!r.ok) {
        Msg::info(QStringLiteral("对不起,读取权限列表失败!"), this);
    } else {
        for (int i = 0; i < r.size(); ++i) {
            const QString parentCode = r.text(i, QStringLiteral("PCODE"));
            QTreeWidgetItem *node = newNode(r.text(i, QStringLiteral("NAME")), r.text(i, QStringLiteral("CODE")), parentCode);
            // nodeOfPath only sees nodes added so far, so a parent must come before its children
            // in the catalogue. A row whose parent comes later lands at the top level.
            QTreeWidgetItem *parent = parentCode == RootCode ? root : nodeOfPath(r.text(i, QStringLiteral("PATH")));
            if (parent)
                parent->addChild(node);
            else
                trv_Auth->addTopLevelItem(node);
        }
    }
    root->setExpanded(true);
    trv_Auth->setUpdatesEnabled(true);
    trv_Auth->setCurrentItem(root);
}

void Tfm_UserEdit::pg_RoleChange()
{
    if (!rightsPageActive())
        return;
    // The tree is built only once per form; later visits just reset and reapply the ticks.
    if (trv_Auth->topLevelItemCount() == 0)
        BuildRightsTree();
    trv_Auth->setUpdatesEnabled(false);
    // The top node is renamed after the current user each time, since navigation can change the
    // user.
    trv_Auth->topLevelItem(0)->setText(0, QStringLiteral("用户权限〖") + edt_Name->text().trimmed() + QStringLiteral("〗"));
    // Every node is cleared first, so ticks left from the previous user or unsaved clicks do not
    // survive.
    for (QTreeWidgetItemIterator it(trv_Auth); *it; ++it)
        SetNodeState(*it, 1);
    const DbResult r = UserStore::UserRights(dst_List->text(QStringLiteral("OptCode")));
    if (!r.ok)
        Msg::info(QStringLiteral("对不起,读取用户权限表失败!"), this);
    // Stored codes that match no node in the tree are skipped.
    for (int i = 0; i < r.size(); ++i)
        if (QTreeWidgetItem *node = findNode(r.text(i, QStringLiteral("AUTHCODE"))))
            SetNodeState(node, int(r.integer(i, QStringLiteral("STATEINDEX"))));
    trv_Auth->setUpdatesEnabled(true);
}

// ------------------------------------------------------------------------------------------------
// Saving

bool Tfm_UserEdit::DefaultPassword(QString *password, QString *error)
{
    QString value;
    // A failed read of the setting returns false with the database's error; a value that reads as
    // empty falls back to FallbackPassword.
    if (!SettingsStore::Value(DefaultPasswordSetting, &value, error))
        return false;
    *password = value.isEmpty() ? FallbackPassword : value;
    return true;
}

void Tfm_UserEdit::btn_ContinueClick(QObject *Sender)
{
    // The visible page decides what is written: saving on the rights page never writes the user's
    // fields, and saving on the user page never writes rights.
    if (rightsPageActive())
        saveRights();
    else
        saveUser(Sender);
}

void Tfm_UserEdit::saveRights()
{
    // The rights page is also reached through the edit command: setting rights needs their own right.
    if (!HasRight(Rights::UserRights)) {
        Msg::info(NoRightText, this);
        return;
    }
    const QString code = dst_List->text(QStringLiteral("OptCode"));
    // Without a user read there is nobody to give the rights to.
    bool ok = dst_List->isOpen() && !code.isEmpty();
    if (ok) {
        QVector<QPair<QString, int>> states;
        // Only ticked and partly ticked nodes are stored; an unticked node is just absent, which
        // matches pg_RoleChange clearing every node before it reads.
        for (QTreeWidgetItemIterator it(trv_Auth); *it; ++it) {
            const int state = NodeState(*it);
            if (state == 2 || state == 3)
                states.append({NodeCode(*it), state});
        }
        ok = UserStore::SaveUserRights(code, states);
    }
    if (!ok) {
        Msg::info(QStringLiteral("对不起,设置用户权限失败!"), this);
        return;
    }
    Msg::info(QStringLiteral("设置用户权限成功!"), this);
    // The dialog closes only when the rights were saved.
    close();
}

void Tfm_UserEdit::saveUser(QObject *Sender)
{
    // The checks use the trimmed box texts, and TrimFields then trims the stored code and name
    // before the duplicate lookup.
    const QString code = edt_Code->text().trimmed();
    if (code.isEmpty()) {
        Msg::info(QStringLiteral("对不起,用户编码不能为空!"), this);
        return;
    }
    if (edt_Name->text().trimmed().isEmpty()) {
        Msg::info(QStringLiteral("对不起,用户姓名不能为空!"), this);
        return;
    }
    TrimFields({QStringLiteral("OptCode"), QStringLiteral("OptName")});
    // This looks for any user already holding the trimmed code; the two mode branches below read
    // the result in different ways.
    const DbResult r = UserStore::UserOfCode(code);
    if (!r.ok) {
        Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + r.error, this);
        return;
    }
    // For a new user, any row found means the code is taken.
    if (EditMode == 1) {
        if (!r.isEmpty()) {
            Msg::info(QStringLiteral("对不起,该用户编码已存在!"), this);
            return;
        }
        QString password, error;
        if (!DefaultPassword(&password, &error)) {
            Msg::info(ReadFailureLeadText + QStringLiteral("\r\r") + error, this);
            return;
        }
        const QString hash = PasswordHash::hash(password);
        if (hash.isEmpty()) {
            // No hash, no user: an empty OptPWD would lock the new user out.
            Msg::info(WriteFailureText + QStringLiteral("\r") + QStringLiteral("密码加密失败"), this);
            return;
        }
        dst_List->setValue(QStringLiteral("OptPWD"), hash);
    } else if (EditMode == 2) {
        // For an edited user, a row with the same code is its own record when its Autoid matches.
        // For example, editing Autoid 7 and finding Autoid 7 passes, while finding Autoid 9 is
        // refused.
        if (!r.isEmpty() && r.text(0, QStringLiteral("Autoid")) != dst_List->text(QStringLiteral("Autoid"))) {
            Msg::info(QStringLiteral("对不起,该用户编码和已有编码重复!"), this);
            return;
        }
    }
    // The flags are written only while the record set is being edited or inserted.
    if (dst_List->state() == TRecordSet::Edit || dst_List->state() == TRecordSet::Insert) {
        // Anyone else keeps the stored value; a new user of theirs is no administrator.
        if (gIsAdmin)
            dst_List->setValue(QStringLiteral("bAdmin"), chk_Admin->isChecked() ? 1 : 0);
        else if (dst_List->state() == TRecordSet::Insert)
            dst_List->setValue(QStringLiteral("bAdmin"), 0);
        // The stopped flag always comes from the check box, whoever saves.
        dst_List->setValue(QStringLiteral("STOP"), chk_Stop->isChecked() ? 1 : 0);
    }
    Tfm_BaseSingleEdit::btn_ContinueClick(Sender);
    // The cursor goes back to the name, ready for the next entry.
    edt_Name->setFocus();
}

// ------------------------------------------------------------------------------------------------
// Navigation in view mode, over the rows of the user list

void Tfm_UserEdit::btn_FirstClick() { navigate(First); }
void Tfm_UserEdit::btn_PriClick() { navigate(Prior); }
void Tfm_UserEdit::btn_NextClick() { navigate(Next); }
void Tfm_UserEdit::btn_EndClick() { navigate(Last); }

void Tfm_UserEdit::navigate(Move move)
{
    // Any other object name turns navigation off.
    if (objectName().compare(QLatin1String("fm_UserEdit"), Qt::CaseInsensitive) != 0)
        return;
    // The user list is looked up by name; with no such window or an empty list the buttons do
    // nothing.
    auto *list = qobject_cast<Tfm_BaseSingle *>(AppWindows::findForm(QStringLiteral("fm_Userchild")));
    if (!list || list->listCount() == 0)
        return;
    const int rows = list->qry_List->rowCount();
    // The list's current record is turned into a row index. For example, with 5 rows and row 4
    // current, Next reports the last record, Last goes to row 4, and Prior from row 0 reports the
    // first record.
    const int row = list->qry_List->rowOfRecord(list->currentRecord());
    int target = 0;
    switch (move) {
    case First:
        target = 0;
        break;
    case Last:
        target = rows - 1;
        break;
    case Prior:
        if (row <= 0) {
            Msg::info(FirstRecordText, this);
            return;
        }
        target = row - 1;
        break;
    case Next:
        if (row >= rows - 1) {
            Msg::info(LastRecordText, this);
            return;
        }
        target = row + 1;
        break;
    }
    list->setMultiSelect(false);
    list->setCurrentRecord(list->qry_List->recordOfRow(target));
    list->setMultiSelect(true);
    // The form takes the ID of the newly current row and reloads. The read-only locks are set
    // again for the new record, and the rights tree is refreshed; pg_RoleChange returns at once
    // unless the rights page is showing.
    RecordID = list->currentID();
    LoadRecord();
    protectRecord();
    pg_RoleChange();
}
