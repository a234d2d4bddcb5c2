/*
 * Builds the INSERT and UPDATE statements for the sms_parameter and sms_title tables from fixed
 * column lists and a map of values. Both namespaces go through the same two helpers: updateColumns
 * writes just the columns present in the map, while insertRow writes the full list and fills gaps
 * from the defaults. Column names become part of the SQL text and values are bound, so names must
 * come from the lists here and not from a caller's map.
 */
#include "SmsGatewayRows.h"

#include <Database.h>
#include <NextCode.h>
#include <ScrambleText.h>

namespace zz {

namespace {

constexpr KeyColumn kGatewayKey{"sms_parameter", "id"};

// Writes the values of the known columns; column names come from the fixed lists only.
void updateColumns(const char* table, const char* key, qint64 id, const QStringList& known,
                   const QVariantMap& values)
{
    QStringList sets;
    QVariantList params;
    // Walking the fixed list rather than the map is what drops unknown names. A column missing
    // from the map keeps its stored value; one present with a null value is still written.
    for (const QString& column : known) {
        const auto it = values.constFind(column);
        if (it == values.constEnd())
            continue;
        sets << column + QStringLiteral(" = ?");
        params << it.value();
    }
    // An UPDATE with an empty SET list would be invalid SQL.
    if (sets.isEmpty())
        return;
    // The id goes last because its placeholder follows those of the SET list. For example, stime
    // "09:00" for kind 3 gives "UPDATE sms_title SET stime = ? WHERE code_sms = ?" with "09:00"
    // and 3.
    params << id;
    Db::exec(QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?")
                 .arg(QLatin1String(table), sets.join(QStringLiteral(", ")), QLatin1String(key)),
             params);
}

// Inserts one row under the key that NextCode passes to the lambda. The fixed columns are those a
// caller's map must not set; they pair with the fixed values by position, so both lists need the
// same length.
qint64 insertRow(const KeyColumn& key, const QStringList& known, const QVariantMap& defaults,
                 const QVariantMap& values, const QStringList& fixedColumns = {},
                 const QVariantList& fixedValues = {})
{
    return NextCode::insertWithNextCode(key, [&](qint64 code) {
        QStringList columns{QLatin1String(key.column)};
        QVariantList params{code};
        for (const QString& column : known) {
            columns << column;
            // A given value wins over the default, even when it is null; with neither, an empty
            // QVariant is bound.
            params << values.value(column, defaults.value(column));
        }
        columns << fixedColumns;
        params << fixedValues;
        QStringList marks;
        // One placeholder per column: a gateway row has the key, nine editable columns and the
        // password, so eleven.
        for (int i = 0; i < columns.size(); ++i)
            marks << QStringLiteral("?");
        Db::exec(QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                     .arg(QLatin1String(key.table), columns.join(QStringLiteral(", ")),
                          marks.join(QStringLiteral(", "))),
                 params);
    });
}

} // namespace

namespace SmsGatewayRows {

const QStringList& editableColumns()
{
    static const QStringList columns{
        QStringLiteral("active"),
        QStringLiteral("sms_host"),
        QStringLiteral("sms_UserName"),
        QStringLiteral("sms_LibKey"),
        QStringLiteral("name_sms_company"),
        QStringLiteral("sms_ProxyPort"),
        QStringLiteral("sms_ProxyServer"),
        QStringLiteral("sms_ProxyUserName"),
        QStringLiteral("sms_ProxyPassword"),
    };
    return columns;
}

QVariantMap newRowDefaults()
{
    return {{QStringLiteral("active"), 1},
            {QStringLiteral("name_sms_company"), QStringLiteral("name_sms_company")}};
}

qint64 insert(const QVariantMap& values)
{
    // Passed as a fixed column, so a password in the caller's map cannot replace the placeholder.
    return insertRow(kGatewayKey, editableColumns(), newRowDefaults(), values,
                     {QStringLiteral("sms_Password")}, {kPlaceholderPassword});
}

void update(qint64 id, const QVariantMap& values)
{
    updateColumns("sms_parameter", "id", id, editableColumns(), values);
}

void remove(qint64 id)
{
    Db::exec(QStringLiteral("DELETE FROM sms_parameter WHERE id = ?"), {id});
}

void setActive(qint64 id, bool active)
{
    // Changes this row alone; the other rows keep their flags, so the caller has to see that just
    // one stays active.
    Db::exec(QStringLiteral("UPDATE sms_parameter SET active = ? WHERE id = ?"), {active ? 1 : 0, id});
}

void setPassword(qint64 id, const QString& plain)
{
    Db::exec(QStringLiteral("UPDATE sms_parameter SET sms_Password = ? WHERE id = ?"),
             {ScrambleText(plain, kScramble), id});
}

int activeCount()
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM sms_parameter WHERE active <> 0")).toInt();
}

} // namespace SmsGatewayRows

namespace SmsTitleRows {

const QStringList& editableColumns()
{
    static const QStringList columns{QStringLiteral("name_sms"), QStringLiteral("active"),
                                     QStringLiteral("stime"), QStringLiteral("etime")};
    return columns;
}

QVariantMap newRowDefaults()
{
    // Unlike a gateway row, a new message kind starts switched off.
    return {{QStringLiteral("stime"), QStringLiteral("08:00")},
            {QStringLiteral("etime"), QStringLiteral("20:00")},
            {QStringLiteral("active"), 0}};
}

qint64 insert(const QVariantMap& values)
{
    return insertRow(Keys::SmsTitle, editableColumns(), newRowDefaults(), values);
}

void update(qint64 codeSms, const QVariantMap& values)
{
    updateColumns("sms_title", "code_sms", codeSms, editableColumns(), values);
}

void remove(qint64 codeSms)
{
    Db::exec(QStringLiteral("DELETE FROM sms_title WHERE code_sms = ?"), {codeSms});
}

void setActive(qint64 codeSms, bool active)
{
    Db::exec(QStringLiteral("UPDATE sms_title SET active = ? WHERE code_sms = ?"), {active ? 1 : 0, codeSms});
}

} // namespace SmsTitleRows

} // namespace zz
