/*
 * Runs the two commands that act on a whole household, found by comparing up_national_id with a
 * number taken from the head's row. Both go through checks that each end in -1 before anything is
 * written: the user's right, that the row is a head, and that its number is not blank. Activation
 * is one UPDATE; deletion locks the members, looks for claims, logs, deletes and commits, then
 * clears the cached names.
 */
#include "PersonHousehold.h"

#include "TPerson_FDM.h"

#include <ActivityLog.h>
#include <Database.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <Rights.h>
#include <SessionState.h>

#include <QStringList>

namespace zz::PersonHousehold {

namespace {

const QString kNoPermission = QStringLiteral(" No Permission ");
const QString kNoPermissionDelete = QStringLiteral(" No Permission  ");

QString describe(const QVariant& code, const QVariant& name)
{
    return code.toString() + QLatin1Char(' ') + name.toString();
}

} // namespace

bool IsHead(const QSqlRecord& person)
{
    // A null relation would also convert to 0, so without the null test a person with no relation,
    // or an empty record, would pass as a head.
    const QVariant relation = person.value(QStringLiteral("code_relation"));
    return !relation.isNull() && relation.toInt() == 0;
}

int ActivateHousehold(const QSqlRecord& head)
{
    const SessionState& s = session();
    if (!HasRight(QStringLiteral("ab_admin"), QStringLiteral("person_access"), s.UserCode) && !s.IsAdmin) {
        Prompt::info(kNoPermission);
        return -1;
    }
    if (!Prompt::ask(kAskActivate))
        return -1;
    if (!IsHead(head)) {
        Prompt::info(kNotHead);
        return -1;
    }
    // Activation matches on the head's own up_national_id, whereas DeleteHousehold starts from
    // national_id.
    const QString household = head.value(QStringLiteral("up_national_id")).toString();
    // A blank number would reach every person who has no head number.
    if (household.trimmed().isEmpty()) {
        Prompt::info(kNoHeadNumber);
        return -1;
    }
    QSqlQuery update = Db::exec(QStringLiteral("UPDATE person SET active = 1, Code_ActiveType = 1 "
                                               "WHERE up_national_id = ?"),
                                {household});
    Prompt::info(kActivated);
    return update.numRowsAffected();
}

int DeleteHousehold(const QSqlRecord& head)
{
    const SessionState& s = session();
    if (!HasRight(QStringLiteral("ab_del"), QStringLiteral("person_access"), s.UserCode)) {
        Prompt::info(kNoPermissionDelete);
        return -1;
    }
    if (!IsHead(head)) {
        Prompt::info(kNotHeadForDelete);
        return -1;
    }
    const QVariant headCode = head.value(QStringLiteral("code_person"));
    // The head's text goes in first, ahead of the members read below. A head whose up_national_id
    // is their own number is read again there, which gives the second log entry.
    QStringList logTexts{describe(headCode, head.value(QStringLiteral("name_person")))};
    const QString nationalId = head.value(QStringLiteral("national_id")).toString();
    // A blank number would delete every person who has no head number.
    if (nationalId.trimmed().isEmpty()) {
        Prompt::info(kNoHeadNumber);
        return -1;
    }

    // HasClaimRows answers false when the deletion must not go on. This early call covers the
    // head, who is missing from the member query if their up_national_id differs from their
    // national_id.
    if (!TPerson_FDM::HasClaimRows(headCode.toLongLong(), true))
        return -1;

    // The check and the deletion run in one transaction, with the household's
    // rows locked, so nobody changes the household in between. Its verdict is
    // shown once the transaction has ended.
    int withClaims = 0;
    int count = 0;
    QList<qint64> codes;
    {
        Transaction tx;
        QSqlQuery members =
            Db::exec(QStringLiteral("SELECT code_person, name_person FROM person "
                                    "WHERE up_national_id = ? ORDER BY code_person FOR UPDATE"),
                     {nationalId});
        while (members.next()) {
            const qint64 code = members.value(0).toLongLong();
            // One member counted here is enough to keep the whole household: with three members
            // and one refusal, withClaims is 1 and neither the log nor the DELETE is reached.
            if (!TPerson_FDM::HasClaimRows(code, false))
                ++withClaims;
            codes << code;
            logTexts << describe(members.value(0), members.value(1));
        }
        if (withClaims == 0) {
            for (const QString& text : logTexts)
                WriteTableEvent(s.UserCode, TableEvent::Person, TableEvent::Delete,
                                QStringLiteral(" Delete Person ") + text, QStringLiteral("description2"), 0);
            // The second condition removes the head even when their up_national_id is not their
            // own number. The count therefore comes from this statement and not from the size of
            // codes.
            QSqlQuery removed =
                Db::exec(QStringLiteral("DELETE FROM person WHERE up_national_id = ? OR national_id = ?"),
                         {nationalId, nationalId});
            count = removed.numRowsAffected();
            tx.commit();
        }
    }
    if (withClaims > 0) {
        Prompt::info(kHasClaims);
        return -1;
    }
    // Names are forgotten only after the commit, so a refused deletion leaves them alone. The head
    // is forgotten separately because codes may not contain them.
    for (qint64 code : codes)
        PersonNames::forget(code);
    PersonNames::forget(headCode.toLongLong());
    Prompt::info(kDeleted);
    return count;
}

} // namespace zz::PersonHousehold
