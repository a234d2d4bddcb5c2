/*
 * Keeps one person row in a buffer, lets a window edit it, and runs the person list and its
 * commands around it. The buffer is in one of three states: loading needs Browsing, NewPerson()
 * and StartEditPerson() leave it, and a successful post() or CancelEdit() returns to it. A save
 * goes through SavePerson(), post(), writeRow() and AfterPost(), the last two inside one
 * transaction. The list is held as condition, values and sort key, from which each statement is
 * rebuilt. The remembered head number and the registration dates are static, so every instance
 * shares them.
 */
#include "TPerson_FDM.h"

#include "PersonFirstPage.h"
#include "PersonLocks.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <Money.h>
#include <NextCode.h>
#include <PersianInput.h>
#include <PersonNames.h>
#include <Prompt.h>
#include <Rights.h>
#include <SessionState.h>
#include <WholeNumber.h>

#include <QSqlField>
#include <QSqlQuery>

namespace zz {

namespace {

// The columns of the person table, as the program writes them.
constexpr const char* kPersonColumns[] = {
    "code_person",
    "name_person",
    "fname",
    "lname",
    "father",
    "mobil",
    "tel",
    "fax",
    "email",
    "web",
    "address1",
    "postal_code1",
    "address2",
    "postal_code2",
    "country",
    "province",
    "city",
    "national_id",
    "economical_id",
    "sdate",
    "edate",
    "ins_time",
    "edi_time",
    "birthdate",
    "marriagedate",
    "active",
    "code_sex",
    "code_job",
    "code_education",
    "code_group",
    "code_sub_group",
    "description",
    "code_relation",
    "up_national_id",
    "up_code_person",
    "ins_num",
    "acc_num",
    "code_bank",
    "have_depend",
    "code_location",
    "ins_code_person",
    "edi_code_person",
    "code_work_status",
    "code_company",
    "code_activetype",
    "regdate",
    "code_createtype",
    "under_support_code",
    "membership_fee",
};

// A new person's prompt texts; `width` is the column's size. A prompt that does
// not fit its column is never stored (see SavePerson).
struct PromptText
{
    const char* column;
    const char16_t* text;
    // Compared with the text's length in SavePerson(): a prompt longer than this counts as never
    // typed over.
    int width;
};

constexpr PromptText kPrompts[] = {
    {"lname", u"Last Name", 50},
    {"fname", u"Fist Name", 50},
    {"name_person", u"Nickname", 100},
    {"birthdate", u"Birth Date", 10},
    {"national_id", u"National ID", 15},
    {"economical_id", u"Economical ID", 15},
    {"father", u"Father", 50},
    {"mobil", u"Mobile", 50},
    {"tel", u"Tel", 50},
    {"fax", u"Fax", 50},
    {"address1", u"Address 1", 200},
    {"postal_code1", u"Pstal C 1", 10},
    {"address2", u"Address 2", 200},
    {"postal_code2", u"Pstal C 2", 10},
    {"city", u"City", 50},
    {"province", u"Province", 50},
    {"country", u"کدحقوقی", 50},
    {"email", u"Email", 50},
    {"web", u"Web", 50},
    {"marriagedate", u"Marriage Date", 10},
    {"description", u"Description", 500},
};

// The person list with the display values of its codes.
const QString kPersonListSelect = QStringLiteral(
    "SELECT p.*,"
    " (SELECT name_sex FROM person_sex x WHERE x.code_sex = p.code_sex) AS name_sex,"
    " (SELECT name_job FROM person_job x WHERE x.code_job = p.code_job) AS name_job,"
    " (SELECT name_education FROM person_education x WHERE x.code_education = p.code_education) AS "
    "name_education,"
    " (SELECT name_group FROM person_group x WHERE x.code_group = p.code_group) AS name_group,"
    " (SELECT name_sub_group FROM person_sub_group x WHERE x.code_sub_group = p.code_sub_group) AS "
    "name_sub_group,"
    " (SELECT name_relation FROM person_relation x WHERE x.code_relation = p.code_relation) AS name_relation,"
    " (SELECT name_location FROM service_location x WHERE x.code_location = p.code_location) AS "
    "name_location,"
    " (SELECT name_person FROM person x WHERE x.code_person = p.ins_code_person) AS ins_opr_name_person,"
    " (SELECT name_person FROM person x WHERE x.code_person = p.edi_code_person) AS edit_opr_name_person,"
    " (SELECT name_work_status FROM person_work_status x WHERE x.code_work_status = p.code_work_status)"
    " AS name_work_status,"
    " (SELECT name_company FROM person_company x WHERE x.code_copany = p.code_company) AS name_company,"
    " (SELECT name_activetype FROM person_avtivetype x WHERE x.code_activetype = p.code_activetype)"
    " AS name_activetype,"
    " (SELECT name_createtype FROM person_createtype x WHERE x.code_createtype = p.code_createtype)"
    " AS name_createtype"
    " FROM person p");

// The text ends in WHERE, so a condition must follow. The columns that LinkHead() copies from the
// picked row have to stay in this select.
const QString kHeadSearchSelect = QStringLiteral(
    "SELECT code_person, name_person, national_id, up_national_id, code_relation, up_code_person,"
    " code_location, mobil, p.code_company, p.code_work_status, p.active, p.code_activetype,"
    " (SELECT name_location FROM service_location WHERE code_location = p.code_location) AS name_location,"
    " (SELECT name_company FROM person_company WHERE code_copany = p.code_company) AS name_company,"
    " p.ins_num"
    " FROM person p WHERE ");

// person_AvtiveType: the reason code of an active person.
constexpr int kActiveReason = 1;

// Written by AfterPost() and setListedActive(), and read by AfterInsert(), so that the members of
// one household can be entered one after another.
QString s_rememberedHead;
QString s_regStart;
QString s_regEnd;

// The model reads large results in blocks, so the loop goes on to the end. Callers return
// rowCount() as the number of hits, which would otherwise be too low.
void setQuery(QSqlQueryModel& model, const QString& sql, const QVariantList& params = {})
{
    QSqlQuery q = Db::exec(sql, params);
    model.setQuery(std::move(q));
    while (model.canFetchMore())
        model.fetchMore();
}

// Null, empty and all-blank values count as blank, but 0 does not. That matters for code_relation,
// where 0 marks a head of household.
bool isBlank(const QVariant& v)
{
    return v.isNull() || v.toString().trimmed().isEmpty();
}

QString editPersonText(qint64 code, const QString& name, const QString& userName)
{
    return QStringLiteral(" Edit Person ") + QString::number(code) + QStringLiteral(" ") + name +
           QStringLiteral(" ") + userName;
}

} // namespace

// These texts must equal the matching entries of kPrompts, spelling included, because
// ValidatePerson() treats a field that holds its prompt as empty.
const QString TPerson_FDM::kPromptFName = QStringLiteral("Fist Name");
const QString TPerson_FDM::kPromptLName = QStringLiteral("Last Name");
const QString TPerson_FDM::kPromptNickname = QStringLiteral("Nickname");
const QString TPerson_FDM::kPromptNationalId = QStringLiteral("National ID");
const QString TPerson_FDM::kPromptFather = QStringLiteral("Father");
// This is the prompt of the country column, which holds the legal code.
const QString TPerson_FDM::kPromptLegalCode = QStringLiteral("کدحقوقی");

const QString TPerson_FDM::kMsgFName = QStringLiteral("نام را درست وارد نمایید");
const QString TPerson_FDM::kMsgLName = QStringLiteral("نام خانوادگی را درست وارد نمایید");
const QString TPerson_FDM::kMsgFather = QStringLiteral("نام پدر را درست وارد نمایید");
const QString TPerson_FDM::kMsgNamePerson = QStringLiteral("نام کامل را درست وارد نمایید");
const QString TPerson_FDM::kMsgNationalId = QStringLiteral("کد ملی را درست وارد نمایید");
const QString TPerson_FDM::kMsgCreateType = QStringLiteral(" علت تشکیل پرونده رامشخص نمایید");
const QString TPerson_FDM::kMsgRelation = QStringLiteral("نسبت را درست وارد نمایید");
const QString TPerson_FDM::kMsgActiveState = QStringLiteral("فعال بودن / نبودن شخص را مشخص نمایید");
const QString TPerson_FDM::kMsgHead = QStringLiteral("با استفاده از لیست کمکی مشخصات سرپرست راانتخاب نمایید");
const QString TPerson_FDM::kMsgLocation = QStringLiteral("محل خدمت  را درست وارد نمایید");
const QString TPerson_FDM::kMsgSaved = QStringLiteral("ثبت مشخصات  با موفقیت انجام پذیرفت");
const QString TPerson_FDM::kMsgClaimRows =
    QStringLiteral(" به دلیل وجود ثبت اطلاعات خدمات تکمیل درمان حـــــذف امکان پذیر نیست");
const QString TPerson_FDM::kAskDelete = QStringLiteral("آیا از حذف اطلاعات این شخص اطمینان دارید؟");
const QString TPerson_FDM::kAskActivate = QStringLiteral(" Avtive Persons ? ");
const QString TPerson_FDM::kAskDeactivate = QStringLiteral(" DeAvtive Persons ? ");
const QString TPerson_FDM::kNoPermission = QStringLiteral(" No Permission ");

// The column name is matched without regard to case; a column without a prompt gives an empty
// text.
QString TPerson_FDM::promptText(const QString& column)
{
    for (const PromptText& p : kPrompts)
        if (column.compare(QLatin1String(p.column), Qt::CaseInsensitive) == 0)
            return QString::fromUtf16(p.text);
    return {};
}

QString TPerson_FDM::duplicateNationalIdText(qint64 otherCode)
{
    // The pieces keep their own wording; a single blank parts each from the number.
    return QStringLiteral("کد ملی وارد شده  برای کد") + QLatin1Char(' ') + QString::number(otherCode) +
           QLatin1Char(' ') + QStringLiteral("قبلا  ثبت گردیده است و تکراری  می باشد");
}

TPerson_FDM::TPerson_FDM(QObject* parent) : QObject(parent)
{
    // The buffer takes its columns from the database, so the connection must be open before this
    // object is created. A column the table lacks is unknown to setValue() and skipped by
    // writeRow().
    m_buffer = Db::adoc().record(QStringLiteral("person"));
    m_buffer.clearValues();
    m_stored = m_buffer;
}

TPerson_FDM::~TPerson_FDM() = default;

// ---- data sets ------------------------------------------------------------------

void TPerson_FDM::Open()
{
    OpenStandardList();
    setQuery(Q_person_relation, QStringLiteral("SELECT * FROM person_relation ORDER BY code_relation"));
    setQuery(Q_service_location, QStringLiteral("SELECT * FROM service_location ORDER BY code_location"));
    // One row is enough to start with; SearchWorkplaces() replaces this result with its hits.
    setQuery(Q_S_Name_Location,
             QStringLiteral("SELECT * FROM service_location ORDER BY code_location LIMIT 1"));
    setQuery(Q_Work_status, QStringLiteral("SELECT * FROM person_work_status ORDER BY code_work_status"));
    setQuery(Q_Company, QStringLiteral("SELECT * FROM person_company ORDER BY code_copany"));
    setQuery(Q_ActiveType, QStringLiteral("SELECT * FROM person_avtivetype ORDER BY code_activetype"));
    setQuery(Q_Create_Type, QStringLiteral("SELECT * FROM person_createtype ORDER BY code_createtype"));
    setQuery(Q_person_access, QStringLiteral("SELECT * FROM person_access ORDER BY code_person"));
    // Reads the settings of the current user, so the session must already hold the user's code.
    setQuery(Q_person_setting, QStringLiteral("SELECT * FROM person_setting WHERE code_person = ? LIMIT 1"),
             {session().UserCode});
    setQuery(Q_person_language, QStringLiteral("SELECT * FROM person_language WHERE code_lan = 1"));
    ReadRegistrationWindow();
}

void TPerson_FDM::OpenStandardList()
{
    // The 100 newest persons.
    showList(
        QStringLiteral("code_person IN (SELECT code_person FROM person ORDER BY code_person DESC LIMIT 100)"),
        {}, {QStringLiteral("code_person")}, true, 100);
}

// The statement's limit becomes the size of a page and not the end of the list: with a limit of
// 100 the first 100 rows are read at once and scrolling goes on from there. The cap of 100000 also
// keeps the conversion to int in range.
void TPerson_FDM::SetPersonList(const PersonSearchSql::Statement& statement)
{
    const qint64 limit =
        statement.limitParam >= 0 ? statement.params.value(statement.limitParam).toLongLong() : 0;
    showList(statement.condition, statement.conditionParams(), statement.orderKey, statement.descending,
             limit > 0 ? int(std::min<qint64>(limit, 100000)) : PagedQueryModel::kDefaultPageRows * 5 / 2);
}

void TPerson_FDM::showList(const QString& condition, const QVariantList& params, const QStringList& key,
                           bool descending, int pageRows)
{
    // ShownListStatement() builds from these members, so they have to be replaced before the new
    // statement is tried. The copies allow them to be put back when it throws.
    const QString before = m_listCondition;
    const QVariantList beforeParams = m_listParams;
    const QStringList beforeKey = m_listKey;
    const bool beforeDescending = m_listDescending;
    const QList<qint64> beforeAlso = m_alsoListed;
    m_listCondition = condition;
    m_listParams = params;
    // Paging needs a sort key, so a list without one is ordered by code.
    m_listKey = key.isEmpty() ? QStringList{QStringLiteral("code_person")} : key;
    m_listDescending = descending;
    // Persons kept visible by KeepListed() belong to the previous list and do not carry over to a
    // new search.
    m_alsoListed.clear();
    m_listReplaced = true;
    Q_person.setPageRows(pageRows);
    try {
        Q_person.setStatement(ShownListStatement());
    } catch (...) {
        // A failing search leaves the list as it was.
        m_listCondition = before;
        m_listParams = beforeParams;
        m_listKey = beforeKey;
        m_listDescending = beforeDescending;
        m_alsoListed = beforeAlso;
        throw;
    }
}

// Rebuilds the list's statement without a first key, in the form that the export and the list
// commands need. Values are appended in the order of their placeholders, those of the condition
// first.
PagedStatement TPerson_FDM::PersonListStatement() const
{
    PagedStatement s;
    s.sql = kPersonListSelect;
    s.params = m_listParams;
    QString condition = m_listCondition;
    // A list without a condition already holds every person, so nothing needs adding to it.
    // Otherwise "code_company = ?" with 7 and the kept code 501 becomes "(code_company = ?) OR
    // p.code_person IN (?)" with 7, 501. Without the brackets, an AND or OR inside the condition
    // could bind to the added part.
    if (!condition.isEmpty() && !m_alsoListed.isEmpty()) {
        QStringList marks;
        for (const qint64 code : m_alsoListed) {
            marks << QStringLiteral("?");
            s.params << code;
        }
        condition = QStringLiteral("(") + condition + QStringLiteral(") OR p.code_person IN (") +
                    marks.join(QLatin1Char(',')) + QStringLiteral(")");
    }
    if (!condition.isEmpty())
        s.sql += QStringLiteral(" WHERE ") + condition;
    s.keyColumns = m_listKey;
    s.descending = m_listDescending;
    return s;
}

// Gives a starting key just for a filtered list sorted ascending by name and code; for every other
// list the result is empty.
QVariantList TPerson_FDM::FirstListedKey() const
{
    const bool byName =
        m_listKey == QStringList{QStringLiteral("name_person"), QStringLiteral("code_person")};
    if (m_listCondition.isEmpty() || !byName || m_listDescending)
        return {};
    PersonSearchSql::Statement search;
    search.condition = m_listCondition;
    search.params = m_listParams;
    return PersonFirstPage::firstKey(search, m_alsoListed);
}

PagedStatement TPerson_FDM::ShownListStatement() const
{
    PagedStatement s = PersonListStatement();
    s.firstKey = FirstListedKey();
    return s;
}

// Reads the same list again after a change to the data. The condition and the persons kept by
// KeepListed() stay as they are.
void TPerson_FDM::RefreshPersonList()
{
    m_listReplaced = false;
    if (Q_person.hasStatement())
        Q_person.refresh(FirstListedKey());
    else
        Q_person.setStatement(ShownListStatement());
}

bool TPerson_FDM::PersonListIsCut() const
{
    return !Q_person.isComplete();
}

bool TPerson_FDM::ListMorePersons()
{
    if (!Q_person.canFetchMore())
        return false;
    Q_person.fetchMore();
    return true;
}

// Makes a person visible in the current list even when the condition does not match, such as
// someone just saved under a narrow search. The pages are then read as far as that person's row.
// Code 0 stands for nobody and gives -1.
int TPerson_FDM::KeepListed(qint64 codePerson)
{
    if (codePerson == 0)
        return -1;
    // The check avoids a second placeholder for the same person when this is called repeatedly.
    if (!m_alsoListed.contains(codePerson))
        m_alsoListed << codePerson;
    m_listReplaced = false;
    Q_person.setStatement(ShownListStatement());
    return Q_person.loadUntil(QStringLiteral("code_person"), QVariant(codePerson));
}

std::unique_ptr<PagedQueryModel> TPerson_FDM::ExportPersonListModel() const
{
    // The caller owns this separate model, so reading it to the end does not move or extend the
    // list on the screen. Larger pages mean fewer round trips for a full read.
    auto model = std::make_unique<PagedQueryModel>();
    model->setPageRows(2000);
    model->setStatement(PersonListStatement());
    return model;
}

void TPerson_FDM::ReadRegistrationWindow()
{
    // Two rows are enough to tell a single setting from several. With no row or with two, the
    // dates read earlier are kept.
    QSqlQuery q =
        Db::exec(QStringLiteral("SELECT limit_date_f, limit_date_t FROM sup_ins_itm_setting LIMIT 2"));
    QList<std::pair<QString, QString>> rows;
    while (q.next())
        rows.append({q.value(0).toString(), q.value(1).toString()});
    if (rows.size() == 1) {
        s_regStart = rows.first().first;
        s_regEnd = rows.first().second;
    }
}

QString TPerson_FDM::RegistrationStart()
{
    return s_regStart;
}
QString TPerson_FDM::RegistrationEnd()
{
    return s_regEnd;
}

QString TPerson_FDM::rememberedHeadNumber()
{
    return s_rememberedHead;
}
void TPerson_FDM::forgetRememberedHeadNumber()
{
    s_rememberedHead.clear();
}

// ---- the buffer ---------------------------------------------------------------------

QVariant TPerson_FDM::value(const QString& column) const
{
    // An unknown column gives an invalid value here, whereas setValue() throws for it.
    return m_buffer.value(column.toLower());
}

void TPerson_FDM::setValue(const QString& column, const QVariant& value)
{
    // The record itself would silently ignore an unknown name, so a mistyped column is turned into
    // an exception. Every value written this way passes through PersianInput, which loadRecord()
    // bypasses to keep stored values as they are.
    const QString name = column.toLower();
    if (m_buffer.indexOf(name) < 0)
        throw std::invalid_argument(("no person column " + name).toStdString());
    m_buffer.setValue(name, PersianInput::forColumn(name, value));
}

// Copies by column name, so the order of the query's columns does not matter and a column it lacks
// stays null. The copy in m_stored is what CancelEdit() returns to.
void TPerson_FDM::loadRecord(const QSqlRecord& record)
{
    m_buffer.clearValues();
    for (int i = 0; i < m_buffer.count(); ++i) {
        const QString name = m_buffer.fieldName(i);
        if (record.indexOf(name) >= 0)
            m_buffer.setValue(i, record.value(name));
    }
    m_stored = m_buffer;
    // Kept apart from the buffer because the code in the buffer can be changed; updates and
    // deletes address the row by this one.
    m_storedCode = m_buffer.value(QStringLiteral("code_person")).toLongLong();
    m_state = State::Browsing;
    emit currentChanged();
}

bool TPerson_FDM::SelectRow(int row)
{
    if (m_state != State::Browsing || row < 0 || row >= Q_person.rowCount())
        return false;
    // The list row supplies just the code. The person is read afresh, so the buffer does not start
    // from an old page of the list.
    return LoadPerson(Q_person.record(row).value(QStringLiteral("code_person")).toLongLong());
}

bool TPerson_FDM::LoadPerson(qint64 codePerson)
{
    if (m_state != State::Browsing)
        return false;
    // When the person no longer exists, the buffer and the person shown stay unchanged.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM person WHERE code_person = ?"), {codePerson});
    if (!q.next())
        return false;
    loadRecord(q.record());
    return true;
}

void TPerson_FDM::CancelEdit()
{
    if (m_state == State::Browsing)
        return;
    // NewPerson() leaves m_stored alone, so cancelling a new person brings back the one shown
    // before.
    m_buffer = m_stored;
    m_state = State::Browsing;
    emit currentChanged();
}

// ---- record rules ---------------------------------------------------------------------

void TPerson_FDM::NewPerson()
{
    m_buffer.clearValues();
    m_state = State::Inserting;
    m_focus = Focus::None;
    AfterInsert();

    // AfterInsert() has to follow the clearing of the buffer, or the head number it fills in would
    // be wiped.
    const SessionState& s = session();
    // The code shown while typing; SavePerson takes the number for good when
    // the row goes in, so two workstations never store the same one.
    setValue(QStringLiteral("code_person"), NextCode::highest(Keys::Person) + 1);
    // The prompt texts are the window's placeholders: the fields start empty.
    setValue(QStringLiteral("code_createtype"), -1);
    // Active with reason 1 is a consistent pair: ValidatePerson() refuses reason 1 for an inactive
    // person.
    setValue(QStringLiteral("active"), true);
    setValue(QStringLiteral("code_activetype"), 1);
    setValue(QStringLiteral("ins_time"), Clock::now());
    for (const char* c : {"code_sex", "code_job", "code_education", "code_group", "code_sub_group"})
        setValue(QString::fromLatin1(c), 0);
    setValue(QStringLiteral("ins_code_person"), s.UserCode);
    setValue(QStringLiteral("sdate"), s_regStart);
    setValue(QStringLiteral("edate"), s_regEnd);
    setValue(QStringLiteral("code_company"), -2);
    setValue(QStringLiteral("code_work_status"), -2);
    setValue(QStringLiteral("regdate"), s.TodayDate);
    setValue(QStringLiteral("under_support_code"), 0);
    setValue(QStringLiteral("membership_fee"), Money().toVariant());
    // The insurance number of a head linked for an earlier person must not decide this person's
    // fee.
    m_headInsNum.clear();
    emit currentChanged();
}

void TPerson_FDM::AfterInsert()
{
    // Fills in the household number alone. up_code_person stays empty until a head is linked, so
    // where ValidatePerson() asks for a head it still does.
    if (!s_rememberedHead.trimmed().isEmpty())
        setValue(QStringLiteral("up_national_id"), s_rememberedHead);
}

void TPerson_FDM::fail(Focus focus, const QString& message, const char* clearColumn)
{
    // A null column name leaves the field as typed, for choices where there is no text to clear.
    if (clearColumn)
        setValue(QString::fromLatin1(clearColumn), QString());
    Prompt::info(message);
    m_focus = focus;
}

// Checks the fields in a fixed order and reports the first failure, then tests the national id for
// a duplicate in any case, so one call can show two messages. It also changes the buffer: refused
// texts are cleared and a missing legal code becomes "0".
bool TPerson_FDM::ValidatePerson()
{
    m_focus = Focus::None;
    bool ok = true;
    // A prompt text left in the field counts as not filled in. The comparison uses the trimmed
    // value.
    auto emptyOr = [this](const char* column, const QString& promptText) {
        const QString v = text(QString::fromLatin1(column)).trimmed();
        return v.isEmpty() || v == promptText;
    };

    if (emptyOr("fname", kPromptFName)) {
        fail(Focus::FName, kMsgFName, "fname");
        ok = false;
    } else if (emptyOr("lname", kPromptLName)) {
        fail(Focus::LName, kMsgLName, "lname");
        ok = false;
    } else if (emptyOr("father", kPromptFather)) {
        fail(Focus::Father, kMsgFather, "father");
        ok = false;
    } else if (emptyOr("name_person", kPromptNickname)) {
        fail(Focus::NamePerson, kMsgNamePerson, "name_person");
        ok = false;
    } else if (emptyOr("national_id", kPromptNationalId) ||
               text(QStringLiteral("national_id")).length() != 10) {
        fail(Focus::NationalId, kMsgNationalId, "national_id");
        ok = false;
    } else if (value(QStringLiteral("code_createtype")).toInt() == -1) {
        // NewPerson() sets -1, so the reason has to be chosen before a new person passes.
        fail(Focus::CreateType, kMsgCreateType, nullptr);
        ok = false;
    } else if (isBlank(value(QStringLiteral("code_relation"))) ||
               isBlank(Db::scalar(
                   QStringLiteral("SELECT name_relation FROM person_relation WHERE code_relation = ?"),
                   {value(QStringLiteral("code_relation")).toInt()}))) {
        // The code must also have a name in person_relation. Code 0, the head, is not blank and
        // passes when the table has it.
        fail(Focus::Relation, kMsgRelation, nullptr);
        ok = false;
    } else if (!value(QStringLiteral("active")).toBool() &&
               !isBlank(value(QStringLiteral("code_activetype"))) &&
               value(QStringLiteral("code_activetype")).toInt() == kActiveReason) {
        // An inactive person needs a reason of inactivity; code 1 means active.
        fail(Focus::ActiveType, kMsgActiveState, nullptr);
        ok = false;
    } else if (text(QStringLiteral("country")) == kPromptLegalCode ||
               (m_state == State::Inserting && text(QStringLiteral("country")).trimmed().isEmpty())) {
        // No legal code given: stored as "0"; head and workplace are not asked for.
        setValue(QStringLiteral("country"), QStringLiteral("0"));
    } else if (isBlank(value(QStringLiteral("up_code_person"))) ||
               isBlank(value(QStringLiteral("up_national_id")))) {
        // Both head fields are needed. LinkHead() and MakeOwnHead() fill them together, while the
        // remembered number of AfterInsert() fills just one.
        fail(Focus::HeadSearch, kMsgHead, nullptr);
        ok = false;
    } else if (isBlank(value(QStringLiteral("code_location"))) ||
               isBlank(Db::scalar(
                   QStringLiteral("SELECT name_location FROM service_location WHERE code_location = ?"),
                   {value(QStringLiteral("code_location")).toInt()}))) {
        // The refused code is removed before the message, so a workplace that does not exist is
        // not left in the buffer.
        setValue(QStringLiteral("code_location"), QVariant());
        fail(Focus::Location, kMsgLocation, nullptr);
        ok = false;
    }

    // The duplicate national id, whatever the checks above found. An empty
    // number (never typed, or just cleared) is not compared with anyone.
    const QString nationalId = text(QStringLiteral("national_id"));
    if (!nationalId.trimmed().isEmpty()) {
        // An early answer for the user, taken without a lock. Another workstation can store the
        // number right after it, which is why post() asks again. The person's own code is left
        // out, so an unchanged number is no duplicate of itself.
        const QVariant other = Db::scalar(
            QStringLiteral("SELECT code_person FROM person WHERE national_id = ? AND code_person <> ? "
                           "ORDER BY code_person LIMIT 1"),
            {nationalId, value(QStringLiteral("code_person")).toLongLong()});
        if (!other.isNull()) {
            fail(Focus::NationalId, duplicateNationalIdText(other.toLongLong()), "national_id");
            ok = false;
        }
    }
    return ok;
}

// Applies the rules that fill dependent fields and then posts. It does not run ValidatePerson(),
// so a caller that wants those checks must make them first. False means nothing was stored: either
// no edit was open or the national id is taken.
bool TPerson_FDM::SavePerson()
{
    if (m_state == State::Browsing)
        return false;

    // Comes before the row is written because it may replace the workplace and the company.
    ApplyWorkStatus();

    // Fee rule: under the head's insurance when the insurance numbers agree.
    if (m_headInsNum.trimmed() == text(QStringLiteral("ins_num")).trimmed()) {
        // The supporter is the head's code as it stands now. For a new person who is their own
        // head it may still change, and writeRow() corrects it then.
        setValue(QStringLiteral("under_support_code"), value(QStringLiteral("up_code_person")));
        setValue(QStringLiteral("membership_fee"), Money::fromWhole(kFeeUnderHead).toVariant());
    } else {
        setValue(QStringLiteral("under_support_code"), 0);
        setValue(QStringLiteral("membership_fee"), Money::fromWhole(kFeeOwn).toVariant());
    }

    // A prompt that does not fit its column was never typed over: store nothing.
    for (const PromptText& p : kPrompts) {
        const QString column = QString::fromLatin1(p.column);
        const QString promptText = QString::fromUtf16(p.text);
        // "Marriage Date" has 13 characters for a column of 10, so it is emptied. "Birth Date" has
        // exactly 10 and is not touched by this test.
        if (promptText.length() > p.width && text(column) == promptText)
            setValue(column, QString());
    }

    if (!post())
        return false;
    Prompt::info(kMsgSaved);
    return true;
}

// Stores the row, its follow-up fields and its log entry in one transaction. If the national id
// turns out to be taken, nothing is written and the state stays Inserting or Editing, so the user
// can correct the number and save again.
bool TPerson_FDM::post()
{
    const QString codeName = QStringLiteral("code_person");
    std::optional<qint64> duplicateOf;
    {
        Transaction tx;
        // The duplicate check of ValidatePerson again, now under the lock every
        // writer of national ids takes, so two workstations (or a workstation
        // and an import) cannot store the same number. Its verdict is shown
        // after the transaction has ended.
        PersonLocks::LockNationalIds();
        const QString nationalId = text(QStringLiteral("national_id"));
        if (!nationalId.trimmed().isEmpty()) {
            // A new person compares with code 0 instead of the shown code. If another workstation
            // has meanwhile stored someone under the shown code, leaving that code out would hide
            // exactly that person. An edited person leaves out the code the row is stored under.
            const QVariant other = Db::scalar(
                QStringLiteral("SELECT code_person FROM person WHERE national_id = ? AND code_person <> ? "
                               "ORDER BY code_person LIMIT 1"),
                {nationalId, m_state == State::Inserting ? QVariant(qint64(0)) : QVariant(m_storedCode)});
            if (!other.isNull())
                duplicateOf = other.toLongLong();
        }
        if (!duplicateOf) {
            writeRow();
            AfterPost();
            tx.commit();
        }
    }
    // The message waits for the user, and inside the transaction the lock would be held all that
    // time, stopping every other save and import.
    if (duplicateOf) {
        fail(Focus::NationalId, duplicateNationalIdText(*duplicateOf), "national_id");
        return false;
    }

    const qint64 code = value(codeName).toLongLong();
    // The name may have changed with this save. When the code differs from the one held before,
    // that older code is dropped as well.
    PersonNames::forget(code);
    if (m_storedCode != code)
        PersonNames::forget(m_storedCode);
    // The buffer becomes the stored copy only after the commit, so a failed save still leaves
    // CancelEdit() the earlier values.
    m_stored = m_buffer;
    m_storedCode = code;
    m_state = State::Browsing;
    RefreshPersonList();
    emit currentChanged();
    return true;
}

// Must run inside the transaction of post(), after the national id lock. For a new person it first
// settles the final code, then aligns the head fields, and only then collects the values, so the
// row holds the corrected ones.
void TPerson_FDM::writeRow()
{
    const QString codeName = QStringLiteral("code_person");
    if (m_state == State::Inserting) {
        const qint64 shown = value(codeName).toLongLong();
        // The number shown during typing was a preview. If 501 was shown and another workstation
        // stored 501 first, this gives 502.
        const qint64 code = NextCode::take(Keys::Person);
        if (code != shown) {
            // Another workstation took the shown number meanwhile.
            setValue(codeName, code);
            // A person who is their own head refers to the preview number, so the reference moves
            // along from 501 to 502. The blank test is there because a null converts to 0.
            if (value(QStringLiteral("up_code_person")).toLongLong() == shown &&
                !isBlank(value(QStringLiteral("up_code_person"))))
                setValue(QStringLiteral("up_code_person"), code);
            // SavePerson() copied this from up_code_person, so it may hold the preview number as
            // well.
            if (value(QStringLiteral("under_support_code")).toLongLong() == shown)
                setValue(QStringLiteral("under_support_code"), code);
        }
    }
    // A head carries its own code and number in the head fields: a corrected
    // national id of a head is his household number too.
    if (!isBlank(value(QStringLiteral("code_relation"))) &&
        value(QStringLiteral("code_relation")).toInt() == 0) {
        // Runs on each save of a head, so these two fields cannot drift from the person's own code
        // and number. The blank test above keeps a missing relation, which also converts to 0,
        // from being taken for a head.
        setValue(QStringLiteral("up_code_person"), value(codeName));
        setValue(QStringLiteral("up_national_id"), text(QStringLiteral("national_id")));
    }

    QStringList columns;
    QStringList marks;
    QVariantList values;
    // The fixed list decides what is written and the buffer decides what exists; a column missing
    // from the table is skipped.
    for (const char* c : kPersonColumns) {
        const QString name = QString::fromLatin1(c);
        const int i = m_buffer.indexOf(name);
        if (i < 0)
            continue;
        columns << name;
        marks << QStringLiteral("?");
        const QVariant v = m_buffer.value(i);
        // A null is bound with the type of its column, so the statement does not receive a null of
        // unknown type.
        values << (v.isNull() ? QVariant(m_buffer.field(i).metaType()) : v);
    }

    if (m_state == State::Inserting) {
        Db::exec(QStringLiteral("INSERT INTO person (") + columns.join(QLatin1Char(',')) +
                     QStringLiteral(") VALUES (") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                 values);
    } else {
        QStringList sets;
        for (const QString& c : columns)
            sets << c + QStringLiteral(" = ?");
        // The last value belongs to the WHERE. It is the code the row was loaded with, because the
        // SET list contains code_person too and may change it.
        values << m_storedCode;
        Db::exec(QStringLiteral("UPDATE person SET ") + sets.join(QLatin1Char(',')) +
                     QStringLiteral(" WHERE code_person = ?"),
                 values);
    }
}

// Applies to new persons only, so a full name that was adjusted by hand is not overwritten during
// a later edit. "Ali" and "Karimi" give "Ali Karimi".
void TPerson_FDM::ComposeFullName()
{
    if (m_state != State::Inserting)
        return;
    setValue(QStringLiteral("name_person"),
             text(QStringLiteral("fname")) + QStringLiteral(" ") + text(QStringLiteral("lname")));
    emit currentChanged();
}

// Called before the commit, so the entry in the log belongs to the same transaction as the row.
void TPerson_FDM::AfterPost()
{
    if (!TableEvent::countsAsNew(value(QStringLiteral("edi_code_person"))))
        return;
    // NewPerson() offers this household number for the next person, cut to the ten characters of a
    // national id.
    s_rememberedHead = text(QStringLiteral("up_national_id")).left(10);
    const SessionState& s = session();
    WriteTableEvent(s.UserCode, TableEvent::Person, TableEvent::Add,
                    TableEvent::addPersonText(value(QStringLiteral("code_person")).toLongLong(),
                                              text(QStringLiteral("name_person")), s.UserName),
                    TableEvent::kPersonCategory, 0);
}

bool TPerson_FDM::StartEditPerson()
{
    if (m_state != State::Browsing || isBlank(value(QStringLiteral("code_person"))))
        return false;
    const SessionState& s = session();
    m_state = State::Editing;
    // The editor's code and time go into the buffer but not into m_stored, so CancelEdit() takes
    // them back. AfterPost() later looks at this field to tell an edited person from a new one.
    setValue(QStringLiteral("edi_code_person"), s.UserCode);
    setValue(QStringLiteral("edi_time"), Clock::now());
    // The entry is written when the edit opens, not when it is saved, so it remains after a
    // cancelled edit.
    WriteTableEvent(s.UserCode, TableEvent::Person, TableEvent::Edit,
                    editPersonText(m_storedCode, text(QStringLiteral("name_person")), s.UserName),
                    TableEvent::kPersonCategory, 0);
    emit currentChanged();
    return true;
}

// The result is true when no claim row names the person, and false when one does. A person counts
// as named in either column, code_person or sub_code_person.
bool TPerson_FDM::HasClaimRows(qint64 codePerson, bool report)
{
    const bool found = !Db::scalar(QStringLiteral("SELECT 1 FROM sup_ins_itm WHERE code_person = ? OR "
                                                  "sub_code_person = ? LIMIT 1"),
                                   {codePerson, codePerson})
                            .isNull();
    if (found && report)
        Prompt::info(kMsgClaimRows);
    return !found;
}

// Works on the person shown and asks before it checks for claims. With claim rows present it
// returns false without a message, since it calls HasClaimRows() with report off.
bool TPerson_FDM::DeletePerson()
{
    if (m_state != State::Browsing || isBlank(value(QStringLiteral("code_person"))))
        return false;
    if (!Prompt::ask(kAskDelete))
        return false;
    const qint64 code = m_storedCode;
    if (!HasClaimRows(code, false))
        return false;
    {
        Transaction tx;
        // The log entry and the deletion share one transaction, so neither is stored without the
        // other.
        WriteTableEvent(session().UserCode, TableEvent::Person, TableEvent::Delete,
                        TableEvent::deletePersonText(code, text(QStringLiteral("name_person"))),
                        TableEvent::kPersonCategory, code);
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person = ?"), {code});
        tx.commit();
    }
    PersonNames::forget(code);
    m_buffer.clearValues();
    m_stored = m_buffer;
    // No person is shown from here on; 0 is also what setListedActive() tests before it loads the
    // current person again.
    m_storedCode = 0;
    RefreshPersonList();
    emit currentChanged();
    return true;
}

// Takes the code and number as they are at this moment. For a new person the code is still the
// preview, which writeRow() follows up if it changes.
void TPerson_FDM::MakeOwnHead()
{
    if (m_state == State::Browsing)
        return;
    setValue(QStringLiteral("up_code_person"), value(QStringLiteral("code_person")));
    setValue(QStringLiteral("up_national_id"), text(QStringLiteral("national_id")));
    emit currentChanged();
}

void TPerson_FDM::ApplyWorkStatus()
{
    // Work status -1 is the one that replaces workplace and company by fixed codes; a blank status
    // or any other leaves both alone.
    if (m_state == State::Browsing || isBlank(value(QStringLiteral("code_work_status"))) ||
        value(QStringLiteral("code_work_status")).toInt() != -1)
        return;
    setValue(QStringLiteral("code_location"), 0);
    setValue(QStringLiteral("code_company"), -1);
    emit currentChanged();
}

// Searches in one of two ways. A single word of ten characters or more is looked for in the names
// and national ids, and two words are looked for together in the name. Anything else, such as
// "ali", clears the result and gives 0.
int TPerson_FDM::SearchHeads(const QString& typed)
{
    const QString t = typed.trimmed();
    const qsizetype blank = t.indexOf(QLatin1Char(' '));
    QString sql = kHeadSearchSelect;
    QVariantList params;
    if (blank < 0 && t.length() >= 10) {
        const QString pattern = PersonSearchSql::containsPattern(PersianInput::searchText(t));
        sql += QStringLiteral("(") + PersonSearchSql::kNameKey +
               QStringLiteral(" ILIKE ? OR national_id ILIKE ? OR up_national_id ILIKE ?");
        params << PersonSearchSql::namePattern(t) << pattern << pattern;
        // A ten-digit number can be a code too: 0012345678 is also tried as 12345678. The number
        // 9876543210 is beyond the range of int, so the code test is left out.
        if (const auto code = PersonSearchSql::codeOf(t)) {
            sql += QStringLiteral(" OR code_person = ?");
            params << *code;
        }
        sql += QStringLiteral(")");
    } else if (const auto words = PersonSearchSql::splitTwoWords(t);
               blank > 0 && words && !words->first.isEmpty() && !words->second.isEmpty()) {
        sql += PersonSearchSql::kNameKey + QStringLiteral(" ILIKE ? AND ") + PersonSearchSql::kNameKey +
               QStringLiteral(" ILIKE ?");
        params << PersonSearchSql::namePattern(words->first) << PersonSearchSql::namePattern(words->second);
    } else {
        Q_PS.clear();
        return 0;
    }
    // Relation 0 sorts ahead of the positive relation codes, so heads come before those members of
    // a household.
    sql += QStringLiteral(" ORDER BY code_relation, code_person");
    setQuery(Q_PS, sql, params);
    return Q_PS.rowCount();
}

bool TPerson_FDM::LinkHead(int row)
{
    if (m_state == State::Browsing || row < 0 || row >= Q_PS.rowCount())
        return false;
    const QSqlRecord head = Q_PS.record(row);
    // Q_PS is shared with ShowFamilyOf() and ShowPersonByNationalId(), whose rows lack this
    // column. The test lets through rows of a head search and refuses theirs, which do not carry
    // the fields copied below.
    if (head.indexOf(QStringLiteral("up_code_person")) < 0 ||
        head.value(QStringLiteral("code_person")).toLongLong() == 0)
        return false;
    // The picked person's own code and number are taken, not the head fields of that row.
    setValue(QStringLiteral("up_code_person"), head.value(QStringLiteral("code_person")));
    setValue(QStringLiteral("up_national_id"), head.value(QStringLiteral("national_id")));
    // The member takes over the head's work status, workplace, company and active state, replacing
    // what was entered before.
    for (const char* c : {"code_work_status", "code_location", "code_company", "active", "code_activetype"})
        setValue(QString::fromLatin1(c), head.value(QString::fromLatin1(c)));
    // Kept outside the buffer, since it belongs to the head; SavePerson() compares it with the
    // person's own insurance number to set the fee.
    m_headInsNum = head.value(QStringLiteral("ins_num")).toString();
    emit currentChanged();
    return true;
}

// ---- list commands --------------------------------------------------------------------

QString TPerson_FDM::listedQuestion(bool active, qint64 count)
{
    return (active ? kAskActivate : kAskDeactivate) + QStringLiteral("\n") +
           QStringLiteral("تعداد افراد لیست: ") + QString::number(count);
}

// Sets the active state of everyone in the current list, including rows not yet read into the
// grid. The result is the number of rows updated, which includes persons who already had that
// state; it is 0 without permission or when the question is declined.
int TPerson_FDM::setListedActive(bool active)
{
    const SessionState& s = session();
    if (!s.IsAdmin && !HasRight(QStringLiteral("ab_admin"), QStringLiteral("person_access"), s.UserCode)) {
        Prompt::info(kNoPermission);
        return 0;
    }
    // The whole list on the server, whatever part of it has been read.
    const PagedStatement list = PersonListStatement();
    const qint64 count = Db::scalar(list.countSql(), list.params).toLongLong();
    if (!Prompt::ask(listedQuestion(active, count)))
        return 0;
    // An open edit is given up only after the user has agreed. Left open, it would also make
    // LoadPerson() refuse at the end.
    if (m_state != State::Browsing)
        CancelEdit();

    const QString listed = QStringLiteral("SELECT code_person FROM (") + list.sql + QStringLiteral(") AS l");
    int changed = 0;
    {
        // The log and the remembered number must come before the UPDATE. If the list is "active =
        // 1" and is being deactivated, the same condition finds nobody afterwards.
        Transaction tx;
        // A listed person never edited counts as added when posted (AfterPost):
        // its addition is logged, in list order, and the last one's head
        // number is remembered.
        QVariantList logParams{s.UserCode,
                               s.TodayDate,
                               Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
                               static_cast<int>(TableEvent::Person),
                               static_cast<int>(TableEvent::Add),
                               QStringLiteral(" Add Person "),
                               QStringLiteral(" ") + s.UserName,
                               TableEvent::kPersonCategory};
        // The eight values above belong to the placeholders in front of the inner list, so the
        // list's own values come after them.
        logParams += list.params;
        Db::exec(
            QStringLiteral("INSERT INTO log_users_table_event (code_person, sdate, stime, code_table, "
                           "code_event, description, description2, code_person_2) "
                           "SELECT ?, ?, CAST(? AS timestamp), ?, ?, "
                           "? || l.code_person || ' ' || COALESCE(l.name_person, '') || ?, ?, 0 FROM (") +
                list.orderedSql() + QStringLiteral(") AS l WHERE l.edi_code_person IS NULL"),
            logParams);
        PagedStatement reversed = list;
        // In the reversed order the last new person comes first, so one row is enough. When nobody
        // in the list is new, the remembered number stays as it was.
        reversed.descending = !list.descending;
        QSqlQuery lastNew =
            Db::exec(QStringLiteral("SELECT l.up_national_id FROM (") + reversed.orderedSql() +
                         QStringLiteral(") AS l WHERE l.edi_code_person IS NULL LIMIT 1"),
                     reversed.params);
        if (lastNew.next())
            s_rememberedHead = lastNew.value(0).toString().left(10);
        QVariantList params{active};
        // The new state stands first in the statement, ahead of the values of the list.
        params += list.params;
        QSqlQuery update = Db::exec(QStringLiteral("UPDATE person SET active = ? WHERE code_person IN (") +
                                        listed + QStringLiteral(")"),
                                    params);
        changed = update.numRowsAffected();
        tx.commit();
    }
    // The person shown may have been in the list, so that row is loaded again to bring its new
    // state into the buffer.
    const qint64 current = m_storedCode;
    RefreshPersonList();
    if (current != 0)
        LoadPerson(current);
    return changed;
}

QString TPerson_FDM::ListPersonsByLocation(const QString& codeLocation)
{
    // A text that is not a whole number becomes a null workplace, which matches nobody, so the
    // list is empty.
    SetPersonList(PersonSearchSql::byLocation(parseWholeNumber(codeLocation)));
    return QStringLiteral(" Records : ") + QString::number(Q_person.totalRows());
}

// The same condition under which ReadRegistrationWindow() takes over the dates.
bool TPerson_FDM::RegistrationSettingHasOneRow()
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm_setting")).toInt() == 1;
}

