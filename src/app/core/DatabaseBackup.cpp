/*
 * Backs up a database by running pg_dump and accepts the file only after pg_restore has listed its
 * contents. The run function asks the server for its version and table count, then hands both to
 * dump, which works with the tools and files alone. That count serves twice, as the progress total
 * and as the least number of data entries the file must list. Failures met on the way come back as
 * text in Result.
 */
#include "DatabaseBackup.h"

#include "PgTools.h"

#include <AppPaths.h>
#include <AppSettings.h>
#include <SessionState.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace zz::DatabaseBackup {

QString proposedName(const QString& database, const QDateTime& now)
{
    const QDate d = now.date();
    const QTime t = now.time();
    return QStringLiteral("%1_%2_%3_%4_%5_%6")
        .arg(database)
        .arg(d.year())
        .arg(d.month())
        .arg(d.day())
        .arg(t.hour())
        .arg(t.minute());
}

QString filePath(const QString& chosen)
{
    // The test ignores case, so "a.bak" stays as typed and "a" becomes "a.BAK".
    if (chosen.endsWith(QLatin1String(".BAK"), Qt::CaseInsensitive))
        return chosen;
    return chosen + QStringLiteral(".BAK");
}

QString folder()
{
    QString path = AppSettings::get(AppSettings::BackupFolder).toString().trimmed();
    if (path.isEmpty())
        path = AppPaths::inAppFolder(QStringLiteral("Backup/"));
    if (!QDir().mkpath(path))
        return {};
    // cleanPath drops a trailing slash, so "D:/b" and "D:/b/" both give "D:/b/".
    return QDir::cleanPath(path) + QLatin1Char('/');
}

Result run(QSqlDatabase db, const QString& path, const Progress& progress)
{
    int major = 0;
    // Only ordinary tables (relkind 'r') count; a partitioned parent holds no rows itself, but its
    // partitions are counted.
    int tables = 0;
    try {
        major = PgTools::serverMajor(db);
        // Tables whose rows the dump writes, for the progress bar and the check.
        tables = Db::scalar(db, QStringLiteral("SELECT count(*) FROM pg_class c JOIN pg_namespace n "
                                               "ON n.oid = c.relnamespace WHERE c.relkind = 'r' "
                                               "AND n.nspname NOT IN ('pg_catalog', 'information_schema') "
                                               "AND n.nspname NOT LIKE 'pg_toast%'"))
                     .toInt();
    } catch (const DbError& e) {
        Result result;
        result.error = e.text();
        return result;
    }
    return dump(Db::targetOf(db), major, tables, path, progress);
}

Result dump(const DbTarget& connection, int serverMajor, int total, const QString& path,
            const Progress& progress)
{
    Result result;
    QString error;
    const QString pgDump = PgTools::toolPath(QStringLiteral("pg_dump"), serverMajor, &error);
    const QString pgRestore = PgTools::toolPath(QStringLiteral("pg_restore"), serverMajor, &error);
    // Both tools must be there before the dump starts, since without pg_restore the finished file
    // could not be checked.
    if (pgDump.isEmpty() || pgRestore.isEmpty()) {
        result.error = error;
        return result;
    }
    const QFileInfo target(path);
    if (!target.absoluteDir().exists()) {
        result.error = QStringLiteral("پوشه %1 وجود ندارد.").arg(target.absolutePath());
        return result;
    }
    // The temporary file lies in the target's own folder, so the final rename does not cross file
    // systems. A leftover of the same name is removed first.
    const QString partial = target.absoluteFilePath() + QStringLiteral(".part");
    QFile::remove(partial);
    // With -v pg_dump reports each table as it goes; the callback below counts those lines by
    // their English wording.
    QStringList args{QStringLiteral("-Fc"), QStringLiteral("-v"), QStringLiteral("-f"), partial};
    args << PgTools::connectionArguments(connection);
    int done = 0;
    const PgTools::RunResult run =
        PgTools::run(pgDump, args, PgTools::environmentFor(connection), [&](const QString& line) {
            if (line.contains(QLatin1String("dumping contents of table")))
                ++done;
            // The cap keeps done within total if more tables are dumped than were counted. Without
            // a callback the answer is always true.
            return !progress || progress(std::min(done, total), total);
        });
    // Each failure from here on goes through this, so that no partial file stays behind.
    const auto fail = [&](const QString& why) {
        QFile::remove(partial);
        result.error = why;
        return result;
    };
    // Cancelling is tested first, so that a stopped tool is not reported as an ordinary failure.
    if (run.cancelled) {
        result.cancelled = true;
        return fail(QStringLiteral("پشتیبان‌گیری متوقف شد."));
    }
    if (!run.started)
        return fail(run.errors);
    if (run.exitCode != 0)
        return fail(run.errors.isEmpty() ? QStringLiteral("pg_dump با کد %1 پایان یافت.").arg(run.exitCode)
                                         : run.errors);
    // The file is complete when its table of contents reads back and lists
    // the rows of every table counted before.
    const QStringList entries = PgTools::contents(pgRestore, partial, &error);
    if (entries.isEmpty())
        return fail(QStringLiteral("فایل پشتیبان خوانده نشد: ") + error);
    const auto tablesWithData = std::count_if(entries.cbegin(), entries.cend(), [](const QString& entry) {
        return entry.contains(QLatin1String(" TABLE DATA "));
    });
    // More entries than counted are accepted, as a table may be added after the count: with a
    // total of 40, 39 fails and 41 passes.
    if (tablesWithData < total)
        return fail(
            QStringLiteral("فایل پشتیبان ناقص است: %1 جدول از %2 در آن هست.").arg(tablesWithData).arg(total));
    // QFile::rename does not overwrite, so the older file has to go first, and only once the new
    // one has passed the checks.
    if (QFile::exists(path) && !QFile::remove(path))
        return fail(QStringLiteral("فایل قبلی %1 جایگزین نشد.").arg(path));
    if (!QFile::rename(partial, path))
        return fail(QStringLiteral("فایل %1 نوشته نشد.").arg(path));
    result.ok = true;
    result.tables = total;
    // Ends the bar at full even if fewer lines were counted; the answer is ignored because the
    // file is already in place.
    if (progress)
        progress(total, total);
    return result;
}

} // namespace zz::DatabaseBackup
