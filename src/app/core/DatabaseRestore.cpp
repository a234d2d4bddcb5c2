#include "DatabaseRestore.h"

#include "PgTools.h"

#include <Clock.h>
#include <EmbeddedServer.h>

#include <QDateTime>
#include <QRegularExpression>
#include <QThread>
#include <algorithm>
#include <memory>

namespace zz::DatabaseRestore {

namespace {

const QString kAdminConnection = QStringLiteral("zz_restore_admin");

// Names built by the program from the connection file's database name, which
// must be a plain identifier; anything else is refused, never spliced in.
QString identifier(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!plain.match(name).hasMatch())
        throw DbError(
            QStringLiteral("نام پایگاه داده «%1» برای بازگردانی پذیرفته نیست: فقط حروف لاتین، رقم و "
                           "«_».")
                .arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

QString withSuffix(const QString& database, const QString& suffix)
{
    return database.left(63 - suffix.size()) + suffix;
}

// A named connection, closed when it goes out of scope (also when the work
// on it throws).
class ScopedConnection
{
public:
    ScopedConnection(const QString& name, const DbTarget& target) : m_name(name)
    {
        m_db = Db::openNamed(m_name, target);
    }
    ~ScopedConnection()
    {
        m_db = QSqlDatabase();
        Db::closeNamed(m_name);
    }
    ScopedConnection(const ScopedConnection&) = delete;
    ScopedConnection& operator=(const ScopedConnection&) = delete;
    QSqlDatabase db() const { return m_db; }

private:
    QString m_name;
    QSqlDatabase m_db;
};

void endOtherSessions(QSqlDatabase admin, const QString& database, int keepPid)
{
    // Waits up to 5 s for each session to end, so that the database is free
    // when this returns.
    Db::exec(admin,
             QStringLiteral("SELECT pg_terminate_backend(pid, 5000) FROM pg_stat_activity "
                            "WHERE datname = ? AND pid <> pg_backend_pid() AND pid <> ?"),
             {database, keepPid});
}

// A rename waits a moment for sessions that are still closing.
void renameDatabase(QSqlDatabase admin, const QString& from, const QString& to)
{
    for (int attempt = 0;; ++attempt) {
        try {
            Db::execScript(
                admin,
                QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(identifier(from), identifier(to)));
            return;
        } catch (const DbError& e) {
            // 55006: the database is being accessed by other users
            if (e.sqlState() != QLatin1String("55006") || attempt >= 50)
                throw;
            endOtherSessions(admin, from, 0);
            QThread::msleep(100);
        }
    }
}

void setConnectionsAllowed(QSqlDatabase admin, const QString& database, bool allowed)
{
    Db::execScript(
        admin, QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS %2")
                   .arg(identifier(database), allowed ? QStringLiteral("true") : QStringLiteral("false")));
}

} // namespace

QString restoringName(const QString& database, const QDateTime& now)
{
    return withSuffix(database,
                      QStringLiteral("_restore_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString keptName(const QString& database, const QDateTime& now)
{
    return withSuffix(database, QStringLiteral("_old_") + now.toString(QStringLiteral("yyyyMMdd_HHmmss")));
}

QString checkFile(QSqlDatabase db, const QString& file)
{
    try {
        QString error;
        const QString pgRestore =
            PgTools::toolPath(QStringLiteral("pg_restore"), PgTools::serverMajor(db), &error);
        if (pgRestore.isEmpty())
            return error;
        const QStringList entries = PgTools::contents(pgRestore, file, &error);
        if (entries.isEmpty())
            return error;
        const bool hasData = std::any_of(entries.cbegin(), entries.cend(), [](const QString& entry) {
            return entry.contains(QLatin1String(" TABLE DATA "));
        });
        if (!hasData)
            return QStringLiteral("فایل %1 داده‌ای ندارد.").arg(file);
        return {};
    } catch (const DbError& e) {
        return e.text();
    }
}

Result run(const QString& serverName, const QString& file, const Progress& progress)
{
    Result result;
    const QDateTime now = Clock::now();
    QString restoring;
    // The work on databases (create, rename), on the server's "postgres" database.
    std::unique_ptr<ScopedConnection> admin;
    bool created = false;
    try {
        QSqlDatabase shared = Db::adoc();
        const DbTarget app = Db::targetOf(shared);
        const QString database = app.database;
        identifier(database);
        restoring = restoringName(database, now);
        result.keptDatabase = keptName(database, now);

        QString error;
        const QString pgRestore =
            PgTools::toolPath(QStringLiteral("pg_restore"), PgTools::serverMajor(shared), &error);
        if (pgRestore.isEmpty()) {
            result.error = error;
            return result;
        }
        const QStringList entries = PgTools::contents(pgRestore, file, &error);
        if (entries.isEmpty()) {
            result.error = error;
            return result;
        }
        const int ownPid = Db::scalar(shared, QStringLiteral("SELECT pg_backend_pid()")).toInt();
        const bool local = serverName.trimmed() == QLatin1String(".");
        DbTarget adminTarget = local ? EmbeddedServer::superuserTarget(QStringLiteral("postgres")) : app;
        adminTarget.database = QStringLiteral("postgres");
        admin = std::make_unique<ScopedConnection>(kAdminConnection, adminTarget);

        // The copy gets the collation and character type of the database it replaces.
        QSqlQuery old =
            Db::exec(admin->db(),
                     QStringLiteral("SELECT datcollate, datctype, pg_get_userbyid(datdba) FROM pg_database "
                                    "WHERE datname = ?"),
                     {database});
        if (!old.next())
            throw DbError(QStringLiteral("پایگاه داده %1 روی سرور پیدا نشد.").arg(database));
        const QString collate = old.value(0).toString();
        const QString ctype = old.value(1).toString();
        const QString owner = old.value(2).toString();
        static const QRegularExpression localeName(QStringLiteral("^[A-Za-z0-9_.@-]+$"));
        if (!localeName.match(collate).hasMatch() || !localeName.match(ctype).hasMatch())
            throw DbError(QStringLiteral("زبان پایگاه داده (%1، %2) پذیرفته نیست.").arg(collate, ctype));
        QString create =
            QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' LC_COLLATE '%2' "
                           "LC_CTYPE '%3'")
                .arg(identifier(restoring), collate, ctype);
        if (local)
            create += QStringLiteral(" OWNER ") + identifier(owner);
        Db::execScript(admin->db(), create);
        created = true;

        endOtherSessions(admin->db(), database, ownPid);

        DbTarget into = app;
        into.database = restoring;
        QStringList args{QStringLiteral("-v"), QStringLiteral("--no-owner"),
                         QStringLiteral("--exit-on-error")};
        args << PgTools::connectionArguments(into) << file;
        const int total = int(entries.size());
        int done = 0;
        const PgTools::RunResult restored =
            PgTools::run(pgRestore, args, PgTools::environmentFor(into), [&](const QString& line) {
                if (line.startsWith(QLatin1String("pg_restore: creating ")) ||
                    line.startsWith(QLatin1String("pg_restore: processing data ")) ||
                    line.startsWith(QLatin1String("pg_restore: executing ")))
                    ++done;
                return !progress || progress(std::min(done, total), total);
            });
        if (restored.cancelled) {
            result.cancelled = true;
            throw DbError(QStringLiteral("بازگردانی متوقف شد."));
        }
        if (!restored.started || restored.exitCode != 0)
            throw DbError(restored.errors.isEmpty()
                              ? QStringLiteral("pg_restore با کد %1 پایان یافت.").arg(restored.exitCode)
                              : restored.errors);
        // A program database holds its schema history; anything else is not
        // a backup of this program. A restored database has no planner
        // statistics and no visibility map until the server's own maintenance
        // gets to it: the first searches on a large register would plan blind
        // and read the table behind every index entry. Both are made here by
        // the tables' owner, before anyone connects.
        {
            ScopedConnection copy(QStringLiteral("zz_restore_copy"), into);
            if (!Db::scalar(copy.db(),
                            QStringLiteral("SELECT to_regclass('public.schema_version') IS NOT NULL"))
                     .toBool())
                throw DbError(QStringLiteral("فایل %1 پشتیبان پایگاه داده این برنامه نیست.").arg(file));
            Db::execScript(copy.db(), QStringLiteral("VACUUM (ANALYZE)"));
        }

        // The swap: nobody may connect meanwhile; the program's own connection
        // ends here, since it leads to the database replaced.
        setConnectionsAllowed(admin->db(), database, false);
        shared = QSqlDatabase();
        Db::closeShared();
        try {
            endOtherSessions(admin->db(), database, 0);
            renameDatabase(admin->db(), database, result.keptDatabase);
            try {
                renameDatabase(admin->db(), restoring, database);
            } catch (const DbError&) {
                renameDatabase(admin->db(), result.keptDatabase, database);
                throw;
            }
        } catch (const DbError&) {
            try {
                setConnectionsAllowed(admin->db(), database, true);
                Db::openShared(app);
            } catch (const DbError&) {
            }
            throw;
        }
        created = false;
        setConnectionsAllowed(admin->db(), result.keptDatabase, true);
        result.ok = true;
        // The program's connection leads to the restored database now, so
        // that what its windows write while the program ends lands there.
        try {
            Db::openShared(app);
        } catch (const DbError&) {
        }
    } catch (const DbError& e) {
        if (result.error.isEmpty())
            result.error = e.text();
        if (created && admin) {
            try {
                Db::execScript(
                    admin->db(),
                    QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(identifier(restoring)));
            } catch (const DbError&) {
            }
        }
    }
    return result;
}

} // namespace zz::DatabaseRestore
