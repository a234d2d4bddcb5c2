/*
 * Reads, saves, settles, deletes and sums the trips of taxitel_service. A filter is first turned
 * into a condition: SQL that begins with AND and refers to the table as s, plus its bound values.
 * The list, the totals, the counts and the bulk commands append that same condition to "WHERE 1 >
 * 0", so they cover the same trips. Saving checks the trip first, then changes the queues and
 * writes the trip in one transaction, so they succeed or are undone together.
 */
#include "TripStore.h"

#include "TurnQueue.h"

#include <Clock.h>
#include <ModuleTables.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <SessionState.h>
#include <WholeNumber.h>

#include <QRegularExpression>

#include <limits>

namespace zz {

namespace {

// The columns of the list grid first, then the codes the form reads, then
// the order key (departure day and time never null, so keyset paging works
// over old rows without them).
const QString kListSelect = QStringLiteral(
    "SELECT s.code_service, s.time_out, s.time_in, pc.name_person, pd.name_person AS name_person_driver, "
    "m.name_machine, s.mabda, s.maghsad, s.saghf, s.bed, s.bes, s.sahm, s.tasviye, s.tarikh_out, s.anjam, "
    "s.tarikh_in, s.modat, s.post_time, s.code_person, s.code_driver, s.code_machine, s.code_path, "
    "s.code_kind_service, COALESCE(s.tarikh_out, '') AS out_day, COALESCE(s.time_out, '') AS out_time "
    "FROM taxitel_service s "
    "LEFT JOIN person pc ON pc.code_person = s.code_person "
    "LEFT JOIN person pd ON pd.code_person = s.code_driver "
    "LEFT JOIN taxitel_machine m ON m.code_machine = s.code_machine "
    "WHERE 1 > 0");

// The rows a command over the listed trips acts on.
QString listedCodes(const TripCondition& c)
{
    // The subquery supplies the alias s that conditions use, so the UPDATE or DELETE around it
    // needs no alias of its own.
    return QStringLiteral("SELECT s.code_service FROM taxitel_service s WHERE 1 > 0") + c.where;
}

// Two digits are required on both sides: "09:05" and "23:59" match, "9:05" and "24:00" do not.
bool isTripTime(const QString& text)
{
    static const QRegularExpression hhmm(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return hhmm.match(text).hasMatch();
}

bool flag(const QSqlRecord& r, const char* column)
{
    return ModuleTables::flagValue(r.value(QLatin1String(column)));
}

// A trip holds 0 for "none chosen" and the table holds NULL. Reading NULL back as a number gives 0
// again, so the two forms round-trip.
QVariant codeOrNull(qint64 code)
{
    return code == 0 ? QVariant() : QVariant(code);
}

// The 21 values follow the order of kTripColumns, and save() appends its own values after them; a
// new column must go into both lists at the same place and gain a mark in both statements. An
// empty return date or time is stored as NULL.
QVariantList tripValues(const TripRow& t)
{
    return {codeOrNull(t.codePerson),
            codeOrNull(t.codeDriver),
            codeOrNull(t.codeMachine),
            codeOrNull(t.codePath),
            codeOrNull(t.codeKindService),
            PersianInput::letters(t.mabda),
            PersianInput::letters(t.maghsad),
            t.tarikhOut,
            t.timeOut,
            t.tarikhIn.isEmpty() ? QVariant() : QVariant(t.tarikhIn),
            t.timeIn.isEmpty() ? QVariant() : QVariant(t.timeIn),
            t.anjam ? 1 : 0,
            t.tasviye ? 1 : 0,
            t.rayegan ? 1 : 0,
            t.modat,
            t.saghf.toVariant(),
            t.bed.toVariant(),
            t.bes.toVariant(),
            t.darsad,
            t.sahm.toVariant(),
            PersianInput::letters(t.sharh)};
}

const QString kTripColumns = QStringLiteral(
    "code_person, code_driver, code_machine, code_path, code_kind_service, mabda, maghsad, tarikh_out, "
    "time_out, tarikh_in, time_in, anjam, tasviye, rayegan, modat, saghf, bed, bes, darsad, sahm, sharh");

} // namespace

// Columns are found by name, so the record needs all of them. The list select leaves out rayegan,
// darsad and sharh; a trip that will be saved again should therefore come from read(), which
// selects the whole row.
TripRow TripRow::fromRecord(const QSqlRecord& r)
{
    TripRow t;
    auto code = [&](const char* c) { return r.value(QLatin1String(c)).toLongLong(); };
    auto text = [&](const char* c) { return r.value(QLatin1String(c)).toString().trimmed(); };
    t.code = code("code_service");
    t.codePerson = code("code_person");
    t.codeDriver = code("code_driver");
    t.codeMachine = code("code_machine");
    t.codePath = code("code_path");
    t.codeKindService = code("code_kind_service");
    t.mabda = text("mabda");
    t.maghsad = text("maghsad");
    t.tarikhOut = text("tarikh_out");
    t.timeOut = text("time_out");
    t.tarikhIn = text("tarikh_in");
    t.timeIn = text("time_in");
    t.anjam = flag(r, "anjam");
    t.tasviye = flag(r, "tasviye");
    t.rayegan = flag(r, "rayegan");
    t.modat = code("modat");
    t.saghf = Money::fromField(r.value(QStringLiteral("saghf")));
    t.bed = Money::fromField(r.value(QStringLiteral("bed")));
    t.bes = Money::fromField(r.value(QStringLiteral("bes")));
    t.darsad = code("darsad");
    t.sahm = Money::fromField(r.value(QStringLiteral("sahm")));
    t.sharh = text("sharh");
    return t;
}

bool IsValidPercent(qint64 percent)
{
    return percent >= 0 && percent <= 100;
}

// A fare of 250000 at 15 percent gives 37500. The percent is not checked here; save() checks it
// before calling.
Money AgencyShare(const Money& fare, qint64 percent)
{
    return fare.mulRatio(percent, 100);
}

QString TripDateNow()
{
    return persianDateText(Clock::today());
}

// The zero-padded 24-hour form is the one isTripTime accepts.
QString TripTimeNow()
{
    return Clock::now().toString(QStringLiteral("HH:mm"));
}

namespace TripStore {

QString badPercentText(qint64 percent)
{
    return QStringLiteral("درصد آژانس باید از 0 تا 100 باشد (نوشته شده: %1)").arg(percent);
}

QString badDateText(const QString& date)
{
    return QStringLiteral("تاریخ «%1» درست نیست").arg(date);
}

QString badTimeText(const QString& time)
{
    return QStringLiteral("ساعت «%1» درست نیست").arg(time);
}

QString badCodeText(const QString& text)
{
    return QStringLiteral("«%1» کد نیست: فقط عدد بنویسید").arg(text);
}

// On an error the SQL is empty or only partly built. A caller must test error before using the
// result, because an unfinished condition matches more trips than were asked for, which matters
// most for the bulk commands.
TripCondition condition(const TripFilter& f)
{
    TripCondition c;
    const QString d1 = PersianInput::digits(f.dateFrom.trimmed());
    const QString d2 = PersianInput::digits(f.dateTo.trimmed());
    for (const QString& d : {d1, d2})
        if (!d.isEmpty() && !isValidPersianDate(d)) {
            c.error = badDateText(d);
            return c;
        }
    // Two dates select the days from the first to the second, both included, and a reversed pair
    // matches nothing. One date alone, whichever box it is in, means that single day and not an
    // open range.
    if (!d1.isEmpty() && !d2.isEmpty()) {
        c.where += QStringLiteral(" AND s.tarikh_out BETWEEN ? AND ?");
        c.params << d1 << d2;
    } else if (!d1.isEmpty() || !d2.isEmpty()) {
        c.where += QStringLiteral(" AND s.tarikh_out = ?");
        c.params << (d1.isEmpty() ? d2 : d1);
    }
    // The pairs point at the filter's own strings and keep each text beside its SQL piece, so the
    // piece and its value are added together in the loop.
    const std::pair<const QString*, const char*> codes[] = {
        {&f.customer, " AND s.code_person = ?"},
        {&f.driver, " AND s.code_driver = ?"},
        {&f.path, " AND s.code_path = ?"},
        {&f.machine, " AND s.code_machine = ?"},
    };
    for (const auto& [text, piece] : codes) {
        const QString t = text->trimmed();
        if (t.isEmpty())
            continue;
        // The upper bound is the largest 32-bit integer, so 2147483648 is refused with the same
        // message as text that is not a number.
        const auto code = parseWholeNumber(t, 0, std::numeric_limits<qint32>::max());
        if (!code) {
            c.error = badCodeText(t);
            return c;
        }
        c.where += QLatin1String(piece);
        c.params << *code;
    }
    // These pieces have no marks, so they add no parameters. The negative ones count NULL as not
    // set. The boxes are joined by AND, so ticking both boxes of a pair matches no trip.
    const std::pair<bool, const char*> flags[] = {
        {f.settled, " AND s.tasviye = 1"}, {f.notSettled, " AND COALESCE(s.tasviye, 0) = 0"},
        {f.done, " AND s.anjam = 1"},      {f.notDone, " AND COALESCE(s.anjam, 0) = 0"},
        {f.free, " AND s.rayegan = 1"},    {f.notFree, " AND COALESCE(s.rayegan, 0) = 0"},
    };
    for (const auto& [on, piece] : flags)
        if (on)
            c.where += QLatin1String(piece);
    return c;
}

// The date is bound as given, without the check that condition() makes, so the caller must pass a
// valid day in the stored form.
TripCondition day(const QString& persianDate)
{
    TripCondition c;
    c.where = QStringLiteral(" AND s.tarikh_out = ?");
    c.params << persianDate;
    return c;
}

// An empty condition matches every trip; given to removeAll() it empties the table.
TripCondition everything()
{
    return {};
}

// The key columns are names the select produces, not table columns. The trip code comes last to
// make the key unique, since several trips can leave at the same minute.
PagedStatement list(const TripCondition& c)
{
    PagedStatement s;
    s.sql = kListSelect + c.where;
    s.params = c.params;
    s.keyColumns = {QStringLiteral("out_day"), QStringLiteral("out_time"), QStringLiteral("code_service")};
    return s;
}

PagedStatement listInEntryOrder(const TripCondition& c)
{
    PagedStatement s = list(c);
    s.keyColumns = {QStringLiteral("code_service")};
    return s;
}

// The sums are wrapped in COALESCE because sum over no rows is NULL; a condition that matches
// nothing gives zeros.
TripTotals totals(const TripCondition& c)
{
    QSqlQuery q = Db::exec(QStringLiteral("SELECT COALESCE(sum(s.saghf), 0), COALESCE(sum(s.bed), 0), "
                                          "COALESCE(sum(s.bes), 0), COALESCE(sum(s.sahm), 0) "
                                          "FROM taxitel_service s WHERE 1 > 0") +
                               c.where,
                           c.params);
    TripTotals t;
    if (q.next()) {
        t.saghf = Money::fromField(q.value(0));
        t.bed = Money::fromField(q.value(1));
        t.bes = Money::fromField(q.value(2));
        t.sahm = Money::fromField(q.value(3));
    }
    return t;
}

qint64 count(const TripCondition& c)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM taxitel_service s WHERE 1 > 0") + c.where,
                      c.params)
        .toLongLong();
}

std::optional<TripRow> read(qint64 code, QSqlDatabase db)
{
    QSqlQuery q =
        Db::exec(db, QStringLiteral("SELECT * FROM taxitel_service WHERE code_service = ?"), {code});
    if (!q.next())
        return std::nullopt;
    return TripRow::fromRecord(q.record());
}

// A code of 0 adds a trip and any other code updates that trip. The result's fields for the queues
// are filled before the trip is written, so they count only when ok is true.
TripSaveResult save(const TripRow& trip, const TripSaveOptions& o, QSqlDatabase db)
{
    TripSaveResult r;
    // The checks all come before the transaction, so a refused trip has taken no driver from the
    // queue and removed no customer from the waiting list.
    if (!IsValidPercent(trip.darsad)) {
        r.message = badPercentText(trip.darsad);
        return r;
    }
    if (!isValidPersianDate(trip.tarikhOut)) {
        r.message = badDateText(trip.tarikhOut);
        return r;
    }
    if (!trip.tarikhIn.isEmpty() && !isValidPersianDate(trip.tarikhIn)) {
        r.message = badDateText(trip.tarikhIn);
        return r;
    }
    // Either time may be empty, as may the return date, but the departure date is required by the
    // check above.
    for (const QString& time : {trip.timeOut, trip.timeIn})
        if (!time.isEmpty() && !isTripTime(time)) {
            r.message = badTimeText(time);
            return r;
        }
    // Work goes on in a copy because the share and perhaps the driver are replaced. The share is
    // computed anew from bed and darsad, so whatever the caller put in sahm is ignored.
    TripRow t = trip;
    t.sahm = AgencyShare(t.bed, t.darsad);
    // One stamp is taken for the whole save, so the times written to the trip are equal.
    const QDateTime now = TurnQueue::stampNow();
    const int user = session().UserCode;

    Transaction tx(db);
    if (o.takeHeadDriver) {
        // The head row is locked by one saving transaction at a time; another
        // one saving now skips it and takes the next driver.
        const QString head = QStringLiteral("SELECT id FROM taxitel_turn WHERE code_person > 0 "
                                            "ORDER BY sdate, id LIMIT 1 FOR UPDATE SKIP LOCKED");
        // The driver at the head replaces any driver already in the trip. With removal, DELETE ...
        // RETURNING takes the row out and reads its code in one statement; without it, the row
        // stays queued but locked until the transaction ends. When no row is free the value is
        // NULL, so the driver becomes 0, is stored as NULL, and the trip is still saved.
        const QVariant driver =
            o.removeDriverFromQueue
                ? Db::scalar(db, QStringLiteral("DELETE FROM taxitel_turn WHERE id = (") + head +
                                     QStringLiteral(") RETURNING code_person"))
                : Db::scalar(db, QStringLiteral("SELECT code_person FROM taxitel_turn WHERE id = (") + head +
                                     QStringLiteral(")"));
        r.queueWasEmpty = driver.isNull();
        t.codeDriver = driver.toLongLong();
    } else if (o.removeDriverFromQueue && t.codeDriver > 0) {
        // A driver chosen by hand may stand anywhere in the queue, so the removal goes by code and
        // not by position.
        TurnQueue::removeDriver(t.codeDriver, db);
    }
    if (o.removeCustomerFromWaiting && t.codePerson > 0) {
        // RETURNING yields an id only if a row was deleted, which tells whether the customer was
        // waiting at all.
        r.customerRemoved = !Db::scalar(db,
                                        QStringLiteral("DELETE FROM taxitel_expect WHERE code_person = ? "
                                                       "RETURNING id"),
                                        {t.codePerson})
                                 .isNull();
    }
    // Read after the delete and on the same connection, so the customer just removed is no longer
    // seen as waiting.
    if (o.removeCustomerFromWaiting)
        r.nextWaiting = TurnQueue::firstWaiting(db);

    QVariantList values = tripValues(t);
    if (t.code == 0) {
        // A new trip gets the same user and time twice: once as the last change and once as the
        // insertion. With the 21 trip values this makes the 25 marks.
        values << user << now << user << now;
        r.code =
            Db::scalar(db,
                       QStringLiteral("INSERT INTO taxitel_service (") + kTripColumns +
                           QStringLiteral(", code_user, post_time, ins_code_person, ins_time) VALUES "
                                          "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                                          "?, ?, ?, ?) RETURNING code_service"),
                       values)
                .toLongLong();
    } else {
        // A trip ticked settled in the form records who settled it and when.
        const int settled = t.tasviye ? 1 : 0;
        // The order follows the marks: four values complete the 25 of the column list, then each
        // CASE takes the settled flag and the value to write, and the code closes the WHERE
        // clause.
        values << user << now << user << now << settled << user << settled << now << t.code;
        // In an UPDATE the right-hand side sees the row's old values, so COALESCE(tasviye, 0) = 0
        // asks whether the trip was unsettled before this save. Going from 0 to 1 writes the user
        // and time; saving a trip that was already 1 keeps the first settler.
        const QVariant code = Db::scalar(
            db,
            QStringLiteral("UPDATE taxitel_service SET (") + kTripColumns +
                QStringLiteral(", code_user, post_time, edi_code_person, edi_time) = "
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?), "
                               "tasviye_code_person = CASE WHEN ? = 1 AND COALESCE(tasviye, 0) = 0 THEN ? "
                               "ELSE tasviye_code_person END, "
                               "tasviye_time = CASE WHEN ? = 1 AND COALESCE(tasviye, 0) = 0 THEN ? "
                               "ELSE tasviye_time END "
                               "WHERE code_service = ? RETURNING code_service"),
            values);
        // No code comes back when no row matched, which means the trip was deleted after the form
        // read it.
        if (code.isNull()) {
            r.message = QStringLiteral("این سرویس در این فاصله حذف شده است");
            return r; // rolled back: the queues stay as they were
        }
        r.code = t.code;
    }
    // This comes after the removals above, so a driver taken from the queue for this trip can be
    // entered again. It uses the driver of the copy, which may be the one just taken from the
    // head.
    if (o.requeueDriver && t.codeDriver > 0)
        r.driverRequeued = TurnQueue::addDriver(t.codeDriver, db);
    // ok is set only after the commit, so a caller that sees it can rely on both the trip and the
    // queues being stored.
    tx.commit();
    r.ok = true;
    r.driver = t.codeDriver;
    return r;
}

