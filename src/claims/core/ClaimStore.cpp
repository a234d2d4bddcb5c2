/*
 * Writes claim documents and their rows to the database, reporting a refusal as a value while a
 * failing statement throws. The guarded methods share one path: open a Transaction, read the
 * document's finalised flag under a row lock through headerFinal, return a Refusal if the document
 * is gone or finalised, then log, write and commit. An early return leaves the Transaction
 * uncommitted. Row posting goes another way: the database function claim_post_row does its checks
 * and amounts in a single call. The caller's header or row is changed after the write has gone
 * through, so a refused call leaves it as it was.
 */
#include "ClaimStore.h"

#include "ClaimEntryState.h"
#include "ClaimNumbering.h"
#include "ClaimTexts.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <PersianInput.h>
#include <SessionState.h>

namespace zz {

namespace {

// A null QString is stored as NULL and an empty one as '', which are different values in the
// table. The null variant still carries the QString type, so the driver binds a NULL of a text
// type.
QVariant textOrNull(const QString& s)
{
    return s.isNull() ? QVariant(QMetaType::fromType<QString>()) : QVariant(s);
}

// What users type is stored in one form: dates and letter numbers with ASCII
// digits, texts with the Persian yeh and kaf.
QVariant dateText(const QString& s)
{
    // Null is tested before the conversion, so a missing date stays NULL whatever the conversion
    // makes of a null string.
    return textOrNull(s.isNull() ? s : PersianInput::digits(s));
}

QVariant plainText(const QString& s)
{
    return textOrNull(s.isNull() ? s : PersianInput::letters(s));
}

QVariant numberText(const QString& s)
{
    return textOrNull(s.isNull() ? s : PersianInput::searchText(s));
}

// Null stays null; anything else goes through toInt(), which yields 0 for text that is not a
// number. So "12" is bound as 12 and "abc" as 0.
QVariant intOrNull(const QVariant& v)
{
    return v.isNull() ? QVariant(QMetaType::fromType<int>()) : QVariant(v.toInt());
}

// The numbering call takes the group as text: group 5 becomes "5", and a header without a group
// gives a null string.
QString groupText(const ClaimHeader& h)
{
    return h.codeGroup.isNull() ? QString() : QString::number(h.codeGroup.toInt());
}

} // namespace

// A vanished row is reported with the same text as a vanished document. None gives a null string,
// so there is nothing to show.
QString RefusalText(ClaimStore::Refusal refusal)
{
    switch (refusal) {
    case ClaimStore::Refusal::None:
        return {};
    case ClaimStore::Refusal::Finalised:
        return ClaimTexts::kFinalised;
    case ClaimStore::Refusal::HasRows:
        return ClaimTexts::kDeleteRowsFirst;
    case ClaimStore::Refusal::DocumentGone:
    case ClaimStore::Refusal::RowGone:
        return ClaimTexts::kDocumentGone;
    case ClaimStore::Refusal::NumberTaken:
        return ClaimTexts::kNumberTaken;
    }
    return {};
}

// Must run inside the caller's transaction, because the row lock that keeps the answer true lasts
// until that transaction ends. FOR SHARE lets several users work on rows of one document together,
// yet makes an UPDATE that finalises it wait. FOR UPDATE is for callers about to change or delete
// the header itself, and waits for those share locks too.
std::optional<bool> ClaimStore::headerFinal(int headerId, bool forUpdate)
{
    QSqlQuery q =
        Db::exec(m_db,
                 QStringLiteral("SELECT COALESCE(Final_Edit, 0) FROM sup_ins_hdr WHERE id_sup_ins_hdr = ? ") +
                     (forUpdate ? QStringLiteral("FOR UPDATE") : QStringLiteral("FOR SHARE")),
                 {headerId});
    if (!q.next())
        return std::nullopt;
    // A stored NULL counts as not finalised. The result has three states, so callers test the
    // optional first and the flag inside it second.
    return q.value(0).toInt() != 0;
}

// Key, number, row and log entry are made in that order, and h is filled after the commit. If the
// number collides, h still holds what the user typed and can be corrected and sent again.
ClaimStore::Refusal ClaimStore::insertHeader(ClaimHeader& h, bool takeNumber)
{
    Transaction tx(m_db);
    const int id = int(NextCode::take(Keys::ClaimHeader, m_db));
    // A number is taken when the header has a type; without one, the number already in h is kept
    // even if takeNumber is set.
    QVariant number = h.number;
    if (takeNumber && h.type())
        number = TakeClaimDocumentNumber(*h.type(), groupText(h), m_db);
    const int user = session().UserCode;
    const QDateTime now = Clock::now();
    try {
        Db::exec(m_db,
                 QStringLiteral(
                     "INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, sdate, code_type, "
                     "code_group, ins_code_person, ins_time, Final_Edit) VALUES (?, ?, ?, ?, ?, ?, ?, 0)"),
                 {id, intOrNull(number), dateText(h.sdate), intOrNull(h.codeType), intOrNull(h.codeGroup),
                  user, now});
    } catch (const DbError& e) {
        // PostgreSQL refuses further statements in a transaction after an error, so the collision
        // can only be reported by leaving without a commit. Other database errors go on to the
        // caller.
        if (e.isUniqueViolation())
            return Refusal::NumberTaken;
        throw;
    }
    // The log call is given no connection. It belongs to this transaction only while m_db is the
    // connection the log itself writes on.
    WriteTableEvent(user, TableEvent::SupInsHdr, TableEvent::Add,
                    TableEvent::addSupInsHdrText(id, number.toString(), session().UserName),
                    TableEvent::kSupInsHdrAdded, 0);
    tx.commit();
    h.id = id;
    h.number = number;
    h.insCodePerson = user;
    // The same `now` went into the INSERT, so the header in memory carries the creation time that
    // was sent to the table.
    h.insTime = now;
    h.finalEdit = false;
    return Refusal::None;
}

// The exclusive lock comes first, so the header cannot be finalised or deleted between the check
// and the UPDATE. The log entry for an edit is not written here but in beginHeaderEdit, and the
// creator's stamps stay untouched.
ClaimStore::Refusal ClaimStore::updateHeader(ClaimHeader& h, bool takeNumber)
{
    Transaction tx(m_db);
    const auto final = headerFinal(h.id, true);
    if (!final)
        return Refusal::DocumentGone;
    if (*final)
        return Refusal::Finalised;
    QVariant number = h.number;
    if (takeNumber && h.type())
        number = TakeClaimDocumentNumber(*h.type(), groupText(h), m_db);
    try {
        Db::exec(m_db,
                 QStringLiteral(
                     "UPDATE sup_ins_hdr SET num_sup_ins_hdr = ?, sdate = ?, code_type = ?, code_group = ? "
                     "WHERE id_sup_ins_hdr = ?"),
                 {intOrNull(number), dateText(h.sdate), intOrNull(h.codeType), intOrNull(h.codeGroup), h.id});
    } catch (const DbError& e) {
        if (e.isUniqueViolation())
            return Refusal::NumberTaken;
        throw;
    }
    tx.commit();
    // Handed back after the commit, since a freshly taken number may differ from the one h came in
    // with.
    h.number = number;
    return Refusal::None;
}

// Called when an edit starts; it stores nothing but the log entry. Its share lock ends with the
// commit, so the document may still be finalised while the user types, which is why updateHeader
// checks the flag again.
ClaimStore::Refusal ClaimStore::beginHeaderEdit(const ClaimHeader& h)
{
    Transaction tx(m_db);
    const auto final = headerFinal(h.id, false);
    if (!final)
        return Refusal::DocumentGone;
    if (*final)
        return Refusal::Finalised;
    WriteTableEvent(session().UserCode, TableEvent::SupInsHdr, TableEvent::Edit,
                    TableEvent::editSupInsHdrText(h.id, h.number.toString(), session().UserName),
                    TableEvent::kSupInsHdrEdited, 0);
    tx.commit();
    return Refusal::None;
}

// The finalised test comes before the row test, so a finalised document that also has rows is
// reported as Finalised, not HasRows.
ClaimStore::Refusal ClaimStore::deleteHeader(const ClaimHeader& h)
{
    Transaction tx(m_db);
    const auto final = headerFinal(h.id, true);
    if (!final)
        return Refusal::DocumentGone;
    if (*final)
        return Refusal::Finalised;
    // Asked after the FOR UPDATE lock is held: insertServicePackage needs a share lock on the same
    // header, so it cannot add rows between this test and the DELETE.
    if (Db::scalar(m_db, QStringLiteral("SELECT EXISTS (SELECT 1 FROM sup_ins_itm WHERE id_sup_ins_hdr = ?)"),
                   {h.id})
            .toBool())
        return Refusal::HasRows;
    WriteTableEvent(session().UserCode, TableEvent::SupInsHdr, TableEvent::Delete,
                    TableEvent::deleteSupInsHdrText(h.id, h.number.toString(), session().UserName),
                    TableEvent::kSupInsHdrDeleted, 0);
    Db::exec(m_db, QStringLiteral("DELETE FROM sup_ins_hdr WHERE id_sup_ins_hdr = ?"), {h.id});
    tx.commit();
    return Refusal::None;
}

// The parameters are positional and must keep the order of the function's arguments; the result
// columns are read by position as well. On refusal, row is returned unchanged and the ceiling
// fields keep their defaults.
ClaimStore::RowPost ClaimStore::postRow(ClaimRow& row, bool checkFinal)
{
    // One call of claim_post_row (db/migrations/021): under the family lock
    // (and, for a new row, the numbering lock of row keys) it reads what was
    // paid, cuts the indemnity to the damage and to what is left of the
    // deciding ceiling, and writes the row with its stamps, in one
    // transaction and one round trip. The same rule answers operation 4141.
    RowPost result;
    const int user = session().UserCode;
    const QDateTime now = Clock::now();
    QSqlQuery q = Db::exec(
        m_db,
        QStringLiteral(
            "SELECT * FROM claim_post_row(?::integer, ?::integer, ?::integer, ?::integer, ?::integer, "
            "?::integer, ?::integer, ?::integer, ?::varchar, ?::varchar, ?::varchar, ?::numeric, "
            "?::numeric, ?::numeric, ?::varchar, ?::varchar, ?::varchar, ?::integer, ?::timestamp, "
            "?::integer <> 0)"),
        {row.isNew() ? QVariant(QMetaType::fromType<int>()) : QVariant(row.id),
         row.headerId,
         intOrNull(row.numDoc),
         row.codePerson,
         row.subCodePerson,
         row.codeCenter,
         row.codeType,
         row.codeService,
         dateText(row.sdate),
         dateText(row.tarkhisDate),
         dateText(row.itmRegDate),
         row.damage.toVariant(),
         row.price.toVariant(),
         row.repare.toVariant(),
         plainText(row.description),
         numberText(row.numLet),
         plainText(row.nameLocation),
         user,
         now,
         checkFinal ? 1 : 0});
    if (!q.next())
        throw DbError(QStringLiteral("claim_post_row returned no row"));
    // Column 0 is the outcome: 0 posted, 1 finalised, 2 document gone, and other values are taken
    // as a vanished row.
    switch (q.value(0).toInt()) {
    case 0:
        break;
    case 1:
        result.refusal = Refusal::Finalised;
        return result;
    case 2:
        result.refusal = Refusal::DocumentGone;
        return result;
    default:
        result.refusal = Refusal::RowGone;
        return result;
    }
    const bool cutToDamage = q.value(3).toBool();
    const bool over = q.value(4).toBool();
    const bool overIsService = q.value(5).toBool();
    const bool cutToRemaining = q.value(6).toBool();
    result.ceilingApplies = q.value(7).toBool();
    result.ceilingRemaining = Money::fromField(q.value(8));
    result.ceilingLimit = Money::fromField(q.value(9));
    result.ceilingUsed = Money::fromField(q.value(10));
    // The messages follow the order of the cuts. With damage 1000, a typed indemnity of 1200 and
    // 700 left under the ceiling, the cut to 1000 is told first and the remaining 700 last.
    if (cutToDamage)
        result.messages << ClaimTexts::kRepareAboveDamage;
    if (over)
        result.messages << (overIsService ? ClaimTexts::kServiceCeilingReached
                                          : ClaimTexts::kTypeCeilingReached);
    if (cutToRemaining)
        result.messages << ClaimTexts::kCeilingRemaining + result.ceilingRemaining.toString();
    // Must be read before row.id is replaced below; afterwards a new row would look like an edited
    // one and get the wrong stamps.
    const bool edited = !row.isNew();
    row.id = q.value(1).toInt();
    // The indemnity as stored replaces the typed one, so the caller goes on with the amount after
    // the cuts.
    row.repare = Money::fromField(q.value(2));
    if (edited) {
        row.ediCodePerson = user;
        row.ediTime = now;
    } else {
        row.insCodePerson = user;
        row.insTime = now;
    }
    return result;
}

// Logs the start of an edit without changing the row. The row is looked up by its key as well,
// because the document may still exist after another user has deleted the row.
ClaimStore::Refusal ClaimStore::beginRowEdit(const ClaimRow& row)
{
    Transaction tx(m_db);
    const auto final = headerFinal(row.headerId, false);
    if (!final)
        return Refusal::DocumentGone;
    if (*final)
        return Refusal::Finalised;
    if (!Db::scalar(m_db,
                    QStringLiteral("SELECT EXISTS (SELECT 1 FROM sup_ins_itm WHERE id_sup_ins_itm = ?)"),
                    {row.id})
             .toBool())
        return Refusal::RowGone;
    WriteTableEvent(session().UserCode, TableEvent::SupInsItm, TableEvent::Edit,
                    QStringLiteral("Edit Sup_Ins_itm  id_sup_ins_hdr=") + QString::number(row.headerId) +
                        QStringLiteral("  id_sup_ins_itm=") + QString::number(row.id) + QLatin1Char(' ') +
                        session().UserName,
                    TableEvent::kSupInsItmEdited, row.codePerson);
    tx.commit();
    return Refusal::None;
}

ClaimStore::Refusal ClaimStore::deleteRow(const ClaimRow& row)
{
    Transaction tx(m_db);
    const auto final = headerFinal(row.headerId, false);
    if (!final)
        return Refusal::DocumentGone;
    if (*final)
        return Refusal::Finalised;
    // COALESCE turns a missing person into 0, so a null result can only mean that the row is gone.
    // FOR UPDATE holds the row until the DELETE, and the log names the person stored in the table,
    // not the one in the caller's copy.
    const QVariant person = Db::scalar(
        m_db,
        QStringLiteral(
            "SELECT COALESCE(code_person, 0) FROM sup_ins_itm WHERE id_sup_ins_itm = ? FOR UPDATE"),
        {row.id});
    if (person.isNull())
        return Refusal::RowGone;
    WriteTableEvent(session().UserCode, TableEvent::SupInsItm, TableEvent::Delete,
                    TableEvent::deleteSupInsItmText(row.headerId, row.id, session().UserName),
                    TableEvent::kSupInsItmDeleted, person.toInt());
    Db::exec(m_db, QStringLiteral("DELETE FROM sup_ins_itm WHERE id_sup_ins_itm = ?"), {row.id});
    tx.commit();
    return Refusal::None;
}

// Returns -1 for a refusal and 0 when no row matched, so callers must keep the two apart. The
// refusal pointer may be null.
int ClaimStore::deleteZeroIndemnityRows(int headerId, Refusal* refusal)
{
    auto refuse = [refusal](Refusal r) {
        if (refusal)
            *refusal = r;
        return -1;
    };
    Transaction tx(m_db);
    const auto final = headerFinal(headerId, false);
    if (!final)
        return refuse(Refusal::DocumentGone);
    if (*final)
        return refuse(Refusal::Finalised);
    // RETURNING yields the rows this statement really deleted, so the log entries match the
    // deletions exactly. Rows whose m_repare is NULL do not equal 0 and stay.
    QSqlQuery q = Db::exec(m_db,
                           QStringLiteral("DELETE FROM sup_ins_itm WHERE id_sup_ins_hdr = ? AND m_repare = 0 "
                                          "RETURNING id_sup_ins_itm, code_person"),
                           {headerId});
    int deleted = 0;
    while (q.next()) {
        ++deleted;
        WriteTableEvent(session().UserCode, TableEvent::SupInsItm, TableEvent::Delete,
                        TableEvent::deleteSupInsItmText(headerId, q.value(0).toInt(), session().UserName),
                        TableEvent::kSupInsItmDeleted, q.value(1).toInt());
    }
    tx.commit();
    if (refusal)
        *refusal = Refusal::None;
    return deleted;
}

// Returns the keys in order of service code: for services 3 and 7, the first key belongs to 3. An
// empty list with Refusal::None means that the section type has no services.
QList<int> ClaimStore::insertServicePackage(const ClaimRow& pattern, Refusal* refusal)
{
    if (refusal)
        *refusal = Refusal::None;
    Transaction tx(m_db);
    if (!headerFinal(pattern.headerId, false)) {
        if (refusal)
            *refusal = Refusal::DocumentGone;
        return {};
    }
    QSqlQuery services = Db::exec(
        m_db, QStringLiteral("SELECT code_service FROM sup_ins_service WHERE c1 = ? ORDER BY code_service"),
        {pattern.codeType});
    // The codes are read out completely before the first insert, so no result is left half read
    // while keys are taken and rows written.
    QList<int> codes;
    while (services.next())
        codes << services.value(0).toInt();
    const int user = session().UserCode;
    const QDateTime now = Clock::now();
    QList<int> ids;
    for (int service : codes) {
        const int id = int(NextCode::take(Keys::ClaimRow, m_db));
        // The amounts start at 0, so rows never filled in are later matched by
        // deleteZeroIndemnityRows. The registration date is today's, not the pattern's, and the
        // user is stamped as both creator and editor.
        Db::exec(
            m_db,
            QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, "
                           "sub_code_person, code_center, code_type, code_service, sdate, m_damage, m_price, "
                           "m_repare, description, num_let, name_location, ins_code_person, ins_time, "
                           "edi_code_person, TarkhisDate, Itm_RegDate) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, '-', '', '', ?, ?, ?, ?, ?)"),
            {id, pattern.headerId, intOrNull(pattern.numDoc), pattern.codePerson, pattern.subCodePerson,
             pattern.codeCenter, pattern.codeType, service, dateText(pattern.sdate), user, now, user,
             dateText(pattern.tarkhisDate), ClaimsToday()});
        ids << id;
    }
    tx.commit();
    return ids;
}

