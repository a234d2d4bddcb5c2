/*
 * Drives the main window without anybody at the keyboard: action codes, the debug switch, the
 * wallpaper, start-up through FormShow and the logout row written on closing. One fresh database
 * serves the whole class, while init gives each test a reset session, a new connection file,
 * scripted prompts and recorded program starts. Start-up tests put a hook in place of the login
 * window, call FormShow and read the outcome from the session, the title, the database or the
 * recordings. Rows outlive the test that wrote them, so tests set the rows they need or compare
 * with counts read from the database.
 */
#include "TestDatabase.h"
#include "TestRegistry.h"

#include <ActionTable.h>
#include <Clock.h>
#include <ConnectionFile.h>
#include <Database.h>
#include <ModuleRegistry.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TMainForm.h>
#include <WallpaperArea.h>

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QImage>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

class TestMainForm : public QObject
{
    Q_OBJECT
    QTemporaryDir m_dir;
    // Counts the calls of the TPerson_F factory below. Other tests open that window too, so a test
    // sets it to zero before relying on it.
    int m_created = 0;

    // Files are numbered from 1, so a count of 3 gives 1.jpg, 2.jpg and 3.jpg, the names the
    // rotation test expects.
    void writeJpegs(const QString& folder, int count)
    {
        QDir().mkpath(folder);
        for (int i = 0; i < count; ++i) {
            QImage image(40, 30, QImage::Format_RGB32);
            // Red is 0, 40 and 80 for the first three pictures. It must stay within 255, which
            // holds for up to seven pictures.
            image.fill(QColor(40 * i, 90, 160));
            QVERIFY(image.save(QStringLiteral("%1/%2.jpg").arg(folder).arg(i + 1), "JPG"));
        }
    }

    // Logs in as the seeded administrator without the login window.
    static bool loginAsAdministrator()
    {
        // A reference, so the assignments change the shared session. Name "a" and code 1 come back
        // in the window title and in the login log, where other tests look for them.
        SessionState& s = session();
        s.UserName = QStringLiteral("a");
        s.UserCode = 1;
        s.IsAdmin = true;
        s.LoggedIn = true;
        return true;
    }

private slots:
    void initTestCase()
    {
        // Runs once for the class, not before each test.
        test::TestDatabase::createFresh();
        ModuleRegistry::reset();
        // A plain widget takes the place of the person window. It is registered under the name
        // that action 1111 opens, and the lambda captures this only to count how often a window is
        // really made.
        ModuleRegistry::add({QStringLiteral("TPerson_F"),
                             WindowKind::Child,
                             [this](QWidget*) {
                                 ++m_created;
                                 auto* w = new QWidget;
                                 w->setObjectName(QStringLiteral("TPerson_F"));
                                 return w;
                             },
                             {},
                             false});
    }
    void init()
    {
        // The reset comes first, so that the folder set on the next line is the one the test works
        // with.
        resetSession();
        session().AppFolder = m_dir.path() + QLatin1Char('/');
        QDir(m_dir.path()).mkpath(QStringLiteral("Config"));
        // Server "." and database Zuzuduzar are the values the title test expects to read back.
        ConnectionSettings settings{QStringLiteral("."),        true, {}, {}, QStringLiteral("."),
                                    QStringLiteral("Zuzuduzar")};
        QString error;
        // Written anew before each test, because missingConnectionFileEndsStartUp deletes the
        // file.
        QVERIFY(ConnectionFile::write(settings, &error));
        Prompt::startScript();
        Shell::startRecording();
    }
    void cleanup() { Shell::stopRecording(); }

    void codeListHasFourteenLines()
    {
        // The separator is line feed then carriage return, the reverse of the usual pair. Fourteen
        // lines are a blank one of 20 spaces, twelve entries and a blank one of 40; trailing
        // spaces pad the entries to one width and are part of the comparison.
        const QStringList lines = ActionTable::codeListText().split(QStringLiteral("\n\r"));
        QCOMPARE(lines.size(), 14);
        QCOMPARE(lines.first(), QString(20, QLatin1Char(' ')));
        QCOMPARE(lines.at(1), QStringLiteral("1111 : Person_F_Show          "));
        QCOMPARE(lines.at(12), QStringLiteral("1160 : Sup_Ins_F_Show         "));
        QCOMPARE(lines.last(), QString(40, QLatin1Char(' ')));
    }

