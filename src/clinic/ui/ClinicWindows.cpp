/*
 * Runs each clinic window's own registration function, so one call offers all four windows.
 */
#include "ClinicWindows.h"

#include "TAcc_F.h"
#include "TAct_F.h"
#include "TAttendance_F.h"
#include "TService_F.h"

namespace zz {

void RegisterClinicWindows()
{
    RegisterServiceWindow();
    RegisterActWindow();
    RegisterAttendanceWindow();
    RegisterVoucherWindow();
}

} // namespace zz
