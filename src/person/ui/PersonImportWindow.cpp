/*
 * Makes the spreadsheet import window available through the module registry, with one function
 * that creates it and another that decides whether the user may open it.
 */
#include "PersonImportWindow.h"

#include "TFrmImportExcell.h"

#include <ModuleRegistry.h>
#include <Prompt.h>
#include <Rights.h>
#include <SessionState.h>

namespace zz {

void RegisterPersonImportWindow(std::function<void(QWidget*)> openPackageDeactivation)
{
    ModuleRegistry::add({QStringLiteral("TFrmImportExcell"), WindowKind::Modal,
                         [openPackageDeactivation](QWidget* parent) -> QWidget* {
                             // The callback is captured by value, since this may run after the
                             // registering function has returned.
                             return new TFrmImportExcell(openPackageDeactivation, parent);
                         },
                         [] {
                             if (HasRight(QStringLiteral("ab_ImportExcel"), QStringLiteral("person_access"),
                                          session().UserCode))
                                 return true;
                             Prompt::info(QStringLiteral(" No Permission  "));
                             return false;
                         },
                         false});
}

} // namespace zz
