/*
 * Reads and writes the workstation's settings in an INI file, driven by one table that gives each
 * enum key its name and default. Every call opens the file anew through QSettings, so no value is
 * held in memory between calls. The type of a default also decides the type that get tries to
 * return.
 */
#include "AppSettings.h"

#include "AppPaths.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>

namespace zz {

namespace {

struct KeyInfo
{
    const char* name;
    QVariant defaultValue;
};

// Indexed by AppSettings::Key.
const KeyInfo& info(AppSettings::Key key)
{
    // Built once, on first use. The entries must stand in the order of the enum, since the key is
    // the index.
    static const KeyInfo keys[AppSettings::KeyCount] = {
        {"Login/DefaultPassword", QStringLiteral("a")},
        {"Reports/StatementTimeoutSeconds", 300},
        {"Database/ApplicationRole", QStringLiteral("zuzuduzar_app")},
        {"Reports/StandbyServer", QString()},
        {"Backup/Folder", QString()},
        {"Exchange/PersonFileKey", QStringLiteral("ZQ57318846615")},
    };
    Q_ASSERT(key >= 0 && key < AppSettings::KeyCount);
    return keys[key];
}

} // namespace

QString AppSettings::filePath()
{
    return AppPaths::inAppFolder(QStringLiteral("Config/zuzuduzar.ini"));
}

QString AppSettings::name(Key key)
{
    return QString::fromLatin1(info(key).name);
}

QVariant AppSettings::defaultValue(Key key)
{
    return info(key).defaultValue;
}

QVariant AppSettings::get(Key key)
{
    const KeyInfo& k = info(key);
    QSettings file(filePath(), QSettings::IniFormat);
    // A timeout stored as "60" is read as text and leaves as the int 60, because its default is an
    // int.
    QVariant value = file.value(QLatin1String(k.name), k.defaultValue);
    // The file holds text; give the value back in the default's type.
    if (value.metaType() != k.defaultValue.metaType() && value.canConvert(k.defaultValue.metaType()))
        value.convert(k.defaultValue.metaType());
    return value;
}

void AppSettings::set(Key key, const QVariant& value)
{
    const QString path = filePath();
    AppPaths::ensureFolder(QFileInfo(path).absolutePath());
    {
        // The block ends the QSettings object, and with it any writing, before the permissions are
        // put on the file.
        QSettings file(path, QSettings::IniFormat);
        file.setValue(QLatin1String(info(key).name), value);
        file.sync();
    }
    // Only this account reads the workstation's settings.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void AppSettings::writeMissingDefaults(const QString& path)
{
    // Works on the path it is given, not on filePath(), so the caller chooses the file.
    AppPaths::ensureFolder(QFileInfo(path).absolutePath());
    {
        QSettings file(path, QSettings::IniFormat);
        for (int key = 0; key < KeyCount; ++key) {
            const KeyInfo& k = info(Key(key));
            // A key that is present keeps its value, even an empty one, so running this again does
            // not undo the user's changes.
            if (!file.contains(QLatin1String(k.name)))
                file.setValue(QLatin1String(k.name), k.defaultValue);
        }
        file.sync();
    }
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void AppSettings::reset(Key key)
{
    QSettings file(filePath(), QSettings::IniFormat);
    // Removing the key differs from storing the default: a stored default would stay even if the
    // table's value changed later.
    file.remove(QLatin1String(info(key).name));
    file.sync();
}

} // namespace zz
