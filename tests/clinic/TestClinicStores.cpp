/*
 * Checks the service and act stores directly, without any window: numbering, searches, parsing of
 * quantities, share arithmetic, saving and deleting. For each test, init creates an empty
 * database, sets the session and fixes the clock, so the expected codes and numbers start from 1.
 * Item amounts come from FillItemShares, the items are collected in an ActDraft, and
 * ActStore::save writes them together with the header's total. Two tests run the same work on two
 * connections at once to show that simultaneous stations never share a number.
 */
#include "ClinicFixture.h"
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ActStore.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <ServiceStore.h>
#include <SessionState.h>

#include <QSqlQuery>
#include <QTest>
#include <QThread>
#include <QtConcurrent>

#include <functional>

using namespace zz;

namespace {

// Runs `work` on two threads at once, each with a connection of its own to
// the test database (two workstations); returns what each produced.
QList<QList<qint64>> onTwoStations(const std::function<qint64(QSqlDatabase)>& work, int times)
{
    // The work and its count are captured by value, since the lambda runs on pool threads.
    auto station = [work, times](int n) {
        // Qt keeps connections by name, so each station needs a name of its own.
        const QString name = QStringLiteral("station_%1").arg(n);
        QList<qint64> got;
        {
            // Opened inside the worker because a Qt connection belongs to its thread; the block
            // ends the handle before closeNamed removes the connection.
            QSqlDatabase db = test::TestDatabase::openSecond(name);
            for (int i = 0; i < times; ++i)
                got << work(db);
        }
        Db::closeNamed(name);
        return got;
    };
    // Both are started before either result is asked for; waiting for the first one here would run
    // the stations one after the other.
    QFuture<QList<qint64>> a = QtConcurrent::run(station, 1);
    QFuture<QList<qint64>> b = QtConcurrent::run(station, 2);
    // result() blocks until its station has finished, so both are done when the lists are
    // returned.
    return {a.result(), b.result()};
}

} // namespace

