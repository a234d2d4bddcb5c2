/*
 * Applies one change to all persons who share a head's number, after a confirmation and a set of
 * checks. Each change asks first, then tests its input, then updates person, and hands back a
 * status with the number of rows. The helpers show the message and build the result together, so
 * callers need not show it again. Only the renumbering needs a lock and a transaction, because it
 * searches before it writes and updates two columns.
 */
#include "HouseholdChanges.h"

#include "PersonHousehold.h"
#include "PersonLocks.h"
#include "TPerson_FDM.h"

#include <Database.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <WholeNumber.h>

#include <QSqlQuery>
#include <optional>

namespace zz::HouseholdChanges {

namespace {

Result refused(const QString& message)
{
    Prompt::info(message);
    return {Status::Refused, 0};
}

Result done(const QString& message, int rows)
{
    Prompt::info(message);
    return {Status::Done, rows};
}

// The code a picker left in its hidden box; nothing when none was picked.
std::optional<qint64> pickedCode(const QString& text)
{
    return parseWholeNumber(text);
}

bool isBlank(const QString& text)
{
    return text.trimmed().isEmpty();
}

// The household column a move changes; only these two statements exist.
enum class MoveColumn
{
    Location,
    Company,
};

// The question comes before the checks, so an operator who declines never sees a complaint about
// the input.
Result moveHousehold(MoveColumn column, const QString& headNationalId, const QString& picked)
{
    if (!Prompt::ask(kAskChangeLocation))
        return {Status::Declined, 0};
    const std::optional<qint64> code = pickedCode(picked);
    if (!code)
        return refused(column == MoveColumn::Location ? kPickLocation : kPickCompany);
    // A blank number would move every person who has no head number.
    if (isBlank(headNationalId))
        return refused(kNoHeadNumber);
    // The column name cannot be a bound value, so the enum picks one of two fixed texts and no
    // caller text enters the SQL.
    const QString sql = column == MoveColumn::Location
                            ? QStringLiteral("UPDATE person SET code_location = ? WHERE up_national_id = ?")
                            : QStringLiteral("UPDATE person SET Code_Company = ? WHERE up_national_id = ?");
    QSqlQuery update = Db::exec(sql, {*code, headNationalId});
    // A head number that matches nobody still ends as Done, with 0 rows.
    return done(kLocationChanged, update.numRowsAffected());
}

// The reason and the date of a deactivation; a message when one is missing.
std::optional<QString> deactivationFault(const QString& dateText, const QString& pickedReason)
{
    // The reason is tested before the date, so when both are wrong only the reason's message
    // appears. An empty optional means both are usable.
    const std::optional<qint64> reason = pickedCode(pickedReason);
    // Code 1 means active: it is never a reason of inactivity.
    if (!reason || *reason == 1)
        return kPickReason;
    if (!isValidPersianDate(dateText))
        return kBadDate;
    return std::nullopt;
}

} // namespace

Result ChangeLocation(const QString& headNationalId, const QString& pickedCodeLocation)
{
    return moveHousehold(MoveColumn::Location, headNationalId, pickedCodeLocation);
}

Result ChangeCompany(const QString& headNationalId, const QString& pickedCodeCompany)
{
    return moveHousehold(MoveColumn::Company, headNationalId, pickedCodeCompany);
}

bool CheckNationalIdLength(const QString& typed)
{
    const QString trimmed = typed.trimmed();
    // Blank passes, so the box can be left without entering a number; ChangeNationalId itself
    // refuses a blank one.
    if (trimmed.isEmpty() || trimmed.size() == kNationalIdChars)
        return true;
    Prompt::info(kNationalIdLength);
    return false;
}

Result ChangeNationalId(const QString& oldNationalId, const QString& typedNewNationalId)
{
    if (!Prompt::ask(kAskChangeNationalId))
        return {Status::Declined, 0};
    // Digits are converted before the length test and the search, so both work on the text that
    // will be stored.
    const QString newId = PersianInput::digits(typedNewNationalId).trimmed();
    if (newId.isEmpty())
        return refused(kEnterNationalId);
    // A blank old number would renumber every person who has no head number.
    if (isBlank(oldNationalId))
        return refused(kNoHeadNumber);
    if (newId.size() != kNationalIdChars)
        return refused(kNationalIdLength);

    // The search and the two statements run under the lock every writer of
    // national ids takes, so no other workstation stores the same number in
    // between. A refusal is shown once the transaction has ended.
    QVariant holder;
    int rows = 0;
    {
        Transaction tx;
        PersonLocks::LockNationalIds();
        // A person whose own national_id matches is preferred over a member of that household.
        // COALESCE is needed because PostgreSQL puts NULL first in descending order, which would
        // rank persons without a number above the real holder.
        holder =
            Db::scalar(QStringLiteral("SELECT code_person FROM person "
                                      "WHERE national_id = ? OR up_national_id = ? "
                                      "ORDER BY COALESCE(national_id = ?, false) DESC, code_person LIMIT 1"),
                       {newId, newId, newId});
        // No holder means the number is free. Entering the head's present number again finds the
        // head and is refused as a duplicate.
        if (holder.isNull()) {
            QSqlQuery family =
                Db::exec(QStringLiteral("UPDATE person SET up_national_id = ? WHERE up_national_id = ?"),
                         {newId, oldNationalId});
            // Only the household update is counted. A head listed under the number with three
            // dependants gives 4, and the head's own national_id below adds nothing.
            rows = family.numRowsAffected();
            Db::exec(QStringLiteral("UPDATE person SET national_id = ? WHERE national_id = ?"),
                     {newId, oldNationalId});
            tx.commit();
        }
    }
    if (!holder.isNull())
        return refused(TPerson_FDM::duplicateNationalIdText(holder.toLongLong()));
    return done(kNationalIdChanged, rows);
}

Result DeactivateHousehold(const QSqlRecord& current, const QString& typedDate, const QString& pickedReason)
{
    const QString dateText = PersianInput::digits(typedDate);
    if (!Prompt::ask(kAskDeactivate))
        return {Status::Declined, 0};
    // Only a head may be given, since the update reaches everybody who shares the row's
    // up_national_id, not just this person.
    if (!PersonHousehold::IsHead(current))
        return refused(PersonHousehold::kNotHead);
    if (const std::optional<QString> fault = deactivationFault(dateText, pickedReason))
        return refused(*fault);
    const QString household = current.value(QStringLiteral("up_national_id")).toString();
    if (isBlank(household))
        return refused(kNoHeadNumber);
    // Reading the reason without a test is sound here: deactivationFault has already refused text
    // that does not parse.
    QSqlQuery update = Db::exec(QStringLiteral("UPDATE person SET Active = 0, edate = ?, Code_ActiveType = ? "
                                               "WHERE up_national_id = ?"),
                                {dateText, *pickedCode(pickedReason), household});
    return done(kDeactivated, update.numRowsAffected());
}

Result DeactivateListed(const QString& typedDate, const QString& pickedReason)
{
    const QString dateText = PersianInput::digits(typedDate);
    if (!Prompt::ask(kAskDeactivate))
        return {Status::Declined, 0};
    if (const std::optional<QString> fault = deactivationFault(dateText, pickedReason))
        return refused(*fault);
    // Inside the subquery Active belongs to the work list, not to person. The btrim test drops
    // NULL numbers as well as blank ones, because comparing NULL is never true.
    QSqlQuery update =
        Db::exec(QStringLiteral("UPDATE person SET Active = 0, edate = ?, Code_ActiveType = ? "
                                "WHERE up_national_id IN (SELECT NationalCode FROM Person_National_temp "
                                "WHERE Active = 0 AND btrim(NationalCode) <> '')"),
                 {dateText, *pickedCode(pickedReason)});
    return done(kDeactivated, update.numRowsAffected());
}

int RequeryPersonListAt(TPerson_FDM& dm, const QString& nationalId)
{
    dm.RefreshPersonList();
    // The row is looked up after the refresh, since earlier row numbers no longer apply. A person
    // found but not selectable also gives -1.
    const int row = dm.Q_person.loadUntil(QStringLiteral("national_id"), nationalId);
    return row >= 0 && dm.SelectRow(row) ? row : -1;
}

} // namespace zz::HouseholdChanges
