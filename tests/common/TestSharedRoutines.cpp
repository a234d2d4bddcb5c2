/*
 * Checks the shared routines both in C++ and against a real database: integer text, Persian input,
 * code numbering, stored procedure status rows and parameter quoting. initTestCase creates a fresh
 * database and adds the table and SQL functions that the later tests call, so nothing here runs
 * without it. Where a rule exists in C++ and in SQL, one expected value is held against both. The
 * numbering tests share t_numbered and empty it first, so they do not depend on their order.
 * Messages meant for the user are read back from Prompt instead of being answered by hand.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <NextCode.h>
#include <PersianInput.h>
#include <Prompt.h>
#include <StoredProcedure.h>
#include <TextChecks.h>

#include <QSemaphore>
#include <QTest>
#include <QThread>

using namespace zz;

namespace {
// The table and column must match the CREATE TABLE in initTestCase, because the tests' own SQL
// spells both names out again.
const KeyColumn kTestKey{"t_numbered", "code"};
}

class TestSharedRoutines : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        Db::exec(QStringLiteral("CREATE TABLE t_numbered(code integer PRIMARY KEY, who text)"));
        // Four functions with the same three text arguments. t_status echoes them: operation 0,
        // user 7 and parameters 'a','b' give s_result 0, s_message "msg 7" and the parameter text
        // in s_param. The others each break one condition of a status row: a missing third column,
        // a second row, or a first column with another name.
        Db::execScript(Db::adoc(), QStringLiteral(R"(
            CREATE FUNCTION t_status(p_op text, p_params text, p_user text)
            RETURNS TABLE(s_result int, s_message text, s_param text) LANGUAGE sql AS
            $$ SELECT p_op::int, 'msg ' || p_user, p_params $$;
            CREATE FUNCTION t_two_columns(p_op text, p_params text, p_user text)
            RETURNS TABLE(s_result int, s_message text) LANGUAGE sql AS $$ SELECT 0, 'two' $$;
            CREATE FUNCTION t_two_rows(p_op text, p_params text, p_user text)
            RETURNS TABLE(s_result int, s_message text, s_param text) LANGUAGE sql AS
            $$ SELECT 0, 'a', 'b' UNION ALL SELECT 0, 'c', 'd' $$;
            CREATE FUNCTION t_renamed(p_op text, p_params text, p_user text)
            RETURNS TABLE(result int, s_message text, s_param text) LANGUAGE sql AS $$ SELECT 0, 'a', 'b' $$;
        )"));
    }
    // Qt Test calls this before every test function and every data row. statusRowRule compares the
    // whole list of shown messages, so a message from the row before would make it fail.
    void init() { Prompt::startScript(); }

    void isIntegerText_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("integer");
        QTest::newRow("digits") << "123" << true;
        QTest::newRow("negative") << "-4" << true;
        QTest::newRow("blanks") << " 7 " << true;
        QTest::newRow("empty") << "" << false;
        QTest::newRow("letters") << "12a" << false;
        QTest::newRow("decimal") << "1.5" << false;
        // Digits alone are not enough: the number must also fit, and this one is far above the
        // 64-bit maximum of about 9.2e18.
        QTest::newRow("huge") << "99999999999999999999999" << false;
    }
    void isIntegerText()
    {
        QFETCH(QString, text);
        QFETCH(bool, integer);
        QCOMPARE(IsIntegerText(text), integer);
    }

    // What users type, in one form; the database's zz_ functions give the
    // same results, so stored rows and typed searches meet.
    void persianInput_data()
    {
        QTest::addColumn<QString>("typed");
        // Three results for one typed text: digits converts only digits, letters converts only
        // letter forms, and key does both and also drops blanks and the half-space.
        QTest::addColumn<QString>("digits");
        QTest::addColumn<QString>("letters");
        QTest::addColumn<QString>("key");
        QTest::newRow("persian digits") << QStringLiteral("۰۱۲۳۴۵۶۷۸۹") << QStringLiteral("0123456789")
                                        << QStringLiteral("۰۱۲۳۴۵۶۷۸۹") << QStringLiteral("0123456789");
        QTest::newRow("arabic-indic digits") << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("0123456789")
                                             << QStringLiteral("٠١٢٣٤٥٦٧٨٩") << QStringLiteral("0123456789");
        QTest::newRow("arabic yeh and kaf") << QStringLiteral("كريمي") << QStringLiteral("كريمي")
                                            << QStringLiteral("کریمی") << QStringLiteral("کریمی");
        QTest::newRow("half-space and blank")
            << QStringLiteral("مهر\u200cآیین رضا") << QStringLiteral("مهر\u200cآیین رضا")
            << QStringLiteral("مهر\u200cآیین رضا") << QStringLiteral("مهرآیینرضا");
        QTest::newRow("latin untouched") << QStringLiteral("Ab 12") << QStringLiteral("Ab 12")
                                         << QStringLiteral("Ab 12") << QStringLiteral("Ab12");
        // A null and an empty QString compare equal, and a NULL from SQL turns into an empty
        // string, so this row only requires that nothing comes out.
        QTest::newRow("empty") << QString() << QString() << QString() << QString();
    }
    void persianInput()
    {
        QFETCH(QString, typed);
        QFETCH(QString, digits);
        QFETCH(QString, letters);
        QFETCH(QString, key);
        QCOMPARE(PersianInput::digits(typed), digits);
        QCOMPARE(PersianInput::letters(typed), letters);
        QCOMPARE(PersianInput::searchKey(typed), key);
        // The SQL functions are held to the same expected values as the C++ ones, so changing one
        // side alone fails here.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT zz_digits(?)"), {typed}).toString(), digits);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT zz_letters(?)"), {typed}).toString(), letters);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT zz_search_key(?)"), {typed}).toString(), key);
    }

    void persianInputByColumn()
    {
        // The column name picks the conversion. A number column gets its digits converted, while
        // the Arabic yeh in it stays as typed.
        QCOMPARE(PersianInput::forColumn(QStringLiteral("national_id"), QVariant(QStringLiteral("۰۰۱۲ي"))),
                 QVariant(QStringLiteral("0012ي")));
        // A name column gets the opposite treatment: the yeh changes, the digit 2 stays Persian.
        // The upper-case name shows that case does not matter.
        QCOMPARE(PersianInput::forColumn(QStringLiteral("NAME_PERSON"), QVariant(QStringLiteral("علي ۲"))),
                 QVariant(QStringLiteral("علی ۲")));
        // Values that are not text, and nulls, come back as they are.
        QCOMPARE(PersianInput::forColumn(QStringLiteral("code_relation"), QVariant(3)), QVariant(3));
        QVERIFY(PersianInput::forColumn(QStringLiteral("fname"), QVariant()).isNull());
    }

    void nextCodeOnEmptyTableIsOne()
    {
        Db::exec(QStringLiteral("DELETE FROM t_numbered"));
        QCOMPARE(NextCode::highest(kTestKey), 0);
        // The callback has to insert the row under the code it is given; the same code is then
        // returned. With the table empty, highest is 0, so the code is 1.
        const qint64 code = NextCode::insertWithNextCode(kTestKey, [](qint64 c) {
            Db::exec(QStringLiteral("INSERT INTO t_numbered(code, who) VALUES (?, 'first')"), {c});
        });
        QCOMPARE(code, 1);
        QCOMPARE(NextCode::highest(kTestKey), 1);
    }

    // Two workstations take a code at the same moment: the second waits for the
    // first one's row and gets the next number instead of the same one.
    void twoConnectionsGetDifferentCodes()
    {
        Db::exec(QStringLiteral("DELETE FROM t_numbered"));
        Db::exec(QStringLiteral("INSERT INTO t_numbered VALUES (41, 'seed')"));
        QSemaphore firstHasCode;
        QSemaphore secondStarted;
        qint64 firstCode = 0;
        qint64 secondCode = 0;
        QString firstError;
        QString secondError;
        const QString database = test::TestDatabase::currentName();

        // Runs in both threads. A Qt connection may only be used in the thread that opened it, so
        // each call opens its own under its own name.
        auto worker = [&](const QString& name, qint64* code, QString* error, bool first) {
            try {
                QSqlDatabase db = Db::openNamed(name, test::TestDatabase::target(database));
                {
                    // The inner block ends the transaction before the connection it works on is
                    // let go.
                    Transaction tx(db);
                    // The second worker already has its transaction open, but asks for a code only
                    // after the first has taken one, which fixes who gets 42.
                    if (!first)
                        firstHasCode.acquire();
                    *code = NextCode::take(kTestKey, db);
                    if (first) {
                        firstHasCode.release();
                        // Give the other workstation time to ask for its code.
                        secondStarted.tryAcquire(1, 5000);
                        QThread::msleep(200);
                    }
                    // The first row is inserted only after the pause. A second worker that did not
                    // wait for the commit would still see 41 as the highest code and take 42 as
                    // well.
                    Db::exec(db, QStringLiteral("INSERT INTO t_numbered(code, who) VALUES (?, ?)"),
                             {*code, name});
                    tx.commit();
                }
                // Qt wants no QSqlDatabase copy left in use when a named connection is removed, so
                // the handle is emptied before closing by name.
                db = QSqlDatabase();
                Db::closeNamed(name);
            } catch (const DbError& e) {
                *error = e.text();
            }
        };
        QThread* a = QThread::create(worker, QStringLiteral("ws_a"), &firstCode, &firstError, true);
        QThread* b = QThread::create([&] {
            secondStarted.release();
            worker(QStringLiteral("ws_b"), &secondCode, &secondError, false);
        });
        a->start();
        b->start();
        QVERIFY(a->wait(20000));
        QVERIFY(b->wait(20000));
        delete a;
        delete b;
        // Database errors are checked before the codes, so a failure shows its own message and not
        // just a wrong number.
        QVERIFY2(firstError.isEmpty(), qPrintable(firstError));
        QVERIFY2(secondError.isEmpty(), qPrintable(secondError));
        QCOMPARE(firstCode, 42);
        QCOMPARE(secondCode, 43);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM t_numbered")).toInt(), 3);
    }

    void statusRowRule_data()
    {
        QTest::addColumn<QString>("procName");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("statusRow");
        QTest::addColumn<QString>("message");
        QTest::newRow("success") << "t_status"
                                 << "1" << 1 << true << QString();
        // A result of 0 or below shows one message built from the row. The text is compared
        // exactly, including the line feed that comes before the carriage return.
        QTest::newRow("failure") << "t_status"
                                 << "0" << 1 << true
                                 << QStringLiteral("s_result=0\n\rs_message=msg 7\n\rs_param='a','b'\n\r");
        QTest::newRow("negative failure")
            << "t_status"
            << "-3" << 1 << true << QStringLiteral("s_result=-3\n\rs_message=msg 7\n\rs_param='a','b'\n\r");
        QTest::newRow("two columns") << "t_two_columns"
                                     << "0" << 1 << false << QString();
        QTest::newRow("two rows") << "t_two_rows"
                                  << "0" << 2 << false << QString();
        QTest::newRow("other first name") << "t_renamed"
                                          << "0" << 1 << false << QString();
    }
    void statusRowRule()
    {
        QFETCH(QString, procName);
        QFETCH(QString, operation);
        QFETCH(int, rows);
        QFETCH(bool, statusRow);
        QFETCH(QString, message);
        StoredProcedure procedure;
        // The user is passed before the parameters here, while the SQL functions take the
        // parameters second. "msg 7" in the expected text proves that 7 arrives as p_user. The
        // return value is the number of rows.
        QCOMPARE(RunStoredProcedure(procedure, procName, operation, QStringLiteral("7"),
                                    QuotedParams({QStringLiteral("a"), QStringLiteral("b")})),
                 rows);
        QCOMPARE(procedure.hasStatusRow(), statusRow);
        if (message.isEmpty())
            QVERIFY(Prompt::shown().isEmpty());
        else
            QCOMPARE(Prompt::shown(), QStringList{message});
    }

    void dispatcherAnswersUnknownOperations()
    {
        // An operation the dispatcher does not know is still answered with a status row. Its
        // result is 0, so one message is shown.
        StoredProcedure procedure;
        QCOMPARE(
            RunStoredProcedure(procedure, kExecProc, QStringLiteral("999"), QStringLiteral("1"), QString()),
            1);
        QVERIFY(procedure.hasStatusRow());
        QCOMPARE(procedure.statusResult(), 0);
        QCOMPARE(Prompt::shown().size(), 1);
    }

    void procedureNameMustBeAName()
    {
        // The first argument has to be a plain name; text that carries its own argument list makes
        // run throw DbError.
        StoredProcedure procedure;
        QVERIFY_THROWS_EXCEPTION(
            DbError, procedure.run(QStringLiteral("t_status(1,2,3); --"), QString(), QString(), QString()));
    }

    void quotedParamsDoubleQuotes()
    {
        // Values are joined by commas without blanks, a quote inside a value is doubled, and a
        // null string becomes an empty pair of quotes.
        QCOMPARE(QuotedParams({QStringLiteral("1"), QStringLiteral("O'Neil"), QString()}),
                 QStringLiteral("'1','O''Neil',''"));
    }
};

// The class has Q_OBJECT in a .cpp file, so the generated .moc must be included here, after the
// class definition.
ZZ_REGISTER_TEST(TestSharedRoutines)
#include "TestSharedRoutines.moc"
