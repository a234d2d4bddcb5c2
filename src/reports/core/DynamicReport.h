#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace zz {

// A report definition of the report builder, as the definition tables hold it.
// The SQL pieces of a definition are written by the administrator and run as
// they stand; every value a user types or picks is bound as a parameter.
struct ReportHead
{
    int id = 0;
    int sourceType = 0; // 1 assembled select, 2 statement followed by values
    QString title;
    QString lastSql;
    QString lastSql2;
    QString selfWhere;
    QString groupTitle;
    QString having;
    QString whereRptId; // read, not used
};

struct ReportField
{
    QString expression; // DTL_TITLE
    QString caption;    // DTL_FTITLE
};

// One condition a report offers (a definition row of type 4 with its kind).
struct ConditionDef
{
    int detailId = 0;
    QString expression; // DTL_TITLE, the left side
    QString title;      // PRM_TITLE
    int kind = 0;       // PRM_TYPE, 1 to 7
    QString op;         // OPR_Action, blanks included
    QString lookup;     // PRM_PROPERTY without "[SQL=" and "]"
};

struct ReportDefinition
{
    ReportHead head;
    QList<ReportField> columns;     // by INDEX_ID
    QList<ReportField> sortKeys;    // by AD_ID
    QList<ConditionDef> conditions; // by INDEX_ID

    // Reads report rptId (an empty definition with id 0 when there is none).
    static ReportDefinition load(int rptId);
};

// The lookup statement of a list or lookup condition: PRM_PROPERTY with every
// "[SQL=" and "]" removed.
QString LookupStatementOf(const QString& property);

// What the user gave for a condition.
struct ConditionValue
{
    QString text;         // kinds 1, 7: typed text; kind 2: picked name; 3: date box; 4: time box
    QString id;           // kind 2: picked ID
    QStringList ids;      // kind 5: picked IDs ("ALL" for every item)
    QStringList names;    // kind 5: picked names
    bool all = false;     // kind 5: "همه" ticked
    bool checked = false; // kind 6
};

// A chosen condition: an SQL piece with its bound values, and its title line.
struct ConditionPiece
{
    QString sql;
    QVariantList values;
    QString titleLine;
};

struct ConditionResult
{
    bool ok = false;
    QString message; // why the value was refused
    ConditionPiece piece;
};

inline const QString kEnterValue = QStringLiteral("مفدار وارد نمایید");
inline const QString kPickFromList = QStringLiteral("از لیست مقداری انتخاب نگردیده است");
inline const QString kChooseColumns =
    QStringLiteral("لطفا جهت تولید گزارش درخواستی ستونهای مورد نظر را انتخاب نمایید");

// A date box with the mask "1499/99/99" holds more than its fixed "14".
bool DateBoxFilled(const QString& boxText);
// A time box with the mask "99:99" holds at least one digit.
bool TimeBoxFilled(const QString& boxText);

ConditionResult MakeCondition(int sourceType, const ConditionDef& def, const ConditionValue& value);

// A statement with its bound values ('?' placeholders, in order).
struct ReportStatement
{
    QString sql;
    QVariantList values;
    // The statement with its values written in, quoted, for showing to a user.
    QString display() const;
};

// The statement of a report: the expressions of the ticked columns, all sort
// keys in their present order, the chosen conditions. Type 1: the assembled
// select; type 2: LAST_SQL followed by the values (or with "{values}" in
// LAST_SQL replaced by them). Any other type gives an empty statement.
ReportStatement BuildReportStatement(const ReportHead& head, const QStringList& columns,
                                     const QStringList& sortKeys, const QList<ConditionPiece>& conditions);

// The text of the title lines and memo as the report's "Mem_Title" gets it.
QString ReportTitleText(const QStringList& titleLines, const QString& memo);

} // namespace zz
