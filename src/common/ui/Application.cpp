/*
 * Delivers each Qt event inside a try block, turning a std::exception from a handler into an error
 * box.
 */
#include "Application.h"

#include <DbError.h>
#include <Prompt.h>

namespace zz {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& error) {
        showUncaught(error);
    }
    // Reached only after an exception: reports the event as unhandled.
    return false;
}

void Application::showUncaught(const std::exception& error)
{
    // Works because the exception was caught by reference, keeping its dynamic type.
    if (const auto* dbError = dynamic_cast<const DbError*>(&error))
        Prompt::error(dbError->text());
    else
        Prompt::error(QString::fromLocal8Bit(error.what()));
}

} // namespace zz
