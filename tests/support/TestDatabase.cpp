/*
 * Makes and removes the PostgreSQL databases the tests run on. The first createFresh() migrates a
 * template, and each call then copies it under a new number and points the shared connection at
 * the copy, which is much cheaper than migrating again. A separate admin connection issues the
 * CREATE and DROP statements, and the process-wide State remembers what was made so that dropAll()
 * can remove it.
 */
#include "TestDatabase.h"

#include <AppPaths.h>
#include <Migrations.h>

#include <QCoreApplication>
#include <QStringList>

namespace zz::test {

namespace {
struct State
{
    // Stays empty until the template is fully migrated, which is how ensureTemplate() knows
    // whether to build it.
    QString templateName;
    QString current;
    QStringList made;
    int counter = 0;
};
State& state()
{
    static State s;
    return s;
}

const char* kAdminConnection = "zz_test_admin";

// Opened on first use and then reused. It sits on the server's postgres database because a
// database cannot be dropped from a connection to itself.
QSqlDatabase admin()
{
    if (QSqlDatabase::contains(QLatin1String(kAdminConnection)))
        return QSqlDatabase::database(QLatin1String(kAdminConnection));
    QSqlDatabase db = Db::openNamed(QLatin1String(kAdminConnection), TestDatabase::target());
    Db::exec(db, QStringLiteral("SET client_min_messages = warning"));
    return db;
}

// The process id keeps test programs running side by side apart: process 4321 gets zz_t4321_tpl,
// zz_t4321_1 and so on.
QString prefix()
{
    return QStringLiteral("zz_t%1").arg(QCoreApplication::applicationPid());
}

void ensureTemplate()
{
    auto& s = state();
    if (!s.templateName.isEmpty())
        return;
    const QString name = prefix() + QStringLiteral("_tpl");
    // Process ids come round again, so a template left by an earlier run may hold this name.
    Db::execScript(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1").arg(name));
    Db::execScript(admin(), QStringLiteral("CREATE DATABASE %1 TEMPLATE template0 ENCODING 'UTF8' "
                                           "LOCALE 'C.UTF-8'")
                                .arg(name));
    // Noted before the migration runs, so dropAll() also covers a template whose migration throws.
    s.made << name;
    {
        // The inner block ends the handle's life before the connection is removed, as Qt requires.
        // The connection must then be closed because PostgreSQL does not copy a template while
        // another session is connected to it.
        QSqlDatabase db = Db::openNamed(QStringLiteral("zz_test_tpl"), TestDatabase::target(name));
        Migrations(AppPaths::migrationsFolder()).apply(db);
    }
    Db::closeNamed(QStringLiteral("zz_test_tpl"));
    s.templateName = name;
}
} // namespace

DbTarget TestDatabase::target(const QString& database)
{
    DbTarget t;
    t.host = qEnvironmentVariable("ZZ_TEST_PGHOST", QStringLiteral("/tmp"));
    t.port = qEnvironmentVariableIntValue("ZZ_TEST_PGPORT");
    // An unset or non-numeric variable reads as 0 and falls back to the usual port.
    if (t.port == 0)
        t.port = 5432;
    t.user = qEnvironmentVariable("ZZ_TEST_PGUSER");
    t.database = database;
    return t;
}

QString TestDatabase::socketServerName()
{
    const DbTarget t = target();
    return t.host + QLatin1Char(':') + QString::number(t.port);
}

QString TestDatabase::createFresh()
{
    ensureTemplate();
    auto& s = state();
    const QString name = prefix() + QStringLiteral("_%1").arg(++s.counter);
    Db::closeShared();
    Db::execScript(admin(), QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, s.templateName));
    s.made << name;
    s.current = name;
    Db::openShared(target(name));
    return name;
}

QSqlDatabase TestDatabase::openSecond(const QString& connectionName)
{
    // Needs an earlier createFresh(), which sets the current name.
    return Db::openNamed(connectionName, target(state().current));
}

QString TestDatabase::currentName()
{
    return state().current;
}

void TestDatabase::dropAll()
{
    auto& s = state();
    if (s.made.isEmpty())
        return;
    Db::closeShared();
    for (const QString& name : QSqlDatabase::connectionNames())
        if (name != QLatin1String(kAdminConnection))
            Db::closeNamed(name);
    // On the throwaway server of scripts/test.sh the databases go with the
    // server; dropping each one costs a checkpoint, minutes on a busy machine.
    const bool serverIsThrownAway = qEnvironmentVariableIntValue("ZZ_TEST_SCRATCH_SERVER") == 1;
    // Goes from newest to oldest, so the template is dropped last. FORCE ends sessions still
    // connected, and a failed drop does not keep the rest from being tried.
    for (auto it = s.made.crbegin(); it != s.made.crend() && !serverIsThrownAway; ++it) {
        try {
            Db::execScript(admin(), QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(*it));
        } catch (const DbError&) {
        }
    }
    // With the name cleared, a later createFresh() would build a new template; the counter simply
    // runs on.
    s.made.clear();
    s.templateName.clear();
    Db::closeNamed(QLatin1String(kAdminConnection));
}

} // namespace zz::test
