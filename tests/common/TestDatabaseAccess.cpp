#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <Prompt.h>

#include <QTest>

using namespace zz;

class TestDatabaseAccess : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { test::TestDatabase::createFresh(); }

    void numericComesBackExact()
    {
        const QVariant v =
            Db::scalar(QStringLiteral("SELECT ?::numeric(19,4) + 0.1"), {QStringLiteral("0.2")});
        QCOMPARE(v.toString(), QStringLiteral("0.3000"));
    }

    void boundTextIsNeverSql()
    {
        const QString hostile = QStringLiteral("x'); DROP TABLE schema_version; --");
        QCOMPARE(Db::scalar(QStringLiteral("SELECT ?::text"), {hostile}).toString(), hostile);
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM schema_version")).toInt() > 0);
    }

    void boolBindsAsFlag()
    {
        Db::exec(QStringLiteral("CREATE TEMP TABLE t_flag(f flag)"));
        Db::exec(QStringLiteral("INSERT INTO t_flag VALUES (?), (?)"), {true, false});
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT string_agg(f::text, ',' ORDER BY f) FROM t_flag")).toString(),
            QStringLiteral("0,1"));
    }

    void errorCarriesServerTextAndState()
    {
        try {
            Db::exec(QStringLiteral("SELECT * FROM no_such_table"));
            QFAIL("no error raised");
        } catch (const DbError& e) {
            QCOMPARE(e.sqlState(), QStringLiteral("42P01"));
            QVERIFY(e.text().contains(QStringLiteral("no_such_table")));
        }
    }

    void transactionRollsBackUnlessCommitted()
    {
        Db::exec(QStringLiteral("CREATE TEMP TABLE t_tx(x int)"));
        {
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

    // No message box while a transaction is open: the text goes to the
    // refusal handler (in tests it fails the test), a question counts as No.
    // Once the transaction has ended, messages show again.
    void promptRefusedWhileATransactionIsOpen()
    {
        QStringList refused;
        const Prompt::RefusalHandler failing = Prompt::refusalHandler();
        Prompt::setRefusalHandler([&refused](const QString& text) { refused << text; });
        Prompt::startScript();
        Prompt::queueAnswers({true});
        {
            Transaction tx;
            QCOMPARE(Db::openTransactions(), 1);
            Prompt::info(QStringLiteral("inside"));
            QVERIFY(!Prompt::ask(QStringLiteral("question inside")));
            tx.commit();
        }
        QCOMPARE(Db::openTransactions(), 0);
        {
            Transaction rolledBack;
            Prompt::error(QStringLiteral("inside again"));
        }
        QCOMPARE(Db::openTransactions(), 0);
        Prompt::info(QStringLiteral("after"));
        QVERIFY(Prompt::ask(QStringLiteral("question after"))); // the queued Yes was not used inside
        QCOMPARE(refused, (QStringList{QStringLiteral("inside"), QStringLiteral("question inside"),
                                       QStringLiteral("inside again")}));
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral("after"), QStringLiteral("question after")}));
        Prompt::setRefusalHandler(failing);
    }
};

ZZ_REGISTER_TEST(TestDatabaseAccess)
#include "TestDatabaseAccess.moc"
