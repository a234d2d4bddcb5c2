#include "TestRegistry.h"

#include <AppSettings.h>
#include <FirstRun.h>

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>

using namespace zz;

// The data folder of a new workstation: its folders, and the settings file
// that the README tells an administrator to edit.
class TestFirstRun : public QObject
{
    Q_OBJECT

private slots:
    void newFolderGetsItsFoldersAndTheSettingsFile()
    {
        QTemporaryDir dir;
        QVERIFY(FirstRun::prepare(dir.path()));
        for (const char* folder : {"Config", "Export", "FR", "DBGrid", "Debug", "Import", "Wallpaper"})
            QVERIFY2(QDir(dir.filePath(QLatin1String(folder))).exists(), folder);

        const QString ini = dir.filePath(QStringLiteral("Config/zuzuduzar.ini"));
        QVERIFY(QFile::exists(ini));
        QSettings file(ini, QSettings::IniFormat);
        QCOMPARE(file.value(AppSettings::name(AppSettings::DefaultPassword)).toString(),
                 AppSettings::defaultValue(AppSettings::DefaultPassword).toString());
        // It names who may read it: the account that runs the program.
        QCOMPARE(QFile::permissions(ini) & (QFile::ReadOther | QFile::ReadGroup), QFile::Permissions());
        // A second run changes nothing.
        QVERIFY(!FirstRun::prepare(dir.path()));
    }

    void settingAlreadyInTheFileIsKept()
    {
        QTemporaryDir dir;
        const QString ini = dir.filePath(QStringLiteral("Config/zuzuduzar.ini"));
        QVERIFY(QDir().mkpath(dir.filePath(QStringLiteral("Config"))));
        {
            QSettings file(ini, QSettings::IniFormat);
            file.setValue(AppSettings::name(AppSettings::DefaultPassword), QStringLiteral("s3cret"));
        }
        FirstRun::prepare(dir.path());
        QSettings file(ini, QSettings::IniFormat);
        QCOMPARE(file.value(AppSettings::name(AppSettings::DefaultPassword)).toString(),
                 QStringLiteral("s3cret"));
    }
};

ZZ_REGISTER_TEST(TestFirstRun)
#include "TestFirstRun.moc"
