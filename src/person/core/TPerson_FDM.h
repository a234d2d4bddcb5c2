#pragma once

#include <PagedQueryModel.h>
#include <PersonSearchSql.h>

#include <QObject>
#include <QSqlQueryModel>
#include <QSqlRecord>
#include <QString>
#include <QVariant>

#include <memory>

namespace zz {

// The person data module: the data sets of the person window and the record
// rules every writer of a person row follows.
//
// The current person is an explicit edit buffer (a QSqlRecord of the person
// table, lower-case column names). The window shows and edits it through
// value()/setValue() and calls the operations below; the data-set events
// (AfterInsert, AfterPost) are steps of those operations.
//
//     TPerson_FDM dm;
//     dm.Open();
//     dm.NewPerson();                 // after the window's own add-right check
//     dm.setValue("fname", ...);
//     if (dm.ValidatePerson())
//         dm.SavePerson();
//     else
//         focus(dm.focusField());
class TPerson_FDM : public QObject
{
    Q_OBJECT

public:
    enum class State
    {
        Browsing,
        Inserting,
        Editing,
    };

    // The field a failed check puts the focus on.
    enum class Focus
    {
        None,
        FName,      // DBE_fname
        LName,      // DBE_lname
        Father,     // DBE_father
        NamePerson, // DBE_name_person
        NationalId, // DBE_national_id
        CreateType, // the reason list (Code_CreateType)
        Relation,   // DBLCB_name_relation
        ActiveType, // DBLCB_name_ActiveType
        HeadSearch, // E_Search_St_Person
        Location,   // the workplace list
    };

    // The prompt text of a person column, shown as the placeholder of its
    // field (never stored); empty for a column without one.
    static QString promptText(const QString& column);
    // Prompt texts of a new person.
    static const QString kPromptFName;    // "Fist Name"
    static const QString kPromptLName;    // "Last Name"
    static const QString kPromptNickname; // "Nickname"
    static const QString kPromptNationalId;
    static const QString kPromptFather;
    static const QString kPromptLegalCode; // "کدحقوقی", held in `country`

    // Messages.
    static const QString kMsgFName;
    static const QString kMsgLName;
    static const QString kMsgFather;
    static const QString kMsgNamePerson;
    static const QString kMsgNationalId;
    static const QString kMsgCreateType;
    static const QString kMsgRelation;
    static const QString kMsgActiveState; // an inactive person whose reason is "active"
    static const QString kMsgHead;
    static const QString kMsgLocation;
    static const QString kMsgSaved;
    static const QString kMsgClaimRows;
    static const QString kAskDelete;
    static const QString kAskActivate;
    static const QString kAskDeactivate;
    static const QString kNoPermission; // " No Permission "
    // "کد ملی وارد شده  برای کد" + code + "قبلا  ثبت گردیده است و تکراری  می باشد"
    static QString duplicateNationalIdText(qint64 otherCode);

    // Fee of a person under a head's insurance, and of any other person.
    static constexpr qint64 kFeeUnderHead = 800000;
    static constexpr qint64 kFeeOwn = 1000000;

    explicit TPerson_FDM(QObject* parent = nullptr);
    ~TPerson_FDM() override;

    // ---- data sets ----------------------------------------------------------
    PagedQueryModel Q_person;          // the current person list (with display values), read a page at a time
    QSqlQueryModel Q_PS;               // head search and family lists
    QSqlQueryModel Q_person_relation;  // relation names
    QSqlQueryModel Q_service_location; // workplace names
    QSqlQueryModel Q_S_Name_Location;  // workplace search
    QSqlQueryModel Q_Work_status;      // employment status names
    QSqlQueryModel Q_Company;          // company names
    QSqlQueryModel Q_ActiveType;       // reasons of the active state
    QSqlQueryModel Q_Create_Type;      // reasons a file is opened
    QSqlQueryModel Q_person_access;    // rights grid
    QSqlQueryModel Q_person_setting;   // window placement
    QSqlQueryModel Q_person_language;  // window texts (code_lan = 1)

