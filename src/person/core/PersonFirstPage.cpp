#include "PersonFirstPage.h"

#include <Database.h>

#include <QSqlQuery>
#include <QStringList>

#include <array>
#include <optional>

namespace zz::PersonFirstPage {

namespace {

QList<int> readCodes(QSqlQuery& q)
{
    QList<int> result;
    while (q.next())
        result << q.value(0).toInt();
    return result;
}

// An array literal of the values as texts: each element quoted, with its
// quotes and backslashes escaped; a null value as NULL.
QString textArray(const QVariantList& values)
{
    QStringList elements;
    elements.reserve(values.size());
    for (const QVariant& value : values) {
        if (value.isNull()) {
            elements << QStringLiteral("NULL");
            continue;
        }
        QString t = value.toString();
        t.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        t.replace(QLatin1Char('"'), QStringLiteral("\\\""));
        elements << QLatin1Char('"') + t + QLatin1Char('"');
    }
    return QLatin1Char('{') + elements.join(QLatin1Char(',')) + QLatin1Char('}');
}

// The server's estimate of the persons that meet the condition: the condition
// is planned with its values as the elements of one text array.
double estimatedRows(const QString& condition, const QVariantList& params)
{
    QString numbered;
    numbered.reserve(condition.size() + 16 * params.size());
    int used = 0;
    for (const QChar c : condition) {
        if (c != QLatin1Char('?') || used >= params.size()) {
            numbered += c;
            continue;
        }
        const int type = params.at(used).typeId();
        numbered += QStringLiteral("($1)[%1]").arg(++used);
        if (type == QMetaType::Int || type == QMetaType::LongLong)
            numbered += QStringLiteral("::bigint");
    }
    return Db::scalar(QStringLiteral("SELECT zz_person_rows_estimate(?, ?::text[])"),
                      {numbered, textArray(params.mid(0, used))})
        .toDouble();
}

} // namespace

Page read(const PersonSearchSql::Statement& search, int limit, const Bounds& bounds)
{
    const QString condition = search.condition.isEmpty() ? QStringLiteral("TRUE") : search.condition;
    const QVariantList params = search.conditionParams();

    // Every match, sorted by the server, when there are at most fewMatches;
    // nullopt when there are more. Each alternative of the condition is read
    // by itself (a statement of its own, so that the server neither shares
    // out nor mixes the two reads); a person two of them find is counted
    // twice, which only makes "more" come sooner.
    const auto fewMatches = [&]() -> std::optional<QList<int>> {
        QList<PersonSearchSql::Statement::Alternative> parts = search.alternatives;
        if (parts.isEmpty())
            parts = {{condition, params}};
        QStringList reads;
        QStringList names;
        QVariantList values;
        for (const auto& part : parts) {
            names << QStringLiteral("m%1").arg(names.size());
            reads << QStringLiteral("%1 AS MATERIALIZED (SELECT code_person, name_person FROM person "
                                    "WHERE %2 LIMIT ?)")
                         .arg(names.constLast(), part.condition);
            values << part.params << bounds.fewMatches + 1;
        }
        QSqlQuery q = Db::exec(QStringLiteral("WITH %1, m AS (SELECT * FROM %2) "
                                              "SELECT code_person, (SELECT count(*) FROM m) FROM m "
                                              "GROUP BY code_person, name_person "
                                              "ORDER BY name_person, code_person LIMIT ?")
                                   .arg(reads.join(QStringLiteral(", ")),
                                        names.join(QStringLiteral(" UNION ALL SELECT * FROM "))),
                               values << limit);
        QList<int> found;
        qint64 matches = 0;
        while (q.next()) {
            found << q.value(0).toInt();
            matches = q.value(1).toLongLong();
        }
        if (matches > bounds.fewMatches)
            return std::nullopt;
        return found;
    };
    // The page among the first walkedNames names, when they hold it whole.
    const auto firstNames = [&]() -> std::optional<QList<int>> {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT code_person FROM (SELECT * FROM person "
                                              "ORDER BY name_person, code_person LIMIT ?) AS person "
                                              "WHERE %1 ORDER BY name_person, code_person LIMIT ?")
                                   .arg(condition),
                               QVariantList{bounds.walkedNames} << params << limit);
        QList<int> found = readCodes(q);
        if (found.size() < limit)
            return std::nullopt;
        return found;
    };

    // The server's estimate of the matches says which way is likely to answer.
    const bool fewExpected = estimatedRows(condition, params) <= bounds.fewMatches;
    for (const Way way : fewExpected ? std::array{Way::FewMatches, Way::FirstNames}
                                     : std::array{Way::FirstNames, Way::FewMatches}) {
        if (auto found = way == Way::FewMatches ? fewMatches() : firstNames())
            return {*found, way};
    }

    // Many matches, gathered later in the order: every match, sorted (the
    // fence keeps the server from walking the name order again).
    QSqlQuery all =
        Db::exec(QStringLiteral("SELECT code_person FROM (SELECT code_person, name_person FROM person "
                                "WHERE %1 OFFSET 0) AS m ORDER BY name_person, code_person LIMIT ?")
                     .arg(condition),
                 QVariantList(params) << limit);
    return {readCodes(all), Way::AllMatches};
}

QVariantList firstKey(const PersonSearchSql::Statement& search, const QList<qint64>& alsoListed)
{
    QList<int> firsts = read(search, 1).codes;
    for (const qint64 code : alsoListed)
        firsts << int(code);
    QSqlQuery q = Db::exec(QStringLiteral("SELECT name_person, code_person FROM person "
                                          "WHERE code_person = ANY(?::integer[]) "
                                          "ORDER BY name_person, code_person LIMIT 1"),
                           {Db::intArray(firsts)});
    if (!q.next() || q.value(0).isNull())
        return {};
    return {q.value(0), q.value(1)};
}

} // namespace zz::PersonFirstPage
