/*
 * Turns what is typed in the person and service pickers into SQL with bound values, and resolves a
 * picked person into the two person codes of a claim row. Both searches normalise the typed text
 * first and return an empty Statement when it is too short or blank to search, so callers test
 * isEmpty() before running it. choosePerson reads its record by the column names of the person
 * search and, for a dependant, looks up the head by national id.
 */
#include "ClaimPickers.h"

#include <PersianInput.h>
#include <PersonLookups.h>
#include <PersonSearchSql.h>

namespace zz::ClaimPickers {

namespace {

// Ends in WHERE, so a condition must follow. The names come from subqueries, so a person with an
// unknown relation, workplace or company still appears, with a null name.
const QString kPersonColumns = QStringLiteral(
    "SELECT p.code_person, p.name_person, p.national_id, p.up_national_id, p.code_relation, "
    "(SELECT name_relation FROM person_relation r WHERE r.code_relation = p.code_relation) AS name_relation, "
    "p.up_code_person, p.code_location, p.mobil, p.code_company, p.active, p.code_work_status, "
    "(SELECT name_location FROM service_location l WHERE l.code_location = p.code_location) AS "
    "name_location, "
    "(SELECT name_company FROM person_company c WHERE c.code_copany = p.code_company) AS name_company "
    "FROM person p WHERE ");

QString normalised(const QString& text)
{
    return PersianInput::searchText(text);
}

void appendPage(Statement& s, int limit, int offset)
{
    // A limit of 0 or less adds nothing and returns all matches; a negative offset counts as 0.
    if (limit > 0) {
        s.sql += QStringLiteral(" LIMIT ? OFFSET ?");
        s.params << limit << std::max(offset, 0);
    }
}

} // namespace

Statement personSearch(const QString& typed, bool activeOnly, int limit, int offset)
{
    const QString text = normalised(typed.trimmed());
    Statement s;
    if (!text.contains(QLatin1Char(' '))) {
        if (text.size() < 10)
            return s;
        const QString pattern = PersonSearchSql::containsPattern(text);
        // The parenthesis opened here and closed before ORDER BY keeps the OR terms together;
        // without it AND would bind first and inactive persons would match by national id.
        s.sql = kPersonColumns + (activeOnly ? QStringLiteral("p.active <> 0 AND (") : QStringLiteral("("));
        s.sql += QStringLiteral("zz_search_key(p.name_person) ILIKE ? OR p.national_id ILIKE ? OR "
                                "p.up_national_id ILIKE ?");
        s.params << PersonSearchSql::namePattern(text) << pattern << pattern;
        // The code term is added only for text that reads as a code, and its value goes last
        // because its placeholder does.
        if (const auto code = PersonSearchSql::codeOf(text)) {
            s.sql += QStringLiteral(" OR p.code_person = ?");
            s.params << *code;
        }
        s.sql += QStringLiteral(") ORDER BY p.code_relation, p.code_person");
        appendPage(s, limit, offset);
        return s;
    }
    const auto words = PersonSearchSql::splitTwoWords(text);
    if (!words || words->first.isEmpty() || words->second.isEmpty())
        return s;
    // Names by their key form (half-spaces and blanks ignored), served by
    // the trigram index person_name_key_trgm.
    s.sql = kPersonColumns + QStringLiteral("zz_search_key(p.name_person) ILIKE ? AND "
                                            "zz_search_key(p.name_person) ILIKE ? "
                                            "ORDER BY p.name_person, p.code_person");
    s.params << PersonSearchSql::namePattern(words->first) << PersonSearchSql::namePattern(words->second);
    appendPage(s, limit, offset);
    return s;
}

Statement serviceSearch(const QString& typed, int sectionType, bool retireesOnly)
{
    const QString text = normalised(typed.trimmed());
    Statement s;
    if (text.isEmpty())
        return s;
    QString prefix = PersonSearchSql::containsPattern(text);
    prefix.remove(0, 1); // "text%": cns starts with the text
    // The brackets make the section and retiree filters below apply to both alternatives.
    s.sql = QStringLiteral("SELECT code_service, name_service, cns FROM sup_ins_service "
                           "WHERE (name_service ILIKE ? OR cns LIKE ?)");
    s.params << PersonSearchSql::containsPattern(text) << prefix;
    if (sectionType > 0) {
        s.sql += QStringLiteral(" AND c1 = ?");
        s.params << sectionType;
    }
    if (retireesOnly)
        s.sql += QStringLiteral(" AND Bazneshateh = 1");
    s.sql += QStringLiteral(" ORDER BY name_service, code_service");
    return s;
}

PersonChoice choosePerson(const QSqlRecord& person, std::optional<int> documentType)
{
    PersonChoice choice;
    const int code = person.value(QStringLiteral("code_person")).toInt();
    if (code == 0)
        return choice;
    // Checked before the head is looked up, so this outcome leaves both codes 0; with no document
    // type the check is skipped.
    if (person.value(QStringLiteral("code_work_status")).toInt() == kRetired && documentType &&
        (*documentType == 2 || *documentType == 4)) {
        choice.outcome = PersonChoice::Outcome::Retired;
        return choice;
    }
    const QString nationalId = person.value(QStringLiteral("national_id")).toString().trimmed();
    const QString upNationalId = person.value(QStringLiteral("up_national_id")).toString().trimmed();
    const int relation = person.value(QStringLiteral("code_relation")).toInt();
    // Person 51 with relation 3 and a head's national id that belongs to person 40 gives
    // codePerson 40 and subCodePerson 51. With relation 0, or with equal ids, 51 is his own head
    // and subCodePerson is 0.
    if (nationalId != upNationalId && relation != 0) {
        const int head = upNationalId.isEmpty() ? 0 : int(FindPersonCodeByNationalId(upNationalId));
        // A lookup that returns the person himself also counts as no head, so nobody becomes his
        // own dependant.
        if (head == 0 || head == code) {
            choice.outcome = PersonChoice::Outcome::HeadNotFound;
            return choice;
        }
        choice.codePerson = head;
        choice.subCodePerson = code;
        choice.dependant = true;
    } else {
        choice.codePerson = code;
        choice.subCodePerson = 0;
    }
    choice.outcome = PersonChoice::Outcome::Taken;
    return choice;
}

std::optional<int> parsePercent(const QString& text)
{
    const QString t = normalised(text.trimmed());
    bool ok = false;
    const int p = t.toInt(&ok);
    // Blank text fails in toInt and so gives nullopt, not 0 percent; 0 and 100 are both accepted.
    if (!ok || p < 0 || p > 100)
        return std::nullopt;
    return p;
}

} // namespace zz::ClaimPickers
