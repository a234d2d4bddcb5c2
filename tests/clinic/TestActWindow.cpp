/*
 * Drives the act window the way a clerk would, with key presses and typed text, and checks the
 * outcome in the controls, in the window's draft (act()) and in the database. Each test starts
 * from a fresh database with the same few persons, services and one insurer, a fixed clock and
 * empty records of messages and reports. F5 starts a new act, F7 edits, F8 saves, F6 deletes and
 * Alt+P prints. Messages go through Prompt, which records them and takes its answers from a queue,
 * so an answer has to be queued before the key or close() that raises the question.
 */
#include "ClinicFixture.h"
#include "Rows.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ActStore.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <TAct_F.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {

// The object names tie these tests to the form: a control renamed there still compiles here and
// shows up only when the test runs.
template <typename T> T* child(QWidget& w, const char* name)
{
    return test::child<T>(&w, QLatin1String(name));
}

void enter(QWidget* w)
{
    // The key goes to w itself, whichever widget has the focus, so focus has to be checked
    // separately where it matters.
    QTest::keyClick(w, Qt::Key_Return);
}

qint64 count(const char* table)
{
    // A table name cannot be a bound value, so it is joined into the SQL text; callers pass fixed
    // names such as "acthdr".
    return Db::scalar(QStringLiteral("SELECT count(*) FROM ") + QLatin1String(table)).toLongLong();
}

// Where the screenshots of the act window and its invoice go, when asked for.
QString shotsFolder()
{
    // Gives an empty string when the variable is not set, and the callers then skip their
    // pictures.
    return qEnvironmentVariable("ZZ_CLINIC_SHOTS");
}

} // namespace

// QTest runs the private slots as tests, except init(), cleanup() and the _data function, which
// have their own roles. addItem() stands outside that section so that it is not run as a test.
class TestActWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appFolder;
    // Lives as long as the test object, so recorded reports of all tests land in one folder, which
    // is removed at the end.
    QTemporaryDir m_out;

    // Types a code into the entry line and the quantity, each followed by Enter.
    void addItem(TAct_F& w, const QString& code, const QString& quantity)
    {
        auto* codeBox = child<QLineEdit>(w, "E_Code_Service");
        codeBox->setFocus();
        codeBox->clear();
        test::typeText(codeBox, code);
        enter(codeBox);
        auto* q = child<QLineEdit>(w, "E_Q_in_out");
        q->setFocus();
        // Typing replaces a selection. Without it a quantity already in the box would stay: "1"
        // followed by a typed "2" could become 12.
        q->selectAll();
        test::typeText(q, quantity);
        enter(q);
    }

