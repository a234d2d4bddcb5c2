#pragma once

namespace zz {

// Offers the clinic windows to the module registry: the service catalogue
// (modal), the act, voucher and attendance windows (child windows).
void RegisterClinicWindows();

} // namespace zz
