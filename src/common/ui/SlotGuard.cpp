/*
 * Reports what the guarded wrappers catch: a std::exception goes to the application's handler,
 * anything else gets a fixed text.
 */
#include "SlotGuard.h"

#include "Application.h"

#include <Prompt.h>

namespace zz {

void showHandlerError(const std::exception& error)
{
    Application::showUncaught(error);
}

void showUnknownHandlerError()
{
    Prompt::error(QStringLiteral("Unknown error"));
}

} // namespace zz
