#pragma once

#include <functional>

class QWidget;

namespace zz {

// The main window's backup (action 1141) and restore (action 1142).
void BackupDatabase(QWidget* parent);

// Administrators only. endProgram is called after a restore that succeeded:
// the program's connection led to the database that was replaced.
void RestoreDatabase(QWidget* parent, const std::function<void()>& endProgram);

} // namespace zz
