/*
 * Checks how a range of document numbers is finalised, first by calling the data module directly
 * and then by typing into the dialog. The seven headers are stored afresh before each test run, so
 * the expected texts can name header ids and dates outright. A run is judged on two things: the
 * exact list of prompts shown, and the finalised headers read back from the table as one string. A
 * refusal therefore has to show its message and also leave the table as it was.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"

#include <ClaimTexts.h>
#include <TSup_Ins_DMF.h>
#include <TSup_Ins_F.h>
#include <TfrmGroupSetFinal.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zz;
using F = zz::test::ClaimFixture;

namespace {

// Documents numbered 9 to 13 in groups 1 and 2, a type-3 document (number 0)
// and document 11 of group 2 already finalised on another day.
void documents()
{
    // The arguments are header id, document number, type, group and, where given, the final flag.
    // Ids differ from numbers: number 11 belongs to both id 3 and id 4.
    F::header(1, 9, 1, 1);
    F::header(2, 10, 1, 1);
    F::header(3, 11, 2, 1);
    F::header(4, 11, 2, 2, true);
    // The date differs from the one the tests use, so the results show whether header 4 was dated
    // again or left alone.
    Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_date = '1403/01/01' WHERE id_sup_ins_hdr = 4"));
    F::header(5, 12, 2, 2);
    F::header(6, 13, 1, 1);
    F::header(7, 0, 3, 0);
}

QString finalised()
{
    // COALESCE keeps a final header without a date in the text as "id:". Without it the
    // concatenation would be NULL and string_agg would skip that header.
    return Db::scalar(
               QStringLiteral("SELECT string_agg(id_sup_ins_hdr || ':' || COALESCE(final_date, ''), ' ' "
                              "ORDER BY id_sup_ins_hdr) FROM sup_ins_hdr WHERE final_edit = 1"))
        .toString();
}

} // namespace

class TestGroupFinal : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each test function and also before each data row, so a range
    // finalised in one row is not seen by the next.
    void init()
    {
        F::prepare();
        documents();
    }

    void aRangeIsFinalisedOrRefused_data()
    {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("after");
        // The state a refusal must leave: header 4 alone is final, with its old date.
        const QString before = QStringLiteral("4:1403/01/01");
        // Numbers 10, 11, 11 and 12 are ids 2, 3, 4 and 5, hence the count 4. Header 4 was final
        // already, yet it is counted and gets the new date.
        QTest::newRow("10 to 12 across groups")
            << "10"
            << "12"
            << "1403/05/10" << ClaimTexts::kGroupFinalDone + ClaimTexts::kCount + "4"
            << "2:1403/05/10 3:1403/05/10 4:1403/05/10 5:1403/05/10";
        // Number 13 is id 6. The date is expected back in ASCII digits, so both the numbers and
        // the date must be converted before they are used.
        QTest::newRow("Persian digits")
            << "۱۳"
            << "۱۳"
            << "۱۴۰۳/۰۵/۰۹" << ClaimTexts::kGroupFinalDone + ClaimTexts::kCount + "1"
            << before + " 6:1403/05/09";
        QTest::newRow("number 0 of types 3 and 4")
            << "0"
            << "0"
            << "1403/05/10" << ClaimTexts::kGroupFinalDone + ClaimTexts::kCount + "1"
            << before + " 7:1403/05/10";
        // The ends are not swapped; a reversed range gives the same message as one without
        // documents.
        QTest::newRow("reversed range") << "12"
                                        << "10"
                                        << "1403/05/10" << ClaimTexts::kGroupFinalNone << before;
        QTest::newRow("nothing in the range") << "100"
                                              << "200"
                                              << "1403/05/10" << ClaimTexts::kGroupFinalNone << before;
        // A missing end is refused with a message of its own, not read as an open range.
        QTest::newRow("empty last number") << "10"
                                           << ""
                                           << "1403/05/10" << ClaimTexts::kGroupFinalRange << before;
        QTest::newRow("not a date") << "10"
                                    << "12"
                                    << "1403/13/40" << ClaimTexts::kBadDate + "1403/13/40" << before;
        QTest::newRow("half a date") << "10"
                                     << "12"
                                     << "1403/0_/__" << ClaimTexts::kBadDate + "1403/0_/__" << before;
    }

    void aRangeIsFinalisedOrRefused()
    {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, date);
        QFETCH(QString, message);
        QFETCH(QString, after);
        TSup_Ins_DMF dm;
        dm.Open();
        dm.FinaliseDocumentRange(first, last, date);
        // Comparing with a list of one also fails if a second prompt appeared.
        QCOMPARE(Prompt::shown(), QStringList{message});
        QCOMPARE(finalised(), after);
    }

    void withoutTheRightNothingIsFinalised()
    {
        // The user is no administrator and his access row holds 0 for ab_set_final.
        session().UserCode = 2;
        session().IsAdmin = false;
        Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person, ab_set_final) VALUES (2, 0)"));
        TSup_Ins_DMF dm;
        dm.Open();
        dm.FinaliseDocumentRange(QStringLiteral("10"), QStringLiteral("12"), QStringLiteral("1403/05/10"));
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kNoPermission});
        QCOMPARE(finalised(), QStringLiteral("4:1403/01/01"));
        // The menu entry does not open the dialog.
        Prompt::clearShown();
        TSup_Ins_F w;
        w.openGroupFinal();
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kGroupFinalNoRight});
    }

    // The dialog typed through: letters ignored, Enter from the first number to
    // the last, Enter there runs, the numbers emptied and the first focused again.
    void theDialogIsTypedThrough()
    {
        TSup_Ins_DMF dm;
        dm.Open();
        TfrmGroupSetFinal d(&dm);
        d.show();
        d.activateWindow();
        // Focus is only reported for an active window, so the focus checks below depend on this
        // wait.
        QVERIFY(QTest::qWaitForWindowActive(&d));
        QCOMPARE(d.medtDate->text(), QStringLiteral("1403/05/10"));
        QCOMPARE(QApplication::focusWidget(), d.edtFNum);
        QTest::keyClicks(d.edtFNum, QStringLiteral("1a0"));
        QCOMPARE(d.edtFNum->text(), QStringLiteral("10"));
        // Enter here may only move the focus: a prompt shown now would be a second entry in the
        // list compared below.
        QTest::keyClick(d.edtFNum, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d.edtTNum);
        QTest::keyClicks(d.edtTNum, QStringLiteral("11"));
        // The range 10 to 11 covers ids 2, 3 and 4, hence the count 3.
        QTest::keyClick(d.edtTNum, Qt::Key_Return);
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kGroupFinalDone + ClaimTexts::kCount + "3"});
        QVERIFY(d.isVisible());
        QVERIFY(d.edtFNum->text().isEmpty());
        QVERIFY(d.edtTNum->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), d.edtFNum);
        QTest::mouseClick(d.btnCancel, Qt::LeftButton);
        QVERIFY(!d.isVisible());
    }
};

ZZ_REGISTER_TEST(TestGroupFinal)

#include "TestGroupFinal.moc"