void TPerson_FDM::SearchWorkplaces(const QString& text)
{
    // Without a whole number the code is bound as a typed null and matches nothing, leaving the
    // name test alone. An empty text gives the pattern %%, which finds every workplace with a
    // name.
    const std::optional<int> code = PersonSearchSql::codeOf(text);
    setQuery(Q_S_Name_Location,
             QStringLiteral("SELECT * FROM service_location WHERE name_location ILIKE ? OR code_location = ?"
                            " ORDER BY name_location"),
             {PersonSearchSql::containsPattern(PersianInput::searchText(text)),
              code ? QVariant(*code) : QVariant(QMetaType(QMetaType::Int))});
}

int TPerson_FDM::ShowFamilyOf(const QString& nationalId)
{
    // The head is left out by relation 0. The result replaces that of SearchHeads() and has fewer
    // columns, so LinkHead() refuses its rows.
    setQuery(Q_PS,
             QStringLiteral("SELECT code_person, name_person, national_id FROM person "
                            "WHERE up_national_id = ? AND code_relation <> 0 ORDER BY code_person"),
             {PersianInput::digits(nationalId)});
    return Q_PS.rowCount();
}

int TPerson_FDM::ShowPersonByNationalId(const QString& nationalId)
{
    // Also fills the shared Q_PS, so a head search must be run again before a head can be linked.
    setQuery(Q_PS,
             QStringLiteral("SELECT code_person, name_person, national_id, ins_num FROM person "
                            "WHERE national_id = ? ORDER BY code_person"),
             {PersianInput::digits(nationalId)});
    return Q_PS.rowCount();
}

} // namespace zz
