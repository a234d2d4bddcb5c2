/*
 * Sets up and starts a PostgreSQL 15 cluster by running the server's own command-line tools, then
 * finishes the work over SQL. ensureRunning drives the order: create the cluster if there is none,
 * write the log-on rules, start the server, make the role, hand over an existing database, and
 * return the address to connect to. Tools go through runTool, which changes to the server account
 * when the program is root; SQL for the superuser goes through a short-lived SuperuserConnection.
 * The shared state is on disk and in the server, so a later call checks what is there and adds
 * what is lacking. The other database methods connect without starting anything, so ensureRunning
 * comes first.
 */
#include "EmbeddedServer.h"

#include "AppPaths.h"
#include "AppSettings.h"
#include "ServerMemory.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <QThread>
#include <unistd.h>

namespace zz {

namespace {

// The folder is fixed to major version 15; a cluster can only be run by server programs of the
// major version that created it.
const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

// This name becomes the cluster's superuser in createCluster and is the log-on name afterwards, so
// it has to stay the same between runs. For root the effective user id decides, because USER may
// still name somebody else. LOGNAME is asked only when USER is empty.
QString osUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (runningAsRoot())
        return QStringLiteral("root");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

// The exit code stays -1 when the tool could not be started or crashed, so callers need only
// compare it with 0.
struct Result
{
    int exitCode = -1;
    QString output;
};

// Runs one of the server's tools, as the server account when we are root.
Result runTool(const QString& tool, const QStringList& arguments, int timeoutMs = 120000)
{
    QString program = kBin + tool;
    QStringList args = arguments;
    if (runningAsRoot()) {
        // Each prepend goes to the front, so the parts are added last to first. The call becomes:
        // runuser -u zzdb -- /usr/lib/postgresql/15/bin/initdb -D and so on. The "--" keeps
        // runuser from taking the tool's options as its own.
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(EmbeddedServer::serverAccount());
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    QProcess process;
    // Error output is merged in, so that the text shown to the user holds the tool's own
    // complaint.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // With an empty input, a tool that asks a question reads the end of the file instead of
    // waiting for an answer.
    process.setStandardInputFile(QProcess::nullDevice());
    // The server account cannot read root's folders; start the tool where it
    // can, so that it does not complain about the folder it was started in.
    process.setWorkingDirectory(QStringLiteral("/"));
    process.start(program, args);
    Result result;
    if (!process.waitForStarted(10000)) {
        result.output = QStringLiteral("Cannot start %1: %2").arg(program, process.errorString());
        return result;
    }
    process.waitForFinished(timeoutMs);
    result.output = QString::fromLocal8Bit(process.readAll()).trimmed();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return result;
}

// Needed only as root, because PostgreSQL refuses to run under root. The account is looked up with
// "id" first, since useradd fails for a name that exists. It gets no home and no log-on shell.
void ensureServerAccount()
{
    if (!runningAsRoot())
        return;
    QProcess id;
    id.start(QStringLiteral("id"), {EmbeddedServer::serverAccount()});
    id.waitForFinished(10000);
    if (id.exitCode() == 0)
        return;
    QProcess add;
    add.start(QStringLiteral("useradd"),
              {QStringLiteral("--system"), QStringLiteral("--no-create-home"), QStringLiteral("--home-dir"),
               QStringLiteral("/nonexistent"), QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
               EmbeddedServer::serverAccount()});
    add.waitForFinished(30000);
    if (add.exitCode() != 0)
        throw DbError(
            QStringLiteral("Cannot create the system account %1 for the database server: %2")
                .arg(EmbeddedServer::serverAccount(), QString::fromLocal8Bit(add.readAllStandardError())));
}

// Changes the owner of a file, or of a folder with all it holds. Without root the server runs as
// the current user, who owns the files already, so nothing is done.
void giveToServerAccount(const QString& path)
{
    if (!runningAsRoot())
        return;
    QProcess chown;
    chown.start(QStringLiteral("chown"), {QStringLiteral("-R"), EmbeddedServer::serverAccount(), path});
    chown.waitForFinished(60000);
    if (chown.exitCode() != 0)
        throw DbError(QStringLiteral("Cannot hand %1 to the database server's account").arg(path));
}

QString quotedIdentifier(const QString& name);

// The log-on rules of the instance: the operating-system user logs in by peer
// authentication as itself (the superuser, for maintenance) and as the
// application role (daily work); any other role needs its password. Nothing
// listens on the network. Returns true when a file changed.
bool writeAccessRules(const QString& dir)
{
    const QString role = EmbeddedServer::applicationRole();
    // PostgreSQL uses the first line that matches, so the two peer lines must stand before the
    // general password line. The map is needed because peer authentication otherwise asks for
    // equal names: with user ali and role app, the second file's line "zuzuduzar ali app" lets ali
    // log in as app.
    const QByteArray hbaText = QStringLiteral("local all %1 peer\n"
                                              "local all %2 peer map=zuzuduzar\n"
                                              "local all all scram-sha-256\n")
                                   .arg(osUserName(), role)
                                   .toUtf8();
    const QByteArray identText = QStringLiteral("zuzuduzar %1 %2\n").arg(osUserName(), role).toUtf8();
    bool changed = false;
    for (const auto& [name, text] : {std::pair{QStringLiteral("/pg_hba.conf"), hbaText},
                                     std::pair{QStringLiteral("/pg_ident.conf"), identText}}) {
        QFile file(dir + name);
        // An unchanged file is left alone, so the result tells whether a running server has to
        // reload its rules.
        if (file.open(QIODevice::ReadOnly) && file.readAll() == text)
            continue;
        // A file that was opened for reading must be closed before it can be opened again for
        // writing.
        file.close();
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            throw DbError(QStringLiteral("Cannot write %1").arg(file.fileName()));
        file.write(text);
        changed = true;
    }
    return changed;
}

// The order matters: the account must exist before chown can name it, and the folder must belong
// to it before initdb, running as that account, can fill it.
void createCluster(const QString& dir)
{
    ensureServerAccount();
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("Cannot create the database folder %1").arg(dir));
    // The owner alone gets access (0700); PostgreSQL does not start on a data folder that is open
    // to other users.
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    giveToServerAccount(dir);

    // The superuser is named after the operating-system user, not after the account that runs
    // initdb. As root, the files belong to zzdb while the superuser role is called root, which is
    // what peer authentication compares with the connecting user.
    const Result init =
        runTool(QStringLiteral("initdb"),
                {QStringLiteral("-D"), dir, QStringLiteral("-U"), osUserName(), QStringLiteral("-E"),
                 QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                 QStringLiteral("--auth-local=peer"), QStringLiteral("--auth-host=scram-sha-256")});
    if (init.exitCode != 0)
        throw DbError(
            QStringLiteral("The local database could not be created (initdb):\n%1").arg(init.output));

    // Replaces the log-on rules that initdb has just written, before the server first starts.
    writeAccessRules(dir);

    // Settings in this file override those in postgresql.conf, so they are appended here. An empty
    // listen_addresses turns TCP off; the port still counts, because it is part of the socket's
    // file name in the data folder (.s.PGSQL.54329).
    QFile conf(dir + QStringLiteral("/postgresql.auto.conf"));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Append))
        throw DbError(QStringLiteral("Cannot write %1").arg(conf.fileName()));
    conf.write(QStringLiteral("listen_addresses = ''\n"
                              "port = %1\n"
                              "unix_socket_directories = '%2'\n"
                              "password_encryption = 'scram-sha-256'\n")
                   .arg(EmbeddedServer::kPort)
                   .arg(dir)
                   .toUtf8());
    conf.close();
    // Given a second time, for whatever was written as root since initdb ran.
    giveToServerAccount(dir);
}

