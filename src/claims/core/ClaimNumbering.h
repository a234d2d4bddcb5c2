#pragma once

#include <Database.h>
#include <NextCode.h>

#include <QString>

namespace zz {

namespace Keys {
inline constexpr KeyColumn ClaimHeader{"sup_ins_hdr", "id_sup_ins_hdr"};
inline constexpr KeyColumn ClaimRow{"sup_ins_itm", "id_sup_ins_itm"};
} // namespace Keys

// Numbering of claim documents and rows.
//
// Keys and document numbers stay "largest stored + 1" (1 on an empty table),
// as users know them. The values shown before a post are proposals; the
// posting transaction takes the real value under an advisory lock, so two
// workstations never post the same key or number, and unique indexes stay the
// last guard.

// Proposals (no lock): the next header key and row key.
int NextClaimHeaderId(QSqlDatabase db = Db::adoc());
int NextClaimRowId(QSqlDatabase db = Db::adoc());

// The next document number: documents of types below 3 (-2, -1, 1, 2) share
// one sequence within a group (all groups when the group text is empty);
// types 3 and 4 are not numbered (0). A group text that is not a whole number
// is treated as no group.
int NextClaimDocumentNumber(int documentType, const QString& group, QSqlDatabase db = Db::adoc());

// The same, taken inside the caller's transaction under the numbering lock,
// which the transaction holds until it ends.
int TakeClaimDocumentNumber(int documentType, const QString& group, QSqlDatabase db = Db::adoc());

// The largest letter number of the rows of documents of this type, compared
// as numbers (10 above 9); letter numbers that are not whole numbers count
// only when there is no numeric one (then the largest in text order). Empty
// when there is none.
QString LastLetterNumber(int documentType, QSqlDatabase db = Db::adoc());

// Reads the accepted window of row dates (sup_ins_itm_setting) into
// ClaimEntryState. With other than exactly one settings row it shows
// "Record Count sup_ins_itm_setting <> 1  " and keeps the previous values.
void LoadRowDateWindow();
inline const QString kMsgSettingRowCount = QStringLiteral("Record Count sup_ins_itm_setting <> 1  ");

// Builds ClaimEntryState::RetireeServiceCodes: the codes of the services
// allowed for retired persons, comma-separated, empty when there is none.
void LoadRetireeServiceCodes();

} // namespace zz
