/*
 * Holds the claim entry state in one static object, created on first use, and derives the claims'
 * working date from it.
 */
#include "ClaimEntryState.h"

#include <SessionState.h>

namespace zz {

ClaimEntryState& claimEntryState()
{
    static ClaimEntryState state;
    return state;
}

void resetClaimEntryState()
{
    claimEntryState() = ClaimEntryState{};
}

QString ClaimsToday()
{
    const QString& work = claimEntryState().WorkDate;
    return work.isEmpty() ? session().TodayDate : work;
}

} // namespace zz
