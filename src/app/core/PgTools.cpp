/*
 * Locates PostgreSQL's client programs for a given server version, builds their arguments and
 * environment from a DbTarget, and runs them as child processes. A caller takes the major version
 * from serverMajor, passes it to toolPath and hands the resulting path to run or contents. run
 * reads the error channel while the tool works, passes its lines to the handler and keeps those
 * that isProgressLine rejects as error text. contents instead waits for a listing to finish and
 * parses it whole. Failures to find, start or finish a tool come back as result fields or error
 * texts.
 */
#include "PgTools.h"

#include <QFileInfo>
#include <QProcess>
#include <algorithm>

namespace zz::PgTools {

namespace {

bool isProgressLine(const QString& line)
{
    // "pg_dump: dumping contents of table ..." and the like; warnings and
    // errors carry "warning:", "error:" or "detail:" after the program name.
    static const QStringList kinds{QStringLiteral(": error:"), QStringLiteral(": warning:"),
                                   QStringLiteral(": detail:"), QStringLiteral(": hint:"),
                                   QStringLiteral("Command was:")};
    // The kinds are tested before the prefix because errors carry the program name too:
    // "pg_restore: error: ..." would otherwise pass as progress and be missing from
    // RunResult::errors.
    for (const QString& kind : kinds)
        if (line.contains(kind))
            return false;
    return line.startsWith(QLatin1String("pg_dump: ")) || line.startsWith(QLatin1String("pg_restore: "));
}

} // namespace

int serverMajor(QSqlDatabase db)
{
    // Integer division drops the minor part: 150004 gives 15.
    return Db::scalar(db, QStringLiteral("SELECT current_setting('server_version_num')::int / 10000"))
        .toInt();
}

QString toolPath(const QString& tool, int major, QString* error)
{
    // The override is used as it stands, without the major version, so that folder must hold tools
    // that fit the server.
    QString folder = qEnvironmentVariable("ZZ_PG_BIN_DIR");
    if (folder.isEmpty())
        folder = QStringLiteral("/usr/lib/postgresql/%1/bin").arg(major);
    const QString path = folder + QLatin1Char('/') + tool;
    if (QFileInfo(path).isExecutable())
        return path;
    if (error)
        *error = QStringLiteral("برنامه %1 نسخه %2 پیدا نشد (%3): بسته postgresql-client-%2 را نصب کنید.")
                     .arg(tool)
                     .arg(major)
                     .arg(path);
    return {};
}

QStringList connectionArguments(const DbTarget& target)
{
    QStringList args{QStringLiteral("-h"), target.host, QStringLiteral("-p"), QString::number(target.port)};
    // Without -U libpq chooses the user itself, from PGUSER or else the operating-system user.
    if (!target.user.isEmpty())
        args << QStringLiteral("-U") << target.user;
    args << QStringLiteral("-d") << target.database;
    return args;
}

QProcessEnvironment environmentFor(const DbTarget& target)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // Nothing of the caller's own libpq settings may send the tool elsewhere.
    for (const QString& name : {QStringLiteral("PGSERVICE"), QStringLiteral("PGSERVICEFILE"),
                                QStringLiteral("PGOPTIONS"), QStringLiteral("PGPASSWORD")})
        env.remove(name);
    // The inherited PGPASSWORD is gone by now, so a target without a password leaves libpq to its
    // other sources, such as the password file.
    if (!target.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), target.password);
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"), QStringLiteral("10"));
    env.insert(QStringLiteral("PGAPPNAME"), QStringLiteral("zuzuduzar"));
    // isProgressLine looks for English words such as "error:", so the tools are asked for
    // untranslated messages.
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    return env;
}

// Blocks until the tool ends or onLine returns false. onLine is called without a check, so it must
// hold a function. A tool that cannot be started leaves started false and the reason in errors.
RunResult run(const QString& program, const QStringList& arguments, const QProcessEnvironment& environment,
              const LineHandler& onLine)
{
    RunResult result;
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setStandardInputFile(QProcess::nullDevice());
    // Standard output is discarded, so a tool run this way has to write its result to a file or a
    // database named in its arguments.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        result.errors = QStringLiteral("%1: %2").arg(program, process.errorString());
        return result;
    }
    result.started = true;
    QByteArray pending;
    QStringList errorLines;
    // Splits the buffered bytes into lines and keeps an unfinished last line in pending for the
    // next read; with all set, that rest counts as a line too. After "a\nb" arrives, "a" is
    // delivered and "b" waits. Returns false as soon as the handler asks to stop.
    const auto takeLines = [&](bool all) {
        pending += process.readAllStandardError();
        for (;;) {
            qsizetype end = pending.indexOf('\n');
            if (end < 0) {
                if (!all || pending.isEmpty())
                    return true;
                end = pending.size();
            }
            // Decoding waits for the whole line, so a multi-byte character split between two reads
            // stays intact.
            const QString line = QString::fromLocal8Bit(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            if (line.isEmpty())
                continue;
            if (!isProgressLine(line))
                errorLines << line;
            if (!onLine(line))
                return false;
        }
    };
    bool stop = false;
    while (process.state() != QProcess::NotRunning) {
        // The wait is bounded so that a silent tool still gets the handler its empty line, and
        // with it the chance to cancel.
        process.waitForReadyRead(200);
        if (!takeLines(false) || !onLine(QString())) {
            stop = true;
            break;
        }
    }
    if (stop) {
        process.kill();
        process.waitForFinished(30000);
        result.cancelled = true;
    }
    // Collects what arrived after the last read, including a final line without a newline. It runs
    // after a stop as well, so the handler can be called again once it has returned false.
    takeLines(true);
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.errors = errorLines.join(QLatin1Char('\n'));
    return result;
}

QStringList contents(const QString& pgRestore, const QString& file, QString* error)
{
    if (!QFileInfo(file).isFile()) {
        if (error)
            *error = QStringLiteral("فایل %1 وجود ندارد.").arg(file);
        return {};
    }
    QProcess process;
    process.setStandardInputFile(QProcess::nullDevice());
    // The tool starts in the root folder, so file has to be an absolute path.
    process.setWorkingDirectory(QStringLiteral("/"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("LC_MESSAGES"), QStringLiteral("C"));
    process.setProcessEnvironment(env);
    process.start(pgRestore, {QStringLiteral("-l"), file});
    if (!process.waitForStarted(10000) || !process.waitForFinished(300000)) {
        process.kill();
        process.waitForFinished(5000);
        if (error)
            *error = QStringLiteral("%1: %2").arg(pgRestore, process.errorString());
        return {};
    }
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        if (error)
            *error = QString::fromLocal8Bit(process.readAllStandardError()).trimmed();
        return {};
    }
    QStringList entries;
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char(';')))
            entries << trimmed;
    }
    // An archive that lists nothing counts as an error, so an empty list means failure to the
    // caller.
    if (entries.isEmpty() && error)
        *error = QStringLiteral("فهرست مطالب فایل %1 خالی است.").arg(file);
    return entries;
}

} // namespace zz::PgTools
