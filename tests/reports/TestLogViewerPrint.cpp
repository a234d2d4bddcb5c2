/*
 * Drives the print commands of the activity-log window and the access check of the report builder,
 * without a printer or a file manager. Before each test the recorders for shell calls and report
 * output are started, a menu action is then triggered, and the test reads what was recorded and
 * which prompts were shown. The database, the window registry and the data folder are shared by
 * the tests of this class, so a template file put there by one test is still there for the next.
 */
#include "ReportTestSupport.h"
#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <Database.h>
#include <ModuleRegistry.h>
#include <Prompt.h>
#include <ReportRunner.h>
#include <ReportWindows.h>
#include <SessionState.h>
#include <Shell.h>
#include <TemplateFiles.h>
#include <Tlog_users_table_event_F.h>

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;
using namespace zz::test;

class TestLogViewerPrint : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase()
    {
        TestDatabase::createFresh();
        // Gives the viewer's grid a row to print. The date and the second description are looked
        // up again in the PDF text.
        Db::exec(QStringLiteral("INSERT INTO log_users_table_event (code_person, sdate, stime, code_table, "
                                "code_event, description, description2, code_person_2) VALUES "
                                "(1, '1403/01/02', now(), 21, 3, 'ویرایش ردیف ۷', 'ویرایش قلم سند', 0)"));
        ModuleRegistry::reset();
        RegisterReportWindows();
    }
    void cleanupTestCase()
    {
        // The hook and the registry are static state that outlives this object, so both are
        // emptied here.
        Tlog_users_table_event_F::setCreatedHook({});
        ModuleRegistry::reset();
    }

    void init()
    {
        resetSession();
        // QTemporaryDir::path() has no slash at its end, and the expected template path shows that
        // the folder is used as a plain prefix.
        session().AppFolder = m_data.path() + QLatin1Char('/');
        // The same person code as in the log row and in the access rows written below.
        session().UserCode = 1;
        Prompt::clearShown();
        Shell::startRecording();
        ReportOutput::startRecording(m_out.path());
    }
    void cleanup()
    {
        // QtTest calls cleanup() after a failed test too, so recording does not run on into the
        // next one.
        ReportOutput::stopRecording();
        Shell::stopRecording();
    }

    void printSubmenu()
    {
        Tlog_users_table_event_F viewer;
        QMenu* print = viewer.popupMenu()->findChild<QMenu*>(QStringLiteral("N_Print"));
        QVERIFY(print);
        QCOMPARE(print->title(), QStringLiteral("چاپ "));
        QStringList texts;
        // actions() keeps the menu order, so the comparison fixes the order of the commands as
        // well as their texts.
        for (QAction* a : print->actions())
            texts << a->text();
        QCOMPARE(texts,
                 QStringList({QStringLiteral("Show"), QStringLiteral("Desgin"), QStringLiteral("Target")}));
    }

    // "Show" previews the shipped activity-log template over the grid's rows.
    void showPreviewsTheRows()
    {
        Tlog_users_table_event_F viewer;
        viewer.findChild<QAction*>(QStringLiteral("N_Print_Show"))->trigger();
        const QString path = TableEventTemplatePath();
        QCOMPARE(path, m_data.path() + QStringLiteral("/FR/Sup_Ins/log_users_table_event.html"));
        // Showing the report also prompts with the full path of the template, and nothing else.
        QCOMPARE(Prompt::shown(), QStringList{path});
        QCOMPARE(ReportOutput::records().size(), 1);
        QCOMPARE(ReportOutput::records().first().mode, int(kReportPreview));
        const QString text = pdfText(ReportOutput::records().first().pdf);
        QVERIFY2(text.contains(QStringLiteral("ویرایش قلم سند")), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("1403/01/02")));
    }

    void designAndTarget()
    {
        Tlog_users_table_event_F viewer;
        viewer.findChild<QAction*>(QStringLiteral("N_Print_Design"))->trigger();
        // value(0) gives a default record when nothing was recorded, where first() would not be
        // allowed on an empty list.
        QCOMPARE(ReportOutput::records().value(0).mode, int(kReportDesign));
        QCOMPARE(ReportOutput::records().value(0).designPath, TableEventTemplatePath());
        // Drops what the design command may have shown, so the last check sees only the prompt of
        // the target command.
        Prompt::clearShown();
        viewer.findChild<QAction*>(QStringLiteral("N_Print_Target"))->trigger();
        QCOMPARE(Shell::openedFolders(), QStringList{m_data.path() + QStringLiteral("/FR/Sup_Ins/")});
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral("log_users_table_event.html")});
    }

    // A removed template is put back from the shipped default; a missing one
    // with nothing shipped gives " No File : ".
    void missingTemplate()
    {
        QFile::remove(TableEventTemplatePath());
        const QByteArray share = qgetenv("ZZ_SHARE_DIR");
        QTemporaryDir empty;
        // An empty folder takes the place of the shipped defaults, so the removed template can't
        // be put back.
        qputenv("ZZ_SHARE_DIR", empty.path().toUtf8());
        Tlog_users_table_event_F viewer;
        viewer.findChild<QAction*>(QStringLiteral("N_Print_Show"))->trigger();
        // Restored before the checks: a failing QCOMPARE returns at once and would leave later
        // tests with the empty folder.
        qputenv("ZZ_SHARE_DIR", share);
        QCOMPARE(Prompt::shown(), QStringList{kNoFile + TableEventTemplatePath()});
        QVERIFY(ReportOutput::records().isEmpty());
        // With the defaults in reach again, the same window restores the template and previews it,
        // giving the first record.
        viewer.findChild<QAction*>(QStringLiteral("N_Print_Show"))->trigger();
        QCOMPARE(ReportOutput::records().size(), 1);
    }

    // The builder opens only for users with the right.
    void builderNeedsTheRight()
    {
        // Deleting first leaves exactly one access row for this user, whatever the fresh database
        // held.
        Db::exec(QStringLiteral("DELETE FROM person_access WHERE code_person = 1"));
        Db::exec(QStringLiteral("INSERT INTO person_access (code_person, ab_AdvReport) VALUES (1, 0)"));
        // Makes sure the window is registered, so that the null result below comes from the
        // missing right.
        QVERIFY(ModuleRegistry::contains(QStringLiteral("TfrmAdvReport")));
        QCOMPARE(ShowModuleWindow(QStringLiteral("TfrmAdvReport")), nullptr);
        QCOMPARE(Prompt::lastShown(), QStringLiteral(" No Permission  "));

        Db::exec(QStringLiteral("UPDATE person_access SET ab_AdvReport = 1 WHERE code_person = 1"));
        Prompt::clearShown();
        // Set up before the window is opened, because the call that shows a modal window returns
        // only after it is closed, which the callback does.
        const auto seen = onModal(this, QStringLiteral("TfrmAdvReport"), [](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("گزارشگیری پویا"));
            w->close();
        });
        ShowModuleWindow(QStringLiteral("TfrmAdvReport"));
        QVERIFY(*seen);
        QVERIFY(Prompt::shown().isEmpty());
    }

private:
    QTemporaryDir m_data;
    QTemporaryDir m_out;
};

ZZ_REGISTER_TEST(TestLogViewerPrint)
#include "TestLogViewerPrint.moc"
