#include "TestRegistry.h"

#include <ConnectDatabase.h>
#include <Database.h>
#include <DatabaseBackup.h>
#include <DatabaseRestore.h>
#include <EmbeddedServer.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// Backup and restore on the program's own local server ".", in a folder of
// the test: the program works as the application role (no superuser), and
// the cluster's superuser (the operating-system user) creates and renames the
// databases.
class TestLocalBackup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_parent;

    static QString title()
    {
        return Db::scalar(QStringLiteral("SELECT title FROM main_setting ORDER BY 1 LIMIT 1")).toString();
    }
    static void setTitle(const QString& text)
    {
        Db::exec(QStringLiteral("UPDATE main_setting SET title = ?"), {text});
    }

private slots:
    void initTestCase()
    {
        // The server account (when the tests run as root) must reach the folder.
        QFile::setPermissions(m_parent.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                   QFile::ReadOther | QFile::ExeOther | QFile::ReadGroup |
                                                   QFile::ExeGroup);
        qputenv("ZZ_EMBEDDED_PGDATA", (m_parent.path() + QStringLiteral("/pgsql")).toLocal8Bit());
        resetSession();
        session().AppFolder = m_parent.path() + QLatin1Char('/');
        Prompt::startScript();
    }
    void cleanupTestCase()
    {
        Db::closeShared();
        EmbeddedServer::stop();
        qunsetenv("ZZ_EMBEDDED_PGDATA");
    }

    void backupAndRestoreOnTheLocalServer()
    {
        QVERIFY(
            ConnectDatabase(QStringLiteral("."), true, QString(), QStringLiteral("Zuzuduzar"), QString()));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT current_user")).toString(),
                 EmbeddedServer::applicationRole());
        setTitle(QStringLiteral("محلی"));
        const QString file = m_parent.path() + QStringLiteral("/local.BAK");
        const DatabaseBackup::Result backup = DatabaseBackup::run(Db::adoc(), file);
        QVERIFY2(backup.ok, qPrintable(backup.error));
        setTitle(QStringLiteral("تغییر کرد"));

        const DatabaseRestore::Result restore = DatabaseRestore::run(QStringLiteral("."), file);
        QVERIFY2(restore.ok, qPrintable(restore.error));
        QCOMPARE(title(), QStringLiteral("محلی"));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database "
                                           "WHERE datname = current_database()"))
                     .toString(),
                 EmbeddedServer::applicationRole());
        QVERIFY(EmbeddedServer::databaseExists(restore.keptDatabase));
        // The restored database is the program's again: connecting finds it.
        QVERIFY(
            ConnectDatabase(QStringLiteral("."), true, QString(), QStringLiteral("Zuzuduzar"), QString()));
        QCOMPARE(title(), QStringLiteral("محلی"));
        QCOMPARE(Prompt::shown(), QStringList());
    }
};

ZZ_REGISTER_TEST(TestLocalBackup)
#include "TestLocalBackup.moc"
