#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <Database.h>
#include <PersonFirstPage.h>
#include <PersonSearchSql.h>
#include <TPerson_FDM.h>

#include <QSqlQuery>
#include <QTest>

using namespace zz;

// The first page of a person search read the way that suits the search: each
// way gives the persons the plain statement in name order gives.
class TestPersonFirstPage : public QObject
{
    Q_OBJECT

    // The first `limit` codes as the plain statement in name order gives them.
    static QList<int> plainFirstPage(const QString& text, int limit)
    {
        const PersonSearchSql::Statement search = PersonSearchSql::allFields(text, limit);
        QSqlQuery q = Db::exec(search.sql, search.params);
        QList<int> codes;
        while (q.next())
            codes << q.value(QStringLiteral("code_person")).toInt();
        return codes;
    }

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        // Early in the name order: forty "بهرام" and one "آرمان" whose last name
        // holds "یاسمن"; late in it: fifteen "یاسمن", and a telephone holding
        // "یاسمن"'s neighbour text in digits.
        test::person(500).names(QStringLiteral("آرمان"), QStringLiteral("یاسمنی")).store();
        for (int i = 0; i < 40; ++i)
            test::person(600 + i)
                .names(QStringLiteral("بهرام"), QStringLiteral("نام%1").arg(i))
                .with("tel", QStringLiteral("021%1").arg(7000 + i))
                .store();
        for (int i = 0; i < 15; ++i)
            test::person(700 + i).names(QStringLiteral("یاسمن"), QStringLiteral("نام%1").arg(i)).store();
        // Found both by the name and by a number.
        test::person(800)
            .names(QStringLiteral("کاوه"), QStringLiteral("7001"))
            .with("tel", "0217001")
            .store();
        Db::exec(QStringLiteral("ANALYZE person"));
    }

    void eachWayGivesThePlainPage_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("fewMatches");
        QTest::addColumn<int>("walkedNames");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("rows");
        const auto few = int(PersonFirstPage::Way::FewMatches);
        const auto walked = int(PersonFirstPage::Way::FirstNames);
        const auto all = int(PersonFirstPage::Way::AllMatches);
        QTest::newRow("few matches, gathered late") << "یاسمن" << 5 << 100 << 100 << few << 5;
        QTest::newRow("few matches, fewer than the page") << "یاسمن" << 50 << 100 << 100 << few << 16;
        QTest::newRow("many, found at the start of the order") << "بهرام" << 5 << 3 << 20 << walked << 5;
        QTest::newRow("many, found late: every match sorted") << "یاسمن" << 5 << 3 << 5 << all << 5;
        QTest::newRow("many, fewer than the page") << "یاسمن" << 50 << 3 << 5 << all << 16;
        QTest::newRow("persian digits in a number column") << "۰۲۱۷۰۰" << 5 << 3 << 60 << walked << 5;
        QTest::newRow("a code") << "705" << 5 << 100 << 100 << few << 1;
        QTest::newRow("found by the name and by a number, once") << "7001" << 5 << 100 << 100 << few << 2;
        QTest::newRow("quotes and a backslash") << "\"\\'{," << 5 << 3 << 5 << few << 0;
        QTest::newRow("nothing found") << "ناپیدا" << 5 << 3 << 5 << few << 0;
    }

    void eachWayGivesThePlainPage()
    {
        QFETCH(QString, text);
        QFETCH(int, limit);
        QFETCH(int, fewMatches);
        QFETCH(int, walkedNames);
        QFETCH(int, way);
        QFETCH(int, rows);
        const PersonFirstPage::Page page =
            PersonFirstPage::read(PersonSearchSql::allFields(text), limit, {fewMatches, walkedNames});
        QCOMPARE(int(page.way), way);
        QCOMPARE(page.codes.size(), rows);
        QCOMPARE(page.codes, plainFirstPage(text, limit));
    }

    // A list in name order whose condition has a null value (no company
    // named) or a number: the way is planned with its values as they are.
    void listsOfOtherConditions()
    {
        QCOMPARE(PersonFirstPage::read(PersonSearchSql::byCompany(std::nullopt), 5).codes, QList<int>{});
        test::person(901)
            .names(QStringLiteral("کامران"), QStringLiteral("شرکتی"))
            .with("code_company", 9)
            .store();
        test::person(900)
            .names(QStringLiteral("کامران"), QStringLiteral("شرکتی"))
            .with("code_company", 9)
            .store();
        QCOMPARE(PersonFirstPage::read(PersonSearchSql::byCompany(9), 5).codes, (QList<int>{900, 901}));
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person IN (900, 901)"));
    }

    // The person list reads its first page from its first person on; a
    // refresh finds that person again, so one stored meanwhile before it (or
    // kept in view) is listed.
    void personListFromItsFirstPerson()
    {
        TPerson_FDM dm;
        dm.SetPersonList(PersonSearchSql::allFields(QStringLiteral("یاسمن"), 10));
        const auto listed = [&dm] {
            QList<int> codes;
            for (int row = 0; row < dm.Q_person.rowCount(); ++row)
                codes << dm.Q_person.record(row).value(QStringLiteral("code_person")).toInt();
            return codes;
        };
        QCOMPARE(listed(), plainFirstPage(QStringLiteral("یاسمن"), 10));
        QCOMPARE(listed().first(), 500);

        test::person(499).names(QStringLiteral("آذر"), QStringLiteral("یاسمنی")).store();
        test::person(498).names(QStringLiteral("آب"), QStringLiteral("کسی")).store();
        dm.RefreshPersonList();
        QCOMPARE(listed().first(), 499);
        QCOMPARE(dm.KeepListed(498), 0);
        QCOMPARE(listed().mid(0, 3), (QList<int>{498, 499, 500}));
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person IN (498, 499)"));
    }

    // The codes go to the statement that reads the persons as one array value.
    void intArrayIsAnArrayOfTheCodes()
    {
        QCOMPARE(Db::intArray({}), QStringLiteral("{}"));
        QCOMPARE(Db::intArray({7, 12}), QStringLiteral("{7,12}"));
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM person WHERE code_person = ANY(?::integer[])"),
                       {Db::intArray({500, 700, 99999})})
                .toInt(),
            2);
    }
};

ZZ_REGISTER_TEST(TestPersonFirstPage)
#include "TestPersonFirstPage.moc"
