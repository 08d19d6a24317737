#pragma once
#include "DM.h"

#include <QString>

// The company's own data: its one record (tCompany, the first row) and the message-service
// account kept as the one tBase row of its own category.
namespace CompanyStore {

// The statement that reads the company record whole, for the window that edits it.
extern const QString RecordSelect;
// The company record as the login state takes it: name, jcname, Phone, fax, address, contact;
// no row when there is none.
DbResult Record();

// tBase's category of the message-service account.
constexpr int AccountCategory = 9999;
// The account rows: CODE, NAME, PY (the password as stored), oldest first.
DbResult Account();
// Writes the account: a new row when there is none, else over every row of its category;
// rowsAffected 0 when the row to update went away. The password is stored as given. Not ok with
// *readFailed set when whether there is a row could not be read.
DbResult SaveAccount(const QString &id, const QString &user, const QString &storedPwd, bool *readFailed);

} // namespace CompanyStore
