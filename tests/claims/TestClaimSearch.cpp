/*
 * Checks the claim search at two levels over the same five seeded rows. The first tests turn a
 * ClaimSearchInput into a condition, an SQL fragment with its bound values, and compare the ids it
 * finds with the paged listing and the sums. The later ones work the window: they type into its
 * fields, click, and read the grid, caption, totals and messages. init() rebuilds the rows before
 * each test and each data row, so expected ids and amounts can be fixed numbers.
 */
#include "ClaimFixture.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ClaimChoicePanel.h>
#include <ClaimEntryPage.h>
#include <ClaimGridModels.h>
#include <ClaimSearch.h>
#include <ClaimSearchPanel.h>
#include <ClaimTexts.h>
#include <TSup_Ins_DMF.h>
#include <TSup_Ins_F.h>

#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSqlRecord>
#include <QTableView>
#include <QTest>

using namespace zz;
using F = zz::test::ClaimFixture;
using zz::test::typeText;

// Lets QTest keep the struct in a QVariant for addColumn and QFETCH. The macro has to stand
// outside any namespace.
Q_DECLARE_METATYPE(zz::ClaimSearchInput)

namespace {

// Three documents: 1 (type 2, number 7) with rows of the head, the dependant
// and another family; 2 (type 1, number 8, registered later); 3 (type 2,
// number 9). Another family: head 200.
void searchRows()
{
    test::person(200)
        .name(QStringLiteral("رضا احمدی"))
        .nationalId(QStringLiteral("0000000200"))
        .asHead()
        .active()
        .store();
    F::header(1, 7, 2, 1);
    F::header(2, 8, 1, 1);
    F::header(3, 9, 2, 1);
    // The amounts double from row to row, so each set of rows has its own sum: 1,100,000 can only
    // be rows 1, 2 and 4.
    F::row(1, 1, F::kHead, 0, F::kService, 100000);
    F::row(2, 1, F::kHead, F::kDependant, F::kService2, 200000);
    F::row(3, 1, 200, 0, F::kService, 400000);
    F::row(4, 2, F::kHead, 0, F::kService2, 800000);
    F::row(5, 3, 200, 0, F::kService2, 1600000);
    // Row 5 in document 3 becomes num_doc 9, itm_regdate 1403/05/03 and sdate 1403/04/15. The last
    // digit is glued on as text, so ids must stay below 10 for the result to remain a date.
    Db::exec(
        QStringLiteral("UPDATE sup_ins_itm SET num_doc = h.num_sup_ins_hdr, itm_regdate = '1403/05/0' || "
                       "h.id_sup_ins_hdr, sdate = '1403/04/1' || sup_ins_itm.id_sup_ins_itm "
                       "FROM sup_ins_hdr h WHERE h.id_sup_ins_hdr = sup_ins_itm.id_sup_ins_hdr"));
    Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET sdate = '1403/05/0' || id_sup_ins_hdr"));
    Db::exec(QStringLiteral("INSERT INTO sup_ins_center (code_center, name_center) VALUES (13, ?)"),
             {QStringLiteral("بیمارستان امید")});
    Db::exec(QStringLiteral("UPDATE sup_ins_itm SET code_center = 13 WHERE id_sup_ins_itm IN (3, 5)"));
}

QList<int> foundIds(const ClaimSearchCondition& c)
{
    QList<int> ids;
    // The fragment is appended to a WHERE that already has a true term, so it has to bring its own
    // AND and use the alias s. An empty fragment finds all rows.
    QSqlQuery q = Db::exec(QStringLiteral("SELECT s.id_sup_ins_itm FROM sup_ins_itm s WHERE 1 > 0") + c.sql +
                               QStringLiteral(" ORDER BY 1"),
                           c.params);
    while (q.next())
        ids << q.value(0).toInt();
    return ids;
}

ClaimSearchInput in(std::function<void(ClaimSearchInput&)> fill)
{
    ClaimSearchInput i;
    fill(i);
    return i;
}

} // namespace