private slots:
    // Runs before every test function and before every data row, so the act number starts at 1
    // again and no test sees rows of another.
    void init()
    {
        test::TestDatabase::createFresh();
        resetSession();
        session().UserCode = 1;
        session().UserName = QStringLiteral("a");
        session().OrgTitle = QStringLiteral("درمانگاه «مهر»");
        session().TodayDate = QStringLiteral("1405/02/03");
        session().AppFolder = m_appFolder.path() + QLatin1Char('/');
        // The same day as 1405/02/03 above in the Persian calendar. With the clock fixed, the
        // stored ins_time can be compared exactly.
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(10, 15, 0)));
        test::person(40).name(QStringLiteral("زهرا احمدی")).mobile(QStringLiteral("09120000040")).store();
        // This first name differs from that of person 40 only in its last letter, so a search that
        // finds one row must have used the whole word.
        test::person(41).name(QStringLiteral("زهره رضایی")).store();
        test::service(1, QStringLiteral("ویزیت پزشک عمومی"), "55000").store();
        // Price and shares differ from each other, so a share left out or counted with the wrong
        // sign changes the debtor total.
        test::service(2, QStringLiteral("تزریق"), "150000")
            .amount("insurance", "90000")
            .amount("discount", "10000")
            .amount("difference", "5000")
            .amount("person", "30000")
            .store();
        // The upsert gives the same row whether or not the fresh database already has an insurer
        // 3.
        Db::exec(QStringLiteral("INSERT INTO insurance (code_insurance, name_insurance, active) VALUES "
                                "(3, 'تامین اجتماعی', 1) ON CONFLICT (code_insurance) DO UPDATE SET "
                                "name_insurance = EXCLUDED.name_insurance, active = 1"));
        Db::exec(
            QStringLiteral("INSERT INTO service_section (code_section, name_section) VALUES (4, 'درمانگاه') "
                           "ON CONFLICT (code_section) DO UPDATE SET name_section = EXCLUDED.name_section"));
        // Comes after the inserts, so that insurer 3 is there when the code tables are opened; the
        // first test expects its name in the combo box.
        SessionLookups::instance().openCodeTables();
        ReportOutput::startRecording(m_out.path());
        ReportOutput::clear();
        Prompt::clearShown();
    }

    // QTest calls this after a failed test too, so the fixed clock and the recording do not leak
    // into the next one.
    void cleanup()
    {
        ReportOutput::stopRecording();
        Clock::reset();
    }

    void newActWithPersonAndItemsSavedInOneGo()
    {
        TAct_F w;
        w.resize(1000, 680);
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        QVERIFY(w.editing());
        // Nothing is stored before the first save.
        QCOMPARE(count("acthdr"), 0);
        // The draft shows its number before any row exists; in an empty database that is 1.
        QCOMPARE(child<QLineEdit>(w, "DBE_num_acthdr")->text(), QStringLiteral("1"));
        // The texts were seeded on first use, with the window's activity.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM act_language WHERE code_lan = 1 AND "
                                           "code_activity = 4441"))
                     .toInt(),
                 23);
        auto* search = child<QLineEdit>(w, "E_Search_Person");
        // The focus may arrive only once events are processed, so this check is repeated for a
        // while instead of made once.
        QTRY_VERIFY(search->hasFocus());
        QVERIFY(!child<QLineEdit>(w, "DBE_name_person")->isVisible());
        test::typeText(search, QStringLiteral("زهرا"));
        w.runPersonSearch();
        auto* persons = child<QTableView>(w, "DBG_Person_Search");
        QVERIFY(persons->isVisible());
        QCOMPARE(persons->model()->rowCount(), 1);
        QCOMPARE(test::columnTexts(persons, 1), QStringList{QStringLiteral("زهرا احمدی")});
        QCOMPARE(persons->model()->headerData(1, Qt::Horizontal).toString(),
                 QStringLiteral("نام و نام خانوادگی"));
        if (!shotsFolder().isEmpty())
            w.grab().save(shotsFolder() + QStringLiteral("/act-person-search.png"));
        // The first Enter moves from the search text to the list, the second takes the current
        // row, hides the list and goes on to the insurer code.
        enter(search);
        QVERIFY(persons->hasFocus());
        enter(persons);
        QVERIFY(!persons->isVisible());
        QCOMPARE(child<QLineEdit>(w, "DBE_name_person")->text(), QStringLiteral("زهرا احمدی"));
        QVERIFY(child<QLineEdit>(w, "DBE_code_insur")->hasFocus());
        // A Persian digit: the window has to read it as 3 to find the insurer.
        test::typeText(child<QLineEdit>(w, "DBE_code_insur"), QStringLiteral("۳"));
        QCOMPARE(child<QComboBox>(w, "DBLCB_name_insurance")->currentText(), QStringLiteral("تامین اجتماعی"));

        // The quantity is a Persian 2 here and a Latin decimal in the next call, so both ways of
        // writing numbers are covered.
        addItem(w, QStringLiteral("1"), QStringLiteral("۲"));
        addItem(w, QStringLiteral("2"), QStringLiteral("0.5"));
        QCOMPARE(w.act().items.size(), 2);
        QVERIFY(child<QLineEdit>(w, "E_Code_Service")->hasFocus());
        // 2 x 55,000 + (75,000 + 2,500 - 5,000 - 45,000)
        QCOMPARE(child<QLineEdit>(w, "DBE_debtor_acthdr")->text(), QStringLiteral("137,500"));
        // Added items live only in the draft until F8 writes header and items together.
        QCOMPARE(count("actitm"), 0);

        QTest::keyClick(&w, Qt::Key_F8);
        QVERIFY(!w.editing());
        QVERIFY(Prompt::shown().isEmpty());
        QCOMPARE(count("acthdr"), 1);
        QCOMPARE(count("actitm"), 2);
        // Read back from the database, so the checks below do not rest on what the window still
        // holds in memory.
        const auto stored = ActStore::read(w.act().header.id);
        QCOMPARE(stored->header.number, 1);
        QCOMPARE(stored->header.codePerson, 40);
        QCOMPARE(stored->header.codeInsur, 3);
        QCOMPARE(stored->header.debtor, test::money("137500"));
        // Rows are numbered from 1 in the order of entry.
        QCOMPARE(stored->items.at(0).rowId, 1);
        QCOMPARE(stored->items.at(1).rowId, 2);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT ins_time FROM acthdr")).toDateTime(),
                 QDateTime(QDate(2026, 4, 23), QTime(10, 15, 0)));

        // After Save, Enter in the quantity box adds nothing until Edit.
        addItem(w, QStringLiteral("1"), QStringLiteral("1"));
        QCOMPARE(w.act().items.size(), 2);

        if (!shotsFolder().isEmpty()) {
            child<QTableView>(w, "DBG_actitm")
                ->setCurrentIndex(w.findChild<QTableView*>("DBG_actitm")->model()->index(1, 2));
            QTest::mouseDClick(child<QLineEdit>(w, "DBE_debtor_acthdr"), Qt::LeftButton);
            w.grab().save(shotsFolder() + QStringLiteral("/act-window.png"));
        }
        // The printed invoice.
        QTest::keyClick(&w, Qt::Key_P, Qt::AltModifier);
        QCOMPARE(ReportOutput::records().size(), 1);
        const ReportOutput::Record printed = ReportOutput::records().first();
        QVERIFY(QFile::exists(printed.pdf));
        // The section tag is still unfilled in the source, so this field holds the template text,
        // while the PDF is the finished invoice.
        QVERIFY(printed.source.contains(QStringLiteral("{{#DB_actitm}}")));
        if (!shotsFolder().isEmpty())
            QFile::copy(printed.pdf, shotsFolder() + QStringLiteral("/act-invoice.pdf"));
    }

    void enterAddsTheCodeNowInTheBox()
    {
        TAct_F w;
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        auto* code = child<QLineEdit>(w, "E_Code_Service");
        code->setFocus();
        test::typeText(code, QStringLiteral("1"));
        // This Enter looks up service 1. The code typed next gets no Enter of its own, so an item
        // built from the earlier lookup would carry 1 instead of 2.
        enter(code);
        // The clerk types another code over the looked-up one and goes on to the quantity.
        code->clear();
        test::typeText(code, QStringLiteral("2"));
        auto* q = child<QLineEdit>(w, "E_Q_in_out");
        q->setFocus();
        q->selectAll();
        test::typeText(q, QStringLiteral("1"));
        enter(q);
        QCOMPARE(w.act().items.size(), 1);
        QCOMPARE(w.act().items.at(0).codeService, 2);
    }

    void barcodeFindsItsService()
    {
        Db::exec(QStringLiteral("UPDATE service SET barcode = '6260001' WHERE code_service = 2"));
        TAct_F w;
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        auto* barcode = child<QLineEdit>(w, "E_BarCode_Service");
        barcode->setFocus();
        // The stored barcode has Latin digits and the typed one Persian digits; they match only if
        // the window converts them.
        test::typeText(barcode, QStringLiteral("۶۲۶۰۰۰۱"));
        enter(barcode);
        QCOMPARE(child<QLineEdit>(w, "E_Code_Service")->text(), QStringLiteral("2"));
        auto* q = child<QLineEdit>(w, "E_Q_in_out");
        QVERIFY(q->hasFocus());
        // Nothing was typed as quantity, so the box must already hold a usable one after the
        // lookup.
        enter(q);
        QCOMPARE(w.act().items.size(), 1);
        QCOMPARE(w.act().items.at(0).codeService, 2);
        barcode->setFocus();
        test::typeText(barcode, QStringLiteral("999"));
        enter(barcode);
        QCOMPARE(Prompt::shown(), QStringList{kServiceNoRecord});
    }

    void badQuantityAddsNothing_data()
    {
        QTest::addColumn<QString>("quantity");
        QTest::newRow("zero") << "0";
        QTest::newRow("negative") << "-2";
        // The Persian word for two, without any digit. QTest turns these plain literals into
        // QString, which is the type of the column.
        QTest::newRow("text") << "دو";
    }

    void badQuantityAddsNothing()
    {
        QFETCH(QString, quantity);
        TAct_F w;
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        // Service 1 exists, so the quantity alone can be the reason for the refusal.
        addItem(w, QStringLiteral("1"), quantity);
        QCOMPARE(w.act().items.size(), 0);
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(child<QLineEdit>(w, "E_Q_in_out")->hasFocus());
    }

    void unknownCodeSaysNoRecord()
    {
        TAct_F w;
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        // No service 99 is stored. The helper presses Enter in the quantity box as well, which may
        // bring a second message, so only the first is compared.
        addItem(w, QStringLiteral("99"), QStringLiteral("1"));
        QCOMPARE(w.act().items.size(), 0);
        QCOMPARE(Prompt::shown().first(), kServiceNoRecord);
    }

    void gridEditKeptByClosingQuestion()
    {
        ActDraft act = ActStore::newAct(session().TodayDate);
        ActItem item;
        FillItemShares(item, *ServiceStore::read(1), test::money("1"));
        act.items << item;
        // Saving also gives the draft its id, which the window and the later read are compared
        // with.
        QVERIFY(ActStore::save(act).ok);
        {
            auto* w = new TAct_F;
            test::showActive(*w);
            QCOMPARE(w->act().header.id, act.header.id);
            QTest::keyClick(w, Qt::Key_F7);
            auto* grid = child<QTableView>(*w, "DBG_actitm");
            // Column 4 is the quantity: 3 x 55,000 makes the 165,000 expected in the next check.
            QVERIFY(grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("3")));
            QCOMPARE(child<QLineEdit>(*w, "DBE_debtor_acthdr")->text(), QStringLiteral("165,000"));
            Prompt::queueAnswers({true});
            QVERIFY(w->close());
            QCOMPARE(Prompt::shown(),
                     QStringList{QStringLiteral("تغییرات این صورتحساب ذخیره نشده است. ذخیره شود؟")});
        }
        const auto reread = ActStore::read(act.header.id);
        QCOMPARE(reread->header.debtor, test::money("165000"));
        // The total stored in the header has to agree with the one worked out from the act read
        // back.
        QCOMPARE(reread->header.debtor, reread->debtorTotal());
    }

    void headerChangeAlsoAsksOnClosing()
    {
        // An act without items can be saved, so the insurer code is the only change that can raise
        // the question here.
        ActDraft act = ActStore::newAct(session().TodayDate);
        QVERIFY(ActStore::save(act).ok);
        auto* w = new TAct_F;
        test::showActive(*w);
        QTest::keyClick(w, Qt::Key_F7);
        auto* insurer = child<QLineEdit>(*w, "DBE_code_insur");
        insurer->setFocus();
        test::typeText(insurer, QStringLiteral("3"));
        Prompt::clearShown();
        Prompt::queueAnswers({true});
        QVERIFY(w->close());
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(ActStore::read(act.header.id)->header.codeInsur, 3);
    }

    void deleteAsksFirst()
    {
        ActDraft act = ActStore::newAct(session().TodayDate);
        // Three rows, because the question names their number.
        for (int i = 0; i < 3; ++i) {
            ActItem item;
            FillItemShares(item, *ServiceStore::read(1), test::money("1"));
            act.items << item;
        }
        QVERIFY(ActStore::save(act).ok);
        TAct_F w;
        test::showActive(w);
        Prompt::queueAnswers({false});
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(count("actitm"), 3);
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F6);
        // Both presses of F6 ask the same question: the refused one left the act and its 3 rows as
        // they were.
        QCOMPARE(Prompt::shown(), QStringList(2, QStringLiteral("صورتحساب شماره 1 با 3 ردیف حذف شود؟")));
        QCOMPARE(count("actitm"), 0);
        QCOMPARE(count("acthdr"), 0);
        // An id of 0 shows that the window no longer holds the deleted act.
        QCOMPARE(w.act().header.id, 0);
    }
};

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after it
// or the meta-object is missing at link time.
ZZ_REGISTER_TEST(TestActWindow)
#include "TestActWindow.moc"
