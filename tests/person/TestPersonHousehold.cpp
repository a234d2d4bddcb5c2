/*
 * Checks the commands that activate and delete a household by running them against a test database
 * and comparing the returned count, the recorded prompts and the rows left behind. The database is
 * created once for the class, while init() puts back the same two households before each test: one
 * to act on and one that must stay untouched. Rights and log rows are not cleared in between, so
 * each test sets the rights it needs before it calls a command, and the log is measured as a
 * difference. A refusal returns -1 and has to leave the persons as they were.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <PersonHousehold.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QSqlRecord>
#include <QTest>

using namespace zz;

namespace {
// Code 1 lies outside the cleanup in init() and the person counts below, which look at codes above
// 1.
constexpr int kClerk = 1;
// A household is known by its head's national id: the head carries it as his own number too, the
// members just in up_national_id.
const QString kHousehold = QStringLiteral("0012345679");
const QString kNeighbours = QStringLiteral("0098765432");
} // namespace

// Activating and deleting a head together with the whole household.
class TestPersonHousehold : public QObject
{
    Q_OBJECT

    static void addPerson(int code, const QString& name, const QString& nationalId, const QString& household,
                          int relation, int active)
    {
        // Activation type 2 differs from the 1 that activation sets, so a test can tell a changed
        // row from an untouched one.
        test::person(code)
            .name(name)
            .nationalId(nationalId)
            .with("up_national_id", household)
            .relation(relation)
            .active(active != 0)
            .with("code_activetype", 2)
            .store();
    }

    // The commands take the chosen person as a record, so the row is read afresh by code. The code
    // must belong to a stored person.
    static QSqlRecord personRow(int code)
    {
        QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM person WHERE code_person = ?"), {code});
        q.next();
        return q.record();
    }

    static int count(const QString& sql, const QVariantList& values = {})
    {
        return Db::scalar(sql, values).toInt();
    }

    static void setRights(int admin, int del)
    {
        // The row for the clerk survives from one test to the next, so a plain INSERT would
        // collide with it; the upsert overwrites both rights instead.
        Db::exec(QStringLiteral("INSERT INTO person_access (code_person, ab_admin, ab_del) VALUES (?, ?, ?) "
                                "ON CONFLICT (code_person) DO UPDATE SET ab_admin = EXCLUDED.ab_admin, "
                                "ab_del = EXCLUDED.ab_del"),
                 {kClerk, admin, del});
    }

private slots:
    void initTestCase() { test::TestDatabase::createFresh(); }

    void init()
    {
        // Reset first, then fill in: the other way round the reset could undo the user and date
        // set here.
        resetSession();
        session().UserCode = kClerk;
        session().TodayDate = QStringLiteral("1405/09/23");
        Prompt::startScript();
        // Claim items go before their headers and both before the persons, so no row is removed
        // while another still points to it.
        Db::exec(QStringLiteral("DELETE FROM Sup_Ins_itm"));
        Db::exec(QStringLiteral("DELETE FROM Sup_Ins_hdr"));
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person > 1"));
        // Persons 10 and 20 are the heads, with relation 0 and their own number as household
        // number. Everybody starts inactive.
        addPerson(10, QStringLiteral("علی رضایی"), kHousehold, kHousehold, 0, 0);
        addPerson(11, QStringLiteral("مریم رضایی"), QStringLiteral("0011111111"), kHousehold, 1, 0);
        addPerson(12, QStringLiteral("سارا رضایی"), QStringLiteral("0022222222"), kHousehold, 2, 0);
        addPerson(20, QStringLiteral("حسن کریمی"), kNeighbours, kNeighbours, 0, 0);
        addPerson(21, QStringLiteral("زهرا کریمی"), QStringLiteral("0033333333"), kNeighbours, 1, 0);
    }

    void activateTouchesExactlyTheHousehold()
    {
        setRights(1, 0);
        Prompt::queueAnswers({true});
        // Three is the head 10 with the members 11 and 12.
        QCOMPARE(PersonHousehold::ActivateHousehold(personRow(10)), 3);
        QCOMPARE(Prompt::shown().last(), PersonHousehold::kActivated);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE up_national_id = ? AND active = 1 "
                                      "AND Code_ActiveType = 1"),
                       {kHousehold}),
                 3);
        // The neighbours still have the values addPerson() gave them, which shows that the update
        // was limited to one household number.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE up_national_id = ? AND active = 0 "
                                      "AND Code_ActiveType = 2"),
                       {kNeighbours}),
                 2);
    }

    void activateRefusals_data()
    {
        QTest::addColumn<int>("adminRight");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        // Each row leaves one reason to refuse. In the last one the right is missing but the
        // session is an administrator's, and the question is still reached: for activation,
        // administrator status stands in for the right.
        QTest::newRow("no right") << 0 << false << true << 10 << QStringLiteral(" No Permission ");
        QTest::newRow("not a head") << 1 << false << true << 11 << PersonHousehold::kNotHead;
        QTest::newRow("answered no") << 0 << true << false << 10 << PersonHousehold::kAskActivate;
    }
    void activateRefusals()
    {
        QFETCH(int, adminRight);
        QFETCH(bool, administrator);
        QFETCH(bool, answer);
        QFETCH(int, row);
        QFETCH(QString, message);
        // The delete right is granted throughout, so the "no right" row also shows that it does
        // not count as the right to activate.
        setRights(adminRight, 1);
        session().IsAdmin = administrator;
        Prompt::queueAnswers({answer});
        QCOMPARE(PersonHousehold::ActivateHousehold(personRow(row)), -1);
        // After a "no" the last prompt is the question itself, so no further message may follow
        // it.
        QCOMPARE(Prompt::lastShown(), message);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE active = 1 AND code_person > 1")),
                 0);
    }

    void deleteRemovesTheHouseholdAndLogsEachPerson()
    {
        setRights(0, 1);
        // The log keeps its rows between tests, so the count before the delete is needed for
        // comparison.
        const int logBefore = count(QStringLiteral("SELECT count(*) FROM log_users_table_event"));
        QCOMPARE(PersonHousehold::DeleteHousehold(personRow(10)), 3);
        QCOMPARE(Prompt::lastShown(), PersonHousehold::kDeleted);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE code_person IN (10, 11, 12)")), 0);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE code_person IN (20, 21)")), 2);
        // The head is listed twice: once as the head and once as a member.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM log_users_table_event")) - logBefore, 4);
        // This count needs no starting value, because no other test here gets a household deleted
        // by the command.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM log_users_table_event WHERE description = ? "
                                      "AND code_event = 2 AND code_table = 1"),
                       {QStringLiteral(" Delete Person 10 علی رضایی")}),
                 2);
    }

    void deleteRefusedWhenADependantHasClaimRows_data()
    {
        QTest::addColumn<QString>("column");
        // Person 12 is a dependant, not the head. A claim item that names him in either column
        // must block the delete for the whole household.
        QTest::newRow("as the person") << QStringLiteral("code_person");
        QTest::newRow("as the sub-person") << QStringLiteral("sub_code_person");
    }
    void deleteRefusedWhenADependantHasClaimRows()
    {
        QFETCH(QString, column);
        setRights(0, 1);
        Db::exec(QStringLiteral("INSERT INTO Sup_Ins_hdr (id_sup_ins_hdr) VALUES (1)"));
        // A column name cannot be a bound value, so it is put into the text, chosen from two fixed
        // literals.
        Db::exec(
            QStringLiteral("INSERT INTO Sup_Ins_itm (id_sup_ins_itm, id_sup_ins_hdr, %1) VALUES (1, 1, 12)")
                .arg(column == QLatin1String("code_person") ? QStringLiteral("code_person")
                                                            : QStringLiteral("sub_code_person")));
        QCOMPARE(PersonHousehold::DeleteHousehold(personRow(10)), -1);
        QCOMPARE(Prompt::lastShown(), PersonHousehold::kHasClaims);
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE up_national_id = ?"), {kHousehold}),
                 3);
    }

    void deleteRefusals_data()
    {
        QTest::addColumn<int>("delRight");
        QTest::addColumn<bool>("administrator");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("message");
        // Unlike activation, deletion does not accept administrator status in place of the right.
        // Its message also ends in two blanks where the activation one has a single blank, and the
        // comparison is exact.
        QTest::newRow("administrator without the right")
            << 0 << true << 10 << QStringLiteral(" No Permission  ");
        QTest::newRow("not a head") << 1 << false << 12 << PersonHousehold::kNotHeadForDelete;
    }
    void deleteRefusals()
    {
        QFETCH(int, delRight);
        QFETCH(bool, administrator);
        QFETCH(int, row);
        QFETCH(QString, message);
        setRights(1, delRight);
        session().IsAdmin = administrator;
        QCOMPARE(PersonHousehold::DeleteHousehold(personRow(row)), -1);
        QCOMPARE(Prompt::lastShown(), message);
        // Five is both households, three persons and two.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE code_person > 1")), 5);
    }

    // A head without a number: a household statement on a blank number would
    // reach every person without a head number, so both commands refuse.
    void blankHeadNumberIsRefused_data()
    {
        QTest::addColumn<QString>("blank");
        QTest::newRow("empty") << QStringLiteral("");
        QTest::newRow("blanks") << QStringLiteral("  ");
    }
    void blankHeadNumberIsRefused()
    {
        QFETCH(QString, blank);
        // With both rights, administrator status and a queued "yes", the blank number is the one
        // reason left to refuse.
        setRights(1, 1);
        session().IsAdmin = true;
        addPerson(30, QStringLiteral("بی شماره"), blank, blank, 0, 0);
        addPerson(31, QStringLiteral("دیگری"), QStringLiteral("0044444444"), blank, 1, 0);
        // Person 32 has an empty head number in both data rows, so in the "blanks" row he differs
        // from 30 and 31 by the spaces alone.
        addPerson(32, QStringLiteral("سومی"), QStringLiteral("0055555555"), QStringLiteral(""), 2, 0);
        Prompt::queueAnswers({true});
        QCOMPARE(PersonHousehold::ActivateHousehold(personRow(30)), -1);
        QCOMPARE(Prompt::lastShown(), PersonHousehold::kNoHeadNumber);
        QCOMPARE(PersonHousehold::DeleteHousehold(personRow(30)), -1);
        QCOMPARE(Prompt::lastShown(), PersonHousehold::kNoHeadNumber);
        // One count covers both commands: an activated person would fail the condition and a
        // deleted one would be missing.
        QCOMPARE(count(QStringLiteral("SELECT count(*) FROM person WHERE code_person IN (30, 31, 32) "
                                      "AND active = 0")),
                 3);
    }
};

ZZ_REGISTER_TEST(TestPersonHousehold)
#include "TestPersonHousehold.moc"
