#pragma once

#include <QString>

class QAbstractItemModel;

namespace zz {

// Spreadsheet exports of a data set (a model: header texts are the field
// names, rows the records), with the wait window shown meanwhile. Disabling
// the grid that shows the data set while it is exported is the caller's job.

// Writes the data set to an .xlsx file: field names in the first row, one row
// per record below. True on success; a failure shows no message of its own
// (lastExportError() tells why).
bool ExportDataSetToFile(QAbstractItemModel* dataSet, const QString& path);

// The same data in the "List of Data" layout: that sheet name, every cell a
// purple 10-point text cell, columns fitted to their texts. The file is
// written directly; no spreadsheet program is needed or started, so there is
// no "program not installed" case. True on success; a failure shows no
// message of its own (lastExportError() tells why), the caller decides.
bool ExportDataSetByAutomation(QAbstractItemModel* dataSet, const QString& path);

// The module-folder export: creates AppFolder + "Export/" + moduleFolder,
// writes the data set there as prefix + time stamp + ".xlsx" with
// ExportDataSetToFile and opens the folder in the file browser. On failure
// shows "Can not create xlsx file". Returns the path written, empty on failure.
QString ExportToModuleFolder(const QString& moduleFolder, const QString& prefix, QAbstractItemModel* dataSet);

// Why the last export of this thread failed (empty after a success).
QString lastExportError();

} // namespace zz
