#pragma once

#include "ClaimCeilings.h"
#include "ClaimRecords.h"

#include <Database.h>

#include <QStringList>

namespace zz {

// The one write path of claim documents (sup_ins_hdr) and claim rows
// (sup_ins_itm). Every write runs in one transaction that re-reads what it
// depends on (the document's finalised flag, the stored row), stamps the user
// and the time, takes keys and numbers under their locks, checks the amount
// rules and the ceilings, and writes the activity log. Nothing here shows a
// message: the texts to show come back in the result, to be shown after the
// transaction has ended.
class ClaimStore
{
public:
    enum class Refusal
    {
        None,
        Finalised,    // the document is finalised
        HasRows,      // a document with rows cannot be deleted
        DocumentGone, // the document was deleted meanwhile
        RowGone,      // the row was deleted meanwhile
        NumberTaken,  // a typed document number that its group already has
    };

    struct RowPost
    {
        Refusal refusal = Refusal::None;
        QStringList messages; // in the order they are to be shown
        bool ceilingApplies = false;
        Money ceilingRemaining;
        Money ceilingLimit;
        Money ceilingUsed;
        bool posted() const { return refusal == Refusal::None; }
    };

    explicit ClaimStore(QSqlDatabase db = Db::adoc()) : m_db(db) {}

    // ---- headers (the activity log is written on the shared connection) ----
    // A new header: its key, and its number when takeNumber is set (types
    // below 3: the next of its group, taken under the numbering lock; types 3
    // and 4: 0), the creator's stamps and the "Add" log entry. Fills id,
    // number and stamps into h.
    Refusal insertHeader(ClaimHeader& h, bool takeNumber);
    // Stores an edited header (date, type, group, number; a fresh number when
    // takeNumber is set). Refused when the document was finalised meanwhile.
    Refusal updateHeader(ClaimHeader& h, bool takeNumber);
    // Re-reads the finalised flag and writes the "Edit" log entry.
    Refusal beginHeaderEdit(const ClaimHeader& h);
    // Deletes a document that is not finalised and has no rows; logs it.
    Refusal deleteHeader(const ClaimHeader& h);

    // ---- rows ----
    // Posts a new or edited row under the family lock: the indemnity is cut
    // to the damage, then to what is left of the deciding ceiling; the row's
    // key is taken when it is new; stamps (ins_ for a new row, edi_ for an
    // edited one). With checkFinal, a finalised document refuses the post.
    RowPost postRow(ClaimRow& row, bool checkFinal);
    // Re-reads the finalised flag and logs the start of a row edit.
    Refusal beginRowEdit(const ClaimRow& row);
    // Deletes a row of a document that is not finalised; logs it.
    Refusal deleteRow(const ClaimRow& row);
    // Deletes the document's rows whose indemnity is 0 (not when the document
    // is finalised); logs each. Returns the number deleted (-1 when refused).
    int deleteZeroIndemnityRows(int headerId, Refusal* refusal = nullptr);
    // One zero-amount row per service of the section type, all in one
    // transaction, into the given document. Returns the new rows' keys.
    QList<int> insertServicePackage(const ClaimRow& pattern, Refusal* refusal = nullptr);
    // Gives every row of the document this centre, number and date.
    int copyToAllRows(int headerId, int codeCenter, const QVariant& numDoc, const QString& sdate);

    // ---- finalisation ----
    // Finalises every document numbered first to last (every type and group,
    // already finalised ones get the new date) in one statement and
    // transaction. Returns the number of documents finalised.
    int setFinalRange(int first, int last, const QString& date);
    int setFinal(int headerId, const QString& date);
    int clearFinal(int headerId);

private:
    // The finalised flag, read with a share lock; nullopt when the document is gone.
    std::optional<bool> headerFinal(int headerId, bool forUpdate);

    QSqlDatabase m_db;
};

QString RefusalText(ClaimStore::Refusal refusal);

} // namespace zz
