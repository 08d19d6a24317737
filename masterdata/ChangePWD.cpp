/*
 * Builds the password-change dialog and runs the save in a fixed order of checks: the new entry
 * must match its confirmation, the logged-in user must exist, the old password must verify against
 * the stored hash, and the user must confirm. Only then is the new password hashed and written
 * through UserStore, and the dialog closes as accepted. Each failed step shows a message and
 * leaves the dialog open with nothing written.
 */
#include "ChangePWD.h"

#include "DM.h"
#include "Global.h"
#include "Msg.h"
#include "PasswordHash.h"
#include "UserStore.h"
#include "WindowKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString ChangeFailedText = QStringLiteral("对不起,修改密码失败!");

QLineEdit *newPasswordEdit(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setEchoMode(QLineEdit::Password);
    e->setStyleSheet(QStringLiteral("lineedit-password-character: 42;")); // '*' for each character
    e->setMinimumWidth(180);
    return e;
}
}

Tfm_ChangePWD::Tfm_ChangePWD(QWidget *parent)
    : Tfm_SaveExitForm(parent)
{
    setObjectName(WindowKeys::ChangePWD);
    setWindowTitle(QStringLiteral("修改密码"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 12);
    auto *form = new QFormLayout;
    form->setVerticalSpacing(10);
    edt_Old = newPasswordEdit(this, "edt_Old");
    edt_New = newPasswordEdit(this, "edt_New");
    edt_Confirm = newPasswordEdit(this, "edt_Confirm");
    form->addRow(QStringLiteral("旧 密 码："), edt_Old);
    form->addRow(QStringLiteral("新 密 码："), edt_New);
    form->addRow(QStringLiteral("密码确认："), edt_Confirm);
    layout->addLayout(form);

    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(0, 12, 0, 0);
    buttons->addStretch(1);
    btn_Save = new QPushButton(QStringLiteral("确定(&O)"), this);
    btn_Save->setObjectName(QStringLiteral("btn_Save"));
    btn_Exit = new QPushButton(QStringLiteral("退出(&X)"), this);
    btn_Exit->setObjectName(QStringLiteral("btn_Exit"));
    for (QPushButton *b : {btn_Save, btn_Exit}) {
        b->setAutoDefault(false);
        b->setMinimumWidth(90);
        buttons->addWidget(b);
    }
    layout->addLayout(buttons);

    connect(btn_Save, &QPushButton::clicked, this, &Tfm_ChangePWD::btn_SaveClick);
    connect(btn_Exit, &QPushButton::clicked, this, &Tfm_ChangePWD::btn_ExitClick);
}

void Tfm_ChangePWD::btn_SaveClick()
{
    // Both boxes are compared trimmed, so spaces around them never count as a mismatch; the hash
    // below is made from the untrimmed text, so such spaces do become part of the new password.
    if (edt_New->text().trimmed() != edt_Confirm->text().trimmed()) {
        Msg::info(QStringLiteral("对不起,密码确认错误!"), this);
        return;
    }

    // The login state holds the user's autoid as text; anything else names no user.
    bool numeric = false;
    const qint64 userId = gUserID.trimmed().toLongLong(&numeric);
    // No query runs for a non-numeric id; r keeps its default-constructed value and goes straight
    // to the emptiness test below.
    DbResult r;
    if (numeric) {
        r = UserStore::PasswordOf(userId);
        if (!r.ok) {
            Msg::info(QStringLiteral("对不起,读取用户表失败!"), this);
            return;
        }
    }
    if (r.isEmpty()) {
        Msg::info(NoSuchUserText, this);
        return;
    }
    // The first row's stored OptPWD is checked against the old password exactly as typed,
    // untrimmed.
    if (!PasswordHash::verify(r.text(0, QStringLiteral("OptPWD")), edt_Old->text())) {
        Msg::info(QStringLiteral("对不起,旧密码错误!"), this);
        return;
    }

    // Declining here leaves everything unchanged, since nothing has been written yet.
    if (!Msg::ask(QStringLiteral("请确认是否修改密码"), this))
        return;

    const QString hash = PasswordHash::hash(edt_New->text());
    if (hash.isEmpty()) {
        // No hash, no write: an empty OptPWD would lock the user out.
        Msg::info(ChangeFailedText, this);
        return;
    }
    if (!UserStore::SetPassword(userId, hash)) {
        Msg::info(ChangeFailedText, this);
        return;
    }
    Msg::info(QStringLiteral("修改密码成功!"), this);
    // accept() closes the dialog as accepted only after the write reported success.
    accept();
}
