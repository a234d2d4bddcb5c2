#pragma once

#include <SlotGuard.h>

#include <utility>

namespace zz {

// Runs the body of a handler of the claims windows at once through the shared
// slot guard: an exception is shown through Prompt and goes no further.
template <typename Body> void runGuarded(Body&& body)
{
    guarded(std::forward<Body>(body))();
}

} // namespace zz
