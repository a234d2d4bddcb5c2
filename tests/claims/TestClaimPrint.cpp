/*
 * Prints claim reports through the window's print menu and checks what they leave behind: PDF
 * text, a bank text file, an opened folder, queued SMS rows and shown messages. Before each test
 * the database is rebuilt with one payment document; a Printing object then turns recording on and
 * opens the window. A test fills the search fields or selects a row, queues its answers, runs a
 * report and reads the records back. Answers have to be queued before the run, since the questions
 * come up inside it.
 */
#include "../reports/ReportTestSupport.h"
#include "ClaimFixture.h"
#include "TestRegistry.h"

#include <AppPaths.h>
#include <ClaimEntryPage.h>
#include <ClaimPrintMenu.h>
#include <ClaimSearchPanel.h>
#include <ClaimTexts.h>
#include <ReportRunner.h>
#include <Shell.h>
#include <TSup_Ins_DMF.h>
#include <TSup_Ins_F.h>

#include <QDir>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;
using F = zz::test::ClaimFixture;
using Report = ClaimPrintMenu::Report;

namespace {

// Document 20 (type 2) of 1403/04: 300 paid 1,500,000, the household 100 paid
// 1,250,000 (the dependant's row 3 among them), 400 paid 750,000, 500 paid 0.
void paymentRows()
{
    test::person(300)
        .name(QStringLiteral("سارا یگانه"))
        .nationalId(QStringLiteral("0000000300"))
        .asHead()
        .with("acc_num", QStringLiteral("3003003003"))
        .mobile(QStringLiteral("09120000300"))
        .store();
    test::person(400)
        .name(QStringLiteral("کامران نیک"))
        .nationalId(QStringLiteral("0000000400"))
        .asHead()
        .with("acc_num", QStringLiteral("4004004004"))
        .store();
    test::person(500)
        .name(QStringLiteral("نادر صفر"))
        .nationalId(QStringLiteral("0000000500"))
        .asHead()
        .with("acc_num", QStringLiteral("5005005005"))
        .mobile(QStringLiteral("09120000500"))
        .store();
    // An UPDATE changes only rows that exist, so F::prepare() has to have stored the head and the
    // settings row before this runs.
    Db::exec(QStringLiteral(
                 "UPDATE person SET acc_num = '1001001001', mobil = '09120000100' WHERE code_person = ?"),
             {F::kHead});
    Db::exec(QStringLiteral(
        "UPDATE sup_ins_itm_setting SET hesab_bardasht = '0109876543', name_str_bank = 'Bank'"));
    F::header(20, 20, 2, 1);
    // Arguments are row id, document id, head, dependant or 0, service and amount. Rows 2 and 3
    // fall to one payee, 1,000,000 + 250,000 = 1,250,000, so the five rows make three payments
    // above zero.
    F::row(1, 20, 300, 0, F::kService, 1500000);
    F::row(2, 20, F::kHead, 0, F::kService, 1000000);
    F::row(3, 20, F::kHead, F::kDependant, F::kService2, 250000);
    F::row(4, 20, 400, 0, F::kService, 750000);
    F::row(5, 20, 500, 0, F::kService, 0);
    // There is no WHERE, so all rows get this number and date. The date has to lie in the ranges
    // the tests type, such as 1403/04/01 to 1403/04/31.
    Db::exec(QStringLiteral("UPDATE sup_ins_itm SET num_doc = 20, sdate = '1403/04/15'"));
}

// Ties recording to the life of the window. Members are destroyed in reverse order after the
// destructor body, so recording stops first, then the window goes, and the PDF folder is removed
// last. panel points into w and must stay declared after it.
struct Printing
{
    QTemporaryDir pdfs;
    TSup_Ins_F w;
    ClaimSearchPanel* panel;
    Printing() : panel(w.entryPage()->searchPanel)
    {
        ReportOutput::startRecording(pdfs.path());
        Shell::startRecording();
        w.show();
    }
    ~Printing()
    {
        ReportOutput::stopRecording();
        Shell::stopRecording();
    }
    // Takes record 0, so it suits a test that printed a single report; init() empties the list
    // beforehand. On an empty list value(0) yields a default record instead of asserting.
    QString lastPdfText() const { return test::pdfText(ReportOutput::records().value(0).pdf); }
};

} // namespace