// The tests share no data: each starts from the empty database that init creates and stores the
// rows it needs.
class TestClinicStores : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        session().TodayDate = QStringLiteral("1405/02/03");
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(9, 30, 12)));
        // The script mode and the shown texts are global; cleanup ends the mode again so that it
        // does not reach other tests.
        Prompt::startScript();
        Prompt::clearShown();
    }

    void cleanup()
    {
        Prompt::stopScript();
        Clock::reset();
    }

    // With the flag false, insert assigns the code itself; with true, it takes the code in the row
    // and refuses one that is taken.
    void firstServiceCodeIsOneAndTypedCodesAreChecked()
    {
        QCOMPARE(ServiceStore::proposedCode(), 1);
        // Code 0 because insert is to choose one. The name is typed with Arabic yeh on purpose,
        // for the spelling check below.
        ServiceRow row = test::service(0, QStringLiteral("ويزيت"), "55000").row;
        const auto first = ServiceStore::insert(row, false);
        QVERIFY(first.ok);
        QCOMPARE(first.code, 1);
        // Arabic letters are stored as Persian ones.
        QCOMPARE(ServiceStore::read(1)->name, QStringLiteral("ویزیت"));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT ins_time FROM service")).toDateTime(),
                 QDateTime(QDate(2026, 4, 23), QTime(9, 30, 12)));

        row.code = 1;
        const auto taken = ServiceStore::insert(row, true);
        QVERIFY(!taken.ok);
        QCOMPARE(taken.message, ServiceStore::codeTakenText(1));
        // A name of blanks counts as empty. The flag is false here, so the row's code 1 cannot
        // cause the refusal.
        row.name = QStringLiteral("  ");
        QCOMPARE(ServiceStore::insert(row, false).message, ServiceStore::emptyNameText());
        // Neither refusal left a row behind.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM service")).toInt(), 1);
    }

    // Two stations insert 15 services each. 30 different codes with a maximum of 30 mean exactly 1
    // to 30, without a repeat or a gap.
    void twoStationsAddingServicesGetDifferentCodes()
    {
        const auto codes = onTwoStations(
            [](QSqlDatabase db) {
                // The builder only makes the row in memory; insert writes it over the station's
                // own connection, passed as the last argument.
                const auto r =
                    ServiceStore::insert(test::service(0, QStringLiteral("خدمت"), "10").row, false, db);
                // Failures are reported as -1, so the check after the loop can find them in the
                // set.
                return r.ok ? r.code : qint64(-1);
            },
            15);
        QSet<qint64> all;
        for (const auto& list : codes)
            for (qint64 c : list)
                all << c;
        QCOMPARE(all.size(), 30);
        QVERIFY(!all.contains(-1));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT max(code_service) FROM service")).toInt(), 30);
    }

    void search_data()
    {
        // The codes are listed in result order: matches are sorted by name, while an empty search
        // gives the highest code first.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("codes");
        // Names: 1 "الف ۱۵" (15 in the name), 2 "ب" with second code X15, 3 "پ" barcode 4150,
        // 15 "ت", 20 "ث" with row_id 15, 21 "ج" with a quote.
        QTest::newRow("15: name, second code, barcode, code and row number by name")
            << "15" << QList<qint64>{1, 2, 3, 15, 20};
        QTest::newRow("Persian digits") << "۱۵" << QList<qint64>{1, 2, 3, 15, 20};
        // Text that is not a number is not compared with codes; the small x still finds the second
        // code X15.
        QTest::newRow("x15: no code condition") << "x15" << QList<qint64>{2};
        QTest::newRow("blanks around") << "  x15\t" << QList<qint64>{2};
        QTest::newRow("a quote is text") << "o'c" << QList<qint64>{21};
        // The sign is searched for as text. Taken as a wildcard it would return the six services.
        QTest::newRow("percent finds nothing") << "%" << QList<qint64>{};
        // Six codes and not ten, because only six services are stored.
        QTest::newRow("empty: the ten newest") << "" << QList<qint64>{21, 20, 15, 3, 2, 1};
    }

    // The six services are stored again for each row of data, as init empties the database in
    // between.
    void search()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, codes);
        test::service(1, QStringLiteral("الف 15"), "1").store();
        test::service(2, QStringLiteral("ب"), "1").communi(QStringLiteral("X15")).store();
        test::service(3, QStringLiteral("پ"), "1").barcode(QStringLiteral("4150")).store();
        test::service(15, QStringLiteral("ت"), "1").store();
        // The row number is 15 while the code is 20, so finding this service by "15" shows that
        // row numbers are searched.
        test::service(20, QStringLiteral("ث"), "1").rowId(15).store();
        test::service(21, QStringLiteral("ج o'clock"), "1").store();
        PagedQueryModel model;
        model.setStatement(ServiceStore::search(typed));
        QList<qint64> got;
        for (int r = 0; r < model.rowCount(); ++r)
            got << model.record(r).value(QStringLiteral("code_service")).toLongLong();
        // Comparing lists checks the order as well as the codes found.
        QCOMPARE(got, codes);
    }

    // A failed lookup returns code 0 and shows a text, and a successful one shows nothing. The
    // three texts at the end belong to the three failures, in order.
    void selectServiceByCode()
    {
        test::service(7, QStringLiteral("آزمایش"), "1000").store();
        ServiceLookup found = SelectServiceByCode(QStringLiteral("۷"));
        QCOMPARE(found.code, 7);
        QCOMPARE(found.row.name, QStringLiteral("آزمایش"));
        QVERIFY(Prompt::shown().isEmpty());
        QCOMPARE(SelectServiceByCode(QStringLiteral("8")).code, 0);
        // The input is not a number, so it finds nothing; were it run as SQL, the condition would
        // be true for service 7.
        QCOMPARE(SelectServiceByCode(QStringLiteral("7 or 1=1")).code, 0);
        // Stored only now, because the lookup of 8 above had to fail, and the next one needs two
        // services.
        test::service(8, QStringLiteral("دوم"), "1").store();
        // An empty code fits both stored services, and the lookup refuses to pick one of them.
        QCOMPARE(SelectServiceByCode(QString(), 0).code, 0);
        QCOMPARE(Prompt::shown(), (QStringList{kServiceNoRecord, kServiceNoRecord, kServiceMoreThanOne}));
    }

    void quantity_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("value"); // empty: refused
        QTest::newRow("whole") << "2"
                               << "2";
        // Written with the Persian decimal separator, which is a different character from the
        // comma.
        QTest::newRow("Persian digits and separator") << "۰٫۵"
                                                      << "0.5";
        // A comma separates decimals, not thousands: this is one and a quarter.
        QTest::newRow("comma") << "1,25"
                               << "1.25";
        QTest::newRow("blanks") << " 3 "
                                << "3";
        QTest::newRow("zero") << "0"
                              << "";
        QTest::newRow("negative") << "-1"
                                  << "";
        QTest::newRow("two separators") << "1.2.3"
                                        << "";
        QTest::newRow("letters") << "2x"
                                 << "";
        QTest::newRow("empty") << ""
                               << "";
        // Too many decimals are refused rather than rounded, so no quantity silently becomes zero.
        QTest::newRow("five decimals") << "0.00005"
                                       << "";
    }

    // A refused text gives an empty optional. Accepted ones are compared as strings, which also
    // fixes the way the number is written.
    void quantity()
    {
        QFETCH(QString, typed);
        QFETCH(QString, value);
        const auto q = ParseQuantity(typed);
        if (value.isEmpty())
            QVERIFY(!q);
        else
            QCOMPARE(q->toString(), value);
    }

    // The cost stays the price of one unit, while the price and the shares are multiplied by the
    // quantity, here 2.
    void itemShares()
    {
        const ServiceRow s = test::service(1, QStringLiteral("عمل"), "150000")
                                 .amount("insurance", "90000")
                                 .amount("discount", "10000")
                                 .amount("difference", "5000")
                                 .amount("person", "30000")
                                 .row;
        ActItem item;
        FillItemShares(item, s, test::money("2"));
        QCOMPARE(item.cost, test::money("150000"));
        QCOMPARE(item.price, test::money("300000"));
        QCOMPARE(item.insurance, test::money("180000"));
        QCOMPARE(item.discount, test::money("20000"));
        QCOMPARE(item.difference, test::money("10000"));
        QCOMPARE(item.person, test::money("60000"));
        // 300,000 + 10,000 difference - 20,000 discount - 180,000 insurance = 110,000.
        QCOMPARE(item.debtor, test::money("110000"));
        // The person's share does not enter the debtor.
        item.person = test::money("1");
        RecomputeItemDebtor(item);
        QCOMPARE(item.debtor, test::money("110000"));

        // 0.5 of odd ten-thousandths: halves rounded to even.
        const ServiceRow odd =
            test::service(2, QStringLiteral("ب"), "1.0003").amount("insurance", "1.0001").row;
        ActItem half;
        FillItemShares(half, odd, test::money("0.5"));
        // 0.5 x 1.0003 = 0.50015, halfway between 0.5001 and 0.5002; the even last digit wins,
        // giving 0.5002.
        QCOMPARE(half.price.toString(), QStringLiteral("0.5002"));
        // 0.5 x 1.0001 = 0.50005 goes down to the even 0.5000, where rounding halves up would give
        // 0.5001.
        QCOMPARE(half.insurance.toString(), QStringLiteral("0.5"));
        // Calculated from the rounded parts: 0.5002 - 0.5 = 0.0002, although the exact difference
        // would be 0.0001.
        QCOMPARE(half.debtor.toString(), QStringLiteral("0.0002"));

        // A cost typed in the grid sets the price only.
        ApplyItemCost(item, test::money("100000"));
        QCOMPARE(item.price, test::money("200000"));
        QCOMPARE(item.insurance, test::money("180000"));
        QCOMPARE(item.debtor, test::money("10000"));
    }

    // Follows one act through three saves: a new item, a second item with a changed first one, and
    // a removed item. The header's total must match the remaining items after the later saves.
    void actSaveNumbersItemsAndTotals()
    {
        test::person(40).name(QStringLiteral("بیمار")).store();
        const ServiceRow visit = test::service(1, QStringLiteral("ویزیت"), "55000").row;
        // The row above serves the arithmetic only; the service must also be stored, because items
        // refer to it by a database key.
        test::service(1, QStringLiteral("ویزیت"), "55000").store();
        QCOMPARE(NextActNumber(0), 0);

        ActDraft draft = ActStore::newAct(session().TodayDate);
        QCOMPARE(draft.header.number, 1);
        // Nothing is stored before the first save.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM acthdr")).toInt(), 0);
        draft.header.codePerson = 40;
        ActItem item;
        FillItemShares(item, visit, test::money("2"));
        // Numbered by hand here, while the second item below is left for save to number.
        item.rowId = draft.nextRowId();
        draft.items << item;
        draft.dirty = true;
        QVERIFY(ActStore::save(draft).ok);
        QVERIFY(!draft.dirty);
        QCOMPARE(draft.header.number, 1);
        QCOMPARE(draft.items.at(0).rowId, 1);
        // With row 1 stored this gives 1, not 2.
        QCOMPARE(NextActRowId(draft.header.id), 1);

        // A second item, and the first one's quantity changed.
        ActItem second;
        FillItemShares(second, visit, test::money("1"));
        draft.items << second;
        FillItemShares(draft.items[0], visit, test::money("3"));
        // Marks an item that already has a stored row as altered; the new second item is added
        // without the flag.
        draft.items[0].changed = true;
        QVERIFY(ActStore::save(draft).ok);

        const auto reread = ActStore::read(draft.header.id);
        QVERIFY(reread);
        QCOMPARE(reread->items.size(), 2);
        QCOMPARE(reread->items.at(1).rowId, 2);
        QCOMPARE(reread->items.at(0).qout, test::money("3"));
        // 3 x 55,000 for the changed item plus 55,000 for the second one.
        QCOMPARE(reread->header.debtor, test::money("220000"));
        QCOMPARE(reread->header.debtor, reread->debtorTotal());
        QCOMPARE(reread->header.creditor, Money());
        QCOMPARE(ActDebtorTotal(draft.header.id), test::money("220000"));
        QCOMPARE(reread->header.namePerson, QStringLiteral("بیمار"));

        // Removing an item reaches the database with the header's total.
        ActDraft edited = *reread;
        // Both halves are needed: taking the item out of the list lowers the total, and its id in
        // removedItems tells save which stored row to delete.
        edited.removedItems << edited.items.takeFirst().id;
        QVERIFY(ActStore::save(edited).ok);
        QCOMPARE(ActStore::read(draft.header.id)->header.debtor, test::money("55000"));

        // The next act gets number 2.
        ActDraft next = ActStore::newAct(session().TodayDate);
        QVERIFY(ActStore::save(next).ok);
        QCOMPARE(next.header.number, 2);
    }

    // The delete is one transaction. The items go first, so a header that refuses must bring the
    // three of them back.
    void actDeleteRemovesItemsThenHeader()
    {
        test::service(1, QStringLiteral("ویزیت"), "10").store();
        ActDraft draft = ActStore::newAct(session().TodayDate);
        for (int i = 0; i < 3; ++i) {
            ActItem item;
            FillItemShares(item, *ServiceStore::read(1), test::money("1"));
            draft.items << item;
        }
        QVERIFY(ActStore::save(draft).ok);
        // A failure halfway leaves everything: the items survive a refused header delete.
        Db::exec(QStringLiteral("CREATE FUNCTION zz_refuse() RETURNS trigger LANGUAGE plpgsql AS "
                                "$$ BEGIN RAISE EXCEPTION 'refused'; END $$"));
        Db::exec(QStringLiteral("CREATE TRIGGER refuse BEFORE DELETE ON acthdr FOR EACH ROW EXECUTE "
                                "FUNCTION zz_refuse()"));
        QVERIFY_THROWS_EXCEPTION(DbError, ActStore::remove(draft.header.id));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM actitm")).toInt(), 3);
        // Only the trigger stood in the way of the delete; the function may stay, as nothing calls
        // it any more.
        Db::exec(QStringLiteral("DROP TRIGGER refuse ON acthdr"));
        ActStore::remove(draft.header.id);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM actitm")).toInt(), 0);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM acthdr")).toInt(), 0);
    }

    void twoStationsSavingActsGetDifferentNumbers()
    {
        test::service(1, QStringLiteral("ویزیت"), "10").store();
        // Read once before the threads start and copied into the lambda, so the stations need no
        // lookup of their own.
        const ServiceRow visit = *ServiceStore::read(1);
        const auto numbers = onTwoStations(
            [visit](QSqlDatabase db) {
                // Built without newAct, so no number is proposed and save alone has to give each
                // act a different one.
                ActDraft draft;
                draft.header.sdate = QStringLiteral("1405/02/03");
                for (int i = 0; i < 2; ++i) {
                    ActItem item;
                    FillItemShares(item, visit, test::money("1"));
                    draft.items << item;
                }
                return ActStore::save(draft, db).ok ? qint64(draft.header.number) : qint64(-1);
            },
            10);
        QSet<qint64> all;
        for (const auto& list : numbers)
            for (qint64 n : list)
                all << n;
        // Two stations with 10 acts each give 20 numbers, and two items per act give the 40 rows
        // counted below.
        QCOMPARE(all.size(), 20);
        QVERIFY(!all.contains(-1));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM actitm")).toInt(), 40);
    }

    // The act's person search: the first persons by name with the text in any searched column.
    void actPersonSearch_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QList<qint64>>("codes");
        // Four names contain the text, but the limit is 3: sorted by name, person 14 comes fourth
        // and is left out.
        QTest::newRow("first three by name") << "علی" << QList<qint64>{15, 13, 11};
        QTest::newRow("one") << "زهرا" << QList<qint64>{19};
        QTest::newRow("code in Persian digits") << "۱۷" << QList<qint64>{17};
        // A part of the number is enough; the stored mobile continues after these digits.
        QTest::newRow("mobile") << "0912555" << QList<qint64>{12};
        QTest::newRow("Arabic yeh finds Persian") << "علي" << QList<qint64>{15, 13, 11};
        QTest::newRow("quote is text") << "o'n" << QList<qint64>{};
        // Latin letters are matched in either case; Persian texts are case-free.
        QTest::newRow("latin letters, other case") << "zhaleh@MAIL" << QList<qint64>{17};
        // The sign is part of the searched text, so the bare name of person 17 does not match.
        QTest::newRow("persian with a sign") << "ژاله-" << QList<qint64>{};
    }

    void actPersonSearch()
    {
        QFETCH(QString, typed);
        QFETCH(QList<qint64>, codes);
        test::person(11).name(QStringLiteral("بهرام علیزاده")).store();
        test::person(12).name(QStringLiteral("پروین")).mobile(QStringLiteral("09125550000")).store();
        test::person(13).name(QStringLiteral("آرش علی")).store();
        test::person(14).name(QStringLiteral("تینا علیان")).store();
        test::person(15).name(QStringLiteral("آ علی")).store();
        // Has an email in mixed case, which the search in the opposite case must find.
        test::person(17)
            .name(QStringLiteral("ژاله"))
            .with("email", QStringLiteral("Zhaleh@Mail.com"))
            .store();
        test::person(19).name(QStringLiteral("زهرا")).store();
        PagedQueryModel model;
        // The limit of 3 is passed in by the caller, and the expected lists above depend on it.
        model.setStatement(ActStore::personSearch(typed, 3));
        QList<qint64> got;
        for (int r = 0; r < model.rowCount(); ++r)
            got << model.record(r).value(QStringLiteral("code_person")).toLongLong();
        QCOMPARE(got, codes);
    }

    // remove answers with a text when it refuses and with an empty string when the service is
    // gone. Service 1 is held by one item of one act; service 2 is unused.
    void serviceUsedByAnActIsNotDeleted()
    {
        test::service(1, QStringLiteral("ویزیت"), "10").store();
        test::service(2, QStringLiteral("بی استفاده"), "10").store();
        ActDraft draft = ActStore::newAct(session().TodayDate);
        ActItem item;
        FillItemShares(item, *ServiceStore::read(1), test::money("1"));
        draft.items << item;
        QVERIFY(ActStore::save(draft).ok);
        QCOMPARE(ServiceStore::remove(1), ServiceStore::usedByActsText(1, 1));
        QVERIFY(ServiceStore::read(1));
        QVERIFY(ServiceStore::remove(2).isEmpty());
        QVERIFY(!ServiceStore::read(2));
        // The key refuses it too, whoever deletes.
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 Db::exec(QStringLiteral("DELETE FROM service WHERE code_service = 1")));
    }
};

ZZ_REGISTER_TEST(TestClinicStores)
#include "TestClinicStores.moc"
