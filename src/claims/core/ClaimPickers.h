#pragma once

#include <QSqlRecord>
#include <QString>
#include <QVariantList>

#include <optional>

namespace zz {

// The person and service pickers of the claims window, as parameterised
// statements: typed text is always a bound value, searched as text.
namespace ClaimPickers {

struct Statement
{
    QString sql;
    QVariantList params;
    bool isEmpty() const { return sql.isEmpty(); }
};

inline constexpr int kPersonPageSize = 200;
inline constexpr int kRetired = -1; // Code_Work_Status of a retired person

// The person search of the entry panel (activeOnly) or of the search panel.
// - no blank and at least 10 characters: active persons (all persons in the
//   search panel) whose name, national id or head's national id holds the
//   text, or whose code it is, ordered by relation (heads first);
// - a blank after the first character, more than 2 characters, two non-empty
//   words: persons whose name holds both words, active or not, by name;
// - otherwise no search (an empty statement): the list is hidden.
// With limit > 0 the first `limit` rows after `offset` only.
Statement personSearch(const QString& typed, bool activeOnly, int limit = kPersonPageSize, int offset = 0);

// The service search: services whose name holds the text or whose cns starts
// with it, of the section type when it is above 0, only the services allowed
// for retired persons when asked; by name.
Statement serviceSearch(const QString& typed, int sectionType, bool retireesOnly);

// What a person choice writes into a claim row.
struct PersonChoice
{
    enum class Outcome
    {
        Taken,
        Nothing,      // no person (code 0)
        Retired,      // a retired person in a document of type 2 or 4
        HeadNotFound, // a dependant whose head is not in the register
    };
    Outcome outcome = Outcome::Nothing;
    int codePerson = 0;    // the head of household
    int subCodePerson = 0; // the dependant, 0 for the head himself
    bool dependant = false;
};

// Resolves the chosen person (a record of the person search) for a document
// of this type: a dependant (own national id differs from the head's and
// relation not 0) gives the head's code and his own as sub_code_person; a
// head gives his code and sub_code_person 0.
PersonChoice choosePerson(const QSqlRecord& person, std::optional<int> documentType);

// The deduction rule of the damage field: (100 − percent) × damage / 100,
// rounded half to even at the fourth decimal. Percent must be a whole number
// from 0 to 100 (ASCII or Persian digits).
std::optional<int> parsePercent(const QString& text);

} // namespace ClaimPickers

} // namespace zz
