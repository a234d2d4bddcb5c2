/*
 * Reads, prices and stores acts, each a header row in acthdr with its lines in actitm. An act
 * lives in memory as an ActDraft: newAct or read produces it, the quantity and share helpers fill
 * its items, and save writes the whole draft back and refreshes its ids and totals. An id of 0
 * marks a header or item as not stored yet, and save uses it to choose between insert and update.
 * Item debtors follow from the other amounts, so they must be recomputed before a save, which
 * writes them as they stand and sums them in the database.
 */
#include "ActStore.h"

#include <Clock.h>
#include <Database.h>
#include <PersianInput.h>
#include <PersonFirstPage.h>
#include <PersonSearchSql.h>
#include <SessionState.h>

#include <QSqlQuery>
#include <QSqlRecord>

namespace zz {

namespace {

Money field(const QSqlQuery& q, const char* name)
{
    return Money::fromField(q.value(QLatin1String(name)));
}

// A quantity column (floating point in the table) as an exact decimal.
Money quantityOf(const QVariant& value)
{
    // The column's text is tried first so that a value such as 1.5 keeps its exact digits. Text
    // that Money refuses goes through fixed notation with Money's own number of decimals, which
    // cuts off floating-point noise: 0.30000000000000004 becomes 0.3000.
    if (value.isNull())
        return {};
    if (const auto exact = Money::parse(value.toString()))
        return *exact;
    return Money::parse(QString::number(value.toDouble(), 'f', Money::kDecimals)).value_or(Money());
}

QDateTime stampNow()
{
    // Rebuilt from hour, minute and second, so the stamp carries no milliseconds.
    const QDateTime now = Clock::now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

// The item columns a save writes, in order, and their values.
constexpr const char* kItemColumns =
    "code_service, qout, cost, price, person, insurance, insurance1, insurance2, expert, technician, "
    "marketer, discount, difference, debtor, description";

// The values must stay in the order of kItemColumns, since both statements in save bind them by
// position. A column added there needs its value here and one more placeholder in the insert.
// creditor is not among them, so saving an item leaves its stored creditor as it is.
QVariantList itemValues(const ActItem& item)
{
    return {item.codeService,
            item.qout.toString().toDouble(),
            item.cost.toVariant(),
            item.price.toVariant(),
            item.person.toVariant(),
            item.insurance.toVariant(),
            item.insurance1.toVariant(),
            item.insurance2.toVariant(),
            item.expert.toVariant(),
            item.technician.toVariant(),
            item.marketer.toVariant(),
            item.discount.toVariant(),
            item.difference.toVariant(),
            item.debtor.toVariant(),
            PersianInput::letters(item.description)};
}

} // namespace

Money ActDraft::debtorTotal() const
{
    Money sum;
    for (const ActItem& item : items)
        sum += item.debtor;
    return sum;
}

Money ActDraft::creditorTotal() const
{
    Money sum;
    for (const ActItem& item : items)
        sum += item.creditor;
    return sum;
}

int ActDraft::nextRowId() const
{
    int highest = 0;
    for (const ActItem& item : items)
        highest = qMax(highest, item.rowId);
    return highest + 1;
}

std::optional<Money> ParseQuantity(const QString& text)
{
    QString t = PersianInput::digits(text.trimmed());
    if (t.isEmpty())
        return std::nullopt;
    // Each separator becomes a decimal point, none is read as a thousands mark: "1,234" means
    // 1.234 and "1/5" means 1.5.
    const QChar separators[] = {QChar(u','), QChar(0x066B), QChar(u'/')};
    for (QChar c : separators)
        t.replace(c, QLatin1Char('.'));
    // isDigit accepts the digits of every script, so the range check restricts them to ASCII.
    // Signs pass here, and "-2" is then turned down by the comparison with zero below.
    for (QChar c : t)
        if (!(c.isDigit() && c.unicode() < 128) && c != QLatin1Char('.') && c != QLatin1Char('-') &&
            c != QLatin1Char('+'))
            return std::nullopt;
    // Counted after the replacement, so mixed separators such as "1,234.5" are refused too.
    if (t.count(QLatin1Char('.')) > 1)
        return std::nullopt;
    const auto value = Money::parse(t);
    if (!value || *value <= Money())
        return std::nullopt;
    return value;
}

// Must run after any change to the amounts it reads. The result is not clamped: a price of 100
// with an insurance share of 120 and nothing else gives -20.
void RecomputeItemDebtor(ActItem& item)
{
    item.debtor =
        item.price + item.difference - item.discount - item.insurance - item.insurance1 - item.insurance2;
}

void FillItemShares(ActItem& item, const ServiceRow& service, const Money& quantity)
{
    item.codeService = service.code;
    item.nameService = service.name;
    item.qout = quantity;
    // A zero quantity stops here: service and quantity are set, but the amounts and the debtor
    // keep whatever the item held before.
    if (quantity.isZero())
        return;
    auto times = [&](const char* column) { return service.amount(column).mulDecimal(quantity); };
    // cost is the price of one unit and is not multiplied. With a unit price of 100, a unit
    // insurance of 70 and a quantity of 2, cost is 100, price 200, insurance 140 and, with the
    // other terms at zero, debtor 60.
    item.cost = service.amount("price");
    item.price = times("price");
    item.person = times("person");
    item.insurance = times("insurance");
    item.insurance1 = times("insurance1");
    item.insurance2 = times("insurance2");
    item.expert = times("expert");
    item.technician = times("technician");
    item.marketer = times("marketer");
    item.discount = times("discount");
    item.difference = times("difference");
    RecomputeItemDebtor(item);
}

// The quantity must already be in the item. For a quantity of 3 and an insurance of 90, a cost of
// 50 gives a price of 150 and, with no other terms, a debtor of 60, as the insurance is not scaled
// along.
void ApplyItemCost(ActItem& item, const Money& cost)
{
    item.cost = cost;
    item.price = cost.mulDecimal(item.qout);
    RecomputeItemDebtor(item);
}

// Returns the highest number in use, not a free one; callers add 1. The result can be relied on
// for a new act only while the numbering lock taken in save is held.
int NextActNumber(int codeActivity, QSqlDatabase db)
{
    return Db::scalar(
               db, QStringLiteral("SELECT COALESCE(max(num_acthdr), 0) FROM acthdr WHERE code_activity = ?"),
               {codeActivity})
        .toInt();
}

// Also the highest line in use, so callers add 1.
int NextActRowId(qint64 idActhdr, QSqlDatabase db)
{
    return Db::scalar(db, QStringLiteral("SELECT COALESCE(max(row_id), 0) FROM actitm WHERE id_acthdr = ?"),
                      {idActhdr})
        .toInt();
}

Money ActDebtorTotal(qint64 idActhdr, QSqlDatabase db)
{
    return Money::fromField(Db::scalar(
        db, QStringLiteral("SELECT COALESCE(sum(debtor), 0) FROM actitm WHERE id_acthdr = ?"), {idActhdr}));
}

Money ActCreditorTotal(qint64 idActhdr, QSqlDatabase db)
{
    return Money::fromField(Db::scalar(
        db, QStringLiteral("SELECT COALESCE(sum(creditor), 0) FROM actitm WHERE id_acthdr = ?"), {idActhdr}));
}

namespace ActStore {

// The left join keeps acts without a matching person, which then show an empty name. Descending
// order on the id puts the latest act first.
PagedStatement list()
{
    PagedStatement s;
    s.sql = QStringLiteral(
        "SELECT h.id_acthdr, h.num_acthdr, h.sdate, h.code_person, p.name_person, h.creditor, h.debtor, "
        "h.description, h.ins_time FROM acthdr h LEFT JOIN person p ON p.code_person = h.code_person");
    s.keyColumns = {QStringLiteral("id_acthdr")};
    s.descending = true;
    return s;
}

PagedStatement personSearch(const QString& typed, int limit)
{
    // The search itself runs here, and the statement carries just the codes found. With no match
    // the array is empty and the statement returns no rows.
    const QList<int> codes = PersonFirstPage::read(PersonSearchSql::allFields(typed.trimmed()), limit).codes;
    PagedStatement s;
    s.sql = QStringLiteral("SELECT * FROM (SELECT code_person, name_person, father, mobil, tel, national_id "
                           "FROM person WHERE code_person = ANY(?::integer[]) "
                           "ORDER BY name_person, code_person) AS f");
    s.params = {Db::intArray(codes)};
    s.keyColumns = {QStringLiteral("name_person"), QStringLiteral("code_person")};
    return s;
}

QString actGoneText()
{
    return QStringLiteral("این صورتحساب در این فاصله از سوی کاربر دیگری حذف شده است");
}

ActDraft newAct(const QString& today)
{
    ActDraft draft;
    draft.header.sdate = today;
    // Read without the numbering lock, so another station may take this number first; save draws
    // it again when the act is stored.
    draft.header.number = NextActNumber(kActWindowActivity) + 1;
    return draft;
}

std::optional<ActDraft> read(qint64 idActhdr)
{
    QSqlQuery h = Db::exec(
        QStringLiteral("SELECT h.*, p.name_person FROM acthdr h LEFT JOIN person p ON p.code_person = "
                       "h.code_person WHERE h.id_acthdr = ?"),
        {idActhdr});
    if (!h.next())
        return std::nullopt;
    ActDraft draft;
    ActHeader& a = draft.header;
    a.id = idActhdr;
    a.number = h.value(QStringLiteral("num_acthdr")).toInt();
    a.codePerson = h.value(QStringLiteral("code_person")).toLongLong();
    a.namePerson = h.value(QStringLiteral("name_person")).toString().trimmed();
    a.codeInsur = h.value(QStringLiteral("code_insur")).toInt();
    a.codeSection = h.value(QStringLiteral("code_section")).toInt();
    a.codeExpert = h.value(QStringLiteral("code_expert")).toInt();
    a.sdate = h.value(QStringLiteral("sdate")).toString();
    a.description = h.value(QStringLiteral("description")).toString();
    a.debtor = field(h, "debtor");
    a.creditor = field(h, "creditor");

    // id_actitm settles the order of items that share a line number, so they come back in the same
    // order on each read.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT i.*, s.name_service FROM actitm i LEFT JOIN service s ON "
                                          "s.code_service = i.code_service WHERE i.id_acthdr = ? "
                                          "ORDER BY i.row_id, i.id_actitm"),
                           {idActhdr});
    while (q.next()) {
        ActItem item;
        item.id = q.value(QStringLiteral("id_actitm")).toLongLong();
        item.rowId = q.value(QStringLiteral("row_id")).toInt();
        item.codeService = q.value(QStringLiteral("code_service")).toLongLong();
        item.nameService = q.value(QStringLiteral("name_service")).toString();
        item.qout = quantityOf(q.value(QStringLiteral("qout")));
        item.cost = field(q, "cost");
        item.price = field(q, "price");
        item.person = field(q, "person");
        item.insurance = field(q, "insurance");
        item.insurance1 = field(q, "insurance1");
        item.insurance2 = field(q, "insurance2");
        item.expert = field(q, "expert");
        item.technician = field(q, "technician");
        item.marketer = field(q, "marketer");
        item.discount = field(q, "discount");
        item.difference = field(q, "difference");
        item.debtor = field(q, "debtor");
        item.creditor = field(q, "creditor");
        item.description = q.value(QStringLiteral("description")).toString();
        draft.items << item;
    }
    return draft;
}

SaveResult save(ActDraft& draft, QSqlDatabase db)
{
    SaveResult result;
    // The work is done on copies, so a refusal or an exception leaves the caller's draft with its
    // old ids, flags and removed items, ready for another try.
    ActHeader header = draft.header;
    QList<ActItem> items = draft.items;
    const QDateTime now = stampNow();
    {
        Transaction tx(db);
        if (header.id == 0) {
            // One numbering lock per activity: two stations saving new acts take turns.
            Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext('zz_next_code:acthdr'), ?)"),
                     {kActWindowActivity});
            // Read after the lock is granted. Otherwise two stations could both see 41 as the
            // highest and both store 42.
            header.number = NextActNumber(kActWindowActivity, db) + 1;
            // The header is inserted first because the items need its id. The zeros are
            // placeholders that the update further down replaces with the draft's values and the
            // sums.
            header.id =
                Db::scalar(db,
                           QStringLiteral("INSERT INTO acthdr (num_acthdr, code_activity, code_wh, "
                                          "code_person, code_insur, code_section, code_expert, sdate, "
                                          "price, person, insurance, debtor, creditor, ins_code_person) "
                                          "VALUES (?, ?, 0, 0, 0, 0, 0, ?, 0, 0, 0, 0, 0, ?) "
                                          "RETURNING id_acthdr"),
                           {header.number, kActWindowActivity, header.sdate, session().UserCode})
                    .toLongLong();
        } else if (Db::scalar(db, QStringLiteral("SELECT 1 FROM acthdr WHERE id_acthdr = ? FOR UPDATE"),
                              {header.id})
                       .isNull()) {
            // The row is gone, and nothing has been written yet. When it does exist, FOR UPDATE
            // holds it until the transaction ends, so a second save of the same act waits and
            // cannot pick the same line numbers.
            result.message = actGoneText();
            return result;
        }
        for (qint64 removed : draft.removedItems)
            Db::exec(db, QStringLiteral("DELETE FROM actitm WHERE id_actitm = ? AND id_acthdr = ?"),
                     {removed, header.id});
        QString sets;
        // Each piece ends in a comma, and the edit stamp columns appended in the update close the
        // list.
        for (const QString& column : QString::fromLatin1(kItemColumns).split(QStringLiteral(", ")))
            sets += column + QStringLiteral(" = ?, ");
        for (ActItem& item : items) {
            if (item.id != 0) {
                if (item.changed)
                    Db::exec(db,
                             QStringLiteral("UPDATE actitm SET ") + sets +
                                 QStringLiteral("edi_time = ?, edi_code_person = ? WHERE id_actitm = ?"),
                             itemValues(item) << now << session().UserCode << item.id);
                continue;
            }
            item.rowId = NextActRowId(header.id, db) + 1;
            item.id =
                Db::scalar(
                    db,
                    QStringLiteral("INSERT INTO actitm (id_acthdr, row_id, ") + QLatin1String(kItemColumns) +
                        QStringLiteral(", ins_time, ins_code_person) VALUES (?, ?") +
                        QStringLiteral(", ?").repeated(17) + QStringLiteral(") RETURNING id_actitm"),
                    QVariantList{header.id, item.rowId} << itemValues(item) << now << session().UserCode)
                    .toLongLong();
        }
        // Has to follow the item changes, because its subqueries sum the rows as they now stand in
        // actitm. The id is bound three times, once for each sum and once for the header itself.
        Db::exec(db,
                 QStringLiteral(
                     "UPDATE acthdr SET code_person = ?, code_insur = ?, code_section = ?, code_expert = ?, "
                     "sdate = ?, description = ?, ins_time = ?, "
                     "debtor = (SELECT COALESCE(sum(debtor), 0) FROM actitm WHERE id_acthdr = ?), "
                     "creditor = (SELECT COALESCE(sum(creditor), 0) FROM actitm WHERE id_acthdr = ?) "
                     "WHERE id_acthdr = ?"),
                 {header.codePerson, header.codeInsur, header.codeSection, header.codeExpert, header.sdate,
                  PersianInput::letters(header.description), now, header.id, header.id, header.id});
        header.debtor = ActDebtorTotal(header.id, db);
        header.creditor = ActCreditorTotal(header.id, db);
        tx.commit();
    }
    // Reached only after the commit. The copies now carry their stored ids, so the next save
    // updates these items instead of inserting them again.
    for (ActItem& item : items)
        item.changed = false;
    draft.header = header;
    draft.items = items;
    draft.removedItems.clear();
    draft.dirty = false;
    result.ok = true;
    return result;
}

void remove(qint64 idActhdr)
{
    Transaction tx;
    // Items go first, so at no step does an item refer to an act that has already been deleted.
    Db::exec(QStringLiteral("DELETE FROM actitm WHERE id_acthdr = ?"), {idActhdr});
    Db::exec(QStringLiteral("DELETE FROM acthdr WHERE id_acthdr = ?"), {idActhdr});
    tx.commit();
}

} // namespace ActStore

} // namespace zz
