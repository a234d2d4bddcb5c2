// Backup, restore, the person exchange file and the main window's repairs on
// a large register:
//   - the program's backup and restore beside the bare pg_dump -Fc / pg_restore
//     of the same database (goal: each within 1.5 times the bare tool);
//   - export and import of --exchange-rows persons with the exchange file
//     (goal: at most 10 s each), with the peak memory of each;
//   - the dependant re-assignment and the registration-date fill over the
//     whole register (goal: at most 60 s each).
//
//   source scripts/pg-private.sh; pg_private_start
//   build/bench/bench_backup --persons 1000000 --claim-rows 5000000
//   pg_private_stop
//
// Creates a scratch database of demo data (or reuses --database; the restore
// replaces it by its own copy, as it does in the program, and the copy kept
// under a dated name is dropped again).

#include <BenchDatabase.h>
#include <BenchProgram.h>
#include <Database.h>
#include <DatabaseBackup.h>
#include <DatabaseRestore.h>
#include <MaintenanceRepairs.h>
#include <PersonExchangeFile.h>
#include <PgTools.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

using namespace zz;

namespace {

// The stream is made on the first call and shared by every later one, so all text goes through one
// buffer in order. Text reaches the terminal only on a flush, hence the Qt::flush after each block
// of results: without it a long step would hide the lines before it.
QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Finds the line that starts with field and returns the first word after it as a number. The field
// must carry its colon: "VmRSS:" on "VmRSS:   20480 kB" leaves "   20480 kB", which is trimmed and
// split to 20480. The result is -1 when the file cannot be opened or has no such line.
long memoryKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').first().toLong();
    return -1;
}

// Writing 5 to clear_refs makes Linux set the peak VmHWM back to the present resident size, so the
// next peak belongs to the next step alone. The file closes on return, which puts the write
// through before the caller goes on. If it cannot be opened, the peak still includes earlier
// steps.
void resetPeak()
{
    QFile clear(QStringLiteral("/proc/self/clear_refs"));
    if (clear.open(QIODevice::WriteOnly))
        clear.write("5");
}

// Runs a tool to its end; its time in ms, or -1 when it failed.
qint64 timeTool(const QString& program, const QStringList& args, const DbTarget& target)
{
    QProcess process;
    process.setProcessEnvironment(PgTools::environmentFor(target));
    // Error text comes on stderr; merging the channels lets the one readAll below show it with the
    // rest.
    process.setProcessChannelMode(QProcess::MergedChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    // The -1 waits without limit, as the default of 30 seconds would cut off the dump of a large
    // register. A tool that cannot be started makes the wait return false and so counts as failed
    // too.
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit ||
        process.exitCode() != 0) {
        out() << program << " failed: " << process.readAll() << '\n';
        return -1;
    }
    return timer.elapsed();
}

// One goal and its outcome, gathered as the steps run and printed together in the last line.
struct Goal
{
    QString name;
    bool met;
};

} // namespace

