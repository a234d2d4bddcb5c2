#pragma once

#include "TripStore.h"

#include <ReportData.h>

namespace zz {

// The printed forms of trips: the list print "taxitel_service_1" (the listed
// trips, data set DB_Q_Service) and a trip's receipt, both from shipped
// templates under FR/TaxiTel/.
namespace TripReports {

inline constexpr const char* kTemplateModule = "TaxiTel";
inline constexpr const char* kListTemplate = "taxitel_service_1";
inline constexpr const char* kReceiptTemplate = "taxitel_receipt";

// Every trip of the list (the whole statement, not only the rows loaded).
ReportData listData(const PagedStatement& listed);

// The names printed beside a trip's codes.
struct TripNames
{
    QString customer;
    QString driver;
    QString machine;
    QString path;
};
TripNames namesOf(const TripRow& trip);

ReportData receiptData(const TripRow& trip, const TripNames& names);

} // namespace TripReports

} // namespace zz
