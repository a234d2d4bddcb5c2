#include "Shell.h"

#include <QProcess>

namespace zz {

namespace {
struct ShellState
{
    bool recording = false;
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
    QProcess::startDetached(QStringLiteral("xdg-open"), {target});
}

bool Shell::startProgram(const QString& program, const QStringList& arguments)
{
    auto& s = state();
    if (s.recording) {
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
