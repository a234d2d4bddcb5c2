/*
 * Drives the service window with simulated keys, clicks and typed text, then checks the widgets,
 * the prompts that were recorded and the rows in the database. Before each test init() makes a
 * fresh database, a session without administrator status and a fixed clock, so a test stores the
 * rights and services it needs first and constructs the window afterwards. The session, the clock
 * and the prompt record are shared state outside the test object, which is why they are set anew
 * each time. Answers to questions are queued before the key that raises the question.
 */
#include "ClinicFixture.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ActStore.h>
#include <Clock.h>
#include <Database.h>
#include <Prompt.h>
#include <SessionState.h>
#include <TService_F.h>

#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

namespace {

// Works whether or not the user already has a rights row, because the insert turns into an update
// on the same code_person. The row belongs to session().UserCode, so the session has to be set up
// before the call.
void setRights(bool admin, bool add, bool del, bool edit)
{
    Db::exec(
        QStringLiteral("INSERT INTO service_access (code_person, ab_admin, ab_add, ab_del, ab_edit) VALUES "
                       "(?, ?, ?, ?, ?) ON CONFLICT (code_person) DO UPDATE SET ab_admin = "
                       "EXCLUDED.ab_admin, ab_add = EXCLUDED.ab_add, ab_del = EXCLUDED.ab_del, ab_edit = "
                       "EXCLUDED.ab_edit"),
        {session().UserCode, int(admin), int(add), int(del), int(edit)});
}

// Lets a test pass the window by reference and the object name as a plain literal. The name goes
// into a QLatin1String unconverted, so it must be Latin-1.
template <typename T> T* child(QWidget& w, const char* name)
{
    return test::child<T>(&w, QLatin1String(name));
}

// Sends Return to the given widget, whether or not it has the focus. Callers check hasFocus()
// separately to prove that the focus moved.
void enter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

// Reads column 0 from the view's model in row order, so the list reflects the current search and
// sorting. Text that is not a number would come back as 0.
QList<qint64> gridCodes(QTableView* grid)
{
    QList<qint64> codes;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        codes << grid->model()->index(r, 0).data().toLongLong();
    return codes;
}

} // namespace

class TestServiceWindow : public QObject
{
    Q_OBJECT

    QTemporaryDir m_appFolder;

private slots:
    // QtTest calls this before every test function, so no test depends on rows left by another
    // one.
    void init()
    {
        test::TestDatabase::createFresh();
        // Has to come before the assignments below, which it would otherwise undo.
        resetSession();
        // User 1 of a new database is the administrator with every right; a clerk here.
        session().UserCode = 7;
        session().IsAdmin = false;
        session().LanguageCode = 1;
        // The same day as the fixed clock below, in the Persian calendar: 1 Ordibehesht 1405 is 21
        // April 2026, so the 3rd is 23 April. Change the two together.
        session().TodayDate = QStringLiteral("1405/02/03");
        // QTemporaryDir::path() ends without a slash, so one is added here.
        session().AppFolder = m_appFolder.path() + QLatin1Char('/');
        Clock::setFixed(QDateTime(QDate(2026, 4, 23), QTime(8, 0, 0)));
        Prompt::clearShown();
    }

    // Runs after a failed test too. A failing check returns from the test function at once, so a
    // reset at the end of the test itself would be skipped.
    void cleanup() { Clock::reset(); }

