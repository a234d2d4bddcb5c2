#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace zz {

// File choosers. Tests queue the paths that the next dialogs "choose" (an
// empty path stands for Cancel) and nothing is shown.
class FileDialogs
{
public:
    // filter in Qt's form, for example "SQL Script files (*.sql)".
    static QString openFile(QWidget* parent, const QString& caption, const QString& filter,
                            const QString& folder = {});
    static QString saveFile(QWidget* parent, const QString& caption, const QString& filter,
                            const QString& folder = {});
    static QString chooseFolder(QWidget* parent, const QString& caption, const QString& folder = {});

    // --- test hooks ---
    static void queueAnswers(const QStringList& paths);
    static void stopScript();
    static QStringList askedCaptions();
    // The folder or file each dialog was opened on, in the same order.
    static QStringList askedProposals();

private:
    static bool takeScripted(const QString& caption, QString* path, const QString& proposed);
};

} // namespace zz
