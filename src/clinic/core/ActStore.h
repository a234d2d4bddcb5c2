#pragma once

#include "ServiceStore.h"

#include <Money.h>
#include <PagedQueryModel.h>

#include <QList>
#include <QString>

#include <optional>

namespace zz {

// The activity the act window works in: acts are numbered per activity, and
// the window writes 0. Its texts are seeded with 4441.
inline constexpr int kActWindowActivity = 0;
inline constexpr int kActTextsActivity = 4441;

// One item of an act (table actitm): a service rendered, priced from the
// catalogue. Amounts are exact; the quantity keeps four decimals.
struct ActItem
{
    qint64 id = 0; // id_actitm; 0 until the item is stored
    int rowId = 0; // line number within the act
    qint64 codeService = 0;
    QString nameService;
    Money qout; // quantity
    Money cost, price, person, insurance, insurance1, insurance2, expert, technician, marketer, discount,
        difference, debtor, creditor;
    QString description;
    bool changed = false; // a stored item edited since it was read
};

// An act's header (table acthdr) as the window edits it.
struct ActHeader
{
    qint64 id = 0;  // id_acthdr; 0 for an act not stored yet
    int number = 0; // num_acthdr (for a new act, the number it is expected to get)
    qint64 codePerson = 0;
    QString namePerson;
    int codeInsur = 0;
    int codeSection = 0;
    int codeExpert = 0;
    QString sdate;
    QString description;
    Money debtor;
    Money creditor;
};

// An act with its items as the window holds them between saves: items added,
// changed and removed reach the database together with the header's totals
// when the act is saved.
struct ActDraft
{
    ActHeader header;
    QList<ActItem> items;
    QList<qint64> removedItems; // ids of stored items removed since the last save
    bool dirty = false;         // anything not saved yet

    // The sums of the items (the header's debtor and creditor).
    Money debtorTotal() const;
    Money creditorTotal() const;
    // The line number the next added item shows.
    int nextRowId() const;
};

// A typed quantity: Persian, Arabic-Indic or ASCII digits, "." or "," or
// the Persian decimal separator "٫" before at most four decimals. nullopt
// for anything else and for a quantity that is not above 0.
std::optional<Money> ParseQuantity(const QString& text);

// Copies the service's per-unit amounts, multiplied by the quantity and
// rounded half to even to four decimals, into the item, then its debtor.
void FillItemShares(ActItem& item, const ServiceRow& service, const Money& quantity);

// debtor = price + difference - discount - insurance - insurance1 - insurance2
// (the person's share does not enter it).
void RecomputeItemDebtor(ActItem& item);

// A cost typed in the item grid: price = quantity x cost, the shares stay.
void ApplyItemCost(ActItem& item, const Money& cost);

// The stored maxima and sums (0 when there is none).
int NextActNumber(int codeActivity, QSqlDatabase db = Db::adoc());
int NextActRowId(qint64 idActhdr, QSqlDatabase db = Db::adoc());
Money ActDebtorTotal(qint64 idActhdr, QSqlDatabase db = Db::adoc());
Money ActCreditorTotal(qint64 idActhdr, QSqlDatabase db = Db::adoc());

namespace ActStore {

// The act list (newest first), a page at a time.
PagedStatement list();

// The act window's person search: persons with the typed text in the name
// (any spelling of its letters, digits, half-spaces), telephones, national or
// economic id, e-mail or web address, or as their code; the first `limit` by
// name. The text is a bound value. The persons are found when the statement
// is made (PersonFirstPage); the statement reads them by their codes.
PagedStatement personSearch(const QString& typed, int limit);

// A new act (not stored): today's date and the number it is expected to get.
ActDraft newAct(const QString& today);

// The stored act with its items in line order; nullopt when it is gone.
std::optional<ActDraft> read(qint64 idActhdr);

struct SaveResult
{
    bool ok = false;
    QString message;
};

// Saves the act in one transaction: a new header takes its number (highest
// of the activity + 1) under the activity's numbering lock; removed items are
// deleted, changed ones updated, new ones take their line numbers (highest of
// the act + 1, the act's row locked); the header's debtor and creditor become
// the sums of its stored items, and ins_time the save time. On success the
// draft holds the stored ids, numbers and totals and is no longer dirty.
SaveResult save(ActDraft& draft, QSqlDatabase db = Db::adoc());

// Deletes the act's items and then the act, in one transaction.
void remove(qint64 idActhdr);

QString actGoneText();

} // namespace ActStore

} // namespace zz
