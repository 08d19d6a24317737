#pragma once
#include "DM.h"

#include <QPair>
#include <QSet>
#include <QString>
#include <QVector>

// The users' side of the database: the rights catalogue (TAUTHLIST), the rights a user holds
// (TRUAUTH rows of FLAG 2) and the user's password hash (tUser.OptPWD).
namespace UserStore {

// The rights catalogue by code: CODE, NAME, PCODE, PATH.
DbResult RightsCatalogue();
// The rights stored for a user: AUTHCODE and STATEINDEX (2 held, 3 held with its children).
DbResult UserRights(const QString &userCode);
// Replaces the user's rights by States (right code, state) in one transaction: all or none.
bool SaveUserRights(const QString &userCode, const QVector<QPair<QString, int>> &States, QString *error = nullptr);

// The right codes the user holds; false when they cannot be read.
bool HeldRights(const QString &userCode, QSet<QString> *codes);
// Whether the user holds the right; false also when it cannot be read.
bool HoldsRight(const QString &userCode, const QString &code);

// The users to log in as, by code: autoid and OptName as "name(code)".
DbResult LoginChoices();
// The user with the autoid who may log in (not stopped): DeptName, autoid, OptCode, OptName,
// OptPY, OptPWD, bAdmin, Stop and duty (the last three from the employee of the same code);
// no row when there is none.
DbResult LoginUser(qint64 userId);

// The user with the code: Autoid, no row when there is none.
DbResult UserOfCode(const QString &code);

// The stored password hash of the user with the autoid: OptPWD, no row when there is none.
DbResult PasswordOf(qint64 userId);
// Stores a new password hash; false when it is not written (also when the user is gone).
bool SetPassword(qint64 userId, const QString &hash);

}
