/*
 * Reads, searches and writes the service catalogue, and looks up a single service by code for
 * other windows. Rows come in through fromRecord and go out through writtenColumns and
 * writtenValues, two lists that must stay in the same order because values are bound by position.
 * Inserts and deletes run in a transaction that takes its lock before it checks anything, so the
 * check still holds when the write follows. Refusals come back as text, while unexpected database
 * errors reach the caller as exceptions.
 */
#include "ServiceStore.h"

#include <Clock.h>
#include <Database.h>
#include <NextCode.h>
#include <PersianInput.h>
#include <PersonSearchSql.h>
#include <Prompt.h>
#include <SessionState.h>
#include <WholeNumber.h>

#include <QSqlQuery>
#include <QSqlRecord>

#include <limits>

namespace zz {

// Finds the position of the name in kMoneyColumns and returns the amount at that index. An unknown
// name gives a default Money rather than an error.
Money ServiceRow::amount(const char* column) const
{
    for (std::size_t i = 0; i < kMoneyColumns.size(); ++i)
        if (qstrcmp(kMoneyColumns[i], column) == 0)
            return money[i];
    return {};
}

// An unknown column name changes nothing, so a misspelt name goes unnoticed.
void ServiceRow::setAmount(const char* column, const Money& value)
{
    for (std::size_t i = 0; i < kMoneyColumns.size(); ++i)
        if (qstrcmp(kMoneyColumns[i], column) == 0)
            money[i] = value;
}

namespace ServiceStore {

namespace {

// The columns of the list grid, in its order.
const QString kListColumns = QStringLiteral(
    "code_service, name_service, price, person, insurance, insurance1, insurance2, difference, discount, "
    "expert, "
    "technician, marketer, debtor, active, ins_time, edi_time, code_person_ins, code_person_edi");

// The typed text without blanks and control characters around it.
QString trimmedTyped(const QString& typed)
{
    // Narrows the range from both ends and leaves inner blanks alone. For a tab, a space, "12" and
    // a space, from becomes 2 and to becomes 4, which leaves "12". The from < to tests stop the
    // scan on text made up entirely of blanks.
    qsizetype from = 0;
    qsizetype to = typed.size();
    auto strip = [](QChar c) { return c.isSpace() || c.category() == QChar::Other_Control; };
    while (from < to && strip(typed.at(from)))
        ++from;
    while (to > from && strip(typed.at(to - 1)))
        --to;
    return typed.mid(from, to - from);
}

PagedStatement searchStatement(const QString& typed, int limit)
{
    const QString t = trimmedTyped(typed);
    PagedStatement s;
    if (t.isEmpty()) {
        // The inner query picks the ten highest codes before the outer statement is paged; without
        // the subquery the limit would have to share a level with the paging.
        s.sql = QStringLiteral("SELECT * FROM (SELECT ") + kListColumns +
                QStringLiteral(" FROM service ORDER BY code_service DESC LIMIT 10) AS n");
        s.keyColumns = {QStringLiteral("code_service")};
        s.descending = true;
        return s;
    }
    const QString pattern = PersonSearchSql::containsPattern(PersianInput::searchText(t));
    QString where = QStringLiteral("name_service ILIKE ? OR code_communi ILIKE ? OR barcode ILIKE ?");
    s.params = {pattern, pattern, pattern};
    // Text that is a whole number within 32 bits also matches the code and the row number. Other
    // text, including a longer digit string such as a barcode, is compared with the text columns
    // alone.
    if (const auto number =
            parseWholeNumber(t, std::numeric_limits<qint32>::min(), std::numeric_limits<qint32>::max())) {
        where += QStringLiteral(" OR code_service = ? OR row_id = ?");
        s.params << *number << *number;
    }
    s.sql = QStringLiteral("SELECT ") + kListColumns + QStringLiteral(" FROM service WHERE ") + where;
    // A limit of 0 means no cut. Otherwise the inner ORDER BY decides which rows survive and uses
    // the same keys as the paging; the limit is bound last because its placeholder comes last.
    if (limit > 0) {
        s.sql = QStringLiteral("SELECT * FROM (") + s.sql +
                QStringLiteral(" ORDER BY name_service, code_service LIMIT ?) AS f");
        s.params << limit;
    }
    s.keyColumns = {QStringLiteral("name_service"), QStringLiteral("code_service")};
    return s;
}

QDateTime stampNow()
{
    const QDateTime now = Clock::now();
    return QDateTime(now.date(), QTime(now.time().hour(), now.time().minute(), now.time().second()));
}

} // namespace

// Reads by column name, so the record needs every column named here; SELECT * supplies them, the
// shorter grid list does not. The row number stays a QVariant to keep a database null apart from
// 0.
ServiceRow fromRecord(const QSqlRecord& r)
{
    ServiceRow row;
    row.code = r.value(QStringLiteral("code_service")).toLongLong();
    row.name = r.value(QStringLiteral("name_service")).toString();
    row.active = r.value(QStringLiteral("active")).toInt() != 0;
    for (std::size_t i = 0; i < ServiceRow::kMoneyColumns.size(); ++i)
        row.money[i] = Money::fromField(r.value(QLatin1String(ServiceRow::kMoneyColumns[i])));
    row.codeCommuni = r.value(QStringLiteral("code_communi")).toString();
    row.barcode = r.value(QStringLiteral("barcode")).toString();
    row.rowId = r.value(QStringLiteral("row_id"));
    return row;
}

namespace {

// Blank text becomes a typed null instead of an empty string, so services without a barcode or
// second code hold NULL there.
QVariant textOrNull(const QString& text)
{
    const QString t = PersianInput::searchText(text.trimmed());
    return t.isEmpty() ? QVariant(QMetaType(QMetaType::QString)) : QVariant(t);
}

// The columns a save writes, after code_service, and their values.
QString writtenColumns()
{
    // The ", " between names is also what update splits on, so it must be exactly that everywhere.
    // A new column needs its value at the same place in writtenValues.
    QString columns = QStringLiteral("name_service, active");
    for (const char* c : ServiceRow::kMoneyColumns)
        columns += QStringLiteral(", ") + QLatin1String(c);
    return columns + QStringLiteral(", code_communi, barcode, row_id");
}

// Gives 16 values: name and active flag, the 11 amounts in kMoneyColumns order, then second code,
// barcode and row number.
QVariantList writtenValues(const ServiceRow& row)
{
    QVariantList values{PersianInput::letters(row.name.trimmed()), row.active ? 1 : 0};
    for (const Money& m : row.money)
        values << m.toVariant();
    values << textOrNull(PersianInput::digits(row.codeCommuni))
           << textOrNull(PersianInput::digits(row.barcode))
           << (row.rowId.isNull() ? QVariant(QMetaType(QMetaType::Int)) : row.rowId);
    return values;
}

} // namespace

PagedStatement openingList()
{
    PagedStatement s;
    s.sql = QStringLiteral("SELECT * FROM (SELECT ") + kListColumns +
            QStringLiteral(" FROM service ORDER BY code_service LIMIT 100) AS o");
    s.keyColumns = {QStringLiteral("code_service")};
    return s;
}

PagedStatement search(const QString& typed)
{
    return searchStatement(typed, 0);
}

PagedStatement pickerSearch(const QString& typed, int limit)
{
    return searchStatement(typed, limit);
}

std::optional<ServiceRow> read(qint64 code)
{
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM service WHERE code_service = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return fromRecord(q.record());
}

qint64 codeOfBarcode(const QString& barcode)
{
    // Insert and update convert digits before storing the barcode, so the typed one is converted
    // too; otherwise Persian digits would find nothing.
    const QString typed = PersianInput::digits(barcode.trimmed());
    if (typed.isEmpty())
        return 0;
    // Two rows are enough to know that the barcode is ambiguous, so the query stops there.
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT code_service FROM service WHERE barcode = ? LIMIT 2"), {typed});
    qint64 code = 0;
    int rows = 0;
    while (q.next()) {
        ++rows;
        code = q.value(0).toLongLong();
    }
    return rows == 1 ? code : 0;
}

// This is just for display: insert takes its own code, so the stored one can differ if another
// station saves first.
qint64 proposedCode()
{
    return NextCode::highest(Keys::Service) + 1;
}

QString codeTakenText(qint64 code)
{
    return QStringLiteral("کد خدمت %1 قبلا ثبت شده است").arg(code);
}

QString usedByActsText(qint64 code, qint64 items)
{
    return QStringLiteral("خدمت %1 در %2 ردیف صورتحساب به کار رفته است و حذف نمی شود").arg(code).arg(items);
}

QString emptyNameText()
{
    return QStringLiteral("نام خدمت را بنویسید");
}

SaveResult insert(const ServiceRow& row, bool codeTyped, QSqlDatabase db)
{
    SaveResult result;
    if (row.name.trimmed().isEmpty()) {
        result.message = emptyNameText();
        return result;
    }
    // The range is checked just for a typed code; otherwise row.code is ignored and replaced by
    // the one taken under the lock.
    if (codeTyped && (row.code <= 0 || row.code > std::numeric_limits<qint32>::max())) {
        result.message = QStringLiteral("کد خدمت باید عددی مثبت باشد");
        return result;
    }
    QVariantList values = writtenValues(row);
    // With the time and user there are 18 values. The SQL has one placeholder for the code plus
    // one for each value, 19 in all, and the code is put in front once it is known.
    values << stampNow() << session().UserCode;
    const QString sql = QStringLiteral("INSERT INTO service (code_service, ") + writtenColumns() +
                        QStringLiteral(", ins_time, code_person_ins) VALUES (?") +
                        QStringLiteral(", ?").repeated(values.size()) + QStringLiteral(")");
    {
        Transaction tx(db);
        // Numbering lock first, so that two stations adding at once take turns.
        qint64 code = NextCode::take(Keys::Service, db);
        // The numbering lock is taken for a typed code as well, so no other insert can use that
        // code between this check and the INSERT.
        if (codeTyped) {
            code = row.code;
            if (!Db::scalar(db, QStringLiteral("SELECT 1 FROM service WHERE code_service = ?"), {code})
                     .isNull()) {
                // Leaves before commit, so nothing is stored.
                result.message = codeTakenText(code);
                return result;
            }
        }
        values.prepend(code);
        Db::exec(db, sql, values);
        tx.commit();
        result.code = code;
    }
    result.ok = true;
    return result;
}

SaveResult update(const ServiceRow& row)
{
    SaveResult result;
    result.code = row.code;
    if (row.name.trimmed().isEmpty()) {
        result.message = emptyNameText();
        return result;
    }
    // Each piece ends in a comma and a blank, which joins it to the edi_time part below. The
    // values follow the same order, with the code last for the WHERE clause.
    QString sets;
    for (const QString& column : writtenColumns().split(QStringLiteral(", ")))
        sets += column + QStringLiteral(" = ?, ");
    QVariantList values = writtenValues(row);
    values << stampNow() << session().UserCode << row.code;
    Db::exec(QStringLiteral("UPDATE service SET ") + sets +
                 QStringLiteral("edi_time = ?, code_person_edi = ? WHERE code_service = ?"),
             values);
    result.ok = true;
    return result;
}

qint64 itemsUsing(qint64 code)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM actitm WHERE code_service = ?"), {code})
        .toLongLong();
}

QString remove(qint64 code)
{
    {
        Transaction tx;
        // The row lock makes an act that takes the service meanwhile wait for the outcome.
        Db::exec(QStringLiteral("SELECT 1 FROM service WHERE code_service = ? FOR UPDATE"), {code});
        // Counted after the row is locked, so the number reflects acts that were committed before
        // the lock was granted.
        const qint64 items = itemsUsing(code);
        if (items > 0)
            return usedByActsText(code, items);
        try {
            Db::exec(QStringLiteral("DELETE FROM service WHERE code_service = ?"), {code});
        } catch (const DbError& e) {
            // SQLSTATE 23503 is a foreign key violation: an item still refers to the service
            // although the count found none. It is reported as a refusal like the counted case,
            // and other errors are passed on.
            if (e.sqlState() != QLatin1String("23503"))
                throw;
            return usedByActsText(code, 1);
        }
        tx.commit();
    }
    return {};
}

} // namespace ServiceStore

