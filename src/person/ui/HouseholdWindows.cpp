/*
 * Each opener builds one modal window on the stack, hands it the data module and the values to
 * show, and blocks in exec() until the window closes. The arguments therefore need to live only
 * for the length of the call.
 */
#include "HouseholdWindows.h"

#include "TfrmChngCompany.h"
#include "TfrmChngLocation.h"
#include "TfrmchngNationalID.h"
#include "TfrmpersonActivate.h"

namespace zz {

void OpenChangeLocation(TPerson_FDM& dm, QWidget* parent, const QString& workplaceName,
                        const QString& headNationalId)
{
    TfrmChngLocation window(&dm, parent);
    window.setShownValues(workplaceName, headNationalId);
    window.exec();
}

void OpenChangeCompany(TPerson_FDM& dm, QWidget* parent, const QString& companyName,
                       const QString& headNationalId)
{
    TfrmChngCompany window(&dm, parent);
    window.setShownValues(companyName, headNationalId);
    window.exec();
}

void OpenChangeNationalId(TPerson_FDM& dm, QWidget* parent, const QString& headNationalId,
                          const QString& headName)
{
    TfrmchngNationalID window(&dm, parent);
    window.setShownValues(headNationalId, headName);
    window.exec();
}

void OpenDeactivateHousehold(TPerson_FDM& dm, QWidget* parent, const QString& headNationalId)
{
    // The mode belongs to the class, not to one window, so it can outlast a call. Both openers of
    // this window set their own mode before constructing it.
    TfrmpersonActivate::setMode(TfrmpersonActivate::kSingle);
    TfrmpersonActivate window(&dm, parent);
    window.setHeadNationalId(headNationalId);
    window.exec();
}

void OpenPackageDeactivation(QWidget* parent)
{
    TfrmpersonActivate::setMode(TfrmpersonActivate::kPackage);
    TfrmpersonActivate window(nullptr, parent);
    window.exec();
}

} // namespace zz
