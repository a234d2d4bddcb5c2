#pragma once

#include <QList>
#include <QString>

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

// The code list shown in debug mode: a line of 20 blanks, one line per action
// ("1111 : " + name padded to 23), a line of 40 blanks, joined by "\n\r".
QString codeListText();

} // namespace ActionTable

} // namespace zz
