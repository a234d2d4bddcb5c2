#pragma once

namespace zz {

// Offers every module's windows to the main window (the module registry), and
// joins the windows that open one another across modules.
void RegisterModuleWindows();

} // namespace zz
