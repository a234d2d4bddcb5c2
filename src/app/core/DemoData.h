#pragma once

#include <QSqlDatabase>
#include <functional>

namespace zz {

// Realistic demo and benchmark data: Persian households (heads and
// dependants), workplaces, companies, centres, services with section types,
// ceilings, and claim documents with rows over a few years.
class DemoData
{
public:
    struct Size
    {
        qint64 persons = 0;   // 0: the small default
        qint64 claimRows = 0; // 0: the small default
    };

    static constexpr qint64 kDefaultPersons = 2000;
    static constexpr qint64 kDefaultClaimRows = 6000;
    // Generated national identity numbers are unique for person codes below
    // 40,000,000; row keys are 32-bit integers.
    static constexpr qint64 kMaxPersons = 20000000;
    static constexpr qint64 kMaxClaimRows = 1000000000;

    // True when the register holds no person yet. The persons that are user
    // accounts (the administrator of a new database) do not count.
    static bool registerIsEmpty(QSqlDatabase db);

    // Generates the data on the server (set-based, so a million persons take
    // minutes at most) from the scripts under db/demo/ of the share folder, in
    // one transaction, then refreshes the statistics. New keys continue from
    // the largest ones present. The same sizes give the same data. progress
    // receives a short text per step. Throws DbError (and std::invalid_argument
    // for a negative or too large size).
    static void generate(QSqlDatabase db, Size size,
                         const std::function<void(const QString&)>& progress = {});
};

} // namespace zz
