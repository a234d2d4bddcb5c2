/*
 * Seeds a test database with one report group, three report definitions and four persons for them
 * to find. createDefinitions does the work through three small insert helpers, and plain ids tie
 * the rows together: a detail row names its report and, if it is a condition, the parameter that
 * holds its kind and operator. The inserts use fixed ids, so it is meant to run once, on a freshly
 * created database. Tests assert on these exact persons, captions and orders, so a changed row
 * here changes expected results there.
 */
#pragma once

#include "Rows.h"

#include <Database.h>

#include <QString>
#include <QVariantList>

// Report definitions and persons that the report tests share.
namespace zz::test::reports {

inline constexpr int kGroup = 90;
// Ids ascend and the titles start with successive letters of the alphabet. Tests pick reports by
// list row, with kPersonsReport at row 0 and kStatementReport at row 2, so a new definition must
// not sort in between.
inline constexpr int kPersonsReport = 9001;   // type 1 with SELF_WHERE
inline constexpr int kPlainReport = 9002;     // type 1 without sort keys
inline constexpr int kStatementReport = 9003; // type 2

// Condition rows of kPersonsReport by kind.
inline constexpr int kNameStarts = 31;     // kind 7, p.lname ^@
inline constexpr int kRegisteredFrom = 32; // kind 3, p.sdate >=
inline constexpr int kWorkplaces = 33;     // kind 5, p.code_location IN
inline constexpr int kActive = 34;         // kind 6, p.active =
inline constexpr int kCode = 35;           // kind 1, p.code_person =
inline constexpr int kRelation = 36;       // kind 2, p.code_relation =
inline constexpr int kTime = 37;           // kind 4

// Dates are zero-padded year/month/day text, so comparing them as text gives date order.
inline void person(int code, const QString& name, const QString& lname, int location, const QString& sdate,
                   int active = 1, int relation = 0)
{
    test::person(code)
        .name(name)
        .with("lname", lname)
        .location(location)
        .with("sdate", sdate)
        .with("active", active)
        .relation(relation)
        .store();
}

// The type decides what a row is: 1 a result column, 4 a condition, 5 a sort key. Only conditions
// carry a parameter id in prm; the others pass 0.
inline void detail(int rpt, int id, int type, const QString& title, const QString& caption, int index, int ad,
                   int prm)
{
    Db::exec(QStringLiteral("INSERT INTO tbl_RPT_Detail (RPT_ID, DTL_ID, DTL_TYPE, DTL_TITLE, DTL_FTITLE, "
                            "INDEX_ID, AD_ID, Prm_ID) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
             {rpt, id, type, title, caption, index, ad, prm});
}

// An empty property is stored as NULL, not as an empty string.
inline void parameter(int id, const QString& title, int kind, const QString& op, const QString& property = {})
{
    Db::exec(QStringLiteral("INSERT INTO TBL_RPT_PARAMETERS (PRM_ID, PRM_TITLE, PRM_TYPE, OPR_Action, "
                            "PRM_PROPERTY) VALUES (?, ?, ?, ?, ?)"),
             {id, title, kind, op, property.isEmpty() ? QVariant() : QVariant(property)});
}

inline void createDefinitions()
{
    test::location(1, QStringLiteral("مرکز")).store();
    test::location(2, QStringLiteral("شعبه شرق")).store();
    test::location(119, QStringLiteral("بازنشسته")).store();
    // Codes 101 and 103 share workplace 1, 102 and 104 workplace 2, and only 104 is inactive.
    // Nobody here is at 119, the workplace that the SELF_WHERE of kPersonsReport excludes.
    person(101, QStringLiteral("زهرا کاظمی"), QStringLiteral("کاظمی"), 1, QStringLiteral("1402/01/10"));
    person(102, QStringLiteral("پرویز احمدی"), QStringLiteral("احمدی"), 2, QStringLiteral("1402/03/05"));
    person(103, QStringLiteral("Sean O'Brien"), QStringLiteral("O'Brien"), 1, QStringLiteral("1402/06/01"));
    person(104, QStringLiteral("مریم رضایی"), QStringLiteral("رضایی"), 2, QStringLiteral("1401/12/29"), 0);

    Db::exec(QStringLiteral("INSERT INTO tbl_Top_RPT (ID, Name) VALUES (?, ?)"),
             {kGroup, QStringLiteral("آزمون")});
    // One INSERT writes three rows with 6, 4 and 4 placeholders, so the 14 bound values must keep
    // this order.
    Db::exec(QStringLiteral("INSERT INTO tbl_RPTS (RPT_ID, TOP_RPT_ID, RPT_TITLE, SOURCE_TYPE, LAST_SQL, "
                            "LAST_SQL2, SELF_WHERE, GROUP_TITLE, HAVEING_Titlle) VALUES "
                            "(?, ?, ?, 1, ?, ?, ?, NULL, NULL), (?, ?, ?, 1, ?, NULL, NULL, NULL, NULL), "
                            "(?, ?, ?, 2, ?, NULL, NULL, NULL, NULL)"),
             {kPersonsReport, kGroup, QStringLiteral("الف اعضا"),
              QStringLiteral(
                  "FROM person p LEFT OUTER JOIN service_location l ON p.code_location = l.code_location"),
              QStringLiteral("/*2*/"), QStringLiteral("p.code_location <> 119"), kPlainReport, kGroup,
              QStringLiteral("ب ساده"), QStringLiteral("FROM person p"), kStatementReport, kGroup,
              QStringLiteral("پ دستوری"),
              QStringLiteral(
                  "SELECT code_person, name_person FROM person WHERE code_person = ANY (string_to_array("
                  "{values}, ',')::int[]) ORDER BY code_person")});

    detail(kPersonsReport, 1, 1, QStringLiteral("p.code_person"), QStringLiteral("کد"), 1, 0, 0);
    detail(kPersonsReport, 2, 1, QStringLiteral("p.name_person"), QStringLiteral("نام"), 2, 0, 0);
    detail(kPersonsReport, 3, 1, QStringLiteral("l.name_location"), QStringLiteral("محل خدمت"), 3, 0, 0);
    // The two sort keys are inserted against their AD_ID order: the location has 2, the code 1.
    // The window is expected to list the code first, so this pair tells AD_ID order from DTL_ID
    // order.
    detail(kPersonsReport, 20, 5, QStringLiteral("l.name_location"), QStringLiteral("محل"), 0, 2, 0);
    detail(kPersonsReport, 21, 5, QStringLiteral("p.code_person"), QStringLiteral("کد"), 0, 1, 0);

    // The operators keep their surrounding blanks because they end up between expression and
    // value, as in p.code_person = '102'.
    parameter(901, QStringLiteral("نام خانوادگی"), 7, QStringLiteral(" ^@ "));
    parameter(902, QStringLiteral("از تاریخ"), 3, QStringLiteral(" >= "));
    parameter(
        903, QStringLiteral("محل خدمت"), 5, QStringLiteral(" IN "),
        QStringLiteral("[SQL=select name_location as name, code_location as id from service_location]"));
    parameter(904, QStringLiteral("فعال"), 6, QStringLiteral(" = "));
    parameter(905, QStringLiteral("کد عضو"), 1, QStringLiteral(" = "));
    parameter(906, QStringLiteral("نسبت"), 2, QStringLiteral(" = "),
              QStringLiteral("[SQL=select name_relation as name, code_relation as id from person_relation]"));
    parameter(907, QStringLiteral("ساعت"), 4, QStringLiteral(" >= "));
    detail(kPersonsReport, kNameStarts, 4, QStringLiteral("p.lname"), {}, 11, 0, 901);
    detail(kPersonsReport, kRegisteredFrom, 4, QStringLiteral("p.sdate"), {}, 12, 0, 902);
    detail(kPersonsReport, kWorkplaces, 4, QStringLiteral("p.code_location"), {}, 13, 0, 903);
    detail(kPersonsReport, kActive, 4, QStringLiteral("p.active"), {}, 14, 0, 904);
    detail(kPersonsReport, kCode, 4, QStringLiteral("p.code_person"), {}, 15, 0, 905);
    detail(kPersonsReport, kRelation, 4, QStringLiteral("p.code_relation"), {}, 16, 0, 906);
    // HH24:MI is zero-padded, so times compare correctly as text: 09:30 sorts before 10:05.
    detail(kPersonsReport, kTime, 4, QStringLiteral("to_char(p.ins_time, 'HH24:MI')"), {}, 17, 0, 907);

    detail(kPlainReport, 1, 1, QStringLiteral("p.name_person"), QStringLiteral("نام"), 1, 0, 0);

    detail(kStatementReport, 1, 1, QStringLiteral("code_person"), QStringLiteral("کد"), 1, 0, 0);
    // The statement brings its own comparison, so the operator is empty and the detail row below
    // has no expression. A list such as 101,103 is split by string_to_array and cast to the array
    // {101,103}.
    parameter(908, QStringLiteral("کدها"), 5, QStringLiteral(""),
              QStringLiteral("[SQL=select name_person as name, code_person as id from person]"));
    detail(kStatementReport, 30, 4, QString(), {}, 1, 0, 908);
}

} // namespace zz::test::reports
