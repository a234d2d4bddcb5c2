/*
 * Looks up person names by code and keeps them in one cache for the whole program. name() asks the
 * database for a single missing code, and prefetch() fills many at once. A cached name stays until
 * forget() or clear() removes it, so code that changes a name has to call one of them.
 */
#include "PersonNames.h"

#include "Database.h"

#include <QStringList>

namespace zz {

QHash<qint64, QString>& PersonNames::cache()
{
    static QHash<qint64, QString> names;
    return names;
}

QString PersonNames::name(qint64 codePerson)
{
    auto& names = cache();
    const auto it = names.constFind(codePerson);
    if (it != names.constEnd())
        return *it;
    const QString found =
        Db::scalar(QStringLiteral("SELECT name_person FROM person WHERE code_person = ?"), {codePerson})
            .toString();
    // An unknown code is cached too, as an empty name, and is not asked for again.
    names.insert(codePerson, found);
    return found;
}

void PersonNames::prefetch(const QList<qint64>& codes)
{
    auto& names = cache();
    QStringList missing;
    for (qint64 code : codes)
        if (!names.contains(code))
            missing << QString::number(code);
    if (missing.isEmpty())
        return;
    // The codes travel as one bound array literal.
    QSqlQuery query = Db::exec(QStringLiteral("SELECT code_person, name_person FROM person "
                                              "WHERE code_person = ANY(?::bigint[])"),
                               {QLatin1Char('{') + missing.join(QLatin1Char(',')) + QLatin1Char('}')});
    // Missing codes start with an empty name that the found rows overwrite. This follows the
    // query, so a read that throws caches nothing.
    for (const QString& code : missing)
        names.insert(code.toLongLong(), QString());
    while (query.next())
        names.insert(query.value(0).toLongLong(), query.value(1).toString());
}

void PersonNames::clear()
{
    cache().clear();
}

void PersonNames::forget(qint64 codePerson)
{
    cache().remove(codePerson);
}

} // namespace zz