// The exit code tells whether the steps ran: 2 without a named server, 1 when a backup, restore,
// export or import fails, otherwise 0. A missed goal does not change it and shows only in the
// summary. The steps depend on their order: the restore reads the file of the backup, and the
// import reads the file of the export.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("persons"), QStringLiteral("Persons in the register."),
                      QStringLiteral("n"), QStringLiteral("1000000")});
    parser.addOption({QStringLiteral("claim-rows"), QStringLiteral("Claim rows in the register."),
                      QStringLiteral("n"), QStringLiteral("5000000")});
    parser.addOption(
        {QStringLiteral("database"), QStringLiteral("Reuse this demo database."), QStringLiteral("name")});
    parser.addOption({QStringLiteral("keep"), QStringLiteral("Keep the scratch database.")});
    parser.addOption({QStringLiteral("runs"),
                      QStringLiteral("Timed runs of the backup and the restore (0: none)."),
                      QStringLiteral("n"), QStringLiteral("2")});
    parser.addOption({QStringLiteral("exchange-rows"), QStringLiteral("Persons exported and imported."),
                      QStringLiteral("n"), QStringLiteral("100000")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();
    session().UserCode = 1;

    QString name = parser.value(QStringLiteral("database"));
    // Decides at the end whether the database may be dropped: one named with --database is never
    // dropped there. The process number in the scratch name keeps runs at the same time apart.
    const bool scratch = name.isEmpty();
    if (scratch) {
        name = QStringLiteral("zz_bench_backup_%1").arg(QCoreApplication::applicationPid());
        bench::createScratchDatabase(name, parser.value(QStringLiteral("persons")).toLongLong(),
                                     parser.value(QStringLiteral("claim-rows")).toLongLong());
    } else {
        bench::openDatabase(name);
    }
    const DbTarget target = bench::serverTarget(name);
    // The restore gets its server in this form, host and port in one text such as
    // "localhost:5432".
    session().ServerName = target.host + QLatin1Char(':') + QString::number(target.port);
    session().DatabaseName = name;
    const qint64 persons = Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toLongLong();
    const qint64 claimRows = Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toLongLong();
    const QString size =
        Db::scalar(QStringLiteral("SELECT pg_size_pretty(pg_database_size(current_database()))")).toString();
    out() << "register          " << persons << " persons, " << claimRows << " claim rows, " << size << '\n'
          << Qt::flush;

    QList<Goal> goals;
    QTemporaryDir dir;
    QString error;
    // The tools are looked up by the server's major version, since pg_dump refuses to dump a
    // server newer than itself.
    const int major = PgTools::serverMajor(Db::adoc());
    const QString pgDump = PgTools::toolPath(QStringLiteral("pg_dump"), major, &error);
    const QString pgRestore = PgTools::toolPath(QStringLiteral("pg_restore"), major, &error);

    // --runs 0 leaves the backup and the restore out (the exchange file and
    // the repairs only).
    const int runs = std::max(0, parser.value(QStringLiteral("runs")).toInt());
    QElapsedTimer timer;
    if (runs > 0) {
        // Backup: the bare tool, then the program's (tool, check, rename), in
        // turns; the best run of each counts.
        const QString bare = dir.filePath(QStringLiteral("bare.dump"));
        const QString backupFile = dir.filePath(QStringLiteral("program.BAK"));
        // -1 means no run yet, so the first time is taken as it is and later ones only when they
        // are shorter. 0 could not serve as the mark, being a possible time.
        qint64 bareDump = -1;
        qint64 programDump = -1;
        for (int run = 0; run < runs; ++run) {
            const qint64 tool = timeTool(pgDump,
                                         QStringList{QStringLiteral("-Fc"), QStringLiteral("-f"), bare}
                                             << PgTools::connectionArguments(target),
                                         target);
            timer.restart();
            const DatabaseBackup::Result backup = DatabaseBackup::run(Db::adoc(), backupFile);
            const qint64 ours = timer.elapsed();
            // A failed bare tool has already printed its own output in timeTool, so the backup's
            // error text may add nothing here.
            if (!backup.ok || tool < 0) {
                out() << "backup failed: " << backup.error << '\n';
                return 1;
            }
            out() << "run " << run + 1 << "             pg_dump " << tool << " ms, backup " << ours << " ms\n"
                  << Qt::flush;
            bareDump = bareDump < 0 ? tool : std::min(bareDump, tool);
            programDump = programDump < 0 ? ours : std::min(programDump, ours);
        }
        // The max keeps a time of 0 ms from dividing by zero, and the casts keep the fraction.
        // With best runs of 10000 ms and 12000 ms the ratio is 1.20 and the goal is met.
        const double dumpRatio = double(programDump) / double(std::max<qint64>(1, bareDump));
        out() << "pg_dump -Fc       " << bareDump << " ms, " << QFile(bare).size() / 1024 / 1024 << " MiB\n"
              << "backup            " << programDump << " ms (" << QString::number(dumpRatio, 'f', 2)
              << " x the bare tool)\n"
              << Qt::flush;
        goals << Goal{QStringLiteral("backup <= 1.5x pg_dump"), dumpRatio <= 1.5};

        // Restore: the bare tool into a new database, then the program's restore
        // (new database, swap) of its own backup.
        const QString bareCopy = name.left(40) + QStringLiteral("_bare");
        // A database cannot be created or dropped from a connection to itself, so this work goes
        // through the postgres database. That connection also outlives the replacement of the
        // register by the restore.
        QSqlDatabase admin =
            Db::openNamed(QStringLiteral("bench_admin"), bench::serverTarget(QStringLiteral("postgres")));
        DbTarget bareTarget = target;
        bareTarget.database = bareCopy;
        qint64 bareRestore = -1;
        qint64 programRestore = -1;
        for (int run = 0; run < runs; ++run) {
            // Clears away a copy that an interrupted run may have left, ending any session on it.
            // Dropping and creating are sent separately because PostgreSQL refuses both inside a
            // transaction block, which several statements in one script would form.
            Db::execScript(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(bareCopy));
            // template0 accepts an encoding and locale other than those of the template, and holds
            // no local additions that the restored objects could collide with.
            Db::execScript(
                admin,
                QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LOCALE 'C.UTF-8'")
                    .arg(bareCopy));
            const qint64 tool = timeTool(
                pgRestore, QStringList{} << PgTools::connectionArguments(bareTarget) << bare, bareTarget);
            // Dropped before the timer starts, so the second copy neither takes up disk space
            // during the program's restore nor adds its removal to the time.
            Db::execScript(admin, QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(bareCopy));
            timer.restart();
            const DatabaseRestore::Result restore = DatabaseRestore::run(session().ServerName, backupFile);
            const qint64 ours = timer.elapsed();
            if (!restore.ok || tool < 0) {
                out() << "restore failed: " << restore.error << '\n';
                return 1;
            }
            Db::execScript(admin, QStringLiteral("DROP DATABASE IF EXISTS %1").arg(restore.keptDatabase));
            // The name now belongs to the restored copy, so the shared connection is opened anew.
            // The next run and all later steps work on that copy.
            bench::openDatabase(name);
            out() << "run " << run + 1 << "             pg_restore " << tool << " ms, restore " << ours
                  << " ms\n"
                  << Qt::flush;
            bareRestore = bareRestore < 0 ? tool : std::min(bareRestore, tool);
            programRestore = programRestore < 0 ? ours : std::min(programRestore, ours);
        }
        // Qt wants no QSqlDatabase handle left when a connection is removed, so this one is
        // emptied before the close.
        admin = QSqlDatabase();
        Db::closeNamed(QStringLiteral("bench_admin"));
        const double restoreRatio = double(programRestore) / double(std::max<qint64>(1, bareRestore));
        out() << "pg_restore        " << bareRestore << " ms\n"
              << "restore           " << programRestore << " ms (" << QString::number(restoreRatio, 'f', 2)
              << " x the bare tool; swap included)\n"
              << Qt::flush;
        goals << Goal{QStringLiteral("restore <= 1.5x pg_restore"), restoreRatio <= 1.5};
    }

    // The exchange file: the first persons out, removed, and in again.
    const qint64 exchangeRows = parser.value(QStringLiteral("exchange-rows")).toLongLong();
    // Codes may have gaps, so the limit is turned into the highest code among the first persons:
    // with codes 1, 2, 5, 9 and 3 rows asked for it is 5. Export, copy and deletion then all pick
    // the same persons with code_person <= 5. A smaller register is taken whole.
    const qint64 lastCode =
        Db::scalar(QStringLiteral("SELECT max(code_person) FROM (SELECT code_person FROM person "
                                  "ORDER BY code_person LIMIT ?) AS f"),
                   {exchangeRows})
            .toLongLong();
    PagedStatement list;
    list.sql = QStringLiteral("SELECT * FROM person p WHERE p.code_person <= ?");
    list.params = {lastCode};
    list.keyColumns = {QStringLiteral("code_person")};
    const QString exchange = dir.filePath(QStringLiteral("QZ.mdb"));
    // Peak reset, resident size, work, then peak: in this order the two memory figures bracket the
    // export. The peak includes what was there before, so 80 MiB before and 140 MiB at the peak
    // mean 60 MiB for the step.
    resetPeak();
    long baseKb = memoryKb("VmRSS:");
    timer.restart();
    const PersonExchangeFile::ExportResult exported =
        PersonExchangeFile::exportList(list, exchange, PersonExchangeFile::key());
    const qint64 exportMs = timer.elapsed();
    const long exportPeakKb = memoryKb("VmHWM:");
    if (!exported.ok) {
        out() << "export failed: " << exported.error << '\n';
        return 1;
    }
    out() << "exchange export   " << exportMs << " ms, " << exported.rows << " persons, "
          << QFile(exchange).size() / 1024 << " KiB; memory " << baseKb / 1024 << " MiB before, peak "
          << exportPeakKb / 1024 << " MiB\n"
          << Qt::flush;
    goals << Goal{QStringLiteral("exchange export <= 10 s"), exportMs <= 10000};

    // A number of this program's own query: no outside text reaches the statement.
    Db::execScript(
        Db::adoc(),
        QStringLiteral("CREATE TABLE bench_exchange_saved AS SELECT * FROM person WHERE code_person <= %1")
            .arg(lastCode));
    // The persons must be gone for the import to have rows to add. They were copied to
    // bench_exchange_saved first, from which they come back below.
    Db::exec(QStringLiteral("DELETE FROM person WHERE code_person <= ?"), {lastCode});
    // Removes the dead rows of the deletion and renews the planner's statistics, so that neither
    // burdens the timed import. VACUUM cannot run inside a transaction, so none may be open here.
    Db::exec(QStringLiteral("VACUUM ANALYZE person"));
    resetPeak();
    baseKb = memoryKb("VmRSS:");
    timer.restart();
    const PersonExchangeFile::ImportResult imported =
        PersonExchangeFile::importFile(exchange, PersonExchangeFile::key());
    const qint64 importMs = timer.elapsed();
    const long importPeakKb = memoryKb("VmHWM:");
    // Back as they were (the import stamps its own user, time and household).
    Db::exec(QStringLiteral("DELETE FROM person WHERE code_person <= ?"), {lastCode});
    // The same cleaning as before the import, so that the server's own insert starts from a table
    // in a like state.
    Db::exec(QStringLiteral("VACUUM ANALYZE person"));
    // The same rows stored by the server alone: the floor any import has
    // (the indexes of person cost most of it).
    timer.restart();
    // The columns match by position, as the copy was made with SELECT * from the same table.
    // Besides giving the floor, this puts the persons back for the repairs that follow.
    Db::exec(QStringLiteral("INSERT INTO person SELECT * FROM bench_exchange_saved"));
    const qint64 floorMs = timer.elapsed();
    Db::exec(QStringLiteral("DROP TABLE bench_exchange_saved"));
    // Checked only now, after the saved persons are back and the helper table is gone, so a failed
    // import does not leave a reused database without them.
    if (!imported.ok) {
        out() << "import failed: " << imported.error << '\n';
        return 1;
    }
    out() << "exchange import   " << importMs << " ms, " << imported.added << " added, "
          << imported.duplicates.size() << " skipped; memory " << baseKb / 1024 << " MiB before, peak "
          << importPeakKb / 1024 << " MiB\n"
          << "server-side insert of the same rows " << floorMs << " ms\n"
          << Qt::flush;
    goals << Goal{QStringLiteral("exchange import <= 10 s"), importMs <= 10000};

    // The repairs over the whole register.
    timer.restart();
    const MaintenanceRepairs::ReassignCounts counts = MaintenanceRepairs::ReassignDependants();
    const qint64 reassignMs = timer.elapsed();
    out() << "re-assignment     " << reassignMs << " ms (" << counts.heads << " heads, " << counts.dependants
          << " dependants, " << counts.others << " others)\n"
          << Qt::flush;
    goals << Goal{QStringLiteral("N3 <= 60 s"), reassignMs <= 60000};

    // Empties the date of every person outside the timing, so the fill has the whole register to
    // work on and not just the few without a date. In a reused database the earlier dates are
    // replaced for good.
    Db::exec(QStringLiteral("UPDATE person SET RegDate = NULL"));
    timer.restart();
    const qint64 filled = MaintenanceRepairs::FillRegDates(MaintenanceRepairs::RegDateTable::Person);
    const qint64 fillMs = timer.elapsed();
    out() << "date fill         " << fillMs << " ms (" << filled << " persons given their date)\n"
          << Qt::flush;
    goals << Goal{QStringLiteral("Tmastdata <= 60 s"), fillMs <= 60000};

    if (scratch && !parser.isSet(QStringLiteral("keep")))
        bench::dropScratchDatabase(name);
    else
        Db::closeShared();

    // The summary has six goals, or four with --runs 0, because the backup and the restore then
    // add none.
    QStringList summary;
    for (const Goal& g : goals)
        summary << g.name + QLatin1Char(' ') + bench::verdict(g.met);
    out() << "goals: " << summary.join(QStringLiteral("; ")) << '\n' << Qt::flush;
    return 0;
}