    void debugModeShowsTheCodeBeforeRunning_data()
    {
        QTest::addColumn<bool>("debug");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("messages");
        QTest::newRow("off") << false << 1111 << 0;
        QTest::newRow("on") << true << 1111 << 2;
        // An unknown code brings the same two messages as a known one in debug mode, and none when
        // the mode is off.
        QTest::newRow("on, unknown code") << true << 9999 << 2;
        QTest::newRow("off, unknown code") << false << 9999 << 0;
    }
    void debugModeShowsTheCodeBeforeRunning()
    {
        QFETCH(bool, debug);
        QFETCH(int, code);
        QFETCH(int, messages);
        TMainForm form;
        // Set directly in the session, so the messages are shown to depend on this flag and not on
        // the panel colour that ToggleDebugMode changes.
        session().SqlDebugMode = debug;
        form.RunAction(code);
        QCOMPARE(Prompt::shown().size(), messages);
        if (messages) {
            QCOMPARE(Prompt::shown().first(), QStringLiteral(" Select Code : ") + QString::number(code));
            QCOMPARE(Prompt::shown().at(1), ActionTable::codeListText());
        }
        // Only code 1111 leaves a window open; for 9999 there is nothing to close.
        if (QWidget* open = ModuleRegistry::openChild(QStringLiteral("TPerson_F")))
            open->close();
    }

    void childWindowOpensOnce()
    {
        TMainForm form;
        form.show();
        // Earlier tests have opened this window through the same factory.
        m_created = 0;
        form.RunAction(1111);
        QWidget* first = ModuleRegistry::openChild(QStringLiteral("TPerson_F"));
        QVERIFY(first);
        form.RunAction(1111);
        // The second request finds the open window: the factory ran once, the pointer is the same
        // and the work area holds one sub-window.
        QCOMPARE(m_created, 1);
        QCOMPARE(ModuleRegistry::openChild(QStringLiteral("TPerson_F")), first);
        QCOMPARE(form.workArea()->subWindowList().size(), 1);
        // Closed: the next request makes a new one.
        form.workArea()->subWindowList().first()->close();
        // Closing may finish only when events are processed, so the check is repeated while the
        // event loop runs.
        QTRY_VERIFY(!ModuleRegistry::openChild(QStringLiteral("TPerson_F")));
        form.RunAction(1111);
        QCOMPARE(m_created, 2);
        form.workArea()->closeAllSubWindows();
    }

    void debugSwitchColoursThePanel()
    {
        TMainForm form;
        // Kept whole, so that switching off must restore exactly the style from before and not
        // merely drop the red.
        const QString resting = form.topPanel()->styleSheet();
        QVERIFY(!resting.contains(QStringLiteral("#d32f2f")));
        form.ToggleDebugMode();
        QVERIFY(session().SqlDebugMode);
        QVERIFY(form.topPanel()->styleSheet().contains(QStringLiteral("#d32f2f")));
        form.ToggleDebugMode();
        QVERIFY(!session().SqlDebugMode);
        QCOMPARE(form.topPanel()->styleSheet(), resting);
    }

    void wallpaperRotatesOnlyWithSeveralPictures()
    {
        WallpaperArea area;
        const QString one = m_dir.filePath(QStringLiteral("one"));
        writeJpegs(one, 1);
        area.setRotationFolder(one);
        QVERIFY(!area.rotating());

        const QString three = m_dir.filePath(QStringLiteral("three"));
        writeJpegs(three, 3);
        area.setRotationFolder(three);
        QVERIFY(area.rotating());
        QStringList seen;
        // Four steps over three pictures give 1, 2, 3, 1: the first step shows the first picture,
        // and after the last the order starts again.
        for (int i = 0; i < 4; ++i) {
            area.showNextPicture();
            seen << QFileInfo(area.currentPicture()).fileName();
        }
        QCOMPARE(seen, (QStringList{QStringLiteral("1.jpg"), QStringLiteral("2.jpg"), QStringLiteral("3.jpg"),
                                    QStringLiteral("1.jpg")}));
    }

    void smsSenderStartsWithExactlyOneActiveGateway_data()
    {
        QTest::addColumn<int>("activeRows");
        QTest::addColumn<bool>("started");
        QTest::newRow("none") << 0 << false;
        QTest::newRow("one") << 1 << true;
        QTest::newRow("two") << 2 << false;
    }
    void smsSenderStartsWithExactlyOneActiveGateway()
    {
        QFETCH(int, activeRows);
        QFETCH(bool, started);
        // Rows of the previous data row are still in the table.
        Db::exec(QStringLiteral("DELETE FROM sms_parameter"));
        for (int i = 1; i <= activeRows; ++i)
            Db::exec(QStringLiteral("INSERT INTO sms_parameter(id, active) VALUES (?, 1)"), {i});
        // An inactive row is there in each case. With no active row the table still holds one row
        // and the sender must not start, so it is the active flag that counts and not the number
        // of rows.
        Db::exec(QStringLiteral("INSERT INTO sms_parameter(id, active) VALUES (99, 0)"));
        // A stand-in sender beside the test program.
        QFile sender(TMainForm::smsSenderPath());
        // Remembers whether the test made the file, so that a sender already present is neither
        // overwritten nor removed.
        const bool made = !sender.exists();
        if (made) {
            QVERIFY(sender.open(QIODevice::WriteOnly));
            sender.write("#!/bin/sh\n");
            sender.close();
            sender.setPermissions(sender.permissions() | QFile::ExeOwner);
        }
        TMainForm form;
        form.setLoginHook(&TestMainForm::loginAsAdministrator);
        QVERIFY(form.FormShow());
        // Removed before the comparison, because a failing QCOMPARE leaves the test at once. The
        // recorded start does not need the file.
        if (made)
            QFile::remove(TMainForm::smsSenderPath());
        QCOMPARE(Shell::startedPrograms().contains(TMainForm::smsSenderPath()), started);
    }

