/*
 * Turns a stored report definition and the user's choices into one SQL statement.
 * ReportDefinition::load reads the definition, MakeCondition checks a user's value and makes an
 * SQL piece of it, and BuildReportStatement joins the pieces with the definition's own SQL. User
 * values travel beside the text, one for each '?' that a piece adds, so pieces and values must
 * keep the same order up to execution. ReportStatement::display writes the values into the text
 * for reading.
 */
#include "DynamicReport.h"

#include <PersianInput.h>

#include <Database.h>

namespace zz {

namespace {

QString textOf(const QSqlQuery& q, const char* column)
{
    const QVariant v = q.value(QLatin1String(column));
    return v.isNull() ? QString() : v.toString();
}

// A column name cannot be bound as a parameter, so order is spliced into the text; the callers
// here pass literals. DTL_ID as the second key keeps rows with equal order numbers in a fixed
// sequence.
QList<ReportField> readFields(int rptId, int type, const char* order)
{
    QList<ReportField> fields;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT rd.dtl_title, rd.dtl_ftitle FROM tbl_RPT_Detail AS rd "
                                          "WHERE rd.DTL_TYPE = ? AND rd.RPT_ID = ? ORDER BY rd.") +
                               QLatin1String(order) + QStringLiteral(", rd.DTL_ID"),
                           {type, rptId});
    while (q.next())
        fields << ReportField{textOf(q, "dtl_title"), textOf(q, "dtl_ftitle")};
    return fields;
}

} // namespace

ReportDefinition ReportDefinition::load(int rptId)
{
    ReportDefinition d;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM tbl_RPTS WHERE RPT_ID = ?"), {rptId});
    // The id is set after this test, so a caller recognises an unknown report by head.id being 0.
    if (!q.next())
        return d;
    ReportHead& h = d.head;
    h.id = rptId;
    h.sourceType = q.value(QStringLiteral("source_type")).toInt();
    h.title = textOf(q, "rpt_title");
    h.lastSql = textOf(q, "last_sql");
    h.lastSql2 = textOf(q, "last_sql2");
    h.selfWhere = textOf(q, "self_where");
    h.groupTitle = textOf(q, "group_title");
    h.having = textOf(q, "haveing_titlle");
    h.whereRptId = textOf(q, "where_rpt_id");

    // In tbl_RPT_Detail, DTL_TYPE 1 marks columns, 5 sort keys and 4 conditions.
    d.columns = readFields(rptId, 1, "INDEX_ID");
    d.sortKeys = readFields(rptId, 5, "AD_ID");

    // The outer join keeps a condition whose parameter row does not exist. Its kind is then 0, for
    // which MakeCondition returns ok with an empty piece.
    QSqlQuery c = Db::exec(
        QStringLiteral("SELECT rd.RPT_ID, rd.DTL_ID, rd.DTL_TITLE, rd.Prm_ID, p.PRM_TITLE, p.PRM_TYPE, "
                       "p.OPR_Action, p.PRM_PROPERTY FROM tbl_RPT_Detail AS rd LEFT OUTER JOIN "
                       "TBL_RPT_PARAMETERS AS p ON rd.Prm_ID = p.PRM_ID WHERE rd.DTL_TYPE = 4 AND "
                       "rd.RPT_ID = ? ORDER BY rd.INDEX_ID, rd.DTL_ID"),
        {rptId});
    while (c.next()) {
        ConditionDef def;
        def.detailId = c.value(QStringLiteral("dtl_id")).toInt();
        def.expression = textOf(c, "dtl_title");
        def.title = textOf(c, "prm_title");
        def.kind = c.value(QStringLiteral("prm_type")).toInt();
        def.op = textOf(c, "opr_action");
        def.lookup = LookupStatementOf(textOf(c, "prm_property"));
        d.conditions << def;
    }
    return d;
}

// For example, "[SQL=select id from t]" becomes "select id from t".
QString LookupStatementOf(const QString& property)
{
    QString s = property;
    s.remove(QStringLiteral("[SQL="));
    s.remove(QLatin1Char(']'));
    return s;
}

