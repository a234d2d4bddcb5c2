#pragma once

#include <Money.h>

#include <QString>

namespace zz {

// What the claims data module remembers for the whole run of the program:
// closing and reopening the claims window keeps it (LastRowDocNumber is reset
// when the window is created).
struct ClaimEntryState
{
    QString LastRowDate;      // sdate of the last posted row: the next row's default dates
    int LastRowDocNumber = 0; // num_doc of the last posted row
    int LastRowCenter = 0;    // code_center of the last posted row: the next row's default centre
    int RowsBeforeAdd = 0;    // rows of the document before the last AddClaimRow
    int CurrentHeaderId = 0;  // the header a service package goes into
    bool RowWasEdited = false;
    bool RowIsDependant = false;
    qint64 BeneficiaryCode = 0; // also handed to SessionState::SelectedPersonCode
    bool CeilingApplies = false;
    Money CeilingRemaining;
    Money CeilingLimit;
    Money CeilingUsed;
    QString RowDateFrom;
    QString RowDateTo;
    QString RetireeServiceCodes;
    // The claims window's working date: the date of the last posted header.
    // Empty until a header is posted; ClaimsToday() then falls back to the
    // session's TodayDate. Only the claims defaults follow it; stamps and the
    // other modules keep the real date.
    QString WorkDate;
};

ClaimEntryState& claimEntryState();
// Back to the start-of-program values (tests).
void resetClaimEntryState();

// Today's date for the claims defaults: WorkDate, or SessionState::TodayDate.
QString ClaimsToday();

} // namespace zz
