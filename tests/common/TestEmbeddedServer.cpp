#include "TestRegistry.h"

#include <EmbeddedServer.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// The program's own local server: created on first use, started when it is
// not running, reached over its socket by the operating-system user.
class TestEmbeddedServer : public QObject
{
    Q_OBJECT
    QTemporaryDir m_parent;

private slots:
    void initTestCase()
    {
        // The server account (when the tests run as root) must reach the folder.
        QFile::setPermissions(m_parent.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                   QFile::ExeGroup);
        qputenv("ZZ_EMBEDDED_PGDATA", (m_parent.path() + QStringLiteral("/pgsql")).toLocal8Bit());
    }
    void cleanupTestCase()
    {
        EmbeddedServer::stop();
        qunsetenv("ZZ_EMBEDDED_PGDATA");
    }

    void createdStartedAndReachedOnFirstUse()
    {
        const DbTarget target = EmbeddedServer::ensureRunning(QStringLiteral("Zuzuduzar"));
        QVERIFY(QFile::exists(m_parent.path() + QStringLiteral("/pgsql/PG_VERSION")));
        QCOMPARE(target.host, m_parent.path() + QStringLiteral("/pgsql"));
        QVERIFY(target.password.isEmpty());
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded"), target);
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT current_database()")).toString(),
                     QStringLiteral("Zuzuduzar"));
            // Persian text needs a UTF-8 database; nothing listens on the network.
            QCOMPARE(Db::scalar(db, QStringLiteral("SHOW server_encoding")).toString(), QStringLiteral("UTF8"));
            QCOMPARE(Db::scalar(db, QStringLiteral("SHOW listen_addresses")).toString(), QString());
        }
        Db::closeNamed(QStringLiteral("embedded"));
    }

    void stoppedServerIsStartedAgain()
    {
        EmbeddedServer::stop();
        const DbTarget target = EmbeddedServer::ensureRunning(QStringLiteral("Second_db"));
        {
            QSqlDatabase db = Db::openNamed(QStringLiteral("embedded"), target);
            QCOMPARE(Db::scalar(db, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname IN "
                                                   "('Zuzuduzar', 'Second_db')"))
                         .toInt(),
                     2);
        }
        Db::closeNamed(QStringLiteral("embedded"));
    }

    void unsafeDatabaseNamesAreRefused()
    {
        QVERIFY_THROWS_EXCEPTION(DbError, EmbeddedServer::ensureRunning(QStringLiteral("x\"; DROP DATABASE y; --")));
    }
};

ZZ_REGISTER_TEST(TestEmbeddedServer)
#include "TestEmbeddedServer.moc"