void remove(qint64 code, QSqlDatabase db)
{
    Db::exec(db, QStringLiteral("DELETE FROM taxitel_service WHERE code_service = ?"), {code});
}

// True means this call settled the trip. A trip that is missing or already settled returns false,
// and the test inside the UPDATE keeps a second user from overwriting who settled it first.
bool settle(qint64 code, QSqlDatabase db)
{
    return !Db::scalar(db,
                       QStringLiteral("UPDATE taxitel_service SET tasviye = 1, tasviye_code_person = ?, "
                                      "tasviye_time = ? WHERE code_service = ? AND COALESCE(tasviye, 0) = 0 "
                                      "RETURNING code_service"),
                       {session().UserCode, TurnQueue::stampNow(), code})
                .isNull();
}

// Counts the trips settleAll() would change for the same condition at that moment.
qint64 unsettled(const TripCondition& c)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM taxitel_service s WHERE 1 > 0") + c.where +
                          QStringLiteral(" AND COALESCE(s.tasviye, 0) = 0"),
                      c.params)
        .toLongLong();
}

qint64 settleAll(const TripCondition& c, QSqlDatabase db)
{
    Transaction tx(db);
    // The user and time come first because their marks stand in SET, ahead of those in the
    // subquery. A condition for driver 7 binds as {user, time, 7}.
    QVariantList params{session().UserCode, TurnQueue::stampNow()};
    params += c.params;
    QSqlQuery q =
        Db::exec(db,
                 QStringLiteral("UPDATE taxitel_service SET tasviye = 1, tasviye_code_person = ?, "
                                "tasviye_time = ? WHERE COALESCE(tasviye, 0) = 0 AND code_service IN (") +
                     listedCodes(c) + QStringLiteral(")"),
                 params);
    // Trips that were already settled are left out by the WHERE clause, so they keep their settler
    // and are not in this number.
    const qint64 n = q.numRowsAffected();
    tx.commit();
    return n;
}

