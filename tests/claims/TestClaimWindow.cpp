#include "ClaimFixture.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ClaimEntryPage.h>
#include <ClaimGridModels.h>
#include <ClaimTexts.h>
#include <ModuleRegistry.h>
#include <TSup_Ins_F.h>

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

using namespace zz;
using F = zz::test::ClaimFixture;
using zz::test::typeText;

namespace {

void enter(QWidget* w)
{
    QTest::keyClick(w, Qt::Key_Return);
}

QString focusName()
{
    QWidget* w = QApplication::focusWidget();
    return w ? w->objectName() : QString();
}

struct OpenWindow
{
    TSup_Ins_F w;
    ClaimEntryPage* page;
    OpenWindow() : page(w.entryPage())
    {
        w.show();
        w.activateWindow();
    }
};

} // namespace

class TestClaimWindow : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        F::prepare();
        Db::exec(QStringLiteral("UPDATE sup_ins_service_type SET name_type = name_type"));
    }
    void cleanup() { Clock::reset(); }

    // A clerk types a whole document by keyboard: type, number, Enter to post,
    // row date, person, service, amounts with a deduction, remarks, centre,
    // letter number, description, and the row is saved.
    void aDocumentTypedThroughTheEnterChain()
    {
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowActive(&o.w));
        ClaimEntryPage* p = o.page;
        Prompt::queueAnswers({true});
        QTest::mouseClick(p->BB_Add_Sanad, Qt::LeftButton);
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_type"));
        QCOMPARE(p->DBE_sdate_hdr->text(), QStringLiteral("1403/05/10"));
        p->DBLCB_name_type->setCurrentIndex(p->DBLCB_name_type->findData(1));
        enter(p->DBLCB_name_type);
        QCOMPARE(p->DBE_code_group->text(), QStringLiteral("1"));
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_num_sup_ins_hdr"));
        QCOMPARE(p->DBE_num_sup_ins_hdr->text(), QStringLiteral("1")); // proposed on entry
        Prompt::queueAnswers({true});                                  // the first row
        enter(p->DBE_num_sup_ins_hdr);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_hdr")).toInt(), 1);
        QCOMPARE(p->DBE_sdate->text(), QStringLiteral("1403/05/10"));
        QCOMPARE(p->DBE_code_type->text(), QStringLiteral("501"));
        enter(p->DBE_sdate);
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Person"));
        typeText(p->E_Search_St_Person, QStringLiteral("0000000101"));
        enter(p->E_Search_St_Person);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_Person"));
        QVERIFY(p->DBG_Person->isVisible());
        enter(p->DBG_Person);
        QVERIFY(!p->DBG_Person->isVisible());
        // A dependant: the head as the insured, the dependant as sub-person.
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Service"));
        QCOMPARE(p->DBE_name_person->text(), QStringLiteral("علی رضایی"));
        QCOMPARE(p->DBE_sub_name_person->text(), QStringLiteral("مریم رضایی"));
        typeText(p->E_Search_St_Service, QStringLiteral("ویزیت"));
        QTRY_VERIFY(p->DBG_service_search->isVisible());
        enter(p->E_Search_St_Service);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_service_search"));
        enter(p->DBG_service_search);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_m_damage"));
        QCOMPARE(p->DBLCB_name_service->text(), QStringLiteral("ویزیت پزشک عمومی"));
        p->E_Darsad_Repare->setText(QStringLiteral("10"));
        typeText(p->DBE_m_damage, QStringLiteral("12345"));
        QVERIFY(p->ME_Mablagh->isVisible());
        QCOMPARE(p->ME_Mablagh->text(), QStringLiteral("12,345"));
        enter(p->DBE_m_damage);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_m_price"));
        QCOMPARE(p->DBE_m_price->text(), QStringLiteral("12345"));
        QCOMPARE(p->DBE_m_repare->text(), QStringLiteral("11110.5"));
        enter(p->DBE_m_price);
        enter(p->DBE_m_repare);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_name_location"));
        typeText(p->DBE_name_location, QStringLiteral("ویزیت شبانه"));
        enter(p->DBE_name_location);
        typeText(p->DBE_code_center, QString::number(F::kCenter));
        enter(p->DBE_code_center);
        QTRY_COMPARE(focusName(), QStringLiteral("DBLCB_name_center"));
        QCOMPARE(p->DBLCB_name_center->currentText(), QStringLiteral("درمانگاه مهر"));
        enter(p->DBLCB_name_center);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_num_let"));
        typeText(p->DBE_num_let, QStringLiteral("۱۲۳"));
        enter(p->DBE_num_let);
        QTRY_COMPARE(focusName(), QStringLiteral("DBM_description"));
        typeText(p->DBM_description, QStringLiteral("بیمار سرپایی"));
        QTest::keyClick(p->DBM_description, Qt::Key_Return, Qt::ControlModifier);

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
        QVERIFY(!q.next());
        // Only the two questions were shown: no message on the way.
        QCOMPARE(Prompt::shown().size(), 2);
        QCOMPARE(p->Label_Sub_Ins_Itm_Record_Count->text(), QStringLiteral("1"));
    }

    void rowDateChecks_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("kept");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("after today: emptied")
            << "1403/05/11"
            << "" << QStringList{ClaimTexts::kFutureDate, ClaimTexts::kDateOutOfRange};
        QTest::newRow("before the accepted range: warned")
            << "1396/12/29"
            << "1396/12/29" << QStringList{ClaimTexts::kDateOutOfRange};
        QTest::newRow("within the range") << "1402/01/15"
                                          << "1402/01/15" << QStringList{};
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
        Prompt::clearShown();
        p->DBE_sdate->selectAll();
        typeText(p->DBE_sdate, typed);
        p->DBE_code_type->setFocus();
        QCOMPARE(Prompt::shown(), shown);
        QCOMPARE(p->DBE_sdate->text(), kept);
        QCOMPARE(o.w.dataModule()->row().sdate, kept);
        if (kept.isEmpty())
            QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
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
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 2);
        enter(p->E_Search_St_Service);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_service_search"));
        typeText(p->DBG_service_search, QStringLiteral("آز"));
        QCOMPARE(p->E_Service_Filter->text(), QStringLiteral("آز"));
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 1);
        QTest::keyClick(p->DBG_service_search, Qt::Key_Backspace);
        QTest::keyClick(p->DBG_service_search, Qt::Key_Backspace);
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 2);
        enter(p->DBG_service_search);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_m_damage"));
        // The retired head: the retiree services only.
        o.w.dataModule()->row().codePerson = F::kRetired;
        p->E_Search_St_Service->setFocus();
        QTRY_COMPARE(focusName(), QStringLiteral("E_Search_St_Service"));
        p->E_Search_St_Service->clear();
        typeText(p->E_Search_St_Service, QStringLiteral("0501"));
        QTRY_VERIFY(p->DBG_service_search->isVisible());
        QCOMPARE(p->DBG_service_search->model()->rowCount(), 1);
    }

    // Entering the person search with a row date outside the registration
    // window of sup_ins_itm_setting: the message, and back to the row date.
    void theRegistrationWindowIsCheckedBeforeThePerson()
    {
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
        Prompt::clearShown();
        enter(p->DBE_sdate);
        QTRY_COMPARE(focusName(), QStringLiteral("DBE_sdate"));
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("1403/12/29 > Date >  1403/01/01")});
    }

    // The main window opens the claims window by its registered name, once.
    void opensOnceThroughTheRegistry()
    {
        ModuleRegistry::reset();
        RegisterClaimWindows();
        QWidget* first = ShowModuleWindow(QStringLiteral("TSup_Ins_F"));
        QVERIFY(first != nullptr);
        QCOMPARE(ShowModuleWindow(QStringLiteral("TSup_Ins_F")), first);
        QCOMPARE(first->windowTitle(), ClaimTexts::kWindowCaption);
        first->close();
        QTRY_VERIFY(ModuleRegistry::openChild(QStringLiteral("TSup_Ins_F")) == nullptr);
        ModuleRegistry::reset();
    }

    void gridsShowFinalisedDocumentsAndSortByTitle()
    {
        F::header(1, 1, 1, 1, true);
        F::header(2, 2, 1, 1);
        F::row(1, 2, F::kHead, 0, F::kService, 300);
        F::row(2, 2, F::kHead, 0, F::kService, 1000);
        F::row(3, 2, F::kHead, 0, F::kService, 20);
        OpenWindow o;
        ClaimEntryPage* p = o.page;
        // Newest first; the finalised document is coloured.
        QTableView* headers = p->DBG_sup_ins_hdr;
        QCOMPARE(headers->model()->index(0, 0).data().toInt(), 2);
        QCOMPARE(headers->model()->index(1, 0).data(Qt::BackgroundRole).value<QBrush>().color(),
                 QColor(175, 216, 216));
        QVERIFY(!headers->model()->index(0, 0).data(Qt::BackgroundRole).isValid());
        QTableView* rows = p->DBG_Sup_Ins_itm;
        QCOMPARE(rows->model()->rowCount(), 3);
        const int damage = p->rowGridModel->columnOf(QStringLiteral("m_damage"));
        auto damages = [&] {
            QStringList out;
            for (int i = 0; i < rows->model()->rowCount(); ++i)
                out << rows->model()->index(i, damage).data().toString();
            return out;
        };
        QHeaderView* titles = rows->horizontalHeader();
        const QPoint at(titles->sectionViewportPosition(damage) + 5, titles->height() / 2);
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(damages(), (QStringList{"20", "300", "1,000"}));
        QVERIFY(rows->model()->headerData(damage, Qt::Horizontal, Qt::FontRole).value<QFont>().bold());
        QTest::mouseClick(titles->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        QCOMPARE(damages(), (QStringList{"1,000", "300", "20"}));
        // The running number stays 1, 2, 3 whatever the order.
        QCOMPARE(rows->model()->index(0, 0).data().toInt(), 1);
        QCOMPARE(rows->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("ردیف"));
    }

    void theHeaderListReadsMoreOnScroll()
    {
        Db::exec(
            QStringLiteral("INSERT INTO sup_ins_hdr (id_sup_ins_hdr, num_sup_ins_hdr, code_type, code_group) "
                           "SELECT g, g, 1, 1 FROM generate_series(1, 450) g"));
        OpenWindow o;
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        QTableView* headers = o.page->DBG_sup_ins_hdr;
        QCOMPARE(headers->model()->rowCount(), 200);
        QCOMPARE(headers->model()->index(0, 0).data().toInt(), 450);
        headers->scrollToBottom();
        QTRY_VERIFY(headers->model()->rowCount() > 200);
        // "100 سند اخر": the newest hundred, nothing more on scroll.
        o.page->last100();
        QCOMPARE(headers->model()->rowCount(), 100);
        headers->scrollToBottom();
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
        dm->row().codePerson = F::kHead;
        dm->row().codeType = 501;
        dm->row().codeCenter = F::kCenter;
        p->DBLCB_name_center->setFocus();
        enter(p->DBLCB_name_center);
        QCOMPARE(Db::scalar(QStringLiteral("SELECT count(*) FROM sup_ins_itm WHERE m_repare = 0")).toInt(),
                 2);
        QTRY_COMPARE(focusName(), QStringLiteral("DBG_Sup_Ins_itm"));
        QTableView* grid = p->DBG_Sup_Ins_itm;
        QCOMPARE(p->rowGridModel->fieldOf(grid->currentIndex().column()), QStringLiteral("m_damage"));
        QCOMPARE(grid->currentIndex().row(), 0);
        // In-grid entry: Enter opens the damage cell; Enter posts it and
        // opens the indemnity; Enter posts that and opens the next row's damage.
        enter(grid);
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(editor && editor != grid);
        QTest::keyClicks(editor, QStringLiteral("5000"));
        enter(editor);
        QTRY_COMPARE(p->rowGridModel->fieldOf(grid->currentIndex().column()), QStringLiteral("m_repare"));
        QTRY_VERIFY(QApplication::focusWidget() != grid);
        const QString first =
            QStringLiteral("SELECT trim_scale(%1)::text FROM sup_ins_itm ORDER BY id_sup_ins_itm LIMIT 1");
        QCOMPARE(Db::scalar(first.arg(QStringLiteral("m_damage"))).toString(), QStringLiteral("5000"));
        editor = QApplication::focusWidget();
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, QStringLiteral("4500"));
        enter(editor);
        QTRY_COMPARE(Db::scalar(first.arg(QStringLiteral("m_repare"))).toString(), QStringLiteral("4500"));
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
        QVERIFY(actions.size() >= 15);
        for (QAction* a : actions) {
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
            session().UserCode = 2;
            session().IsAdmin = false;
            Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person, ab_add) VALUES (2, 1)"));
        }
        OpenWindow o;
        QCOMPARE(o.w.PC_Sup_Ins->indexOf(o.w.TS_Access) >= 0, admin);
        QCOMPARE(o.w.DBG_sup_ins_access->model()->rowCount() > 0, admin);
        if (!admin)
            return;
        // Double-clicking a right flips it and stores it at once.
        Db::exec(QStringLiteral("INSERT INTO sup_ins_access (code_person, ab_edit) VALUES (7, 0)"));
        o.w.dataModule()->OpenAccessList(true);
        QTableView* grid = o.w.DBG_sup_ins_access;
        o.w.PC_Sup_Ins->setCurrentWidget(o.w.TS_Access);
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        QTRY_VERIFY(grid->isVisible() && grid->viewport()->height() > 50);
        const auto* model = grid->model();
        int column = -1, row = -1;
        for (int c = 0; c < model->columnCount(); ++c)
            if (model->headerData(c, Qt::Horizontal).toString() == QLatin1String("ab_edit"))
                column = c;
        for (int r = 0; r < model->rowCount(); ++r)
            if (model->index(r, 0).data().toInt() == 7)
                row = r;
        QVERIFY(column >= 0 && row >= 0);
        grid->scrollTo(model->index(row, column));
        const QRect cell = grid->visualRect(model->index(row, column));
        QVERIFY(grid->viewport()->rect().contains(cell.center()));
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
        if (folder.isEmpty())
            QSKIP("ZZ_SHOT_DIR not set");
        F::header(1, 41, 1, 1);
        F::header(2, 42, 2, 1, true);
        Db::exec(QStringLiteral("UPDATE sup_ins_hdr SET final_date = '1403/05/09' WHERE id_sup_ins_hdr = 2"));
        F::row(1, 2, F::kHead, 0, F::kService, 850000);
        F::row(2, 2, F::kHead, F::kDependant, F::kService2, 1200000);
        F::row(3, 2, F::kHead, F::kDependant, F::kService, 430000);
        Db::exec(QStringLiteral("UPDATE sup_ins_itm SET name_location = 'ویزیت شبانه', num_let = '۱۴۰۳/۱۲', "
                                "num_doc = 42, Itm_RegDate = '1403/05/10'"));
        OpenWindow o;
        o.w.resize(1200, 700);
        o.w.move(30, 40);
        QVERIFY(QTest::qWaitForWindowExposed(&o.w));
        o.page->DBG_sup_ins_hdr->setFocus();
        o.page->DBG_Sup_Ins_itm->setCurrentIndex(o.page->rowGridModel->index(1, 0));
        QTest::qWait(500);
        QDir().mkpath(folder);
        QVERIFY(o.w.grab().save(folder + QStringLiteral("/claims-window.png")));
        // On a real display the whole screen too (window manager frame included).
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            QVERIFY(o.w.screen()->grabWindow(0).save(folder + QStringLiteral("/claims-screen.png")));
    }
};

ZZ_REGISTER_TEST(TestClaimWindow)

#include "TestClaimWindow.moc"