    void firstUseRowsAndNoRights()
    {
        // Constructing the window is enough to create the rights row and the texts: both are
        // counted before it is shown.
        TService_F w;
        // An empty rights row, fifteen texts of the language, a placement row (on showing).
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM service_access WHERE code_person = 7 AND "
                                           "COALESCE(ab_add + ab_del + ab_edit + ab_admin, 0) = 0"))
                     .toInt(),
                 1);
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT count(*) FROM service_language WHERE code_lan = 1")).toInt(),
            15);
        QCOMPARE(w.windowTitle(), QStringLiteral("Service"));
        // No administrator: no rights page, so nobody grants himself a right.
        QVERIFY(!w.findChild<QWidget*>(QStringLiteral("TS_Access")));
        test::showActive(w);
        // Empties the record after showing, so that the list compared below holds just what the
        // three clicks produce.
        Prompt::clearShown();
        for (const char* button : {"BB_Add", "BB_Edit", "BB_Del"})
            QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton);
        // One refusal for each of the three buttons. The comparison is exact, including the
        // leading space and the two trailing ones.
        QCOMPARE(Prompt::shown(), QStringList(3, QStringLiteral(" No Permission  ")));
        QCOMPARE(w.state(), TService_F::EditState::Browse);

        // The stored texts show on the next opening.
        Db::exec(QStringLiteral("UPDATE service_language SET name_txt = 'خدمات' WHERE code_txt = 1111"));
        Db::exec(QStringLiteral("UPDATE service_language SET name_txt = 'قیمت' WHERE code_txt = 1153"));
        // A second window is needed because the first one has read its texts already. Text 1153
        // serves both the price column's title and the price field's tooltip.
        TService_F again;
        QCOMPARE(again.windowTitle(), QStringLiteral("خدمات"));
        QCOMPARE(child<QTableView>(again, "DBG_Service")->model()->headerData(2, Qt::Horizontal).toString(),
                 QStringLiteral("قیمت"));
        QCOMPARE(child<QLineEdit>(again, "DBE_price")->toolTip(), QStringLiteral("قیمت"));
        // Still fifteen: opening the window again neither adds rows nor replaces the changed
        // texts.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM service_language")).toInt(), 15);
    }

    void administratorSeesRights()
    {
        // The other three rights stay off and session().IsAdmin is still false from init(), so the
        // page shown here follows from the ab_admin flag of the rights row.
        setRights(true, false, false, false);
        TService_F w;
        QVERIFY(w.findChild<QWidget*>(QStringLiteral("TS_Access")));
        QVERIFY(w.findChild<QTableView*>(QStringLiteral("DBG_service_access")));
    }

    void addThroughEnterChainThenCodeIsReadOnly()
    {
        // Adding covers the first half of the test; the edit right is needed for F7 further down.
        setRights(false, true, false, true);
        test::service(1, QStringLiteral("موجود"), "1").store();
        TService_F w;
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        QCOMPARE(w.state(), TService_F::EditState::Insert);
        auto* code = child<QLineEdit>(w, "DBE_code_service");
        // Code 1 is taken by the service stored above, so 2 is proposed.
        QCOMPARE(code->text(), QStringLiteral("2"));
        QVERIFY(code->hasFocus());
        QVERIFY(child<QCheckBox>(w, "DBCB_active")->isChecked());
        // Another station adds a service meanwhile: the proposed code is taken afresh at Save.
        test::service(2, QStringLiteral("دیگری"), "1").store();
        enter(code);
        auto* name = child<QLineEdit>(w, "DBE_name_service");
        QVERIFY(name->hasFocus());
        // Typed with the Arabic letter yeh (U+064A). The name read back below is compared with the
        // Persian yeh (U+06CC), so the letters have to be converted on the way to the database.
        test::typeText(name, QStringLiteral("ويزيت"));
        enter(name);
        auto* price = child<QLineEdit>(w, "DBE_price");
        QVERIFY(price->hasFocus());
        // Selecting first makes the typed text replace the field's content instead of joining it.
        price->selectAll();
        test::typeText(price, QStringLiteral("۵۵,۰۰۰"));
        // price → person → insurance → insurance1 → insurance2 → discount → difference → expert →
        // technician → marketer → debtor → second code; Enter there saves.
        QWidget* at = price;
        // The variable at holds the field that should have the focus. Each pass presses Enter
        // there and expects the next name in the list to receive the focus; on failure the message
        // names the field that did not.
        for (const char* next : {"DBE_person", "DBE_insurance", "DBE_insurance1", "DBE_insurance2",
                                 "DBE_discount", "DBE_difference", "DBE_expert", "DBE_technician",
                                 "DBE_marketer", "DBE_debtor", "DBE_code_communi"}) {
            enter(at);
            at = child<QLineEdit>(w, next);
            QVERIFY2(at->hasFocus(), next);
        }
        test::typeText(at, QStringLiteral("A-1"));
        enter(at);
        QCOMPARE(w.state(), TService_F::EditState::Browse);
        QVERIFY(Prompt::shown().isEmpty());
        // Code 2 was proposed but has been stored by the other station meanwhile, so the new
        // service gets 3. The check that follows guards the dereferences, since it leaves the test
        // when nothing was read.
        const auto saved = ServiceStore::read(3);
        QVERIFY(saved);
        QCOMPARE(saved->name, QStringLiteral("ویزیت"));
        QCOMPARE(saved->amount("price"), test::money("55000"));
        QCOMPARE(saved->codeCommuni, QStringLiteral("A-1"));
        QCOMPARE(w.currentCode(), 3);
        QCOMPARE(code->text(), QStringLiteral("3"));

        // Edit: the code stays read-only.
        QTest::keyClick(&w, Qt::Key_F7);
        QCOMPARE(w.state(), TService_F::EditState::Edit);
        QVERIFY(code->isReadOnly());
        QVERIFY(price->hasFocus());
        price->selectAll();
        test::typeText(price, QStringLiteral("abc"));
        // The text "abc" is no amount, so F8 must not save: one message appears and the window
        // stays in Edit. The count of 1 relies on the record having been empty after the first
        // save.
        QTest::keyClick(&w, Qt::Key_F8);
        QCOMPARE(Prompt::shown().size(), 1);
        QCOMPARE(w.state(), TService_F::EditState::Edit);
        // F9 drops the edit and brings the stored price back into the field.
        QTest::keyClick(&w, Qt::Key_F9);
        QCOMPARE(w.state(), TService_F::EditState::Browse);
        QCOMPARE(price->text(), QStringLiteral("55000"));
    }

    void escapeWithPendingEditAsks()
    {
        setRights(false, true, false, false);
        TService_F w;
        test::showActive(w);
        QTest::keyClick(&w, Qt::Key_F5);
        Prompt::clearShown();
        // The first answer is No: the window stays open with the insertion still pending. With Yes
        // it closes and nothing is stored.
        Prompt::queueAnswers({false});
        QTest::keyClick(&w, Qt::Key_Escape);
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(w.isVisible());
        QCOMPARE(w.state(), TService_F::EditState::Insert);
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_Escape);
        QVERIFY(!w.isVisible());
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM service")).toInt(), 0);
    }

    void searchAndTitleSort()
    {
        // Services 1 and 3 cost 100 and service 2 costs 300, so sorting by price has one clear
        // extreme.
        for (int code : {1, 2, 3})
            test::service(code, QStringLiteral("خدمت %1").arg(code), code == 2 ? "300" : "100").store();
        TService_F w;
        auto* grid = child<QTableView>(w, "DBG_Service");
        QCOMPARE(gridCodes(grid), (QList<qint64>{1, 2, 3}));
        // A Persian digit has to find the service whose code is stored as the number 2.
        test::typeText(child<QLineEdit>(w, "E_Search_Service"), QStringLiteral("۲"));
        QCOMPARE(gridCodes(grid), QList<qint64>{2});
        child<QLineEdit>(w, "E_Search_Service")->clear();
        // Clearing the search lists the highest code first, unlike the ascending order on opening.
        QCOMPARE(gridCodes(grid), (QList<qint64>{3, 2, 1}));
        // Price title: ascending by amount, then descending; the title is bold.
        emit grid->horizontalHeader()->sectionClicked(2);
        // Just the end of the list is checked, because services 1 and 3 tie at 100 and their order
        // among themselves is left open. Emitting the header's signal directly needs no mouse
        // position, so the window is never shown here.
        QCOMPARE(gridCodes(grid).last(), 2);
        QVERIFY(grid->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        emit grid->horizontalHeader()->sectionClicked(2);
        QCOMPARE(gridCodes(grid).first(), 2);
        emit grid->horizontalHeader()->sectionClicked(0);
        // Sorting by another column has to take the bold face off the price title again.
        QVERIFY(!grid->model()->headerData(2, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QCOMPARE(gridCodes(grid), (QList<qint64>{1, 2, 3}));
    }

    void deleteAsksAndRefusesServiceOfAnAct()
    {
        setRights(false, false, true, false);
        test::service(1, QStringLiteral("به کار رفته"), "10").store();
        test::service(2, QStringLiteral("آزاد"), "10").store();
        ActDraft act = ActStore::newAct(session().TodayDate);
        ActItem item;
        // An act that contains service 1 is what makes its deletion impossible later.
        // Dereferencing the result of read(1) relies on that service having been stored just
        // above.
        FillItemShares(item, *ServiceStore::read(1), test::money("1"));
        act.items << item;
        QVERIFY(ActStore::save(act).ok);

        TService_F w;
        test::showActive(w);
        QCOMPARE(w.currentCode(), 1);
        // The question is answered with Yes, so it is the use in an act that keeps service 1. The
        // record must show the question first and the reason second.
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F6);
        QCOMPARE(Prompt::shown(), (QStringList{QStringLiteral("Delete Person Record ? "),
                                               ServiceStore::usedByActsText(1, 1)}));
        QVERIFY(ServiceStore::read(1));

        auto* grid = child<QTableView>(w, "DBG_Service");
        // Moves the current record to the second row, which holds service 2, the one without an
        // act.
        grid->setCurrentIndex(grid->model()->index(1, 1));
        QCOMPARE(w.currentCode(), 2);
        Prompt::clearShown();
        // No leaves the service in place; the same key with Yes then removes it from both the
        // table and the grid.
        Prompt::queueAnswers({false});
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(ServiceStore::read(2));
        Prompt::queueAnswers({true});
        QTest::keyClick(&w, Qt::Key_F6);
        QVERIFY(!ServiceStore::read(2));
        QCOMPARE(gridCodes(grid), QList<qint64>{1});
    }
};

// The Q_OBJECT class is declared in a .cpp file, so the .moc include after this line is needed for
// it to link.
ZZ_REGISTER_TEST(TestServiceWindow)
#include "TestServiceWindow.moc"
