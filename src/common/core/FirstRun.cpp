/*
 * Fills a new data folder once and leaves a marker file, whose presence makes later calls return
 * at once.
 */
#include "FirstRun.h"

#include "AppPaths.h"
#include "AppSettings.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace zz {

namespace {
const char* kMarker = ".prepared";
const char* kFolders[] = {"Config", "Export", "FR", "DBGrid", "Debug", "Import", "Wallpaper"};
} // namespace

bool FirstRun::prepare(const QString& dataFolder)
{
    QDir data(dataFolder);
    if (data.exists(QLatin1String(kMarker)))
        return false;
    data.mkpath(QStringLiteral("."));
    for (const char* folder : kFolders)
        data.mkpath(QLatin1String(folder));

    const QString share = AppPaths::shareFolder();
    // Each shipped folder goes to a folder of another name: with "a/b.ini" under share/config the
    // copy is Config/a/b.ini.
    copyMissing(share + QStringLiteral("share/config"), data.filePath(QStringLiteral("Config")));
    copyMissing(share + QStringLiteral("templates"), data.filePath(QStringLiteral("FR")));
    copyMissing(share + QStringLiteral("share/wallpaper"), data.filePath(QStringLiteral("Wallpaper")));
    AppSettings::writeMissingDefaults(data.filePath(QStringLiteral("Config/zuzuduzar.ini")));

    // The marker comes last, so a run that was broken off earlier is repeated, and copyMissing
    // passes over the files already copied.
    QFile marker(data.filePath(QLatin1String(kMarker)));
    marker.open(QIODevice::WriteOnly);
    return true;
}

void FirstRun::copyMissing(const QString& from, const QString& to)
{
    QDir source(from);
    if (!source.exists())
        return;
    QDirIterator it(from, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        const QString target = QDir(to).filePath(source.relativeFilePath(file));
        if (QFileInfo::exists(target))
            continue;
        // QFile::copy does not create folders.
        QDir().mkpath(QFileInfo(target).absolutePath());
        QFile::copy(file, target);
        // A copy takes over the permissions of its source, which may be read-only; the user must
        // be able to change it.
        QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup);
    }
}

} // namespace zz
