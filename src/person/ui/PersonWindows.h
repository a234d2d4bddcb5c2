#pragma once

namespace zz {

// Registers the person module's windows with the module registry
// (TPerson_F, a child window of the main window).
void RegisterPersonWindows();

} // namespace zz
