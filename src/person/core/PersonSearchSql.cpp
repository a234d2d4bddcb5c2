/*
 * Builds the SELECT statements of the person searches and lists as text plus bound values; the
 * list functions run nothing themselves and hand their condition, values and sort key to finish().
 * It writes the SQL and also keeps the pieces, so that a paging reader can rebuild the list
 * without the LIMIT. Placeholders are positional, so values must be appended in the order their
 * "?" stand in the condition. Typed text passes through the pattern functions before it is bound.
 */
#include "PersonSearchSql.h"

#include <Database.h>
#include <PersianInput.h>
#include <WholeNumber.h>

#include <limits>

namespace zz::PersonSearchSql {

namespace {

// Equal names come in code order, so pages of a long list never overlap.

const QStringList kByName{QStringLiteral("name_person"), QStringLiteral("code_person")};
const QStringList kByCode{QStringLiteral("code_person")};

// The statement of a condition: its rows in key order, the first `limit` only
// when limit > 0.
Statement finish(const QString& condition, const QVariantList& params, const QStringList& key,
                 bool descending, qint64 limit,
                 const QString& select = QStringLiteral("SELECT * FROM person"))
{
    Statement statement;
    statement.condition = condition;
    statement.orderKey = key;
    statement.descending = descending;
    statement.params = params;
    statement.sql = select;
    if (!condition.isEmpty())
        statement.sql += QStringLiteral(" WHERE ") + condition;
    // The separator carries DESC for each key column but the last, which gets its own. Two
    // descending keys give "a DESC, b DESC"; with a single DESC at the end, the first column would
    // sort ascending.
    statement.sql += QStringLiteral(" ORDER BY ") +
                     key.join(descending ? QStringLiteral(" DESC, ") : QStringLiteral(", ")) +
                     (descending ? QStringLiteral(" DESC") : QString());
    if (limit > 0) {
        statement.sql += QStringLiteral(" LIMIT ?");
        // The index is taken before the limit is appended: with two condition values it is 2,
        // which is where the limit then lands.
        statement.limitParam = int(statement.params.size());
        statement.params << QVariant::fromValue(limit);
    }
    return statement;
}

} // namespace

QString namePattern(QStringView text)
{
    // Folding comes before escaping, so the backslashes that containsPattern() adds are not
    // touched by the folding.
    return containsPattern(PersianInput::searchKey(text));
}

QString containsPattern(QStringView text)
{
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        // The backslash itself is escaped too. The text 50%_a becomes %50\%\_a%, which finds those
        // five characters literally.
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

std::optional<int> codeOf(QStringView text)
{
    // Digits of any script count (parseWholeNumber).
    const auto n = parseWholeNumber(text, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    // The cast loses nothing, because the parser was given the limits of int as its range.
    return n ? std::optional<int>(int(*n)) : std::nullopt;
}

QVariantList Statement::conditionParams() const
{
    // These are the values that fit the condition on its own. The limit's value has to go, or
    // there would be one more value than placeholders.
    QVariantList values = params;
    if (limitParam >= 0 && limitParam < values.size())
        values.removeAt(limitParam);
    return values;
}

bool caseFree(QStringView text)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        const bool asciiNonLetter = u >= 0x20 && u < 0x7F && !c.isLetter();
        const bool arabicScript = u >= 0x0600 && u <= 0x06FF;
        // U+200C is the zero-width non-joiner. Control characters and letters outside the Arabic
        // block end here as well, which merely leads to ILIKE.
        if (!asciiNonLetter && !arabicScript && u != 0x200C)
            return false;
    }
    return true;
}

Statement allFields(const QString& text, qint64 limit)
{
    // One operator serves both the plain pattern and the name pattern, so both must be free of
    // case. The "%" and "\" added around the text pass that test; a single Latin letter switches
    // every column to ILIKE.
    const QString pattern = containsPattern(PersianInput::searchText(text));
    // A text without letters of two cases is matched with LIKE: the same rows
    // as ILIKE (no character lowers to one of its characters), without
    // lowering every tested column, which costs most of a long read.
    const QString op = caseFree(pattern) && caseFree(namePattern(text)) ? QStringLiteral(" LIKE ?")
                                                                        : QStringLiteral(" ILIKE ?");
    // The name columns, then the number and address columns (and the code).
    Statement::Alternative names;
    Statement::Alternative numbers;
    for (const char* column : kSearchedColumns) {
        const QLatin1String name(column);
        const bool nameColumn = name == QLatin1String("fname") || name == QLatin1String("lname") ||
                                name == QLatin1String("name_person");
        Statement::Alternative& part = nameColumn ? names : numbers;
        if (!part.condition.isEmpty())
            part.condition += QStringLiteral(" OR ");
        if (name == QLatin1String("name_person")) {
            part.condition += kNameKey + op;
            part.params << namePattern(text);
            continue;
        }
        part.condition += name + op;
        part.params << pattern;
    }
    // Typing 1234 thus finds the person with code 1234 besides those with 1234 in a number. The
    // leading OR is valid because the loop has already filled the number part.
    if (const auto code = codeOf(text)) {
        numbers.condition += QStringLiteral(" OR code_person = ?");
        numbers.params << *code;
    }
    // The name values come before the number values, as their placeholders do. The outer brackets
    // keep the OR group whole if a caller joins another condition to it.
    Statement statement = finish(QStringLiteral("(") + names.condition + QStringLiteral(" OR ") +
                                     numbers.condition + QStringLiteral(")"),
                                 names.params + numbers.params, kByName, false, limit);
    statement.alternatives = {names, numbers};
    return statement;
}

Statement twoWords(const QString& first, const QString& second, qint64 limit)
{
    // The words may stand in the name in either order, since each is looked for on its own.
    return finish(kNameKey + QStringLiteral(" ILIKE ? AND ") + kNameKey + QStringLiteral(" ILIKE ?"),
                  {namePattern(first), namePattern(second)}, kByName, false, limit);
}

Statement newest(qint64 limit)
{
    return finish({}, {}, kByCode, true, limit, QStringLiteral("SELECT code_person FROM person"));
}

Statement byActiveState(bool active, qint64 limit)
{
    return finish(QStringLiteral("active = ?"), {active ? 1 : 0}, kByCode, true, limit,
                  QStringLiteral("SELECT code_person FROM person"));
}

Statement byCode(int code)
{
    return finish(QStringLiteral("code_person = ?"), {code}, kByCode, false, 0,
                  QStringLiteral("SELECT code_person FROM person"));
}

Statement byCompany(std::optional<int> company)
{
    // A missing company is bound as a typed null. Comparing with null is never true in SQL, so the
    // list is empty instead of showing persons without a company.
    return finish(QStringLiteral("code_company = ?"),
                  {company ? QVariant(*company) : QVariant(QMetaType(QMetaType::Int))}, kByName, false, 0,
                  QStringLiteral("SELECT code_person FROM person"));
}

Statement byLocation(std::optional<qint64> location)
{
    return finish(QStringLiteral("code_location = ?"),
                  {location ? QVariant(*location) : QVariant(QMetaType(QMetaType::LongLong))}, kByName, false,
                  0, QStringLiteral("SELECT code_person FROM person"));
}

Statement activePersons()
{
    return finish(QStringLiteral("active <> 0"), {}, kByCode, false, 0,
                  QStringLiteral("SELECT code_person FROM person"));
}

Statement nobody()
{
    // The condition must not be left empty here, because an empty condition means every person.
    return finish(QStringLiteral("false"), {}, kByCode, false, 0,
                  QStringLiteral("SELECT code_person FROM person"));
}

std::optional<std::pair<QString, QString>> splitTwoWords(QStringView typed)
{
    // Later blanks stay in the second part: "ali reza karimi" gives "ali" and "reza karimi".
    const QStringView s = typed.trimmed();
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank <= 0 || s.size() <= 2)
        return std::nullopt;
    return std::pair<QString, QString>(s.left(blank).trimmed().toString(), s.mid(blank).trimmed().toString());
}

void planWithoutIndexes(QSqlDatabase db)
{
    // SET LOCAL lasts until the transaction ends and has no effect outside one, so the caller must
    // have a transaction open on this connection.
    Db::execScript(db,
                   QStringLiteral("SET LOCAL enable_indexscan = off; SET LOCAL enable_indexonlyscan = off; "
                                  "SET LOCAL enable_bitmapscan = off"));
}

} // namespace zz::PersonSearchSql
