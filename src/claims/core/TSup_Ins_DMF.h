#pragma once

#include "ClaimEntryState.h"
#include "ClaimHeaderList.h"
#include "ClaimPickers.h"
#include "ClaimRecords.h"
#include "ClaimSearch.h"
#include "ClaimStore.h"

#include <PagedQueryModel.h>

#include <QObject>
#include <QSqlQueryModel>

namespace zz {

// The results of the database's ceiling procedure (operation 4141) for the
// row being entered.
struct CeilingProcedureResult
{
    bool answered = false; // the procedure returned a row
    bool CeilingApplies = false;
    bool HasTypeLimit = false;
    bool AllowContinue = false;
    Money CeilingRemaining;
    Money CeilingLimit;
    Money CeilingUsed;
    Money PrePayment;
    QString ProcedureMessage;
};

// The claims data module: the data sets of the claims window, the document
// and row operations with their rights, questions and messages, and the rules
// that run when headers and rows are posted (through ClaimStore, the one write
// path).
//
// The current header and the current row are edit buffers (ClaimHeader,
// ClaimRow). The window shows and edits them and calls the operations; the
// data-set events (AfterInsert, BeforePost, AfterPost, AfterScroll) are steps
// of those operations. Questions are asked before a write begins and
// messages are shown after it has ended: no message box waits inside a
// transaction.
class TSup_Ins_DMF : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Browsing,
        Inserting,
        Editing,
    };

    // Where an operation wants the focus next.
    enum class Focus
    {
        None,
        TypeList,      // DBLCB_name_type
        GroupField,    // DBE_code_group
        NumberField,   // DBE_num_sup_ins_hdr
        HeaderDate,    // DBE_sdate_hdr
        TarkhisDate,   // DBE_TarkhisDate
        RowDate,       // DBE_sdate
        RowGridDamage, // DBG_Sup_Ins_itm, column m_damage
        ServiceSearch, // E_Search_St_Service
        SectionType,   // DBE_code_type
        Damage,        // DBE_m_damage
        LetterNumber,  // DBE_num_let
    };

    explicit TSup_Ins_DMF(QObject* parent = nullptr);
    ~TSup_Ins_DMF() override;

    // ---- data sets ----------------------------------------------------------
    ClaimHeaderList Q_Sup_Ins_hdr;         // headers, newest first, paged
    PagedQueryModel Q_Sup_Ins_itm;         // rows of the current header, or of the last row search
    QSqlQueryModel Q_sup_ins_type;         // document types
    QSqlQueryModel Q_sup_ins_service_type; // section types
    QSqlQueryModel Q_sup_ins_center;       // medical centres
    QSqlQueryModel Q_sup_ins_access;       // rights tab
    PagedQueryModel Q_Person;              // person picker
    QSqlQueryModel Q_service_search;       // service picker

    // Opens the data sets, positioned on the newest document and its last row.
    void Open();
    // Reopens the rights grid (every user) when admin is set; empties it otherwise.
    void OpenAccessList(bool admin);

    // ---- current header ---------------------------------------------------------
    State headerState() const { return m_headerState; }
    ClaimHeader& header() { return m_header; }
    const ClaimHeader& header() const { return m_header; }
    bool hasHeader() const { return m_header.id != 0 || m_headerState == State::Inserting; }
    int headerRow() const { return m_headerRow; }
    // AfterScroll: header row `row` of the list becomes current, its rows are read.
    bool SelectHeader(int row);
    // The number typed by hand into the (made editable) number field.
    void setTypedNumber(const QVariant& number);

    bool AddClaimDocument();
    // The number proposal of the number field (entered while the header is in
    // insert or edit state): only for a new header or an empty number. Shows
    // the type and group messages; focusField() tells where to go.
    bool ProposeDocumentNumber();
    // Posts the header when it is in insert or edit state; then, when the
    // document has no rows, AddClaimRow (rows take numberText as num_doc).
    bool PostClaimHeader(const QString& numberText);
    bool EditClaimHeader();
    bool DeleteClaimDocument();
    void CancelClaimHeader();

    // ---- current row --------------------------------------------------------------
    State rowState() const { return m_rowState; }
    bool rowIsEditing() const { return m_rowState != State::Browsing; }
    ClaimRow& row() { return m_row; }
    const ClaimRow& row() const { return m_row; }
    int currentRow() const { return m_rowIndex; }
    bool SelectRow(int row);

    bool AddClaimRow(const QString& numberText);
    bool EditClaimRow();
    // In-grid amount entry: the row enters edit state without the rights, the
    // question or the finalised check (its post still runs every rule).
    bool BeginGridEdit(int row);
    bool SaveClaimRow();
    void CancelClaimRow();
    bool DeleteClaimRow();

    // ---- document commands --------------------------------------------------------
    // Deletes the document's rows with indemnity 0 (right ab_del, not when
    // finalised); logs each; shows the count. Returns the number deleted.
    int DeleteZeroIndemnityRows(int headerId);
    // A service package of the current document from the pattern row (person,
    // dependant, centre, section type, dates, number): one zero-amount row per
    // service of the section type, in one transaction.
    bool InsertServicePackageRows(const ClaimRow& pattern);
    bool SetDocumentFinal(const QString& headerId, const QString& date, bool announce);
    bool ClearDocumentFinal(const QString& headerId);
    // The window's commands with their rights (ab_set_final, ab_set_un_final).
    bool FinaliseCurrentDocument();
    bool UnfinaliseCurrentDocument();
    void ShowLast100Documents();
    // Group finalisation: every document numbered first to last, with the date,
    // in one transaction; the messages of the dialog. Returns the count.
    int FinaliseDocumentRange(const QString& first, const QString& last, const QString& date);
    // Whether the user may open the group finalisation (ab_set_final).
    static bool MayFinaliseGroups();
    void RefreshDocumentSums();
    int CountDocumentRows(int headerId) const;
    void RestoreRowDetailMode();
    bool searchMode() const { return m_searchMode; }

    // ---- search panel -----------------------------------------------------------------
    // The row search: the rows of the condition in the row grid (search mode,
    // read a page at a time), their count and totals. A condition with an
    // error shows it and runs nothing. Returns false then.
    bool SearchClaimRows(const ClaimSearchCondition& condition);
    void SearchClaimSums(const ClaimSearchCondition& condition);
    // Orders the last search's rows by one of their columns on the server
    // (the whole search, not only the rows read so far) and selects the first.
    // False outside search mode or while entering.
    bool SortSearchRows(const QString& column, bool descending);
    const ClaimSearchCondition& LastSearchCondition() const { return m_lastSearch; }
    const ClaimSearchSums& searchSums() const { return m_searchSums; }
    // The header search of PM_SI_2: a blank value lists every document again;
    // otherwise the documents of the kind and value (within the dates when
    // given). " اطلاعاتی یافت نگردید  " + the value when none; the count found.
    qint64 SearchHeaders(const QString& value, ClaimSearch::HeaderSearchKind kind, const QString& from = {},
                         const QString& to = {});
    bool CheckServiceCeiling(const QString& service, const QString& beneficiary, bool dependant);
    bool CheckSectionTypeCeiling(const QString& sectionType, const QString& mainPerson);

    // ---- field rules of the window ------------------------------------------------
    // Leaving the damage field while the row is in insert or edit state: tariff
    // = damage; the indemnity after the deduction percent (when not blank).
    // False (with a message) for an unreadable percent.
    bool ApplyDamage(const QString& percentText);
    // Leaving the indemnity field: the damage rule, then the ceiling procedure
    // (4141) of the row. The indemnity changes only while the row is in insert
    // or edit state. Returns the procedure's answer.
    CeilingProcedureResult LeaveIndemnity(const QString& repareText, const QString& damageText);
    // The parameter text of operation 4141 for the row and an indemnity text.
    QString CeilingProcedureParams(const QString& repareText) const;
    CeilingProcedureResult CallCeilingProcedure(const QString& repareText) const;
    // The parameter text of operation 4142 for the current row: its id, person,
    // dependant, two empty values, centre, an empty value, service, date, user.
    QString PersonServiceListParams() const;
    // Entering the letter number of a new row of a type-3 document.
    bool ProposeLetterNumber();
    // A person chosen in the person picker (a record of Q_Person).
    ClaimPickers::PersonChoice TakePerson(const QSqlRecord& person);
    // A service chosen in the service picker.
    bool TakeService(int codeService);
    // Runs the person search of the entry panel (activeOnly) or the search
    // panel; false when the text gives no search (the list is hidden).
    bool SearchPersons(const QString& text, bool activeOnly);
    // Runs the service search for the row's section type.
    bool SearchServices(const QString& text, bool retiredPerson);

    // The name of a service; whether a person is retired (Code_Work_Status -1).
    static QString ServiceName(int codeService);
    static bool IsRetired(int codePerson);

    // ---- what the window shows --------------------------------------------------------
    QString caption() const { return m_caption; }
    QString personInformation() const { return m_personInformation; }
    int documentRowCount() const { return m_documentRows; }
    Money sumDamage() const { return m_sumDamage; }
    Money sumPrice() const { return m_sumPrice; }
    Money sumRepare() const { return m_sumRepare; }
    Focus focusField() const { return m_focus; }
    void setRowGridHasFocus(bool focused) { m_rowGridHasFocus = focused; }

signals:
    // Something the window shows changed (header, row, lists, caption).
    void changed();

private:
    void reopenRows(int selectRowId = -1, bool selectLast = true);
    void headerAfterPost();
    void rowAfterPost(bool edited);
    void offerCopyToAllRows();
    void setCaptionFromHeader();
    bool mayChangeRow(const char* ownRight, const char* otherRight) const;
    bool currentHeaderFinal();
    void showRefusal(ClaimStore::Refusal refusal);

    State m_headerState = State::Browsing;
    State m_rowState = State::Browsing;
    ClaimHeader m_header;
    ClaimRow m_row;
    int m_headerRow = -1;
    int m_rowIndex = -1;
    bool m_numberProposed = false;
    bool m_rowEditChecked = false; // the edit came through EditClaimRow
    bool m_rowGridHasFocus = false;
    bool m_searchMode = false;
    ClaimSearchCondition m_lastSearch;
    ClaimSearchSums m_searchSums;
    QString m_caption;
    QString m_personInformation;
    int m_documentRows = 0;
    Money m_sumDamage;
    Money m_sumPrice;
    Money m_sumRepare;
    Focus m_focus = Focus::None;
};

} // namespace zz
