#pragma once

#include <QList>
#include <QString>
#include <QStringList>

namespace zz {

// The numbered actions of the main window's action list.
struct Action
{
    int code;
    const char* name;       // the name in the debug code list
    const char* windowName; // the module window it opens; empty for a command
};

namespace ActionTable {

inline constexpr int kBackupDatabase = 1141;
inline constexpr int kRestoreDatabase = 1142;

const QList<Action>& all();

// The action of that code, or nullptr for a code that does nothing.
const Action* find(int code);

// The windows that the main window's buttons open, by button name.
struct ButtonWindow
{
    const char* button;
    const char* windowName;
};
const QList<ButtonWindow>& buttonWindows();

// The windows that actions and buttons name but no module offers yet. The list
// only shrinks: a module that registers one of them takes it out (a test holds
// every named window either registered or listed here, never both).
const QStringList& notYetBuiltWindows();

// The code list shown in debug mode: a line of 20 blanks, one line per action
// ("1111 : " + name padded to 23), a line of 40 blanks, joined by "\n\r".
QString codeListText();

} // namespace ActionTable

} // namespace zz
