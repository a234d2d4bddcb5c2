/*
 * Works out the program's folders from environment variables, the place of the executable and Qt's
 * standard locations. Nothing is cached, so each call sees the present environment and session.
 */
#include "AppPaths.h"

#include "SessionState.h"

#include <QCoreApplication>
#include <QDir>
#include <QStandardPaths>

#ifndef ZZ_SOURCE_SHARE
#define ZZ_SOURCE_SHARE ""
#endif

namespace zz::AppPaths {

namespace {
QString withSlash(QString path)
{
    // cleanPath folds ".." and drops a trailing slash, so the slash is added afterwards:
    // "/a/b/../c" becomes "/a/c/".
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}
} // namespace

QString dataFolder()
{
    const QString fromEnv = qEnvironmentVariable("ZZ_DATA_DIR");
    if (!fromEnv.isEmpty())
        return withSlash(fromEnv);
    return withSlash(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString shareFolder()
{
    const QString fromEnv = qEnvironmentVariable("ZZ_SHARE_DIR");
    if (!fromEnv.isEmpty())
        return withSlash(fromEnv);
    const QString installed = QCoreApplication::applicationDirPath() + QStringLiteral("/../share/zuzuduzar");
    // The migrations subfolder is the proof of an installed layout; a share folder without it is
    // passed over.
    if (QDir(installed + QStringLiteral("/db/migrations")).exists())
        return withSlash(installed);
    return withSlash(QStringLiteral(ZZ_SOURCE_SHARE));
}

QString migrationsFolder()
{
    return shareFolder() + QStringLiteral("db/migrations/");
}

QString inAppFolder(const QString& relative)
{
    QString rel = relative;
    rel.replace(QLatin1Char('\\'), QLatin1Char('/'));
    while (rel.startsWith(QLatin1Char('/')))
        rel.remove(0, 1);
    // AppFolder is joined as it stands, so it must already end in "/".
    QString base = session().AppFolder.isEmpty() ? dataFolder() : session().AppFolder;
    return base + rel;
}

bool ensureFolder(const QString& path)
{
    return QDir().mkpath(path);
}

} // namespace zz::AppPaths