// A single UPDATE covers the whole document, so its rows change together or not at all. A null
// numDoc or sdate clears that column in those rows.
int ClaimStore::copyToAllRows(int headerId, int codeCenter, const QVariant& numDoc, const QString& sdate)
{
    return Db::exec(m_db,
                    QStringLiteral("UPDATE sup_ins_itm SET code_center = ?, num_doc = ?, sdate = ? "
                                   "WHERE id_sup_ins_hdr = ?"),
                    {codeCenter, intOrNull(numDoc), dateText(sdate), headerId})
        .numRowsAffected();
}

int ClaimStore::setFinal(int headerId, const QString& date)
{
    return Db::exec(m_db,
                    QStringLiteral(
                        "UPDATE sup_ins_hdr SET Final_Edit = 1, Final_Date = ? WHERE id_sup_ins_hdr = ?"),
                    {date, headerId})
        .numRowsAffected();
}

// Both ends are included: 10 to 12 covers 10, 11 and 12. A first number above the last matches
// nothing and gives 0, and documents without a number are left out.
int ClaimStore::setFinalRange(int first, int last, const QString& date)
{
    Transaction tx(m_db);
    const int changed = Db::exec(m_db,
                                 QStringLiteral("UPDATE sup_ins_hdr SET Final_Edit = 1, Final_Date = ? "
                                                "WHERE num_sup_ins_hdr BETWEEN ? AND ?"),
                                 {date, first, last})
                            .numRowsAffected();
    tx.commit();
    return changed;
}

// Final_Date keeps its last value; Final_Edit alone decides whether a document counts as
// finalised.
int ClaimStore::clearFinal(int headerId)
{
    return Db::exec(m_db, QStringLiteral("UPDATE sup_ins_hdr SET Final_Edit = 0 WHERE id_sup_ins_hdr = ?"),
                    {headerId})
        .numRowsAffected();
}

} // namespace zz
