/*
 * Hands folders to an outside opener program and starts other programs detached, or only notes the
 * requests while recording is on. openFolder() returns without waiting: the outcome arrives later
 * through QProcess signals, and a failure is told through Prompt::info(). The recording flag, the
 * kept requests and the opener's name sit in one shared state.
 */
#include "Shell.h"

#include "Prompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>

namespace zz {

namespace {
struct ShellState
{
    bool recording = false;
    QString folderOpener = QStringLiteral("xdg-open");
    QStringList folders;
    QStringList programs;
};
ShellState& state()
{
    static ShellState s;
    return s;
}
} // namespace

void Shell::openFolder(const QString& path)
{
    auto& s = state();
    if (s.recording) {
        s.folders << path;
        return;
    }
    QString target = path;
    if (target.startsWith(QLatin1String("//")) || target.startsWith(QLatin1String("\\\\")))
        target = QLatin1String("smb:") + QString(target).replace(QLatin1Char('\\'), QLatin1Char('/'));
    // The opener ends at once when it has handed the folder to a file
    // browser; when it cannot start, or finds none, the user is told where
    // the file is (from the event loop, once the command that wrote it is done).
    auto* opener = new QProcess(QCoreApplication::instance());
    opener->setProgram(s.folderOpener);
    opener->setArguments({target});
    opener->setStandardOutputFile(QProcess::nullDevice());
    opener->setStandardErrorFile(QProcess::nullDevice());
    // Copied for the callbacks, which run after openFolder() has returned, when the reference may
    // be gone.
    const QString folder = path;
    QObject::connect(opener, &QProcess::errorOccurred, opener, [opener, folder](QProcess::ProcessError e) {
        // QProcess sends no finished signal after a failed start, so that case is reported and
        // cleaned up here. Other errors are left to the finished handler, which avoids a second
        // message.
        if (e != QProcess::FailedToStart)
            return;
        Prompt::info(noFileBrowserText(folder));
        opener->deleteLater();
    });
    QObject::connect(opener, &QProcess::finished, opener,
                     [opener, folder](int code, QProcess::ExitStatus status) {
                         if (code != 0 || status != QProcess::NormalExit)
                             Prompt::info(noFileBrowserText(folder));
                         opener->deleteLater();
                     });
    opener->start();
}

QString Shell::noFileBrowserText(const QString& folder)
{
    return QStringLiteral("پوشه در مرورگر فایل باز نشد. فایل در این پوشه ذخیره شده است:") +
           QLatin1Char('\n') + QDir::toNativeSeparators(folder);
}

void Shell::setFolderOpener(const QString& program)
{
    state().folderOpener = program;
}

bool Shell::startProgram(const QString& program, const QStringList& arguments)
{
    auto& s = state();
    if (s.recording) {
        // Arguments are joined by single blanks without quoting, so one that contains a blank
        // looks like two in the record.
        s.programs << (arguments.isEmpty() ? program
                                           : program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')));
        return true;
    }
    return QProcess::startDetached(program, arguments);
}

void Shell::startRecording()
{
    auto& s = state();
    s.recording = true;
    s.folders.clear();
    s.programs.clear();
}

void Shell::stopRecording()
{
    // The kept requests stay readable until the next startRecording().
    state().recording = false;
}

QStringList Shell::openedFolders()
{
    return state().folders;
}

QStringList Shell::startedPrograms()
{
    return state().programs;
}

} // namespace zz