    // Opens every data set (Q_person with its standard list: the 100 newest
    // persons) and reads the claim registration window (RegistrationWindow).
    void Open();
    // Q_person back to its standard list.
    void OpenStandardList();
    // Replaces Q_person by a search (PersonSearchSql) and opens it. The
    // statement's limit, when it has one, is the page size.
    void SetPersonList(const PersonSearchSql::Statement& statement);
    // Runs the current Q_person statement again (as many rows as were read).
    void RefreshPersonList();
    // True after SetPersonList / OpenStandardList, false after a refresh of
    // the same list (the window then keeps the current person's row).
    bool listWasReplaced() const { return m_listReplaced; }
    // True when Q_person has not read every row of its list yet.
    bool PersonListIsCut() const;
    // Reads the next page of the list. False when every row is read.
    bool ListMorePersons();
    // The list also shows this person from now on, whatever its condition
    // (a person just saved stays in view), and reads on until the person's
    // row is loaded. Returns that row, or -1 when there is no such person.
    int KeepListed(qint64 codePerson);
    // The whole list (its condition on the server, not just the rows read).
    PagedStatement PersonListStatement() const;
    // The number of persons of the whole list.
    qint64 PersonListTotal() const { return Q_person.totalRows(); }
    // Reads limit_date_f / limit_date_t of sup_ins_itm_setting when that table
    // holds exactly one row; otherwise the values of the last good read stay.
    void ReadRegistrationWindow();
    // True when sup_ins_itm_setting holds exactly one row (the window warns otherwise).
    static bool RegistrationSettingHasOneRow();
    // Q_S_Name_Location = workplaces whose name holds the text, or whose code it is, by name.
    void SearchWorkplaces(const QString& text);
    static QString RegistrationStart();
    static QString RegistrationEnd();

    // ---- the current person (edit buffer) ------------------------------------
    State state() const { return m_state; }
    bool isInsertingOrEditing() const { return m_state != State::Browsing; }
    const QSqlRecord& current() const { return m_buffer; }
    QVariant value(const QString& column) const;
    QString text(const QString& column) const { return value(column).toString(); }
    // Texts are stored in their normal form (PersianInput::forColumn): ASCII
    // digits in number-like columns, Persian ی and ک in every other text.
    void setValue(const QString& column, const QVariant& value);
    // Loads row `row` of Q_person (browsing only). False when there is no such row.
    bool SelectRow(int row);
    // Loads the person with this code (browsing only). False when there is none.
    bool LoadPerson(qint64 codePerson);
    // Abandons a pending insert or edit (the buffer goes back to the stored row).
    void CancelEdit();

    // The head's insurance number (the read-only box DBE_up_INs_num), read by
    // the fee rule. LinkHead fills it; the window may set it too.
    QString headInsNum() const { return m_headInsNum; }
    void setHeadInsNum(const QString& insNum) { m_headInsNum = insNum; }

    // ---- record rules ------------------------------------------------------------
    // Appends a new person with its defaults, its text fields empty (the window
    // has checked the add right). Runs AfterInsert.
    void NewPerson();
    // The checks before a save, in order; shows the message of the failing one.
    // focusField() tells where the focus goes (Focus::None when all passed).
    bool ValidatePerson();
    Focus focusField() const { return m_focus; }
    // Computes the saved values (employment status, fee rule), posts the row,
    // runs AfterPost and shows the success message. Only while inserting or
    // editing (call ValidatePerson first). False when nothing was posted: not
    // inserting or editing, or another workstation stored the same national
    // id since ValidatePerson (its message is shown, focus on the national id).
    bool SavePerson();
    // Puts the current person into edit state, stamps edi_code_person and
    // edi_time and logs the edit (the window has checked the edit right).
    // False when already inserting or editing, or when no person is current.
    bool StartEditPerson();
    // Asks for confirmation, then deletes the current person unless it has
    // claim rows (then nothing happens and nothing is shown). True when deleted.
    bool DeletePerson();
    // True when the person may be deleted: no claim row names it as the person
    // or the sub-person. False when it has claim rows; with report set, the
    // refusal message is shown as well.
    static bool HasClaimRows(qint64 codePerson, bool report);

