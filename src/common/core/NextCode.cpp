/*
 * Hands out row codes as the table's maximum plus one, with take() locking before highest() reads
 * and insertWithNextCode() committing lock and row together.
 */
#include "NextCode.h"

namespace zz::NextCode {

namespace {
QString maxStatement(const KeyColumn& key)
{
    return QStringLiteral("SELECT COALESCE(MAX(%1), 0) FROM %2")
        .arg(QLatin1String(key.column), QLatin1String(key.table));
}
} // namespace

qint64 highest(const KeyColumn& key, QSqlDatabase db)
{
    return Db::scalar(db, maxStatement(key)).toLongLong();
}

qint64 take(const KeyColumn& key, QSqlDatabase db)
{
    // The lock comes before the read: in the other order two transactions could both see 7 and
    // both take 8.
    Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"),
             {QStringLiteral("zz_next_code:") + QLatin1String(key.table)});
    return highest(key, db) + 1;
}

qint64 insertWithNextCode(const KeyColumn& key, const std::function<void(qint64)>& insert, QSqlDatabase db)
{
    Transaction tx(db);
    const qint64 code = take(key, db);
    insert(code);
    tx.commit();
    return code;
}

} // namespace zz::NextCode