    void titleNamesServerDatabaseDateAndUser()
    {
        TMainForm form;
        form.setLoginHook(&TestMainForm::loginAsAdministrator);
        QVERIFY(form.FormShow());
        const SessionState& s = session();
        // The date is taken from the session that FormShow filled, so the test holds on whatever
        // day it runs.
        QCOMPARE(form.windowTitle(), QStringLiteral(" Sql : .    Data : Zuzuduzar    ") + s.TodayDate +
                                         QStringLiteral("    a    1"));
        QCOMPARE(s.TodayDate.size(), 10);
    }

    void closingWritesTheLogoutRowOnlyAfterALogin()
    {
        const QString count = QStringLiteral("SELECT count(*) FROM log_users_login WHERE login = 0");
        // Other tests close logged-in windows as well, so only the difference from this count has
        // a meaning.
        const int before = Db::scalar(count).toInt();
        {
            TMainForm form;
            form.setLoginHook([] { return false; });
            QVERIFY(!form.FormShow());
            form.close();
        }
        QCOMPARE(Db::scalar(count).toInt(), before);
        {
            TMainForm form;
            form.setLoginHook(&TestMainForm::loginAsAdministrator);
            QVERIFY(form.FormShow());
            form.close();
        }
        QCOMPARE(Db::scalar(count).toInt(), before + 1);
        // The newest row must carry code 1, which the login hook put in the session.
        QCOMPARE(
            Db::scalar(QStringLiteral("SELECT code_person FROM log_users_login ORDER BY id DESC LIMIT 1"))
                .toInt(),
            1);
    }

    void gregorianCalendarPutsTheGregorianDateInTheTitle()
    {
        Db::exec(QStringLiteral("UPDATE main_setting SET code_calendar = 1 WHERE code_person <> 0"));
        Clock::setFixed(QDateTime(QDate(2026, 3, 5), QTime(9, 0)));
        TMainForm form;
        form.setLoginHook(&TestMainForm::loginAsAdministrator);
        QVERIFY(form.FormShow());
        // Clock and calendar are put back before the comparisons, so a failed one cannot carry
        // them into later tests. The session and the title already hold the date.
        Clock::reset();
        Db::exec(QStringLiteral("UPDATE main_setting SET code_calendar = 2 WHERE code_person <> 0"));
        QCOMPARE(session().TodayDate, QStringLiteral("2026/03/05"));
        QVERIFY(form.windowTitle().contains(QStringLiteral("    2026/03/05    ")));
    }

    void actionListHoldsTheUsersActions()
    {
        TMainForm form;
        form.setLoginHook(&TestMainForm::loginAsAdministrator);
        QVERIFY(form.FormShow());
        const int expected =
            Db::scalar(QStringLiteral("SELECT count(*) FROM main_language WHERE code_person = 1 "
                                      "AND code_lan = ? AND active <> 0"),
                       {session().LanguageCode})
                .toInt();
        // Without this check an empty list would match an expected count of zero.
        QVERIFY(expected > 0);
        QCOMPARE(form.actionList()->count(), expected);
    }

    void missingConnectionFileEndsStartUp()
    {
        QFile::remove(ConnectionFile::path());
        TMainForm form;
        bool loginShown = false;
        // The hook would let the login succeed, so a false FormShow together with an unset flag
        // shows that start-up ended before the login.
        form.setLoginHook([&] { return loginShown = true; });
        QVERIFY(!form.FormShow());
        QVERIFY(!loginShown);
    }

    void failedLoginEndsStartUp()
    {
        TMainForm form;
        form.setLoginHook([] { return false; });
        QVERIFY(!form.FormShow());
    }

    void expertListOfAClassWithoutGroupHoldsEveryPerson()
    {
        // Leaves one class, Expert, with all group codes 0. The technician class is then missing
        // and reported, while the expert class is found and its zero group narrows nothing: the
        // list has as many rows as person.
        Db::exec(QStringLiteral("DELETE FROM person_class"));
        Db::exec(QStringLiteral(
            "INSERT INTO person_class(name_class, code_group, driver_code_group, code_sub_group) "
            "VALUES ('Expert', 0, 0, 0)"));
        TMainForm form;
        form.setLoginHook(&TestMainForm::loginAsAdministrator);
        QVERIFY(form.FormShow());
        QVERIFY(Prompt::shown().contains(
            QStringLiteral("Record not found For technician in person_class table")));
        QVERIFY(
            !Prompt::shown().contains(QStringLiteral("Record not found For expert in person_class table")));
        QCOMPARE(SessionLookups::instance().expertNames().rowCount(),
                 Db::scalar(QStringLiteral("SELECT count(*) FROM person")).toInt());
    }
};

ZZ_REGISTER_TEST(TestMainForm)
#include "TestMainForm.moc"
