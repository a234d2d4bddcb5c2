/*
 * Builds catalogue services for the clinic tests in one chained expression: service() starts a row
 * with code, name and price, the setters add to it, and store() inserts it.
 */
#pragma once

#include <Database.h>
#include <Money.h>
#include <ServiceStore.h>

#include <QString>

// Small builders of catalogue rows for the clinic tests.
namespace zz::test {

inline Money money(const char* text)
{
    // The parsed value is used without a check, so the text must be a valid amount.
    return *Money::parse(QString::fromLatin1(text));
}

// A service with its price and the amounts a test names (the rest 0).
struct ServiceBuilder
{
    ServiceRow row;
    ServiceBuilder(qint64 code, const QString& name, const char* price)
    {
        row.code = code;
        row.name = name;
        row.setAmount("price", money(price));
    }
    ServiceBuilder& amount(const char* column, const char* value)
    {
        // Returning the builder itself is what allows the calls to be chained.
        row.setAmount(column, money(value));
        return *this;
    }
    ServiceBuilder& communi(const QString& code)
    {
        row.codeCommuni = code;
        return *this;
    }
    ServiceBuilder& barcode(const QString& code)
    {
        row.barcode = code;
        return *this;
    }
    ServiceBuilder& rowId(int id)
    {
        row.rowId = id;
        return *this;
    }
    qint64 store() const
    {
        const ServiceStore::SaveResult r = ServiceStore::insert(row, true);
        // A failed insert ends the whole test program, so no test goes on without its service.
        if (!r.ok)
            qFatal("service not stored: %s", qPrintable(r.message));
        return r.code;
    }
};

inline ServiceBuilder service(qint64 code, const QString& name, const char* price)
{
    return ServiceBuilder(code, name, price);
}

} // namespace zz::test