// Settled trips are deleted along with the rest unless the condition excludes them. The driver
// queue and the waiting list are not touched.
qint64 removeAll(const TripCondition& c, QSqlDatabase db)
{
    Transaction tx(db);
    QSqlQuery q = Db::exec(db,
                           QStringLiteral("DELETE FROM taxitel_service WHERE code_service IN (") +
                               listedCodes(c) + QStringLiteral(")"),
                           c.params);
    const qint64 n = q.numRowsAffected();
    tx.commit();
    return n;
}

namespace {

// key and from are pasted into the SQL, so they must be fixed text from the code and never typed
// input. from has to name the trip table s, for the sums and the condition. GROUP BY 1 refers to
// the key expression, which spares repeating it.
QList<TripSums> sums(const TripCondition& c, const QString& key, const QString& from)
{
    QSqlQuery q = Db::exec(
        QStringLiteral("SELECT ") + key +
            QStringLiteral(", count(*), COALESCE(sum(s.saghf), 0), COALESCE(sum(s.bed), 0), "
                           "COALESCE(sum(s.bes), 0), COALESCE(sum(s.sahm), 0) FROM ") +
            from + QStringLiteral(" WHERE 1 > 0") + c.where + QStringLiteral(" GROUP BY 1 ORDER BY 1"),
        c.params);
    QList<TripSums> out;
    while (q.next()) {
        TripSums s;
        s.key = q.value(0).toString();
        s.trips = q.value(1).toLongLong();
        s.totals = {Money::fromField(q.value(2)), Money::fromField(q.value(3)), Money::fromField(q.value(4)),
                    Money::fromField(q.value(5))};
        out << s;
    }
    return out;
}

} // namespace

// The code is part of the key, so two drivers with the same name keep separate sums. Trips without
// a driver gather under 0. The key is text and sorts as text, so driver 10 comes before driver 2.
QList<TripSums> sumsByDriver(const TripCondition& c)
{
    return sums(c, QStringLiteral("COALESCE(s.code_driver, 0) || ' ' || COALESCE(p.name_person, '')"),
                QStringLiteral("taxitel_service s LEFT JOIN person p ON p.code_person = s.code_driver"));
}

// Old trips with a NULL departure day fall into one group with an empty key.
QList<TripSums> sumsByDate(const TripCondition& c)
{
    return sums(c, QStringLiteral("COALESCE(s.tarikh_out, '')"), QStringLiteral("taxitel_service s"));
}

// A driver with several cars gets the one with the lowest code. min over no rows is NULL, which
// becomes 0, the value a trip uses for no car.
qint64 carOfDriver(qint64 driver)
{
    return Db::scalar(QStringLiteral("SELECT min(code_machine) FROM taxitel_machine WHERE code_person = ?"),
                      {driver})
        .toLongLong();
}

} // namespace TripStore

} // namespace zz
