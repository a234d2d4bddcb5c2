/*
 * Drives backup and restore through TMainForm::RunAction, and in places through DatabaseBackup and
 * DatabaseRestore directly, against a live PostgreSQL server. init() gives each run a fresh
 * database, a session that points at it and a scripted Prompt. A case queues its answers before it
 * starts the action, then reads the recorded messages, the files on disk and the databases on the
 * server. The title in main_setting is the marker that tells which state of the data a connection
 * sees. Clock, session, scripts and environment are shared by the whole process, so cleanup() and
 * the next init() put them back.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ActionTable.h>
#include <AppPaths.h>
#include <AppSettings.h>
#include <Clock.h>
#include <Database.h>
#include <DatabaseBackup.h>
#include <DatabaseRestore.h>
#include <FileDialogs.h>
#include <Migrations.h>
#include <PgTools.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TMainForm.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// Backup and restore with the real tools on the test server. A restore swaps
// databases, so those cases run only on the throwaway server of the test
// script (ZZ_TEST_SCRATCH_SERVER).
class TestBackup : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Reads over the shared connection, so the answer also tells which database that connection
    // leads to after a restore.
    static QString title()
    {
        return Db::scalar(QStringLiteral("SELECT title FROM main_setting ORDER BY 1 LIMIT 1")).toString();
    }
    // Without a WHERE every row gets the same text, so title() returns it whichever row sorts
    // first.
    static void setTitle(const QString& text)
    {
        Db::exec(QStringLiteral("UPDATE main_setting SET title = ?"), {text});
    }

    // The prefix goes into a LIKE pattern, where an underscore matches any one character. Similar
    // names may therefore be counted too, but a result of 0 is conclusive for the prefixes used
    // here.
    static int databasesNamedLike(const QString& prefix)
    {
        // pg_database is one catalog for the whole server, so the count does not depend on the
        // database this connection opens. A connection of its own also works while the shared one
        // is being moved.
        QSqlDatabase admin = Db::openNamed(QStringLiteral("zz_backup_probe"), test::TestDatabase::target());
        const int n =
            Db::scalar(admin, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname LIKE ?"),
                       {prefix + QLatin1Char('%')})
                .toInt();
        // Qt wants no QSqlDatabase copy alive when a named connection is removed, so the handle is
        // emptied before the close.
        admin = QSqlDatabase();
        Db::closeNamed(QStringLiteral("zz_backup_probe"));
        return n;
    }

    // A backup made by the real command, answered Yes and given path.
    QString backupThroughTheMainWindow(TMainForm& form, const QString& chosen)
    {
        // Older messages are dropped so that what the caller reads afterwards belongs to this run.
        // Both queues must be filled before RunAction, which goes through the question and the
        // save dialog before it returns.
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        FileDialogs::queueAnswers({chosen});
        form.RunAction(ActionTable::kBackupDatabase);
        return Prompt::lastShown();
    }

private slots:
    // When this check fails Qt Test runs none of the cases, which would otherwise build their
    // paths on an empty folder name.
    void initTestCase() { QVERIFY(m_dir.isValid()); }

    // Qt Test calls this before each case and again before each data row, so rows of one case do
    // not see each other's database. Files in m_dir do stay, which is why the cases use different
    // file names.
    void init()
    {
        resetSession();
        Clock::reset();
        test::TestDatabase::createFresh();
        SessionState& s = session();
        s.AppFolder = m_dir.path() + QLatin1Char('/');
        QDir(m_dir.path()).mkpath(QStringLiteral("Config"));
        // These must match the database just created: the expected file proposal and the names of
        // kept and temporary databases are built from DatabaseName.
        s.ServerName = test::TestDatabase::socketServerName();
        s.DatabaseName = test::TestDatabase::currentName();
        s.UserName = QStringLiteral("a");
        s.UserCode = 1;
        // Administrator is the default here. The one case that needs an ordinary user switches it
        // off, and the next resetSession() undoes that.
        s.IsAdmin = true;
        Prompt::startScript();
    }

    // Runs after failed and skipped cases as well, so a check that leaves a case early cannot pass
    // a fixed clock, queued answers or the folder of fake tools on to the next one.
    void cleanup()
    {
        Prompt::stopScript();
        FileDialogs::stopScript();
        Clock::reset();
        qunsetenv("ZZ_PG_BIN_DIR");
    }

    // The first row has one digit in month, day, hour and minute at once: 7 March 2024, 09:05
    // gives 2024_3_7_9_5. Midnight must give 0_0, not empty parts.
    void proposedNameHasNoLeadingZeros_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("name");
        QTest::newRow("09:05") << QDateTime(QDate(2024, 3, 7), QTime(9, 5))
                               << QStringLiteral("Zuzuduzar_2024_3_7_9_5");
        QTest::newRow("15:01") << QDateTime(QDate(2021, 9, 28), QTime(15, 1))
                               << QStringLiteral("Zuzuduzar_2021_9_28_15_1");
        QTest::newRow("midnight") << QDateTime(QDate(2025, 12, 31), QTime(0, 0))
                                  << QStringLiteral("Zuzuduzar_2025_12_31_0_0");
    }
    void proposedNameHasNoLeadingZeros()
    {
        QFETCH(QDateTime, now);
        QFETCH(QString, name);
        QCOMPARE(DatabaseBackup::proposedName(QStringLiteral("Zuzuduzar"), now), name);
    }

    // The save dialog opens in the backup folder on the proposed name; the
    // file written is the chosen name with ".BAK", and the message names it.
    void backupWritesACheckedFile()
    {
        // With the clock fixed the proposed name is predictable: the database name followed by
        // _2024_3_7_9_5.
        Clock::setFixed(QDateTime(QDate(2024, 3, 7), QTime(9, 5)));
        // The test itself does not create this folder, so the backup can succeed only if the
        // program's side does.
        const QString folder = m_dir.path() + QStringLiteral("/backups");
        AppSettings::set(AppSettings::BackupFolder, folder);
        TMainForm form;
        const QString chosen = folder + QStringLiteral("/first");
        const QString shown = backupThroughTheMainWindow(form, chosen);
        // Reset before the first check, because a failing QCOMPARE leaves the function at once and
        // the setting could then reach later cases.
        AppSettings::reset(AppSettings::BackupFolder);
        QCOMPARE(Prompt::shown().first(), QStringLiteral("  Backup DataBase  ? "));
        QCOMPARE(FileDialogs::askedProposals(),
                 QStringList{folder + QStringLiteral("/") + session().DatabaseName +
                             QStringLiteral("_2024_3_7_9_5")});
        QCOMPARE(shown, QStringLiteral(" Backup was successful .  Please Check Backup File   ") + chosen +
                            QStringLiteral(".BAK"));
        QVERIFY(QFileInfo(chosen + QStringLiteral(".BAK")).size() > 0);
        QVERIFY(!QFile::exists(chosen + QStringLiteral(".BAK.part")));
        QString error;
        // The archive is listed with the pg_restore that fits the server's major version, which
        // shows that the file is readable and not merely present.
        const QString pgRestore =
            PgTools::toolPath(QStringLiteral("pg_restore"), PgTools::serverMajor(Db::adoc()), &error);
        const QStringList entries = PgTools::contents(pgRestore, chosen + QStringLiteral(".BAK"), &error);
        // The blank after "person" keeps out tables whose names go on, such as person_relation, so
        // exactly one entry may match.
        QVERIFY2(entries.filter(QStringLiteral("TABLE DATA public person ")).size() == 1, qPrintable(error));
    }

    // Each way a backup fails says so, leaves no file behind and never
    // reports success.
    void failedBackupIsReported_data()
    {
        // The test tells only "folder" and "server" apart by name and treats other values as a
        // fake tool. A new kind of failure needs its own branch there, or it runs with the garbage
        // script.
        QTest::addColumn<QString>("how");
        QTest::newRow("folder is a file") << QStringLiteral("folder");
        QTest::newRow("server not reachable") << QStringLiteral("server");
        QTest::newRow("tool exits 0 without a file") << QStringLiteral("silent tool");
        QTest::newRow("tool exits 0 with garbage") << QStringLiteral("garbage tool");
    }
    void failedBackupIsReported()
    {
        QFETCH(QString, how);
        // A plain file where a folder is expected makes every path below it impossible to create,
        // whatever rights the user running the tests has.
        const QString blocker = m_dir.path() + QStringLiteral("/not-a-folder");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QString path = m_dir.path() + QStringLiteral("/failed.BAK");
        // The target is a local copy: the changes below do not touch the shared connection, and
        // the major version is still read from the real server.
        DbTarget target = Db::targetOf(Db::adoc());
        const int major = PgTools::serverMajor(Db::adoc());
        if (how == QLatin1String("folder")) {
            path = blocker + QStringLiteral("/x.BAK");
        } else if (how == QLatin1String("server")) {
            // A server that is not running: nothing listens on port 1.
            target.port = 1;
            // A numeric loopback address makes the tool use TCP instead of a socket folder, and it
            // is refused without a name lookup or a network.
            target.host = QStringLiteral("127.0.0.1");
        } else {
            // A pg_dump that claims success; the real pg_restore reads the result.
            const QString bin = m_dir.path() + QStringLiteral("/fakebin");
            // Both fake-tool rows use this folder, and QFile::link fails when the link name
            // already exists, so the remains of the previous row go first.
            QDir(bin).removeRecursively();
            QVERIFY(QDir().mkpath(bin));
            QFile fake(bin + QStringLiteral("/pg_dump"));
            QVERIFY(fake.open(QIODevice::WriteOnly));
            // The silent script writes nothing. The other one walks its arguments and takes the
            // one after -f as the output file, so it relies on -f and the path being passed
            // separately. Its text begins with PGDMP, the opening letters of a real archive, so a
            // look at the first bytes alone would accept it.
            fake.write(how == QLatin1String("silent tool") ? "#!/bin/sh\nexit 0\n"
                                                           : "#!/bin/sh\nfor a; do out=\"$a\"; [ \"$prev\" = "
                                                             "-f ] && file=\"$a\"; prev=\"$a\"; done\n"
                                                             "echo PGDMP-not-really > \"$file\"\nexit 0\n");
            fake.close();
            // The file is closed first because Linux refuses to run a file still open for writing,
            // and it needs the execute bit, which a new QFile does not get.
            fake.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QVERIFY(QFile::link(QStringLiteral("/usr/lib/postgresql/%1/bin/pg_restore").arg(major),
                                bin + QStringLiteral("/pg_restore")));
            qputenv("ZZ_PG_BIN_DIR", bin.toUtf8());
        }
        // dump() is called below the window because only there can the target and the tools differ
        // from the session's.
        const DatabaseBackup::Result result = DatabaseBackup::dump(target, major, 5, path);
        QVERIFY(!result.ok);
        QVERIFY(!result.error.isEmpty());
        QVERIFY(!QFile::exists(path));
        QVERIFY(!QFile::exists(path + QStringLiteral(".part")));
    }

    // Through the window: a failing backup shows the tool's reason, no success.
    void failedBackupShowsWhy()
    {
        const QString blocker = m_dir.path() + QStringLiteral("/blocker");
        QFile file(blocker);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        TMainForm form;
        const QString shown = backupThroughTheMainWindow(form, blocker + QStringLiteral("/x"));
        // The message begins with the Persian for "the backup was not made". Only the start is
        // compared because the tool's own reason follows it.
        QVERIFY2(shown.startsWith(QStringLiteral("پشتیبان‌گیری انجام نشد")),
                 qPrintable(shown));
        for (const QString& text : Prompt::shown())
            QVERIFY(!text.contains(QStringLiteral("successful")));
    }

    // The queued path would let a restore go on if the permission check were absent. No asked
    // caption shows that the refusal comes before the file dialog, so this case touches no
    // database and needs no throwaway server.
    void restoreIsForAdministratorsOnly()
    {
        session().IsAdmin = false;
        TMainForm form;
        FileDialogs::queueAnswers({m_dir.path() + QStringLiteral("/any.BAK")});
        form.RunAction(ActionTable::kRestoreDatabase);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" No Permission  ")});
        QVERIFY(FileDialogs::askedCaptions().isEmpty());
    }

    // backup, change a row, restore: the row is back, the replaced database
    // is kept under a dated name, and the program ends.
    void restoreBringsTheBackupBack()
    {
        // An unset or non-numeric variable reads as 0, so the case runs only when the value is
        // exactly 1.
        if (qEnvironmentVariableIntValue("ZZ_TEST_SCRATCH_SERVER") != 1)
            QSKIP("a restore swaps databases: only on the throwaway server of the tests");
        // The two titles mean "before the backup" and "after the backup". The first must come back
        // in the restored database and the second must survive in the kept one.
        setTitle(QStringLiteral("پیش از پشتیبان"));
        TMainForm form;
        int ended = 0;
        // The hook stands in for ending the program and counts the calls, so the test process
        // lives on to make its checks.
        form.setEndProgramHook([&] { ++ended; });
        const QString chosen = m_dir.path() + QStringLiteral("/round");
        QVERIFY(backupThroughTheMainWindow(form, chosen).contains(QStringLiteral("successful")));
        setTitle(QStringLiteral("پس از پشتیبان"));

        const QString database = session().DatabaseName;
        // PostgreSQL will not rename a database while other sessions are connected to it, so an
        // open second connection makes the restore prove that it ends them.
        QSqlDatabase other = test::TestDatabase::openSecond(QStringLiteral("zz_other_workstation"));
        QVERIFY(other.isOpen());

        Clock::setFixed(QDateTime(QDate(2024, 5, 1), QTime(8, 30, 15)));
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        FileDialogs::queueAnswers({chosen + QStringLiteral(".BAK")});
        form.RunAction(ActionTable::kRestoreDatabase);
        const QStringList shown = Prompt::shown();
        QCOMPARE(shown.size(), 3);
        // The question has to name both the database to be replaced and the chosen file.
        QVERIFY(shown.at(0).contains(database));
        QVERIFY(shown.at(0).contains(QStringLiteral("round.BAK")));
        QCOMPARE(shown.at(1), QStringLiteral(" RESTORE DATABASE Done  "));
        QCOMPARE(shown.at(2), QStringLiteral(" Pleas Run Program Again "));
        QCOMPARE(ended, 1);
        // The program's connection leads to the restored database.
        QCOMPARE(title(), QStringLiteral("پیش از پشتیبان"));
        // The other workstation's session was ended.
        QSqlQuery probe(other);
        // A connection ended by the server is noticed only when it is used, so a statement is
        // tried instead of asking isOpen().
        QVERIFY(!probe.exec(QStringLiteral("SELECT 1")));
        other = QSqlDatabase();
        Db::closeNamed(QStringLiteral("zz_other_workstation"));

        // The check above used the connection the restore left behind. Opening by name shows that
        // the original name now leads to the restored data.
        Db::openShared(test::TestDatabase::target(database));
        QCOMPARE(title(), QStringLiteral("پیش از پشتیبان"));
        // The restored database comes with planner statistics.
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM pg_stats WHERE schemaname = 'public' "
                                          "AND tablename = 'main_setting'"))
                    .toInt() > 0);
        // The clock still stands at the time of the restore, so keptName() gives the name used
        // then: 1 May 2024, 08:30:15 becomes _old_20240501_083015.
        const QString kept = DatabaseRestore::keptName(database, Clock::now());
        QCOMPARE(kept, database + QStringLiteral("_old_20240501_083015"));
        QSqlDatabase old = Db::openNamed(QStringLiteral("zz_kept"), test::TestDatabase::target(kept));
        QCOMPARE(Db::scalar(old, QStringLiteral("SELECT title FROM main_setting LIMIT 1")).toString(),
                 QStringLiteral("پس از پشتیبان"));
        old = QSqlDatabase();
        Db::closeNamed(QStringLiteral("zz_kept"));
        // The working copy must have been renamed into place, so nothing with its prefix may
        // remain.
        QCOMPARE(databasesNamedLike(database + QStringLiteral("_restore_")), 0);
    }

    // A file that is no backup, or a backup cut short, leaves the database
    // as it was, working, and no copy behind.
    void badFileLeavesTheDatabaseAlone_data()
    {
        // The kind selects how the file is made and is also part of its name, so the two rows do
        // not share a file.
        QTest::addColumn<QString>("kind");
        QTest::newRow("not a backup") << QStringLiteral("garbage");
        QTest::newRow("cut short") << QStringLiteral("truncated");
    }
    void badFileLeavesTheDatabaseAlone()
    {
        if (qEnvironmentVariableIntValue("ZZ_TEST_SCRATCH_SERVER") != 1)
            QSKIP("a restore swaps databases: only on the throwaway server of the tests");
        QFETCH(QString, kind);
        const QString database = session().DatabaseName;
        setTitle(QStringLiteral("بماند"));
        const QString file = m_dir.path() + QStringLiteral("/bad_") + kind + QStringLiteral(".BAK");
        if (kind == QLatin1String("garbage")) {
            QFile bad(file);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            // 5000 equal bytes have no archive header, so this file is wrong from its first byte,
            // unlike the shortened one below.
            bad.write(QByteArray(5000, 'x'));
        } else {
            const QString whole = m_dir.path() + QStringLiteral("/whole.BAK");
            QVERIFY(DatabaseBackup::run(Db::adoc(), whole).ok);
            QFile source(whole);
            QVERIFY(source.open(QIODevice::ReadOnly));
            const QByteArray bytes = source.readAll();
            QFile bad(file);
            QVERIFY(bad.open(QIODevice::WriteOnly));
            // Keeps the first 60 percent: of 1000 bytes, 600 remain. The beginning is genuine, so
            // the damage lies further in. The QFile closes and flushes at the end of this block,
            // before the restore opens the file.
            bad.write(bytes.left(bytes.size() * 6 / 10));
        }
        TMainForm form;
        int ended = 0;
        form.setEndProgramHook([&] { ++ended; });
        Prompt::clearShown();
        // Yes and the path are both queued, so nothing but the file itself can stop the restore.
        Prompt::queueAnswers({true});
        FileDialogs::queueAnswers({file});
        form.RunAction(ActionTable::kRestoreDatabase);
        QCOMPARE(ended, 0);
        QVERIFY(!Prompt::shown().isEmpty());
        QVERIFY(!Prompt::shown().contains(QStringLiteral(" RESTORE DATABASE Done  ")));
        QVERIFY(Db::isOpen());
        QCOMPARE(title(), QStringLiteral("بماند"));
        // Neither a half-filled copy nor a renamed original may be left, since either would mean
        // that the swap had begun or was not tidied up.
        QCOMPARE(databasesNamedLike(database + QStringLiteral("_restore_")), 0);
        QCOMPARE(databasesNamedLike(database + QStringLiteral("_old_")), 0);
    }

    // The program's role is no superuser: it owns its database and may create
    // databases, and logs in with a password over TCP (handed to the tools in
    // the environment). Backup and restore work with that alone.
    void restoreAsTheApplicationRole()
    {
        if (qEnvironmentVariableIntValue("ZZ_TEST_SCRATCH_SERVER") != 1)
            QSKIP("creates a role and swaps databases: only on the throwaway server of the tests");
        // Roles belong to the whole server and outlive a single database, so the process id keeps
        // runs apart. The name has only lower-case letters, digits and underscores and can stand
        // unquoted in the statements, which take no bound parameters.
        const QString role = QStringLiteral("zz_app_%1").arg(QCoreApplication::applicationPid());
        const QString database = role + QStringLiteral("_db");
        {
            QSqlDatabase admin = Db::openNamed(QStringLiteral("zz_role_admin"), test::TestDatabase::target());
            Db::execScript(
                admin,
                QStringLiteral("CREATE ROLE %1 LOGIN CREATEDB NOSUPERUSER PASSWORD 'app-secret'").arg(role));
            // template0 is the template that allows a different encoding and locale. The statement
            // is sent apart from CREATE ROLE because PostgreSQL refuses CREATE DATABASE inside a
            // transaction block, which several statements sent together would form.
            Db::execScript(admin,
                           QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8' "
                                          "LOCALE 'C.UTF-8'")
                               .arg(database, role));
        }
        // The block above ends the life of the admin handle before its connection is closed.
        Db::closeNamed(QStringLiteral("zz_role_admin"));
        DbTarget app = test::TestDatabase::target(database);
        app.host = QStringLiteral("127.0.0.1");
        app.user = role;
        app.password = QStringLiteral("app-secret");
        // From here the shared connection is logged in as the new role, so the migrations create
        // their tables under its ownership and the backup has no more rights than it.
        Db::openShared(app);
        Migrations(AppPaths::migrationsFolder()).apply(Db::adoc());
        setTitle(QStringLiteral("نسخه پشتیبان"));
        const QString file = m_dir.path() + QStringLiteral("/role.BAK");
        const DatabaseBackup::Result backup = DatabaseBackup::run(Db::adoc(), file);
        QVERIFY2(backup.ok, qPrintable(backup.error));
        setTitle(QStringLiteral("بعد از آن"));

        const QString server = QStringLiteral("127.0.0.1:%1").arg(app.port);
        // The database to replace is not an argument. The title read afterwards over the shared
        // connection shows that the right one was replaced.
        const DatabaseRestore::Result restore = DatabaseRestore::run(server, file);
        QVERIFY2(restore.ok, qPrintable(restore.error));
        QCOMPARE(title(), QStringLiteral("نسخه پشتیبان"));
        // The copy belongs to the role, and its search index works.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database "
                                           "WHERE datname = current_database()"))
                     .toString(),
                 role);
        // Extensions are installed per database, so the restored copy needs its own pg_trgm for
        // the trigram indexes to exist.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM pg_extension WHERE extname = 'pg_trgm'")).toInt(),
            1);
        // The connection belongs to the temporary role and database, so it is closed instead of
        // being left to the next case.
        Db::closeShared();
    }

    // No answer Yes, no restore.
    void restoreAsksFirst()
    {
        // The guard is needed although no swap is expected: if the answer were ignored, the
        // databases would be exchanged.
        if (qEnvironmentVariableIntValue("ZZ_TEST_SCRATCH_SERVER") != 1)
            QSKIP("a restore swaps databases: only on the throwaway server of the tests");
        const QString file = m_dir.path() + QStringLiteral("/asked.BAK");
        QVERIFY(DatabaseBackup::run(Db::adoc(), file).ok);
        setTitle(QStringLiteral("تغییر"));
        TMainForm form;
        Prompt::queueAnswers({false});
        FileDialogs::queueAnswers({file});
        form.RunAction(ActionTable::kRestoreDatabase);
        // The backup was made below the window and adds no message, so the single one is the
        // question. No notice of success or failure may follow a No.
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(title(), QStringLiteral("تغییر"));
        QCOMPARE(databasesNamedLike(session().DatabaseName + QStringLiteral("_restore_")), 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
ZZ_REGISTER_TEST(TestBackup)
#include "TestBackup.moc"
