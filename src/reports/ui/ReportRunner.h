#pragma once

#include <ReportData.h>
#include <ReportTemplate.h>

#include <QList>
#include <QString>

class QAbstractItemModel;
class QWidget;

namespace zz {

// What a report run does with a template.
enum ReportMode
{
    kReportPrint = 1,
    kReportPreview = 2,
    kReportDesign = 3,
};

inline const QString kNoFile = QStringLiteral(" No File : ");

// Reports with up to this many rows are laid out on the user interface thread
// (drawn exactly, in a second or two); larger ones on a worker thread.
inline constexpr int kDirectRows = 3000;

// Runs a template file on the data offered: mode 1 print, 2 preview, 3 design;
// other modes only load it. A missing file shows " No File : " + path and
// returns false. RunReportFile first shows the path in a message;
// RunReportFileQuietly does not. A shipped default is put in place first
// (TemplateFiles::ensureInstalled).
bool RunReportFile(const QString& path, int mode, const ReportData& data = {});
bool RunReportFileQuietly(const QString& path, int mode, const ReportData& data = {});

// Runs a loaded template (a file's or a bare one). Design edits the text and
// saves it to designPath.
void ShowReport(const ReportTemplate& tmpl, const ReportData& data, int mode, const QString& designPath = {});

// The report builder's spreadsheet export: AppFolder + "Export/Report/rpt" +
// time stamp + ".xlsx", then the folder is opened; "Can not create xlsx file"
// on failure. Returns the path written.
QString ExportReportToExcel(QAbstractItemModel* dataSet);

// Where reports go. In recording mode (tests, benchmarks) nothing is shown:
// printed and previewed reports are written as PDF files into a folder and
// design requests are only noted.
class ReportOutput
{
public:
    struct Record
    {
        int mode = 0;
        QString pdf;        // print and preview
        QString designPath; // design: the file the editor would save
        QString source;     // the template text used
    };
    static void startRecording(const QString& folder);
    static void stopRecording();
    static bool recording();
    static QList<Record> records();
    static void clear();
    // For other report painters: the file the next recorded report goes to, and its note.
    static QString nextPdfPath();
    static void add(const Record& record);

    // The window the preview and designer open over.
    static void setParentWindow(QWidget* parent);
    static QWidget* parentWindow();
};

} // namespace zz
