/*
 * Exercises the editing life of a person record, from new or loaded row through validation to
 * save, cancel or delete, together with the searches and lists around it. A typical test calls
 * NewPerson or LoadPerson with StartEditPerson, fills columns with setValue, then calls
 * ValidatePerson and SavePerson in that order. Results are read from the module, from the messages
 * collected by Prompt, and from the person and log tables. The remembered head number, the
 * registration dates, the session and the clock live outside a module object, so init resets what
 * would leak from one test into the next.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ActivityLog.h>
#include <Clock.h>
#include <Database.h>
#include <PersonSearchSql.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TPerson_FDM.h>

#include <QSqlQuery>
#include <QTest>

#include <algorithm>

using namespace zz;

// Lets a Focus value travel inside a QVariant, which the focus column of validationOrder_data and
// its QFETCH depend on.
Q_DECLARE_METATYPE(zz::TPerson_FDM::Focus)

namespace {

// init stores a service_location row with this code, so a person placed here passes the workplace
// check. A code without such a row, like 999 below, fails it.
constexpr int kLocation = 7;

// A person whose every checked field is right, as the window would leave it.
void fillValid(TPerson_FDM& dm, const QString& nationalId = QStringLiteral("0012345678"))
{
    // Call this after NewPerson, which supplies what is not set here: code_person, and
    // code_activetype 1. Tests then spoil one column at a time, so a new check in ValidatePerson
    // needs a good value here or the tests that expect a clean pass will fail.
    dm.setValue(QStringLiteral("fname"), QStringLiteral("علی"));
    dm.setValue(QStringLiteral("lname"), QStringLiteral("رضایی"));
    dm.setValue(QStringLiteral("father"), QStringLiteral("حسن"));
    dm.setValue(QStringLiteral("name_person"), QStringLiteral("علی رضایی"));
    dm.setValue(QStringLiteral("national_id"), nationalId);
    dm.setValue(QStringLiteral("code_createtype"), 1);
    dm.setValue(QStringLiteral("code_relation"), 1);
    // A filled legal code makes the head and the workplace compulsory. With it empty, both may be
    // missing, as legalCodePromptStoresZeroWithoutHeadOrWorkplace shows.
    dm.setValue(QStringLiteral("country"), QStringLiteral("4455"));
    // Code 1 is the administrator, the one person that a fresh database already holds.
    dm.setValue(QStringLiteral("up_code_person"), 1);
    dm.setValue(QStringLiteral("up_national_id"), QStringLiteral("1111111111"));
    dm.setValue(QStringLiteral("code_location"), kLocation);
}

// Stores a row through the builder instead of a TPerson_FDM, so no validation or prompt takes
// part. The row is inactive and has no first name, last name or father, so a test that wants to
// edit and validate it must fill those columns first.
void insertPerson(qint64 code, const QString& name, const QString& nationalId, const QVariant& location = 0)
{
    test::person(code).name(name).nationalId(nationalId).with("code_location", location).inactive().store();
}

// Counts log entries of table code 1 whose description matches in full. The descriptions begin
// with a blank, and leaving it out of the expected text would give a count of 0.
int logRows(int event, const QString& description)
{
    return Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_table_event WHERE code_table = 1 AND "
                                     "code_event = ? AND description = ?"),
                      {event, description})
        .toInt();
}

} // namespace

// Qt Test calls init and cleanup around each data row as well as each plain test, so every row of
// a table-driven test begins with the administrator as the only person.
class TestPersonDataModule : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { qRegisterMetaType<TPerson_FDM::Focus>(); }

    void init()
    {
        // The database comes first because the service_location insert further down needs it. The
        // session must also be filled before a test calls NewPerson, which takes the registering
        // user and the registration date from it.
        test::TestDatabase::createFresh();
        resetSession();
        SessionState& s = session();
        s.UserCode = 1;
        s.UserName = QStringLiteral("a");
        s.IsAdmin = true;
        s.TodayDate = QStringLiteral("1405/02/03");
        s.OrgTitle = QStringLiteral("انجمن");
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 0, 0)));
        Db::exec(QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES (?, ?)"),
                 {kLocation, QStringLiteral("دفتر مرکزی")});
        // The head number is held statically and NewPerson copies it into up_national_id. Left
        // over from an earlier save, it would break the tests that expect that field to be empty.
        TPerson_FDM::forgetRememberedHeadNumber();
        Prompt::clearShown();
    }

    // The fixed clock is global, so it is released here even after a failed test; otherwise later
    // test classes would run with a frozen time.
    void cleanup() { Clock::reset(); }

    void newPersonDefaultsAndPrompts()
    {
        TPerson_FDM dm;
        dm.Open();
        dm.NewPerson();
        QCOMPARE(dm.state(), TPerson_FDM::State::Inserting);
        // The number is proposed as soon as the insert starts, one above the highest stored code.
        // It is not reserved; SavePerson may still change it.
        QCOMPARE(dm.value(QStringLiteral("code_person")).toLongLong(), 2); // the administrator is 1
        // The prompts are the window's placeholders; the fields start empty.
        for (const char* column : {"fname", "lname", "tel", "fax", "email", "mobil", "birthdate",
                                   "postal_code1", "country", "description"})
            QVERIFY2(dm.value(QLatin1String(column)).isNull(), column);
        QCOMPARE(TPerson_FDM::promptText(QStringLiteral("fname")), QStringLiteral("Fist Name"));
        QCOMPARE(TPerson_FDM::promptText(QStringLiteral("postal_code1")), QStringLiteral("Pstal C 1"));
        QCOMPARE(TPerson_FDM::promptText(QStringLiteral("country")), QStringLiteral("کدحقوقی"));
        QVERIFY(TPerson_FDM::promptText(QStringLiteral("code_person")).isEmpty());
        // The negative codes stand for choices not made yet. ValidatePerson refuses -1 as the file
        // reason, so the user has to pick one, while the -2 values of company and work status do
        // not stop a save.
        QCOMPARE(dm.value(QStringLiteral("code_createtype")).toInt(), -1);
        QCOMPARE(dm.value(QStringLiteral("code_company")).toInt(), -2);
        QCOMPARE(dm.value(QStringLiteral("code_work_status")).toInt(), -2);
        QCOMPARE(dm.value(QStringLiteral("code_activetype")).toInt(), 1);
        QCOMPARE(dm.value(QStringLiteral("ins_code_person")).toInt(), 1);
        QCOMPARE(dm.text(QStringLiteral("regdate")), QStringLiteral("1405/02/03"));
        // Both dates come from the registration window of the fresh database, the same two values
        // that RegistrationStart and RegistrationEnd give in the next test.
        QCOMPARE(dm.text(QStringLiteral("sdate")), QStringLiteral("1397/05/01"));
        QCOMPARE(dm.text(QStringLiteral("edate")), QStringLiteral("1410/07/01"));
        QVERIFY(dm.text(QStringLiteral("up_national_id")).isEmpty());
    }

    void registrationWindowKeepsLastGoodRead()
    {
        TPerson_FDM dm;
        dm.ReadRegistrationWindow();
        QCOMPARE(TPerson_FDM::RegistrationStart(), QStringLiteral("1397/05/01"));
        // A fresh database has one settings row, so this insert makes two. The read accepts
        // exactly one row and otherwise leaves the static dates as they were, which is why
        // 1400/01/01 must not appear.
        Db::exec(QStringLiteral(
            "INSERT INTO sup_ins_itm_setting (limit_date_f, limit_date_t) VALUES ('1400/01/01', "
            "'1400/12/29')"));
        dm.ReadRegistrationWindow(); // two rows: not used
        QCOMPARE(TPerson_FDM::RegistrationStart(), QStringLiteral("1397/05/01"));
        QCOMPARE(TPerson_FDM::RegistrationEnd(), QStringLiteral("1410/07/01"));
    }

    void promptsLeftInPlaceFailAtFirstName()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        QVERIFY(!dm.ValidatePerson());
        // Nothing was typed, so last name, father and the rest would fail too. A single message
        // shows that the required-field checks stop at the first failure.
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kMsgFName});
        QCOMPARE(dm.focusField(), TPerson_FDM::Focus::FName);
        QVERIFY(dm.text(QStringLiteral("fname")).isEmpty());
        QVERIFY(dm.text(QStringLiteral("lname")).isEmpty()); // later checks skipped
    }

    void validationOrder_data()
    {
        // Each row names one column, the bad value put there, the expected message and focus, and
        // whether ValidatePerson empties the column. Typed texts and the workplace are emptied;
        // the choice fields and the head's fields keep what they held.
        QTest::addColumn<QString>("column");
        QTest::addColumn<QVariant>("bad");
        QTest::addColumn<QString>("message");
        QTest::addColumn<TPerson_FDM::Focus>("focus");
        QTest::addColumn<bool>("cleared");
        using F = TPerson_FDM::Focus;
        // The blanks around the prompt check that the text is trimmed before it is compared: "
        // Fist Name " counts as the prompt left in place, not as a name.
        QTest::newRow("first name prompt")
            << "fname" << QVariant(" Fist Name ") << TPerson_FDM::kMsgFName << F::FName << true;
        QTest::newRow("first name empty")
            << "fname" << QVariant("  ") << TPerson_FDM::kMsgFName << F::FName << true;
        QTest::newRow("last name prompt")
            << "lname" << QVariant("Last Name") << TPerson_FDM::kMsgLName << F::LName << true;
        QTest::newRow("father prompt")
            << "father" << QVariant("Father") << TPerson_FDM::kMsgFather << F::Father << true;
        QTest::newRow("nickname prompt")
            << "name_person" << QVariant("Nickname") << TPerson_FDM::kMsgNamePerson << F::NamePerson << true;
        QTest::newRow("national id prompt") << "national_id" << QVariant("National ID")
                                            << TPerson_FDM::kMsgNationalId << F::NationalId << true;
        // Exactly ten digits pass. Nine and eleven bracket that limit from both sides.
        QTest::newRow("national id 9 digits")
            << "national_id" << QVariant("123456789") << TPerson_FDM::kMsgNationalId << F::NationalId << true;
        QTest::newRow("national id 11 digits") << "national_id" << QVariant("12345678901")
                                               << TPerson_FDM::kMsgNationalId << F::NationalId << true;
        QTest::newRow("no file reason")
            << "code_createtype" << QVariant(-1) << TPerson_FDM::kMsgCreateType << F::CreateType << false;
        // A relation must have a name to go with its code, so 99 is refused with the same message
        // as no relation at all.
        QTest::newRow("relation without name")
            << "code_relation" << QVariant(99) << TPerson_FDM::kMsgRelation << F::Relation << false;
        QTest::newRow("relation not chosen")
            << "code_relation" << QVariant() << TPerson_FDM::kMsgRelation << F::Relation << false;
        // NewPerson left code_activetype at 1, which means active. Setting active to 0 makes the
        // two columns disagree, and that is what gets refused.
        QTest::newRow("inactive with the reason active")
            << "active" << QVariant(0) << TPerson_FDM::kMsgActiveState << F::ActiveType << false;
        // The head is held as a code and a national id, and both are needed. This row and the next
        // remove one of them each and expect the same message.
        QTest::newRow("no head code")
            << "up_code_person" << QVariant() << TPerson_FDM::kMsgHead << F::HeadSearch << false;
        QTest::newRow("no head number")
            << "up_national_id" << QVariant("") << TPerson_FDM::kMsgHead << F::HeadSearch << false;
        QTest::newRow("unknown workplace")
            << "code_location" << QVariant(999) << TPerson_FDM::kMsgLocation << F::Location << true;
        QTest::newRow("no workplace")
            << "code_location" << QVariant() << TPerson_FDM::kMsgLocation << F::Location << true;
    }

    void validationOrder()
    {
        QFETCH(QString, column);
        QFETCH(QVariant, bad);
        QFETCH(QString, message);
        QFETCH(TPerson_FDM::Focus, focus);
        QFETCH(bool, cleared);

        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        // The untouched record must pass first. Only then does the failure after the next setValue
        // prove something about the one changed column. A passed validation does not end the
        // insert, so the same record can be changed and checked again.
        QVERIFY(dm.ValidatePerson());
        QVERIFY(Prompt::shown().isEmpty());
        QCOMPARE(dm.focusField(), TPerson_FDM::Focus::None);

        dm.setValue(column, bad);
        QVERIFY(!dm.ValidatePerson());
        QCOMPARE(Prompt::shown(), QStringList{message});
        QCOMPARE(dm.focusField(), focus);
        // For columns that are not emptied, the bad value itself must still be there, so the user
        // sees what was refused.
        if (cleared)
            QVERIFY(dm.text(column).isEmpty());
        else
            QCOMPARE(dm.value(column), bad);
    }

    void legalCodePromptStoresZeroWithoutHeadOrWorkplace_data()
    {
        QTest::addColumn<QVariant>("legalCode");
        QTest::newRow("left empty") << QVariant();
        // The old window stored its prompt as if it were typed. That text has to count as empty,
        // or it would reach the country column and make the head compulsory.
        QTest::newRow("the old prompt text") << QVariant(TPerson_FDM::kPromptLegalCode);
    }

    void legalCodePromptStoresZeroWithoutHeadOrWorkplace()
    {
        QFETCH(QVariant, legalCode);
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        dm.setValue(QStringLiteral("country"), legalCode);
        // With a legal code such as 4455 each of these three gaps would be refused. Removing them
        // together shows that an empty code lifts the head and the workplace checks at once.
        dm.setValue(QStringLiteral("up_code_person"), QVariant());
        dm.setValue(QStringLiteral("up_national_id"), QVariant());
        dm.setValue(QStringLiteral("code_location"), QVariant());
        QVERIFY(dm.ValidatePerson());
        // The zero is written into the record by ValidatePerson, before the save, so the window
        // shows the value that will be stored.
        QCOMPARE(dm.text(QStringLiteral("country")), QStringLiteral("0"));
        QVERIFY(dm.SavePerson());
        // SavePerson reports success itself through Prompt. Tests that look at messages after a
        // save must count this one or clear the list.
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kMsgSaved});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT country FROM person WHERE code_person = 2")).toString(),
                 QStringLiteral("0"));
        // The prompts are never stored: the fields left alone stay empty.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT concat_ws('|', marriagedate, tel, fax, email, description) "
                                      "FROM person WHERE code_person = 2"))
                .toString(),
            QString());
    }

    void duplicateNationalIdRefusedButOwnNumberAccepted()
    {
        // Row 50 gets a real workplace because it is opened for editing later in this test and
        // must then pass the workplace check itself.
        insertPerson(50, QStringLiteral("دیگری"), QStringLiteral("0012345678"), kLocation);
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm, QStringLiteral("0012345678"));
        QVERIFY(!dm.ValidatePerson());
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::duplicateNationalIdText(50)});
        QCOMPARE(Prompt::lastShown(),
                 QStringLiteral("کد ملی وارد شده  برای کد 50 قبلا  ثبت گردیده است و تکراری  می باشد"));
        QCOMPARE(dm.focusField(), TPerson_FDM::Focus::NationalId);
        QVERIFY(dm.text(QStringLiteral("national_id")).isEmpty());
        // The insert has to be closed before row 50 is opened, since StartEditPerson refuses while
        // an edit is under way.
        dm.CancelEdit();

        // The same number on the row being edited is the row's own.
        Db::exec(
            QStringLiteral("UPDATE person SET fname='x', lname='y', father='z', code_createtype=1, "
                           "code_relation=0, country='1', up_code_person=50, up_national_id='0012345678' "
                           "WHERE code_person = 50"));
        // The duplicate message from the first half is dropped so that the empty list below speaks
        // only for the edit. The duplicate search has to leave out the row's own code 50, or no
        // stored person could be saved again.
        Prompt::clearShown();
        QVERIFY(dm.LoadPerson(50));
        QVERIFY(dm.StartEditPerson());
        QVERIFY(dm.ValidatePerson());
        QVERIFY(Prompt::shown().isEmpty());
    }

    void duplicateCheckRunsAfterAFailedCheck()
    {
        insertPerson(50, QStringLiteral("دیگری"), QStringLiteral("0012345678"));
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm, QStringLiteral("0012345678"));
        // A missing file reason stops the ordinary checks but not the duplicate search. Two
        // messages appear, in that order, and the focus ends on the national id because the later
        // failure sets it last.
        dm.setValue(QStringLiteral("code_createtype"), -1);
        QVERIFY(!dm.ValidatePerson());
        QCOMPARE(Prompt::shown(),
                 (QStringList{TPerson_FDM::kMsgCreateType, TPerson_FDM::duplicateNationalIdText(50)}));
        QCOMPARE(dm.focusField(), TPerson_FDM::Focus::NationalId);
    }

    void clearedNationalIdIsNotComparedWithEmptyNumbers()
    {
        // An empty text, as the window and the import store a cleared number.
        insertPerson(50, QStringLiteral("بی شماره"), QStringLiteral(""));
        // Confirms that the row holds an empty text and not null. In SQL a null would equal
        // nothing, so the test would pass without proving anything.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT national_id FROM person WHERE code_person = 50")),
                 QVariant(QStringLiteral("")));
        TPerson_FDM dm;
        dm.NewPerson();
        // "123" is too short, so ValidatePerson empties the field. Were the duplicate search still
        // run with that empty text, it would find row 50 and add a second message.
        fillValid(dm, QStringLiteral("123"));
        QVERIFY(!dm.ValidatePerson());
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kMsgNationalId});
    }

    // An inactive person is saved with a reason of inactivity; choosing one
    // lets the save through.
    void inactivePersonNeedsAReason()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        dm.setValue(QStringLiteral("active"), 0);
        QVERIFY(!dm.ValidatePerson());
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kMsgActiveState});
        QCOMPARE(Prompt::lastShown(), QStringLiteral("فعال بودن / نبودن شخص را مشخص نمایید"));
        // Reason 2 differs from the active value 1, so it agrees with active = 0 and the check
        // passes.
        dm.setValue(QStringLiteral("code_activetype"), 2);
        Prompt::clearShown();
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT code_activetype FROM person WHERE code_person = 2")).toInt(),
            2);
    }

    // What is typed in Persian or Arabic is stored in one form: ASCII digits in
    // number-like columns, Persian ی and ک in texts; so a national id typed in
    // Persian digits is the same number as the stored one.
    void persianInputIsStoredInOneForm()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        // The number is typed in Persian digits and the mobile below in Arabic-Indic ones. These
        // are two separate Unicode ranges, so both need mapping to ASCII. The length check must
        // also accept ten such digits.
        fillValid(dm, QStringLiteral("۰۰۱۲۳۴۵۶۷۸"));
        // The last letter is the Arabic yeh, a different character from the Persian one although
        // it looks alike. The stored name is compared with the Persian form.
        dm.setValue(QStringLiteral("fname"), QStringLiteral("علي"));
        dm.setValue(QStringLiteral("name_person"), QStringLiteral("علي كريمي"));
        dm.setValue(QStringLiteral("mobil"), QStringLiteral("٠٩١٢١٢٣٤٥٦٧"));
        dm.setValue(QStringLiteral("birthdate"), QStringLiteral("۱۳۷۰/۰۵/۱۲"));
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QSqlQuery row = Db::exec(QStringLiteral(
            "SELECT national_id, fname, name_person, mobil, birthdate FROM person WHERE code_person = 2"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("0012345678"));
        QCOMPARE(row.value(1).toString(), QStringLiteral("علی"));
        QCOMPARE(row.value(2).toString(), QStringLiteral("علی کریمی"));
        QCOMPARE(row.value(3).toString(), QStringLiteral("09121234567"));
        QCOMPARE(row.value(4).toString(), QStringLiteral("1370/05/12"));

        // The same number in Arabic-Indic digits is a duplicate.
        Prompt::clearShown();
        // The first person stays stored as number 2, and this new record is number 3. The
        // duplicate is found only if the typed digits are converted before the search.
        dm.NewPerson();
        fillValid(dm, QStringLiteral("٠٠١٢٣٤٥٦٧٨"));
        QVERIFY(!dm.ValidatePerson());
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::duplicateNationalIdText(2)});
    }

    // The searches find a name whatever its Arabic letters, half-spaces or
    // blanks, and a national id typed in Persian digits.
    void searchesIgnoreArabicLettersAndHalfSpaces_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<int>>("found");
        QTest::newRow("arabic yeh") << QStringLiteral("قاسمي") << QList<int>{60, 61};
        QTest::newRow("persian yeh") << QStringLiteral("قاسمی") << QList<int>{60, 61};
        // The stored name of person 62 has a half-space between its two parts. This row and the
        // next two type it joined, with a blank and with the half-space, so the search has to
        // bring both sides to one form.
        QTest::newRow("without the half-space") << QStringLiteral("مهرآیین") << QList<int>{62};
        QTest::newRow("a blank for the half-space") << QStringLiteral("مهر آیین") << QList<int>{62};
        QTest::newRow("with the half-space") << QStringLiteral("مهر‌آیین") << QList<int>{62};
        QTest::newRow("arabic kaf") << QStringLiteral("كاظم") << QList<int>{61};
        QTest::newRow("persian digits") << QStringLiteral("۶۰۶۰۶۰۶۰۶۰") << QList<int>{60};
        QTest::newRow("code in persian digits") << QStringLiteral("۶۲") << QList<int>{62};
    }
    void searchesIgnoreArabicLettersAndHalfSpaces()
    {
        QFETCH(QString, typed);
        QFETCH(QList<int>, found);
        insertPerson(60, QStringLiteral("رضا قاسمی"), QStringLiteral("6060606060"));
        insertPerson(61, QStringLiteral("کاظم قاسمی"), QStringLiteral("6161616161"));
        insertPerson(62, QStringLiteral("سارا مهر‌آیین"), QStringLiteral("6262626262"));
        // A decoy that shares only the first part of the name of person 62. It would be found if
        // the typed text were split at the blank and either word were enough.
        insertPerson(63, QStringLiteral("مهر علی"), QStringLiteral("6363636363"));

        const PersonSearchSql::Statement statement = PersonSearchSql::allFields(typed, 200);
        QSqlQuery q = Db::exec(statement.sql, statement.params);
        QList<int> codes;
        while (q.next())
            codes << q.value(QStringLiteral("code_person")).toInt();
        // The search returns rows in name order. Only the set of codes matters here, so both lists
        // are sorted; the order has its own test in searchListKeepsTheSearchOrder.
        std::sort(codes.begin(), codes.end());
        QCOMPARE(codes, found);

        // The head search too (ten characters or two words).
        TPerson_FDM dm;
        // Shorter single words are left out of the head search. The ten-digit number qualifies by
        // length and the name with a blank by its two words; the half-space is not a blank, so
        // that name is skipped at eight characters.
        const QString head = typed.size() >= 10 || typed.contains(QLatin1Char(' ')) ? typed : QString();
        if (!head.isEmpty()) {
            QList<int> heads;
            // SearchHeads returns the row count and leaves the rows in Q_PS, where record(row)
            // picks them up. The stored persons do not change during the loop, so the count stays
            // the same from pass to pass.
            for (int row = 0; row < dm.SearchHeads(head); ++row)
                heads << dm.Q_PS.record(row).value(QStringLiteral("code_person")).toInt();
            std::sort(heads.begin(), heads.end());
            QCOMPARE(heads, found);
        }
    }

    // Texts matched with LIKE instead of ILIKE: none of their characters has
    // two cases or is the lower case of another.
    void caseFreeTexts_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("caseFree");
        // Persian letters have no upper or lower case, so LIKE and ILIKE find the same rows for
        // such a text.
        QTest::newRow("persian") << QStringLiteral("%محمد رضا‌یی%") << true;
        QTest::newRow("digits and signs") << QStringLiteral("%0912-555 \\_%") << true;
        QTest::newRow("latin lower") << QStringLiteral("%ali%") << false;
        QTest::newRow("latin upper") << QStringLiteral("%ALI%") << false;
        // This row and the next two lie outside ASCII, so a test for a-z alone would miss them.
        // The Kelvin sign, for example, has the ordinary k as its lower case.
        QTest::newRow("dotted capital I") << QStringLiteral("%\u0130%") << false;
        QTest::newRow("kelvin sign") << QStringLiteral("%\u212A%") << false;
        QTest::newRow("greek") << QStringLiteral("%\u03A3%") << false;
    }
    void caseFreeTexts()
    {
        QFETCH(QString, text);
        QFETCH(bool, caseFree);
        QCOMPARE(PersonSearchSql::caseFree(text), caseFree);
    }

    // The name search is served by the trigram index of the search key.
    void nameKeySearchUsesItsIndex()
    {
        // SET LOCAL works only inside a transaction and ends with it, so the planner setting below
        // cannot reach later tests on the same connection.
        Transaction tx;
        // On a table this small the planner would choose a sequential scan whatever indexes exist.
        // Discouraging that scan reveals whether the trigram index can serve the condition at all.
        Db::exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
        // PostgreSQL uses an expression index only if the query contains the same expression.
        // Changing kNameKey without changing the index makes this test fail, while the search
        // would still find its rows, only slower. EXPLAIN plans the query and does not run it.
        QSqlQuery plan = Db::exec(QStringLiteral("EXPLAIN SELECT code_person FROM person WHERE ") +
                                  PersonSearchSql::kNameKey + QStringLiteral(" ILIKE '%مهرآیین%'"));
        QString text;
        while (plan.next())
            text += plan.value(0).toString() + QLatin1Char('\n');
        QVERIFY2(text.contains(QStringLiteral("person_name_key_trgm")), qPrintable(text));
    }

    // A head carries its own number: correcting his national id moves his
    // own head number with it, in the same save.
    void correctedHeadNumberMovesOwnHeadFields()
    {
        // Row 70 is its own head: the update below sets up_code_person to its own code and
        // up_national_id to its own number. It also fills the columns that validation requires.
        insertPerson(70, QStringLiteral("سرپرست"), QStringLiteral("7000000000"), kLocation);
        Db::exec(
            QStringLiteral("UPDATE person SET fname='x', lname='y', father='z', code_createtype=1, "
                           "code_relation=0, country='1', up_code_person=70, up_national_id='7000000000', "
                           "active = 1, code_activetype = 1 WHERE code_person = 70"));
        TPerson_FDM dm;
        QVERIFY(dm.LoadPerson(70));
        QVERIFY(dm.StartEditPerson());
        // Only national_id is changed by hand. If up_national_id stayed at 7000000000, the family
        // would point to a number that no person has any more.
        dm.setValue(QStringLiteral("national_id"), QStringLiteral("7000000001"));
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QSqlQuery row = Db::exec(
            QStringLiteral("SELECT up_national_id, up_code_person FROM person WHERE code_person = 70"));
        QVERIFY(row.next());
        QCOMPARE(row.value(0).toString(), QStringLiteral("7000000001"));
        QCOMPARE(row.value(1).toInt(), 70);
    }

    void feeRule_data()
    {
        QTest::addColumn<QString>("headInsNum");
        QTest::addColumn<QString>("insNum");
        QTest::addColumn<QString>("fee");
        QTest::addColumn<int>("underSupport");
        // The two insurance numbers differ only in blanks and must count as equal after trimming.
        // The person then pays the lower fee of 800000. The 1 is the code of the head set by
        // fillValid, not a yes or no; linkHeadCopiesHeadAndGivesHeadFee gets 40 in the same
        // column.
        QTest::newRow("same insurance") << "I-77 "
                                        << " I-77"
                                        << "800000.0000" << 1;
        // One different digit is enough: the full fee of 1000000 applies and no supporting head is
        // stored.
        QTest::newRow("other insurance") << "I-77"
                                         << "I-78"
                                         << "1000000.0000" << 0;
    }

    void feeRule()
    {
        QFETCH(QString, headInsNum);
        QFETCH(QString, insNum);
        QFETCH(QString, fee);
        QFETCH(int, underSupport);
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        dm.setValue(QStringLiteral("ins_num"), insNum);
        // The head's insurance number is held beside the record and is not one of its columns.
        // LinkHead fills it in normal use; setting it directly lets the fee rule be tested without
        // storing a head.
        dm.setHeadInsNum(headInsNum);
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT membership_fee, under_support_code FROM person WHERE code_person = 2"));
        QVERIFY(q.next());
        // The fee is compared as text, so the four decimals are part of the expected result.
        QCOMPARE(q.value(0).toString(), fee);
        QCOMPARE(q.value(1).toInt(), underSupport);
    }

    void linkHeadCopiesHeadAndGivesHeadFee()
    {
        Db::exec(QStringLiteral(
                     "INSERT INTO person (code_person, name_person, national_id, up_national_id, "
                     "code_relation, code_location, code_company, code_work_status, active, "
                     "code_activetype, ins_num) VALUES (40, 'سرپرست خانواده', '4444444444', '4444444444', "
                     "0, ?, 3, 2, 1, 1, 'INS-40')"),
                 {kLocation});
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        // The same insurance number as the head's, so once the head is linked the fee rule treats
        // the person as supported by him.
        dm.setValue(QStringLiteral("ins_num"), QStringLiteral("INS-40"));
        // The search must come first: LinkHead takes a row position in the list that SearchHeads
        // has just filled, so 0 is the one head found here.
        QCOMPARE(dm.SearchHeads(QStringLiteral("4444444444")), 1);
        QVERIFY(dm.LinkHead(0));
        QCOMPARE(dm.value(QStringLiteral("up_code_person")).toInt(), 40);
        QCOMPARE(dm.text(QStringLiteral("up_national_id")), QStringLiteral("4444444444"));
        // Company and work status are taken over from the head, replacing the -2 that NewPerson
        // had put in both.
        QCOMPARE(dm.value(QStringLiteral("code_company")).toInt(), 3);
        QCOMPARE(dm.value(QStringLiteral("code_work_status")).toInt(), 2);
        QCOMPARE(dm.headInsNum(), QStringLiteral("INS-40"));
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        // The highest stored code is 40, so the new person gets 41. The gap between 1 and 40 is
        // not filled.
        QCOMPARE(dm.value(QStringLiteral("code_person")).toInt(), 41);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT under_support_code FROM person WHERE code_person = 41"))
                     .toInt(),
                 40);
    }

    void afterPostRemembersHeadNumberCutToTenAndLogsAddition()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        // Eleven characters on purpose. The length rule applies to the person's own national id
        // and not to the head's, so this passes validation and is cut to ten only when it is
        // remembered.
        dm.setValue(QStringLiteral("up_national_id"), QStringLiteral("12345678901"));
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QCOMPARE(TPerson_FDM::rememberedHeadNumber(), QStringLiteral("1234567890"));
        // The description is built from the action, the code, the full name and the name of the
        // session user, which is a.
        QCOMPARE(logRows(TableEvent::Add, QStringLiteral(" Add Person 2 علی رضایی a")), 1);

        // The next insert starts with the remembered head number, so the members of one family can
        // be entered one after another without typing it again.
        dm.NewPerson();
        QCOMPARE(dm.text(QStringLiteral("up_national_id")), QStringLiteral("1234567890"));
        QCOMPARE(dm.value(QStringLiteral("code_person")).toLongLong(), 3);
    }

    void editIsLoggedWhenStartedAndNotAsAddition()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        // The first save has remembered a head number. Forgetting it here makes the last line of
        // this test show that saving an edit does not set it again.
        TPerson_FDM::forgetRememberedHeadNumber();

        QVERIFY(dm.LoadPerson(2));
        QVERIFY(dm.StartEditPerson());
        QVERIFY(!dm.StartEditPerson()); // already editing
        // One entry after two calls: the refused second start writes no log. The entry exists
        // before anything is saved, since the start of the edit is what gets logged.
        QCOMPARE(logRows(TableEvent::Edit, QStringLiteral(" Edit Person 2 علی رضایی a")), 1);
        // The editing user is put into the record when the edit starts and reaches the table with
        // the save.
        QCOMPARE(dm.value(QStringLiteral("edi_code_person")).toInt(), 1);
        dm.setValue(QStringLiteral("name_person"), QStringLiteral("علی رضایی نیا"));
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT edi_code_person FROM person WHERE code_person = 2")).toInt(),
            1);
        // The single addition is the one from the first save. A second would mean that the saved
        // edit was logged as a new person.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_table_event WHERE code_event = 1"))
                     .toInt(),
                 1);
        QVERIFY(TPerson_FDM::rememberedHeadNumber().isEmpty());
    }

    void cancelRestoresStoredRow()
    {
        TPerson_FDM dm;
        // The administrator row from the fresh database serves as an existing person, so nothing
        // has to be inserted.
        QVERIFY(dm.LoadPerson(1));
        const QString name = dm.text(QStringLiteral("name_person"));
        QVERIFY(dm.StartEditPerson());
        dm.setValue(QStringLiteral("name_person"), QStringLiteral("x"));
        dm.CancelEdit();
        QCOMPARE(dm.state(), TPerson_FDM::State::Browsing);
        QCOMPARE(dm.text(QStringLiteral("name_person")), name);
        // After the cancel the module is only browsing, and SavePerson returns false when there is
        // no open insert or edit.
        QVERIFY(!dm.SavePerson());
    }

    void deleteRefusedWithClaimRows_data()
    {
        QTest::addColumn<QString>("claimColumn");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("no claim rows") << QString() << true;
        // A claim item can name a person in either of two columns, and each of them alone must
        // block the deletion.
        QTest::newRow("as the person") << "code_person" << false;
        QTest::newRow("as the sub-person") << "sub_code_person" << false;
    }

    void deleteRefusedWithClaimRows()
    {
        QFETCH(QString, claimColumn);
        QFETCH(bool, deleted);
        insertPerson(60, QStringLiteral("عضو"), QStringLiteral("6666666666"));
        if (!claimColumn.isEmpty()) {
            Db::exec(
                QStringLiteral("INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr) VALUES (1, 1)"));
            const QString other = claimColumn == QStringLiteral("code_person")
                                      ? QStringLiteral("sub_code_person")
                                      : QStringLiteral("code_person");
            // The named column gets 60 and the other one gets 1, the administrator. Person 60 is
            // therefore tied to the claim through exactly one column.
            Db::exec(QStringLiteral("INSERT INTO sup_ins_itm (id_sup_ins_itm, id_sup_ins_hdr, ") +
                     claimColumn + QStringLiteral(", ") + other + QStringLiteral(") VALUES (1, 1, 60, 1)"));
        }
        // The result runs against the name: true means that no claim rows were found and the
        // person may be deleted. A caller that reads it as "has claims" would delete exactly the
        // wrong persons.
        QCOMPARE(TPerson_FDM::HasClaimRows(60, true), deleted);
        QCOMPARE(Prompt::shown().contains(TPerson_FDM::kMsgClaimRows), !deleted);
        Prompt::clearShown();

        TPerson_FDM dm;
        QVERIFY(dm.LoadPerson(60));
        // DeletePerson asks before it deletes, so the answer must be waiting in the queue when it
        // is called.
        Prompt::queueAnswers({true});
        QCOMPARE(dm.DeletePerson(), deleted);
        // The question is the only message, even when claim rows block the deletion. In that case
        // the false result is what tells the caller.
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kAskDelete});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person = 60")).toInt(),
                 deleted ? 0 : 1);
        QCOMPARE(logRows(TableEvent::Delete, QStringLiteral(" Delete Person 60 عضو")), deleted ? 1 : 0);
        // The log keeps the code of the deleted person in its own column, so the entry can still
        // be traced once the row is gone.
        if (deleted)
            QCOMPARE(Db::scalar(QStringLiteral(
                                    "SELECT code_person_2 FROM log_users_table_event WHERE code_event = 2"))
                         .toInt(),
                     60);
    }

    void deleteNeedsYes()
    {
        insertPerson(60, QStringLiteral("عضو"), QStringLiteral("6666666666"));
        TPerson_FDM dm;
        QVERIFY(dm.LoadPerson(60));
        Prompt::queueAnswers({false});
        // A refused question leaves the row in place and gives false, the same result as a
        // deletion blocked by claim rows.
        QVERIFY(!dm.DeletePerson());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person = 60")).toInt(), 1);
    }

    void relationZeroMakesOwnHead()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        dm.setValue(QStringLiteral("national_id"), QStringLiteral("0099887766"));
        dm.setValue(QStringLiteral("code_relation"), 0);
        // Copies the record's own code and national id into the two head fields. The national id
        // must be set beforehand, or an empty number would be copied.
        dm.MakeOwnHead();
        QCOMPARE(dm.value(QStringLiteral("up_code_person")).toLongLong(), 2);
        QCOMPARE(dm.text(QStringLiteral("up_national_id")), QStringLiteral("0099887766"));
    }

    void workStatusMinusOneClearsWorkplaceAndCompany()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm);
        dm.setValue(QStringLiteral("code_company"), 3);
        dm.setValue(QStringLiteral("code_work_status"), 2);
        // Work status 2 changes nothing. Only then does the switch to -1 show that it is this
        // value that resets the workplace to 0 and the company to -1.
        dm.ApplyWorkStatus();
        QCOMPARE(dm.value(QStringLiteral("code_location")).toInt(), kLocation);
        dm.setValue(QStringLiteral("code_work_status"), -1);
        dm.ApplyWorkStatus();
        QCOMPARE(dm.value(QStringLiteral("code_location")).toInt(), 0);
        QCOMPARE(dm.value(QStringLiteral("code_company")).toInt(), -1);

        // Saving applies the same rule.
        dm.setValue(QStringLiteral("code_location"), kLocation);
        dm.setValue(QStringLiteral("code_company"), 3);
        // The two fields were filled again after ApplyWorkStatus, with the status still at -1. The
        // rule must be applied once more on the way to the table, so a caller that skips
        // ApplyWorkStatus cannot store a workplace for such a person.
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT code_location, code_company FROM person WHERE code_person = 2"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 0);
        QCOMPARE(q.value(1).toInt(), -1);
    }

    void numberTakenByAnotherWorkstationIsNotReused()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        // This number is only a proposal at this point, which leaves room for the second
        // connection to take it before the save.
        QCOMPARE(dm.value(QStringLiteral("code_person")).toLongLong(), 2);
        QSqlDatabase second = test::TestDatabase::openSecond(QStringLiteral("second"));
        Db::exec(second, QStringLiteral("INSERT INTO person (code_person, name_person) VALUES (2, 'other')"));
        fillValid(dm);
        // Makes the head code 2, equal to the person's own proposed code. When SavePerson moves
        // the person to 3, the head code has to follow, or the person would belong to the stranger
        // now stored under 2.
        dm.MakeOwnHead();
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QCOMPARE(dm.value(QStringLiteral("code_person")).toLongLong(), 3);
        QCOMPARE(dm.value(QStringLiteral("up_code_person")).toLongLong(), 3);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT up_code_person FROM person WHERE code_person = 3")).toInt(), 3);
        // Qt counts a connection as in use while a QSqlDatabase object refers to it, so the local
        // copy is emptied before the connection is closed by name.
        second = QSqlDatabase();
        Db::closeNamed(QStringLiteral("second"));
    }

    void duplicateStoredMeanwhileByAnotherWorkstationIsRefused()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        fillValid(dm, QStringLiteral("0055555555"));
        // The number is still free at this moment. The second connection stores it between the
        // validation and the save, which is the gap that this test is about.
        QVERIFY(dm.ValidatePerson());
        QSqlDatabase second = test::TestDatabase::openSecond(QStringLiteral("second"));
        Db::exec(second, QStringLiteral("INSERT INTO person (code_person, name_person, national_id) VALUES "
                                        "(9, 'other', '0055555555')"));
        second = QSqlDatabase();
        Db::closeNamed(QStringLiteral("second"));
        // SavePerson has to look for the duplicate again by itself, since the earlier result of
        // ValidatePerson is out of date.
        QVERIFY(!dm.SavePerson());
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::duplicateNationalIdText(9)});
        QCOMPARE(dm.focusField(), TPerson_FDM::Focus::NationalId);
        // The insert stays open after the refusal, so the user can correct the number and save
        // again without typing the rest.
        QCOMPARE(dm.state(), TPerson_FDM::State::Inserting);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE national_id = '0055555555'"))
                     .toInt(),
                 1);
        // Nothing was stored, so no addition may appear in the log either.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM log_users_table_event")).toInt(), 0);
    }

    void emptyRegisterStartsAtOne()
    {
        // Removes the administrator as well. With no highest code to build on, numbering has to
        // begin at 1.
        Db::exec(QStringLiteral("DELETE FROM person"));
        TPerson_FDM dm;
        dm.NewPerson();
        QCOMPARE(dm.value(QStringLiteral("code_person")).toLongLong(), 1);
        fillValid(dm);
        // No other person exists who could be the head, so the first person must be able to point
        // to himself in the same save that creates him.
        dm.MakeOwnHead();
        QVERIFY(dm.ValidatePerson());
        QVERIFY(dm.SavePerson());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT up_code_person FROM person WHERE code_person = 1")).toInt(), 1);
    }

    void fullNameComposedOnlyWhileInserting()
    {
        TPerson_FDM dm;
        dm.NewPerson();
        dm.setValue(QStringLiteral("fname"), QStringLiteral("سارا"));
        dm.setValue(QStringLiteral("lname"), QStringLiteral("کریمی"));
        // Joins first and last name with one blank. During an edit the same call does nothing,
        // because the stored full name may have been typed by hand and must not be overwritten.
        dm.ComposeFullName();
        QCOMPARE(dm.text(QStringLiteral("name_person")), QStringLiteral("سارا کریمی"));
        dm.CancelEdit();
        QVERIFY(dm.LoadPerson(1));
        const QString name = dm.text(QStringLiteral("name_person"));
        QVERIFY(dm.StartEditPerson());
        dm.setValue(QStringLiteral("lname"), QStringLiteral("دیگر"));
        dm.ComposeFullName();
        QCOMPARE(dm.text(QStringLiteral("name_person")), name);
    }

    void activateListedNeedsAdminRight()
    {
        // Both changes are needed: the session must not be an administrator's, and user 5 must
        // have an access row with ab_admin 0. The person's active value stays 0 at the end, which
        // shows that nothing was changed before the refusal.
        session().IsAdmin = false;
        session().UserCode = 5;
        insertPerson(5, QStringLiteral("کاربر"), QStringLiteral("5555555555"));
        Db::exec(QStringLiteral("INSERT INTO person_access (code_person, ab_admin) VALUES (5, 0)"));
        TPerson_FDM dm;
        dm.Open();
        QCOMPARE(dm.ActivateListed(), 0);
        QCOMPARE(Prompt::shown(), QStringList{TPerson_FDM::kNoPermission});
        QCOMPARE(Db::scalar(QStringLiteral("SELECT active FROM person WHERE code_person = 5")).toInt(), 0);
    }

    void activateAndDeactivateListed()
    {
        insertPerson(70, QStringLiteral("الف"), QStringLiteral("7000000000"), kLocation);
        insertPerson(71, QStringLiteral("ب"), QStringLiteral("7100000000"), kLocation);
        // Two details matter later. The eleven-character head number is remembered as 7100000000,
        // cut to ten, and the empty edi_code_person makes row 71 count as one never opened for
        // editing, so its activation is logged as an addition.
        Db::exec(
            QStringLiteral("UPDATE person SET up_national_id = '71000000009', edi_code_person = NULL WHERE "
                           "code_person = 71"));
        // A person at another workplace. He is not in the list, so the activation must leave him
        // inactive, which gives the final 0 in "1,1,0".
        insertPerson(72, QStringLiteral("ج"), QStringLiteral("7200000000"), 0);
        TPerson_FDM dm;
        dm.Open();
        QCOMPARE(dm.ListPersonsByLocation(QString::number(kLocation)), QStringLiteral(" Records : 2"));

        Prompt::queueAnswers({false});
        // The result is the number of persons changed, so a question answered with no gives 0. The
        // question itself names the 2 listed persons.
        QCOMPARE(dm.ActivateListed(), 0);
        QCOMPARE(Prompt::lastShown(), TPerson_FDM::listedQuestion(true, 2));

        Prompt::queueAnswers({true});
        QCOMPARE(dm.ActivateListed(), 2);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT string_agg(active::text, ',' ORDER BY code_person) FROM person "
                                      "WHERE code_person >= 70"))
                .toString(),
            QStringLiteral("1,1,0"));
        // Rows never opened for editing pass the after-post step as new rows.
        QCOMPARE(logRows(TableEvent::Add, QStringLiteral(" Add Person 71 ب a")), 1);
        QCOMPARE(TPerson_FDM::rememberedHeadNumber(), QStringLiteral("7100000000"));

        Prompt::queueAnswers({true});
        QCOMPARE(dm.DeactivateListed(), 2);
        QCOMPARE(Prompt::lastShown(), TPerson_FDM::listedQuestion(false, 2));
        // Persons 70 and 71 are inactive again and 72 was never activated, which leaves the
        // administrator alone.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE active = 1")).toInt(),
                 1); // admin
    }

    void listByLocationTakesOnlyNumbers()
    {
        TPerson_FDM dm;
        // Pasted into the SQL as it stands, this text would be true for every person and list them
        // all. It is not a number, so nothing is listed.
        QCOMPARE(dm.ListPersonsByLocation(QStringLiteral("0 OR 1=1")), QStringLiteral(" Records : 0"));
    }

    void searchesTakeAnyTextAsText_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("rows");
        QTest::newRow("percent") << "50%" << 1;
        QTest::newRow("underscore") << "a_b" << 1;
        QTest::newRow("quote") << "O'Neil" << 1;
        QTest::newRow("backslash") << "c\\d" << 1;
        QTest::newRow("plain") << "zzz" << 0;
    }

    void searchesTakeAnyTextAsText()
    {
        QFETCH(QString, typed);
        QFETCH(int, rows);
        // The rows come in pairs to expose wildcards. Person 82 has 50 without the percent sign,
        // and axb where 81 has a_b. If % or _ kept its LIKE meaning, 82 would be found as well and
        // the count would be 2 instead of 1.
        insertPerson(80, QStringLiteral("x 50% y"), QStringLiteral("8000000000"));
        insertPerson(81, QStringLiteral("a_b"), QStringLiteral("8100000000"));
        insertPerson(82, QStringLiteral("axb 50 y"), QStringLiteral("8200000000"));
        insertPerson(83, QStringLiteral("O'Neil"), QStringLiteral("8300000000"));
        insertPerson(84, QStringLiteral("c\\d"), QStringLiteral("8400000000"));
        TPerson_FDM dm;
        dm.SetPersonList(PersonSearchSql::allFields(typed));
        QCOMPARE(dm.Q_person.rowCount(), rows);
        // The display values come with the rows.
        QVERIFY(dm.Q_person.record().indexOf(QStringLiteral("name_relation")) >= 0);

        // The head search of ten characters or more, and of two words.
        QCOMPARE(dm.SearchHeads(typed + QStringLiteral("''%%__\\\\")), 0);
        // Only five characters long, but two words, so the head search accepts it. It finds person
        // 80 alone; the percent sign must match literally here too.
        QCOMPARE(dm.SearchHeads(QStringLiteral("x 50%")), 1);
    }

    void searchListKeepsTheSearchOrder()
    {
        insertPerson(85, QStringLiteral("زهرا کاظمی"), QStringLiteral("8500000000"));
        insertPerson(86, QStringLiteral("پرویز کاظمی"), QStringLiteral("8600000000"));
        insertPerson(87, QStringLiteral("الهام کاظمی"), QStringLiteral("8700000000"));
        TPerson_FDM dm;
        // The same statement is run twice, once directly and once through SetPersonList, so the
        // list can be checked against the order that the search itself gives.
        const PersonSearchSql::Statement search = PersonSearchSql::allFields(QStringLiteral("کاظمی"));
        QList<int> expected;
        QSqlQuery q = Db::exec(search.sql, search.params);
        while (q.next())
            expected << q.value(QStringLiteral("code_person")).toInt();
        QCOMPARE(expected.size(), 3);
        dm.SetPersonList(search);
        QList<int> listed;
        for (int row = 0; row < dm.Q_person.rowCount(); ++row)
            listed << dm.Q_person.record(row).value(QStringLiteral("code_person")).toInt();
        QCOMPARE(listed, expected);
        // The names are stored in reverse order, so insertion order would fail. Plain Unicode
        // order would fail too: the Persian letter pe has a higher code than ze, which would put
        // 86 after 85.
        QCOMPARE(listed, (QList<int>{87, 86, 85})); // Persian order of the names
    }

    void familyAndPersonByNationalId()
    {
        insertPerson(90, QStringLiteral("سرپرست"), QStringLiteral("9000000000"));
        insertPerson(91, QStringLiteral("همسر"), QStringLiteral("9100000000"));
        Db::exec(QStringLiteral(
            "UPDATE person SET up_national_id = '9000000000', code_relation = 0 WHERE code_person = 90"));
        Db::exec(QStringLiteral(
            "UPDATE person SET up_national_id = '9000000000', code_relation = 1, ins_num = 'N1' "
            "WHERE code_person = 91"));
        TPerson_FDM dm;
        // Person 90 carries the same head number as 91 but is not counted: the family list leaves
        // out the head himself.
        QCOMPARE(dm.ShowFamilyOf(QStringLiteral("9000000000")), 1);
        QCOMPARE(dm.Q_PS.record(0).value(QStringLiteral("code_person")).toInt(), 91);
        // Q_PS is shared by both calls, so this one replaces the family list. Row 0 of the earlier
        // result must be read before it.
        QCOMPARE(dm.ShowPersonByNationalId(QStringLiteral("9100000000")), 1);
        QCOMPARE(dm.Q_PS.record(0).value(QStringLiteral("ins_num")).toString(), QStringLiteral("N1"));
        QCOMPARE(dm.ShowFamilyOf(QStringLiteral("' OR ''='")), 0);
    }
};

ZZ_REGISTER_TEST(TestPersonDataModule)
#include "TestPersonDataModule.moc"
