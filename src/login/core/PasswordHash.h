#pragma once

#include <QString>

#include <stdexcept>

namespace zz {

// One-way password hashes: Argon2id in libsodium's string form
// ("$argon2id$v=19$m=...,t=...,p=...$salt$hash"), with the interactive limits
// (about 64 MiB and a small fraction of a second per hash). Each hash has a
// salt of its own, so two accounts with the same password store different
// texts. Passwords go in as UTF-8.
namespace PasswordHash {

class HashFailed : public std::runtime_error
{
public:
    HashFailed() : std::runtime_error("The password could not be hashed (out of memory).") {}
};

// A new hash of the password. Throws HashFailed when the memory it needs cannot be had.
QString hash(const QString& password);

// True when the stored text is a hash of this password. Anything that is not
// a hash (NULL, empty, a scrambled text of an older program) never matches.
bool verify(const QString& stored, const QString& password);

// True when the stored hash was made with other limits than hash() uses now
// (it is then replaced after the next successful log-in).
bool needsRehash(const QString& stored);

// True when the text has the form of a hash this program writes.
bool isHash(const QString& stored);

} // namespace PasswordHash

} // namespace zz
