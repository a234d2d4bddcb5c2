/*
 * Clicks the main form's buttons and runs its actions on a fresh test database, then checks which
 * windows come up, which are refused and which prompts appear. The registry is filled once for the
 * class, while session, code tables and prompt script are set again before each test. Prompts are
 * compared as a whole list, so one test's messages must not reach the next.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ActionTable.h>
#include <ModuleRegistry.h>
#include <ModuleWindows.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <TMainForm.h>
#include <WallpaperArea.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// The main window's buttons open the real windows of their modules, each
// behind its right.
class TestModuleWindows : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;

    // Upserts the rights row of the session's current user, so a test can call it twice and the
    // second call replaces both flags. It needs the UserCode that init sets.
    static void setRights(bool advReport, bool importExcel)
    {
        Db::exec(QStringLiteral(
                     "INSERT INTO person_access (code_person, ab_advreport, ab_importexcel) VALUES (?, ?, ?) "
                     "ON CONFLICT (code_person) DO UPDATE SET ab_advreport = EXCLUDED.ab_advreport, "
                     "ab_importexcel = EXCLUDED.ab_importexcel"),
                 {session().UserCode, advReport ? 1 : 0, importExcel ? 1 : 0});
    }

private slots:
    void initTestCase()
    {
        test::TestDatabase::createFresh();
        ModuleRegistry::reset();
        RegisterModuleWindows();
    }
    void cleanupTestCase() { ModuleRegistry::reset(); }
    // Qt Test runs this before each test function and again before each data row. The database is
    // not rebuilt here, so rows written by one test are still there for the next.
    void init()
    {
        resetSession();
        SessionState& s = session();
        s.AppFolder = m_dir.path() + QLatin1Char('/');
        s.UserName = QStringLiteral("a");
        s.UserCode = 1;
        s.IsAdmin = true;
        s.TodayDate = QStringLiteral("1405/09/23");
        SessionLookups::instance().openCodeTables();
        Prompt::startScript();
        Prompt::clearShown();
    }

    // Every window an action or a main-window button names is offered by a
    // module, or listed as not built yet; a built window leaves the list.
    void everyNamedWindowIsRegisteredOrListedAsNotBuilt()
    {
        TMainForm form; // offers the shell's own windows
        // Seeded by hand because the check has to cover this window as well as those the two
        // tables below contribute.
        QStringList named{QStringLiteral("Tlog_users_table_event_F")};
        for (const Action& action : ActionTable::all())
            if (*action.windowName)
                named << QLatin1String(action.windowName);
        for (const ActionTable::ButtonWindow& button : ActionTable::buttonWindows()) {
            QVERIFY(form.findChild<QPushButton*>(QLatin1String(button.button)));
            named << QLatin1String(button.windowName);
        }
        const QStringList& notBuilt = ActionTable::notYetBuiltWindows();
        // The != between two booleans is an exclusive or: registered and unlisted passes,
        // unregistered and listed passes, while a name that is both or neither fails.
        for (const QString& name : named)
            QVERIFY2(ModuleRegistry::contains(name) != notBuilt.contains(name), qPrintable(name));
        for (const QString& name : notBuilt) {
            QVERIFY2(!ModuleRegistry::contains(name),
                     qPrintable(name + QStringLiteral(" is built: unlist it")));
            // Guards the other direction: an entry left in the list after its action or button has
            // gone fails here.
            QVERIFY2(named.contains(name), qPrintable(name + QStringLiteral(" is named nowhere")));
        }
    }

    // Every window the actions name is built; a name nobody registered opens
    // nothing and says so; the dispatch window (action 1139) opens as a child.
    void notBuiltWindowSaysSo()
    {
        QVERIFY(ActionTable::notYetBuiltWindows().isEmpty());
        TMainForm form;
        form.show();
        QCOMPARE(ShowModuleWindow(QStringLiteral("TNot_Built_F")), nullptr);
        QCOMPARE(Prompt::shown(), QStringList{NotBuiltYetText(QStringLiteral("TNot_Built_F"))});
        form.RunAction(1139);
        QCOMPARE(form.workArea()->subWindowList().size(), 1);
        QCOMPARE(form.workArea()->subWindowList().first()->widget()->objectName(),
                 QStringLiteral("TTaxiTel_Service_F"));
        // The backup is a command, not a window: it starts with its question
        // (answered No here).
        form.RunAction(ActionTable::kBackupDatabase);
        QCOMPARE(Prompt::lastShown(), QStringLiteral("  Backup DataBase  ? "));
        // The two are the not-built message and the backup question, which also proves that
        // opening the dispatch window raised no prompt.
        QCOMPARE(Prompt::shown().size(), 2);
        QCOMPARE(form.workArea()->subWindowList().size(), 1);
    }

    void modalWindowsNeedTheirRights_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("window");
        QTest::newRow("report builder") << QStringLiteral("BitBtn1") << QStringLiteral("TfrmAdvReport");
        QTest::newRow("import") << QStringLiteral("btnImportExecl") << QStringLiteral("TFrmImportExcell");
    }
    void modalWindowsNeedTheirRights()
    {
        QFETCH(QString, button);
        QFETCH(QString, window);
        TMainForm form;
        auto* opener = test::child<QPushButton>(form.topPanel(), button);

        // Each data row starts by withdrawing both rights, since the row before it left them
        // granted.
        setRights(false, false);
        QTest::mouseClick(opener, Qt::LeftButton);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" No Permission  ")});

        setRights(true, true);
        // Set up before the click, because a modal window runs its own event loop and the click
        // would not return until something closed it. The flag is read only afterwards.
        const auto seen = test::onModal(this, window, [](QWidget* w) { w->close(); });
        QTest::mouseClick(opener, Qt::LeftButton);
        QVERIFY(*seen);
    }

    void personListOpensInTheWorkArea()
    {
        TMainForm form;
        form.show();
        QTest::mouseClick(test::child<QPushButton>(form.topPanel(), QStringLiteral("BB_Person")),
                          Qt::LeftButton);
        QWidget* person = ModuleRegistry::openChild(QStringLiteral("TPerson_F"));
        QVERIFY(person);
        QVERIFY(person->isVisible());
        // A widget shown in a QMdiArea has a QMdiSubWindow as its parent, so this cast fails for a
        // window that opened on its own.
        QVERIFY(qobject_cast<QMdiSubWindow*>(person->parentWidget()));
        person->close();
    }
};

ZZ_REGISTER_TEST(TestModuleWindows)
#include "TestModuleWindows.moc"
