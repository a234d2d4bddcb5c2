/*
 * Checks the per-user, per-workplace statistics rows that ReportStatistics::prepare writes into
 * tbl_Rep, first directly and then through the report window. One database is filled in
 * initTestCase() and shared by the test methods, so its persons are the fixed input behind every
 * expected number here. prepare() turns a date range and a user code into rows, columns() flattens
 * one such row into text for comparison, and the window test follows the same rows on to the
 * result grid, the PDF and the export folder. The session, the prompts and the shell recorder are
 * set up again before each test method.
 */
#include "ReportTestSupport.h"
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Database.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <ReportStatistics.h>
#include <SessionState.h>
#include <Shell.h>
#include <TfrmAdvReport.h>

#include <QLineEdit>
#include <QPushButton>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;
using namespace zz::test;

namespace {

// Stores one person with the fields these tests vary. A negative location becomes NULL, and the
// default sdate lies inside the period the tests prepare. The call inside is qualified with test::
// to reach the row builder, not this helper of the same name.
void person(int code, int location, int relation, int support, const QVariant& fee,
            const QString& sdate = QStringLiteral("1402/05/01"))
{
    test::person(code)
        .name(QStringLiteral("شخص %1").arg(code))
        .with("code_location", location < 0 ? QVariant() : QVariant(location))
        .relation(relation)
        .with("under_support_Code", support)
        .with("Membership_Fee", fee)
        .with("sdate", sdate)
        .store();
}

// "clmn1,...,clmn11" of a row, nulls as "-".
QString columns(int user, int location)
{
    // concat_ws skips NULL arguments, so without the COALESCE calls an empty column would vanish
    // and shift the later values to the left. A row that exists gives at least its ten commas,
    // which means an empty result can stand for no row.
    return Db::scalar(
               QStringLiteral(
                   "SELECT concat_ws(',', COALESCE(clmn1::text,'-'), COALESCE(clmn2::text,'-'), "
                   "COALESCE(clmn3::text,'-'), COALESCE(clm4::text,'-'), COALESCE(clmn5::text,'-'), "
                   "COALESCE(clmn6::text,'-'), COALESCE(clmn7::text,'-'), COALESCE(clmn8::text,'-'), "
                   "COALESCE(clmn9::text,'-'), COALESCE(clmn10::text,'-'), COALESCE(clmn11::text,'-')) "
                   "FROM tbl_Rep WHERE userID = ? AND code_location = ?"),
               {user, location})
        .toString();
}

} // namespace

class TestStatistics : public QObject
{
    Q_OBJECT
private slots:
    // The expected values in counts_data() are worked out from these persons. Changing a fee,
    // relation, support value or date here changes them too.
    void initTestCase()
    {
        TestDatabase::createFresh();
        test::location(1, QStringLiteral("دفتر مرکزی")).store();
        test::location(2, QStringLiteral("بیمارستان مهر")).store();
        test::location(119, QStringLiteral("کنار گذاشته")).store();
        person(201, 1, 0, 0, QStringLiteral("800000"));
        person(202, 1, 1, 0, QStringLiteral("1000000"));
        person(203, 1, 4, 0, QVariant());
        person(204, 1, 2, 0, QVariant(), QStringLiteral("1401/01/01")); // outside the period
        person(205, 2, 0, 1, QStringLiteral("800000"));
        person(206, 2, 3, 0, QVariant());
        person(207, 119, 1, 0, QVariant()); // workplace 119 never counts
        person(208, -1, 1, 0, QVariant());  // no workplace
        // another user's prepared row
        Db::exec(
            QStringLiteral("INSERT INTO tbl_Rep (Fdate, TDate, userID, code_location, name_mahal, clmn1, "
                           "clmn2, clmn10) VALUES ('1400/01/01', '1400/12/29', 2, 1, 'x', 99, 98, 5)"));
    }

    void init()
    {
        // User 1 is the one whose rows are prepared and read below. AppFolder points to a
        // temporary folder, with the slash at its end, so that exports stay out of real folders.
        resetSession();
        session().UserCode = 1;
        session().AppFolder = m_data.path() + QLatin1Char('/');
        Prompt::clearShown();
        Shell::startRecording();
    }
    void cleanup() { Shell::stopRecording(); }

