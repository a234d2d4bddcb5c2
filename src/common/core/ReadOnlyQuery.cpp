#include "ReadOnlyQuery.h"

#include "AppSettings.h"
#include "Database.h"

namespace zz {

QSqlQuery RunReadOnly(const QString& sql, const QVariantList& values)
{
    const int seconds = qMax(0, AppSettings::get(AppSettings::ReportStatementTimeout).toInt());
    return RunReadOnly(sql, values, seconds * 1000);
}

QSqlQuery RunReadOnly(const QString& sql, const QVariantList& values, int timeoutMs)
{
    const QSqlDatabase db = Db::reports();
    Transaction tx(db);
    Db::exec(db, QStringLiteral("SET TRANSACTION READ ONLY"));
    Db::exec(db, QStringLiteral("SELECT set_config('statement_timeout', ?, true)"),
             {QString::number(qMax(0, timeoutMs))});
    QSqlQuery query = Db::exec(db, sql, values);
    tx.commit();
    return query;
}

} // namespace zz
