/*
 * Checks the database layer against a running PostgreSQL server: exact values, bound parameters,
 * error states, transactions, read-only statements and multi-statement scripts. It also checks
 * that prompts are held back while a transaction is open. The database is created once for the
 * whole class, so tables stay from one test to the next, and temporary ones last as long as the
 * connection. Tests therefore use table names of their own, and those that run once per data row
 * must cope with a table that already exists.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <Prompt.h>
#include <ReadOnlyQuery.h>

#include <QTest>

using namespace zz;

class TestDatabaseAccess : public QObject
{
    Q_OBJECT
private slots:
    // Runs once before the first test, unlike init(), which QtTest would call before every one.
    void initTestCase() { test::TestDatabase::createFresh(); }

    void numericComesBackExact()
    {
        // The cast gives 0.2 four decimals, so the sum is 0.3000 with its scale kept. Passing
        // through a double would give 0.30000000000000004 or lose the zeros.
        const QVariant v =
            Db::scalar(QStringLiteral("SELECT ?::numeric(19,4) + 0.1"), {QStringLiteral("0.2")});
        QCOMPARE(v.toString(), QStringLiteral("0.3000"));
    }

    void boundTextIsNeverSql()
    {
        // Pasted into the statement, this text would end the literal and drop the table. Bound, it
        // has to come back unchanged, and schema_version must still have its rows.
        const QString hostile = QStringLiteral("x'); DROP TABLE schema_version; --");
        QCOMPARE(Db::scalar(QStringLiteral("SELECT ?::text"), {hostile}).toString(), hostile);
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM schema_version")).toInt() > 0);
    }

    void boolBindsAsFlag()
    {
        Db::exec(QStringLiteral("CREATE TEMP TABLE t_flag(f flag)"));
        // The column's type is the schema's own flag, not boolean, so true and false have to
        // arrive as 1 and 0. ORDER BY in the query below makes the result independent of row
        // order.
        Db::exec(QStringLiteral("INSERT INTO t_flag VALUES (?), (?)"), {true, false});
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT string_agg(f::text, ',' ORDER BY f) FROM t_flag")).toString(),
            QStringLiteral("0,1"));
    }

    void errorCarriesServerTextAndState()
    {
        try {
            Db::exec(QStringLiteral("SELECT * FROM no_such_table"));
            // Without this line the test would pass when no exception is thrown.
            QFAIL("no error raised");
        } catch (const DbError& e) {
            // 42P01 is PostgreSQL's state for an undefined table.
            QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
            QVERIFY(e.text().contains(QStringLiteral("no_such_table")));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        // Created outside the transactions, so the rollback below removes the row but not the
        // table.
        Db::exec(QStringLiteral("CREATE TEMP TABLE t_tx(x int)"));
        {
            // The scope ends without commit(), and the destructor rolls the insert back. The
            // second block differs just by the commit.
            Transaction tx;
            Db::exec(QStringLiteral("INSERT INTO t_tx VALUES (1)"));
        }
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM t_tx")).toInt(), 0);
        {
            Transaction tx;
            Db::exec(QStringLiteral("INSERT INTO t_tx VALUES (1)"));
            tx.commit();
        }
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM t_tx")).toInt(), 1);
    }

    // Statements stored in the database (reports) only read, and only for a while.
    void readOnlyStatementRefusesWritesAndLongRuns_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<QString>("state");
        QTest::newRow("delete") << "DELETE FROM t_ro"
                                << "25006";
        // This statement begins with WITH and ends in a SELECT, yet it writes. It shows that the
        // refusal cannot rest on the first keyword. State 25006 means a write in a read-only
        // transaction.
        QTest::newRow("update in a cte") << "WITH u AS (UPDATE t_ro SET x = 0 RETURNING x) SELECT * FROM u"
                                         << "25006";
        QTest::newRow("ddl") << "DROP TABLE t_ro"
                             << "25006";
        // Sleeping for 5 seconds far exceeds the limit of 200 milliseconds passed by the test;
        // 57014 is the state of a cancelled statement.
        QTest::newRow("too long") << "SELECT pg_sleep(5)"
                                  << "57014";
    }
    void readOnlyStatementRefusesWritesAndLongRuns()
    {
        QFETCH(QString, sql);
        QFETCH(QString, state);
        // The test runs once per data row, so the table may exist already and is emptied and
        // refilled. It must not be a temporary table: PostgreSQL lets a read-only transaction
        // write to those.
        Db::exec(QStringLiteral("CREATE TABLE IF NOT EXISTS t_ro(x int)"));
        Db::exec(QStringLiteral("TRUNCATE t_ro"));
        Db::exec(QStringLiteral("INSERT INTO t_ro VALUES (1), (2)"));
        try {
            RunReadOnly(sql, {}, 200);
            QFAIL("the statement ran");
        } catch (const DbError& e) {
            QCOMPARE(e.sqlState(), state);
        }
        // The rows 1 and 2 still add up to 3, so none of the refused statements changed anything.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT sum(x) FROM t_ro")).toInt(), 3);
        // The session is back to normal: writes work, no timeout is left over.
        Db::exec(QStringLiteral("INSERT INTO t_ro VALUES (3)"));
        // A value of 0 means no limit, so the 200 used above did not stay on the connection.
        QCOMPARE(Db::scalar(QStringLiteral("SHOW statement_timeout")).toString(), QStringLiteral("0"));
        // Rows read stay readable after the transaction ended.
        QSqlQuery q = RunReadOnly(QStringLiteral("SELECT x FROM t_ro WHERE x > ? ORDER BY x"), {1}, 1000);
        QList<int> xs;
        while (q.next())
            xs << q.value(0).toInt();
        QCOMPARE(xs, QList<int>({2, 3}));
    }

    // No message box while a transaction is open: the text goes to the
    // refusal handler (in tests it fails the test), a question counts as No.
    // Once the transaction has ended, messages show again.
    void promptRefusedWhileATransactionIsOpen()
    {
        QStringList refused;
        // The current handler is kept and put back at the end, so that later tests fail again on a
        // prompt inside a transaction. Here the refused texts are collected instead.
        const Prompt::RefusalHandler failing = Prompt::refusalHandler();
        Prompt::setRefusalHandler([&refused](const QString& text) { refused << text; });
        Prompt::startScript();
        Prompt::queueAnswers({true});
        {
            Transaction tx;
            QCOMPARE(Db::openTransactions(), 1);
            Prompt::info(QStringLiteral("inside"));
            // A Yes is waiting in the queue, but inside the transaction the answer must be No and
            // the queue must stay untouched.
            QVERIFY(!Prompt::ask(QStringLiteral("question inside")));
            tx.commit();
        }
        QCOMPARE(Db::openTransactions(), 0);
        {
            // Ends without a commit, so the count of open transactions has to fall back to 0 after
            // a rollback as well.
            Transaction rolledBack;
            Prompt::error(QStringLiteral("inside again"));
        }
        QCOMPARE(Db::openTransactions(), 0);
        Prompt::info(QStringLiteral("after"));
        QVERIFY(Prompt::ask(QStringLiteral("question after"))); // the queued Yes was not used inside
        QCOMPARE(refused, (QStringList{QStringLiteral("inside"), QStringLiteral("question inside"),
                                       QStringLiteral("inside again")}));
        // The record holds just the two prompts raised after the transactions ended; the refused
        // ones are not in it.
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral("after"), QStringLiteral("question after")}));
        Prompt::setRefusalHandler(failing);
    }

    // A NUL character has no place in PostgreSQL text: a clear message, not
    // the driver's encoding error, and nothing is stored.
    void nulCharacterIsRefusedClearly_data()
    {
        QTest::addColumn<QString>("value");
        // A QString stores its length, so the character sits inside the text without cutting it
        // off.
        QTest::newRow("inside") << QStringLiteral("ab") + QChar(0) + QStringLiteral("cd");
        // One character long, and so not the same as an empty string.
        QTest::newRow("alone") << QString(QChar(0));
        QTest::newRow("persian") << QStringLiteral("زهرا") + QChar(0);
    }
    void nulCharacterIsRefusedClearly()
    {
        QFETCH(QString, value);
        // The temporary table is still there when the next data row runs.
        Db::exec(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS t_nul(s text)"));
        // Refusal applies to a value that is merely compared as well as to one that is stored.
        for (const QString& sql : {QStringLiteral("INSERT INTO t_nul VALUES (?)"),
                                   QStringLiteral("SELECT count(*) FROM t_nul WHERE s = ?")}) {
            try {
                Db::exec(sql, {value});
                QFAIL("the value was sent");
            } catch (const DbError& e) {
                // 22021 is the state for a character that is not in the repertoire of the
                // encoding.
                QCOMPARE(e.sqlState(), QStringLiteral("22021"));
                QVERIFY2(e.text().contains(QStringLiteral("NUL")), qPrintable(e.text()));
            }
        }
        // In a script the character is part of the statement's own text and not a bound value, so
        // this path is checked separately.
        QVERIFY_THROWS_EXCEPTION(
            DbError, Db::execScript(Db::adoc(), QStringLiteral("SELECT '") + value + QStringLiteral("'")));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM t_nul")).toInt(), 0);
    }

    // A script of several statements: the error of whichever statement fails
    // carries the server's own text and state.
    void failingScriptStatementGivesTheServersError_data()
    {
        QTest::addColumn<QString>("script");
        QTest::addColumn<QString>("state");
        QTest::addColumn<QString>("mentions");
        // The failing statement stands first, in the middle or last, because an error after a
        // statement that succeeded must not be lost.
        QTest::newRow("first") << "INSERT INTO no_such_first VALUES (1); SELECT 1;"
                               << "42P01"
                               << "no_such_first";
        QTest::newRow("middle") << "SELECT 1; INSERT INTO no_such_middle VALUES (1); SELECT 2;"
                                << "42P01"
                                << "no_such_middle";
        // The table is created without trouble and the text 'x' then fails as a number: 22P02 is
        // an invalid text representation, and the message names the type.
        QTest::newRow("last") << "CREATE TEMP TABLE t_last(x int); INSERT INTO t_last VALUES ('x');"
                              << "22P02"
                              << "integer";
        QTest::newRow("syntax") << "SELECT 1; SELEC 2;"
                                << "42601"
                                << "SELEC";
    }
    void failingScriptStatementGivesTheServersError()
    {
        QFETCH(QString, script);
        QFETCH(QString, state);
        QFETCH(QString, mentions);
        try {
            // Declared inside the try block, so the exception destroys it and rolls back before
            // the catch block runs.
            Transaction tx;
            Db::execScript(Db::adoc(), script);
            tx.commit();
            QFAIL("the script did not fail");
        } catch (const DbError& e) {
            QVERIFY2(e.text().contains(mentions), qPrintable(e.text()));
            QCOMPARE(e.sqlState(), state);
        }
        // The connection goes on.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT 7")).toInt(), 7);
    }
};

ZZ_REGISTER_TEST(TestDatabaseAccess)
#include "TestDatabaseAccess.moc"
