#include "EmbeddedServer.h"

#include "AppPaths.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QStandardPaths>
#include <unistd.h>

namespace zz {

namespace {

const QString kBin = QStringLiteral("/usr/lib/postgresql/15/bin/");

bool runningAsRoot()
{
    return ::geteuid() == 0;
}

QString osUserName()
{
    QString name = qEnvironmentVariable("USER");
    if (runningAsRoot())
        return QStringLiteral("root");
    if (name.isEmpty())
        name = qEnvironmentVariable("LOGNAME");
    return name;
}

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
        args.prepend(program);
        args.prepend(QStringLiteral("--"));
        args.prepend(EmbeddedServer::serverAccount());
        args.prepend(QStringLiteral("-u"));
        program = QStringLiteral("runuser");
    }
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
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
    add.start(QStringLiteral("useradd"), {QStringLiteral("--system"), QStringLiteral("--no-create-home"),
                                           QStringLiteral("--home-dir"), QStringLiteral("/nonexistent"),
                                           QStringLiteral("--shell"), QStringLiteral("/usr/sbin/nologin"),
                                           EmbeddedServer::serverAccount()});
    add.waitForFinished(30000);
    if (add.exitCode() != 0)
        throw DbError(QStringLiteral("Cannot create the system account %1 for the database server: %2")
                          .arg(EmbeddedServer::serverAccount(), QString::fromLocal8Bit(add.readAllStandardError())));
}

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

void createCluster(const QString& dir)
{
    ensureServerAccount();
    if (!QDir().mkpath(dir))
        throw DbError(QStringLiteral("Cannot create the database folder %1").arg(dir));
    QFile::setPermissions(dir, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    giveToServerAccount(dir);

    const Result init = runTool(QStringLiteral("initdb"),
                                {QStringLiteral("-D"), dir, QStringLiteral("-U"), osUserName(),
                                 QStringLiteral("-E"), QStringLiteral("UTF8"), QStringLiteral("--locale=C.UTF-8"),
                                 QStringLiteral("--auth-local=peer"), QStringLiteral("--auth-host=scram-sha-256")});
    if (init.exitCode != 0)
        throw DbError(QStringLiteral("The local database could not be created (initdb):\n%1").arg(init.output));

    // The operating-system user logs in by peer authentication; any other role
    // needs its password. Nothing listens on the network.
    QFile hba(dir + QStringLiteral("/pg_hba.conf"));
    if (!hba.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw DbError(QStringLiteral("Cannot write %1").arg(hba.fileName()));
    hba.write(QStringLiteral("local all %1 peer\n"
                             "local all all scram-sha-256\n")
                  .arg(osUserName())
                  .toUtf8());
    hba.close();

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
    giveToServerAccount(dir);
}

bool serverRunning(const QString& dir)
{
    return runTool(QStringLiteral("pg_ctl"), {QStringLiteral("status"), QStringLiteral("-D"), dir}, 30000)
               .exitCode == 0;
}

void startServer(const QString& dir)
{
    const Result start = runTool(QStringLiteral("pg_ctl"),
                                 {QStringLiteral("start"), QStringLiteral("-D"), dir, QStringLiteral("-w"),
                                  QStringLiteral("-t"), QStringLiteral("60"), QStringLiteral("-l"),
                                  dir + QStringLiteral("/server.log")});
    if (start.exitCode != 0) {
        QFile log(dir + QStringLiteral("/server.log"));
        QString tail;
        if (log.open(QIODevice::ReadOnly))
            tail = QString::fromLocal8Bit(log.readAll()).right(2000);
        throw DbError(QStringLiteral("The local database server did not start:\n%1\n%2").arg(start.output, tail));
    }
}

QString quotedIdentifier(const QString& name)
{
    static const QRegularExpression allowed(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]{0,62}$"));
    if (!allowed.match(name).hasMatch())
        throw DbError(QStringLiteral("The database name \"%1\" is not allowed: use letters, digits and "
                                     "underscores, starting with a letter.")
                          .arg(name));
    return QLatin1Char('"') + name + QLatin1Char('"');
}

void ensureDatabase(const DbTarget& server, const QString& database)
{
    const QString connection = QStringLiteral("zz_embedded_admin");
    {
        DbTarget admin = server;
        admin.database = QStringLiteral("postgres");
        QSqlDatabase db = Db::openNamed(connection, admin);
        const bool exists =
            Db::scalar(db, QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {database}).toInt() > 0;
        if (!exists)
            Db::execScript(db, QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                              "LOCALE 'C.UTF-8'")
                                   .arg(quotedIdentifier(database)));
    }
    Db::closeNamed(connection);
}

} // namespace

QString EmbeddedServer::serverAccount()
{
    return QStringLiteral("zzdb");
}

QString EmbeddedServer::dataFolder()
{
    const QString fromEnv = qEnvironmentVariable("ZZ_EMBEDDED_PGDATA");
    if (!fromEnv.isEmpty())
        return QDir::cleanPath(fromEnv);
    if (runningAsRoot())
        return QStringLiteral("/var/lib/zuzuduzar/pgsql");
    return QDir::cleanPath(AppPaths::dataFolder() + QStringLiteral("pgsql"));
}

DbTarget EmbeddedServer::ensureRunning(const QString& database)
{
    const QString dir = dataFolder();
    if (!QFile::exists(dir + QStringLiteral("/PG_VERSION")))
        createCluster(dir);
    if (!serverRunning(dir))
        startServer(dir);

    DbTarget target;
    target.host = dir;
    target.port = kPort;
    target.user = osUserName();
    target.database = database;
    ensureDatabase(target, database);
    return target;
}

void EmbeddedServer::stop()
{
    const QString dir = dataFolder();
    if (QFile::exists(dir + QStringLiteral("/PG_VERSION")))
        runTool(QStringLiteral("pg_ctl"),
                {QStringLiteral("stop"), QStringLiteral("-D"), dir, QStringLiteral("-m"), QStringLiteral("fast")});
}

} // namespace zz
