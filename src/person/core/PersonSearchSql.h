#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <QVariantList>

#include <optional>
#include <utility>

namespace zz {

// The free-text searches of the person list, as parameterised statements.
//
// The typed text is always a bound value: it is searched as text, so a quote,
// "%", "_" or "\" finds exactly that character and never changes or widens the
// search. The columns carry trigram (pg_trgm) GIN indexes, which serve
// "ILIKE '%text%'" for texts of three characters or more.
namespace PersonSearchSql {

struct Statement
{
    QString sql;
    QVariantList params;
    // The parameter that holds the statement's LIMIT (the last one); -1 when
    // the list is not cut.
    int limitParam = -1;

    // The same list as a condition on the columns of person (empty: every
    // person) with its values (params without the limit), and its order key
    // (keyset paging: name lists by name_person then code_person, the newest
    // lists by code_person descending). The person list reads it a page at a
    // time and runs the whole-list commands over it.
    QString condition;
    QStringList orderKey;
    bool descending = false;
    QVariantList conditionParams() const;

    // The condition as the alternatives it is the OR of, each with its values,
    // when each has indexes of its own (empty: the condition as one). Read
    // through the indexes one by one, a row one of them found is tested against
    // that one only: the number columns' candidates are not put through the
    // name's search key.
    struct Alternative
    {
        QString condition;
        QVariantList params;
    };
    QList<Alternative> alternatives;
};

// The columns of the all-field search, in the order they are tested.
inline constexpr const char* kSearchedColumns[] = {"fname", "lname",       "name_person",   "tel",   "fax",
                                                   "mobil", "national_id", "economical_id", "email", "web"};

// The pattern that finds the text anywhere in a column: "%" + the text with
// "\", "%" and "_" escaped by "\" (the default LIKE escape) + "%".
QString containsPattern(QStringView text);

// The searched form of a person's name (served by the trigram index
// person_name_key_trgm): compare it with namePattern(text), which finds the
// text whatever its Arabic letters, Persian digits, half-spaces and blanks.
inline const QString kNameKey = QStringLiteral("zz_search_key(name_person)");
QString namePattern(QStringView text);

// The person code a search text names: the text is a whole number (digits
// of any script, an optional sign, blanks around it ignored) within the range of a
// code; nullopt otherwise.
std::optional<int> codeOf(QStringView text);

// True when no character of text has two cases, nor is the lower case of
// another character (ASCII digits, signs and blanks, the Arabic script, the
// half-space): a pattern of such characters finds the same rows with LIKE as
// with ILIKE.
bool caseFree(QStringView text);

// SearchAllFields: persons with the text in any of the searched columns, or
// with the text as their code when it is a whole number; ordered by
// name_person (code_person among equal names). limit > 0 returns the first
// rows only (the first page).
Statement allFields(const QString& text, qint64 limit = 0);

// The two-word search: persons whose name_person holds both words.
Statement twoWords(const QString& first, const QString& second, qint64 limit = 0);

// The plain lists of the person window, each as persons' codes in list order.
Statement newest(qint64 limit);                       // every person, newest first
Statement byActiveState(bool active, qint64 limit);   // active or inactive persons, newest first
Statement byCode(int code);                           // the one person of that code
Statement byCompany(std::optional<int> company);      // a company's persons by name (none without a code)
Statement byLocation(std::optional<qint64> location); // a workplace's persons by name (none without a code)
Statement activePersons();                            // every active person, by code
Statement nobody();                                   // an empty list

// The words of the two-word search typed into the search box: with s the text
// trimmed, when s holds a blank and is longer than two characters, the part
// before the first blank and the rest, each trimmed; nullopt otherwise.
std::optional<std::pair<QString, QString>> splitTwoWords(QStringView typed);

// For comparisons only: the rest of the current transaction plans without
// index and bitmap scans, so the same statements read the whole table.
void planWithoutIndexes(QSqlDatabase db);

} // namespace PersonSearchSql

} // namespace zz
