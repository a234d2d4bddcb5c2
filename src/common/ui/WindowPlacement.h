#pragma once

#include <ModuleTables.h>

#include <QString>

class QWidget;

namespace zz {

// A module window's size and place per user, kept in the module's placement
// table (`<module>_setting`, one row per user keyed by code_person) for the
// logged-in user (SessionState::UserCode).
//
// A stored height or width is applied only when it is greater than 200 and a
// stored top or left only when it is 0 or more; on closing the same rules
// decide which of the window's values are written, and a value that does not
// count leaves the stored one as it was. Pass the widget that is placed: the
// top-level window, or the QMdiSubWindow that holds a child window (its
// position is then within the main window's work area).
namespace WindowPlacement {

// On creating the window: applies the user's row. When the user has none, adds
// one with code_person only (missing == Append; the window keeps its design
// size) or adds nothing (Skip). Returns true when the user had a row.
bool restore(QWidget* window, const QString& module,
             ModuleTables::MissingRow missing = ModuleTables::MissingRow::Append);

// On closing the window: stores its height, width, top and left. Returns false
// when the user had no row and missing is Skip (nothing stored).
bool store(const QWidget* window, const QString& module,
           ModuleTables::MissingRow missing = ModuleTables::MissingRow::Append);

} // namespace WindowPlacement

} // namespace zz
