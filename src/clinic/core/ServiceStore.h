#pragma once

#include <Database.h>
#include <Money.h>
#include <PagedQueryModel.h>

#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <array>
#include <optional>

namespace zz {

// One row of the service catalogue (table service): the unit price and the
// per-unit amounts an act copies, multiplied by the quantity, into its items.
struct ServiceRow
{
    // The money columns in the order of the detail page and its Enter chain.
    static constexpr std::array<const char*, 11> kMoneyColumns{
        "price",      "person", "insurance",  "insurance1", "insurance2", "discount",
        "difference", "expert", "technician", "marketer",   "debtor"};

    qint64 code = 0;
    QString name;
    bool active = true;
    std::array<Money, 11> money{}; // by kMoneyColumns
    QString codeCommuni;
    QString barcode;
    QVariant rowId; // null when not typed

    Money amount(const char* column) const;
    void setAmount(const char* column, const Money& value);
};

// The one store of the service table: lists, reads, inserts, updates and
// deletes. A new service's code is taken in the saving transaction under the
// table's numbering lock; the primary key stays the last guard. A service that
// acts use is never deleted (the items' foreign key; the store says so first).
namespace ServiceStore {

// The opening list of the window: the first hundred services by code.
PagedStatement openingList();

// E_Search_ServiceChange: the typed text (blanks and control characters
// around it removed) in the name, the second code or the barcode, or as the
// code or row number when it is a whole number; ordered by name. An empty text
// lists the ten newest codes, newest first. The text is always a bound value.
PagedStatement search(const QString& typed);

// The same search cut to `limit` rows (the act window's picker).
PagedStatement pickerSearch(const QString& typed, int limit);

std::optional<ServiceRow> read(qint64 code);
// The code of the one service with this barcode (Persian digits read as
// digits); 0 when no service or more than one has it.
qint64 codeOfBarcode(const QString& barcode);
ServiceRow fromRecord(const QSqlRecord& record);

// The code a new service is shown with (highest + 1, 1 on an empty table).
qint64 proposedCode();

struct SaveResult
{
    bool ok = false;
    qint64 code = 0; // the code the row was stored with
    QString message; // why it was refused
};

// Stores a new service. When `codeTyped` is false the code is taken now
// (highest + 1 under the numbering lock), else the row's own code is used and
// a code that is taken already is refused.
SaveResult insert(const ServiceRow& row, bool codeTyped, QSqlDatabase db = Db::adoc());
// Stores the changes of a saved service (its code never changes).
SaveResult update(const ServiceRow& row);

// The number of act items that use the service.
qint64 itemsUsing(qint64 code);

// Deletes the service; an empty text when it went, else the reason (used by acts).
QString remove(qint64 code);

// The refusal texts.
QString codeTakenText(qint64 code);
QString usedByActsText(qint64 code, qint64 items);
QString emptyNameText();

} // namespace ServiceStore

// The messages of SelectServiceByCode.
inline const QString kServiceMoreThanOne = QStringLiteral("more than one record");
inline const QString kServiceNoRecord = QStringLiteral("No Record");

// The outcome of a lookup by code.
struct ServiceLookup
{
    qint64 code = 0; // 0: not found (or more than one)
    ServiceRow row;  // the service found
    QString message; // what the lookup showed ("No Record", "more than one record")
};

// Looks a service up by its code text (Persian digits read as digits). With
// restrict 1 only that code is looked for; with 0 every service counts, so
// the result is one only when the catalogue holds one service. Exactly one
// row: its code; else 0 and the message is shown through Prompt.
ServiceLookup SelectServiceByCode(const QString& codeText, int restrict = 1);

} // namespace zz
