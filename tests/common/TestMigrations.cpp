/*
 * Applies folders of numbered SQL files to a fresh database and checks which of them run, in what
 * order, and which versions end up in schema_version. Each test writes its files into a temporary
 * folder, calls apply() and compares the returned names with the tables and rows left in the
 * database.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <Migrations.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {

// f is closed when it goes out of scope at the end of the helper, so the whole text is on disk
// before a test calls apply().
void writeFile(const QString& folder, const QString& name, const QString& sql)
{
    QFile f(folder + QLatin1Char('/') + name);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(sql.toUtf8());
}

bool tableExists(const QString& name)
{
    // to_regclass returns NULL for an unknown name instead of raising an error, so a missing table
    // reads as false.
    return Db::scalar(QStringLiteral("SELECT to_regclass(?) IS NOT NULL"), {name}).toBool();
}

QList<int> recordedAbove(int version)
{
    QList<int> versions;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT version FROM schema_version WHERE version > ? ORDER BY 1"),
                           {version});
    while (q.next())
        versions << q.value(0).toInt();
    return versions;
}

} // namespace

class TestMigrations : public QObject
{
    Q_OBJECT
private slots:
    void init() { test::TestDatabase::createFresh(); }

    // Files land out of order when modules add them in parallel: a version
    // below the highest recorded one still runs, once.
    void everyMissingVersionRunsAlsoBelowTheHighest()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), QStringLiteral("901_first.sql"),
                  QStringLiteral("CREATE TABLE gap_first (a int);"));
        writeFile(dir.path(), QStringLiteral("903_third.sql"),
                  QStringLiteral("CREATE TABLE gap_third (a int);"));
        const Migrations migrations(dir.path());
        QCOMPARE(migrations.apply(Db::adoc()),
                 QStringList({QStringLiteral("901_first.sql"), QStringLiteral("903_third.sql")}));

        // Written after 903 is recorded, so a comparison with the highest version alone would miss
        // it. The inserted row lets the count at the end reveal a second run.
        writeFile(dir.path(), QStringLiteral("902_second.sql"),
                  QStringLiteral("CREATE TABLE gap_second (a int); INSERT INTO gap_second VALUES (1);"));
        QCOMPARE(migrations.missing(Db::adoc()), QStringList({QStringLiteral("902_second.sql")}));
        QCOMPARE(migrations.apply(Db::adoc()), QStringList({QStringLiteral("902_second.sql")}));
        QVERIFY(tableExists(QStringLiteral("gap_second")));
        QCOMPARE(recordedAbove(900), QList<int>({901, 902, 903}));

        // Nothing runs twice.
        QCOMPARE(migrations.apply(Db::adoc()), QStringList());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM gap_second")).toInt(), 1);
    }

    // Several missing versions run in version order, whatever was recorded between them.
    void missingVersionsRunInOrder()
    {
        QTemporaryDir dir;
        writeFile(dir.path(), QStringLiteral("920_b.sql"), QStringLiteral("CREATE TABLE gap_order (a int);"));
        // Version 920 is recorded by hand and its table is made here, so running 920_b.sql as well
        // would fail on its CREATE TABLE.
        Db::exec(QStringLiteral("INSERT INTO schema_version(version, name) VALUES (920, '920_b.sql')"));
        Db::exec(QStringLiteral("CREATE TABLE gap_order (step text)"));
        writeFile(dir.path(), QStringLiteral("910_a.sql"),
                  QStringLiteral("INSERT INTO gap_order VALUES ('910');"));
        writeFile(dir.path(), QStringLiteral("930_c.sql"),
                  QStringLiteral("INSERT INTO gap_order VALUES ('930');"));
        QCOMPARE(Migrations(dir.path()).apply(Db::adoc()),
                 QStringList({QStringLiteral("910_a.sql"), QStringLiteral("930_c.sql")}));
        // ctid is a row's physical position, which in this new, insert-only table follows the
        // order of the inserts, so the joined text shows which file ran first.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT string_agg(step, ',' ORDER BY ctid) FROM gap_order"))
                     .toString(),
                 QStringLiteral("910,930"));
    }
};

ZZ_REGISTER_TEST(TestMigrations)
#include "TestMigrations.moc"
