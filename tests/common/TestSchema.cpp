/*
 * Tests the PostgreSQL schema that the migrations build, by querying it directly: views, the
 * _exec_proc dispatcher, starting rows, constraints, sort order and indexes. One database, created
 * before the first test, is shared by the tests, so what a test writes must not reach the next
 * one. Most writing tests therefore hold a Transaction that they never commit;
 * flagsHoldOnlyZeroOrOne deletes its row itself, and the normalising test builds and drops a
 * second database. Many checks are table-driven, with a _data slot supplying rows that the slot of
 * the same name fetches and runs against the database.
 */
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <AppPaths.h>
#include <Database.h>
#include <Migrations.h>

#include <QDir>
#include <QFile>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {

// Lists a table's or view's columns in their defined order. The name is compared as a plain string
// with the catalogue, where PostgreSQL keeps unquoted names in lower case, so pass it in lower
// case. An unknown relation gives an empty list, not an error.
QStringList columnsOf(const QString& relation)
{
    QStringList names;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT column_name FROM information_schema.columns "
                                          "WHERE table_schema = 'public' AND table_name = ? "
                                          "ORDER BY ordinal_position"),
                           {relation});
    while (q.next())
        names << q.value(0).toString();
    return names;
}

// Reads the rest of an executed query and keeps column 0 of each row as text. A query that has not
// been stepped yet yields its full result. SQL NULL turns into an empty string, so callers cannot
// tell the two apart here.
QStringList firstColumn(QSqlQuery q)
{
    QStringList values;
    while (q.next())
        values << q.value(0).toString();
    return values;
}

} // namespace

