#pragma once

#include <functional>

class QWidget;

namespace zz {

// Registers the spreadsheet import window "TFrmImportExcell" (modal; needs
// ab_ImportExcel in person_access). openPackageDeactivation opens the
// deactivation window for the households listed by the import, as a child of
// the window passed to it.
void RegisterPersonImportWindow(std::function<void(QWidget*)> openPackageDeactivation);

} // namespace zz
