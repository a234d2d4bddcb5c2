/*
 * Each pick list is one ordered SELECT whose rows become pairs of code and trimmed name through
 * one shared reader. That reader takes column 0 as the code and column 1 as the name, so a new
 * list query must select them in that order. The route lookup stands apart: it fetches a single
 * row with the defaults for a new trip.
 */
#include "TaxiLookups.h"

#include <Database.h>

#include <QSqlQuery>

namespace zz::TaxiLookups {

namespace {

QList<CodeName> read(const QString& sql, const QVariantList& params = {})
{
    QList<CodeName> rows;
    QSqlQuery q = Db::exec(sql, params);
    while (q.next())
        rows.append({q.value(0).toLongLong(), q.value(1).toString().trimmed()});
    return rows;
}

} // namespace

QList<CodeName> drivers(const TaxiSettings& settings)
{
    const TaxiNames::Statement persons = TaxiNames::drivers(settings);
    // The inner join drops a taxitel_driver row whose person is outside the configured group. Only
    // the joined statement has placeholders, so its parameters pass through unchanged.
    return read(
        QStringLiteral("SELECT d.code_person, n.name_person FROM taxitel_driver d JOIN (") + persons.sql +
            QStringLiteral(") AS n ON n.code_person = d.code_person ORDER BY d.row_id, d.code_person"),
        persons.params);
}

QList<CodeName> cars()
{
    return read(
        QStringLiteral("SELECT code_machine, name_machine FROM taxitel_machine ORDER BY code_machine"));
}

QList<CodeName> routes()
{
    return read(QStringLiteral("SELECT code_path, name_path FROM taxitel_path ORDER BY code_path"));
}

QList<CodeName> kinds()
{
    return read(QStringLiteral("SELECT code_kind_service, name_kind_service FROM taxitel_kind_service "
                               "ORDER BY code_kind_service"));
}

std::optional<Route> route(qint64 code)
{
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT name_path, cost, \"limit\", duration FROM taxitel_path WHERE code_path = ?"),
        {code});
    if (!q.next())
        return std::nullopt;
    return Route{q.value(0).toString().trimmed(), Money::fromField(q.value(1)), Money::fromField(q.value(2)),
                 q.value(3).toLongLong()};
}

} // namespace zz::TaxiLookups
