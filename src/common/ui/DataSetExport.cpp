#include "DataSetExport.h"

#include "WaitWindow.h"

#include <AppPaths.h>
#include <ClockTexts.h>
#include <Prompt.h>
#include <Shell.h>
#include <XlsxExport.h>

#include <QCoreApplication>
#include <QDir>

namespace zz {

namespace {

thread_local QString t_lastError;

bool exportWithWaitWindow(QAbstractItemModel* dataSet, const QString& path, XlsxLayout layout)
{
    WaitWindow wait;
    wait.showCentred();
    XlsxExportOptions options;
    options.layout = layout;
    // Keep the user interface alive after each row. The data set may change
    // or go away meanwhile; the writer notices and the export fails.
    options.progress = [](qint64) { QCoreApplication::processEvents(); };
    QString why;
    const bool ok = writeDataSetXlsx(dataSet, path, options, &why);
    t_lastError = ok ? QString() : why;
    return ok;
}

} // namespace

bool ExportDataSetToFile(QAbstractItemModel* dataSet, const QString& path)
{
    return exportWithWaitWindow(dataSet, path, XlsxLayout::Plain);
}

bool ExportDataSetByAutomation(QAbstractItemModel* dataSet, const QString& path)
{
    return exportWithWaitWindow(dataSet, path, XlsxLayout::ListOfData);
}

QString ExportToModuleFolder(const QString& moduleFolder, const QString& prefix, QAbstractItemModel* dataSet)
{
    const QString folder = AppPaths::inAppFolder(QStringLiteral("Export/") + moduleFolder + QLatin1Char('/'));
    if (!QDir(folder).exists())
        AppPaths::ensureFolder(folder); // a failure shows up as a failed export
    const QString path = folder + prefix + currentTimeStamp() + QStringLiteral(".xlsx");
    if (!ExportDataSetToFile(dataSet, path)) {
        Prompt::error(QStringLiteral("Can not create xlsx file"));
        return {};
    }
    Shell::openFolder(folder);
    return path;
}

QString lastExportError()
{
    return t_lastError;
}

} // namespace zz
