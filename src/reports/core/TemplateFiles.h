#pragma once

#include <QString>

namespace zz {

// Report template files. Templates live under the data folder's FR folder
// ("FR/<module>/<name>.html"); the program ships defaults under "templates/<module>/"
// of its share folder.
namespace TemplateFiles {

inline constexpr const char* kExtension = ".html";

// AppFolder + "FR/" + module + "/" + name + ".html".
QString path(const QString& module, const QString& name);

// The shipped default of a template path under the data folder's FR folder
// (empty when the path is elsewhere or nothing is shipped for it).
QString shippedFor(const QString& templatePath);

// Puts the shipped default in place before a template is used:
// - a missing file is copied from the shipped default;
// - a file the program installed and nobody changed since is replaced when the
//   shipped default has changed (a newer program version);
// - a file that differs from what the program installed (edited by a user, or
//   there before the program recorded it) is never replaced.
// What was installed is remembered by content hash in FR/.installed.
// Returns true when the file exists afterwards.
bool ensureInstalled(const QString& templatePath);

} // namespace TemplateFiles

} // namespace zz
