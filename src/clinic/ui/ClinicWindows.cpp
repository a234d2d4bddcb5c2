#include "ClinicWindows.h"

#include "TAct_F.h"
#include "TAttendance_F.h"
#include "TService_F.h"

namespace zz {

void RegisterClinicWindows()
{
    RegisterServiceWindow();
    RegisterActWindow();
    RegisterAttendanceWindow();
}

} // namespace zz
