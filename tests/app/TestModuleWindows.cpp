#include "TestDatabase.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <ModuleRegistry.h>
#include <ModuleWindows.h>
#include <Prompt.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <TMainForm.h>

#include <QApplication>
#include <QDir>
#include <QFrame>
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

        setRights(false, false);
        QTest::mouseClick(opener, Qt::LeftButton);
        QCOMPARE(Prompt::shown(), QStringList{QStringLiteral(" No Permission  ")});

        setRights(true, true);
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
        QVERIFY(qobject_cast<QMdiSubWindow*>(person->parentWidget()));
        person->close();
    }
};

ZZ_REGISTER_TEST(TestModuleWindows)
#include "TestModuleWindows.moc"
