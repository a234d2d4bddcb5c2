/*
 * Asks, lets the user pick a file, runs a backup or restore under a progress display and reports
 * the outcome. Both commands take the database name from the session and stop silently when a
 * question is declined, a file dialog is dismissed or the run is cancelled; a failed run shows the
 * error text it returned. Restoring adds an administrator check, a check of the chosen file before
 * the question, and a call that lets the main window end the program after success.
 */
#include "BackupCommands.h"

#include <ToolProgress.h>

#include <Clock.h>
#include <Database.h>
#include <DatabaseBackup.h>
#include <DatabaseRestore.h>
#include <FileDialogs.h>
#include <Prompt.h>
#include <SessionState.h>

#include <QApplication>
#include <QFileInfo>

namespace zz {

namespace {

const QString kFilter = QStringLiteral("Backup files (*.BAK *.bak);;All files (*)");

// Ties the wait cursor to a block, so an early exit or an exception still restores the previous
// one. Qt keeps override cursors on a stack, which is why each set needs exactly one restore.
class WaitCursor
{
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QApplication::restoreOverrideCursor(); }
};

} // namespace

void BackupDatabase(QWidget* parent)
{
    if (!Prompt::ask(QStringLiteral("  Backup DataBase  ? ")))
        return;
    const SessionState& s = session();
    const QString folder = DatabaseBackup::folder();
    const QString proposed = DatabaseBackup::proposedName(s.DatabaseName, Clock::now());
    // Without a backup folder the dialog starts from the bare file name. The two parts are joined
    // as they are, with no separator added here.
    const QString chosen = FileDialogs::saveFile(parent, QStringLiteral("Backup DataBase"), kFilter,
                                                 folder.isEmpty() ? proposed : folder + proposed);
    if (chosen.isEmpty())
        return;
    const QString path = DatabaseBackup::filePath(chosen);
    DatabaseBackup::Result result;
    {
        // The inner block ends before the result is looked at, so the cursor and the progress
        // display are gone when a message appears.
        WaitCursor wait;
        ToolProgress progress(
            parent, QStringLiteral("پشتیبان‌گیری از پایگاه داده ") + s.DatabaseName);
        result = DatabaseBackup::run(Db::adoc(), path,
                                     [&](int done, int total) { return progress.step(done, total); });
    }
    if (result.cancelled)
        return;
    if (!result.ok) {
        Prompt::error(QStringLiteral("پشتیبان‌گیری انجام نشد:\n") + result.error);
        return;
    }
    Prompt::info(QStringLiteral(" Backup was successful .  Please Check Backup File   ") + path);
}

void RestoreDatabase(QWidget* parent, const std::function<void()>& endProgram)
{
    const SessionState& s = session();
    if (!s.IsAdmin) {
        Prompt::info(QStringLiteral(" No Permission  "));
        return;
    }
    const QString file =
        FileDialogs::openFile(parent, QStringLiteral("Restore DataBase"), kFilter, DatabaseBackup::folder());
    if (file.isEmpty())
        return;
    QString error;
    {
        WaitCursor wait;
        error = DatabaseRestore::checkFile(Db::adoc(), file);
    }
    if (!error.isEmpty()) {
        Prompt::error(QStringLiteral("این فایل بازگردانی نمی‌شود:\n") + error);
        return;
    }
    const QString question =
        QStringLiteral("پایگاه داده «%1» با فایل «%2» جایگزین شود؟\n") +
        QStringLiteral(
            "ارتباط کاربران دیگر با این پایگاه داده قطع می‌شود. ") +
        QStringLiteral("اطلاعات فعلی با نامی تاریخ‌دار روی همان سرور "
                       "می‌ماند ") +
        QStringLiteral("تا مدیر آن را پاک کند.");
    // Both values go in with one arg call, so a %2 inside the database name stays text and isn't
    // replaced by the file name.
    if (!Prompt::ask(question.arg(s.DatabaseName, QFileInfo(file).fileName())))
        return;
    DatabaseRestore::Result result;
    {
        WaitCursor wait;
        ToolProgress progress(parent, QStringLiteral("بازگردانی پایگاه داده ") + s.DatabaseName);
        result = DatabaseRestore::run(s.ServerName, file,
                                      [&](int done, int total) { return progress.step(done, total); });
    }
    if (result.cancelled)
        return;
    if (!result.ok) {
        const QString failed =
            QStringLiteral("بازگردانی انجام نشد؛ ") +
            QStringLiteral("پایگاه داده قبلی دست‌نخورده کار می‌کند:\n");
        Prompt::error(failed + result.error);
        return;
    }
    Prompt::info(QStringLiteral(" RESTORE DATABASE Done  "));
    Prompt::info(QStringLiteral(" Pleas Run Program Again "));
    if (endProgram)
        endProgram();
}

} // namespace zz