class TestClaimPrint : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        F::prepare();
        paymentRows();
        ReportOutput::clear();
    }

    // Report, the spreadsheet refused, bank files, SMS: in the order users know.
    void thePaymentListFromReportToSms()
    {
        Printing p;
        p.panel->E_Date_F->setText(QStringLiteral("1403/04/01"));
        p.panel->E_Date_T->setText(QStringLiteral("1403/04/31"));
        p.panel->E_Num_Doc_F->setText(QStringLiteral("20"));
        p.panel->E_Code_Type->setText(QStringLiteral("2"));
        Prompt::queueAnswers({false, true, true});
        QVERIFY(p.w.printMenu->run(Report::PaymentList, 2));
        QCOMPARE(ReportOutput::records().size(), 1);
        const QString text = p.lastPdfText();
        for (const char* expected : {"سارا یگانه", "1,500,000", "3003003003", "کامران نیک", "1403/04/31"})
            QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
        const QStringList shown = Prompt::shown();
        QCOMPARE(shown.value(0), ClaimTexts::kAskExcel);
        QCOMPARE(shown.value(1), ClaimTexts::kAskBankFiles);
        QVERIFY(shown.value(2).startsWith(ClaimTexts::kSmsAskPrefix));
        QCOMPARE(shown.last(), ClaimTexts::kSmsQueuedAll);
        const QDir exports(AppPaths::inAppFolder(QStringLiteral("Export/Sup_Ins")));
        const QStringList bank = exports.entryList({QStringLiteral("Bank_*.TXT")});
        QCOMPARE(bank.size(), 1);
        QFile file(exports.filePath(bank.first()));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // Three payees and their total: 1,500,000 + 1,250,000 + 750,000 = 3,500,000. Person 500,
        // paid 0, is left out of the count. The second line pairs the settings' account with the
        // same total.
        QVERIFY(file.readAll().startsWith("1,3,3500000\r\n0109876543,3500000,D\r\n"));
        QCOMPARE(Shell::openedFolders().size(), 1);
        // Persons 300 and 100 get a message. 400 was paid but has no mobile number, and 500 has
        // one but was paid 0.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toInt(), 2);
    }

    void thePaymentListNeedsItsRangeAndType()
    {
        Printing p;
        p.panel->E_Date_F->setText(QStringLiteral("1403/04/01"));
        QVERIFY(!p.w.printMenu->run(Report::PaymentList, 2));
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kPaymentFieldsMissing});
        QVERIFY(ReportOutput::records().isEmpty());
    }

    // Bank files refused: no message queued either, nothing paid is claimed.
    void noSmsWhenTheBankFilesAreRefused()
    {
        Db::exec(QStringLiteral("DELETE FROM sup_ins_itm_setting"));
        Printing p;
        p.panel->E_Date_F->setText(QStringLiteral("1403/04/15"));
        p.panel->E_Num_Doc_F->setText(QStringLiteral("20"));
        p.panel->E_Code_Type->setText(QStringLiteral("2"));
        Prompt::queueAnswers({false, true, true});
        // The end date is left unset and the run still gets as far as the bank files, where the
        // missing settings end it before the SMS question.
        QVERIFY(!p.w.printMenu->run(Report::PaymentList, 2));
        QCOMPARE(Prompt::shown().last(), ClaimTexts::kSettingsRows);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sms")).toInt(), 0);
    }

    // An introduction letter for the dependant's row: both people named.
    void aLetterOfTheCurrentRow()
    {
        Printing p;
        TSup_Ins_DMF* dm = p.w.dataModule();
        // SelectHeader takes a position in the list, so the id is translated first. SelectRow
        // counts from 0: position 2 is the third row, id 3, the dependant's.
        QVERIFY(dm->SelectHeader(dm->Q_Sup_Ins_hdr.rowOfId(20)));
        QVERIFY(dm->SelectRow(2));
        QCOMPARE(dm->row().id, 3);
        QVERIFY(p.w.printMenu->run(Report::Letter, 2, 1));
        const QString text = p.lastPdfText();
        QVERIFY2(text.contains(QStringLiteral("مریم رضایی")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("علی رضایی")));
        QVERIFY(text.contains(QStringLiteral("درمانگاه مهر")));
    }

    // Every Show of both menus runs on the shipped templates (a refusal is a message, never an error).
    void everyShowRunsOnTheShippedTemplates()
    {
        Printing p;
        TSup_Ins_DMF* dm = p.w.dataModule();
        QVERIFY(dm->SelectHeader(dm->Q_Sup_Ins_hdr.rowOfId(20)));
        QVERIFY(dm->SelectRow(0));
        p.panel->E_Date_F->setText(QStringLiteral("1403/04/15"));
        p.panel->E_Num_Doc_F->setText(QStringLiteral("20"));
        p.panel->E_Code_Location->setText(QStringLiteral("1"));
        int shows = 0;
        for (QMenu* menu : p.w.PM_SI->findChildren<QMenu*>())
            for (QAction* a : menu->actions())
                if (a->text() == QLatin1String("Show")) {
                    Prompt::queueAnswers({false, false});
                    a->trigger();
                    ++shows;
                }
        // Without this count, a menu whose actions were renamed would leave the loop idle and the
        // test would still pass.
        QCOMPARE(shows, 23);
        for (const QString& message : Prompt::shown())
            QVERIFY2(!message.contains(QLatin1String("Not Exit")) && !message.contains(kNoFile),
                     qPrintable(message));
        // Fewer records than Shows are accepted, because a refused Show ends in a message instead
        // of a report.
        QVERIFY(ReportOutput::records().size() >= 18);
    }
};

ZZ_REGISTER_TEST(TestClaimPrint)

#include "TestClaimPrint.moc"
