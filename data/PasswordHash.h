#pragma once
#include <QString>

// User passwords are stored as Argon2id hashes of the upper-cased, trimmed password, so a password
// is accepted in any letter case and with blanks around it, and is never kept in a readable form.
class PasswordHash
{
public:
    static QString normalise(const QString &plain); // trimmed, upper-cased
    static QString hash(const QString &plain);      // empty on failure
    static bool verify(const QString &hash, const QString &plain);
};
