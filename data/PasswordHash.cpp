/*
 * Makes and checks libsodium Argon2id hash strings, normalising the password identically on both
 * sides so case and surrounding blanks never matter.
 */
#include "PasswordHash.h"

#include <sodium.h>

namespace {
bool sodiumReady()
{
    // Initialised once; after a failure hash gives empty and verify false for the whole run.
    static const bool ready = sodium_init() >= 0;
    return ready;
}
}

QString PasswordHash::normalise(const QString &plain)
{
    return plain.trimmed().toUpper();
}

QString PasswordHash::hash(const QString &plain)
{
    if (!sodiumReady())
        return QString();
    const QByteArray pw = normalise(plain).toUtf8();
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str_alg(out, pw.constData(), quint64(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                              crypto_pwhash_MEMLIMIT_INTERACTIVE, crypto_pwhash_ALG_ARGON2ID13) != 0)
        return QString();
    return QString::fromLatin1(out);
}

bool PasswordHash::verify(const QString &hash, const QString &plain)
{
    if (!sodiumReady())
        return false;
    const QByteArray h = hash.trimmed().toLatin1();
    // A hash that fills the buffer could not end in its terminating null, so it is refused.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray pw = normalise(plain).toUtf8();
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), quint64(pw.size())) == 0;
}
