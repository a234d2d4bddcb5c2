#pragma once

#include <QString>

namespace zz {

// True when the text converts to an integer ("12", " -3 "); an empty or
// non-numeric text gives false.
bool IsIntegerText(const QString& text);

} // namespace zz
