#pragma once

#include <Database.h>

namespace zz::PersonLocks {

// Every writer of person rows takes its locks in one order, inside its
// transaction, so two writers never wait on each other crosswise:
//
//   1. LockNationalIds(): before it reads whether a national id is free and
//      stores one (the person window's save, the import's batches, the
//      household renumbering);
//   2. the person numbering lock (NextCode::take(Keys::Person)).
//
// The national-id lock is one lock for the whole register, not one per
// number: an import batch stores thousands of numbers, and one lock per
// number would fill the server's lock table. A save waits at most for one
// batch. The check that follows the lock must run in a later statement than
// the lock, so that it sees what the writer before committed.
void LockNationalIds(QSqlDatabase db = Db::adoc());

} // namespace zz::PersonLocks
