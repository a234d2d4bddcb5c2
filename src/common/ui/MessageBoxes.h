#pragma once

namespace zz {

// Makes Prompt show real message boxes: information and errors with one OK
// button, questions with Yes and No (No is the default).
void InstallMessageBoxes();

} // namespace zz
