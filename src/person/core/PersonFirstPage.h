#pragma once

#include "PersonSearchSql.h"

#include <QList>

namespace zz::PersonFirstPage {

// The codes of the first `limit` persons in name order (name_person, then
// code_person) that a search finds, read the cheapest way for the search.
//
// Read in name order, a search stops as soon as it has its rows, but a text
// that is found mostly at one place of that order (a first name: every
// "مریم ..." stands together) is tested against every name before it, which
// at a million persons takes seconds. Read through the trigram indexes, a
// search costs what its matches cost, however they are spread. So, in the
// order the server's estimate of the matches makes likely to answer first:
//   - the matches through the indexes, when there are at most fewMatches;
//   - the first walkedNames names in name order, when they hold `limit`
//     matches (a text found all over the order);
// and when neither answers, every match, sorted. Each way gives the exact
// answer when it gives one; the estimate decides the speed only.
struct Bounds
{
    int fewMatches = 20000;
    int walkedNames = 5000;
};

// The way that gave the page.
enum class Way
{
    FewMatches,
    FirstNames,
    AllMatches
};

struct Page
{
    QList<int> codes;
    Way way = Way::FewMatches;
};

Page read(const PersonSearchSql::Statement& search, int limit, const Bounds& bounds = {});

// The key (name_person, code_person) of the first person in name order that
// the search finds or that `alsoListed` names, for PagedStatement::firstKey;
// empty when there is none or its name is null.
QVariantList firstKey(const PersonSearchSql::Statement& search, const QList<qint64>& alsoListed = {});

} // namespace zz::PersonFirstPage
