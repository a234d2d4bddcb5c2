/*
 * Asks for a file or folder with Qt's choosers, or answers from a queue without showing anything.
 * Each chooser tries takeScripted first and opens a real dialog only when no script is active.
 * queueAnswers switches the script on for the whole process; stopScript switches it off and also
 * clears the recorded captions and proposals, so read those before calling it.
 */
#include "FileDialogs.h"

#include <QFileDialog>
#include <deque>

namespace zz {

namespace {
struct DialogScript
{
    bool active = false;
    std::deque<QString> answers;
    QStringList captions;
    QStringList proposals;
};
DialogScript& script()
{
    static DialogScript s;
    return s;
}
} // namespace

bool FileDialogs::takeScripted(const QString& caption, QString* path, const QString& proposed)
{
    auto& s = script();
    if (!s.active)
        return false;
    s.captions << caption;
    s.proposals << proposed;
    // The script stays active when its answers run out: further dialogs return an empty path, as
    // if cancelled, and do not block a test.
    if (s.answers.empty()) {
        path->clear();
    } else {
        *path = s.answers.front();
        s.answers.pop_front();
    }
    return true;
}

QString FileDialogs::openFile(QWidget* parent, const QString& caption, const QString& filter,
                              const QString& folder)
{
    QString path;
    if (takeScripted(caption, &path, folder))
        return path;
    return QFileDialog::getOpenFileName(parent, caption, folder, filter);
}

QString FileDialogs::saveFile(QWidget* parent, const QString& caption, const QString& filter,
                              const QString& folder)
{
    QString path;
    if (takeScripted(caption, &path, folder))
        return path;
    return QFileDialog::getSaveFileName(parent, caption, folder, filter);
}

QString FileDialogs::chooseFolder(QWidget* parent, const QString& caption, const QString& folder)
{
    QString path;
    if (takeScripted(caption, &path, folder))
        return path;
    return QFileDialog::getExistingDirectory(parent, caption, folder);
}

void FileDialogs::queueAnswers(const QStringList& paths)
{
    auto& s = script();
    s.active = true;
    // Appended behind answers still waiting. An empty list is useful too: it activates the script
    // with nothing but cancelled dialogs.
    for (const QString& p : paths)
        s.answers.push_back(p);
}

void FileDialogs::stopScript()
{
    auto& s = script();
    s.active = false;
    s.answers.clear();
    s.captions.clear();
    s.proposals.clear();
}

QStringList FileDialogs::askedCaptions()
{
    return script().captions;
}

QStringList FileDialogs::askedProposals()
{
    return script().proposals;
}

} // namespace zz
