#pragma once

#include <QString>

namespace zz {

// Prepares the data folder on the program's first run: its folders, the
// connection file for the program's own local database, and the shipped
// report templates and wallpapers. Files a user already has are never
// replaced. Later runs change nothing, so a connection file that was removed
// stays missing (and the program says so).
class FirstRun
{
public:
    // True when the data folder was prepared now.
    static bool prepare(const QString& dataFolder);

    // Copies the shipped files under from (a folder of the share folder) to
    // the data folder's to, keeping every file that is already there.
    static void copyMissing(const QString& from, const QString& to);
};

} // namespace zz
