/*
 * Proposes and takes numbers for claim documents and rows, and loads two settings into
 * ClaimEntryState. The Next functions only read the highest stored value, so two callers can get
 * the same answer; TakeClaimDocumentNumber runs the same query behind a transaction lock. The Load
 * functions write the shared state that the claims code reads later.
 */
#include "ClaimNumbering.h"

#include "ClaimEntryState.h"

#include <Prompt.h>

#include <QSqlQuery>

namespace zz {

namespace {

// Taken by every transaction that numbers a claim document.
const QString kNumberLock = QStringLiteral("zz_claim_document_number");

// " 12 " gives 12, while "" and "A1" give nullopt, which drops the group condition from the query.
std::optional<int> groupOf(const QString& group)
{
    bool ok = false;
    const int g = group.trimmed().toInt(&ok);
    return ok ? std::optional<int>(g) : std::nullopt;
}

} // namespace

int NextClaimHeaderId(QSqlDatabase db)
{
    return int(NextCode::highest(Keys::ClaimHeader, db) + 1);
}

int NextClaimRowId(QSqlDatabase db)
{
    return int(NextCode::highest(Keys::ClaimRow, db) + 1);
}

int NextClaimDocumentNumber(int documentType, const QString& group, QSqlDatabase db)
{
    // The type decides only whether a number is given; the query below spans all types under 3. If
    // the highest number in group 5 is 41, the next is 42 for each of them.
    if (documentType >= 3)
        return 0;
    // Served by sup_ins_hdr_number_group_idx (code_group, num_sup_ins_hdr) for
    // types below 3.
    QString sql =
        QStringLiteral("SELECT COALESCE(MAX(num_sup_ins_hdr), 0) FROM sup_ins_hdr WHERE code_type < 3");
    QVariantList params;
    if (const auto g = groupOf(group)) {
        sql += QStringLiteral(" AND code_group = ?");
        params << *g;
    }
    return Db::scalar(db, sql, params).toInt() + 1;
}

int TakeClaimDocumentNumber(int documentType, const QString& group, QSqlDatabase db)
{
    if (documentType >= 3)
        return 0;
    // The lock has to come before the maximum is read: a second transaction then waits for the
    // first to end and counts its number in. One lock name serves all groups, so numbering in
    // different groups also waits.
    Db::exec(db, QStringLiteral("SELECT pg_advisory_xact_lock(hashtext(?))"), {kNumberLock});
    return NextClaimDocumentNumber(documentType, group, db);
}

QString LastLetterNumber(int documentType, QSqlDatabase db)
{
    // The pattern admits only 1 to 18 digits, so the cast to numeric can't fail on other text. As
    // numbers "10" ranks above "9", which text order would reverse.
    const QVariant numeric =
        Db::scalar(db,
                   QStringLiteral("SELECT btrim(i.num_let) FROM sup_ins_itm i "
                                  "JOIN sup_ins_hdr h ON h.id_sup_ins_hdr = i.id_sup_ins_hdr "
                                  "WHERE h.code_type = ? AND btrim(i.num_let) ~ '^[0-9]{1,18}$' "
                                  "ORDER BY btrim(i.num_let)::numeric DESC LIMIT 1"),
                   {documentType});
    if (!numeric.isNull())
        return numeric.toString();
    // Reached when no letter number of this type is purely numeric; here the stored text is
    // returned untrimmed.
    return Db::scalar(db,
                      QStringLiteral("SELECT i.num_let FROM sup_ins_itm i "
                                     "JOIN sup_ins_hdr h ON h.id_sup_ins_hdr = i.id_sup_ins_hdr "
                                     "WHERE h.code_type = ? AND i.num_let IS NOT NULL "
                                     "ORDER BY i.num_let DESC LIMIT 1"),
                      {documentType})
        .toString();
}

void LoadRowDateWindow()
{
    // Two rows are enough to tell a single settings row from several.
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT limit_date_f, limit_date_t FROM sup_ins_itm_setting LIMIT 2"));
    QString from;
    QString to;
    int rows = 0;
    while (q.next()) {
        ++rows;
        from = q.value(0).toString();
        to = q.value(1).toString();
    }
    if (rows != 1) {
        Prompt::info(kMsgSettingRowCount);
        return;
    }
    // Written only after the count is known, so a wrong count can't leave a half-changed window.
    claimEntryState().RowDateFrom = from;
    claimEntryState().RowDateTo = to;
}

void LoadRetireeServiceCodes()
{
    // Replaces the whole list on each call, so a service that lost its mark disappears from it.
    QSqlQuery q = Db::exec(QStringLiteral(
        "SELECT code_service FROM sup_ins_service WHERE Bazneshateh = 1 ORDER BY code_service"));
    QStringList codes;
    while (q.next())
        codes << q.value(0).toString();
    claimEntryState().RetireeServiceCodes = codes.join(QLatin1Char(','));
}

} // namespace zz
