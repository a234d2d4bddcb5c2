/*
 * Adds the person window to the module registry, with a factory that builds it under the parent it
 * gets.
 */
#include "PersonWindows.h"

#include "TPerson_F.h"

#include <ModuleRegistry.h>

namespace zz {

void RegisterPersonWindows()
{
    ModuleRegistry::add({QStringLiteral("TPerson_F"),
                         WindowKind::Child,
                         [](QWidget* parent) -> QWidget* { return new TPerson_F(parent); },
                         {},
                         false});
}

} // namespace zz