ServiceLookup SelectServiceByCode(const QString& codeText, int restrict)
{
    // A restrict value other than 1 ignores the code text. With restrict 1, text that is not a
    // whole number runs no query and ends as no record.
    ServiceLookup lookup;
    QSqlQuery q;
    if (restrict == 1) {
        const auto code = parseWholeNumber(codeText, std::numeric_limits<qint32>::min(),
                                           std::numeric_limits<qint32>::max());
        if (code)
            q = Db::exec(QStringLiteral("SELECT * FROM service WHERE code_service = ? LIMIT 2"), {*code});
    } else {
        q = Db::exec(QStringLiteral("SELECT * FROM service LIMIT 2"));
    }
    int rows = 0;
    // The isActive test covers the case where no query was run.
    while (q.isActive() && q.next()) {
        if (++rows == 1)
            lookup.row = ServiceStore::fromRecord(q.record());
    }
    if (rows == 1) {
        lookup.code = lookup.row.code;
        return lookup;
    }
    // With two rows the first was already copied into the lookup, so it is cleared to keep a
    // caller from using an arbitrary service.
    lookup.row = ServiceRow();
    lookup.message = rows > 1 ? kServiceMoreThanOne : kServiceNoRecord;
    Prompt::info(lookup.message);
    return lookup;
}

} // namespace zz
