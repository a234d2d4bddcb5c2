#pragma once

#include <Database.h>

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <utility>

// Builders of the business rows tests start from: one per table, each writing
// only the columns a test sets (the table's defaults fill the rest).
//
//     test::person(100).names("علی", "رضایی").nationalId("1234567890").inactive().store();
//     test::location(7, "دفتر مرکزی").store();
namespace zz::test {

// A row of some table: column values in the order they were set.
class RowBuilder
{
public:
    explicit RowBuilder(QString table) : m_table(std::move(table)) {}

    RowBuilder& set(const QString& column, const QVariant& value)
    {
        for (auto& [c, v] : m_values)
            if (c == column) {
                v = value;
                return *this;
            }
        m_values.append({column, value});
        return *this;
    }
    QVariant value(const QString& column) const
    {
        for (const auto& [c, v] : m_values)
            if (c == column)
                return v;
        return {};
    }

    // INSERTs the row with bound values.
    void store() const
    {
        QStringList columns;
        QStringList marks;
        QVariantList values;
        for (const auto& [c, v] : m_values) {
            columns << c;
            marks << QStringLiteral("?");
            values << v;
        }
        Db::exec(QStringLiteral("INSERT INTO ") + m_table + QStringLiteral(" (") +
                     columns.join(QLatin1Char(',')) + QStringLiteral(") VALUES (") +
                     marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                 values);
    }

private:
    QString m_table;
    QList<std::pair<QString, QVariant>> m_values;
};

// A person: its code and what the test sets; the table's defaults the rest.
class PersonRow : public RowBuilder
{
public:
    explicit PersonRow(qint64 code) : RowBuilder(QStringLiteral("person"))
    {
        set(QStringLiteral("code_person"), code);
    }
    qint64 code() const { return value(QStringLiteral("code_person")).toLongLong(); }

    // name_person, the name lists show and search.
    PersonRow& name(const QString& full) { return with("name_person", full); }
    // fname and lname, and name_person as "first last".
    PersonRow& names(const QString& first, const QString& last)
    {
        with("fname", first);
        with("lname", last);
        return with("name_person", first + QLatin1Char(' ') + last);
    }
    PersonRow& nationalId(const QString& id) { return with("national_id", id); }
    PersonRow& mobile(const QString& mobile) { return with("mobil", mobile); }
    PersonRow& active(bool on = true) { return with("active", on ? 1 : 0); }
    PersonRow& inactive() { return active(false); }
    PersonRow& location(int code) { return with("code_location", code); }
    PersonRow& relation(int code) { return with("code_relation", code); }
    // A head of household: relation 0, its own code and number as the head's.
    PersonRow& asHead()
    {
        with("code_relation", 0);
        with("up_code_person", code());
        return with("up_national_id", value(QStringLiteral("national_id")));
    }
    // A dependant of that head.
    PersonRow& dependantOf(const PersonRow& head, int relation = 2)
    {
        with("code_relation", relation);
        with("up_code_person", head.code());
        return with("up_national_id", head.value(QStringLiteral("national_id")));
    }
    PersonRow& with(const char* column, const QVariant& value)
    {
        set(QLatin1String(column), value);
        return *this;
    }
    const PersonRow& store() const
    {
        RowBuilder::store();
        return *this;
    }
};

inline PersonRow person(qint64 code)
{
    return PersonRow(code);
}

// A workplace (service_location).
class LocationRow : public RowBuilder
{
public:
    LocationRow(int code, const QString& name) : RowBuilder(QStringLiteral("service_location"))
    {
        set(QStringLiteral("code_location"), code);
        set(QStringLiteral("name_location"), name);
    }
};

inline LocationRow location(int code, const QString& name)
{
    return LocationRow(code, name);
}

} // namespace zz::test
