/*
 * Starts a PostgreSQL primary and its standby through a shell script and checks which of the two
 * answers a report query. initTestCase() stores the servers' folder, target and port that the
 * tests use, and leaves the shared connection open on the primary. A test then stores a
 * ReportServer setting, calls OpenReportServer() and asks reportOnMarkers() where its query ran.
 * Marker rows stay in the table from one test to the next, so the expected counts depend on the
 * order of the tests.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <AppSettings.h>
#include <ConnectDatabase.h>
#include <Database.h>
#include <ReadOnlyQuery.h>
#include <SessionState.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// Reports read from a read-only standby of the database server when the
// workstation names one: a primary and its streaming standby on this machine.
class TestReportStandby : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    QString m_pair; // the two servers' folder (their sockets are in primary/ and standby/)
    DbTarget m_primary;
    int m_standbyPort = 0;

    // In bash -c the argument after the script becomes $0 and the next one $1, so the share folder
    // arrives as $1 and needs no quoting inside the script text. The && keeps the command from
    // running when the file cannot be sourced. In the output, standard error follows all of
    // standard output.
    static bool runPrivateServerScript(const QString& command, QString* output)
    {
        QProcess p;
        p.start(QStringLiteral("bash"),
                {QStringLiteral("-c"), QStringLiteral("source \"$1/scripts/pg-private.sh\" && ") + command,
                 QStringLiteral("bash"), qEnvironmentVariable("ZZ_SHARE_DIR")});
        const bool finished = p.waitForFinished(180000);
        *output = QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
        // The exit code means something only after a normal exit, so a timeout and a crash are
        // ruled out first.
        return finished && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // What a report statement sees: whether it ran on a standby, and the rows.
    static QPair<bool, int> reportOnMarkers()
    {
        // Both values come from one statement, so they surely describe the same server. The count
        // is a subquery, which gives one row even when no marker matches.
        QSqlQuery q = RunReadOnly(
            QStringLiteral(
                "SELECT pg_is_in_recovery(), (SELECT count(*) FROM report_marker WHERE name LIKE ?)"),
            {QStringLiteral("گزارش%")});
        q.next();
        return {q.value(0).toBool(), q.value(1).toInt()};
    }

private slots:
    void initTestCase()
    {
        // The standby's server account must reach its folder inside this one.
        QFile::setPermissions(m_dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                QFile::ReadGroup | QFile::ExeGroup | QFile::ReadOther |
                                                QFile::ExeOther);
        m_pair = m_dir.path() + QStringLiteral("/pair");
        QString output;
        QVERIFY2(runPrivateServerScript(QStringLiteral("pg_private_pair_start '%1'").arg(m_pair), &output),
                 qPrintable(output));
        // The script's last line holds the two ports, primary first: "6001 6002" gives 6001 for
        // the primary and 6002 for the standby. Without trimmed() a final newline would make the
        // last section empty.
        const QStringList ports = output.trimmed().section(QLatin1Char('\n'), -1).split(QLatin1Char(' '));
        QCOMPARE(ports.size(), 2);
        m_standbyPort = ports.at(1).toInt();

        DbTarget admin;
        // A host that starts with a slash is taken by the PostgreSQL client as the folder of the
        // server's socket; the port is still needed, as it is part of the socket's file name.
        admin.host = m_pair + QStringLiteral("/primary");
        admin.port = ports.at(0).toInt();
        admin.database = QStringLiteral("postgres");
        QSqlDatabase db = Db::openNamed(QStringLiteral("pair_admin"), admin);
        Db::exec(db, QStringLiteral("CREATE DATABASE zz_reports"));
        // Lets go of the connection before it is closed by name, since Qt expects no QSqlDatabase
        // handle to be in use when a connection is removed.
        db = QSqlDatabase();
        Db::closeNamed(QStringLiteral("pair_admin"));

        m_primary = admin;
        m_primary.database = QStringLiteral("zz_reports");
        // The calls of Db::exec() and Db::scalar() that name no connection use this shared one, so
        // it must be open before the table is created.
        Db::openShared(m_primary);
        Db::exec(QStringLiteral("CREATE TABLE report_marker (name text)"));
        Db::exec(QStringLiteral("INSERT INTO report_marker VALUES ('گزارش ۱')"));

        // The standby replays the new database and its first row a moment later.
        DbTarget standby = m_primary;
        standby.host = m_pair + QStringLiteral("/standby");
        standby.port = m_standbyPort;
        QVERIFY(QTest::qWaitFor(
            [&] {
                // Until the standby has caught up, the database or the table may not exist there
                // and the probe throws. That counts as "not yet", and the wait tries again for up
                // to 60 seconds. In the handler replica is already out of scope, so the name can
                // be closed directly.
                try {
                    QSqlDatabase replica = Db::openNamed(QStringLiteral("standby_probe"), standby);
                    const int rows =
                        Db::scalar(replica, QStringLiteral("SELECT count(*) FROM report_marker")).toInt();
                    replica = QSqlDatabase();
                    Db::closeNamed(QStringLiteral("standby_probe"));
                    return rows == 1;
                } catch (const DbError&) {
                    Db::closeNamed(QStringLiteral("standby_probe"));
                    return false;
                }
            },
            60000));
    }

    void init()
    {
        resetSession();
        session().AppFolder = m_dir.path() + QStringLiteral("/app/");
        QDir().mkpath(session().AppFolder + QStringLiteral("Config"));
    }

    void cleanup() { AppSettings::reset(AppSettings::ReportServer); }

    void cleanupTestCase()
    {
        // The client connection is closed before the servers are stopped. This also runs when
        // initTestCase() failed early; m_pair is then still empty if no start was attempted.
        Db::closeShared();
        if (!m_pair.isEmpty()) {
            QString output;
            runPrivateServerScript(QStringLiteral("pg_private_pair_stop '%1'").arg(m_pair), &output);
        }
    }

    void reportsReadFromTheStandby()
    {
        // The setting is the socket folder, a colon and the port, the same form as host:port.
        AppSettings::set(AppSettings::ReportServer,
                         QStringLiteral("%1/standby:%2").arg(m_pair).arg(m_standbyPort));
        QVERIFY(OpenReportServer(m_primary));

        // A row written on the main server reaches the standby's reports.
        Db::exec(QStringLiteral("INSERT INTO report_marker VALUES ('گزارش ۲')"));
        // One row comes from initTestCase() and one from the line above. Replication lags behind
        // the insert, so the count is polled and not compared at once.
        QVERIFY(QTest::qWaitFor([] { return reportOnMarkers().second == 2; }, 30000));
        QCOMPARE(reportOnMarkers().first, true);

        // A statement that writes is refused there as well.
        QVERIFY_THROWS_EXCEPTION(DbError, RunReadOnly(QStringLiteral("DELETE FROM report_marker")));
        // Everything else still works on the main server.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT pg_is_in_recovery()")).toBool(), false);
        // Closed here so that the next test does not begin with a report connection to the
        // standby.
        Db::closeNamed(QLatin1String(Db::kReportConnection));
    }

    void unreachableStandbyLeavesReportsOnTheMainServer_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::newRow("none") << QString();
        QTest::newRow("nobody listens") << QStringLiteral("127.0.0.1:1");
    }

    // In both cases OpenReportServer() returns false, yet the report query must still run, now on
    // the server that is not in recovery. The count is 1 when this test runs alone and 2 after the
    // test above, hence the lower bound.
    void unreachableStandbyLeavesReportsOnTheMainServer()
    {
        QFETCH(QString, setting);
        AppSettings::set(AppSettings::ReportServer, setting);
        QVERIFY(!OpenReportServer(m_primary));
        const QPair<bool, int> seen = reportOnMarkers();
        QCOMPARE(seen.first, false);
        QVERIFY(seen.second >= 1);
    }
};

ZZ_REGISTER_TEST(TestReportStandby)
#include "TestReportStandby.moc"
