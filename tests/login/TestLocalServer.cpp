#include "TestRegistry.h"

#include <ConnectDatabase.h>
#include <Database.h>
#include <EmbeddedServer.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// Connecting to the program's own local server ".": daily work as the
// application role, and a database name that does not exist there.
class TestLocalServer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_parent;

    static bool connectLocal(const QString& database)
    {
        return ConnectDatabase(QStringLiteral("."), true, QString(), database, QString());
    }

private slots:
    void initTestCase()
    {
        // The server account (when the tests run as root) must reach the folder.
        QFile::setPermissions(m_parent.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                   QFile::ExeGroup);
        qputenv("ZZ_EMBEDDED_PGDATA", (m_parent.path() + QStringLiteral("/pgsql")).toLocal8Bit());
    }
    void init()
    {
        resetSession();
        session().AppFolder = m_parent.path() + QLatin1Char('/');
        Prompt::startScript();
        Prompt::clearShown();
    }
    void cleanupTestCase()
    {
        Db::closeShared();
        EmbeddedServer::stop();
        qunsetenv("ZZ_EMBEDDED_PGDATA");
    }

    // A new machine gets its database, migrated, without a question, and the
    // program works on it as the application role.
    void newMachineGetsItsDatabaseWithoutAQuestion()
    {
        QVERIFY(connectLocal(QStringLiteral("Zuzuduzar")));
        QCOMPARE(Prompt::shown(), QStringList());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT current_user")).toString(),
                 EmbeddedServer::applicationRole());
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool(),
            false);
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM users")).toInt() > 0);
        // Connecting again asks nothing and finds the same data.
        QVERIFY(connectLocal(QStringLiteral("Zuzuduzar")));
        QCOMPARE(Prompt::shown(), QStringList());
    }

    // Next to an existing database, a name that is not there is most likely
    // mistyped: the program asks before it makes a new empty database.
    void mistypedNameAsksFirst()
    {
        QVERIFY(connectLocal(QStringLiteral("Zuzuduzar")));
        Prompt::queueAnswers({false});
        QVERIFY(!connectLocal(QStringLiteral("Zuzudozar")));
        QCOMPARE(Prompt::shown(), QStringList{NewLocalDatabaseQuestion(QStringLiteral("Zuzudozar"))});
        QCOMPARE(Prompt::lastShown(), QStringLiteral("پایگاه داده Zuzudozar روی این کامپیوتر وجود ندارد: "
                                                     "یک پایگاه داده خالی تازه ساخته شود؟"));
        QVERIFY(!EmbeddedServer::databaseExists(QStringLiteral("Zuzudozar")));
        QVERIFY(!Db::isOpen());

        Prompt::clearShown();
        Prompt::queueAnswers({true});
        QVERIFY(connectLocal(QStringLiteral("Second")));
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT current_database()")).toString(),
                 QStringLiteral("Second"));
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM users")).toInt() > 0);
    }
};

ZZ_REGISTER_TEST(TestLocalServer)
#include "TestLocalServer.moc"
