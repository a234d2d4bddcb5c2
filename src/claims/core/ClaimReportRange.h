#pragma once

#include <QString>
#include <QVariantList>

namespace zz {

// The range rule of the claims reports over row dates (sdate) and document
// numbers (num_doc), and their type rule (the document type, code_type):
// " AND ..." pieces with bound values, and the labels the templates print.
struct ReportRange
{
    QString sql;
    QVariantList params;
    QString dateLabel;   // M_Tarikh
    QString numberLabel; // M_Num_Doc
    // A number or type that is not a whole number: the message; nothing runs.
    QString error;
    bool ok() const { return error.isEmpty(); }
};

// Only "from": that one value; only "to": that one value; both: between them.
// The type, when given, must be a whole number (" نوع سند باید عدد باشد ").
// `withType` false leaves the type out (reports over claim rows, whose
// code_type is the section type).
ReportRange BuildReportRange(const QString& dateFrom, const QString& dateTo, const QString& numFrom,
                             const QString& numTo, const QString& codeType = {}, bool withType = true);

} // namespace zz
