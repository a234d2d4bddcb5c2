#pragma once

#include "DynamicReport.h"

#include <QString>

namespace zz {

// The statistics of persons per workplace over a registration period (the
// report builder's second page), kept in tbl_Rep per user.
namespace ReportStatistics {

// The workplace excluded from every count.
inline constexpr int kExcludedLocation = 119;

inline const QString kPrepared = QStringLiteral("گزارش آماده شده است");

// The workplaces with persons registered in the period.
ReportStatement workplaces(const QString& from, const QString& to);

// Fills the user's rows of tbl_Rep for the period: removes the user's earlier
// rows, adds one row per workplace with the count of main members, then the
// count columns, their total and the fee sums. Only the user's rows change.
// Runs in one transaction.
void prepare(const QString& from, const QString& to, int userCode);

// The user's prepared rows of the period (exported and printed).
ReportStatement rows(const QString& from, const QString& to, int userCode);

} // namespace ReportStatistics

} // namespace zz
