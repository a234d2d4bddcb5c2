#pragma once

#include <Money.h>

#include <QSqlDatabase>

#include <optional>

namespace zz {

// The two ceilings of paid indemnity (m_repare):
// - per beneficiary and service (sup_ins_service_limit): a dependant's rows
//   count for him alone, the main insured's rows without a dependant for him;
// - per family and section type (sup_ins_service_type_limit): every row of
//   the main insured, his dependants' rows included.
// The section-type ceiling decides only when the service has no ceiling of
// its own. A service or type without a limit row has no ceiling.
//
// The database holds the same rule (_claim_ceiling, db/migrations/021), which
// the row post (claim_post_row) and operation 4141 use; these functions
// answer CheckServiceCeiling and CheckSectionTypeCeiling of the data module.
namespace ClaimCeilings {

// The stored version of a row being edited: its amount is left out of the
// sums it falls into, so that editing a row never counts the row against
// itself.
struct StoredRow
{
    int codePerson = 0;
    int subCodePerson = 0;
    int codeService = 0;
    int codeType = 0;
    Money repare;
};

struct Check
{
    bool applies = false; // the ceiling exists
    bool over = false;    // already paid more than the ceiling
    Money limit;
    Money used;      // paid so far, the edited row left out
    Money remaining; // limit - used, 0 when over
};

std::optional<Money> serviceLimit(QSqlDatabase db, int service);
std::optional<Money> sectionTypeLimit(QSqlDatabase db, int sectionType);

Check checkService(QSqlDatabase db, int service, int beneficiary, bool dependant,
                   const std::optional<StoredRow>& edited = std::nullopt);
Check checkSectionType(QSqlDatabase db, int sectionType, int mainPerson,
                       const std::optional<StoredRow>& edited = std::nullopt);

// Serialises the posts of one family (keyed by the main insured's code) until
// the current transaction ends: the sums, the cut and the write of a row
// happen under it, so two workstations never pass a ceiling together.
void lockFamily(QSqlDatabase db, int mainPerson);
// The first key of the two-key advisory lock of claim families.
inline constexpr int kFamilyLockSpace = 20141;

} // namespace ClaimCeilings

} // namespace zz
