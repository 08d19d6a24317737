/*
 * Lists users that are not stopped and guards the built-in ADMIN account. Edit and delete refuse
 * it on the current row, and the pre-delete check refuses it on any selected row. An added rights
 * button opens the user dialog with its rights page alone.
 */
#include "User.h"

#include "ListFilter.h"
#include "Msg.h"
#include "RecordColumns.h"
#include "Rights.h"
#include "UserEdit.h"
#include "WindowKeys.h"

#include <QAction>
#include <QHBoxLayout>
#include <QToolButton>

namespace {
const QString NoEditAdminText = QStringLiteral("对不起,Admin用户是系统内置用户,不能编辑!");
const QString NoDeleteAdminText = QStringLiteral("对不起,Admin用户是系统内置用户,不能删除!");
}

Tfm_User::Tfm_User(QWidget *parent)
    : Tfm_BaseSingle(parent)
{
    act_Auth = new QAction(QStringLiteral(" 权 限 "), this);
    act_Auth->setObjectName(QStringLiteral("act_Auth"));
    connect(act_Auth, &QAction::triggered, this, &Tfm_User::act_AuthExecute);
    btn_Auth = new QToolButton(ToolBar1);
    btn_Auth->setObjectName(QStringLiteral("btn_Auth"));
    btn_Auth->setText(QStringLiteral(" 权 限 "));
    btn_Auth->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // Same minimum size as the delete button, and inserted right after it in the toolbar.
    btn_Auth->setMinimumSize(btn_Delete->minimumSize());
    btn_Auth->setAutoRaise(true);
    // The button only triggers the action, so both paths run act_AuthExecute.
    connect(btn_Auth, &QToolButton::clicked, this, [this] { act_Auth->trigger(); });
    toolBarLayout()->insertWidget(toolBarLayout()->indexOf(btn_Delete) + 1, btn_Auth);

    SearchColumns = {QStringLiteral("A.OptCode"), QStringLiteral("A.OptName"), QStringLiteral("A.OptPY")};
    setColumns(GridColumns(Records::byKey(WindowKeys::User)));
    FormCreate();
}

void Tfm_User::FormCreate()
{
    describeModule(Records::byKey(WindowKeys::User), Rights::User, QStringLiteral("用户信息"));
    KeyFieldName = QStringLiteral("Autoid");
}

bool Tfm_User::IsBuiltInUser(const QString &code)
{
    // Case and surrounding spaces are ignored: " admin " becomes "ADMIN" and matches.
    return code.trimmed().toUpper() == QLatin1String("ADMIN");
}

void Tfm_User::LoadList()
{
    BuildFilter(QString(), {}, ListFilter::notStopped());
    const Records::RecordType &record = Records::byKey(WindowKeys::User);
    ReopenList(QLatin1String(record.selectHead), QLatin1String(record.orderBy));
}

void Tfm_User::ShowEditForm(int Mode, qint64 ID, const QString &CallerName)
{
    ShowEditDialog(new Tfm_UserEdit(this), Mode, ID, CallerName);
}

bool Tfm_User::CheckBeforeDelete()
{
    // Every selected row, not only the focused one: ADMIN never goes with a multi-row delete.
    for (int record : selectedRecords()) {
        // Focuses the offending row and returns true, which blocks the whole delete.
        if (IsBuiltInUser(qry_List->text(record, QStringLiteral("OptCode")))) {
            focusRecord(record);
            Msg::info(NoDeleteAdminText, this);
            return true;
        }
    }
    return false;
}

void Tfm_User::act_EditExecute()
{
    // The rights check comes before the ADMIN check, so a user without the edit right gets that
    // refusal first.
    if (!checkDataForCommand(RightCode + Rights::Edit))
        return;
    if (IsBuiltInUser(currentText(QStringLiteral("OptCode")))) {
        Msg::info(NoEditAdminText, this);
        return;
    }
    Tfm_BaseSingle::act_EditExecute();
}

void Tfm_User::act_DelExecute()
{
    if (!checkDataForCommand(RightCode + Rights::Delete))
        return;
    if (IsBuiltInUser(currentText(QStringLiteral("OptCode")))) {
        Msg::info(NoDeleteAdminText, this);
        return;
    }
    Tfm_BaseSingle::act_DelExecute();
}

void Tfm_User::act_AuthExecute()
{
    // This needs the user-rights right, not the edit right.
    if (!checkDataForCommand(Rights::UserRights))
        return;
    auto *dlg = new Tfm_UserEdit(this);
    dlg->CallerName = objectName();
    // Opened in EditMode 2 on the focused user with only the rights page shown; the ADMIN guard of
    // act_EditExecute is not applied here.
    dlg->EditMode = 2;
    dlg->RecordID = currentID();
    dlg->ShowRightsPageOnly();
    ShowEditDialog(dlg);
}