    void counts_data()
    {
        QTest::addColumn<int>("location");
        QTest::addColumn<QString>("expected");
        // The ninth value is the sum of the first eight: 1+1+1+2+1 = 6 here and 1+1+1+2 = 5 in the
        // next row. The last one adds up the fees, 800000 + 1000000 = 1800000 from persons 201 and
        // 202. Person 204 belongs to this workplace too but adds nothing, being dated 1401/01/01.
        QTest::newRow("central office") << 1 << "1,1,-,-,1,-,2,1,6,800000.0000,1800000.0000";
        QTest::newRow("hospital") << 2 << "1,-,-,-,1,1,2,-,5,800000.0000,800000.0000";
        QTest::newRow("excluded workplace") << 119 << "";
    }
    void counts()
    {
        QFETCH(int, location);
        QFETCH(QString, expected);
        // Runs once per data row for the same user, so the later runs also work on a table that
        // already holds this user's rows.
        ReportStatistics::prepare(QStringLiteral("1402/01/01"), QStringLiteral("1402/12/29"), 1);
        QCOMPARE(columns(1, location), expected);
        QCOMPARE(Db::scalar(
                     QStringLiteral("SELECT name_mahal FROM tbl_Rep WHERE userID = 1 AND code_location = ?"),
                     {location})
                     .toString(),
                 location == 1   ? QStringLiteral("دفتر مرکزی")
                 : location == 2 ? QStringLiteral("بیمارستان مهر")
                                 : QString());
    }

    // Preparing again replaces the user's rows and leaves every other user's alone.
    void onlyTheUsersRowsChange()
    {
        ReportStatistics::prepare(QStringLiteral("1402/01/01"), QStringLiteral("1402/12/29"), 1);
        ReportStatistics::prepare(QStringLiteral("1402/01/01"), QStringLiteral("1402/12/29"), 1);
        // Workplaces 1 and 2 give one row each. Appending instead of replacing would leave at
        // least 4 after two runs.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM tbl_Rep WHERE userID = 1")).toInt(), 2);
        // The row inserted for user 2 must read back unchanged; its 5 in clmn10 comes back with
        // four decimals.
        QCOMPARE(columns(2, 1), QStringLiteral("99,98,-,-,-,-,-,-,-,5.0000,-"));
    }

    // The window's commands: prepare with its message, then print through amar.
    void windowPreparesAndPrints()
    {
        QTemporaryDir out;
        ReportOutput::startRecording(out.path());
        TfrmAdvReport w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The dates are typed into the window's own fields, so the period takes the same path as a
        // user's input.
        child<QLineEdit>(&w, "medtSFdate")->setText(QStringLiteral("1402/01/01"));
        child<QLineEdit>(&w, "medtSTdate")->setText(QStringLiteral("1402/12/29"));
        child<QPushButton>(&w, "BB_PrepareAmar")->click();
        QCOMPARE(Prompt::lastShown(), ReportStatistics::kPrepared);
        QCOMPARE(w.result()->rowCount(), 2); // the workplaces of the period
        child<QPushButton>(&w, "BB_PrintAmar")->click();
        // Printing must leave the grid at the same two workplaces; user 2's row in tbl_Rep must
        // not show up as a third.
        QCOMPARE(w.result()->rowCount(), 2);
        QCOMPARE(ReportOutput::records().size(), 1);
        const QString text = pdfText(ReportOutput::records().first().pdf);
        QVERIFY2(text.contains(QStringLiteral("بیمارستان مهر")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("دفتر مرکزی")));
        // The stored 1800000.0000 of workplace 1 is printed with thousands separators and no
        // decimals.
        QVERIFY(text.contains(QStringLiteral("1,800,000")));
        QVERIFY(w.ExportStatistics().contains(QStringLiteral("/Export/Report/rpt")));
        // The export must open one folder, which the recorder started in init() notes.
        QCOMPARE(Shell::openedFolders().size(), 1);
        ReportOutput::stopRecording();
    }

private:
    QTemporaryDir m_data;
};

ZZ_REGISTER_TEST(TestStatistics)
#include "TestStatistics.moc"