class TestClaimSearch : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        F::prepare();
        searchRows();
    }

    void conditionFindsTheRows_data()
    {
        QTest::addColumn<ClaimSearchInput>("input");
        QTest::addColumn<QList<int>>("expected");
        QTest::newRow("nothing: every row") << ClaimSearchInput{} << QList<int>{1, 2, 3, 4, 5};
        // A start date without an end date finds nothing, though all rows are later than 1399.
        // Document numbers behave differently: see the open range below.
        QTest::newRow("only the from date: no row")
            << in([](auto& i) { i.dateFrom = QStringLiteral("1399/01/01"); }) << QList<int>{};
        // Both ends count: the days 12, 13 and 14 belong to rows 2, 3 and 4. The end is typed in
        // Persian digits and has to be converted before it is compared.
        QTest::newRow("row dates") << in([](auto& i) {
            i.dateFrom = QStringLiteral("1403/04/12");
            i.dateTo = QStringLiteral("۱۴۰۳/۰۴/۱۴");
        }) << QList<int>{2, 3, 4};
        QTest::newRow("registration dates") << in([](auto& i) {
            i.regFrom = QStringLiteral("1403/05/02");
            i.regTo = QStringLiteral("1403/05/03");
        }) << QList<int>{4, 5};
        QTest::newRow("numbers") << in([](auto& i) {
            i.numFrom = QStringLiteral("8");
            i.numTo = QStringLiteral("9");
        }) << QList<int>{4, 5};
        // A Persian nine; only document 3 has number 9 or higher.
        QTest::newRow("only the first number: open upwards")
            << in([](auto& i) { i.numFrom = QStringLiteral("۹"); }) << QList<int>{5};
        // Row 2 stores the head as well as the dependant, so it is found under either code.
        QTest::newRow("head: his rows and his dependant's")
            << in([](auto& i) { i.codePerson = QString::number(F::kHead); }) << QList<int>{1, 2, 4};
        QTest::newRow("dependant: his rows")
            << in([](auto& i) { i.codePerson = QString::number(F::kDependant); }) << QList<int>{2};
        // The two services alone would match all five rows; the person narrows them to 3 and 5.
        // Services in the list are alternatives, while separate fields must hold together.
        QTest::newRow("two services") << in([](auto& i) {
            i.serviceCodes = {F::kService, F::kService2};
            i.codePerson = QStringLiteral("200");
        }) << QList<int>{3, 5};
        QTest::newRow("one service") << in([](auto& i) { i.serviceCodes = {F::kService}; })
                                     << QList<int>{1, 3};
        QTest::newRow("centres") << in([](auto& i) { i.centerCodes = {13}; }) << QList<int>{3, 5};
        QTest::newRow("type") << in([](auto& i) { i.codeType = QStringLiteral("2"); })
                              << QList<int>{1, 2, 3, 5};
        QTest::newRow("type within registration dates") << in([](auto& i) {
            i.codeType = QStringLiteral("2");
            i.regFrom = QStringLiteral("1403/05/03");
            i.regTo = QStringLiteral("1403/05/09");
        }) << QList<int>{5};
        // No document has type 4. The filter has to give nothing then, and not fall away as it
        // does for an empty field.
        QTest::newRow("type without documents: no row")
            << in([](auto& i) { i.codeType = QStringLiteral("4"); }) << QList<int>{};
        // No error is expected here: a date field accepts the text as a value, and no sdate equals
        // it. Number fields refuse such input instead.
        QTest::newRow("a quote in a date is a date that matches nothing") << in([](auto& i) {
            i.dateFrom = QStringLiteral("1403' OR '1'='1");
            i.dateTo = QStringLiteral("1403' OR '1'='1");
        }) << QList<int>{};
    }

    void conditionFindsTheRows()
    {
        QFETCH(ClaimSearchInput, input);
        QFETCH(QList<int>, expected);
        const ClaimSearchCondition c = ClaimSearch::BuildRowSearchCondition(input);
        QVERIFY2(c.ok(), qPrintable(c.error));
        QCOMPARE(foundIds(c), expected);
        // The paged statement and the sums read the same rows.
        PagedQueryModel rows;
        // With two rows a page, five rows take three reads; rowCount() covers only what has been
        // read, hence fetchAll().
        rows.setPageRows(2);
        rows.setStatement(ClaimSearch::rowStatement(c));
        rows.fetchAll();
        QList<int> listed;
        for (int r = 0; r < rows.rowCount(); ++r)
            listed << rows.record(r).value(QStringLiteral("id_sup_ins_itm")).toInt();
        // Only the set of rows is compared here; their order is the subject of
        // aTitleClickOrdersTheWholeSearch().
        std::sort(listed.begin(), listed.end());
        QCOMPARE(listed, expected);
        QCOMPARE(ClaimSearch::sums(c).rows, qint64(expected.size()));
    }

    void numberFieldsRefuseText_data()
    {
        QTest::addColumn<ClaimSearchInput>("input");
        QTest::addColumn<QString>("typed");
        // QTest stores a plain string literal streamed into a QString column as a QString.
        QTest::newRow("letter in a number") << in([](auto& i) { i.numFrom = QStringLiteral("1a"); }) << "1a";
        QTest::newRow("quote in the person")
            << in([](auto& i) { i.codePerson = QStringLiteral("1' OR 1=1 --"); }) << "1' OR 1=1 --";
        QTest::newRow("type with a letter") << in([](auto& i) { i.codeType = QStringLiteral("x"); }) << "x";
    }

    void numberFieldsRefuseText()
    {
        QFETCH(ClaimSearchInput, input);
        QFETCH(QString, typed);
        const ClaimSearchCondition c = ClaimSearch::BuildRowSearchCondition(input);
        QVERIFY(!c.ok());
        QCOMPARE(c.error, ClaimTexts::kNotANumber + typed);
        // An empty fragment means all rows to a query such as the one in foundIds(), so a caller
        // has to look at ok() before using sql.
        QVERIFY(c.sql.isEmpty());
    }

    void theSumsCountAndAddUp()
    {
        const ClaimSearchSums s = ClaimSearch::sums(ClaimSearch::BuildRowSearchCondition(
            in([](auto& i) { i.codePerson = QString::number(F::kHead); })));
        QCOMPARE(s.rows, qint64(3));
        // Rows 1, 2 and 4: 100,000 + 200,000 + 800,000 = 1,100,000, here without separators.
        QCOMPARE(s.repare.toString(), QStringLiteral("1100000"));
    }

    // The panel of the window: values typed, the search run, the grid, the caption and the totals.
    void thePanelSearchesAndShowsTheTotals()
    {
        TSup_Ins_F w;
        w.show();
        ClaimEntryPage* page = w.entryPage();
        ClaimSearchPanel* panel = page->searchPanel;
        QCOMPARE(page->Panel5, static_cast<QFrame*>(panel));
        panel->E_Code_Person->setText(QString::number(F::kHead));
        QTest::mouseClick(panel->BB_Report, Qt::LeftButton);
        QCOMPARE(page->DBG_Sup_Ins_itm->model()->rowCount(), 3);
        QCOMPARE(w.windowTitle(), QStringLiteral(" تعداد موارد  : 3"));
        QCOMPARE(panel->DBT_s_m_repare->text(), QStringLiteral("1,100,000"));
        QVERIFY(w.dataModule()->searchMode());
        // A letter in a number field: a clear message, the grid as it was.
        Prompt::clearShown();
        // A Persian one and a Latin x: the message has to show the text as typed, not with
        // converted digits, and the three rows found earlier stay.
        panel->E_Num_Doc_F->setText(QStringLiteral("۱x"));
        QTest::mouseClick(panel->BB_Report, Qt::LeftButton);
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kNotANumber + QStringLiteral("۱x")});
        QCOMPARE(page->DBG_Sup_Ins_itm->model()->rowCount(), 3);
        // Clearing: every field empty, back to the document's rows.
        QTest::mouseClick(panel->btnClearSearch, Qt::LeftButton);
        QVERIFY(panel->E_Code_Person->text().isEmpty());
        QVERIFY(panel->E_Num_Doc_F->text().isEmpty());
        QVERIFY(!w.dataModule()->searchMode());
        QVERIFY(!w.windowTitle().startsWith(QStringLiteral(" تعداد موارد")));
    }

    // A search is read a page at a time: a title click orders the whole search on
    // the server, not only the rows read so far.
    void aTitleClickOrdersTheWholeSearch()
    {
        TSup_Ins_F w;
        w.show();
        ClaimEntryPage* page = w.entryPage();
        // Set before the search, so that just two of the five rows are read and a sort of those
        // alone can be told from a sort on the server.
        w.dataModule()->Q_Sup_Ins_itm.setPageRows(2);
        QTest::mouseClick(page->searchPanel->BB_Report, Qt::LeftButton);
        QTableView* rows = page->DBG_Sup_Ins_itm;
        QCOMPARE(rows->model()->rowCount(), 2);
        const int damage = page->rowGridModel->columnOf(QStringLiteral("m_damage"));
        auto damages = [&] { return test::columnTexts(rows, damage); };
        test::clickTitle(rows, damage);
        // The first click sorts upwards, the second downwards. Sorting just the rows read would
        // give 200,000 and 100,000.
        test::clickTitle(rows, damage);
        QCOMPARE(damages(), (QStringList{"1,600,000", "800,000"}));
        QVERIFY(rows->model()->headerData(damage, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        // The new order replaces the rows, so grid and data module both have to stand on the first
        // row again.
        QCOMPARE(rows->currentIndex().row(), 0);
        QCOMPARE(w.dataModule()->currentRow(), 0);
        // Read on: the rest follows in the same order.
        w.dataModule()->Q_Sup_Ins_itm.fetchAll();
        QCOMPARE(damages(), (QStringList{"1,600,000", "800,000", "400,000", "200,000", "100,000"}));
        // The fifth line shows row id 1, yet column 0 reads 5: it holds the line's position, not
        // the id.
        QCOMPARE(rows->model()->index(4, 0).data().toInt(), 5);
        // A name column: the whole search by name, ties by the row's code.
        const int name = page->rowGridModel->columnOf(QStringLiteral("name_person"));
        test::clickTitle(rows, name);
        w.dataModule()->Q_Sup_Ins_itm.fetchAll();
        const QStringList names = test::columnTexts(rows, name);
        QStringList sorted = names;
        // std::sort compares QString by code units, so the server's collation has to agree with
        // that for these names.
        std::sort(sorted.begin(), sorted.end());
        QCOMPARE(names.size(), 5);
        QCOMPARE(names, sorted);
        QVERIFY(names.first() != names.last());
        // A new search comes in row-date order again, no title bold.
        QTest::mouseClick(page->searchPanel->BB_Report, Qt::LeftButton);
        w.dataModule()->Q_Sup_Ins_itm.fetchAll();
        // sdate runs from 1403/04/11 to 1403/04/15 along with the row ids, so date order shows the
        // amounts rising.
        QCOMPARE(damages(), (QStringList{"100,000", "200,000", "400,000", "800,000", "1,600,000"}));
        QVERIFY(!rows->model()->headerData(name, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
    }

    void aNationalIdInThePersonCodeBecomesTheCode()
    {
        TSup_Ins_F w;
        w.show();
        ClaimSearchPanel* panel = w.entryPage()->searchPanel;
        panel->E_Code_Person->setFocus();
        // The ten Persian digits are the dependant's national id 0000000101. The code replaces
        // them, and the single message names the person found.
        typeText(panel->E_Code_Person, QStringLiteral("۰۰۰۰۰۰۰۱۰۱"));
        QCOMPARE(panel->E_Code_Person->text(), QString::number(F::kDependant));
        QCOMPARE(Prompt::shown().size(), 1);
        QVERIFY(Prompt::shown().first().contains(QStringLiteral("مریم رضایی")));
    }

    // The panel's person search lists inactive persons too; the choice fills the panel's person.
    void thePanelsPersonSearch()
    {
        // Makes the person inactive, so a lookup limited to active persons would find no row
        // below.
        Db::exec(QStringLiteral("UPDATE person SET active = 0 WHERE code_person = ?"), {F::kRetired});
        TSup_Ins_F w;
        w.show();
        w.activateWindow();
        // Key and focus events reach a widget dependably only while its window is active.
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ClaimEntryPage* page = w.entryPage();
        ClaimSearchPanel* panel = page->searchPanel;
        panel->E_Search_St_Person_2->setFocus();
        QTest::keyClicks(panel->E_Search_St_Person_2, QStringLiteral("0000000102"));
        QTest::keyClick(panel->E_Search_St_Person_2, Qt::Key_Return);
        QVERIFY(page->DBG_Person->isVisible());
        QCOMPARE(page->DBG_Person->model()->rowCount(), 1);
        page->DBG_Person->setFocus();
        QTest::keyClick(page->DBG_Person, Qt::Key_Return);
        // Retries while events are processed, so the code may arrive after the key press has
        // returned.
        QTRY_COMPARE(panel->E_Code_Person->text(), QString::number(F::kRetired));
        QVERIFY(Prompt::shown().isEmpty()); // no word about retired persons: no row is entered
    }

    void entryOfAnEmptyDateProposesOne()
    {
        TSup_Ins_F w;
        w.show();
        w.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        ClaimSearchPanel* panel = w.entryPage()->searchPanel;
        panel->E_Date_F->setFocus();
        QCOMPARE(panel->E_Date_F->text(), QStringLiteral("1396/04/01"));
        panel->E_Date_T->setFocus();
        QCOMPARE(panel->E_Date_T->text(), QStringLiteral("1403/05/10"));
    }

    void choosingTwoServicesInTheChoicePanel()
    {
        TSup_Ins_F w;
        w.show();
        ClaimSearchPanel* panel = w.entryPage()->searchPanel;
        QTest::mouseClick(panel->btnSrvs, Qt::LeftButton);
        ClaimChoicePanel* choice = panel->pnlCondition;
        QVERIFY(choice->isVisible());
        QCOMPARE(choice->lblTitle->text(), ClaimTexts::kServicesTitle);
        QTest::mouseClick(choice->btnAdd, Qt::LeftButton);
        QCOMPARE(Prompt::shown(), QStringList{ClaimTexts::kNoneChosen});
        QTest::mouseClick(choice->btnSearch, Qt::LeftButton);
        QTest::mouseClick(choice->btnSearch, Qt::LeftButton); // nothing listed twice
        QCOMPARE(choice->lstItems->count(), 2);
        QTest::mouseClick(choice->btnAdd, Qt::LeftButton);
        QVERIFY(!choice->isVisible());
        // Add takes over everything listed and closes the panel. Codes and names go into two
        // separate lists, which have to end up the same length.
        QCOMPARE(panel->serviceCodes, (QList<int>{F::kService, F::kService2}));
        QCOMPARE(panel->lstSrvName->count(), 2);
        QTest::mouseClick(panel->BB_Report, Qt::LeftButton);
        // The seeded rows use only these two services, so the filter keeps all five.
        QCOMPARE(w.entryPage()->DBG_Sup_Ins_itm->model()->rowCount(), 5);
    }

    void theHeaderSearchMenu()
    {
        TSup_Ins_F w;
        w.show();
        ClaimEntryPage* page = w.entryPage();
        // The text is matched against the document number: 8 belongs to document 2, and no
        // document has the id 8.
        page->E_id_sup_ins_hdr->setText(QStringLiteral("8"));
        page->searchHeaders(ClaimSearch::HeaderSearchKind::Number);
        QCOMPARE(w.dataModule()->Q_Sup_Ins_hdr.rowCount(), 1);
        page->E_id_sup_ins_hdr->setText(QStringLiteral("77"));
        page->searchHeaders(ClaimSearch::HeaderSearchKind::Number);
        QCOMPARE(Prompt::shown().last(), ClaimTexts::kNothingFound + QStringLiteral("77"));
        QTest::mouseClick(page->BitBtn1, Qt::LeftButton);
        QCOMPARE(w.dataModule()->Q_Sup_Ins_hdr.rowCount(), 3);
    }

    // With ZZ_SHOT_DIR naming a folder, a picture of the search panel with results.
    void picture()
    {
        const QString folder = qEnvironmentVariable("ZZ_SHOT_DIR");
        if (folder.isEmpty())
            QSKIP("ZZ_SHOT_DIR not set");
        TSup_Ins_F w;
        w.resize(1250, 720);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        ClaimSearchPanel* panel = w.entryPage()->searchPanel;
        panel->E_Date_F->setText(QStringLiteral("1403/04/01"));
        panel->E_Date_T->setText(QStringLiteral("1403/04/30"));
        panel->E_Code_Type->setText(QStringLiteral("2"));
        // Type 2 in this range gives rows 1, 2, 3 and 5.
        QTest::mouseClick(panel->BB_Report, Qt::LeftButton);
        QTest::qWait(300);
        // save() does not create folders, so the path has to exist first.
        QDir().mkpath(folder);
        QVERIFY(w.grab().save(folder + QStringLiteral("/claims-search.png")));
    }
};

ZZ_REGISTER_TEST(TestClaimSearch)

#include "TestClaimSearch.moc"
