/*
 * Replays one migration on a register that holds repeated persons and checks what it keeps, sets
 * aside and forbids. A fresh database already has the migration in it, so the test first takes its
 * objects away, then inserts the repeated rows and runs the SQL file again. The order matters:
 * with the unique keys still present the repeated rows could not be inserted.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <AppPaths.h>
#include <Database.h>

#include <QFile>
#include <QTest>

using namespace zz;

// The migration that gives the turn queue and the waiting list their keys, on
// a register that already repeats persons in them: the earliest row of each
// person stays, the others are kept aside, nothing is lost.
class TestTaxiMigration : public QObject
{
    Q_OBJECT

    static QString migrationText()
    {
        // The SQL comes from the migrations folder the program uses, so the test follows changes
        // to that file.
        QFile f(AppPaths::migrationsFolder() + QStringLiteral("/060_taxi_dispatch.sql"));
        if (!f.open(QIODevice::ReadOnly))
            qFatal("migration 060 not found");
        return QString::fromUtf8(f.readAll());
    }

    // The register as it was before the migration.
    static void undoMigration()
    {
        // Each object dropped here must exist, since no statement says IF EXISTS. An object added
        // to the migration needs its removal here, or running the migration a second time may
        // collide with it.
        Db::execScript(Db::adoc(), QStringLiteral(R"(
            DROP TABLE taxitel_queue_duplicate_review;
            DROP INDEX taxitel_turn_person_key;
            DROP INDEX taxitel_expect_person_key;
            DROP INDEX taxitel_turn_order_idx;
            CREATE INDEX taxitel_turn_sdate_idx ON taxitel_turn (sdate);
            ALTER TABLE taxitel_service DROP COLUMN tasviye_code_person, DROP COLUMN tasviye_time,
                DROP CONSTRAINT taxitel_service_darsad_percent;
            ALTER TABLE taxitel_setting DROP CONSTRAINT taxitel_setting_darsad_percent;
            DROP INDEX taxitel_service_path_idx;
            DROP INDEX taxitel_service_machine_idx;
        )"));
    }

private slots:
    // Qt calls this before each test function.
    void init() { test::TestDatabase::createFresh(); }

    void repeatedPersonsAreKeptAside()
    {
        undoMigration();
        // Driver 21 stands in the queue three times, and his earliest row is id 2 (07:00:01), not
        // the lowest id. The trip with 150 percent can be stored only while the percent constraint
        // is gone.
        Db::execScript(Db::adoc(), QStringLiteral(R"(
            INSERT INTO taxitel_turn (id, code_person, sdate) VALUES
                (1, 21, '2026-04-23 07:00:05'), (2, 21, '2026-04-23 07:00:01'), (3, 22, '2026-04-23 07:00:03'),
                (4, 21, '2026-04-23 07:00:09');
            INSERT INTO taxitel_expect (id, code_person, descrip, sdate) VALUES
                (1, 10, 'first call', '2026-04-23 07:00:00'), (2, 10, 'second call', '2026-04-23 07:10:00');
            INSERT INTO taxitel_service (code_person, darsad) VALUES (10, 150);
        )"));
        Db::execScript(Db::adoc(), migrationText());

        QSqlQuery turn = Db::exec(QStringLiteral("SELECT id FROM taxitel_turn ORDER BY sdate, id"));
        QList<int> kept;
        while (turn.next())
            kept << turn.value(0).toInt();
        // Id 2 at 07:00:01 comes before id 3 at 07:00:03; ids 1 and 4 repeat driver 21 and are
        // gone.
        QCOMPARE(kept, (QList<int>{2, 3}));
        QSqlQuery aside = Db::exec(QStringLiteral(
            "SELECT queue, id, descrip FROM taxitel_queue_duplicate_review ORDER BY queue, id"));
        QStringList rows;
        while (aside.next())
            rows << aside.value(0).toString() + QLatin1Char(' ') + aside.value(1).toString() +
                        QLatin1Char(' ') + aside.value(2).toString();
        // Turn rows have no description, so their text ends in the separating space.
        QCOMPARE(rows, (QStringList{QStringLiteral("taxitel_expect 2 second call"),
                                    QStringLiteral("taxitel_turn 1 "), QStringLiteral("taxitel_turn 4 ")}));
        // The keys hold from now on; an old trip with a wrong percent stays readable.
        QVERIFY_THROWS_EXCEPTION(
            DbError, Db::exec(QStringLiteral("INSERT INTO taxitel_turn (code_person) VALUES (22)")));
        // 101 is refused for a new row, although the stored 150 outlived the migration.
        QVERIFY_THROWS_EXCEPTION(
            DbError, Db::exec(QStringLiteral("INSERT INTO taxitel_service (darsad) VALUES (101)")));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT darsad FROM taxitel_service")).toInt(), 150);
    }
};

// Registration runs during static initialization, before main() starts.
ZZ_REGISTER_TEST(TestTaxiMigration)
#include "TestTaxiMigration.moc"
