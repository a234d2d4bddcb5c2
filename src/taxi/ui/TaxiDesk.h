#pragma once

#include <TaxiSettings.h>

namespace zz {

// What the pages of the dispatch window share: the settings row and the
// user's rights, read when the window opens (and the settings again when the
// Setting page stores them).
struct TaxiDesk
{
    TaxiSettings settings;
    TaxiRights rights;
};

} // namespace zz
