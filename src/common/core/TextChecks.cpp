/*
 * Tests text for being an integer through Qt's 64-bit conversion, blanks trimmed.
 */
#include "TextChecks.h"

namespace zz {

bool IsIntegerText(const QString& text)
{
    bool ok = false;
    text.trimmed().toLongLong(&ok);
    return ok;
}

} // namespace zz
