#include "ClinicWindows.h"

#include "TService_F.h"

namespace zz {

void RegisterClinicWindows()
{
    RegisterServiceWindow();
}

} // namespace zz
