/*
 * Turns what is typed in the claims search panel into SQL, and runs the panel's list lookups and
 * totals. Conditions are text pieces starting with " AND", so they can follow any statement that
 * already has a WHERE and uses the alias s (or h for headers). Typed values travel separately in
 * params, in the order of their '?' marks. Rows and totals are built from the same condition,
 * which keeps them in step. Callers must test ok() first: a refused condition has empty sql, and
 * rowStatement() or sums() would then cover every row.
 */
#include "ClaimSearch.h"

#include "ClaimTexts.h"

#include <Database.h>
#include <PersianInput.h>
#include <WholeNumber.h>

#include <QRegularExpression>
#include <QSqlQuery>
#include <QStringList>

#include <limits>

namespace zz {

namespace {

// The rows with what the grid shows beside each (as the document's rows are shown).
const QString kRows = QStringLiteral(
    "SELECT NULL::integer AS radif, s.*, "
    "CASE WHEN COALESCE(s.sub_code_person, 0) = 0 THEN pm.name_person ELSE pd.name_person END AS "
    "name_or_sub_name, "
    "CASE WHEN COALESCE(s.sub_code_person, 0) = 0 THEN pm.national_id ELSE pd.national_id END AS nano, "
    "CASE WHEN COALESCE(s.sub_code_person, 0) <> 0 THEN pm.national_id END AS up_nano, "
    "pm.name_person, pd.name_person AS sub_name_person, c.name_center, sv.name_service, st.name_type "
    "FROM sup_ins_itm s "
    "LEFT JOIN person pm ON pm.code_person = s.code_person "
    "LEFT JOIN person pd ON pd.code_person = NULLIF(s.sub_code_person, 0) "
    "LEFT JOIN sup_ins_center c ON c.code_center = s.code_center "
    "LEFT JOIN sup_ins_service sv ON sv.code_service = s.code_service "
    "LEFT JOIN sup_ins_service_type st ON st.code_type = s.code_type "
    "WHERE 1 > 0");

// Dates are not checked here; the result is bound and compared as text.
QString dateText(const QString& typed)
{
    return PersianInput::digits(typed.trimmed());
}

// The limits are those of a 32-bit int, so 3000000000 gives no value and is handled like letters.
std::optional<qint64> wholeNumber(const QString& typed)
{
    return parseWholeNumber(typed, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

// A LIKE pattern of the rows containing the text (its wildcards taken as text).
QString containsPattern(QString text)
{
    // The backslash must be doubled first; done later, it would also double the ones added before
    // % and _. For example, 5%_a becomes %5\%\_a%, and an empty text becomes %%, which matches any
    // non-null name.
    text.replace(QLatin1Char('\\'), QStringLiteral("\\\\"))
        .replace(QLatin1Char('%'), QStringLiteral("\\%"))
        .replace(QLatin1Char('_'), QStringLiteral("\\_"));
    return QLatin1Char('%') + text + QLatin1Char('%');
}

} // namespace

namespace ClaimSearch {

QString countCaption(qint64 rows)
{
    return QStringLiteral(" تعداد موارد  : ") + QString::number(rows);
}

QList<QPair<int, QString>> choiceRows(ChoiceSource source, const QString& filter)
{
    const QString pattern = containsPattern(PersianInput::searchText(filter.trimmed()));
    const QString sql =
        source == ChoiceSource::Services
            ? QStringLiteral("SELECT code_service, name_service FROM sup_ins_service WHERE active = 1 "
                             "AND name_service ILIKE ? ORDER BY code_service")
            : QStringLiteral("SELECT code_center, name_center FROM sup_ins_center WHERE name_center ILIKE ? "
                             "ORDER BY code_center");
    QList<QPair<int, QString>> rows;
    // Both statements have exactly one '?', so one parameter list serves either source.
    QSqlQuery q = Db::exec(sql, {pattern});
    while (q.next())
        rows.append({q.value(0).toInt(), q.value(1).toString()});
    return rows;
}

void searchLocations(QSqlQueryModel& model, const QString& text)
{
    const QString typed = PersianInput::searchText(text.trimmed());
    const auto code = wholeNumber(typed);
    // Both '?' marks need a value. When the text is not a whole number a null is bound:
    // code_location = NULL is never true, so only the name decides.
    model.setQuery(Db::exec(
        QStringLiteral("SELECT code_location, name_location FROM service_location "
                       "WHERE name_location ILIKE ? OR code_location = ? "
                       "ORDER BY name_location"),
        {containsPattern(typed), code ? QVariant(qint64(*code)) : QVariant(QMetaType(QMetaType::LongLong))}));
    // QSqlQueryModel may load just a first batch; fetching to the end makes its row count the full
    // result.
    while (model.canFetchMore())
        model.fetchMore();
}

ClaimSearchCondition headerCondition(HeaderSearchKind kind, const QString& value, const QString& from,
                                     const QString& to)
{
    ClaimSearchCondition c;
    const auto n = wholeNumber(value);
    if (!n) {
        c.error = ClaimTexts::kNotANumber + value.trimmed();
        return c;
    }
    // Indexed by the enum's value, so the order must follow HeaderSearchKind: Type is 2 and picks
    // code_type.
    static const char* const columns[] = {"id_sup_ins_hdr", "num_sup_ins_hdr", "code_type", "ins_code_person",
                                          "code_group"};
    c.sql = QStringLiteral(" AND h.") + QLatin1String(columns[int(kind)]) + QStringLiteral(" = ?");
    c.params << *n;
    // Each date side is optional by itself, unlike the row dates, where a blank side is still
    // compared.
    if (!from.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND h.sdate >= ?");
        c.params << dateText(from);
    }
    if (!to.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND h.sdate <= ?");
        c.params << dateText(to);
    }
    return c;
}

ClaimSearchCondition BuildRowSearchCondition(const ClaimSearchInput& in)
{
    ClaimSearchCondition c;
    // Drops the pieces gathered so far, so an error never comes with half a condition.
    auto refuse = [&c](const QString& typed) {
        c.error = ClaimTexts::kNotANumber + typed.trimmed();
        c.sql.clear();
        c.params.clear();
        return c;
    };
    // 1. Row dates: a blank side is compared as an empty text.
    if (!in.dateFrom.trimmed().isEmpty() || !in.dateTo.trimmed().isEmpty()) {
        // With only a "to" date the lower test is sdate >= '', true for any non-null text, so that
        // side is in effect open.
        c.sql += QStringLiteral(" AND s.sdate >= ? AND s.sdate <= ?");
        c.params << dateText(in.dateFrom) << dateText(in.dateTo);
    }
    // 2. Registration dates, likewise.
    if (!in.regFrom.trimmed().isEmpty() || !in.regTo.trimmed().isEmpty()) {
        c.sql += QStringLiteral(" AND s.itm_regdate >= ? AND s.itm_regdate <= ?");
        c.params << dateText(in.regFrom) << dateText(in.regTo);
    }
    // 3. Document numbers: whole numbers only; a blank side is open.
    for (const auto& [typed, op] : {std::pair{in.numFrom, ">="}, std::pair{in.numTo, "<="}}) {
        if (typed.trimmed().isEmpty())
            continue;
        const auto n = wholeNumber(typed);
        if (!n)
            return refuse(typed);
        c.sql += QStringLiteral(" AND s.num_doc ") + QLatin1String(op) + QStringLiteral(" ?");
        c.params << *n;
    }
    // 4. Person: his own rows and his dependants' as main person, or his rows as dependant.
    if (!in.codePerson.trimmed().isEmpty()) {
        const auto code = wholeNumber(in.codePerson);
        if (!code)
            return refuse(in.codePerson);
        // The brackets matter: AND binds tighter than OR, so without them rows matching
        // sub_code_person would escape the earlier pieces.
        c.sql += QStringLiteral(" AND (s.code_person = ? OR s.sub_code_person = ?)");
        c.params << *code << *code;
    }
    // 5, 6. Centres and services chosen in their lists.
    if (!in.centerCodes.isEmpty()) {
        // The whole choice is one bound array, so the text stays the same for any number of codes.
        // An empty choice adds no piece, because ANY over an empty array would match nothing.
        c.sql += QStringLiteral(" AND s.code_center = ANY (?::integer[])");
        c.params << Db::intArray(in.centerCodes);
    }
    if (!in.serviceCodes.isEmpty()) {
        c.sql += QStringLiteral(" AND s.code_service = ANY (?::integer[])");
        c.params << Db::intArray(in.serviceCodes);
    }
    // 7. Document type: the documents its header search finds (none: no row).
    if (!in.codeType.trimmed().isEmpty()) {
        // The registration dates limit the document's own sdate here, while step 2 applies them to
        // the row's itm_regdate.
        const bool range = !in.regFrom.trimmed().isEmpty() || !in.regTo.trimmed().isEmpty();
        const ClaimSearchCondition h =
            headerCondition(HeaderSearchKind::Type, in.codeType, range ? in.regFrom : QString(),
                            range ? in.regTo : QString());
        if (!h.ok())
            return refuse(in.codeType);
        // "WHERE 1 = 1" lets h.sql start with its " AND". Its parameters are appended after all
        // others, because its '?' marks come last.
        c.sql += QStringLiteral(
                     " AND s.id_sup_ins_hdr IN (SELECT h.id_sup_ins_hdr FROM sup_ins_hdr h WHERE 1 = 1") +
                 h.sql + QLatin1Char(')');
        c.params += h.params;
    }
    return c;
}

PagedStatement rowStatement(const ClaimSearchCondition& condition)
{
    PagedStatement s;
    s.sql = kRows + condition.sql;
    s.params = condition.params;
    // Many rows can share an sdate; adding the row key gives a total order, so a page boundary
    // neither repeats nor skips rows.
    s.keyColumns = {QStringLiteral("sdate"), QStringLiteral("id_sup_ins_itm")};
    return s;
}

PagedStatement rowStatement(const ClaimSearchCondition& condition, const QString& orderColumn,
                            bool descending)
{
    PagedStatement s = rowStatement(condition);
    static const QRegularExpression plainName(QStringLiteral("^[a-z_][a-z0-9_]*$"));
    // A column name cannot be a bound value, so only plain lower-case names pass: "num_doc" does,
    // "s.num_doc" or "sdate desc" does not. radif is null in every row and cannot order anything.
    // The fallback ignores `descending` too.
    if (!plainName.match(orderColumn).hasMatch() || orderColumn == QLatin1String("radif"))
        return s;
    const QString code = QStringLiteral("id_sup_ins_itm");
    // The row key alone is already unique and needs no tie-breaker.
    s.keyColumns = orderColumn == code ? QStringList{code} : QStringList{orderColumn, code};
    s.descending = descending;
    return s;
}

QString sumsSql(const ClaimSearchCondition& condition)
{
    // The joins of kRows are left out: the condition refers to s alone, and left joins filter no
    // rows.
    return QStringLiteral("SELECT count(*), SUM(s.m_damage), SUM(s.m_price), SUM(s.m_repare) "
                          "FROM sup_ins_itm s WHERE 1 > 0") +
           condition.sql;
}

ClaimSearchSums sums(const ClaimSearchCondition& condition)
{
    ClaimSearchSums out;
    QSqlQuery q = Db::exec(sumsSql(condition), condition.params);
    // An aggregate without GROUP BY returns one row even when nothing matches: the count is 0 and
    // the three sums reach fromField() as null.
    if (q.next()) {
        out.rows = q.value(0).toLongLong();
        out.damage = Money::fromField(q.value(1));
        out.price = Money::fromField(q.value(2));
        out.repare = Money::fromField(q.value(3));
    }
    return out;
}

} // namespace ClaimSearch

} // namespace zz