// The memory settings, sized from this machine's memory, in a file of their
// own that the server's configuration includes: written before each start, so
// that a cluster made by an earlier version gets them too and a machine that
// gained memory uses it. A setting made with ALTER SYSTEM still wins (the
// server reads postgresql.auto.conf last).
void writeMemorySettings(const QString& dir)
{
    const QString name = QStringLiteral("zuzuduzar-memory.conf");
    QFile settings(dir + QLatin1Char('/') + name);
    if (!settings.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Cannot write %1").arg(settings.fileName()));
    settings.write(
        ServerMemory::configText(ServerMemory::forMemory(ServerMemory::physicalMemory())).toUtf8());
    settings.close();

    // A relative include is looked up beside the including file, so the bare name is enough and
    // the cluster folder can have any path.
    const QByteArray include = QStringLiteral("include_if_exists = '%1'\n").arg(name).toUtf8();
    QFile conf(dir + QStringLiteral("/postgresql.conf"));
    if (!conf.open(QIODevice::ReadWrite))
        throw DbError(QStringLiteral("Cannot write %1").arg(conf.fileName()));
    // The include line is added once: at the next start it is found and postgresql.conf stays as
    // it is, while the settings file above is written anew.
    if (!conf.readAll().contains(include)) {
        conf.seek(conf.size());
        conf.write("\n# Memory sized by the program from this machine's memory.\n" + include);
    }
    conf.close();
    giveToServerAccount(settings.fileName());
}

// "pg_ctl status" exits with 0 only for a running server; a stopped server and an unusable folder
// both give another code and count as not running.
bool serverRunning(const QString& dir)
{
    return runTool(QStringLiteral("pg_ctl"), {QStringLiteral("status"), QStringLiteral("-D"), dir}, 30000)
               .exitCode == 0;
}

// The -w option makes pg_ctl wait until the server accepts connections, for at most 60 seconds,
// which is within runTool's limit of 120. On return the callers can therefore connect at once.
void startServer(const QString& dir)
{
    const Result start =
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("start"), QStringLiteral("-D"), dir,
                                           QStringLiteral("-w"), QStringLiteral("-t"), QStringLiteral("60"),
                                           QStringLiteral("-l"), dir + QStringLiteral("/server.log")});
    if (start.exitCode != 0) {
        QFile log(dir + QStringLiteral("/server.log"));
        QString tail;
        if (log.open(QIODevice::ReadOnly))
            tail = QString::fromLocal8Bit(log.readAll()).right(2000);
        throw DbError(
            QStringLiteral("The local database server did not start:\n%1\n%2").arg(start.output, tail));
    }
}

