#pragma once

#include "TaxiSettings.h"

#include <Money.h>

#include <QList>
#include <QString>

#include <optional>

namespace zz {

// The short lists the trip form picks from, and what a route brings to a new trip.
namespace TaxiLookups {

struct CodeName
{
    qint64 code = 0;
    QString name; // trimmed
};

// The agency's drivers that are persons of the drivers' list, in their row order.
QList<CodeName> drivers(const TaxiSettings& settings);
// Cars, routes and kinds of service, by code.
QList<CodeName> cars();
QList<CodeName> routes();
QList<CodeName> kinds();

// What a route fills into a new trip.
struct Route
{
    QString destination;
    Money fare;
    Money ceiling;
    qint64 minutes = 0;
};
// The route of that code; nullopt when there is none.
std::optional<Route> route(qint64 code);

} // namespace TaxiLookups

} // namespace zz
