#pragma once

#include "ReportData.h"

#include <QString>
#include <memory>

namespace zz {

// A report template: HTML (Qt's rich-text subset) with mustache tags, in up to
// three parts marked by comments:
//
//   <!-- zz:orientation landscape -->   (optional; portrait when absent)
//   <!-- zz:header -->  drawn at the top of every page
//   <!-- zz:body -->    the report itself, laid out over the pages
//   <!-- zz:footer -->  drawn at the bottom of every page
//
// A file without part marks is all body. Tags:
//   {{Mem_Title}}, {{M_Tarikh}} ...         named text objects
//   {{#DB_All}} ... {{field}} ... {{/DB_All}}  a data set, repeated per row;
//                                           {{_row}} is the row number
//   {{DB_All_count}}                        its number of rows
//   {{DB_All_sum.m_price}}                  the sum of an amount field
//   {{#DB_All_fields}}{{caption}}{{/DB_All_fields}}  its column titles
//   {{#_cells}}{{.}}{{/_cells}}             inside a row: every field text
//   {{page}}, {{pages}}                     in the header and the footer
//   {{OrgTitle}}, {{ReportTitle}}, {{TodayDate}}, {{UserName}}  of the session
// {{tag}} escapes HTML; {{{tag}}} inserts the text as it is.
class ReportTemplate
{
public:
    ReportTemplate() = default;
    static ReportTemplate fromText(const QString& text);
    // Reads a template file (UTF-8); false with a reason when it cannot be read.
    static bool load(const QString& path, ReportTemplate* out, QString* error = nullptr);

    QString source() const { return m_source; }
    bool landscape() const { return m_landscape; }
    QString headerPart() const { return m_header; }
    QString bodyPart() const { return m_body; }
    QString footerPart() const { return m_footer; }

private:
    QString m_source;
    QString m_header;
    QString m_body;
    QString m_footer;
    bool m_landscape = false;
};

// Qt lays table columns out from the left whatever the text direction. A table
// marked dir="rtl" is therefore written with the cells of each row in reverse
// order, so that its first column shows at the right. Tables inside table
// cells are left as they are; row spans are not mirrored.
QString MirrorRightToLeftTables(const QString& html);

// A report body cut around its longest table (the top-level table with the
// most rows), so that a long report can be laid out a slice of rows at a
// time. The table's header rows (<thead>) go with every slice; the body
// before the table goes with the first slice only, the rest after the table
// with the last. rows is empty when the body has no table.
struct TableSlices
{
    QString before;   // the body up to the table
    QString open;     // the table's start tag
    QString head;     // its <thead> ... </thead>, or empty
    QStringList rows; // every other row of it, "<tr ...> ... </tr>"
    QString close;    // "</table>"
    QString after;    // the body after the table

    // The body with the rows [first, end) of the table.
    QString slice(int first, int end) const;
};
TableSlices SliceLongestTable(const QString& html);

// The template for a data set that has none of its own: a title, a table of
// every field under a repeating header row, and the row count.
QString BareReportTemplate(const QString& dataSetName, bool landscape = false);

// A template filled with data: the body once, the header and footer per page.
class ReportRenderer
{
public:
    ReportRenderer(const ReportTemplate& tmpl, const ReportData& data);
    ~ReportRenderer();
    ReportRenderer(const ReportRenderer&) = delete;
    ReportRenderer& operator=(const ReportRenderer&) = delete;

    // False when a part of the template is not valid mustache (error() says why).
    bool ok() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }

    QString body() const { return m_bodyHtml; }
    QString header(int page, int pages) const;
    QString footer(int page, int pages) const;
    bool hasHeader() const { return !m_tmpl.headerPart().trimmed().isEmpty(); }
    bool hasFooter() const { return !m_tmpl.footerPart().trimmed().isEmpty(); }
    bool landscape() const { return m_tmpl.landscape(); }

private:
    QString renderPart(const QString& part, int page, int pages) const;

    ReportTemplate m_tmpl;
    struct Pages;
    std::unique_ptr<Pages> m_pages; // what the header and footer may show
    QString m_bodyHtml;
    mutable QString m_error;
};

} // namespace zz
