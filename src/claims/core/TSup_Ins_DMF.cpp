/*
 * Drives claim entry for the screen: it holds the current document (m_header) and row (m_row) as
 * working copies and moves them through browsing, inserting and editing. A command usually checks
 * these states, then the final mark, the user's right and a question, before ClaimStore writes.
 * After a write the lists are read again and SelectHeader or SelectRow refills the working copies,
 * so the state has to be back at Browsing first. Selecting a header leads through reopenRows to
 * its rows, sums and caption. A search borrows the same row list until reopenRows ends it. m_focus
 * tells the screen where to go next.
 */
#include "TSup_Ins_DMF.h"

#include "ClaimCeilings.h"
#include "ClaimFieldRules.h"
#include "ClaimNumbering.h"
#include "ClaimTexts.h"

#include <Clock.h>
#include <Database.h>
#include <PersianDate.h>
#include <PersianInput.h>
#include <PersonLookups.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <Rights.h>
#include <SessionState.h>
#include <StoredProcedure.h>
#include <WholeNumber.h>

#include <QSqlRecord>

#include <limits>

namespace zz {

namespace {

const QString kAccessTable = QStringLiteral("sup_ins_access");

// Asks for the right of the logged-in user on each call, so a change of the session's user takes
// effect at once.
bool hasRight(const char* right)
{
    return HasRight(QLatin1String(right), kAccessTable, session().UserCode);
}

// The rows of one document with their display values.
const QString kRowQuery = QStringLiteral(
    "SELECT NULL::integer AS radif, s.*, "
    "CASE WHEN COALESCE(s.sub_code_person, 0) = 0 THEN pm.name_person ELSE pd.name_person END AS "
    "name_or_sub_name, "
    "CASE WHEN COALESCE(s.sub_code_person, 0) = 0 THEN pm.national_id ELSE pd.national_id END AS nano, "
    "CASE WHEN COALESCE(s.sub_code_person, 0) <> 0 THEN pm.national_id END AS up_nano, "
    "pm.name_person, pd.name_person AS sub_name_person, c.name_center, sv.name_service, st.name_type "
    "FROM sup_ins_itm s "
    "LEFT JOIN person pm ON pm.code_person = s.code_person "
    "LEFT JOIN person pd ON pd.code_person = NULLIF(s.sub_code_person, 0) "
    "LEFT JOIN sup_ins_center c ON c.code_center = s.code_center "
    "LEFT JOIN sup_ins_service sv ON sv.code_service = s.code_service "
    "LEFT JOIN sup_ins_service_type st ON st.code_type = s.code_type "
    "WHERE s.id_sup_ins_hdr = ?");

// QSqlQueryModel may hold only the first batch of a result when the driver does not report its
// size. Looping until nothing is left makes rowCount() the true count for the lists filled here.
void fetchAll(QSqlQueryModel& model)
{
    while (model.canFetchMore())
        model.fetchMore();
}

// Gives no value for empty text, for text such as "12a" and for numbers beyond the int range,
// while " 12 " gives 12. Callers can thus tell a missing number from a real 0, and decide
// themselves whether to refuse or to use 0.
std::optional<int> intOf(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? std::optional<int>(v) : std::nullopt;
}

} // namespace

TSup_Ins_DMF::TSup_Ins_DMF(QObject* parent) : QObject(parent) {}

TSup_Ins_DMF::~TSup_Ins_DMF() = default;

// Fills the three lookup lists before the headers, then selects the first header. SelectHeader
// runs last because it reads from the header list, and -1 gives it the empty state when there is
// no document.
void TSup_Ins_DMF::Open()
{
    Q_sup_ins_type.setQuery(
        Db::exec(QStringLiteral("SELECT code_type, name_type FROM sup_ins_type ORDER BY code_type")));
    Q_sup_ins_service_type.setQuery(
        Db::exec(QStringLiteral("SELECT code_type, name_type FROM sup_ins_service_type ORDER BY code_type")));
    Q_sup_ins_center.setQuery(
        Db::exec(QStringLiteral("SELECT code_center, name_center FROM sup_ins_center ORDER BY code_center")));
    fetchAll(Q_sup_ins_type);
    fetchAll(Q_sup_ins_service_type);
    fetchAll(Q_sup_ins_center);
    Q_Sup_Ins_hdr.reload();
    SelectHeader(Q_Sup_Ins_hdr.rowCount() > 0 ? 0 : -1);
}

// Only an administrator gets the access rows; for others the model is emptied, so rows from an
// earlier administrator call do not stay visible.
void TSup_Ins_DMF::OpenAccessList(bool admin)
{
    if (admin)
        Q_sup_ins_access.setQuery(
            Db::exec(QStringLiteral("SELECT * FROM sup_ins_access ORDER BY code_person")));
    else
        Q_sup_ins_access.clear();
}

// ---- headers -------------------------------------------------------------------

bool TSup_Ins_DMF::SelectHeader(int row)
{
    // Refuses while a header or row is open, because selecting overwrites both m_header and m_row.
    // Code that ends an edit therefore sets the state to Browsing before it calls here.
    if (m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    if (row < 0 || row >= Q_Sup_Ins_hdr.rowCount()) {
        // A row outside the list, -1 included, is the way to say "no document": the header is
        // blanked first, so that reopenRows sees id 0 and empties rows and sums. The result is
        // false although the selection did change.
        m_headerRow = -1;
        m_header = ClaimHeader{};
        reopenRows();
        m_caption = ClaimTexts::kWindowCaption;
        emit changed();
        return false;
    }
    m_headerRow = row;
    m_header = Q_Sup_Ins_hdr.header(row);
    setCaptionFromHeader();
    reopenRows();
    emit changed();
    return true;
}

void TSup_Ins_DMF::setCaptionFromHeader()
{
    // The name is looked up from the creator's code stored in the header, so the caption shows who
    // entered the document, not who is logged in. Without a valid entry time the date and time
    // parts stay blank.
    const QString insert = PersonNames::name(m_header.insCodePerson);
    m_caption =
        ClaimTexts::kCaptionPrefix + m_header.number.toString() + QStringLiteral("  کاربر :      ") + insert +
        QStringLiteral("    ") + QString::number(m_header.insCodePerson) +
        QStringLiteral("   تاریخ ثبت :     ") +
        (m_header.insTime.isValid() ? persianDateText(m_header.insTime.date()) : QString()) +
        QStringLiteral("   در زمان :    ") +
        (m_header.insTime.isValid() ? m_header.insTime.toString(QStringLiteral("hh:mm:ss")) : QString());
}

void TSup_Ins_DMF::setTypedNumber(const QVariant& number)
{
    // Typing a number withdraws an earlier proposal. PostClaimHeader then keeps the typed number,
    // unless it is null on a new header that has a type.
    m_header.number = number;
    m_numberProposed = false;
}

bool TSup_Ins_DMF::AddClaimDocument()
{
    m_focus = Focus::None;
    if (m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    if (!hasRight("ab_add")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    if (!Prompt::ask(ClaimTexts::kAskNewDocument))
        return false;
    // Starts from a blank header so that nothing of the previous document carries over.
    // m_headerRow is left as it was, which lets CancelClaimHeader return to the document shown
    // before.
    m_header = ClaimHeader{};
    // AfterInsert: the creator's stamps (the store stamps them again at the post).
    m_header.insCodePerson = session().UserCode;
    m_header.insTime = Clock::now();
    m_header.sdate = ClaimsToday();
    m_numberProposed = false;
    m_headerState = State::Inserting;
    m_row = ClaimRow{};
    m_rowIndex = -1;
    // The old document's rows are taken off the screen, since the new header has none until it is
    // posted.
    Q_Sup_Ins_itm.clear();
    m_focus = Focus::TypeList;
    emit changed();
    return true;
}

bool TSup_Ins_DMF::ProposeDocumentNumber()
{
    m_focus = Focus::None;
    if (m_headerState == State::Browsing)
        return false;
    // An existing header keeps its number (its rows carry it); only a new
    // header or an empty number gets a proposal.
    if (m_headerState == State::Editing && !m_header.number.isNull() &&
        m_header.number.toString() != QString())
        return false;
    // A number depends on type and group, so both must be known. The result is only a proposal:
    // m_numberProposed makes PostClaimHeader ask the store to take a number at the post.
    const auto type = m_header.type();
    if (type && !m_header.codeGroup.isNull()) {
        m_header.number = NextClaimDocumentNumber(*type, m_header.codeGroup.toString());
        m_numberProposed = true;
        emit changed();
        return true;
    }
    if (!type) {
        Prompt::info(ClaimTexts::kChooseType);
        m_focus = Focus::TypeList;
    }
    // Types 3 and 4 may go without a group. For them a null group becomes 0 below and the call
    // still returns false; the next call finds a group and proposes the number. With type 1 and no
    // group, the user is sent to the group field instead.
    if (m_header.codeGroup.isNull() && (!type || (*type != 3 && *type != 4))) {
        Prompt::info(ClaimTexts::kChooseGroup);
        m_focus = Focus::GroupField;
        return false;
    }
    m_header.codeGroup = 0;
    emit changed();
    return false;
}

bool TSup_Ins_DMF::PostClaimHeader(const QString& numberText)
{
    m_focus = Focus::None;
    if (m_headerState == State::Browsing)
        return false;
    // Writes the open header and, for a document that has no rows yet, goes straight on to the
    // first row.
    ClaimStore store;
    const bool inserting = m_headerState == State::Inserting;
    // The store is asked to take the number when it was proposed, or when a new header has a type
    // but no number. With 15 typed by the user the flag is false and 15 is posted as it stands.
    const bool takeNumber = m_numberProposed || (inserting && m_header.number.isNull() && m_header.type());
    const ClaimStore::Refusal refusal =
        inserting ? store.insertHeader(m_header, takeNumber) : store.updateHeader(m_header, takeNumber);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        // A taken number leaves the header open with all that was typed, so the user can choose
        // another one. Any other refusal gives up the entry and returns to the selected document.
        if (refusal != ClaimStore::Refusal::NumberTaken)
            CancelClaimHeader();
        return false;
    }
    // Browsing has to be set before headerAfterPost, because SelectHeader and AddClaimRow both
    // refuse while the header is open.
    m_headerState = State::Browsing;
    m_numberProposed = false;
    headerAfterPost();
    // The count comes from the database, so an edited document that already has rows does not
    // prompt for another. A blank number text is replaced by the document's own number as the
    // default for the row.
    if (CountDocumentRows(m_header.id) == 0)
        AddClaimRow(numberText.trimmed().isEmpty() ? m_header.number.toString() : numberText);
    return true;
}

void TSup_Ins_DMF::headerAfterPost()
{
    // The claims defaults follow the date of the posted document.
    claimEntryState().WorkDate = m_header.sdate.left(10);
    // The id is kept aside because SelectHeader replaces m_header. The list is then read again
    // with at least as many rows as it had, so that a user who has scrolled down does not lose the
    // loaded part.
    const int id = m_header.id;
    Q_Sup_Ins_hdr.reload(std::max(Q_Sup_Ins_hdr.rowCount(), int(ClaimHeaderList::kPageSize)));
    int row = Q_Sup_Ins_hdr.rowOfId(id);
    SelectHeader(row);
    // This replaces the longer caption SelectHeader has just set, so after a post the window shows
    // the document's id instead of its number and creator.
    m_caption = ClaimTexts::kCaptionPrefix + QString::number(id);
    emit changed();
}

bool TSup_Ins_DMF::currentHeaderFinal()
{
    // Reads the final mark from the database each time instead of relying on m_header, since
    // another workstation may have finalised the document after it was loaded. m_header is brought
    // up to date on the way. Without a document the answer is false.
    if (m_header.id == 0)
        return false;
    const QVariant v =
        Db::scalar(QStringLiteral("SELECT COALESCE(Final_Edit, 0) FROM sup_ins_hdr WHERE id_sup_ins_hdr = ?"),
                   {m_header.id});
    m_header.finalEdit = v.toInt() != 0;
    return m_header.finalEdit;
}

void TSup_Ins_DMF::showRefusal(ClaimStore::Refusal refusal)
{
    // A refusal without a text of its own is passed over silently.
    const QString text = RefusalText(refusal);
    if (!text.isEmpty())
        Prompt::info(text);
}

bool TSup_Ins_DMF::EditClaimHeader()
{
    m_focus = Focus::None;
    if (m_header.id == 0 || m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    // The final mark is tested before right and question, so the user is not asked to confirm an
    // edit that cannot start.
    if (currentHeaderFinal()) {
        Prompt::info(ClaimTexts::kFinalised);
        return false;
    }
    if (!hasRight("ab_edit")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    if (!Prompt::ask(ClaimTexts::kAskEditDocument))
        return false;
    // The store has its own say after the question has been answered, and the header enters
    // Editing only when it agrees. Until then the state is Browsing and a refusal needs no
    // undoing.
    const ClaimStore::Refusal refusal = ClaimStore().beginHeaderEdit(m_header);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        return false;
    }
    m_headerState = State::Editing;
    m_numberProposed = false;
    m_focus = Focus::HeaderDate;
    emit changed();
    return true;
}

bool TSup_Ins_DMF::DeleteClaimDocument()
{
    m_focus = Focus::None;
    if (m_header.id == 0 || m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    if (currentHeaderFinal()) {
        Prompt::info(ClaimTexts::kFinalised);
        return false;
    }
    if (!hasRight("ab_del")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    if (!Prompt::ask(ClaimTexts::kAskDeleteDocument))
        return false;
    const ClaimStore::Refusal refusal = ClaimStore().deleteHeader(m_header);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        return false;
    }
    // The position is kept so that the next document moves into the place of the deleted one. With
    // 5 documents and row 4 deleted, min(4, 3) selects row 3; if none is left, -1 gives the empty
    // state.
    const int row = m_headerRow;
    Q_Sup_Ins_hdr.reload(std::max(Q_Sup_Ins_hdr.rowCount(), int(ClaimHeaderList::kPageSize)));
    SelectHeader(std::min(row, Q_Sup_Ins_hdr.rowCount() - 1));
    return true;
}

void TSup_Ins_DMF::CancelClaimHeader()
{
    // Dropping the edit is just a new selection: SelectHeader copies the header from the list over
    // the changed m_header. After an abandoned insert, m_headerRow still points to the document
    // shown before; if there was none, the first one is taken.
    m_headerState = State::Browsing;
    m_numberProposed = false;
    SelectHeader(m_headerRow >= 0 ? m_headerRow : (Q_Sup_Ins_hdr.rowCount() > 0 ? 0 : -1));
}

// ---- rows ----------------------------------------------------------------------------

void TSup_Ins_DMF::reopenRows(int selectRowId, bool selectLast)
{
    // Every reopening ends a search, because from here on the list holds the rows of the current
    // document again.
    m_searchMode = false;
    if (m_header.id == 0) {
        Q_Sup_Ins_itm.clear();
        m_row = ClaimRow{};
        m_rowIndex = -1;
        m_documentRows = 0;
        m_sumDamage = m_sumPrice = m_sumRepare = Money();
        m_personInformation = QStringLiteral("----");
        return;
    }
    PagedStatement rows;
    // The query's only placeholder takes the header id. It shows the dependant's name and national
    // id when sub_code_person is neither null nor 0, otherwise those of the main person, and its
    // left joins keep rows whose centre, service or type is not found.
    rows.sql = kRowQuery;
    rows.params = {m_header.id};
    rows.keyColumns = {QStringLiteral("id_sup_ins_itm")};
    Q_Sup_Ins_itm.setStatement(rows);
    // All rows are loaded now because the search for selectRowId and the choice of the last row
    // below look only at loaded rows.
    Q_Sup_Ins_itm.fetchAll();
    int row = -1;
    if (selectRowId > 0) {
        for (int i = 0; i < Q_Sup_Ins_itm.rowCount(); ++i)
            if (Q_Sup_Ins_itm.record(i).value(QStringLiteral("id_sup_ins_itm")).toInt() == selectRowId)
                row = i;
    }
    // The last row is a fallback for when no id was given or the id is not in the list. On an
    // empty list this is 0 - 1 = -1, which SelectRow takes as "no row".
    if (row < 0 && selectLast)
        row = Q_Sup_Ins_itm.rowCount() - 1;
    // Any open row edit ends here; SelectRow would otherwise refuse and leave m_row with values
    // from before the reload.
    m_rowState = State::Browsing;
    SelectRow(row);
    RefreshDocumentSums();
}

bool TSup_Ins_DMF::SelectRow(int row)
{
    // m_row is the edit buffer while a row is open, so moving to another row then would lose the
    // typed values.
    if (m_rowState != State::Browsing)
        return false;
    // Without a valid row the buffer is blanked, yet the row count of the current document is
    // still shown. The signal is sent here too, so that the screen clears its fields.
    if (row < 0 || row >= Q_Sup_Ins_itm.rowCount()) {
        m_rowIndex = -1;
        m_row = ClaimRow{};
        m_documentRows = m_header.id ? CountDocumentRows(m_header.id) : 0;
        m_personInformation = QStringLiteral("----");
        emit changed();
        return false;
    }
    m_rowIndex = row;
    m_row = ClaimRow::fromRecord(Q_Sup_Ins_itm.record(row));
    // AfterScroll
    m_documentRows = CountDocumentRows(m_row.headerId);
    if (m_row.codePerson != 0)
        m_personInformation = DescribePersonByCode(QString::number(m_row.codePerson));
    emit changed();
    return true;
}

bool TSup_Ins_DMF::AddClaimRow(const QString& numberText)
{
    m_focus = Focus::None;
    // Leaves a search first, so the new row is entered with the rows of its own document in view.
    // This happens even if the call is refused afterwards.
    RestoreRowDetailMode();
    if (m_header.id == 0 || m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    if (!hasRight("ab_add")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    if (!Prompt::ask(ClaimTexts::kAskNewRow + m_header.nameType))
        return false;
    ClaimEntryState& state = claimEntryState();
    // The count is noted before the insert, so other claims code can compare against it later.
    state.RowsBeforeAdd = CountDocumentRows(m_header.id);
    ClaimRow r;
    r.headerId = m_header.id;
    r.insCodePerson = session().UserCode; // AfterInsert
    r.insTime = Clock::now();
    const QString today = ClaimsToday();
    // The date of the last saved row is carried on, which spares typing when several rows share
    // one day. Without such a date today's is used, while itmRegDate is today in either case.
    r.sdate = state.LastRowDate.trimmed().isEmpty() ? today : state.LastRowDate;
    r.tarkhisDate = r.sdate;
    r.itmRegDate = today;
    // A text that is a whole number is stored as an int; anything else falls back to the
    // document's number. "25" gives 25, whereas "25/1" gives the number in m_header.
    if (const auto n = intOf(numberText))
        r.numDoc = *n;
    else
        r.numDoc = m_header.number;
    // The type is optional, and an empty one equals no number. A document without a type thus gets
    // neither the section type nor the centre of the last saved row.
    const auto type = m_header.type();
    if (type == 1 || type == 3) // type 3 keeps section type 501
        r.codeType = 501;
    if ((type == -2 || type == -1 || type == 2) && state.LastRowCenter != 0)
        r.codeCenter = state.LastRowCenter;
    m_row = r;
    // A new row has no place in the list yet. CancelClaimRow recognises the -1 and then goes to
    // the last row.
    m_rowIndex = -1;
    m_rowState = State::Inserting;
    m_rowEditChecked = false;
    m_focus = type == 2 ? Focus::TarkhisDate : Focus::RowDate;
    emit changed();
    return true;
}

bool TSup_Ins_DMF::mayChangeRow(const char* ownRight, const char* otherRight) const
{
    // Ownership goes by who entered the document, not the single row. The creator may act with
    // ownRight; otherwise otherRight decides, and it is enough for one's own document as well. A
    // user holding only "ab_edit" can change rows in documents he entered himself.
    const bool own = m_header.insCodePerson == session().UserCode;
    if (HasRight(QLatin1String(ownRight), kAccessTable, session().UserCode) && own)
        return true;
    return HasRight(QLatin1String(otherRight), kAccessTable, session().UserCode);
}

bool TSup_Ins_DMF::EditClaimRow()
{
    m_focus = Focus::None;
    // Rows found by a search cannot be edited in place, because the checks below look at m_header,
    // which need not be the document of the found row.
    if (m_searchMode || m_row.id == 0 || m_rowState != State::Browsing || m_headerState != State::Browsing)
        return false;
    if (currentHeaderFinal()) {
        Prompt::info(ClaimTexts::kFinalised);
        return false;
    }
    if (!mayChangeRow("ab_edit", "ab_edit_oth")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    if (!Prompt::ask(ClaimTexts::kAskEditRow))
        return false;
    const ClaimStore::Refusal refusal = ClaimStore().beginRowEdit(m_row);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        return false;
    }
    m_rowState = State::Editing;
    // Remembers that the store's beginRowEdit has agreed to this edit; SaveClaimRow passes the
    // flag on to postRow.
    m_rowEditChecked = true;
    m_focus = Focus::RowDate;
    emit changed();
    return true;
}

bool TSup_Ins_DMF::BeginGridEdit(int row)
{
    if (m_searchMode)
        return false;
    // While a row is open only that same row can go on being edited. For it the call returns true
    // and changes nothing, so moving between cells keeps the typed values.
    if (m_rowState != State::Browsing && row != m_rowIndex)
        return false;
    if (m_rowState == State::Browsing) {
        if (!SelectRow(row))
            return false;
        m_rowState = State::Editing;
        // An edit begun in the grid has not gone through beginRowEdit, and the flag says so to
        // postRow when the row is saved.
        m_rowEditChecked = false;
    }
    return true;
}

bool TSup_Ins_DMF::SaveClaimRow()
{
    m_focus = Focus::None;
    if (m_rowState == State::Browsing)
        return false;
    // The kind of edit is noted before the state changes, since both the store call and
    // rowAfterPost need it. An inserted row passes false for the check in any case.
    const bool edited = m_rowState == State::Editing;
    ClaimStore::RowPost post = ClaimStore().postRow(m_row, edited && m_rowEditChecked);
    if (!post.posted()) {
        showRefusal(post.refusal);
        // After a Finalised refusal the row stays open with its values on the screen. The other
        // refusals drop the entry and select a row from the list again.
        if (post.refusal != ClaimStore::Refusal::Finalised)
            CancelClaimRow();
        return false;
    }
    // Leaves the outcome in the shared entry state for other claims code: the beneficiary, whether
    // he is a dependant, and the ceiling amounts returned by the post. CeilingApplies is cleared
    // because it belongs to a check made during entry, which ends with the save.
    ClaimEntryState& state = claimEntryState();
    state.RowWasEdited = edited;
    state.RowIsDependant = m_row.isDependant();
    state.BeneficiaryCode = m_row.beneficiary();
    session().SelectedPersonCode = state.BeneficiaryCode;
    state.CeilingRemaining = post.ceilingRemaining;
    state.CeilingLimit = post.ceilingLimit;
    state.CeilingUsed = post.ceilingUsed;
    state.CeilingApplies = false;
    m_rowState = State::Browsing;
    for (const QString& message : post.messages)
        Prompt::info(message);
    rowAfterPost(edited);
    return true;
}

void TSup_Ins_DMF::rowAfterPost(bool edited)
{
    ClaimEntryState& state = claimEntryState();
    // Date, number and centre are taken from m_row before reopenRows reads it anew. AddClaimRow
    // uses the date and the centre as defaults for the next row. A document number that is not an
    // int is remembered as 0.
    state.LastRowDate = m_row.sdate;
    state.LastRowDocNumber = m_row.numDoc.toInt();
    state.LastRowCenter = m_row.codeCenter;
    const int postedId = m_row.id;
    // Selecting by id finds the posted row again wherever it now stands in the list.
    reopenRows(postedId);
    if (edited && m_header.type() == 2)
        offerCopyToAllRows();
    emit changed();
}

void TSup_Ins_DMF::offerCopyToAllRows()
{
    // There is nothing to spread with a single row or without a centre, and while the user works
    // in the grid the question is not asked, so it does not interrupt him after each row.
    if (Q_Sup_Ins_itm.rowCount() <= 1 || m_row.codeCenter == 0 || m_rowGridHasFocus)
        return;
    const int center = m_row.codeCenter;
    const QVariant number = m_row.numDoc;
    const QString date = m_row.sdate;
    // The following row serves as the sample for the others: with 5 rows and row 1 edited, row 2
    // is compared. If it already has the same centre, number and date, the question is left out.
    const int next = std::min(m_rowIndex + 1, Q_Sup_Ins_itm.rowCount() - 1);
    const ClaimRow other = ClaimRow::fromRecord(Q_Sup_Ins_itm.record(next));
    if (other.codeCenter == center && other.numDoc == number && other.sdate == date)
        return;
    if (!Prompt::ask(ClaimTexts::kAskPropagate))
        return;
    // The copy reaches every row of the document in the database, so the list is read again
    // afterwards. The number of changed rows is shown in SQL debug mode only.
    const int changedRows = ClaimStore().copyToAllRows(m_header.id, center, number, date);
    if (session().SqlDebugMode)
        Prompt::info(ClaimTexts::kCount + QString::number(changedRows) + ClaimTexts::kRowsUpdated);
    reopenRows();
}

void TSup_Ins_DMF::CancelClaimRow()
{
    if (m_rowState == State::Browsing)
        return;
    // The state changes first, as SelectRow refuses otherwise. It then reads the row from the list
    // again, which discards the typed values; a cancelled insert lands on the last row, or on none
    // when the list is empty.
    m_rowState = State::Browsing;
    const int row = m_rowIndex >= 0 ? m_rowIndex : Q_Sup_Ins_itm.rowCount() - 1;
    SelectRow(row);
}

bool TSup_Ins_DMF::DeleteClaimRow()
{
    m_focus = Focus::None;
    if (m_searchMode || m_row.id == 0 || m_rowState != State::Browsing)
        return false;
    if (currentHeaderFinal()) {
        Prompt::info(ClaimTexts::kFinalised);
        return false;
    }
    if (!mayChangeRow("ab_del", "ab_del_oth")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    if (!Prompt::ask(ClaimTexts::kAskDeleteRow))
        return false;
    const ClaimStore::Refusal refusal = ClaimStore().deleteRow(m_row);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        return false;
    }
    // The index is kept because reopenRows resets it. The row after the deleted one moves up into
    // its place; with 3 rows and index 2 deleted, min(2, 1) selects the new last row.
    const int row = m_rowIndex;
    reopenRows(-1, false);
    SelectRow(std::min(row, Q_Sup_Ins_itm.rowCount() - 1));
    return true;
}

// ---- document commands ------------------------------------------------------------

int TSup_Ins_DMF::DeleteZeroIndemnityRows(int headerId)
{
    if (m_rowState != State::Browsing)
        return 0;
    if (!hasRight("ab_del")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return 0;
    }
    ClaimStore::Refusal refusal = ClaimStore::Refusal::None;
    const int deleted = ClaimStore().deleteZeroIndemnityRows(headerId, &refusal);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        return 0;
    }
    Prompt::info(ClaimTexts::kCount + QString::number(deleted) + ClaimTexts::kRowsDeleted);
    // The id may be that of a document other than the one on the screen, and only the current one
    // needs its rows and sums read again.
    if (headerId == m_header.id)
        reopenRows();
    return deleted;
}

bool TSup_Ins_DMF::InsertServicePackageRows(const ClaimRow& pattern)
{
    m_focus = Focus::None;
    if (m_header.id == 0)
        return false;
    // Works on a copy because the pattern belongs to the caller and may carry the header id of
    // another document.
    ClaimRow p = pattern;
    p.headerId = m_header.id; // always the current document
    ClaimStore::Refusal refusal = ClaimStore::Refusal::None;
    const QList<int> ids = ClaimStore().insertServicePackage(p, &refusal);
    if (refusal != ClaimStore::Refusal::None) {
        showRefusal(refusal);
        return false;
    }
    // A row still open is given up at this point, after the store has accepted the package. The
    // first new row is then selected and the focus goes to the damage column, where the amounts
    // are entered.
    m_rowState = State::Browsing;
    reopenRows(ids.isEmpty() ? -1 : ids.first());
    m_focus = Focus::RowGridDamage;
    emit changed();
    return !ids.isEmpty();
}

bool TSup_Ins_DMF::SetDocumentFinal(const QString& headerId, const QString& date, bool announce)
{
    // Text that is not a whole number ends the call without a message. The right is not asked
    // here: FinaliseCurrentDocument does that before it calls, and the result tells whether a
    // document was changed.
    const auto id = intOf(headerId);
    if (!id)
        return false;
    const int changedRows = ClaimStore().setFinal(*id, date);
    if (changedRows > 0 && announce)
        Prompt::info(ClaimTexts::kFinalSet + QString::number(*id));
    return changedRows > 0;
}

bool TSup_Ins_DMF::ClearDocumentFinal(const QString& headerId)
{
    const auto id = intOf(headerId);
    if (!id)
        return false;
    // The counterpart of SetDocumentFinal, except that a change is announced each time.
    const int changedRows = ClaimStore().clearFinal(*id);
    if (changedRows > 0)
        Prompt::info(ClaimTexts::kFinalCleared + QString::number(*id));
    return changedRows > 0;
}

bool TSup_Ins_DMF::FinaliseCurrentDocument()
{
    if (m_header.id == 0 || m_headerState != State::Browsing)
        return false;
    if (!hasRight("ab_set_final")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    const bool done = SetDocumentFinal(QString::number(m_header.id), ClaimsToday(), true);
    // The id is saved before the reload so that the same document is selected again even if its
    // place in the list has moved. The new selection also brings the changed final mark into
    // m_header.
    const int id = m_header.id;
    Q_Sup_Ins_hdr.reload(std::max(Q_Sup_Ins_hdr.rowCount(), int(ClaimHeaderList::kPageSize)));
    SelectHeader(Q_Sup_Ins_hdr.rowOfId(id));
    return done;
}

bool TSup_Ins_DMF::UnfinaliseCurrentDocument()
{
    if (m_header.id == 0 || m_headerState != State::Browsing)
        return false;
    if (!hasRight("ab_set_un_final")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return false;
    }
    // Handled as in FinaliseCurrentDocument, but under a right of its own, so a user may be able
    // to finalise without being able to undo it.
    const bool done = ClearDocumentFinal(QString::number(m_header.id));
    const int id = m_header.id;
    Q_Sup_Ins_hdr.reload(std::max(Q_Sup_Ins_hdr.rowCount(), int(ClaimHeaderList::kPageSize)));
    SelectHeader(Q_Sup_Ins_hdr.rowOfId(id));
    return done;
}

bool TSup_Ins_DMF::MayFinaliseGroups()
{
    return hasRight("ab_set_final");
}

int TSup_Ins_DMF::FinaliseDocumentRange(const QString& first, const QString& last, const QString& date)
{
    if (first.trimmed().isEmpty() || last.trimmed().isEmpty()) {
        Prompt::info(ClaimTexts::kGroupFinalRange);
        return 0;
    }
    if (!hasRight("ab_set_final")) {
        Prompt::info(ClaimTexts::kNoPermission);
        return 0;
    }
    // The upper bound is the largest int, so the casts in the call to setFinalRange lose nothing.
    // A sign, a letter or a larger number leads to the range message.
    const auto from = parseWholeNumber(first, 0, std::numeric_limits<int>::max());
    const auto to = parseWholeNumber(last, 0, std::numeric_limits<int>::max());
    const QString day = PersianInput::digits(date.trimmed());
    // Stays 0 on each path that does not reach the store. The store is called inside the third
    // condition: from 20 to 10 the comparison already decides and no call is made, and from 10 to
    // 20 the call's count chooses between "none" and "done".
    int finalised = 0;
    if (!from || !to) {
        Prompt::info(ClaimTexts::kGroupFinalRange);
    } else if (!isValidPersianDate(day)) {
        Prompt::info(ClaimTexts::kBadDate + date.trimmed());
    } else if (*from > *to || (finalised = ClaimStore().setFinalRange(int(*from), int(*to), day)) == 0) {
        Prompt::info(ClaimTexts::kGroupFinalNone);
    } else {
        Prompt::info(ClaimTexts::kGroupFinalDone + ClaimTexts::kCount + QString::number(finalised));
    }
    // The header list is refreshed in every case after the right check.
    if (m_headerState == State::Browsing && m_rowState == State::Browsing && !m_searchMode) {
        // Reached only with nothing open and no search on the screen, because SelectHeader would
        // end the search through reopenRows. If the current document is no longer in the reloaded
        // list, the first one is selected.
        const int id = m_header.id;
        Q_Sup_Ins_hdr.reload(std::max(Q_Sup_Ins_hdr.rowCount(), int(ClaimHeaderList::kPageSize)));
        const int row = Q_Sup_Ins_hdr.rowOfId(id);
        SelectHeader(row >= 0 ? row : (Q_Sup_Ins_hdr.rowCount() > 0 ? 0 : -1));
    }
    return finalised;
}

void TSup_Ins_DMF::ShowLast100Documents()
{
    if (m_headerState != State::Browsing || m_rowState != State::Browsing)
        return;
    // The list is replaced, so the selection starts again at its first entry instead of looking
    // for the previous document.
    Q_Sup_Ins_hdr.reload(100, 100);
    SelectHeader(Q_Sup_Ins_hdr.rowCount() > 0 ? 0 : -1);
}

void TSup_Ins_DMF::RefreshDocumentSums()
{
    // Adds up in the database, independent of how the list is loaded. An aggregate without
    // grouping returns one row even for a document without rows, its sums then being null.
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT SUM(m_damage), SUM(m_price), SUM(m_repare) FROM sup_ins_itm "
                                "WHERE id_sup_ins_hdr = ?"),
                 {m_header.id});
    if (q.next()) {
        m_sumDamage = Money::fromField(q.value(0));
        m_sumPrice = Money::fromField(q.value(1));
        m_sumRepare = Money::fromField(q.value(2));
    }
}

// Asks the database each time, so rows added on other workstations are counted too.
int TSup_Ins_DMF::CountDocumentRows(int headerId) const
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE id_sup_ins_hdr = ?"), {headerId})
        .toInt();
}

void TSup_Ins_DMF::RestoreRowDetailMode()
{
    if (!m_searchMode)
        return;
    // reopenRows ends the search and replaces the search totals by those of the document. The
    // caption has to be restored separately, because SearchClaimSums may have put the number of
    // found rows there.
    reopenRows();
    if (m_header.id != 0)
        setCaptionFromHeader();
    else
        m_caption = ClaimTexts::kWindowCaption;
    emit changed();
}

// ---- search panel ---------------------------------------------------------------------

bool TSup_Ins_DMF::SearchClaimRows(const ClaimSearchCondition& condition)
{
    if (m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    if (!condition.ok()) {
        Prompt::info(condition.error);
        return false;
    }
    // The condition is kept so that SortSearchRows can run the same search in another order. It is
    // stored only after it has proved valid, so a mistyped search leaves the previous one usable.
    m_lastSearch = condition;
    // From here until the next reopenRows the list may show rows of many documents; row editing
    // and deleting are refused meanwhile. The sums stay as they are until SearchClaimSums is
    // called.
    m_searchMode = true;
    Q_Sup_Ins_itm.setStatement(ClaimSearch::rowStatement(condition));
    m_rowIndex = -1;
    m_row = ClaimRow{};
    SelectRow(Q_Sup_Ins_itm.rowCount() > 0 ? 0 : -1);
    emit changed();
    return true;
}

bool TSup_Ins_DMF::SortSearchRows(const QString& column, bool descending)
{
    if (!m_searchMode || m_headerState != State::Browsing || m_rowState != State::Browsing)
        return false;
    // Sorting runs the search again in the database, because the list is read in pages and
    // ordering the loaded part alone would give a wrong sequence. The selection returns to the
    // first row, as the old index now means another row.
    Q_Sup_Ins_itm.setStatement(ClaimSearch::rowStatement(m_lastSearch, column, descending));
    m_rowIndex = -1;
    m_row = ClaimRow{};
    SelectRow(Q_Sup_Ins_itm.rowCount() > 0 ? 0 : -1);
    emit changed();
    return true;
}

void TSup_Ins_DMF::SearchClaimSums(const ClaimSearchCondition& condition)
{
    if (!condition.ok())
        return;
    // The totals of the search take the place of the document's sums in the same fields, so the
    // screen needs no second set. An invalid condition is passed over silently here, since
    // SearchClaimRows already reports it.
    m_searchSums = ClaimSearch::sums(condition);
    m_sumDamage = m_searchSums.damage;
    m_sumPrice = m_searchSums.price;
    m_sumRepare = m_searchSums.repare;
    m_caption = ClaimSearch::countCaption(m_searchSums.rows);
    emit changed();
}

qint64 TSup_Ins_DMF::SearchHeaders(const QString& value, ClaimSearch::HeaderSearchKind kind,
                                   const QString& from, const QString& to)
{
    if (m_headerState != State::Browsing || m_rowState != State::Browsing)
        return 0;
    // A blank value means "show everything": the filter is dropped and the total of the whole list
    // is returned.
    if (value.trimmed().isEmpty()) {
        Q_Sup_Ins_hdr.reload();
        SelectHeader(Q_Sup_Ins_hdr.rowCount() > 0 ? 0 : -1);
        return Q_Sup_Ins_hdr.totalRows();
    }
    const ClaimSearchCondition c = ClaimSearch::headerCondition(kind, value, from, to);
    if (!c.ok()) {
        Prompt::info(c.error);
        return 0;
    }
    Q_Sup_Ins_hdr.filter(c.sql, c.params);
    const qint64 found = Q_Sup_Ins_hdr.rowCount() > 0 ? Q_Sup_Ins_hdr.totalRows() : 0;
    // While found rows are on the screen the header selection is left alone, as selecting would
    // close that search. Only the header list then shows the new result.
    if (!m_searchMode)
        SelectHeader(found > 0 ? 0 : -1);
    if (found == 0)
        Prompt::info(ClaimTexts::kNothingFound + value.trimmed());
    emit changed();
    return found;
}

bool TSup_Ins_DMF::CheckServiceCeiling(const QString& service, const QString& beneficiary, bool dependant)
{
    ClaimEntryState& state = claimEntryState();
    // Cleared first so that an earlier check cannot be taken for this one. If no ceiling applies,
    // the old amounts remain in the state and only this flag tells that they do not count.
    state.CeilingApplies = false;
    const ClaimCeilings::Check c = ClaimCeilings::checkService(Db::adoc(), intOf(service).value_or(0),
                                                               intOf(beneficiary).value_or(0), dependant);
    if (!c.applies)
        return false;
    state.CeilingApplies = true;
    state.CeilingLimit = c.limit;
    state.CeilingUsed = c.used;
    state.CeilingRemaining = c.remaining;
    // False stands both for "within the ceiling" and for "no ceiling"; CeilingApplies separates
    // the two. Text that is not a number was passed to the check as code 0.
    return c.over;
}

bool TSup_Ins_DMF::CheckSectionTypeCeiling(const QString& sectionType, const QString& mainPerson)
{
    ClaimEntryState& state = claimEntryState();
    const ClaimCeilings::Check c = ClaimCeilings::checkSectionType(Db::adoc(), intOf(sectionType).value_or(0),
                                                                   intOf(mainPerson).value_or(0));
    // Unlike CheckServiceCeiling, this leaves the shared state untouched when no ceiling applies,
    // CeilingApplies included. The result of a service check made before it therefore survives.
    if (!c.applies)
        return false;
    state.CeilingApplies = true;
    state.CeilingLimit = c.limit;
    state.CeilingUsed = c.used;
    state.CeilingRemaining = c.remaining;
    return c.over;
}

// ---- field rules --------------------------------------------------------------------

bool TSup_Ins_DMF::ApplyDamage(const QString& percentText)
{
    // True means that the field may be left, which also holds when no row is open and there is
    // nothing to calculate.
    if (m_rowState == State::Browsing)
        return true;
    // The price follows the damage whatever the percent text holds. Without a percent the
    // indemnity equals the damage too; with one, ClaimFieldRules::deducted works it out from the
    // damage.
    m_row.price = m_row.damage;
    if (percentText.trimmed().isEmpty()) {
        m_row.repare = m_row.damage;
    } else {
        const auto percent = ClaimPickers::parsePercent(percentText);
        if (!percent) {
            Prompt::info(ClaimTexts::kNotAPercent + percentText);
            return false;
        }
        m_row.repare = ClaimFieldRules::deducted(m_row.damage, *percent);
    }
    emit changed();
    return true;
}

QString TSup_Ins_DMF::CeilingProcedureParams(const QString& repareText) const
{
    // The twelve values go by position, so their order must not change, and person and centre
    // codes appear twice on purpose of that order: sub, center, sub, center. A null header type is
    // sent as empty text, and so is the id of a row not saved yet.
    auto orEmpty = [](const QVariant& v) { return v.isNull() ? QString() : v.toString(); };
    const QString id = m_row.id ? QString::number(m_row.id) : QString();
    const QString sub = QString::number(m_row.subCodePerson);
    const QString center = QString::number(m_row.codeCenter);
    QString repare = repareText;
    // Removes the thousands separators of the field, so "1,250,000" is sent as 1250000.
    repare.remove(QLatin1Char(','));
    return QuotedParams({id, QString::number(m_row.codePerson), sub, center, sub, center,
                         QString::number(m_row.codeType), QString::number(m_row.codeService), m_row.sdate,
                         repare.trimmed(), orEmpty(m_header.codeType), QString::number(session().UserCode)});
}

QString TSup_Ins_DMF::PersonServiceListParams() const
{
    // Here 0 means "not chosen" and is sent as empty text, so that it is not mistaken for a code.
    // The dependant's code is the exception and goes out as "0" when the row is for the main
    // person. As above, position decides the meaning.
    auto number = [](int v) { return v ? QString::number(v) : QString(); };
    return QuotedParams({number(m_row.id), number(m_row.codePerson), QString::number(m_row.subCodePerson),
                         QString(), QString(), number(m_row.codeCenter), QString(), number(m_row.codeService),
                         m_row.sdate, QString::number(session().UserCode)});
}

CeilingProcedureResult TSup_Ins_DMF::CallCeilingProcedure(const QString& repareText) const
{
    CeilingProcedureResult r;
    StoredProcedure procedure;
    const int rows =
        RunStoredProcedure(procedure, kExecProc, QStringLiteral("4141"), QString::number(session().UserCode),
                           CeilingProcedureParams(repareText));
    // Without a result row, or with a status row in its place, there are no ceiling figures to
    // read. The result then goes back with its initial values and answered is not set here.
    if (rows < 1 || procedure.hasStatusRow())
        return r;
    const QSqlRecord first = procedure.model()->record(0);
    auto flag = [&](const char* name) { return first.value(QLatin1String(name)).toBool(); };
    // An amount that is missing or cannot be read counts as zero, so the caller gets a usable
    // number for each field.
    auto money = [&](const char* name) {
        return Money::fromVariant(first.value(QLatin1String(name))).value_or(Money());
    };
    r.answered = true;
    r.CeilingApplies = flag("has_limit_service");
    r.HasTypeLimit = flag("has_limit_type_service");
    r.AllowContinue = flag("allow_continue");
    r.CeilingRemaining = money("difference_repare");
    r.CeilingLimit = money("limit_repare");
    r.CeilingUsed = money("use_repare");
    r.PrePayment = money("temporary_pre_payment");
    r.ProcedureMessage = first.value(QStringLiteral("sp_message")).toString().trimmed();
    return r;
}

CeilingProcedureResult TSup_Ins_DMF::LeaveIndemnity(const QString& repareText, const QString& damageText)
{
    const bool editing = m_rowState != State::Browsing;
    QString repare = repareText;
    // Both texts must be amounts before either is stored, so one bad field does not leave the row
    // half changed. In that case the procedure is not called at all.
    if (editing) {
        const auto r = ClaimFieldRules::parseAmount(repareText);
        const auto d = ClaimFieldRules::parseAmount(damageText);
        if (!r || !d) {
            Prompt::info(ClaimTexts::kNotAnAmount + (!r ? repareText : damageText));
            return {};
        }
        m_row.damage = *d;
        m_row.repare = *r;
        // An indemnity above the damage is set to zero, both in the row and in what the procedure
        // receives. With damage 500 and indemnity 700 the user gets the message and the check runs
        // with 0.
        if (*d < *r) {
            Prompt::info(ClaimTexts::kRepareAboveDamageField);
            m_row.repare = Money();
            repare = QStringLiteral("0");
        }
    }
    CeilingProcedureResult result = CallCeilingProcedure(repare);
    ClaimEntryState& state = claimEntryState();
    // The shared state takes over the figures of each call, also when the procedure gave no
    // answer, so it does not keep the ceiling of a previous row.
    state.CeilingApplies = result.CeilingApplies;
    state.CeilingRemaining = result.CeilingRemaining;
    state.CeilingLimit = result.CeilingLimit;
    state.CeilingUsed = result.CeilingUsed;
    if (!result.ProcedureMessage.isEmpty())
        Prompt::info(result.ProcedureMessage);
    if (!result.AllowContinue) {
        const QString eol = QStringLiteral("\n\r");
        Prompt::info(ClaimTexts::kCeilingProcedure + eol + eol + QStringLiteral("Allow_Continue") + eol +
                     QStringLiteral("4141"));
        // A stored amount is never rewritten by leaving the field: only the
        // row being inserted or edited takes what is left.
        if (editing)
            m_row.repare = result.CeilingRemaining;
    }
    emit changed();
    return result;
}

bool TSup_Ins_DMF::ProposeLetterNumber()
{
    m_focus = Focus::None;
    // Only a new row without a letter number gets a proposal, so nothing already typed or stored
    // is replaced.
    if (m_rowState != State::Inserting || !m_row.numLet.isEmpty())
        return false;
    const auto type = m_header.type();
    if (!type) {
        Prompt::info(ClaimTexts::kChooseType);
        m_focus = Focus::TypeList;
        return false;
    }
    if (*type != 3)
        return false;
    // The text is put together, not calculated: after a last number 27 the field shows "27 +1",
    // and the user completes it.
    m_row.numLet = LastLetterNumber(3) + QStringLiteral(" +1");
    emit changed();
    return true;
}

ClaimPickers::PersonChoice TSup_Ins_DMF::TakePerson(const QSqlRecord& person)
{
    m_focus = Focus::None;
    ClaimPickers::PersonChoice choice = ClaimPickers::choosePerson(person, m_header.type());
    switch (choice.outcome) {
    // Each outcome but Taken returns before the row is touched. An empty choice passes silently,
    // while the two refusals explain themselves.
    case ClaimPickers::PersonChoice::Outcome::Nothing:
        return choice;
    case ClaimPickers::PersonChoice::Outcome::Retired:
        Prompt::info(ClaimTexts::kRetiredRefused1);
        Prompt::info(ClaimTexts::kRetiredRefused2);
        return choice;
    case ClaimPickers::PersonChoice::Outcome::HeadNotFound:
        Prompt::info(ClaimTexts::kHeadNotFound);
        return choice;
    case ClaimPickers::PersonChoice::Outcome::Taken:
        break;
    }
    // Without an open row the choice is only returned to the caller. With one, the person goes
    // into the row and the shared state, and the focus depends on the type: below 2 to the service
    // search, otherwise, or without a type, to the section type.
    if (m_rowState != State::Browsing) {
        m_row.codePerson = choice.codePerson;
        m_row.subCodePerson = choice.subCodePerson;
        claimEntryState().RowIsDependant = choice.dependant;
        session().SelectedPersonCode = m_row.codePerson;
        const auto type = m_header.type();
        m_focus = type && *type < 2 ? Focus::ServiceSearch : Focus::SectionType;
        m_personInformation = DescribePersonByCode(QString::number(m_row.codePerson));
    }
    emit changed();
    return choice;
}

bool TSup_Ins_DMF::TakeService(int codeService)
{
    if (codeService == 0 || m_rowState == State::Browsing)
        return false;
    m_row.codeService = codeService;
    // The section type is the first three digits of the service code, so 501023 gives 501. This
    // replaces the default set by AddClaimRow and keeps type and service in agreement.
    m_row.codeType = QString::number(codeService).left(3).toInt();
    m_focus = Focus::Damage;
    emit changed();
    return true;
}

bool TSup_Ins_DMF::SearchPersons(const QString& text, bool activeOnly)
{
    // The whole list in its order, read a page at a time as the list scrolls.
    const ClaimPickers::Statement s = ClaimPickers::personSearch(text, activeOnly, 0);
    // No statement means there is nothing to search for with this text. The list is emptied so
    // that the persons of the previous search cannot be picked by mistake.
    if (s.isEmpty()) {
        Q_Person.clear();
        return false;
    }
    PagedStatement statement;
    statement.sql = s.sql;
    statement.params = s.params;
    Q_Person.setStatement(statement);
    return true;
}

bool TSup_Ins_DMF::SearchServices(const QString& text, bool retiredPerson)
{
    // The restriction to services for retirees needs both a retired person and a filled list of
    // such codes. With an empty list it would leave no service to choose, so the search then runs
    // without it.
    const bool retireesOnly = retiredPerson && !claimEntryState().RetireeServiceCodes.isEmpty();
    const ClaimPickers::Statement s = ClaimPickers::serviceSearch(text, m_row.codeType, retireesOnly);
    if (s.isEmpty()) {
        Q_service_search.clear();
        return false;
    }
    Q_service_search.setQuery(Db::exec(s.sql, s.params));
    fetchAll(Q_service_search);
    return true;
}

QString TSup_Ins_DMF::ServiceName(int codeService)
{
    // Code 0 stands for "no service chosen", so the database is not asked.
    if (codeService == 0)
        return {};
    return Db::scalar(QStringLiteral("SELECT name_service FROM sup_ins_service WHERE code_service = ?"),
                      {codeService})
        .toString();
}

bool TSup_Ins_DMF::IsRetired(int codePerson)
{
    // Reads the status from the database at each call. A null status counts as 0 in the
    // comparison.
    return Db::scalar(QStringLiteral("SELECT code_work_status FROM person WHERE code_person = ?"),
                      {codePerson})
               .toInt() == ClaimPickers::kRetired;
}

} // namespace zz