    // Leaving the last name while inserting: name_person = fname + " " + lname.
    void ComposeFullName();
    // Relation 0 (head): the person is its own head (own code and national id
    // in the head fields). Only while inserting or editing.
    void MakeOwnHead();
    // Employment status -1: no workplace (0) and no company (-1). Only while
    // inserting or editing, and only when the status is -1.
    void ApplyWorkStatus();
    // Links the current person to head row `row` of Q_PS (as filled by
    // SearchHeads): copies the head's code, national id, employment status,
    // workplace, company, active state and reason, and its insurance number
    // into headInsNum(). False when not inserting/editing or the head's code is 0.
    bool LinkHead(int row);
    // Fills Q_PS with the head search of the typed text (a national id or name
    // of 10+ characters, or two words); the text is always searched as text.
    // Returns the number of rows.
    int SearchHeads(const QString& typed);

    // ---- list commands ---------------------------------------------------------------
    // Sets `active` on every person of the current list (its whole condition,
    // on the server: not only the rows read so far) after the rights check
    // (ab_admin or IsAdmin) and the confirmation, which names the number of
    // persons; each row passes AfterPost. Returns the number of rows changed
    // (0 when refused or not confirmed).
    int ActivateListed() { return setListedActive(true); }
    int DeactivateListed() { return setListedActive(false); }
    // Q_person = persons of a workplace ordered by name; returns the caption
    // " Records : " + count. A code that is not a whole number lists nobody.
    QString ListPersonsByLocation(const QString& codeLocation);
    // The data set ExportPersonList writes: the whole list, read from the
    // server page by page as it is written. The window calls
    // ExportToModuleFolder("Person", "Person_", dm.ExportPersonListModel().get()).
    std::unique_ptr<PagedQueryModel> ExportPersonListModel() const;
    // The question before ActivateListed / DeactivateListed, naming the count.
    static QString listedQuestion(bool active, qint64 count);
    // Q_PS = the family (not the head) of the head with this national id. Returns the row count.
    int ShowFamilyOf(const QString& nationalId);
    // Q_PS = the person with this national id (code, name, national id, ins_num). Returns the row count.
    int ShowPersonByNationalId(const QString& nationalId);

    // The remembered head number (AfterPost/AfterInsert), kept for the whole run.
    static QString rememberedHeadNumber();
    static void forgetRememberedHeadNumber();

signals:
    // The buffer was replaced or changed by an operation (not by setValue).
    void currentChanged();

private:
    void AfterInsert();
    void AfterPost();
    bool post();
    void writeRow();
    int setListedActive(bool active);
    void fail(Focus focus, const QString& message, const char* clearColumn);
    void loadRecord(const QSqlRecord& record);

    QSqlRecord m_buffer;
    QSqlRecord m_stored; // the buffer as it was loaded (for CancelEdit)
    qint64 m_storedCode = 0;
    State m_state = State::Browsing;
    Focus m_focus = Focus::None;
    QString m_headInsNum;
    void showList(const QString& condition, const QVariantList& params, const QStringList& key,
                  bool descending, int pageRows);
    // The key (name_person, code_person) of the first person of a list in
    // name order, so that its first page is read from there
    // (PagedStatement::firstKey); empty for other lists.
    QVariantList FirstListedKey() const;
    // PersonListStatement with its first key, as the list is shown.
    PagedStatement ShownListStatement() const;

    // The list: a condition on person with its values, its order key, the
    // page size, and the persons kept in view besides (KeepListed).
    QString m_listCondition;
    QVariantList m_listParams;
    QStringList m_listKey;
    bool m_listDescending = false;
    int m_listPageRows = 100;
    QList<qint64> m_alsoListed;
    bool m_listReplaced = true;
};

} // namespace zz