// Counts digits because the mask's separators and blanks are part of the text: an untouched "14  /
// /  " has two digits and counts as empty, while a third digit makes it filled.
bool DateBoxFilled(const QString& boxText)
{
    int digits = 0;
    for (const QChar c : boxText)
        if (c.isDigit())
            ++digits;
    return digits > 2;
}

bool TimeBoxFilled(const QString& boxText)
{
    for (const QChar c : boxText)
        if (c.isDigit())
            return true;
    return false;
}

// Works in two steps: the value is checked by kind, then the piece is built by source type and
// kind. A refused value returns early with ok false, a message and an empty piece. Kind 6 has no
// check, since an unticked box is a valid answer too.
ConditionResult MakeCondition(int sourceType, const ConditionDef& def, const ConditionValue& value)
{
    ConditionResult r;
    const QString& e = def.expression;
    const QString& o = def.op;
    const QString& c = def.title;
    // Typed values in the stored form: ASCII digits, Persian ی and ک.
    const QString text = PersianInput::searchText(value.text);

    // Required values first: the panel stays open with the message.
    switch (def.kind) {
    case 1:
    case 2:
    case 7:
        if (text.isEmpty()) {
            r.message = kEnterValue;
            return r;
        }
        break;
    case 3:
        if (!DateBoxFilled(text)) {
            r.message = kEnterValue;
            return r;
        }
        break;
    case 4:
        if (!TimeBoxFilled(text)) {
            r.message = kEnterValue;
            return r;
        }
        break;
    case 5:
        // The list must hold at least one ID even when value.all is set.
        if (value.ids.isEmpty()) {
            r.message = kPickFromList;
            return r;
        }
        break;
    default:
        break;
    }
    r.ok = true;
    ConditionPiece& p = r.piece;
    const QString names = value.names.join(QLatin1Char('\n'));

    // Kind 7 is handled before the source type is looked at, so it gives the same comparison for
    // each. Expression "P.age", operator ">=" and text "18" give " and P.age>=?" with "18" bound.
    if (def.kind == 7) {
        p.sql = QStringLiteral(" and ") + e + o + QLatin1Char('?');
        p.values = {text};
        p.titleLine = c + QStringLiteral(": ") + text;
        return r;
    }
    if (sourceType == 1) {
        switch (def.kind) {
        case 1:
        case 3:
        case 4:
            p.sql = QStringLiteral(" and ") + e + o + QLatin1Char('?');
            p.values = {text};
            p.titleLine = (def.kind == 3 ? QStringLiteral(" ") : QString()) + c + QStringLiteral(": ") + text;
            break;
        case 2:
            p.sql = QStringLiteral(" and ") + e + o + QLatin1Char('?');
            // The picked ID is bound for the comparison, while the title line shows the picked
            // name.
            p.values = {value.id};
            p.titleLine = c + QStringLiteral(": ") + text;
            break;
        case 5:
            // Ticking everything adds no SQL, so the report is not restricted, but the title line
            // still lists the names. Otherwise each ID gets its own mark: IDs 3 and 7 with the
            // operator "in" give " in(?,?)" after the expression.
            if (!value.all) {
                QStringList marks;
                for (const QString& id : value.ids) {
                    marks << QStringLiteral("?");
                    p.values << id;
                }
                p.sql = QStringLiteral(" and ") + e + QLatin1Char(' ') + o + QLatin1Char('(') +
                        marks.join(QLatin1Char(',')) + QLatin1Char(')');
            }
            p.titleLine = c + QStringLiteral(" :") + names;
            break;
        case 6:
            p.sql = QStringLiteral(" and ") + e + o + QLatin1Char('?');
            p.values = {value.checked ? 1 : 0};
            break;
        default:
            break;
        }
        return r;
    }
    // Here a piece is an entry of a value list, not a comparison, so it starts with a comma;
    // BuildReportStatement drops the first one.
    if (sourceType == 2) {
        switch (def.kind) {
        case 1:
        case 2:
        case 3:
        case 4:
            p.sql = QStringLiteral(",?");
            p.values = {text};
            p.titleLine = QStringLiteral(" ") + c + QStringLiteral(": ") + text;
            break;
        case 5:
            p.sql = QStringLiteral(",?");
            // The whole list travels as one parameter: IDs 3 and 7 are bound as the single text
            // "3,7".
            p.values = {value.ids.join(QLatin1Char(','))};
            p.titleLine = c + QStringLiteral(" :") + names;
            break;
        // An unticked box leaves the piece empty and so adds no entry to the value list.
        case 6:
            // The definition's own statement, no user value.
            if (value.checked)
                p.sql = QStringLiteral(",") + e + o + def.lookup;
            break;
        default:
            break;
        }
    }
    return r;
}

