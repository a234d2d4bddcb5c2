#pragma once

#include "ClaimReportRange.h"

#include <QSqlQueryModel>

namespace zz {

// The data sets of the claims print menu, each opened into a model (every row
// read) with bound values; the names are those the templates use.
namespace ClaimReportData {

// qryrep_Design: one claim row with its people, for the introduction letters.
void openLetterRow(QSqlQueryModel& model, int rowId);
// Q_1_Person / Q_1_Sub_Person: one person with his relation and workplace names.
void openPerson(QSqlQueryModel& model, int codePerson);
// Q_Para_Clinic_List_1_: the rows of one document (with name_or_sub_name).
void openDocumentRows(QSqlQueryModel& model, int headerId);
// The same over the report range (sdate, num_doc), without name_or_sub_name.
void openRangeRows(QSqlQueryModel& model, const ReportRange& range);
// Q_Sum_Name_Center, Q_Sum_Name_Location: totals per centre and per workplace.
void openCentreTotals(QSqlQueryModel& model, const ReportRange& range);
void openWorkplaceTotals(QSqlQueryModel& model, const ReportRange& range);
// Q_S_service_location: active persons per workplace, most first.
void openRegisteredPerWorkplace(QSqlQueryModel& model);
// Q_1_Location_Persons: active heads of a workplace with at least one active
// dependant, by family name then first name.
void openWorkplacePersons(QSqlQueryModel& model, int codeLocation);
// Q_log_users_search_param: the user's remembered date range.
void openSearchRange(QSqlQueryModel& model, int userCode);

} // namespace ClaimReportData

} // namespace zz
