#include "ModuleWindows.h"

#include <ClinicWindows.h>
#include <HouseholdWindows.h>
#include <PersonImportWindow.h>
#include <PersonWindows.h>
#include <ReportWindows.h>
#include <TCallerID_F.h>
#include <TPerson_Image_F.h>
#include <TSMS_F.h>
#include <TSup_Ins_F.h>
#include <TTaxiTel_Service_F.h>

namespace zz {

void RegisterModuleWindows()
{
    RegisterPersonWindows();
    RegisterPersonPickers();
    // The import hands its list of households to be deactivated to the
    // deactivation window.
    RegisterPersonImportWindow([](QWidget* parent) { OpenPackageDeactivation(parent); });
    RegisterReportWindows();
    RegisterClaimWindows();
    RegisterClinicWindows();
    RegisterTaxiWindows();
    RegisterSmsWindow();
    RegisterCallerIdWindow();
}

} // namespace zz
