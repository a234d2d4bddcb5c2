/*
 * Runs the set-up script against a throwaway server, then starts this same test binary twice as
 * child processes that save persons at the same time. The parent passes each child its letter,
 * server, database and password through the environment, and reads results back from its output as
 * SAVED and FOUND lines. The children meet through mark files in a shared directory, so that each
 * searches only once the other has finished saving. The parent then checks that no person code was
 * given out twice.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ConnectDatabase.h>
#include <Database.h>
#include <PersonSearchSql.h>
#include <SessionState.h>
#include <TPerson_FDM.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSet>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <pwd.h>
#include <unistd.h>

using namespace zz;

// A shared server for a network of workstations: the set-up script prepares a
// server (role, database, access line, schema), then two program processes
// log in over TCP with the role's password and work on the same register.
class TestSharedServer : public QObject
{
    Q_OBJECT

    static constexpr int kPersonsEach = 15;
    // Shared by the script's arguments, the query on pg_roles and the login in workstation, so the
    // three cannot drift apart.
    static constexpr const char* kRole = "zz_lan_app";

    // Serves as both the saved name and the search text: a workstation finds the other's persons
    // by building this string with the other's letter.
    static QString workstationName(const QString& letter) { return QStringLiteral("ایستگاه ") + letter; }

    static QByteArray env(const char* name) { return qgetenv(name); }

private slots:
    void serverSetUpThenTwoWorkstations()
    {
        // qgetenv gives an empty array for an unset variable, so an ordinary run skips before
        // anything on the server is touched.
        if (env("ZZ_TEST_SCRATCH_SERVER") != "1")
            QSKIP("changes the server's settings: runs on the test script's throwaway server only");
        const QString source = QString::fromLocal8Bit(env("ZZ_SHARE_DIR"));
        const QString program =
            QCoreApplication::applicationDirPath() + QStringLiteral("/../src/app/zuzuduzar");
        QVERIFY2(QFile::exists(program), qPrintable(program));
        const DbTarget server = test::TestDatabase::target();
        // The process id keeps the name distinct between runs. A child has a different id, so it
        // receives the finished name instead of building it.
        const QString database = QStringLiteral("zz_lan_%1").arg(QCoreApplication::applicationPid());
        // Holds a quote, a backslash, a slash and spaces, characters that shell, SQL and
        // connection strings treat specially, so a quoting mistake on the way shows up as a failed
        // set-up or login.
        const QString password = QStringLiteral("It's a \\long/ pass");

        QProcess setUp;
        QProcessEnvironment setUpEnv = QProcessEnvironment::systemEnvironment();
        setUpEnv.insert(QStringLiteral("ZZ_APP_PASSWORD"), password);
        setUpEnv.insert(QStringLiteral("ZZ_PROGRAM"), program);
        setUp.setProcessEnvironment(setUpEnv);
        // Merging stderr into stdout lets the single readAll below see both, which the search for
        // the password depends on.
        setUp.setProcessChannelMode(QProcess::MergedChannels);
        setUp.start(QStringLiteral("bash"),
                    {source + QStringLiteral("/scripts/lan-server.sh"), QStringLiteral("--subnet"),
                     QStringLiteral("127.0.0.1/32"), QStringLiteral("--database"), database,
                     QStringLiteral("--role"), QString::fromLatin1(kRole), QStringLiteral("--host"),
                     server.host, QStringLiteral("--port"), QString::number(server.port),
                     QStringLiteral("--os-user"), QString::fromLocal8Bit(getpwuid(getuid())->pw_name)});
        QVERIFY(setUp.waitForFinished(180000));
        const QString setUpOutput = QString::fromUtf8(setUp.readAll());
        QVERIFY2(setUp.exitCode() == 0, qPrintable(setUpOutput));
        QVERIFY2(setUpOutput.contains(QStringLiteral("is up to date")), qPrintable(setUpOutput));
        // The failure text is fixed rather than the output, because in this case the output
        // contains the password.
        QVERIFY2(!setUpOutput.contains(password), "the password was shown");

        // The role has no rights beyond its database.
        const QString roleRights =
            Db::scalar(Db::openNamed(QStringLiteral("lan_admin"), test::TestDatabase::target()),
                       QStringLiteral("SELECT rolsuper OR rolcreaterole OR rolcreatedb OR "
                                      "rolreplication OR rolbypassrls FROM pg_roles "
                                      "WHERE rolname = ?"),
                       {QString::fromLatin1(kRole)})
                .toString();
        // The five flags are joined with OR, so one of them being set is enough to turn the answer
        // to true.
        QCOMPARE(roleRights, QStringLiteral("false"));

        // Must outlive both children: the directory is removed when this object goes out of scope,
        // and their mark files live in it.
        QTemporaryDir meeting;
        QVERIFY(meeting.isValid());
        QList<QProcess*> workstations;
        // Both children are started before either is waited for. Waiting inside this loop would
        // leave the first one looking for a mark that the second had not been started to write.
        for (const QString& letter : {QStringLiteral("A"), QStringLiteral("B")}) {
            auto* p = new QProcess(this);
            QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
            e.insert(QStringLiteral("ZZ_LAN_WORKSTATION"), letter);
            e.insert(QStringLiteral("ZZ_LAN_MEETING"), meeting.path());
            e.insert(QStringLiteral("ZZ_LAN_SERVER"), QStringLiteral("127.0.0.1:%1").arg(server.port));
            e.insert(QStringLiteral("ZZ_LAN_DATABASE"), database);
            e.insert(QStringLiteral("ZZ_LAN_PASSWORD"), password);
            p->setProcessEnvironment(e);
            p->setProcessChannelMode(QProcess::MergedChannels);
            p->start(
                QCoreApplication::applicationFilePath(),
                {QStringLiteral("-only"), QStringLiteral("TestSharedServer"), QStringLiteral("workstation")});
            workstations << p;
        }
        // A set drops duplicates, so one code issued to both workstations would leave 29 entries
        // instead of the 30 expected at the end.
        QSet<qint64> codes;
        for (QProcess* p : workstations) {
            QVERIFY(p->waitForFinished(180000));
            const QString output = QString::fromUtf8(p->readAll());
            QVERIFY2(p->exitCode() == 0, qPrintable(output));
            // The class admits digits and spaces only, so the match stops at the line's end:
            // "SAVED 12 13" yields the codes 12 and 13.
            const QRegularExpressionMatch saved =
                QRegularExpression(QStringLiteral("SAVED ([0-9 ]+)")).match(output);
            QVERIFY2(saved.hasMatch(), qPrintable(output));
            for (const QString& code : saved.captured(1).split(QLatin1Char(' '), Qt::SkipEmptyParts))
                codes.insert(code.toLongLong());
            QVERIFY2(output.contains(QStringLiteral("FOUND %1").arg(kPersonsEach)), qPrintable(output));
        }
        // Numbering stayed unique between the two workstations.
        QCOMPARE(codes.size(), 2 * kPersonsEach);
    }

    // One workstation, run as a process of its own by the test above.
    void workstation()
    {
        const QString letter = QString::fromUtf8(env("ZZ_LAN_WORKSTATION"));
        // In a normal run of the class the variable is unset and this function does nothing; only
        // the children get past here.
        if (letter.isEmpty())
            QSKIP("started by serverSetUpThenTwoWorkstations as a workstation process");
        const QString other = letter == QLatin1String("A") ? QStringLiteral("B") : QStringLiteral("A");
        const QDir meeting(QString::fromLocal8Bit(env("ZZ_LAN_MEETING")));

        // The child is a separate process and shares no session with its parent, so user and date
        // are set here before logging in.
        resetSession();
        session().UserCode = 1;
        session().TodayDate = QStringLiteral("1405/09/23");
        QVERIFY(ConnectDatabase(QString::fromUtf8(env("ZZ_LAN_SERVER")), false, QString::fromLatin1(kRole),
                                QString::fromUtf8(env("ZZ_LAN_DATABASE")),
                                QString::fromUtf8(env("ZZ_LAN_PASSWORD"))));

        QStringList saved;
        for (int i = 0; i < kPersonsEach; ++i) {
            TPerson_FDM dm;
            dm.NewPerson();
            dm.setValue(QStringLiteral("fname"), workstationName(letter));
            dm.setValue(QStringLiteral("lname"), QString::number(i));
            dm.setValue(QStringLiteral("name_person"),
                        workstationName(letter) + QStringLiteral(" ") + QString::number(i));
            // One leading digit per workstation plus the counter padded to nine places gives ten
            // digits: A with i = 3 becomes 1000000003, B becomes 2000000003, so the two never
            // produce the same number.
            dm.setValue(QStringLiteral("national_id"), QStringLiteral("%1%2")
                                                           .arg(letter == QLatin1String("A") ? 1 : 2)
                                                           .arg(i, 9, 10, QLatin1Char('0')));
            dm.setValue(QStringLiteral("code_createtype"), 1);
            dm.setValue(QStringLiteral("code_relation"), 0);
            QVERIFY(dm.SavePerson());
            saved << dm.text(QStringLiteral("code_person"));
        }
        QTextStream(stdout) << "SAVED " << saved.join(QLatin1Char(' ')) << '\n' << Qt::flush;

        // The file stays empty; its existence is the signal. It is created after the last save, so
        // whoever sees it can expect the full set of persons.
        QFile mark(meeting.filePath(letter));
        QVERIFY(mark.open(QIODevice::WriteOnly));
        mark.close();
        // Waits up to two minutes for the other's mark; if that process fails early, this one
        // fails here too rather than hanging.
        QVERIFY(QTest::qWaitFor([&] { return meeting.exists(other); }, 120000));

        // Searches for the other's name, not its own, so the count shows that rows saved by one
        // process are visible to the other.
        const PersonSearchSql::Statement search = PersonSearchSql::allFields(workstationName(other));
        QSqlQuery q = Db::exec(search.sql, search.params);
        int found = 0;
        while (q.next())
            ++found;
        QTextStream(stdout) << "FOUND " << found << '\n' << Qt::flush;
    }
};

ZZ_REGISTER_TEST(TestSharedServer)
#include "TestSharedServer.moc"
