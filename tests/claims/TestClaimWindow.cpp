/*
 * Drives the claims window by keyboard and mouse as a clerk would, and compares what the widgets
 * show with what reaches the database. A test lays out its rows with ClaimFixture and SQL before
 * it opens the window, and queues answers in Prompt before the action that asks for them. Results
 * are read from the page's widgets, the data module's current row, Prompt::shown() and the tables.
 * Focus ties many steps together: after an Enter the test waits for the object name of the next
 * field, since the move may come only when the event loop runs. Database, session, prompts and
 * clock outlive a single window, so init prepares the ground before each run and cleanup resets
 * the clock.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ClaimEntryPage.h>
#include <ClaimGridModels.h>
#include <ClaimTexts.h>
#include <ModuleRegistry.h>
#include <TSup_Ins_F.h>

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace zz;
using F = zz::test::ClaimFixture;
using zz::test::typeText;

namespace {

void enter(QWidget* w)
{
    // The key event goes to the widget passed in, whichever widget has the focus. Waiting on
    // focusName() afterwards is therefore what shows that the window itself moved the clerk on.
    QTest::keyClick(w, Qt::Key_Return);
}

QString focusName()
{
    // No widget has the focus while the window is inactive. The empty string then fails the
    // comparison, and QTRY_COMPARE simply tries again instead of running into a null pointer.
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

// Highlights the item with that data in the open list of `list` and presses
// Enter there, as a clerk does with the arrow keys and Enter.
void pickInOpenList(QComboBox* list, int data)
{
    QAbstractItemView* view = list->view();
    // findData gives the row of the item, modelColumn the column the combo box shows. For data
    // that is not in the list findData returns -1, the index is invalid and nothing gets
    // highlighted, so the data must exist in the list.
    view->setCurrentIndex(list->model()->index(list->findData(data), list->modelColumn()));
    // Sent to the popup's view and not to the combo box, because an open list is what receives the
    // keys.
    QTest::keyClick(view, Qt::Key_Return);
}

// The caret position shown after the data module's caption in the window's
// caption (none: -1).
int captionCaret(const TSup_Ins_F& w)
{
    const QString title = w.windowTitle();
    const QString caption = w.dataModule()->caption();
    // The window falls back to its fixed caption when the data module has none, so the same choice
    // is made here. Three spaces separate the caption from the caret: with the caption X, a title
    // "X   9" leaves "9" and gives 9.
    const QString base = (caption.isEmpty() ? ClaimTexts::kWindowCaption : caption) + QStringLiteral("   ");
    if (!title.startsWith(base))
        return -1;
    // toInt reports failure for an empty rest or one with other text in it. That keeps a real
    // caret of 0 apart from no caret at all, which is -1.
    bool ok = false;
    const int caret = title.mid(base.size()).toInt(&ok);
    return ok ? caret : -1;
}

struct OpenWindow
{
    // Must stay declared before page: members are initialised in order of declaration, and page is
    // fetched from the window, which has to exist by then. The page pointer is valid only as long
    // as this struct lives.
    TSup_Ins_F w;
    ClaimEntryPage* page;
    OpenWindow() : page(w.entryPage())
    {
        w.show();
        // Widgets get the keyboard focus only in an active window. Activation is granted by the
        // platform some time later, so tests that check the focus still wait with
        // qWaitForWindowActive.
        w.activateWindow();
    }
};

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the test of
// the same name, which then runs once per table row, with init before and cleanup after each run.
class TestClaimWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        // Runs before every data row too, so a test may use fixed ids such as 1 and 2 and count
        // whole tables without seeing what an earlier run stored.
        F::prepare();
        Db::exec(QStringLiteral("UPDATE sup_ins_service_type SET name_type = name_type"));
    }
    // Qt Test calls this after a failed test as well, so a clock changed for one test does not
    // reach the next.
    void cleanup() { Clock::reset(); }

    // A clerk types a whole document by keyboard: type, number, Enter to post,
    // row date, person, service, amounts with a deduction, remarks, centre,
    // letter number, description, and the row is saved.
    void aDocumentTypedThroughTheEnterChain()
    {
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        // Queued ahead of the click, because the question is asked while the click is being
        // handled and needs its answer at that moment.
        Prompt::queueAnswers({true});
        QTest::mouseClick(p->BB_Add_Sanad, Qt::LeftButton);
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_type"));
        QCOMPARE(p->DBE_sdate_hdr->text(), QStringLiteral("1403/05/10"));
        // The type list is open: Enter takes the type and moves on.
        QTRY_VERIFY(p->DBLCB_name_type->view()->isVisible());
        pickInOpenList(p->DBLCB_name_type, 1);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_num_sup_ins_hdr"));
        // Picking type 1 fills in the group by itself, which is why the focus went past the group
        // field straight to the number.
        QCOMPARE(p->DBE_code_group->text(), QStringLiteral("1"));
        QCOMPARE(p->DBE_num_sup_ins_hdr->text(), QStringLiteral("1")); // proposed on entry
        Prompt::queueAnswers({true});                                  // the first row
        enter(p->DBE_num_sup_ins_hdr);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        // The document is stored before its first row is entered: the header must be in the table
        // already while the row is still only on the screen.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_hdr")).toInt(), 1);
        QCOMPARE(p->DBE_sdate->text(), QStringLiteral("1403/05/10"));
        QCOMPARE(p->DBE_code_type->text(), QStringLiteral("501"));
        enter(p->DBE_sdate);
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Person"));
        typeText(p->E_Search_St_Person, QStringLiteral("0000000101"));
        enter(p->E_Search_St_Person);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_Person"));
        QVERIFY(p->DBG_Person->isVisible());
        // One Enter takes the highlighted person and hides the list. The next check does not wait,
        // so the list has to be hidden by the time the key press returns.
        enter(p->DBG_Person);
        QVERIFY(!p->DBG_Person->isVisible());
        // A dependant: the head as the insured, the dependant as sub-person.
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Service"));
        QCOMPARE(p->DBE_name_person->text(), QStringLiteral("علی رضایی"));
        QCOMPARE(p->DBE_sub_name_person->text(), QStringLiteral("مریم رضایی"));
        typeText(p->E_Search_St_Service, QStringLiteral("ویزیت"));
        QTRY_VERIFY(p->DBG_service_search->isVisible());
        // Two Enters are needed here: the first moves from the search text into the list of
        // matches, the second takes the highlighted service.
        enter(p->E_Search_St_Service);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_service_search"));
        enter(p->DBG_service_search);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_m_damage"));
        QCOMPARE(p->DBLCB_name_service->text(), QStringLiteral("ویزیت پزشک عمومی"));
        // Set directly, since the percentage is not a stop in the Enter chain. It must be there
        // before the damage is entered, as leaving that field works out the indemnity: 10 % of
        // 12345 is 1234.5, which leaves 11110.5.
        p->E_Darsad_Repare->setText(QStringLiteral("10"));
        typeText(p->DBE_m_damage, QStringLiteral("12345"));
        QVERIFY(p->ME_Mablagh->isVisible());
        // The grouped figure is a separate display beside the field. The field itself keeps the
        // plain digits, as the check for 12345 after the Enter shows.
        QCOMPARE(p->ME_Mablagh->text(), QStringLiteral("12,345"));
        enter(p->DBE_m_damage);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_m_price"));
        QCOMPARE(p->DBE_m_price->text(), QStringLiteral("12345"));
        QCOMPARE(p->DBE_m_repare->text(), QStringLiteral("11110.5"));
        enter(p->DBE_m_price);
        // No wait is needed between these two Enters, because each key is sent to a named widget
        // and not to the one in focus. Only the end of the pair is checked.
        enter(p->DBE_m_repare);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_name_location"));
        typeText(p->DBE_name_location, QStringLiteral("ویزیت شبانه"));
        enter(p->DBE_name_location);
        typeText(p->DBE_code_center, QString::number(F::kCenter));
        enter(p->DBE_code_center);
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_center"));
        // The list follows the typed code, so the clerk sees the centre's name before confirming
        // it with another Enter.
        QCOMPARE(p->DBLCB_name_center->currentText(), QStringLiteral("درمانگاه مهر"));
        enter(p->DBLCB_name_center);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_num_let"));
        typeText(p->DBE_num_let, QStringLiteral("۱۲۳"));
        enter(p->DBE_num_let);
        QTRY_COMPARE(focusName(), QStringLiteral("DBM_description"));
        typeText(p->DBM_description, QStringLiteral("بیمار سرپایی"));
        // Ctrl+Enter ends the memo and saves the row. The query that follows does not wait, so the
        // row has to be in the table when this key press returns.
        QTest::keyClick(p->DBM_description, Qt::Key_Return, Qt::ControlModifier);

        // trim_scale drops trailing zeros and the cast gives text, so the amounts compare exactly
        // whatever scale the column has: 11110.50 would read as 11110.5, with no rounding through
        // a floating point type.
        QSqlQuery q = Db::exec(
            QStringLiteral("SELECT code_person, sub_code_person, code_service, trim_scale(m_damage)::text, "
                           "trim_scale(m_repare)::text, name_location, code_center, num_let, description, "
                           "num_doc FROM sup_ins_itm"));
        QVERIFY(q.next());
        QCOMPARE(q.value(0).toInt(), F::kHead);
        QCOMPARE(q.value(1).toInt(), F::kDependant);
        QCOMPARE(q.value(2).toInt(), F::kService);
        QCOMPARE(q.value(3).toString(), QStringLiteral("12345"));
        QCOMPARE(q.value(4).toString(), QStringLiteral("11110.5"));
        QCOMPARE(q.value(5).toString(), QStringLiteral("ویزیت شبانه"));
        QCOMPARE(q.value(6).toInt(), F::kCenter);
        QCOMPARE(q.value(7).toString(), QStringLiteral("123")); // stored with ASCII digits
        QCOMPARE(q.value(8).toString(), QStringLiteral("بیمار سرپایی"));
        QCOMPARE(q.value(9).toInt(), 1);
        // A second row here would mean that the entry was posted twice.
        QVERIFY(!q.next());
        // Only the two questions were shown: no message on the way.
        QCOMPARE(Prompt::shown().size(), 2);
        QCOMPARE(p->Label_Sub_Ins_Itm_Record_Count->text(), QStringLiteral("1"));
    }

    void rowDateChecks_data()
    {
        // The text typed, the text left in the field, and the messages in the order they must
        // appear. Today is 1403/05/10, the date proposed for a new row, so 1403/05/11 is the first
        // day that counts as the future.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("after today: emptied")
            << "1403/05/11"
            << "" << QStringList{ClaimTexts::kFutureDate, ClaimTexts::kDateOutOfRange};
        // Unlike a future date, a date that is too early is only reported. It stays in the field
        // and in the record.
        QTest::newRow("before the accepted range: warned")
            << "1396/12/29"
            << "1396/12/29" << QStringList{ClaimTexts::kDateOutOfRange};
        QTest::newRow("within the range") << "1402/01/15"
                                          << "1402/01/15" << QStringList{};
        // Persian digits are read as the digits they are.
        QTest::newRow("Persian digits, within the range") << "۱۴۰۲/۰۱/۱۵"
                                                          << "1402/01/15" << QStringList{};
        QTest::newRow("Persian digits, after today: emptied")
            << "۱۴۰۳/۰۵/۱۱"
            << "" << QStringList{ClaimTexts::kFutureDate, ClaimTexts::kDateOutOfRange};
    }

    void rowDateChecks()
    {
        QFETCH(QString, typed);
        QFETCH(QString, kept);
        QFETCH(QStringList, shown);
        F::header(1, 1, 1, 1);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        // Adding the row has already recorded its own question. Without clearing it, that question
        // would stand in front of the messages compared below.
        Prompt::clearShown();
        // The proposed date is selected so that the typed one replaces it instead of being added
        // to it.
        p->DBE_sdate->selectAll();
        typeText(p->DBE_sdate, typed);
        // Moving the focus away is what sets off the check. The messages are compared straight
        // after, so they have to be shown during the focus change itself.
        p->DBE_code_type->setFocus();
        QCOMPARE(Prompt::shown(), shown);
        QCOMPARE(p->DBE_sdate->text(), kept);
        // Field and record are compared separately, since the record is what gets stored: a date
        // emptied on the screen must not live on there.
        QCOMPARE(o.w.dataModule()->row().sdate, kept);
        // A refused date brings the clerk back to the field. The focus was moved off it above, and
        // its return may come through the event loop, hence the waiting comparison.
        if (kept.isEmpty())
            QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
    }

    // A date is typed back to front over the proposed one: entering the field
    // selects the day; two digits typed there select the month, two more the
    // year. The caption shows the caret after each change; the field holds
    // ASCII digits whatever the keyboard typed.
    void dateFieldsAreTypedBackToFront_data()
    {
        // The digits differ only in script between the data rows. Each row must spell 1402/04/08,
        // because the test compares with that date as a constant.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("day");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("row date") << "DBE_sdate"
                                  << "08"
                                  << "04"
                                  << "1402";
        QTest::newRow("row date, Persian digits") << "DBE_sdate"
                                                  << "۰۸"
                                                  << "۰۴"
                                                  << "۱۴۰۲";
        QTest::newRow("clearance date, Persian digits") << "DBE_TarkhisDate"
                                                        << "۰۸"
                                                        << "۰۴"
                                                        << "۱۴۰۲";
    }

    void dateFieldsAreTypedBackToFront()
    {
        QFETCH(QString, field);
        QFETCH(QString, day);
        QFETCH(QString, month);
        QFETCH(QString, year);
        F::header(1, 4, 2, 1); // type 2: the clearance date comes first
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_TarkhisDate"));
        // A type 2 row starts at the clearance date. One Enter accepts the proposed date there and
        // leads on to the row date.
        if (field == QLatin1String("DBE_sdate"))
            enter(p->DBE_TarkhisDate);
        QTRY_COMPARE(focusName(), field);
        // The pointer is kept for the whole test, both to read the field and to notice later that
        // the focus has left it.
        auto* e = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QCOMPARE(e->text(), QStringLiteral("1403/05/10"));
        // The day gets selected some time after the field has the focus, so the selection has to
        // be waited for. Typing too early would not replace the day.
        QTRY_COMPARE(e->selectedText(), QStringLiteral("10"));
        QCOMPARE(e->selectionStart(), 8);

        // One digit at a time makes the caret visible: the 0 replaces the selected 10 at position
        // 8, which gives 1403/05/0 with the caret at 9. The 8 then brings it to 10.
        typeText(e, day.left(1));
        QCOMPARE(e->text(), QStringLiteral("1403/05/0"));
        QCOMPARE(captionCaret(o.w), 9);
        typeText(e, day.mid(1));
        QCOMPARE(e->text(), QStringLiteral("1403/05/08"));
        QCOMPARE(captionCaret(o.w), 10);
        // The caption still says 10, where the typing ended, while the selection has already
        // jumped to the month at position 5. Caption and selection are therefore checked on their
        // own.
        QCOMPARE(e->selectedText(), QStringLiteral("05"));
        QCOMPARE(e->selectionStart(), 5);

        // The month starts at 5, so its digits leave the caret at 6 and then 7. The second digit
        // moves the selection to the year at 0.
        typeText(e, month.left(1));
        QCOMPARE(captionCaret(o.w), 6);
        typeText(e, month.mid(1));
        QCOMPARE(e->text(), QStringLiteral("1403/04/08"));
        QCOMPARE(captionCaret(o.w), 7);
        QCOMPARE(e->selectedText(), QStringLiteral("1403"));
        QCOMPARE(e->selectionStart(), 0);

        typeText(e, year);
        QCOMPARE(e->text(), QStringLiteral("1402/04/08"));
        QCOMPARE(captionCaret(o.w), 4);
        // The year is the last part in this order. With a selection left over, the next key would
        // overwrite something already typed.
        QVERIFY(!e->hasSelectedText());

        Prompt::clearShown();
        enter(e);
        // The record is read only after the focus has gone, as leaving the field is part of what
        // puts the date there.
        QTRY_VERIFY(QApplication::focusWidget() != e);
        QCOMPARE(Prompt::shown(), QStringList{});
        TSup_Ins_DMF* dm = o.w.dataModule();
        QCOMPARE(field == QLatin1String("DBE_sdate") ? dm->row().sdate : dm->row().tarkhisDate,
                 QStringLiteral("1402/04/08"));
        // Leaving the field gives the caption back.
        QCOMPARE(captionCaret(o.w), -1);
    }

    // Only a record being entered gets the help: the date of a document is
    // selected while the document is added, a stored row's date is not.
    void dateFieldsHelpOnlyWhileEntering()
    {
        // The two halves use the same window: first a stored row that is merely looked at, then a
        // document being added.
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        QCOMPARE(p->DBE_sdate->text(), QStringLiteral("1403/05/01"));
        p->DBE_sdate->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        // Something that must not happen cannot be waited for: a retrying check would pass at
        // once. The pause gives a late selection time to appear before the check.
        QTest::qWait(20);
        QVERIFY(!p->DBE_sdate->hasSelectedText());
        Prompt::queueAnswers({true});
        p->addDocument();
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_type"));
        QTRY_VERIFY(p->DBLCB_name_type->view()->isVisible());
        // The open list would keep the keys and the focus, so it is closed before the test goes to
        // the document's date.
        QTest::keyClick(p->DBLCB_name_type->view(), Qt::Key_Escape);
        QTRY_VERIFY(!p->DBLCB_name_type->view()->isVisible());
        p->DBE_sdate_hdr->setFocus();
        // 10 is the day of the proposed date 1403/05/10, the same part that is selected first in a
        // row's date.
        QTRY_COMPARE(p->DBE_sdate_hdr->selectedText(), QStringLiteral("10"));
    }

    // The document type list drops down when a document is added; Enter in
    // the open list takes the highlighted type and goes where Enter in the
    // type list leads for that type.
    void theDocumentTypeListDropsDown_data()
    {
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("group");
        QTest::addColumn<QString>("next");
        QTest::addColumn<QString>("serviceSearch");
        // Where the type settles the group, the group field is filled and skipped: 1 gives group
        // 1, 3 gives 0 and -1 gives 2. Type 2 leaves it empty, so the clerk has to stop there.
        QTest::newRow("type 1") << 1 << "1"
                                << "DBE_num_sup_ins_hdr"
                                << "";
        QTest::newRow("type 2: the group is typed") << 2 << ""
                                                    << "DBE_code_group"
                                                    << "";
        QTest::newRow("type 3") << 3 << "0"
                                << "DBE_num_sup_ins_hdr"
                                << "";
        QTest::newRow("type -1") << -1 << "2"
                                 << "DBE_num_sup_ins_hdr"
                                 << "0501101";
    }

    void theDocumentTypeListDropsDown()
    {
        QFETCH(int, type);
        QFETCH(QString, group);
        QFETCH(QString, next);
        QFETCH(QString, serviceSearch);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        // Checked first because picking a type that is not in the list would highlight nothing,
        // and the test would then fail later with a misleading focus error.
        QVERIFY(p->DBLCB_name_type->findData(type) >= 0);
        Prompt::queueAnswers({true});
        QTest::mouseClick(p->BB_Add_Sanad, Qt::LeftButton);
        QTRY_VERIFY(p->DBLCB_name_type->view()->isVisible());
        // The key goes to the open list: Enter does not pass it by.
        pickInOpenList(p->DBLCB_name_type, type);
        QTRY_COMPARE(focusName(), next);
        QVERIFY(!p->DBLCB_name_type->view()->isVisible());
        QCOMPARE(p->DBLCB_name_type->currentData().toInt(), type);
        // The header's type may be unset. 0 stands in for that case and is none of the types
        // tested, so an unset type cannot pass as a match.
        QCOMPARE(o.w.dataModule()->header().type().value_or(0), type);
        QCOMPARE(p->DBE_code_group->text(), group);
        QCOMPARE(p->E_Search_St_Service->text(), serviceSearch);
        // Coming back to the list by the keyboard opens it again; with no
        // further choice Enter keeps the type and moves on.
        p->DBLCB_name_type->setFocus(Qt::BacktabFocusReason);
        QTRY_VERIFY(p->DBLCB_name_type->view()->isVisible());
        // Nothing is highlighted by the test this time, so Enter has to take the type the list
        // opened with.
        QTest::keyClick(p->DBLCB_name_type->view(), Qt::Key_Return);
        QTRY_COMPARE(focusName(), next);
        QCOMPARE(o.w.dataModule()->header().type().value_or(0), type);
    }

    // The section type list drops down when a row's entry reaches it; Enter
    // in the open list takes the type and moves on as the document type says.
    void theSectionTypeListDropsDown_data()
    {
        QTest::addColumn<int>("documentType");
        QTest::addColumn<int>("picked");
        QTest::addColumn<int>("kept");
        QTest::addColumn<QString>("next");
        // Picked and kept differ only for document type 3, where choosing 502 must leave the row
        // at 501.
        QTest::newRow("type 1: the service search") << 1 << 502 << 502 << "E_Search_St_Service";
        QTest::newRow("type 2, a new row: the centre") << 2 << 502 << 502 << "DBE_code_center";
        QTest::newRow("type 4: the damage") << 4 << 502 << 502 << "DBE_m_damage";
        QTest::newRow("type 3 keeps 501") << 3 << 502 << 501 << "DBE_m_damage";
    }

    // Besides the next field, this checks that record, code field and list agree on the type. The
    // service search must then hold a 0, the kept type and 100: 0502100 for 502, and 0501100 for
    // document type 3, where 501 stays.
    void theSectionTypeListDropsDown()
    {
        QFETCH(int, documentType);
        QFETCH(int, picked);
        QFETCH(int, kept);
        QFETCH(QString, next);
        // A second section type is added so that the pick can differ from the 501 a new row starts
        // with.
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service_type (code_type, name_type) VALUES (502, 'بستری')"));
        // Type 3 goes with group 0, as the document type list itself sets it; the other types use
        // group 1 here.
        F::header(1, 1, documentType, documentType == 3 ? 0 : 1);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        TSup_Ins_DMF* dm = o.w.dataModule();
        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_VERIFY(dm->rowIsEditing());
        // Where a new row starts depends on the document type, for instance at the clearance date
        // for type 2. Going straight to the code field gives every data row the same starting
        // point.
        p->DBE_code_type->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_code_type"));
        // Arriving by Enter from the code field is the step that makes the list drop down.
        enter(p->DBE_code_type);
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_type_service"));
        QTRY_VERIFY(p->DBLCB_name_type_service->view()->isVisible());
        pickInOpenList(p->DBLCB_name_type_service, picked);
        QTRY_COMPARE(focusName(), next);
        QVERIFY(!p->DBLCB_name_type_service->view()->isVisible());
        QCOMPARE(dm->row().codeType, kept);
        QCOMPARE(p->DBE_code_type->text(), QString::number(kept));
        QCOMPARE(p->DBLCB_name_type_service->currentData().toInt(), kept);
        // Leaving the list of a new row proposes the section's services.
        QCOMPARE(p->E_Search_St_Service->text(),
                 QStringLiteral("0") + QString::number(kept) + QStringLiteral("100"));
    }

    // Esc closes an open list and keeps the choice; a list not being
    // entered (a stored row, browsed) does not open by itself.
    void escapeClosesAnOpenListAndKeepsTheChoice()
    {
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_service_type (code_type, name_type) VALUES (502, 'بستری')"));
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 100);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        TSup_Ins_DMF* dm = o.w.dataModule();
        p->DBLCB_name_type_service->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_type_service"));
        // The pause leaves time for a list that would open late; without it the check could pass
        // too early.
        QTest::qWait(20);
        QVERIFY(!p->DBLCB_name_type_service->view()->isVisible());

        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_VERIFY(dm->rowIsEditing());
        p->DBE_code_type->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_code_type"));
        enter(p->DBE_code_type);
        QTRY_VERIFY(p->DBLCB_name_type_service->view()->isVisible());
        QAbstractItemView* view = p->DBLCB_name_type_service->view();
        // Highlighting 502 while the row holds 501 gives Esc something to discard. With 501
        // highlighted the test could not tell Esc from Enter.
        view->setCurrentIndex(view->model()->index(p->DBLCB_name_type_service->findData(502), 0));
        QTest::keyClick(view, Qt::Key_Escape);
        QTRY_VERIFY(!p->DBLCB_name_type_service->view()->isVisible());
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_type_service"));
        // Read from the record and then from the list, so that neither has taken over the
        // highlighted 502.
        QCOMPARE(dm->row().codeType, 501);
        QCOMPARE(p->DBLCB_name_type_service->currentData().toInt(), 501);
        // Enter in the closed list moves on as before.
        enter(p->DBLCB_name_type_service);
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Service"));
        QCOMPARE(dm->row().codeType, 501);
    }

    // Letters typed into the service list narrow it by name without a new
    // query; Backspace widens it again. A retired person sees only the
    // services allowed for retired persons.
    void serviceListTypeAhead()
    {
        F::header(1, 1, 1, 1);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        p->E_Search_St_Service->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Service"));
        typeText(p->E_Search_St_Service, QStringLiteral("0501"));
        QTRY_VERIFY(p->DBG_service_search->isVisible());
        // Both services of section 501 match the prefix. This count is the starting point for the
        // filter and for the retired person below.
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 2);
        enter(p->E_Search_St_Service);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_service_search"));
        // The letters are typed into the grid, which has no text of its own, and turn up in the
        // filter field.
        typeText(p->DBG_service_search, QStringLiteral("آز"));
        QCOMPARE(p->E_Service_Filter->text(), QStringLiteral("آز"));
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 1);
        // One Backspace per letter empties the filter, and both services are listed again.
        QTest::keyClick(p->DBG_service_search, Qt::Key_Backspace);
        QTest::keyClick(p->DBG_service_search, Qt::Key_Backspace);
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 2);
        enter(p->DBG_service_search);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_m_damage"));
        // The retired head: the retiree services only.
        o.w.dataModule()->row().codePerson = F::kRetired;
        // The person was changed straight in the record, past the person search. The same prefix
        // is then typed again, so a shorter list can only come from the person.
        p->E_Search_St_Service->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Service"));
        // The earlier service text must go first, or the prefix would be added to it.
        p->E_Search_St_Service->clear();
        typeText(p->E_Search_St_Service, QStringLiteral("0501"));
        QTRY_VERIFY(p->DBG_service_search->isVisible());
        // Only one of the two services found before is open to a retired person.
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 1);
    }

    // Entering the person search with a row date outside the registration
    // window of sup_ins_itm_setting: the message, and back to the row date.
    void theRegistrationWindowIsCheckedBeforeThePerson()
    {
        // The window covers the year 1403, so 1402/11/05 falls before its start.
        Db::exec(QStringLiteral("UPDATE sup_ins_itm_setting SET limit_date_f = '1403/01/01', "
                                "limit_date_t = '1403/12/29'"));
        F::header(1, 1, 1, 1);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        p->DBE_sdate->selectAll();
        typeText(p->DBE_sdate, QStringLiteral("1402/11/05"));
        // Clears the question about the new row, leaving just the registration message to compare.
        Prompt::clearShown();
        enter(p->DBE_sdate);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        // The message names the upper limit first. It must be the only one, so the date may not
        // also fail the check of the accepted range.
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("1403/12/29 > Date >  1403/01/01")});
    }

    // The main window opens the claims window by its registered name, once.
    void opensOnceThroughTheRegistry()
    {
        // The registry is shared by the whole program. It is emptied before the test and again at
        // the end, so that neither earlier nor later tests meet these entries.
        ModuleRegistry::reset();
        RegisterClaimWindows();
        QWidget* first = ShowModuleWindow(QStringLiteral("TSup_Ins_F"));
        QVERIFY(first != nullptr);
        // Asking again for an open window has to return the same pointer, not a second window.
        QCOMPARE(ShowModuleWindow(QStringLiteral("TSup_Ins_F")), first);
        QCOMPARE(first->windowTitle(), ClaimTexts::kWindowCaption);
        first->close();
        // The registry must forget a closed window, or the next call would hand out a dead one.
        // This may take a turn of the event loop, hence the retry.
        QTRY_VERIFY(ModuleRegistry::openChild(QStringLiteral("TSup_Ins_F")) == nullptr);
        ModuleRegistry::reset();
    }

    void gridsShowFinalisedDocumentsAndSortByTitle()
    {
        F::header(1, 1, 1, 1, true);
        F::header(2, 2, 1, 1);
        // The amounts are picked so that number and text order differ: as text, 1,000 would come
        // before 20 and 300, while by value it comes last.
        F::row(1, 2, F::kHead, 0, F::kService, 300);
        F::row(2, 2, F::kHead, 0, F::kService, 1000);
        F::row(3, 2, F::kHead, 0, F::kService, 20);
        OpenWindow o;
        ClaimEntryPage* p = o.page;
        // Newest first; the finalised document is coloured.
        QTableView* headers = p->DBG_sup_ins_hdr;
        // Document 2 is on top, which puts the finalised document 1 in the second row, where the
        // colour is looked for.
        QCOMPARE(headers->model()->index(0, 0).data().toInt(), 2);
        QCOMPARE(headers->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(175, 216, 216));
        QVERIFY(!headers->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        QTableView* rows = p->DBG_Sup_Ins_itm;
        QCOMPARE(rows->model()->rowCount(), 3);
        // Looked up by field name, so the test holds when columns are moved.
        const int damage = p->rowGridModel->columnOf(QStringLiteral("m_damage"));
        // Reads the column anew at each call, so the same expression shows the order before and
        // after a click.
        auto damages = [&] { return test::columnTexts(rows, damage); };
        test::clickTitle(rows, damage);
        QCOMPARE(damages(), (QStringList{"20", "300", "1,000"}));
        QVERIFY(rows->model()->headerData(damage, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // A second click on the same title turns the order round.
        test::clickTitle(rows, damage);
        QCOMPARE(damages(), (QStringList{"1,000", "300", "20"}));
        // The running number stays 1, 2, 3 whatever the order.
        QCOMPARE(rows->model()->index(0, 0).data().toInt(), 1);
        QCOMPARE(rows->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ردیف"));
    }

    void theHeaderListReadsMoreOnScroll()
    {
        // 450 documents are more than two blocks of 200, so there is still something left to read
        // after the first scroll.
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, code_type, code_group) "
                           "SELECT g, g, 1, 1 FROM generate_series(1, 450) g"));
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        QTableView* headers = o.page->DBG_sup_ins_hdr;
        // Only the first block is read on opening, newest first, so row 0 holds 450.
        QCOMPARE(headers->model()->rowCount(), 200);
        QCOMPARE(headers->model()->index(0, 0).data().toInt(), 450);
        headers->scrollToBottom();
        QTRY_VERIFY(headers->model()->rowCount() > 200);
        // "100 سند اخر": the newest hundred, nothing more on scroll.
        o.page->last100();
        QCOMPARE(headers->model()->rowCount(), 100);
        headers->scrollToBottom();
        // Lets pending events run, so that a further read set off by the scrolling would have
        // happened before the count is checked again.
        QTest::qWait(0);
        QCOMPARE(headers->model()->rowCount(), 100);
    }

    // In a type-2 document, Enter on the centre list with a centre replaces
    // the new row by one zero-amount row per service of the section type and
    // leaves the cursor on the first of them, in the damage column; amounts
    // are then typed in the grid.
    void servicePackageFromTheCentreList()
    {
        F::header(1, 4, 2, 1);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        Prompt::queueAnswers({true});
        p->addRow();
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_TarkhisDate"));
        TSup_Ins_DMF* dm = o.w.dataModule();
        // Person, section type and centre go straight into the record, which saves walking through
        // the fields. All three are set before Enter on the centre list, where the package is made
        // from them.
        dm->row().codePerson = F::kHead;
        dm->row().codeType = 501;
        dm->row().codeCenter = F::kCenter;
        p->DBLCB_name_center->setFocus();
        enter(p->DBLCB_name_center);
        // Section 501 has two services, so two rows are expected. The row being entered must not
        // remain as a third.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE m_repare = 0")).toInt(),
                 2);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_Sup_Ins_itm"));
        QTableView* grid = p->DBG_Sup_Ins_itm;
        QCOMPARE(p->rowGridModel->fieldOf(grid->currentIndex().column()), QStringLiteral("m_damage"));
        QCOMPARE(grid->currentIndex().row(), 0);
        // In-grid entry: Enter opens the damage cell; Enter posts it and
        // opens the indemnity; Enter posts that and opens the next row's damage.
        enter(grid);
        // The cell's editor is a widget of its own inside the grid. Focus on something other than
        // the grid is the sign that editing has begun.
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, QStringLiteral("5000"));
        enter(editor);
        QTRY_COMPARE(p->rowGridModel->fieldOf(grid->currentIndex().column()), QStringLiteral("m_repare"));
        // The current cell changes before its editor is sure to have the focus, so this is waited
        // for before the editor is fetched.
        QTRY_VERIFY(QApplication::focusWidget() != grid);
        // The lowest id is the first row of the package. The placeholder takes the column, so one
        // text serves both amounts.
        const QString first =
            QStringLiteral("SELECT trim_scale(%1)::text FROM sup_ins_itm ORDER BY id_sup_ins_itm LIMIT 1");
        QCOMPARE(Db::scalar(first.arg(QStringLiteral("m_damage"))).toString(), QStringLiteral("5000"));
        // Each cell has its own editor. The pointer from the damage cell must not be used any
        // more, as that editor was closed with the Enter.
        editor = QApplication::focusWidget();
        // Selects whatever the editor already holds, so that 4500 replaces it.
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("4500"));
        enter(editor);
        QTRY_COMPARE(Db::scalar(first.arg(QStringLiteral("m_repare"))).toString(), QStringLiteral("4500"));
        // After the indemnity the cursor goes down a row and back to the damage column, so a whole
        // package can be typed with Enter alone.
        QTRY_COMPARE(grid->currentIndex().row(), 1);
        QCOMPARE(p->rowGridModel->fieldOf(grid->currentIndex().column()), QStringLiteral("m_damage"));
    }

    void everyMenuCommandRunsWithoutHarm()
    {
        F::header(1, 1, 1, 1);
        F::row(1, 1, F::kHead, 0, F::kService, 0);
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        const QList<QAction*> actions = o.w.PM_SI->findChildren<QAction*>();
        // An empty or badly shortened menu would let the loop below pass without trying anything.
        QVERIFY(actions.size() >= 15);
        // Commands that open a window of their own: the window is closed again.
        QTimer closer;
        connect(&closer, &QTimer::timeout, [] {
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
        });
        closer.start(50);
        for (QAction* a : actions) {
            // Each command gets one No. If it asks nothing, the answer would stay queued for a
            // later command, so the loop after it uses up the remainder with empty questions.
            Prompt::queueAnswers({false});
            a->trigger();
            while (Prompt::pendingAnswers() > 0)
                Prompt::ask(QString());
        }
        // Nothing was answered Yes: the document and its row are still there.
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm")).toInt(), 1);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_hdr")).toInt(), 1);
        QVERIFY(o.w.findChild<QAction*>(QStringLiteral("N_Del_Zero"))->shortcut() ==
                QKeySequence(Qt::CTRL | Qt::Key_H));
    }

    void theRightsTabIsForAdministrators_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::newRow("administrator") << true;
        QTest::newRow("clerk") << false;
    }

    void theRightsTabIsForAdministrators()
    {
        QFETCH(bool, admin);
        if (!admin) {
            // The session is changed before the window is created, since the window decides then
            // whether this user gets the rights tab.
            session().UserCode = 2;
            session().IsAdmin = false;
            Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person, ab_add) VALUES (2, 1)"));
        }
        OpenWindow o;
        // indexOf returns -1 for a page that is not in the tab widget, so this tells a removed tab
        // from one that is merely not in front.
        QCOMPARE(o.w.PC_Sup_Ins->indexOf(o.w.TS_Access) >= 0, admin);
        // The table does hold a row in the clerk's case, the one inserted above. An empty grid
        // therefore means that the list was not loaded for him.
        QCOMPARE(o.w.DBG_sup_ins_access->model()->rowCount() > 0, admin);
        if (!admin)
            return;
        // Double-clicking a right flips it and stores it at once.
        Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person, ab_edit) VALUES (7, 0)"));
        // The row for user 7 was added after the window had read the list, so the list is opened
        // again to include it.
        o.w.dataModule()->OpenAccessList(true);
        QTableView* grid = o.w.DBG_sup_ins_access;
        o.w.PC_Sup_Ins->setCurrentWidget(o.w.TS_Access);
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        // A page that has just come to the front may not be laid out yet. Without a real height
        // the cell's position below would mean nothing.
        QTRY_VERIFY(grid->isVisible() && grid->viewport()->height() > 50);
        const auto* model = grid->model();
        // -1 marks not found, so a missing column or user fails the check instead of sending the
        // clicks to a wrong cell.
        int column = -1, row = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("ab_edit"))
                column = c;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == 7)
                row = r;
        QVERIFY(column >= 0 && row >= 0);
        // Scrolling comes first, because visualRect gives the place relative to what is visible
        // now, and a click outside the viewport would miss the cell.
        grid->scrollTo(model->index(row, column));
        const QRect cell = grid->visualRect(model->index(row, column));
        QVERIFY(grid->viewport()->rect().contains(cell.center()));
        // Item views take mouse events on their viewport, and visualRect uses its coordinates, so
        // both clicks go there and not to the grid.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
        QTRY_COMPARE(
            Db::scalar(QStringLiteral("SELECT ab_edit FROM sup_ins_access WHERE code_person = 7")).toInt(),
            1);
    }

    // With ZZ_SHOT_DIR naming a folder, a picture of the window with a
    // document and Persian rows goes there.
    void picture()
    {
        const QString folder = qEnvironmentVariable("ZZ_SHOT_DIR");
        // An unset variable reads as empty, so an ordinary run skips the picture and writes no
        // files.
        if (folder.isEmpty())
            QSKIP("ZZ_SHOT_DIR not set");
        F::header(1, 41, 1, 1);
        // The fifth argument finalises the document. Its rows are given a dependant, a second
        // service and large amounts so that the picture shows filled columns.
        F::header(2, 42, 2, 1, true);
        Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_date = '1403/05/09' WHERE id_sup_ins_hdr = 2"));
        F::row(1, 2, F::kHead, 0, F::kService, 850000);
        F::row(2, 2, F::kHead, F::kDependant, F::kService2, 1200000);
        F::row(3, 2, F::kHead, F::kDependant, F::kService, 430000);
        Db::exec(QStringLiteral("UPDATE sup_ins_itm SET name_location = 'ویزیت شبانه', num_let = '۱۴۰۳/۱۲', "
                                "num_doc = 42, Itm_RegDate = '1403/05/10'"));
        OpenWindow o;
        // A fixed size keeps pictures from different runs comparable.
        o.w.resize(1200, 700);
        o.w.move(30, 40);
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        o.page->DBG_sup_ins_hdr->setFocus();
        o.page->DBG_Sup_Ins_itm->setCurrentIndex(o.page->rowGridModel->index(1, 0));
        // Exposed does not yet mean fully painted; the pause lets the lists load and draw before
        // the window is grabbed.
        QTest::qWait(500);
        // Creates missing parent folders as well, and an existing folder is no error. Saving does
        // not create folders by itself.
        QDir().mkpath(folder);
        QVERIFY(o.w.grab().save(folder + QStringLiteral("/claims-window.png")));
        // On a real display the whole screen too (window manager frame included).
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QVERIFY(o.w.screen()->grabWindow(0).save(folder + QStringLiteral("/claims-screen.png")));
    }
};

// The class with Q_OBJECT is defined in a .cpp, so its generated meta-object code has to be
// included at the end here; without it the program would not link.
ZZ_REGISTER_TEST(TestClaimWindow)

#include "TestClaimWindow.moc"