// Copies the SQL and puts the next value in place of each '?' outside quotes. "a = ? and b = '?'"
// with the integer 5 shows as "a = 5 and b = '?'". Marks beyond the last value stay as they are.
QString ReportStatement::display() const
{
    QString out;
    int next = 0;
    bool quoted = false;
    for (const QChar ch : sql) {
        // A doubled quote inside a literal flips the flag twice, so the literal is still seen as
        // open after it.
        if (ch == QLatin1Char('\''))
            quoted = !quoted;
        if (ch == QLatin1Char('?') && !quoted && next < values.size()) {
            const QVariant& v = values.at(next++);
            if (v.typeId() == QMetaType::Int || v.typeId() == QMetaType::LongLong)
                out += v.toString();
            else
                out += QLatin1Char('\'') + v.toString().replace(QLatin1Char('\''), QStringLiteral("''")) +
                       QLatin1Char('\'');
            continue;
        }
        out += ch;
    }
    return out;
}

ReportStatement BuildReportStatement(const ReportHead& head, const QStringList& columns,
                                     const QStringList& sortKeys, const QList<ConditionPiece>& conditions)
{
    ReportStatement st;
    if (head.sourceType == 1) {
        QStringList pieces;
        // Text and values are collected in the same pass, which keeps the nth mark matched to the
        // nth value.
        for (const ConditionPiece& p : conditions) {
            pieces << p.sql;
            st.values << p.values;
        }
        // "1=1" gives the where clause a first term, so every condition piece can begin with " and
        // ", and the clause stays valid when none is chosen. self_where is stored without that
        // word, so it is added here.
        st.sql = QStringLiteral("Select ") + columns.join(QStringLiteral(",\n")) + QStringLiteral("  ") +
                 head.lastSql + QLatin1Char(' ') + head.lastSql2 + QStringLiteral(" where  1=1 ") +
                 (head.selfWhere.isEmpty() ? QString() : QStringLiteral(" and ") + head.selfWhere) +
                 QStringLiteral("  ") + pieces.join(QLatin1Char('\n')) + QLatin1Char(' ') + head.groupTitle +
                 QStringLiteral("  ") + head.having;
        if (!sortKeys.isEmpty())
            st.sql += QStringLiteral(" Order  by    ") + sortKeys.join(QStringLiteral(",\n"));
        return st;
    }
    if (head.sourceType == 2) {
        QString valueText;
        for (const ConditionPiece& p : conditions) {
            valueText += p.sql;
            st.values << p.values;
        }
        // Two pieces ",?" join to ",?,?" and become "?,?", ready to stand after lastSql or in
        // place of {values}.
        valueText = valueText.trimmed();
        if (valueText.startsWith(QLatin1Char(',')))
            valueText.remove(0, 1);
        if (head.lastSql.contains(QLatin1String("{values}")))
            st.sql = QString(head.lastSql).replace(QLatin1String("{values}"), valueText);
        else
            st.sql = head.lastSql + valueText;
    }
    return st;
}

// Every line gets a separator in front, and trimming takes away blanks but not the comma: lines A
// and B with memo m give ",  A  ,  B  , m".
QString ReportTitleText(const QStringList& titleLines, const QString& memo)
{
    QString title;
    for (const QString& line : titleLines)
        title += QStringLiteral("  ,  ") + line;
    if (!memo.isEmpty())
        title += QStringLiteral("  , ") + memo;
    return title.trimmed();
}

} // namespace zz
