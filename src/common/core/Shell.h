#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace zz {

// Opening the system file browser and starting outside programs.
// Tests switch on recording: nothing is opened or started, the requests are kept.
class Shell
{
public:
    // Opens the folder in the file browser; when none can be opened, a message
    // names the folder (noFileBrowserText).
    static void openFolder(const QString& path);
    static QString noFileBrowserText(const QString& folder);
    // Starts a program detached; false when it could not be started.
    static bool startProgram(const QString& program, const QStringList& arguments = {});

    // --- test hooks ---
    static void startRecording();
    static void stopRecording();
    static QStringList openedFolders();
    static QStringList startedPrograms();
    // The program that opens a folder ("xdg-open").
    static void setFolderOpener(const QString& program);
};

} // namespace zz
