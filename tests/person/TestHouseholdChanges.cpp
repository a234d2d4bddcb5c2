/*
 * Opens the household dialogs with their own keys and buttons, answers the prompts from a script,
 * and then compares the whole person table before and after. Rows that had to change and rows that
 * had to stay are thus checked by the same comparison. A typical test takes snapshot(), lets
 * drive() open a window and act on it, and compares through changedCodes() and column(). init()
 * rebuilds the persons and opens a new m_dm before each test row, and cleanup() releases it and
 * ends the scripted prompts. An answer has to be queued before the click that raises the question,
 * and a modal watch has to be set before the call that opens the window.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Database.h>
#include <HouseholdChanges.h>
#include <HouseholdWindows.h>
#include <PersonHousehold.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <TPerson_FDM.h>
#include <TfrmpersonActivate.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPushButton>
#include <QSet>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

#include <functional>

using namespace zz;
using zz::test::child;
using zz::test::onModal;

namespace {

// A household is identified by its head's national id: the head carries it in both national_id and
// up_national_id, the dependants in up_national_id alone.
const QString kHouseholdA = QStringLiteral("0012345679");
const QString kHouseholdB = QStringLiteral("0098765432");
// The own number of person 21, who heads nobody. It shows that a number held by a dependant counts
// as taken too.
const QString kDependantOfB = QStringLiteral("0033333333");
// The codes init() inserts with kHouseholdA as head number: head 10 and dependants 11 and 12. The
// set has to be kept in step with init().
const QSet<qint64> kMembersOfA{10, 11, 12};

// Every person row as text, by code: what a change may touch is compared
// with the rows it must leave alone.
using Snapshot = QMap<qint64, QStringList>;

// Values stand in the column order of SELECT *, which column() relies on when it turns a column
// name into a position.
Snapshot snapshot()
{
    Snapshot rows;
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM person ORDER BY code_person"));
    while (q.next()) {
        QStringList values;
        // NULL becomes a marker text, because toString() would give an empty string for it and a
        // change from NULL to '' would go unseen. Persons 31 and 32 differ in just this way in
        // up_national_id.
        for (int i = 0; i < q.record().count(); ++i)
            values << (q.isNull(i) ? QStringLiteral("<null>") : q.value(i).toString());
        rows.insert(q.value(QStringLiteral("code_person")).toLongLong(), values);
    }
    return rows;
}

// Codes of the rows that were altered, added or removed between two snapshots. An empty result
// means the table holds the same rows with the same values.
QSet<qint64> changedCodes(const Snapshot& before, const Snapshot& after)
{
    QSet<qint64> codes;
    // Finds altered and added rows. For a code missing in `before`, value() returns an empty list,
    // which differs from a real row's list of columns, so an added person counts as changed.
    for (auto it = after.cbegin(); it != after.cend(); ++it) {
        if (before.value(it.key()) != it.value())
            codes.insert(it.key());
    }
    // The first pass walks `after` and cannot meet a deleted row, so the codes that are gone are
    // collected here.
    for (auto it = before.cbegin(); it != before.cend(); ++it) {
        if (!after.contains(it.key()))
            codes.insert(it.key());
    }
    return codes;
}

// code_person -> the column's value as text, for the given persons.
QMap<qint64, QString> column(const QString& name, const QSet<qint64>& codes)
{
    QMap<qint64, QString> values;
    const Snapshot rows = snapshot();
    // LIMIT 0 fetches no person but still describes the columns. The position found here fits the
    // snapshot because both statements select * from the same table.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT * FROM person LIMIT 0"));
    // QSqlRecord compares field names without regard to case, so "code_company" finds
    // Code_Company. An unknown name gives -1, and the result then holds an empty text for each
    // code, which fails against a non-empty expectation.
    const int index = q.record().indexOf(name);
    for (qint64 code : codes)
        values.insert(code, index < 0 ? QString() : rows.value(code).value(index));
    return values;
}

// The expected side of a comparison with column(): same({10, 11, 12}, "102") is the map 10, 11 and
// 12 -> "102".
QMap<qint64, QString> same(const QSet<qint64>& codes, const QString& value)
{
    QMap<qint64, QString> values;
    for (qint64 code : codes)
        values.insert(code, value);
    return values;
}

QTableView* quickSearchGrid(QWidget* window)
{
    return child<QTableView>(window, QStringLiteral("DBG_QSearch"));
}

// The IDs the quick search lists (its first page holds every row of these
// small code tables).
QStringList listedIds(QWidget* window)
{
    // The ID is read from column 1 of the grid's model, as displayed text. The list follows the
    // model's row order, so a position in it is also a row number.
    QAbstractItemModel* model = quickSearchGrid(window)->model();
    QStringList ids;
    for (int row = 0; row < model->rowCount(); ++row)
        ids << model->index(row, 1).data().toString();
    return ids;
}

// Confirms the row with this ID in the quick search; an empty ID cancels.
void answerQuickSearch(QWidget* window, const QString& id)
{
    QTableView* grid = quickSearchGrid(window);
    if (id.isEmpty()) {
        QTest::keyClick(grid, Qt::Key_Escape);
        return;
    }
    // indexOf gives -1 for an ID that is not listed. The check then leaves this function before a
    // key is sent, so no wrong row is confirmed.
    const int row = listedIds(window).indexOf(id);
    QVERIFY2(row >= 0, qPrintable(QStringLiteral("no row with ID %1").arg(id)));
    // Row selection needs just the row, so the current cell may sit in column 0 although the ID
    // was matched in column 1.
    grid->setCurrentIndex(grid->model()->index(row, 0));
    QTest::keyClick(grid, Qt::Key_Return);
}

// Presses `key` in a lookup box and answers the quick search it opens.
// Returns the IDs the search listed (empty when no search came up).
QStringList pickWithKey(QLineEdit* box, Qt::Key key, const QString& id)
{
    QStringList ids;
    // The watch ends here, so it never outlives what it writes to.
    QObject scope;
    // The watch is set before the key press because the search is expected to open, be answered
    // and close within keyClick: `*seen` is read straight after it. The IDs are collected before
    // the answer, while the search is still open.
    auto seen = onModal(&scope, QStringLiteral("TfrmQSearch"), [&ids, id](QWidget* search) {
        ids = listedIds(search);
        answerQuickSearch(search, id);
    });
    box->setFocus();
    QTest::keyClick(box, key);
    // QFAIL contains a plain return, which does not fit a function with a result. qFail records
    // the failure, and the list, empty in this case, is still returned.
    if (!*seen)
        QTest::qFail("the quick search did not come up", __FILE__, __LINE__);
    return ids;
}

void click(QWidget* window, const QString& buttonName)
{
    QPushButton* b = child<QPushButton>(window, buttonName);
    // Which buttons are visible depends on the window's mode, so a hidden button fails here under
    // its own name instead of leaving a click without effect.
    QVERIFY2(b->isVisible(), qPrintable(buttonName));
    QTest::mouseClick(b, Qt::LeftButton);
}

// Types into a masked date box as a user would, after emptying it.
void typeDate(QLineEdit* box, const QString& digits)
{
    // Backspace on the full selection blanks the digits, while the mask keeps its separators. Home
    // then puts the cursor on the first slot, so "14050923" fills the box as 1405/09/23. With
    // empty `digits` the box is simply left blank.
    box->setFocus();
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Backspace);
    QTest::keyClick(box, Qt::Key_Home);
    // One key event per character: the Persian keyboard's digits too.
    for (const QChar c : digits)
        QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
}

} // namespace

// The household windows driven by their controls: workplace, company, the
// head's national id and deactivation, one household or a listed batch.
class TestHouseholdChanges : public QObject
{
    Q_OBJECT

    TPerson_FDM* m_dm = nullptr;

    // Adds an active person with location 101, company -1, active type 1 and date 1400/01/01. The
    // tests pick other values (102 or 103, 7 or 8, types 2 to 5), so a row that was reached by a
    // change differs from its earlier snapshot.
    static void addPerson(int code, const QString& nationalId, const QVariant& household, int relation)
    {
        Db::exec(QStringLiteral("INSERT INTO person (code_person, name_person, national_id, up_national_id, "
                                "code_relation, active, Code_ActiveType, code_location, Code_Company, edate) "
                                "VALUES (?, ?, ?, ?, ?, 1, 1, 101, -1, '1400/01/01')"),
                 {code, QStringLiteral("شخص %1").arg(code), nationalId, household, relation});
    }

    // Runs `act` on the window `name` once the opener shows it, then closes
    // it with btncancel; fails when the window never came up.
    void drive(const QString& name, const std::function<void(QWidget*)>& act,
               const std::function<void()>& open)
    {
        QObject scope; // the watch ends with this call
        // A failed check inside `act` returns from `act` only, so btncancel is still clicked and
        // the modal window does not keep the test waiting. The button is also clicked after a
        // successful btnok, so `act` has to leave the window open.
        auto seen = onModal(&scope, name, [act](QWidget* w) {
            act(w);
            QTest::mouseClick(child<QPushButton>(w, QStringLiteral("btncancel")), Qt::LeftButton);
        });
        open();
        // Without this check a window that never opened would skip `act`, and a test that expects
        // unchanged rows could pass for that reason alone.
        QVERIFY2(*seen, qPrintable(name));
        // A modal window left open would catch the input of the tests that follow.
        QVERIFY(QApplication::activeModalWidget() == nullptr);
    }

    // The number of the person m_dm currently stands on. Tests use it to see where a change has
    // left the selection.
    QString currentNationalId() const { return m_dm->text(QStringLiteral("national_id")); }

    // Looks the person up among the rows m_dm holds, not in the database, so m_dm has to be open
    // and the person inserted before that. An unlisted code fails the test and leaves the
    // selection as it was.
    void selectCurrent(qint64 code)
    {
        for (int row = 0; row < m_dm->Q_person.rowCount(); ++row) {
            if (m_dm->Q_person.record(row).value(QStringLiteral("code_person")).toLongLong() == code) {
                QVERIFY(m_dm->SelectRow(row));
                return;
            }
        }
        QFAIL("person not listed");
    }

private slots:
    // Runs once for the class. The code tables filled here stay for all tests, while the persons
    // are rebuilt by init().
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        SessionLookups::instance().openCodeTables();
        // 101 is the workplace addPerson() gives out; 102 and 103 are there to be picked, so a
        // pick always differs from the starting value.
        Db::exec(QStringLiteral("INSERT INTO service_location (code_location, name_location) VALUES "
                                "(101, 'دفتر مرکزی'), (102, 'انبار شمال'), (103, 'کارگاه')"));
        // Persons start with company -1, which is neither of these two codes.
        Db::exec(QStringLiteral("INSERT INTO Person_Company (Code_Copany, Name_Company) VALUES "
                                "(7, 'شرکت نمونه'), (8, 'شرکت دوم')"));
    }

    // QtTest calls this before each test function and, for data-driven tests, before each row, so
    // no test depends on the rows another one changed.
    void init()
    {
        resetSession();
        session().UserCode = 1;
        // Scripted prompts take their answers from the queue instead of waiting for a user.
        // Clearing the record lets Prompt::shown() list only the messages of the test at hand.
        Prompt::startScript();
        Prompt::clearShown();
        // Package deactivation works from this table, so a household left over from an earlier
        // test would be deactivated along with the expected ones.
        Db::exec(QStringLiteral("DELETE FROM Person_National_temp"));
        // Codes up to 1 are kept; the codes used in this class, from 10 up, are removed, including
        // person 40, which nationalIdRefused() adds.
        Db::exec(QStringLiteral("DELETE FROM person WHERE code_person > 1"));
        // Heads 10 and 20 have relation 0 and the same number in national_id and up_national_id.
        // Their dependants have a relation above 0 and a number of their own.
        addPerson(10, kHouseholdA, kHouseholdA, 0);
        addPerson(11, QStringLiteral("0011111111"), kHouseholdA, 1);
        addPerson(12, QStringLiteral("0022222222"), kHouseholdA, 2);
        addPerson(20, kHouseholdB, kHouseholdB, 0);
        addPerson(21, kDependantOfB, kHouseholdB, 1);
        // Persons without a head number: a statement on a blank number would reach them.
        addPerson(30, QString(), QString(), 0);
        addPerson(31, QStringLiteral("0044444444"), QString(), 1);
        addPerson(32, QStringLiteral("0055555555"), QString(), 1);
        // The blanks are written as literals, so what is stored does not depend on how an empty
        // QString was bound. Person 30 gets '' in both numbers, 31 gets '' as head number and 32
        // gets NULL. A condition up_national_id = '' would match 30 and 31, but not 32.
        Db::exec(
            QStringLiteral("UPDATE person SET national_id = '', up_national_id = '' WHERE code_person = 30"));
        Db::exec(QStringLiteral("UPDATE person SET up_national_id = '' WHERE code_person = 31"));
        Db::exec(QStringLiteral("UPDATE person SET up_national_id = NULL WHERE code_person = 32"));
        // After cleanup() the pointer is null and the delete does nothing. The new object is
        // opened only now, when the person rows are complete, so that its list includes them.
        delete m_dm;
        m_dm = new TPerson_FDM;
        m_dm->Open();
        // Household B is current at the start. A test on household A that ends with A's head as
        // the current person therefore shows that the window moved the selection.
        selectCurrent(20);
    }

    // QtTest also calls this after a failed test, so the scripted prompts end in that case too.
    // The pointer is reset because init() deletes it again.
    void cleanup()
    {
        Prompt::stopScript();
        delete m_dm;
        m_dm = nullptr;
    }

    // ---- workplace and company ----------------------------------------------------------------

    void moveTouchesExactlyTheHousehold_data()
    {
        // Each row names a window, its two boxes, the key that opens the search and the ID to
        // pick. The same ID is later expected in `columnName`. Control names have to be spelled as
        // the windows spell them, "edtLoccationID" included.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("idBox");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("pick");
        QTest::addColumn<QString>("pickedName");
        QTest::addColumn<QString>("columnName");
        QTest::newRow("workplace, Page Down") << "TfrmChngLocation"
                                              << "edtLocation"
                                              << "edtLoccationID" << int(Qt::Key_PageDown) << "102"
                                              << "انبار شمال"
                                              << "code_location";
        QTest::newRow("workplace, Enter") << "TfrmChngLocation"
                                          << "edtLocation"
                                          << "edtLoccationID" << int(Qt::Key_Return) << "103"
                                          << "کارگاه"
                                          << "code_location";
        QTest::newRow("company, Page Down") << "TfrmChngCompany"
                                            << "edtCompany"
                                            << "edtCompanyID" << int(Qt::Key_PageDown) << "7"
                                            << "شرکت نمونه"
                                            << "code_company";
        QTest::newRow("company, Enter") << "TfrmChngCompany"
                                        << "edtCompany"
                                        << "edtCompanyID" << int(Qt::Key_Return) << "8"
                                        << "شرکت دوم"
                                        << "code_company";
    }
    // Changes household A while B is current, and expects the new code in the rows of A's head and
    // dependants and no difference in the rest of the table.
    void moveTouchesExactlyTheHousehold()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, idBox);
        QFETCH(int, key);
        QFETCH(QString, pick);
        QFETCH(QString, pickedName);
        QFETCH(QString, columnName);
        const Snapshot before = snapshot();
        QString shownName;
        QString shownId;
        QString shownHead;
        QString shownPresent;
        drive(
            window,
            [&](QWidget* w) {
                QLineEdit* lookup = child<QLineEdit>(w, box);
                // Both windows show the same tooltip, so the workplace text is expected in the
                // company window as well.
                QCOMPARE(lookup->toolTip(), QStringLiteral("انتخاب محل خدمت کلیدEnter"));
                QVERIFY(lookup->isReadOnly());
                // The box with the code is hidden from the user but still filled by the pick; it
                // is read below through the widget itself.
                QVERIFY(!child<QLineEdit>(w, idBox)->isVisible());
                shownHead = child<QLabel>(w, QStringLiteral("lblNationalID"))->text();
                shownPresent = child<QLabel>(w, QStringLiteral("lblLocation"))->text();
                pickWithKey(lookup, Qt::Key(key), pick);
                shownName = lookup->text();
                shownId = child<QLineEdit>(w, idBox)->text();
                // The click on btnok raises the question and needs its answer at once, so the
                // answer is queued first.
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnok"));
            },
            [&] {
                // The third argument is the present workplace or company name, which both windows
                // show in lblLocation; the fourth is the head number that selects the household.
                if (window == QLatin1String("TfrmChngLocation"))
                    OpenChangeLocation(*m_dm, nullptr, QStringLiteral("دفتر مرکزی"), kHouseholdA);
                else
                    OpenChangeCompany(*m_dm, nullptr, QStringLiteral("بدون شرکت"), kHouseholdA);
            });
        QCOMPARE(shownHead, kHouseholdA);
        QCOMPARE(shownPresent, window == QLatin1String("TfrmChngLocation") ? QStringLiteral("دفتر مرکزی")
                                                                           : QStringLiteral("بدون شرکت"));
        QCOMPARE(shownName, pickedName);
        QCOMPARE(shownId, pick);
        // The company window uses the workplace messages too. The exact list also fixes the order,
        // question first and confirmation second, and rules out further messages. The braces sit
        // inside parentheses because the macro would otherwise split its arguments at their
        // commas.
        QCOMPARE(Prompt::shown(),
                 QStringList({HouseholdChanges::kAskChangeLocation, HouseholdChanges::kLocationChanged}));
        // Equality with the full set checks both directions: 10, 11 and 12 must differ, while 20
        // and 21 and the persons with a blank head number must not.
        QCOMPARE(changedCodes(before, snapshot()), kMembersOfA);
        QCOMPARE(column(columnName, kMembersOfA), same(kMembersOfA, pick));
        // The list is read again and the head is the current person.
        QCOMPARE(currentNationalId(), kHouseholdA);
    }

    void moveRefused_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("pick"); // "-": no search; "": search cancelled
        QTest::addColumn<bool>("backspace");
        QTest::addColumn<QString>("message");
        const QString location = HouseholdChanges::kPickLocation;
        const QString company = HouseholdChanges::kPickCompany;
        // A pick that never happened, one that was cancelled and one erased by Backspace all leave
        // no code in the window, and all lead to the same refusal.
        QTest::newRow("workplace never picked")
            << "TfrmChngLocation" << kHouseholdA << "-" << false << location;
        QTest::newRow("workplace search cancelled")
            << "TfrmChngLocation" << kHouseholdA << "" << false << location;
        QTest::newRow("workplace emptied by Backspace")
            << "TfrmChngLocation" << kHouseholdA << "102" << true << location;
        QTest::newRow("company never picked") << "TfrmChngCompany" << kHouseholdA << "-" << false << company;
        QTest::newRow("company search cancelled")
            << "TfrmChngCompany" << kHouseholdA << "" << false << company;
        QTest::newRow("company emptied by Backspace")
            << "TfrmChngCompany" << kHouseholdA << "7" << true << company;
        // The pick is valid here, so the blank head number is the only ground for refusal. Persons
        // 30 and 31 carry '' as head number and would be the ones moved.
        QTest::newRow("workplace of a blank head number")
            << "TfrmChngLocation"
            << ""
            << "102" << false << HouseholdChanges::kNoHeadNumber;
        QTest::newRow("company of a blank head number") << "TfrmChngCompany"
                                                        << ""
                                                        << "7" << false << HouseholdChanges::kNoHeadNumber;
    }
    // btnok is clicked without a usable code or without a head number. The last message has to
    // name the reason, and no person row may differ.
    void moveRefused()
    {
        QFETCH(QString, window);
        QFETCH(QString, head);
        QFETCH(QString, pick);
        QFETCH(bool, backspace);
        QFETCH(QString, message);
        const Snapshot before = snapshot();
        const QString box = window == QLatin1String("TfrmChngLocation") ? "edtLocation" : "edtCompany";
        const QString idBox = window == QLatin1String("TfrmChngLocation") ? "edtLoccationID" : "edtCompanyID";
        // A starting text that no box would hold: if the Backspace step did not run, the later
        // comparison with an empty text fails.
        QString idAfterBackspace = QStringLiteral("<not pressed>");
        drive(
            window,
            [&](QWidget* w) {
                QLineEdit* lookup = child<QLineEdit>(w, box);
                if (pick != QLatin1String("-"))
                    pickWithKey(lookup, Qt::Key_PageDown, pick);
                if (backspace) {
                    QTest::keyClick(lookup, Qt::Key_Backspace);
                    // Joining the visible name and the hidden code lets one comparison show that
                    // both were emptied. A leftover code would still be used although the user
                    // sees an empty box.
                    idAfterBackspace = lookup->text() + child<QLineEdit>(w, idBox)->text();
                }
                // A yes is queued although a refusal is expected. If the window wrongly went on,
                // the change would be carried out and show up in the row comparison, instead of
                // stopping at a declined question.
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnok"));
            },
            [&] {
                if (window == QLatin1String("TfrmChngLocation"))
                    OpenChangeLocation(*m_dm, nullptr, QString(), head);
                else
                    OpenChangeCompany(*m_dm, nullptr, QString(), head);
            });
        if (backspace)
            QCOMPARE(idAfterBackspace, QString());
        QCOMPARE(Prompt::lastShown(), message);
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void moveDeclinedEmptiesTheInputs_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("idBox");
        QTest::addColumn<QString>("pick");
        QTest::newRow("workplace") << "TfrmChngLocation"
                                   << "edtLocation"
                                   << "edtLoccationID"
                                   << "102";
        QTest::newRow("company") << "TfrmChngCompany"
                                 << "edtCompany"
                                 << "edtCompanyID"
                                 << "7";
    }
    // Declining the question has to empty both boxes, put the focus back on the lookup box and
    // leave the table as it was.
    void moveDeclinedEmptiesTheInputs()
    {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, idBox);
        QFETCH(QString, pick);
        const Snapshot before = snapshot();
        QString pickedBefore;
        QString afterDecline = QStringLiteral("<not declined>");
        bool focused = false;
        drive(
            window,
            [&](QWidget* w) {
                QLineEdit* lookup = child<QLineEdit>(w, box);
                pickWithKey(lookup, Qt::Key_PageDown, pick);
                // Kept to prove that the hidden box did hold the code before the decline;
                // otherwise finding it empty afterwards would say nothing.
                pickedBefore = child<QLineEdit>(w, idBox)->text();
                Prompt::queueAnswers({false});
                click(w, QStringLiteral("btnok"));
                afterDecline = lookup->text() + child<QLineEdit>(w, idBox)->text();
                focused = w->focusWidget() == lookup;
            },
            [&] {
                if (window == QLatin1String("TfrmChngLocation"))
                    OpenChangeLocation(*m_dm, nullptr, QString(), kHouseholdA);
                else
                    OpenChangeCompany(*m_dm, nullptr, QString(), kHouseholdA);
            });
        QCOMPARE(pickedBefore, pick);
        QCOMPARE(afterDecline, QString());
        QVERIFY(focused);
        // Only the question may have been shown. A confirmation after it would mean that the
        // declined change went through.
        QCOMPARE(Prompt::shown(), QStringList{HouseholdChanges::kAskChangeLocation});
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void moveWindowStartsEmpty()
    {
        // A second opening does not show the value picked in the first.
        for (int opening = 0; opening < 2; ++opening) {
            // The boxes are read before the pick. In the second round they would show workplace
            // 103 if the window kept its input, since the first round picks 103 and closes without
            // btnok.
            QString shown = QStringLiteral("<not shown>");
            drive(
                QStringLiteral("TfrmChngLocation"),
                [&](QWidget* w) {
                    QLineEdit* lookup = child<QLineEdit>(w, QStringLiteral("edtLocation"));
                    shown = lookup->text() + child<QLineEdit>(w, QStringLiteral("edtLoccationID"))->text();
                    pickWithKey(lookup, Qt::Key_PageDown, QStringLiteral("103"));
                },
                [&] { OpenChangeLocation(*m_dm, nullptr, QString(), kHouseholdA); });
            QCOMPARE(shown, QString());
        }
    }

    // ---- national id ---------------------------------------------------------------------------

    void nationalIdChangeMovesTheHousehold()
    {
        // A new number for head 10 has to reach two columns: national_id in the head's own row and
        // up_national_id in the rows of the whole household.
        const QString newId = QStringLiteral("0077777777");
        const Snapshot before = snapshot();
        QStringList labels;
        drive(
            QStringLiteral("TfrmchngNationalID"),
            [&](QWidget* w) {
                labels << w->windowTitle() << child<QLabel>(w, QStringLiteral("lblNationalID"))->text()
                       << child<QLabel>(w, QStringLiteral("lblFullName"))->text();
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtNational"));
                box->setFocus();
                QTest::keyClicks(box, newId);
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnok"));
            },
            [&] { OpenChangeNationalId(*m_dm, nullptr, kHouseholdA, QStringLiteral("شخص 10")); });
        // This window carries the workplace wording in its title, and the test expects it so. The
        // other two texts are the head number and name handed to the opener.
        QCOMPARE(labels, QStringList({QStringLiteral("تغییر محل خدمت سرپرست و خانواده تحت پوشش"), kHouseholdA,
                                      QStringLiteral("شخص 10")}));
        QCOMPARE(Prompt::shown(),
                 QStringList({HouseholdChanges::kAskChangeNationalId, HouseholdChanges::kNationalIdChanged}));
        QCOMPARE(changedCodes(before, snapshot()), kMembersOfA);
        QCOMPARE(column(QStringLiteral("up_national_id"), kMembersOfA), same(kMembersOfA, newId));
        // Dependants keep their own numbers: only code 10 gets the new national_id, while all
        // three rows get it as up_national_id in the check above.
        QMap<qint64, QString> ids{
            {10, newId}, {11, QStringLiteral("0011111111")}, {12, QStringLiteral("0022222222")}};
        QCOMPARE(column(QStringLiteral("national_id"), kMembersOfA), ids);
        // Person 20 was current before the change, so this passes only if the head is selected
        // again under the new number.
        QCOMPARE(currentNationalId(), newId);
    }

    void nationalIdRefused_data()
    {
        // Each row types a number that must not be accepted and gives the message expected for it.
        // Missing input, wrong length and a number already in use have separate messages.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << "" << HouseholdChanges::kEnterNationalId;
        QTest::newRow("blanks only") << "   " << HouseholdChanges::kEnterNationalId;
        QTest::newRow("nine digits") << "001234567" << HouseholdChanges::kNationalIdLength;
        // The text fills all ten places of the box, but the blank does not count: nine digits
        // remain, and the length is refused.
        QTest::newRow("nine digits and a blank") << "001234567 " << HouseholdChanges::kNationalIdLength;
        // The code passed to duplicateNationalIdText is the person the message has to point at;
        // here 21, who owns the number.
        QTest::newRow("a dependant's national id")
            << kDependantOfB << TPerson_FDM::duplicateNationalIdText(21);
        // Persons 20 and 21 both carry this number, 21 only as head number. The message is
        // expected for its owner, 20.
        QTest::newRow("another household's number")
            << kHouseholdB << TPerson_FDM::duplicateNationalIdText(20);
        // Typing the present number again counts as a duplicate of the head, person 10, not as a
        // change without effect.
        QTest::newRow("the head's own number") << kHouseholdA << TPerson_FDM::duplicateNationalIdText(10);
        // No person has this number as national_id; person 40, added by the test, has it as
        // up_national_id. Accepting it would join household A with the household of 40.
        QTest::newRow("a number only used as a head number")
            << "0066666666" << TPerson_FDM::duplicateNationalIdText(40);
    }
    void nationalIdRefused()
    {
        QFETCH(QString, typed);
        QFETCH(QString, message);
        // A person whose head number is not any person's national id.
        addPerson(40, QStringLiteral("0088888888"), QStringLiteral("0066666666"), 1);
        // Taken after person 40 was inserted, so that person does not count as a change.
        const Snapshot before = snapshot();
        drive(
            QStringLiteral("TfrmchngNationalID"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtNational"));
                box->setFocus();
                QTest::keyClicks(box, typed);
                // Messages raised while typing are dropped, so the message compared below comes
                // from the btnok click.
                Prompt::clearShown();
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnok"));
            },
            [&] { OpenChangeNationalId(*m_dm, nullptr, kHouseholdA, QStringLiteral("شخص 10")); });
        QCOMPARE(Prompt::lastShown(), message);
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void nationalIdLengthIsCheckedBeforeTheDatabase_data()
    {
        // Lengths above ten and texts with blanks around them. " 001234567 " has eleven
        // characters, nine of them digits, and is expected to fail on its length.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::newRow("eleven digits") << "00123456789" << HouseholdChanges::kNationalIdLength;
        QTest::newRow("nine digits between blanks") << " 001234567 " << HouseholdChanges::kNationalIdLength;
        QTest::newRow("five") << "12345" << HouseholdChanges::kNationalIdLength;
    }
    // Calls ChangeNationalId() without a window, because the check may not rely on the limit of
    // the edit box.
    void nationalIdLengthIsCheckedBeforeTheDatabase()
    {
        // The box takes ten characters at most; a longer text can only come
        // from another caller.
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const Snapshot before = snapshot();
        Prompt::queueAnswers({true});
        QCOMPARE(HouseholdChanges::ChangeNationalId(kHouseholdA, typed).status,
                 HouseholdChanges::Status::Refused);
        QCOMPARE(Prompt::lastShown(), message);
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void nationalIdBoxTakesTenCharacters()
    {
        // Eleven characters are typed and the last one, the 9, must be dropped, which leaves
        // 0077777777.
        QString held;
        drive(
            QStringLiteral("TfrmchngNationalID"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtNational"));
                box->setFocus();
                QTest::keyClicks(box, QStringLiteral("00777777779"));
                held = box->text();
            },
            [&] { OpenChangeNationalId(*m_dm, nullptr, kHouseholdA, QString()); });
        QCOMPARE(held, QStringLiteral("0077777777"));
    }

    void nationalIdLengthOnLeavingTheBox_data()
    {
        // Leaving the box warns about a number that is too short. An empty box gives no message,
        // so a user can pass through it without typing.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("three digits") << "123" << QStringList{HouseholdChanges::kNationalIdLength};
        QTest::newRow("nine digits") << "001234567" << QStringList{HouseholdChanges::kNationalIdLength};
        QTest::newRow("empty") << "" << QStringList();
        QTest::newRow("ten digits") << "0077777777" << QStringList();
    }
    void nationalIdLengthOnLeavingTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QStringList, shown);
        bool left = false;
        drive(
            QStringLiteral("TfrmchngNationalID"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtNational"));
                box->setFocus();
                QTest::keyClicks(box, typed);
                // Tab moves the focus on, and it is the loss of focus that triggers the length
                // check; btnok is not involved in this test.
                QTest::keyClick(box, Qt::Key_Tab);
                left = !box->hasFocus();
                // Closing with btncancel does not check again.
                box->setFocus();
            },
            [&] { OpenChangeNationalId(*m_dm, nullptr, kHouseholdA, QString()); });
        // Two rows expect no message. Without proof that the focus really left the box, they would
        // pass even if the check had never been triggered.
        QVERIFY(left);
        QCOMPARE(Prompt::shown(), shown);
    }

    void nationalIdDeclinedEmptiesTheWindow()
    {
        const Snapshot before = snapshot();
        QStringList afterDecline;
        drive(
            QStringLiteral("TfrmchngNationalID"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtNational"));
                box->setFocus();
                QTest::keyClicks(box, QStringLiteral("0077777777"));
                Prompt::queueAnswers({false});
                click(w, QStringLiteral("btnok"));
                // The labels are read as well, because a decline clears the head's number and name
                // along with the typed number.
                afterDecline << box->text() << child<QLabel>(w, QStringLiteral("lblNationalID"))->text()
                             << child<QLabel>(w, QStringLiteral("lblFullName"))->text();
            },
            [&] { OpenChangeNationalId(*m_dm, nullptr, kHouseholdA, QStringLiteral("شخص 10")); });
        QCOMPARE(afterDecline, QStringList({QString(), QString(), QString()}));
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void nationalIdAfterADeclineTouchesNobody()
    {
        // The decline emptied the head's number: a second try must not
        // renumber the persons who have no head number.
        const Snapshot before = snapshot();
        // Both attempts run in the same open window, since a new opening would be given the head
        // number again.
        drive(
            QStringLiteral("TfrmchngNationalID"),
            [&](QWidget* w) {
                // The box is still empty at the first click. The test counts on the question
                // coming before the check of the number, since it is the declined answer that
                // clears the head.
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtNational"));
                Prompt::queueAnswers({false});
                click(w, QStringLiteral("btnok"));
                box->setFocus();
                // The second attempt has a free ten-digit number and a yes, so only the cleared
                // head number can still stop it. Persons 30 and 31 have '' as head number and
                // would be renumbered otherwise.
                QTest::keyClicks(box, QStringLiteral("0077777777"));
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnok"));
            },
            [&] { OpenChangeNationalId(*m_dm, nullptr, kHouseholdA, QStringLiteral("شخص 10")); });
        QCOMPARE(Prompt::lastShown(), HouseholdChanges::kNoHeadNumber);
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    // ---- deactivation --------------------------------------------------------------------------

    void deactivateSetsDateAndReasonForTheHousehold_data()
    {
        // `shown` is what the box displays and keeps the kind of digits typed. The stored date is
        // checked separately and is the same for both rows.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("ascii digits") << QStringLiteral("14050923") << QStringLiteral("1405/09/23");
        // The Persian keyboard's digits are the same date.
        QTest::newRow("persian digits") << QStringLiteral("۱۴۰۵۰۹۲۳") << QStringLiteral("۱۴۰۵/۰۹/۲۳");
    }
    void deactivateSetsDateAndReasonForTheHousehold()
    {
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        // Deactivation of a single household looks at the current person, who has to be its head;
        // init() leaves person 20 selected.
        selectCurrent(10);
        const Snapshot before = snapshot();
        QStringList offered;
        QString dateShown;
        bool dateFocused = false;
        QStringList visible;
        drive(
            QStringLiteral("TfrmpersonActivate"),
            [&](QWidget* w) {
                // Visibility is recorded in the order of this list, so the comparison below
                // depends on it. For a single household the button for the listed batch stays
                // hidden.
                for (const char* name :
                     {"btnok", "btnAllDeActive", "lblNationalID", "lblNationalIDCaption"}) {
                    if (w->findChild<QWidget*>(QLatin1String(name))->isVisible())
                        visible << QLatin1String(name);
                }
                QLineEdit* reason = child<QLineEdit>(w, QStringLiteral("edtLocation"));
                // The window keeps its reason between openings, so a pick from an earlier test is
                // erased first.
                QTest::keyClick(reason, Qt::Key_Backspace);
                offered = pickWithKey(reason, Qt::Key_Return, QStringLiteral("3"));
                QLineEdit* date = child<QLineEdit>(w, QStringLiteral("medtDate"));
                // Read before typeDate(), which sets the focus itself. At this point only the
                // window can have moved it, after the reason was picked.
                dateFocused = w->focusWidget() == date;
                typeDate(date, typed);
                dateShown = date->displayText();
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnok"));
            },
            [&] { OpenDeactivateHousehold(*m_dm, nullptr, kHouseholdA); });
        QCOMPARE(visible, QStringList({"btnok", "lblNationalID", "lblNationalIDCaption"}));
        // Code 1 (active) is never offered as a reason of inactivity.
        QCOMPARE(offered, QStringList({"2", "3", "4", "5"}));
        QVERIFY(dateFocused);
        QCOMPARE(dateShown, shown);
        QCOMPARE(Prompt::shown(),
                 QStringList({HouseholdChanges::kAskDeactivate, HouseholdChanges::kDeactivated}));
        QCOMPARE(changedCodes(before, snapshot()), kMembersOfA);
        QCOMPARE(column(QStringLiteral("active"), kMembersOfA), same(kMembersOfA, QStringLiteral("0")));
        // The text is ASCII for both rows: Persian digits typed into the box are converted before
        // they are stored. Otherwise equal dates would differ as text.
        QCOMPARE(column(QStringLiteral("edate"), kMembersOfA),
                 same(kMembersOfA, QStringLiteral("1405/09/23")));
        QCOMPARE(column(QStringLiteral("code_activetype"), kMembersOfA),
                 same(kMembersOfA, QStringLiteral("3")));
        QCOMPARE(currentNationalId(), kHouseholdA);
    }

    void deactivationRefused_data()
    {
        // `current` is the person selected before the window opens, and `answer` the reply to the
        // question. Rows in kSingle mode use btnok, rows in kPackage mode btnAllDeActive.
        QTest::addColumn<QString>("mode");
        QTest::addColumn<int>("current");
        QTest::addColumn<QString>("reason"); // "": none picked
        QTest::addColumn<QString>("date");   // digits typed into the emptied box
        QTest::addColumn<bool>("answer");
        QTest::addColumn<QString>("message");
        const QString single = TfrmpersonActivate::kSingle;
        const QString package = TfrmpersonActivate::kPackage;
        QTest::newRow("untouched date") << single << 10 << "2"
                                        << "" << true << HouseholdChanges::kBadDate;
        QTest::newRow("half a date") << single << 10 << "2"
                                     << "1405" << true << HouseholdChanges::kBadDate;
        // The last month of the Persian calendar has 30 days only in a leap year. 1404 is a common
        // year, so 1404/12/30 does not exist although its month and day look to be in range.
        QTest::newRow("day 30 of the last month of a common year")
            << single << 10 << "2"
            << "14041230" << true << HouseholdChanges::kBadDate;
        QTest::newRow("month 13") << single << 10 << "2"
                                  << "14051301" << true << HouseholdChanges::kBadDate;
        QTest::newRow("no reason") << single << 10 << ""
                                   << "14050923" << true << HouseholdChanges::kPickReason;
        // Person 11 belongs to household A but has a number of their own that differs from the
        // head number, so the request fails before it can reach the household.
        QTest::newRow("not a head") << single << 11 << "2"
                                    << "14050923" << true << PersonHousehold::kNotHead;
        // Person 30 has relation 0 like a head, but both numbers are ''. Going on would also
        // deactivate person 31, who has the same blank head number.
        QTest::newRow("head without a number") << single << 30 << "2"
                                               << "14050923" << true << HouseholdChanges::kNoHeadNumber;
        // The expected last message is the question itself: nothing may be shown after a decline.
        QTest::newRow("declined") << single << 10 << "2"
                                  << "14050923" << false << HouseholdChanges::kAskDeactivate;
        QTest::newRow("list, no reason") << package << 10 << ""
                                         << "14050923" << true << HouseholdChanges::kPickReason;
        QTest::newRow("list, untouched date") << package << 10 << "2"
                                              << "" << true << HouseholdChanges::kBadDate;
        QTest::newRow("list, declined") << package << 10 << "2"
                                        << "14050923" << false << HouseholdChanges::kAskDeactivate;
    }
    void deactivationRefused()
    {
        QFETCH(QString, mode);
        QFETCH(int, current);
        QFETCH(QString, reason);
        QFETCH(QString, date);
        QFETCH(bool, answer);
        QFETCH(QString, message);
        // Both households are listed as inactive in each row, so a package run that wrongly went
        // on would change five persons and be noticed.
        Db::exec(
            QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) VALUES (?, 0), (?, 0)"),
            {kHouseholdA, kHouseholdB});
        selectCurrent(current);
        const Snapshot before = snapshot();
        drive(
            QStringLiteral("TfrmpersonActivate"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtLocation"));
                // Reason and date outlive the window, so both are emptied before the values of
                // this row go in. Without this, the "no reason" and "untouched date" rows could
                // find valid values from an earlier test.
                QTest::keyClick(box, Qt::Key_Backspace);
                if (!reason.isEmpty())
                    pickWithKey(box, Qt::Key_PageDown, reason);
                typeDate(child<QLineEdit>(w, QStringLiteral("medtDate")), date);
                Prompt::clearShown();
                Prompt::queueAnswers({answer});
                click(w, mode == TfrmpersonActivate::kSingle ? QStringLiteral("btnok")
                                                             : QStringLiteral("btnAllDeActive"));
            },
            [&] {
                // The number comes from the selected person: "0011111111" for person 11 and a
                // blank one for person 30. The package window takes no number, since its
                // households come from Person_National_temp.
                if (mode == TfrmpersonActivate::kSingle)
                    OpenDeactivateHousehold(*m_dm, nullptr, m_dm->text(QStringLiteral("national_id")));
                else
                    OpenPackageDeactivation(nullptr);
            });
        QCOMPARE(Prompt::lastShown(), message);
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void deactivationKeepsReasonDateAndMode()
    {
        // The first opening only fills in reason and date and is then closed with btncancel, so
        // the values must survive even when nothing was carried out.
        drive(
            QStringLiteral("TfrmpersonActivate"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtLocation"));
                pickWithKey(box, Qt::Key_PageDown, QStringLiteral("4"));
                typeDate(child<QLineEdit>(w, QStringLiteral("medtDate")), QStringLiteral("14050115"));
            },
            [&] { OpenDeactivateHousehold(*m_dm, nullptr, kHouseholdB); });
        QStringList kept;
        QStringList visible;
        drive(
            QStringLiteral("TfrmpersonActivate"),
            [&](QWidget* w) {
                // Read before anything is typed in the second opening. It was opened in the other
                // mode, so the values are shared by both modes.
                kept << child<QLineEdit>(w, QStringLiteral("edtLocation"))->text()
                     << child<QLineEdit>(w, QStringLiteral("edtLoccationID"))->text()
                     << child<QLineEdit>(w, QStringLiteral("medtDate"))->displayText();
                for (const char* name :
                     {"btnok", "btnAllDeActive", "lblNationalID", "lblNationalIDCaption"}) {
                    if (w->findChild<QWidget*>(QLatin1String(name))->isVisible())
                        visible << QLatin1String(name);
                }
            },
            [&] { OpenPackageDeactivation(nullptr); });
        QCOMPARE(kept, QStringList({QStringLiteral("قطع همکاری"), QStringLiteral("4"),
                                    QStringLiteral("1405/01/15")}));
        // The package window hides btnok and both head number labels, because it does not work on
        // one particular head.
        QCOMPARE(visible, QStringList{QStringLiteral("btnAllDeActive")});
        QCOMPARE(TfrmpersonActivate::mode(), TfrmpersonActivate::kPackage);
    }

    void packageDeactivatesTheListedHouseholds()
    {
        // Household B is listed as active and a blank number is listed as
        // inactive: neither may be touched.
        Db::exec(QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) VALUES "
                                "(?, 0), (?, 1), ('', 0), (NULL, 0)"),
                 {kHouseholdA, kHouseholdB});
        // Of the four listed entries only household A counts. Using the '' entry would reach
        // persons 30 and 31, and ignoring the Active column would reach 20 and 21.
        const Snapshot before = snapshot();
        drive(
            QStringLiteral("TfrmpersonActivate"),
            [&](QWidget* w) {
                QLineEdit* box = child<QLineEdit>(w, QStringLiteral("edtLocation"));
                pickWithKey(box, Qt::Key_PageDown, QStringLiteral("5"));
                typeDate(child<QLineEdit>(w, QStringLiteral("medtDate")), QStringLiteral("14051001"));
                Prompt::clearShown();
                Prompt::queueAnswers({true});
                click(w, QStringLiteral("btnAllDeActive"));
            },
            [&] { OpenPackageDeactivation(nullptr); });
        // One question and one confirmation cover the whole list; there is no prompt for each
        // household.
        QCOMPARE(Prompt::shown(),
                 QStringList({HouseholdChanges::kAskDeactivate, HouseholdChanges::kDeactivated}));
        QCOMPARE(changedCodes(before, snapshot()), kMembersOfA);
        QCOMPARE(column(QStringLiteral("active"), kMembersOfA), same(kMembersOfA, QStringLiteral("0")));
        QCOMPARE(column(QStringLiteral("edate"), kMembersOfA),
                 same(kMembersOfA, QStringLiteral("1405/10/01")));
        QCOMPARE(column(QStringLiteral("code_activetype"), kMembersOfA),
                 same(kMembersOfA, QStringLiteral("5")));
    }

    void listedDeactivationChecksReasonAndDate_data()
    {
        // Values the windows cannot produce, given by another caller.
        QTest::addColumn<QString>("date");
        // Each row has one bad value and one good one, so the message shows which check refused.
        // Code 1 exists as an active type but is no reason for inactivity, and a date has to have
        // the form 1405/09/23, with two-digit month and slashes.
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QString>("message");
        QTest::newRow("reason 1 means active") << "1405/09/23"
                                               << "1" << HouseholdChanges::kPickReason;
        QTest::newRow("reason not a code") << "1405/09/23"
                                           << "x" << HouseholdChanges::kPickReason;
        QTest::newRow("month of one digit") << "1405/9/23"
                                            << "2" << HouseholdChanges::kBadDate;
        QTest::newRow("dashes") << "1405-09-23"
                                << "2" << HouseholdChanges::kBadDate;
    }
    // Calls DeactivateListed() directly with household A listed and a yes queued, so if the checks
    // let the value through, rows 10, 11 and 12 would change.
    void listedDeactivationChecksReasonAndDate()
    {
        QFETCH(QString, date);
        QFETCH(QString, reason);
        QFETCH(QString, message);
        Db::exec(QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) VALUES (?, 0)"),
                 {kHouseholdA});
        const Snapshot before = snapshot();
        Prompt::queueAnswers({true});
        QCOMPARE(HouseholdChanges::DeactivateListed(date, reason).status, HouseholdChanges::Status::Refused);
        QCOMPARE(Prompt::lastShown(), message);
        QCOMPARE(changedCodes(before, snapshot()), QSet<qint64>());
    }

    void packageOverSeveralHouseholds()
    {
        // Unlike in packageDeactivatesTheListedHouseholds(), both households are listed with
        // Active 0, so one call has to handle more than one head number.
        Db::exec(
            QStringLiteral("INSERT INTO Person_National_temp (NationalCode, Active) VALUES (?, 0), (?, 0)"),
            {kHouseholdA, kHouseholdB});
        const Snapshot before = snapshot();
        Prompt::queueAnswers({true});
        const HouseholdChanges::Result result =
            HouseholdChanges::DeactivateListed(QStringLiteral("1405/10/01"), QStringLiteral("2"));
        QVERIFY(result.done());
        // Three members of A and two of B, with 30, 31 and 32 left alone. The outer parentheses
        // keep the macro from reading the commas in the braces as argument separators.
        QCOMPARE(changedCodes(before, snapshot()), (QSet<qint64>{10, 11, 12, 20, 21}));
    }
};

// The class is declared in a .cpp and uses Q_OBJECT, so the moc output has to be included here,
// after the full class definition.
ZZ_REGISTER_TEST(TestHouseholdChanges)
#include "TestHouseholdChanges.moc"
