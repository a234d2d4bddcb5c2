/*
 * Turns passwords into Argon2id strings through libsodium and checks typed passwords against them.
 * Functions that call libsodium run initSodium first, and the password's UTF-8 bytes live in a
 * SecretBytes for the length of one call. isHash guards verify and needsRehash, so other text
 * never reaches the library.
 */
#include "PasswordHash.h"

#include <QByteArray>

#include <sodium.h>

namespace zz::PasswordHash {

namespace {

void initSodium()
{
    // Safe to call more than once; -1 only when the library cannot start at all.
    if (sodium_init() < 0)
        throw std::runtime_error("libsodium could not be initialised.");
}

// The password's bytes, wiped when they go out of scope.
class SecretBytes
{
public:
    explicit SecretBytes(const QString& text) : m_bytes(text.toUtf8()) {}
    ~SecretBytes() { sodium_memzero(m_bytes.data(), size_t(m_bytes.size())); }
    // A copied QByteArray would share its buffer; data() in the destructor would then detach and
    // wipe a fresh copy, leaving the password in memory.
    SecretBytes(const SecretBytes&) = delete;
    SecretBytes& operator=(const SecretBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;

} // namespace

QString hash(const QString& password)
{
    initSodium();
    const SecretBytes secret(password);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, secret.data(), secret.size(), kOpsLimit, kMemLimit) != 0)
        throw HashFailed();
    return QString::fromLatin1(out);
}

bool isHash(const QString& stored)
{
    // crypto_pwhash_STRBYTES counts the terminating zero, so a real hash is at least one character
    // shorter.
    return stored.startsWith(QLatin1String(crypto_pwhash_argon2id_STRPREFIX)) &&
           stored.size() < int(crypto_pwhash_STRBYTES);
}

bool verify(const QString& stored, const QString& password)
{
    if (!isHash(stored))
        return false;
    initSodium();
    const QByteArray text = stored.toLatin1();
    const SecretBytes secret(password);
    // Salt and limits are read from the stored text, so hashes made with other limits still match.
    return crypto_pwhash_str_verify(text.constData(), secret.data(), secret.size()) == 0;
}

bool needsRehash(const QString& stored)
{
    if (!isHash(stored))
        return true;
    initSodium();
    const QByteArray text = stored.toLatin1();
    return crypto_pwhash_str_needs_rehash(text.constData(), kOpsLimit, kMemLimit) != 0;
}

} // namespace zz::PasswordHash
