/*
 * Checks the summary of one person's claims against those of his family, from the data sets up to
 * the windows that show them. ClaimPersonSummary::find tells whether a code is a head or a
 * dependant and which head it belongs to; open() then fills one group of data sets for the person
 * and another, with names ending in "kol", for the whole household. The later tests reach the same
 * figures through the entry window and stored operation 4142. Where a modal dialog opens, a timer
 * set beforehand reads it and closes it.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ClaimEntryPage.h>
#include <ClaimPersonSummary.h>
#include <ClaimTexts.h>
#include <StoredProcedure.h>
#include <TList_Person_Service_F.h>
#include <TSup_Ins_DMF.h>
#include <TSup_Ins_F.h>
#include <TSup_Ins_Rep_F.h>

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace zz;
using F = zz::test::ClaimFixture;

namespace {

// The household (head 100, dependant 101) in documents of type 1 and 2, and a
// row of another family (200).
void familyRows()
{
    test::person(200)
        .name(QStringLiteral("رضا احمدی"))
        .nationalId(QStringLiteral("0000000200"))
        .asHead()
        .store();
    F::header(1, 1, 1, 1);
    F::header(2, 2, 2, 1);
    F::row(1, 1, F::kHead, 0, F::kService, 100000);
    // A second service paid 0: it raises the counts by type but adds nothing to a sum.
    F::row(2, 1, F::kHead, 0, F::kService2, 0);
    F::row(3, 2, F::kHead, F::kDependant, F::kService, 200000);
    F::row(4, 2, F::kHead, F::kDependant, F::kService, 50000);
    // This row shares document 2 with the dependant, so a missing family filter would turn 250000
    // into 650000 for type 2.
    F::row(5, 2, 200, 0, F::kService, 400000);
}

// "code:count:paid" per row of a data set.
QStringList rowsOf(const QSqlQueryModel& m, const char* key)
{
    // The argument key names the column the data set is grouped by; tedad is the count and
    // s_m_repare the sum.
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) {
        const QSqlRecord rec = m.record(r);
        out << rec.value(QLatin1String(key)).toString() + QLatin1Char(':') +
                   rec.value(QStringLiteral("tedad")).toString() + QLatin1Char(':') +
                   Money::fromField(rec.value(QStringLiteral("s_m_repare"))).toString();
    }
    return out;
}

} // namespace

class TestPersonSummary : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        F::prepare();
        familyRows();
    }

    // The family comes from the person asked for, not from the person chosen last.
    void aDependantAgainstHisFamily()
    {
        session().SelectedPersonCode = 200;
        const auto person = ClaimPersonSummary::find(F::kDependant);
        QVERIFY(person);
        QVERIFY(person->dependant);
        QCOMPARE(person->head, F::kHead);
        ClaimPersonSummary s;
        s.open(*person);
        // Rows 3 and 4 are the dependant's own: 200000 + 50000 = 250000.
        QCOMPARE(rowsOf(s.Q_SarJame_Type, "code_type"), QStringList{"2:2:250000"});
        QCOMPARE(rowsOf(s.Q_S_Service, "code_service"), QStringList{"501101:2:250000"});
        // The family adds the head's rows 1 and 2 under type 1, where the row paid 0 makes the
        // count 2.
        QCOMPARE(rowsOf(s.Q_SarJame_Type_kol, "code_type"), (QStringList{"1:2:100000", "2:2:250000"}));
        // Rows 1, 3 and 4 give 350000; the head's second service, paid 0, has no line here.
        QCOMPARE(rowsOf(s.Q_S_Service_Kol, "code_service"), QStringList{"501101:3:350000"});
        // By type of service the unpaid row counts again, so there are four rows for the same
        // 350000.
        QCOMPARE(rowsOf(s.Q_S_Type_Service_Kol, "code_type_service"), QStringList{"501:4:350000"});
        QCOMPARE(ClaimPersonSummary::caption(*person),
                 QStringLiteral(" گزارش سرجمع  : مریم رضایی -  کد ملی  0000000101 کد  101     تحت تکفل  "));
    }

    // The head's own rows only; a service paid 0 is counted by type but not listed.
    void theHeadHimself()
    {
        const auto person = ClaimPersonSummary::find(F::kHead);
        QVERIFY(person);
        QVERIFY(!person->dependant);
        QCOMPARE(person->head, F::kHead);
        ClaimPersonSummary s;
        s.open(*person);
        // The dependant's rows 3 and 4 must not appear under the head himself, so type 2 is
        // missing.
        QCOMPARE(rowsOf(s.Q_SarJame_Type, "code_type"), QStringList{"1:2:100000"});
        QCOMPARE(rowsOf(s.Q_S_Service, "code_service"), QStringList{"501101:1:100000"});
        QCOMPARE(rowsOf(s.Q_S_Type_Service, "code_type_service"), QStringList{"501:2:100000"});
        QVERIFY(ClaimPersonSummary::caption(*person).endsWith(QStringLiteral("     سرپرست   ")));
    }

    void theWindowShowsTheGridsAndClosesOnEsc()
    {
        TSup_Ins_Rep_F w(*ClaimPersonSummary::find(F::kDependant));
        w.show();
        QCOMPARE(w.windowTitle(), ClaimPersonSummary::caption(*ClaimPersonSummary::find(F::kDependant)));
        QCOMPARE(w.DBGrid4->model()->rowCount(), 2);
        // The column is looked up by field name, so the check does not depend on the order of the
        // columns.
        QCOMPARE(
            w.DBGrid1->model()->headerData(
                w.summary().Q_S_Service.record().indexOf(QStringLiteral("name_service")), Qt::Horizontal),
            QVariant(QStringLiteral("نام")));
        // The key goes to a grid and not to the window, so the grid must let Esc through for the
        // window to close.
        QTest::keyClick(w.DBGrid4, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
    }

    void aBlankPersonCodeIsAskedFor()
    {
        TSup_Ins_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        // Two blanks count as no code. The prompt is followed by the focus moving to the field to
        // fill in.
        w.ShowPersonSummary(QStringLiteral("  "));
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kChoosePerson});
        QCOMPARE(QApplication::focusWidget(), w.entryPage()->E_Code_Person);
    }

    // Enter in the person code field opens the summary of that person.
    void enterInThePersonCodeOpensTheSummary()
    {
        TSup_Ins_F w;
        w.show();
        QString caption;
        // Set before the key is pressed, because the modal dialog holds up keyClick until it is
        // closed. The timer fires inside the dialog's own event loop; if no dialog opens, caption
        // stays empty and the comparison fails.
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                caption = d->windowTitle();
                d->close();
            }
        });
        w.entryPage()->E_Code_Person->setText(QString::number(F::kDependant));
        QTest::keyClick(w.entryPage()->E_Code_Person, Qt::Key_Return);
        QCOMPARE(caption, ClaimPersonSummary::caption(*ClaimPersonSummary::find(F::kDependant)));
    }

    void operation4142ListsTheServicesOfTheRowsPerson_data()
    {
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<int>("rows");
        // The values stand in the order PersonServiceListParams() gives them: row id first, then
        // head and dependant, with the service in the eighth place. Rows 3 and 4 belong to the
        // dependant.
        QTest::newRow("dependant") << QStringList{"3",  "100", "101",    "",           "",
                                                  "12", "",    "501101", "1403/05/01", "1"}
                                   << 2;
        // A 0 as dependant means the head himself: rows 1 and 2, the one paid 0 included.
        QTest::newRow("head") << QStringList{"1", "100", "0", "", "", "12", "", "501101", "1403/05/01", "1"}
                              << 2;
        QTest::newRow("no person") << QStringList{"", "", "", "", "", "", "", "", "", "1"} << 0;
        // Text that is no number must yield an empty list, with the quote kept inside its value.
        QTest::newRow("values that are not numbers")
            << QStringList{"1'; DROP TABLE person; --", "x", "0", "", "", "", "", "", "", "1"} << 0;
    }

    void operation4142ListsTheServicesOfTheRowsPerson()
    {
        QFETCH(QStringList, values);
        QFETCH(int, rows);
        StoredProcedure p;
        QCOMPARE(RunStoredProcedure(p, kExecProc, QStringLiteral("4142"), QStringLiteral("1"),
                                    QuotedParams(values)),
                 rows);
        // Shows that the SQL inside the first value was not executed.
        QVERIFY(Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt() > 0);
        // The head's case also gives two rows, so the dependant's code is needed to tell them
        // apart. The sum 250000 covers the service as a whole, not the single row it stands
        // beside.
        if (rows == 2 && values[2] == QLatin1String("101")) {
            const QSqlRecord first = p.model()->record(0);
            QCOMPARE(first.value(QStringLiteral("نام سرویس")).toString(), QStringLiteral("ویزیت پزشک عمومی"));
            QCOMPARE(first.value(QStringLiteral("مرکز")).toString(), QStringLiteral("درمانگاه مهر"));
            QCOMPARE(Money::fromField(first.value(QStringLiteral("جمع غرامت سرویس"))).toString(),
                     QStringLiteral("250000"));
        }
    }

    void theListWindowOfARow()
    {
        TSup_Ins_F w;
        w.show();
        TSup_Ins_DMF* dm = w.dataModule();
        // Found by id, so the test does not rely on where document 2 stands in the list.
        const int headerRow = dm->Q_Sup_Ins_hdr.rowOfId(2);
        QVERIFY(dm->SelectHeader(headerRow));
        // Row 0 is taken within the header selected just before, which is claim row 3, as the
        // first parameter shows.
        QVERIFY(dm->SelectRow(0));
        QCOMPARE(dm->PersonServiceListParams(),
                 QStringLiteral("'3','100','101','','','12','','501101','1403/05/01','1'"));
        // Starting values that no opened list would give, so a dialog that never appears makes the
        // test fail.
        int shownRows = -1;
        int width = 0;
        QTimer::singleShot(0, [&] {
            if (auto* d = qobject_cast<TList_Person_Service_F*>(QApplication::activeModalWidget())) {
                shownRows = d->DBG_4142->model()->rowCount();
                width = d->DBG_4142->columnWidth(0);
                d->close();
            }
        });
        w.showPersonServiceList();
        QCOMPARE(shownRows, 2);
        QCOMPARE(width, 150);
    }
};

ZZ_REGISTER_TEST(TestPersonSummary)

#include "TestPersonSummary.moc"
