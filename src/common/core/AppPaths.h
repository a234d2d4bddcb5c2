#pragma once

#include <QString>

namespace zz {

// Folders of the program.
//
// The data folder (SessionState::AppFolder) holds what the program keeps of its
// own: Config, Export, FR, DBGrid, Debug, Import and Wallpaper. The share folder
// holds what the program ships: the migrations, the default connection file, the
// report templates and the wallpapers; the first run copies what belongs to the
// data folder there.
namespace AppPaths {

// The data folder, with a trailing "/". ZZ_DATA_DIR overrides the standard place.
QString dataFolder();

// The folder of shipped files: ZZ_SHARE_DIR, else ../share/zuzuduzar beside the
// program, else the source tree the program was built from.
QString shareFolder();

QString migrationsFolder();

// AppFolder + relative path, with "/" separators; relative may use "\" as the
// program's older texts do.
QString inAppFolder(const QString& relative);

// Creates the folder and its parents; true when it exists afterwards.
bool ensureFolder(const QString& path);

} // namespace AppPaths

} // namespace zz
