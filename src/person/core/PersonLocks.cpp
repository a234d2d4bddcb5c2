/*
 * Takes the register-wide national-id lock, which PostgreSQL releases at transaction end.
 */
#include "PersonLocks.h"

namespace zz::PersonLocks {

void LockNationalIds(QSqlDatabase db)
{
    Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zz_person_national_id'))"));
}

} // namespace zz::PersonLocks
