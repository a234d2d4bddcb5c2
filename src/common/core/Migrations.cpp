/*
 * Brings a database schema up to date from numbered SQL files in one folder. The number in a
 * file's name is its version, and the table schema_version records which versions have run. The
 * path is files() for what is on disk, appliedVersions() for what is recorded, missing() for the
 * difference, and apply() to run that difference in order of version under a lock.
 */
#include "Migrations.h"

#include "Database.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSqlQuery>

namespace zz {

namespace {
// An arbitrary constant shared by every workstation of this program.
constexpr qint64 kMigrationLock = 0x7a7a5f6d696772; // "zz_migr"
} // namespace

Migrations::Migrations(QString folder) : m_folder(std::move(folder)) {}

QStringList Migrations::files() const
{
    QDir dir(m_folder);
    QStringList names = dir.entryList({QStringLiteral("*.sql")}, QDir::Files, QDir::Name);
    QStringList result;
    for (const QString& name : names)
        if (versionOf(name) > 0)
            result << name;
    // Sorted by number, because by name "1000_a.sql" would come before "999_b.sql".
    std::sort(result.begin(), result.end(),
              [](const QString& a, const QString& b) { return versionOf(a) < versionOf(b); });
    return result;
}

// "007_add_index.sql" gives 7. A name with fewer than three digits or with other characters gives
// 0, which files() leaves out.
int Migrations::versionOf(const QString& fileName)
{
    static const QRegularExpression pattern(QStringLiteral("^(\\d{3,})_[A-Za-z0-9_]+\\.sql$"));
    const auto match = pattern.match(fileName);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

int Migrations::currentVersion(QSqlDatabase db)
{
    // to_regclass gives NULL for an unknown table instead of an error, so a new database counts as
    // version 0.
    const QVariant exists =
        Db::scalar(db, QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL"));
    if (!exists.toBool())
        return 0;
    // The highest version does not prove that the lower ones ran: with 3 and 5 recorded this is 5,
    // although 4 may be missing.
    return Db::scalar(db, QStringLiteral("SELECT COALESCE(MAX(version), 0) FROM schema_version")).toInt();
}

QSet<int> Migrations::appliedVersions(QSqlDatabase db)
{
    QSet<int> versions;
    const QVariant exists =
        Db::scalar(db, QStringLiteral("SELECT to_regclass('schema_version') IS NOT NULL"));
    if (!exists.toBool())
        return versions;
    QSqlQuery q = Db::exec(db, QStringLiteral("SELECT version FROM schema_version"));
    while (q.next())
        versions.insert(q.value(0).toInt());
    return versions;
}

QStringList Migrations::missing(QSqlDatabase db) const
{
    const QSet<int> applied = appliedVersions(db);
    QStringList result;
    for (const QString& name : files())
        if (!applied.contains(versionOf(name)))
            result << name;
    return result;
}

QStringList Migrations::apply(QSqlDatabase db) const
{
    const QStringList all = files();
    if (all.isEmpty())
        throw DbError(QStringLiteral("No migration files were found in %1").arg(m_folder));

    // Checked first without a lock or a write, so that a role with data rights
    // only can work on a schema that is up to date.
    if (missing(db).isEmpty())
        return {};

    // Waits while another session holds the lock. It belongs to the session, not to a transaction,
    // so it lasts through the commits below.
    Db::exec(db, QStringLiteral("SELECT pg_advisory_lock(?)"), {kMigrationLock});
    QStringList applied;
    try {
        Db::execScript(db, QStringLiteral("CREATE TABLE IF NOT EXISTS schema_version ("
                                          " version integer PRIMARY KEY,"
                                          " name text NOT NULL,"
                                          " applied_at timestamptz NOT NULL DEFAULT now())"));
        // Read again under the lock: another workstation may have applied some.
        // Every version not recorded runs, also one below the highest recorded
        // (files of different modules are numbered apart and may land later).
        for (const QString& name : missing(db)) {
            const int version = versionOf(name);
            QFile file(QDir(m_folder).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                throw DbError(QStringLiteral("Cannot read the migration file %1").arg(file.fileName()));
            const QString sql = QString::fromUtf8(file.readAll());
            // One transaction for each file: its changes and its row in schema_version are kept or
            // dropped together. After a failure the earlier files stay applied, and the next call
            // goes on from the failed one.
            Transaction tx(db);
            try {
                Db::execScript(db, sql);
            } catch (const DbError& e) {
                throw DbError(QStringLiteral("Migration %1 failed: %2").arg(name, e.text()), e.sqlState());
            }
            Db::exec(db, QStringLiteral("INSERT INTO schema_version(version, name) VALUES (?, ?)"),
                     {version, name});
            tx.commit();
            applied << name;
        }
    } catch (...) {
        // The file's transaction has been rolled back by now, so the server accepts this
        // statement. QSqlQuery::exec reports failure by its result and does not throw, so the
        // first error is the one passed on.
        QSqlQuery unlock(db);
        unlock.exec(QStringLiteral("SELECT pg_advisory_unlock_all()"));
        throw;
    }
    Db::exec(db, QStringLiteral("SELECT pg_advisory_unlock(?)"), {kMigrationLock});
    return applied;
}

} // namespace zz