// For statements such as CREATE DATABASE, which take no bound value for a name. One first
// character and up to 62 more make 63, PostgreSQL's limit for a name. The quotes keep capitals:
// MyData stays MyData instead of becoming mydata.
QString quotedIdentifier(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!allowed.match(name).hasMatch())
        throw DbError(QStringLiteral("The database name \"%1\" is not allowed: use letters, digits and "
                                     "underscores, starting with a letter.")
                          .arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

// A connection of the superuser (the operating-system user) to a database of the instance.
class SuperuserConnection
{
public:
    SuperuserConnection(const QString& dir, const QString& database)
    {
        DbTarget admin;
        admin.host = dir;
        admin.port = EmbeddedServer::kPort;
        admin.user = osUserName();
        admin.database = database;
        m_db = Db::openNamed(kName, admin);
    }
    ~SuperuserConnection()
    {
        // Qt wants no handle left on a connection when it is removed, so the member is emptied
        // first. Copies taken with db() must be gone by then as well.
        m_db = QSqlDatabase();
        Db::closeNamed(kName);
    }
    QSqlDatabase db() const { return m_db; }

private:
    static inline const QString kName = QStringLiteral("zz_embedded_admin");
    QSqlDatabase m_db;
};

// The application role exists, may log in, and is no superuser.
void ensureApplicationRole(const QString& dir, bool rulesChanged)
{
    const QString role = EmbeddedServer::applicationRole();
    SuperuserConnection admin(dir, QStringLiteral("postgres"));
    const bool exists =
        Db::scalar(admin.db(), QStringLiteral("SELECT count(*) FROM pg_roles WHERE rolname = ?"), {role})
            .toInt() > 0;
    if (!exists)
        Db::execScript(admin.db(), QStringLiteral("CREATE ROLE %1 LOGIN NOSUPERUSER NOCREATEDB NOCREATEROLE "
                                                  "NOREPLICATION NOBYPASSRLS")
                                       .arg(quotedIdentifier(role)));
    // Tells a running server to read the log-on rules again. The call returns before that has
    // happened, which is why ensureRunning calls waitForRules later.
    if (rulesChanged)
        Db::scalar(admin.db(), QStringLiteral("SELECT pg_reload_conf()"));
}

// A database made by an earlier version of the program belongs to the
// superuser: the application role becomes the owner of it and of everything in
// its schema (objects of extensions stay with the superuser).
void handOver(const QString& dir, const QString& database)
{
    const QString role = EmbeddedServer::applicationRole();
    SuperuserConnection admin(dir, database);
    const QString owner =
        Db::scalar(admin.db(), QStringLiteral("SELECT pg_get_userbyid(datdba) FROM pg_database "
                                              "WHERE datname = current_database()"))
            .toString();
    // The database's owner stands for the whole handover: it changes in the same transaction as
    // the objects, so the work is not repeated at later starts.
    if (owner == role)
        return;
    // Declared after admin and so destroyed before it: when a statement throws, the rollback still
    // has an open connection.
    Transaction tx(admin.db());
    // A DO block takes no bound values, so the role's name is passed in a setting. The last
    // argument, true, limits it to this transaction, so it must be set after the transaction
    // begins.
    Db::exec(admin.db(), QStringLiteral("SELECT set_config('zz.app_role', ?, true)"), {role});
    // Relations, routines and types are handled in separate loops, each skipping what already
    // belongs to the role. A sequence tied to a table column is left out, because it follows its
    // table and PostgreSQL refuses to change its owner alone. Names from regclass, regprocedure
    // and regtype come ready quoted, hence %s; plain names need %I.
    Db::execScript(admin.db(), QStringLiteral(R"sql(
DO $$
DECLARE
    target text := current_setting('zz.app_role');
    r record;
BEGIN
    EXECUTE format('ALTER DATABASE %I OWNER TO %I', current_database(), target);
    EXECUTE format('ALTER SCHEMA public OWNER TO %I', target);
    FOR r IN
        SELECT c.oid::regclass AS name, c.relkind
        FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
        WHERE n.nspname = 'public' AND c.relkind IN ('r', 'p', 'v', 'm', 'S', 'f')
          AND pg_get_userbyid(c.relowner) <> target
          AND NOT EXISTS (SELECT 1 FROM pg_depend d
                          WHERE d.classid = 'pg_class'::regclass AND d.objid = c.oid
                            AND d.deptype IN ('a', 'i', 'e'))
    LOOP
        EXECUTE format('ALTER %s %s OWNER TO %I',
                       CASE r.relkind WHEN 'v' THEN 'VIEW' WHEN 'm' THEN 'MATERIALIZED VIEW'
                                      WHEN 'S' THEN 'SEQUENCE' WHEN 'f' THEN 'FOREIGN TABLE'
                                      ELSE 'TABLE' END,
                       r.name, target);
    END LOOP;
    FOR r IN
        SELECT p.oid::regprocedure AS name
        FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace
        WHERE n.nspname = 'public' AND pg_get_userbyid(p.proowner) <> target
          AND NOT EXISTS (SELECT 1 FROM pg_depend d
                          WHERE d.classid = 'pg_proc'::regclass AND d.objid = p.oid AND d.deptype = 'e')
    LOOP
        EXECUTE format('ALTER ROUTINE %s OWNER TO %I', r.name, target);
    END LOOP;
    FOR r IN
        SELECT t.oid::regtype AS name
        FROM pg_type t JOIN pg_namespace n ON n.oid = t.typnamespace
        WHERE n.nspname = 'public' AND t.typtype IN ('d', 'e') AND pg_get_userbyid(t.typowner) <> target
          AND NOT EXISTS (SELECT 1 FROM pg_depend d
                          WHERE d.classid = 'pg_type'::regclass AND d.objid = t.oid AND d.deptype = 'e')
    LOOP
        EXECUTE format('ALTER TYPE %s OWNER TO %I', r.name, target);
    END LOOP;
END
$$;
)sql"));
    tx.commit();
}

// The server reads changed log-on rules a moment after the reload signal.
void waitForRules(const DbTarget& target)
{
    // The probe logs in as the application role, the one the new rules are for, but to "postgres",
    // since the target database may still have to be created.
    DbTarget probe = target;
    probe.database = QStringLiteral("postgres");
    const QString name = QStringLiteral("zz_embedded_probe");
    // Up to 50 tries with 100 ms between them, about 5 seconds of waiting. If none succeeds the
    // function returns without an error, and the caller's own connection attempt shows the
    // problem.
    for (int attempt = 0; attempt < 50; ++attempt) {
        try {
            Db::openNamed(name, probe);
            Db::closeNamed(name);
            return;
        } catch (const DbError&) {
            QThread::msleep(100);
        }
    }
}

bool databaseExistsIn(const QString& dir, const QString& database)
{
    SuperuserConnection admin(dir, QStringLiteral("postgres"));
    return Db::scalar(admin.db(), QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"),
                      {database})
               .toInt() > 0;
}

} // namespace

QString EmbeddedServer::serverAccount()
{
    return QStringLiteral("zzdb");
}

// The variable wins over root's fixed folder, and that over the user's data folder. The path
// serves both as the cluster folder and as the socket folder clients connect to, so it must be the
// same for starting and for connecting.
QString EmbeddedServer::dataFolder()
{
    const QString fromEnv = qEnvironmentVariable("ZZ_EMBEDDED_PGDATA");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    if (runningAsRoot())
        return QStringLiteral("/var/lib/zuzuduzar/pgsql");
    return QDir::cleanPath(AppPaths::dataFolder() + QStringLiteral("pgsql"));
}

DbTarget EmbeddedServer::superuserTarget(const QString& database)
{
    DbTarget admin;
    admin.host = dataFolder();
    admin.port = kPort;
    admin.user = osUserName();
    admin.database = database;
    return admin;
}

// A blank setting falls back to the default. A changed role also changes the text of the log-on
// rules, so the next ensureRunning rewrites and reloads them, creates the role and hands the
// database over to it.
QString EmbeddedServer::applicationRole()
{
    const QString role = AppSettings::get(AppSettings::ApplicationRole).toString().trimmed();
    return role.isEmpty() ? AppSettings::defaultValue(AppSettings::ApplicationRole).toString() : role;
}

DbTarget EmbeddedServer::ensureRunning(const QString& database)
{
    // Called for its check alone: a name that is not allowed throws here, before a folder or a
    // server is touched.
    quotedIdentifier(database);
    const QString dir = dataFolder();
    // initdb writes PG_VERSION, so its presence marks an existing cluster.
    if (!QFile::exists(dir + QStringLiteral("/PG_VERSION")))
        createCluster(dir);
    // For a cluster created just now the rules already match and this gives false: the server
    // reads them at its start, and neither reload nor wait is needed.
    const bool rulesChanged = writeAccessRules(dir);
    // Memory settings are written only ahead of a start; a server that is already running keeps
    // what it has.
    if (!serverRunning(dir)) {
        writeMemorySettings(dir);
        startServer(dir);
    }
    ensureApplicationRole(dir, rulesChanged);
    if (databaseExistsIn(dir, database))
        handOver(dir, database);

    DbTarget target;
    target.host = dir;
    target.port = kPort;
    target.user = applicationRole();
    target.database = database;
    if (rulesChanged)
        waitForRules(target);
    return target;
}

bool EmbeddedServer::databaseExists(const QString& database)
{
    return databaseExistsIn(dataFolder(), database);
}

// initdb makes template0, template1 and postgres. The first two are marked as templates and the
// third is excluded by name, so a fresh cluster counts 0.
bool EmbeddedServer::holdsNoDatabase()
{
    SuperuserConnection admin(dataFolder(), QStringLiteral("postgres"));
    return Db::scalar(admin.db(), QStringLiteral("SELECT count(*) FROM pg_database "
                                                 "WHERE NOT datistemplate AND datname <> 'postgres'"))
               .toInt() == 0;
}

void EmbeddedServer::createDatabase(const QString& database)
{
    SuperuserConnection admin(dataFolder(), QStringLiteral("postgres"));
    // Sent outside a Transaction, because PostgreSQL does not allow CREATE DATABASE in one.
    // template0 is the template that accepts any encoding and locale.
    Db::execScript(admin.db(),
                   QStringLiteral("CREATE DATABASE %1 OWNER %2 TEMPLATE template0 ENCODING 'UTF8' "
                                  "LOCALE 'C.UTF-8'")
                       .arg(quotedIdentifier(database), quotedIdentifier(applicationRole())));
    // Since PostgreSQL 15 the schema public belongs to pg_database_owner, that
    // is the role; nothing more to hand over.
}

// The fast mode rolls back open transactions and disconnects clients instead of waiting for them.
// Without a cluster nothing is run.
void EmbeddedServer::stop()
{
    const QString dir = dataFolder();
    if (QFile::exists(dir + QStringLiteral("/PG_VERSION")))
        runTool(QStringLiteral("pg_ctl"), {QStringLiteral("stop"), QStringLiteral("-D"), dir,
                                           QStringLiteral("-m"), QStringLiteral("fast")});
}

} // namespace zz
