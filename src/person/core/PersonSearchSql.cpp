#include "PersonSearchSql.h"

#include <Database.h>
#include <PersianInput.h>

namespace zz::PersonSearchSql {

namespace {

// Equal names come in code order, so pages of a long list never overlap.
const QLatin1String kOrder(" ORDER BY name_person, code_person");

void appendLimit(Statement& statement, qint64 limit)
{
    if (limit <= 0)
        return;
    statement.sql += QStringLiteral(" LIMIT ?");
    statement.limitParam = int(statement.params.size());
    statement.params << QVariant::fromValue(limit);
}

} // namespace

QString namePattern(QStringView text)
{
    return containsPattern(PersianInput::searchKey(text));
}

QString containsPattern(QStringView text)
{
    QString pattern;
    pattern.reserve(text.size() + 8);
    pattern += QLatin1Char('%');
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            pattern += QLatin1Char('\\');
        pattern += c;
    }
    pattern += QLatin1Char('%');
    return pattern;
}

std::optional<int> codeOf(QStringView text)
{
    const QString ascii = PersianInput::digits(text);
    const QStringView t = QStringView(ascii).trimmed();
    if (t.isEmpty())
        return std::nullopt;
    qsizetype i = (t.front() == QLatin1Char('+') || t.front() == QLatin1Char('-')) ? 1 : 0;
    if (i == t.size())
        return std::nullopt;
    for (; i < t.size(); ++i)
        if (t.at(i) < QLatin1Char('0') || t.at(i) > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const int code = t.toInt(&ok);
    return ok ? std::optional<int>(code) : std::nullopt;
}

Statement allFields(const QString& text, qint64 limit)
{
    Statement statement;
    const QString pattern = containsPattern(PersianInput::searchText(text));
    statement.sql = QStringLiteral("SELECT * FROM person WHERE ");
    bool first = true;
    for (const char* column : kSearchedColumns) {
        if (!first)
            statement.sql += QStringLiteral(" OR ");
        first = false;
        if (QLatin1String(column) == QLatin1String("name_person")) {
            statement.sql += kNameKey + QStringLiteral(" ILIKE ?");
            statement.params << namePattern(text);
            continue;
        }
        statement.sql += QLatin1String(column) + QStringLiteral(" ILIKE ?");
        statement.params << pattern;
    }
    if (const auto code = codeOf(text)) {
        statement.sql += QStringLiteral(" OR code_person = ?");
        statement.params << *code;
    }
    statement.sql += kOrder;
    appendLimit(statement, limit);
    return statement;
}

Statement twoWords(const QString& first, const QString& second, qint64 limit)
{
    Statement statement;
    statement.sql = QStringLiteral("SELECT * FROM person WHERE ") + kNameKey +
                    QStringLiteral(" ILIKE ? AND ") + kNameKey + QStringLiteral(" ILIKE ?");
    statement.params << namePattern(first) << namePattern(second);
    statement.sql += kOrder;
    appendLimit(statement, limit);
    return statement;
}

Statement newest(qint64 limit)
{
    return {QStringLiteral("SELECT code_person FROM person ORDER BY code_person DESC LIMIT ?"), {limit}, 0};
}

Statement byActiveState(bool active, qint64 limit)
{
    return {
        QStringLiteral("SELECT code_person FROM person WHERE active = ? ORDER BY code_person DESC LIMIT ?"),
        {active ? 1 : 0, limit},
        1};
}

Statement byCode(int code)
{
    return {QStringLiteral("SELECT code_person FROM person WHERE code_person = ?"), {code}};
}

Statement byCompany(std::optional<int> company)
{
    return {QStringLiteral("SELECT code_person FROM person WHERE code_company = ?") + kOrder,
            {company ? QVariant(*company) : QVariant(QMetaType(QMetaType::Int))}};
}

Statement activePersons()
{
    return {QStringLiteral("SELECT code_person FROM person WHERE active <> 0 ORDER BY code_person"), {}};
}

Statement nobody()
{
    return {QStringLiteral("SELECT code_person FROM person WHERE false"), {}};
}

std::optional<std::pair<QString, QString>> splitTwoWords(QStringView typed)
{
    const QStringView s = typed.trimmed();
    const qsizetype blank = s.indexOf(QLatin1Char(' '));
    if (blank <= 0 || s.size() <= 2)
        return std::nullopt;
    return std::pair<QString, QString>(s.left(blank).trimmed().toString(), s.mid(blank).trimmed().toString());
}

void planWithoutIndexes(QSqlDatabase db)
{
    Db::execScript(db,
                   QStringLiteral("SET LOCAL enable_indexscan = off; SET LOCAL enable_indexonlyscan = off; "
                                  "SET LOCAL enable_bitmapscan = off"));
}

} // namespace zz::PersonSearchSql