// Qt Test finds the private slots through the meta-object and runs them in declaration order. A
// slot ending in _data is called first and its twin then runs once per row, so the two names must
// stay in step.
class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this once before the other slots, which is why the tests can use Db without
    // opening anything themselves.
    void initTestCase() { test::TestDatabase::createFresh(); }

    // Compares the recorded version with that of the last migration file, then applies the
    // migrations again and checks that nothing was run and that neither the number of relations
    // nor the number of users changed.
    void everyMigrationIsRecordedAndASecondApplyDoesNothing()
    {
        const Migrations migrations(AppPaths::migrationsFolder());
        const QStringList files = migrations.files();
        // Guards files.last() on the next line, which needs a non-empty list, and catches a
        // migrations folder that was not found or is nearly empty.
        QVERIFY(files.size() >= 3);
        QCOMPARE(Migrations::currentVersion(Db::adoc()), Migrations::versionOf(files.last()));

        // Counts are taken before the second apply to serve as its baseline.
        // information_schema.tables lists views as well as tables, so a view created twice under
        // another name would also show.
        const int tables = Db::scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                                     "WHERE table_schema = 'public'"))
                               .toInt();
        const int admins = Db::scalar(QStringLiteral("SELECT count(*) FROM users")).toInt();
        // apply returns a list of strings, and an empty one means that no migration was pending.
        QCOMPARE(migrations.apply(Db::adoc()), QStringList());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM information_schema.tables "
                                           "WHERE table_schema = 'public'"))
                     .toInt(),
                 tables);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM users")).toInt(), admins);
    }

    // Column names are written in lower case because PostgreSQL folds unquoted identifiers,
    // whatever case the SQL used to create them.
    void viewsOfferTheirColumns_data()
    {
        QTest::addColumn<QString>("view");
        QTest::addColumn<QStringList>("columns");
        QTest::newRow("sup_ins_itm_view")
            << "sup_ins_itm_view"
            << QStringList{"code_person",  "sub_code_person", "code_type",      "code_type_service",
                           "code_service", "code_center",     "code_location",  "mobil",
                           "num_let",      "num_doc",         "sdate",          "m_damage",
                           "m_price",      "m_repare",        "id_sup_ins_itm", "id_sup_ins_hdr"};
        QTest::newRow("v_full_callerid")
            << "v_full_callerid"
            << QStringList{"id",          "line",          "number",    "codialnumber", "code_person",
                           "fullname",    "copersiandate", "cotime",    "coduration",   "costatus",
                           "corings",     "codate",        "cohookoff", "cohookon",     "corecordfile",
                           "corecording", "cofilename",    "coonoff"};
    }
    void viewsOfferTheirColumns()
    {
        QFETCH(QString, view);
        QFETCH(QStringList, columns);
        const QStringList present = columnsOf(view);
        // Only missing columns fail: extra columns and a different order are accepted. If the view
        // itself is missing, the list is empty and the first expected column is reported.
        for (const QString& column : columns)
            QVERIFY2(present.contains(column), qPrintable(view + QStringLiteral(" lacks ") + column));
    }

    // Gives the header and the item, and the two persons, different values for the same field, so
    // that each value read from the view shows which row it came from.
    void claimViewTakesTheDocumentTypeAndTheMainPersonsWorkplace()
    {
        Transaction tx;
        test::person(501)
            .name(QStringLiteral("سرپرست نمونه"))
            .mobile(QStringLiteral("09120000001"))
            .location(7)
            .store();
        // The dependant gets workplace 8 and another mobile number; seeing either in the view
        // would mean it joined on sub_code_person instead of code_person.
        test::person(502)
            .name(QStringLiteral("فرزند نمونه"))
            .mobile(QStringLiteral("09120000002"))
            .location(8)
            .store();
        Db::exec(QStringLiteral("INSERT INTO Sup_Ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, code_type, sdate) "
                                "VALUES (?, ?, ?, ?)"),
                 {91, 12, 3, QStringLiteral("1401/02/03")});
        // The item's code_type is 501 while its header's is 3. The view must show the header's
        // value as code_type and the item's as code_type_service.
        Db::exec(
            QStringLiteral("INSERT INTO Sup_Ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, "
                           "sub_code_person, code_type, code_service, sdate, m_repare) "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            {92, 91, 12, 501, 502, 501, 501021, QStringLiteral("1401/02/01"), QStringLiteral("1500.5")});
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT code_type, code_type_service, code_location, mobil, Num_Doc, "
                                    "m_repare FROM sup_ins_itm_view WHERE id_sup_ins_itm = ?"),
                     {92});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), 3);
        QCOMPARE(q.value(1).toInt(), 501);
        QCOMPARE(q.value(2).toInt(), 7);
        QCOMPARE(q.value(3).toString(), QStringLiteral("09120000001"));
        QCOMPARE(q.value(4).toInt(), 12);
        // Compared as text to pin the scale too: 1500.5 goes in and comes back with four decimals.
        QCOMPARE(q.value(5).toString(), QStringLiteral("1500.5000"));
        // One item must give one row, so the view's joins to the header and the persons must not
        // multiply it.
        QVERIFY(!q.next());
    }

    // The rows sit on calendar edges. 2025-03-20 is the 30th day of month 12, which exists only in
    // a Persian leap year such as 1403, and 2026-03-21 opens 1405 after the ordinary year 1404.
    // The January row is one second before midnight, so any shift of the time would move its date.
    void callerViewDatesCallsInThePersianCalendar_data()
    {
        QTest::addColumn<QString>("gregorian");
        QTest::addColumn<QString>("persian");
        QTest::newRow("new year 1400") << "2021-03-21 08:15:00"
                                       << "1400/01/01";
        QTest::newRow("january") << "2021-01-01 23:59:59"
                                 << "1399/10/12";
        QTest::newRow("autumn") << "2021-09-28 15:01:49"
                                << "1400/07/06";
        QTest::newRow("leap day") << "2000-02-29 00:00:00"
                                  << "1378/12/10";
        QTest::newRow("leap day of 1403") << "2025-03-20 12:00:00"
                                          << "1403/12/30";
        QTest::newRow("new year 1405") << "2026-03-21 12:00:00"
                                       << "1405/01/01";
    }
    void callerViewDatesCallsInThePersianCalendar()
    {
        QFETCH(QString, gregorian);
        QFETCH(QString, persian);
        Transaction tx;
        // The timestamp is bound as text and cast by the server, so the test does no date
        // conversion of its own. RETURNING id lets the view be asked for just this call.
        const int id = Db::scalar(QStringLiteral("INSERT INTO callerid (line, number, ins_time) "
                                                 "VALUES (?, ?, ?::timestamp) RETURNING id"),
                                  {1, QStringLiteral("0211234567"), gregorian})
                           .toInt();
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT COPersianDate, COTime FROM v_Full_CallerID WHERE id = ?"), {id});
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toString(), persian);
        // Characters 11 to 18 of the input are its time part: "2021-03-21 08:15:00" gives
        // "08:15:00".
        QCOMPARE(q.value(1).toString(), gregorian.mid(11, 8));
    }

    // Stores calls with and without a person code and checks which person the database puts on the
    // row, by mobile number or by the tel column.
    void aCallIsMatchedToThePersonWithThatNumber()
    {
        Transaction tx;
        test::person(601)
            .name(QStringLiteral("پرویز"))
            .mobile(QStringLiteral("09121111111"))
            .with("tel", QStringLiteral("021555"))
            .store();
        // Person 602 has no tel value, so a match on this person can come only from the mobile
        // number.
        test::person(602)
            .name(QStringLiteral("زهرا"))
            .mobile(QStringLiteral("09122222222"))
            .with("tel", QString())
            .store();
        // RETURNING reports the row as it was stored, so the result includes a code filled in by
        // the database during the insert. toInt turns NULL into 0, which makes "nobody found" read
        // as 0 whichever of the two is stored.
        auto callFrom = [](const QString& number, const QVariant& person) {
            return Db::scalar(
                       QStringLiteral("INSERT INTO callerid (line, number, code_person) VALUES (1, ?, ?) "
                                      "RETURNING code_person"),
                       {number, person})
                .toInt();
        };
        // NULL and 0 both count as "no person given": the first call is matched by mobile to 602,
        // the second by tel to 601. The third number belongs to nobody and stays at 0.
        QCOMPARE(callFrom(QStringLiteral("09122222222"), QVariant()), 602);
        QCOMPARE(callFrom(QStringLiteral("021555"), 0), 601);
        QCOMPARE(callFrom(QStringLiteral("09129999999"), QVariant()), 0);
        // The recorder's own answer stands.
        QCOMPARE(callFrom(QStringLiteral("09122222222"), 601), 601);
        // Two calls now carry this number, the first matched to 602 and the later one stored with
        // 601. Ordering by id picks the earlier call, hence the name of 602.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT FullName FROM v_Full_CallerID WHERE number = ? ORDER BY id "
                                      "LIMIT 1"),
                       {QStringLiteral("09122222222")})
                .toString(),
            QStringLiteral("زهرا"));
    }

    // Each row is a call the dispatcher cannot carry out: a number with no operation behind it, an
    // operation or user code that is not a number, or parameter text that breaks the quoting
    // rules. The values are bound as text, so the malformed parts reach the dispatcher unchanged.
    void dispatcherAnswersWithAFailureStatus_data()
    {
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("params");
        QTest::addColumn<QString>("user");
        QTest::newRow("unknown operation") << "9999"
                                           << "'1','2'"
                                           << "1";
        QTest::newRow("operation not a number") << "drop"
                                                << ""
                                                << "1";
        QTest::newRow("unterminated quote") << "9999"
                                            << "'1','2"
                                            << "1";
        QTest::newRow("text after a value") << "9999"
                                            << "'x'); DROP TABLE person; --"
                                            << "1";
        QTest::newRow("user code not a number") << "9999"
                                                << "'1'"
                                                << "1; DROP TABLE users";
    }
    // Expects a refused call to come back as an ordinary result, one row of s_result, s_message
    // and s_param, and not as an SQL error, which Db::exec would throw as a DbError.
    void dispatcherAnswersWithAFailureStatus()
    {
        QFETCH(QString, operation);
        QFETCH(QString, params);
        QFETCH(QString, user);
        QSqlQuery q =
            Db::exec(QStringLiteral("SELECT * FROM _Exec_Proc(?, ?, ?)"), {operation, params, user});
        const QSqlRecord record = q.record();
        QCOMPARE(record.count(), 3);
        QCOMPARE(record.fieldName(0), QStringLiteral("s_result"));
        QCOMPARE(record.fieldName(1), QStringLiteral("s_message"));
        QCOMPARE(record.fieldName(2), QStringLiteral("s_param"));
        QVERIFY(q.next());
        // Failure is s_result 0 with a message that is not blank, and s_param repeats the
        // operation exactly as sent, even when it is not a number such as "drop".
        QCOMPARE(q.value(0).toInt(), 0);
        QVERIFY(!q.value(1).toString().trimmed().isEmpty());
        QCOMPARE(q.value(2).toString(), operation);
        QVERIFY(!q.next());
        // to_regclass returns NULL for a relation that does not exist instead of raising an error,
        // so this confirms that both tables named in the parameter texts are still there.
        QVERIFY(Db::scalar(QStringLiteral("SELECT to_regclass('person') IS NOT NULL AND "
                                          "to_regclass('users') IS NOT NULL"))
                    .toBool());
    }

    // Sets out the parameter syntax: values are separated by commas, quotes are optional, a
    // doubled quote inside quotes stands for one quote, and blanks outside quotes are dropped.
    // Empty or blank text means no values at all, whereas '' is one empty value, so "'','5',''"
    // gives three.
    void parameterTextIsSplitIntoValues_data()
    {
        QTest::addColumn<QString>("params");
        QTest::addColumn<QStringList>("values");
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("blank") << "   " << QStringList();
        QTest::newRow("plain") << "'12','0','1401/02/03'" << QStringList{"12", "0", "1401/02/03"};
        QTest::newRow("empty values") << "'','5',''" << QStringList{"", "5", ""};
        QTest::newRow("comma inside") << "'a,b','c'" << QStringList{"a,b", "c"};
        QTest::newRow("doubled quote") << "'it''s',''''" << QStringList{"it's", "'"};
        QTest::newRow("blanks around") << " '1' , '2' " << QStringList{"1", "2"};
        QTest::newRow("unquoted") << "7, 8 ,'9'" << QStringList{"7", "8", "9"};
        QTest::newRow("persian") << "'پرویز','زهرا'" << QStringList{"پرویز", "زهرا"};
    }
    void parameterTextIsSplitIntoValues()
    {
        QFETCH(QString, params);
        QFETCH(QStringList, values);
        // SQL promises no row order without ORDER BY, so WITH ORDINALITY numbers the array
        // elements and the list is compared in the order in which they were written.
        QCOMPARE(firstColumn(Db::exec(QStringLiteral("SELECT v FROM unnest(_exec_proc_args(?)) "
                                                     "WITH ORDINALITY AS t(v, n) ORDER BY n"),
                                      {params})),
                 values);
    }

    void operationWithItsOwnColumnsIsOpenedByNumber()
    {
        // An operation is added as a function _exec_proc_<number>; the cursor
        // entry finds it without any change to the dispatcher.
        Transaction tx;
        // The test function returns columns unlike the dispatcher's three status columns, and
        // echoes its arguments with their positions and the user code, so the rows fetched later
        // show what was passed on.
        Db::execScript(Db::adoc(), QStringLiteral(R"(
            CREATE FUNCTION _exec_proc_9998(args text[], lucp integer)
            RETURNS TABLE (value text, ordinal integer, user_code integer) LANGUAGE sql AS
            $$ SELECT v, n::integer, lucp FROM unnest(args) WITH ORDINALITY AS t(v, n) $$;
        )"));
        // The entry returns the name of the cursor it opened, not the rows. Such a cursor lives
        // only until its transaction ends, so the open and the FETCH have to share the Transaction
        // above.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT _exec_proc_open(?, ?, ?)"),
                            {QStringLiteral("9998"), QStringLiteral("'x','y''z'"), QStringLiteral("42")})
                     .toString(),
                 QStringLiteral("exec_proc_rows"));
        QSqlQuery rows = Db::exec(QStringLiteral("FETCH ALL FROM exec_proc_rows"));
        QCOMPARE(rows.record().fieldName(0), QStringLiteral("value"));
        QVERIFY(rows.next());
        QCOMPARE(rows.value(0).toString(), QStringLiteral("x"));
        // The user code was sent as the text "42" and arrives in the function as an integer.
        QCOMPARE(rows.value(2).toInt(), 42);
        QVERIFY(rows.next());
        // Confirms that the parameter text was split before the call: 'y''z' reaches the function
        // as y'z.
        QCOMPARE(rows.value(0).toString(), QStringLiteral("y'z"));
        QVERIFY(!rows.next());

        // An unknown number gives the status row through the cursor as well.
        Db::exec(QStringLiteral("SELECT _exec_proc_open(?, ?, ?)"),
                 {QStringLiteral("9997"), QString(), QStringLiteral("42")});
        // The cursor has the same name as before and the transaction is still the same one, so the
        // second open has to replace the first cursor for this FETCH to see the status row.
        QSqlQuery status = Db::exec(QStringLiteral("FETCH ALL FROM exec_proc_rows"));
        QCOMPARE(status.record().fieldName(0), QStringLiteral("s_result"));
        QVERIFY(status.next());
        QCOMPARE(status.value(0).toInt(), 0);
    }

    // Checks the rows a new installation starts with: one user "a" with administrator rights, no
    // password and a matching person, one settings row that refers to that user, and the basic
    // lookup rows.
    void newDatabaseHoldsTheAdministratorAndSettings()
    {
        QSqlQuery admin = Db::exec(QStringLiteral("SELECT code_person, ab_admin, password IS NULL FROM users "
                                                  "WHERE username = ?"),
                                   {QStringLiteral("a")});
        QVERIFY(admin.next());
        const int code = admin.value(0).toInt();
        // toInt gives 0 for NULL, so this rejects a missing code as well as a zero one.
        QVERIFY(code != 0);
        QCOMPARE(admin.value(1).toInt(), 1);
        QVERIFY(admin.value(2).toBool());
        QVERIFY(!admin.next());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person = ?"), {code}).toInt(),
            1);

        // The two subqueries count active rows matching the chosen language and calendar. A result
        // of 1 for each means that the setting points to an entry that exists, is active and is
        // not duplicated.
        QSqlQuery setting = Db::exec(QStringLiteral(
            "SELECT s.code_person, s.complexity_password, "
            "(SELECT count(*) FROM language l WHERE l.code_language = s.code_language AND l.active <> 0), "
            "(SELECT count(*) FROM calendar c WHERE c.code_calendar = s.code_calendar AND c.active <> 0), "
            "s.code_calendar FROM main_setting s"));
        QVERIFY(setting.next());
        QCOMPARE(setting.value(0).toInt(), code);
        QCOMPARE(setting.value(1).toInt(), 0);
        QCOMPARE(setting.value(2).toInt(), 1);
        QCOMPARE(setting.value(3).toInt(), 1);
        QVERIFY(setting.value(4).toInt() != 1); // Persian dates, not Gregorian
        QVERIFY2(!setting.next(), "main_setting must hold exactly one row");

        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT name_relation FROM person_relation WHERE code_relation = 0"))
                .toString(),
            QStringLiteral("سرپرست"));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm_setting")).toInt(), 1);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM person_class WHERE lower(name_class) IN "
                                           "('expert', 'technician')"))
                     .toInt(),
                 2);
    }

    // Compares the administrator's active actions in the configured language with a fixed list, in
    // row_id order. A migration that adds, removes or reorders actions has to change this list
    // too.
    void administratorListsEveryAction()
    {
        const int code = Db::scalar(QStringLiteral("SELECT code_person FROM users WHERE username = ?"),
                                    {QStringLiteral("a")})
                             .toInt();
        // The subquery is used as a single value, so it relies on main_setting holding one row;
        // PostgreSQL raises an error if it returns more.
        const QStringList actions = firstColumn(Db::exec(
            QStringLiteral("SELECT code_action FROM main_language m WHERE code_person = ? AND active <> 0 "
                           "AND code_lan = (SELECT code_language FROM main_setting) ORDER BY row_id"),
            {code}));
        QCOMPARE(actions, (QStringList{"1111", "1112", "1113", "1121", "1137", "1138", "1139", "1141", "1142",
                                       "1143", "1144", "1160"}));
    }

    void administratorHoldsEveryRight_data()
    {
        QTest::addColumn<QString>("table");
        QTest::newRow("person") << "person_access";
        QTest::newRow("claims") << "sup_ins_access";
        QTest::newRow("services") << "service_access";
        QTest::newRow("taxi") << "taxitel_access";
    }
    void administratorHoldsEveryRight()
    {
        QFETCH(QString, table);
        const int code = Db::scalar(QStringLiteral("SELECT code_person FROM users WHERE username = ?"),
                                    {QStringLiteral("a")})
                             .toInt();
        // An identifier cannot be a bound parameter, so the table name is put into the text; it
        // comes only from the fixed rows of the _data slot. SELECT * brings in rights columns
        // added later without a change here.
        QSqlQuery row = Db::exec(QStringLiteral("SELECT * FROM %1 WHERE code_person = ?").arg(table), {code});
        QVERIFY(row.next());
        const QSqlRecord record = row.record();
        int rights = 0;
        // Rights columns are recognised by the ab_ prefix and each must be 1; a NULL reads as 0
        // and fails with the table and column named in the message.
        for (int i = 0; i < record.count(); ++i) {
            if (!record.fieldName(i).startsWith(QLatin1String("ab_")))
                continue;
            ++rights;
            QVERIFY2(row.value(i).toInt() == 1, qPrintable(table + QLatin1Char('.') + record.fieldName(i)));
        }
        // Without a minimum, a table that had lost or renamed its ab_ columns would pass because
        // the loop checked nothing.
        QVERIFY(rights >= 6);
        QVERIFY(!row.next());
    }

    // Works without a Transaction on purpose of order: the rejected UPDATE would abort an open
    // PostgreSQL transaction, and the DELETE after it would then fail too.
    void flagsHoldOnlyZeroOrOne()
    {
        Db::exec(QStringLiteral("INSERT INTO person_access (code_person, ab_add) VALUES (?, ?)"), {701, 1});
        // ab_del was not named in the insert, so it must not come back as 1 for a new row.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT ab_del FROM person_access WHERE code_person = ?"), {701})
                     .toInt(),
                 0);
        QString state;
        try {
            Db::exec(QStringLiteral("UPDATE person_access SET ab_add = ? WHERE code_person = ?"), {2, 701});
        } catch (const DbError& e) {
            state = e.sqlState();
        }
        // The row is removed before the state is compared, because a failing QCOMPARE returns at
        // once and would leave person 701 behind for later tests.
        Db::exec(QStringLiteral("DELETE FROM person_access WHERE code_person = ?"), {701});
        // 23514 is PostgreSQL's code for a check constraint violation. Had the UPDATE been
        // accepted, state would still be empty and the comparison would fail.
        QCOMPARE(state, QStringLiteral("23514"));
    }

    // Each statement fills in only the key, so it also relies on the other columns accepting being
    // left out. A new NOT NULL column without a default would break the first insert of its row
    // here.
    void numberedKeysAreUnique_data()
    {
        QTest::addColumn<QString>("insert");
        QTest::newRow("person") << "INSERT INTO person (code_person) VALUES (900)";
        QTest::newRow("job") << "INSERT INTO person_job (code_job) VALUES (900)";
        QTest::newRow("sub-group") << "INSERT INTO person_sub_group (code_sub_group) VALUES (900)";
        QTest::newRow("service") << "INSERT INTO service (code_service) VALUES (900)";
        QTest::newRow("claim document") << "INSERT INTO Sup_Ins_hdr (id_sup_ins_hdr) VALUES (900)";
        QTest::newRow("voucher number") << "INSERT INTO acchdr (num_acchdr) VALUES (900)";
        QTest::newRow("act number") << "INSERT INTO acthdr (code_activity, num_acthdr) VALUES (0, 900)";
        QTest::newRow("sms kind") << "INSERT INTO sms_title (code_sms) VALUES (900)";
        QTest::newRow("rights row") << "INSERT INTO sup_ins_access (code_person) VALUES (900)";
    }
    void numberedKeysAreUnique()
    {
        QFETCH(QString, insert);
        Transaction tx;
        // The first insert stays outside the try block, so an error in it fails the test instead
        // of passing for the expected duplicate.
        Db::exec(insert);
        try {
            Db::exec(insert);
            QFAIL("the same key was stored twice");
        } catch (const DbError& e) {
            // The kind of error matters: another failure, such as a missing table, also throws
            // DbError but is not a unique violation. No SQL may follow here, since the error has
            // aborted the transaction.
            QVERIFY(e.isUniqueViolation());
        }
    }

    // The names are stored in the reverse of the expected order, so rows returned as they were
    // inserted cannot pass. The query names no collation, which means the order must come from the
    // column or the database.
    void persianNamesSortInPersianOrder()
    {
        Transaction tx;
        test::person(801).name(QStringLiteral("زهرا")).store();
        test::person(802).name(QStringLiteral("پرویز")).store();
        test::person(803).name(QStringLiteral("آرش")).store();
        const QString select =
            QStringLiteral("SELECT name_person FROM person WHERE code_person BETWEEN 801 AND 803 "
                           "ORDER BY name_person");
        QCOMPARE(firstColumn(Db::exec(select)),
                 (QStringList{QStringLiteral("آرش"), QStringLiteral("پرویز"), QStringLiteral("زهرا")}));
        // Byte order would put «زهرا» before «پرویز».
        QCOMPARE(firstColumn(Db::exec(select + QStringLiteral(" COLLATE \"C\""))).at(1),
                 QStringLiteral("زهرا"));
    }

    // The migration that brings Persian input to one form changes the rows
    // stored before it, and lists (never merges) the national ids that became
    // equal to another person's.
    void normalisingMigrationListsRevealedDuplicates()
    {
        // Migrations works on a whole folder, so a temporary one controls what is applied: first
        // only the versions below 10, then, once old-style rows are stored, number 10 as well.
        QTemporaryDir folder;
        QVERIFY(folder.isValid());
        const QDir all(AppPaths::migrationsFolder());
        const QStringList files = Migrations(AppPaths::migrationsFolder()).files();
        for (const QString& name : files)
            if (Migrations::versionOf(name) < 10)
                QVERIFY(QFile::copy(all.filePath(name), QDir(folder.path()).filePath(name)));

        const QString name = test::TestDatabase::currentName() + QStringLiteral("_norm");
        // Uses its own database because the shared one has already passed migration 10. template0
        // is the template from which PostgreSQL allows a different encoding and locale to be
        // chosen.
        Db::execScript(Db::adoc(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                                  "LOCALE 'C.UTF-8'")
                                       .arg(name));
        {
            // The inner block limits the life of the queries and the handle on this connection. Qt
            // requires them to be gone before a named connection is removed, which is why
            // closeNamed comes after the block.
            QSqlDatabase db = Db::openNamed(QStringLiteral("norm"), test::TestDatabase::target(name));
            Migrations(folder.path()).apply(db);
            // Each person covers a case: 501 has Arabic forms of yeh and kaf in the name, 502
            // Persian digits throughout, 503 Arabic-Indic digits and NULLs, and 504 empty strings.
            // The ids of 501 and 502 differ as text but become the same number once the digits are
            // unified.
            Db::exec(db,
                     QStringLiteral(
                         "INSERT INTO person (code_person, name_person, fname, national_id, up_national_id, "
                         "mobil, birthdate) VALUES "
                         "(501, 'علي كريمي', 'علي', '0012345678', '0012345678', '0912', '1370/01/01'), "
                         "(502, 'رضا', 'رضا', '۰۰۱۲۳۴۵۶۷۸', '۰۰۱۲۳۴۵۶۷۸', '۰۹۱۲۱۲۳', '۱۳۷۰/۰۵/۱۲'), "
                         "(503, 'سارا', 'سارا', '٠٠٥٥٥٥٥٥٥٥', NULL, NULL, NULL), "
                         "(504, 'مریم', 'مریم', '0099999999', '', '', '')"));
            Db::exec(db, QStringLiteral("INSERT INTO users (code_person, username) VALUES (77, 'كاربر')"));
            QVERIFY(QFile::copy(all.filePath(QStringLiteral("010_persian_input.sql")),
                                QDir(folder.path()).filePath(QStringLiteral("010_persian_input.sql"))));
            // The earlier versions are already recorded in this database, so this run has only
            // number 10 left and meets the rows inserted above.
            Migrations(folder.path()).apply(db);

            QSqlQuery rows = Db::exec(db, QStringLiteral("SELECT code_person, name_person, national_id, "
                                                         "up_national_id, mobil, birthdate FROM person "
                                                         "WHERE code_person > 500 ORDER BY code_person"));
            QStringList stored;
            while (rows.next()) {
                QStringList values;
                // The six selected columns are joined with bars for a single comparison per
                // person. NULL and empty both print as nothing, so 503 and 504 both end in three
                // bars.
                for (int i = 0; i < 6; ++i)
                    values << rows.value(i).toString();
                stored << values.join(QLatin1Char('|'));
            }
            QCOMPARE(stored,
                     (QStringList{QStringLiteral("501|علی کریمی|0012345678|0012345678|0912|1370/01/01"),
                                  QStringLiteral("502|رضا|0012345678|0012345678|0912123|1370/05/12"),
                                  QStringLiteral("503|سارا|0055555555|||"),
                                  QStringLiteral("504|مریم|0099999999|||")}));
            // Both holders of the shared id are listed, including 501, whose own text never
            // changed. stored_as keeps the text from before the migration, so the Persian digits
            // of 502 can still be seen; 503 and 504 are absent because their ids belong to nobody
            // else.
            QCOMPARE(
                firstColumn(Db::exec(db, QStringLiteral("SELECT code_person || ':' || national_id || ':' || "
                                                        "stored_as FROM person_national_id_review "
                                                        "ORDER BY code_person"))),
                (QStringList{QStringLiteral("501:0012345678:0012345678"),
                             QStringLiteral("502:0012345678:۰۰۱۲۳۴۵۶۷۸")}));
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT username FROM users WHERE code_person = 77"))
                         .toString(),
                     QStringLiteral("کاربر"));
            // Lets go of the connection handle before the block ends, as the named connection must
            // have no user left when it is closed.
            db = QSqlDatabase();
        }
        Db::closeNamed(QStringLiteral("norm"));
        // PostgreSQL cannot drop the database a session is connected to, so the command goes
        // through the main connection. FORCE ends sessions that may still be attached to the
        // second database.
        Db::execScript(Db::adoc(), QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(name));
    }

    // Pairs each searched column with the index expected to serve it. The index name is looked for
    // in the plan text, so renaming an index in a migration means changing it here.
    void containsSearchesUseTrigramIndexes_data()
    {
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("index");
        QTest::newRow("person name") << "person"
                                     << "name_person"
                                     << "person_name_person_trgm";
        QTest::newRow("first name") << "person"
                                    << "fname"
                                    << "person_fname_trgm";
        QTest::newRow("last name") << "person"
                                   << "lname"
                                   << "person_lname_trgm";
        QTest::newRow("national id") << "person"
                                     << "national_id"
                                     << "person_national_id_trgm";
        QTest::newRow("head's national id") << "person"
                                            << "up_national_id"
                                            << "person_up_national_id_trgm";
        QTest::newRow("mobile") << "person"
                                << "mobil"
                                << "person_mobil_trgm";
        QTest::newRow("service name") << "service"
                                      << "name_service"
                                      << "service_name_trgm";
        QTest::newRow("claim service name") << "sup_ins_service"
                                            << "name_service"
                                            << "sup_ins_service_name_trgm";
        QTest::newRow("claim service code") << "sup_ins_service"
                                            << "cns"
                                            << "sup_ins_service_cns_trgm";
        QTest::newRow("workplace") << "service_location"
                                   << "name_location"
                                   << "service_location_name_trgm";
    }
    // Fills the table with 300 rows that do not match and one that does, then checks both that the
    // plan names the index and that the search finds the right row.
    void containsSearchesUseTrigramIndexes()
    {
        QFETCH(QString, table);
        QFETCH(QString, column);
        QFETCH(QString, index);
        // Picks the key column to fill and to read back. The fallback code_service serves both
        // service and sup_ins_service; a table with another key needs its own branch.
        const QString key = table == QLatin1String("service_location") ? QStringLiteral("code_location")
                            : table == QLatin1String("person")         ? QStringLiteral("code_person")
                                                                       : QStringLiteral("code_service");
        Transaction tx;
        // The filler rows get keys 1001 to 1300 and values such as نمونه1, clear of key 5000,
        // which the matching row uses.
        const QString insert = QStringLiteral("INSERT INTO %1 (%2, %3) SELECT 1000 + g, ?::text || g FROM "
                                              "generate_series(1, 300) g")
                                   .arg(table, key, column);
        Db::exec(insert, {QStringLiteral("نمونه")});
        Db::exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (?, ?)").arg(table, key, column),
                 {5000, QStringLiteral("آ پرویز")});
        // Gives the planner statistics that cover the rows just inserted; a transaction sees its
        // own uncommitted rows.
        Db::exec(QStringLiteral("ANALYZE %1").arg(table));
        // For about 300 rows a sequential scan would normally be cheapest, so it is discouraged
        // here. If no index could answer the condition the planner would still scan the table, and
        // the check on the plan would fail. SET LOCAL ends with the transaction.
        Db::exec(QStringLiteral("SET LOCAL enable_seqscan = off"));

        // The search word is in the middle of the value, where an ordinary B-tree index cannot
        // help. The percent signs of the pattern survive arg because they are not followed by a
        // digit, unlike the place markers.
        const QString where =
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 ILIKE '%پرویز%'").arg(key, table, column);
        const QString plan =
            firstColumn(Db::exec(QStringLiteral("EXPLAIN ") + where)).join(QLatin1Char('\n'));
        QVERIFY2(plan.contains(index), qPrintable(plan));
        QCOMPARE(firstColumn(Db::exec(where)), QStringList{QStringLiteral("5000")});
        // The same search with a bound pattern finds the row too.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 ILIKE ?").arg(table, column),
                            {QStringLiteral("%ویز%")})
                     .toInt(),
                 1);
    }

    // Each condition is inserted as it stands into the WHERE clause of a sum over sup_ins_itm, and
    // the index beside it must show up in the plan.
    void claimCeilingSumsUseCompositeIndexes_data()
    {
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("index");
        QTest::newRow("main person and service") << "code_person = 7 AND code_service = 501021"
                                                 << "sup_ins_itm_person_service_idx";
        QTest::newRow("dependant and service") << "sub_code_person = 7 AND code_service = 501021"
                                               << "sup_ins_itm_sub_person_service_idx";
        QTest::newRow("family and section type") << "code_person = 7 AND code_type = 501"
                                                 << "sup_ins_itm_person_type_idx";
        QTest::newRow("row date range") << "sdate BETWEEN '1401/01/01' AND '1401/12/29'"
                                        << "sup_ins_itm_sdate_idx";
        QTest::newRow("document numbers") << "num_doc BETWEEN 10 AND 12"
                                          << "sup_ins_itm_num_doc_idx";
    }
    // Checks only which index the plan names, never the sum, so a condition need not match any
    // row: the generated services run from 501000 to 501019, while the conditions ask for 501021.
    void claimCeilingSumsUseCompositeIndexes()
    {
        QFETCH(QString, condition);
        QFETCH(QString, index);
        Transaction tx;
        // Two thousand rows of two hundred families and twenty services.
        Db::exec(QStringLiteral("INSERT INTO Sup_Ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, code_type) "
                                "VALUES (?, ?, ?)"),
                 {1, 1, 1});
        // Remainders of g spread the values: g = 7 gives document 7, person 7, no dependant, type
        // 504, service 501007 and date 1401/08/01. Only every third row has a dependant. lpad
        // keeps months at two digits, so the date strings sort in date order.
        Db::exec(QStringLiteral(
            "INSERT INTO Sup_Ins_itm (id_sup_ins_itm, id_sup_ins_hdr, num_doc, code_person, "
            "sub_code_person, code_type, code_service, sdate, m_repare) "
            "SELECT g, 1, g % 50, g % 200, CASE WHEN g % 3 = 0 THEN 1000 + g % 400 END, "
            "501 + g % 4, 501000 + g % 20, '1401/' || lpad((1 + g % 12)::text, 2, '0') || '/01', "
            "1000 FROM generate_series(1, 2000) g"));
        Db::exec(QStringLiteral("ANALYZE sup_ins_itm"));
        // Needed above all for the date range, which covers every generated row; reading the whole
        // table would otherwise be the cheaper plan.
        Db::exec(QStringLiteral("SET LOCAL enable_seqscan = off"));
        const QString plan =
            firstColumn(
                Db::exec(QStringLiteral("EXPLAIN SELECT sum(m_repare) FROM sup_ins_itm WHERE ") + condition))
                .join(QLatin1Char('\n'));
        QVERIFY2(plan.contains(index), qPrintable(plan));
    }
};

// The moc output is included at the end of the source because the Q_OBJECT class is defined here
// and not in a header.
ZZ_REGISTER_TEST(TestSchema)
#include "TestSchema.moc"
