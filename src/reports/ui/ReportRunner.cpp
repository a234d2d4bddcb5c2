#include "ReportRunner.h"

#include "ReportDocument.h"
#include "ReportPageBuilder.h"
#include "ReportPagesPreview.h"
#include "TfrmReportDesigner.h"

#include <DataSetExport.h>
#include <FileDialogs.h>
#include <Prompt.h>
#include <SlotGuard.h>
#include <TemplateFiles.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QEventLoop>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QStyle>
#include <QToolBar>
#include <functional>
#include <memory>

namespace zz {

namespace {

struct OutputState
{
    bool recording = false;
    QString folder;
    QList<ReportOutput::Record> records;
    QPointer<QWidget> parent;
};

OutputState& state()
{
    static OutputState s;
    return s;
}

void record(int mode, const ReportTemplate& tmpl, const ReportData& data, const QString& designPath)
{
    ReportOutput::Record r;
    r.mode = mode;
    r.designPath = designPath;
    r.source = tmpl.source();
    if (mode != kReportDesign) {
        r.pdf = ReportOutput::nextPdfPath();
        ReportDocument doc(tmpl, data);
        QString error;
        if (!doc.savePdf(r.pdf, &error))
            Prompt::error(error);
    }
    state().records << r;
}

// Serves the window while the worker draws pages, behind a progress window
// ("صفحه n", with the share of the rows laid out), until the builder has
// pagesWanted pages or has finished. False, with a message when the template
// is faulty, when it finished without them or the user cancelled.
bool waitForPages(ReportPageBuilder& builder, int pagesWanted)
{
    auto ready = [&] {
        return builder.isFinished() || (pagesWanted > 0 && builder.pages().pages.size() >= pagesWanted);
    };
    if (!ready()) {
        QProgressDialog progress(QStringLiteral("منتظر بمانید"), QStringLiteral("انصراف"), 0, 0,
                                 ReportOutput::parentWindow());
        progress.setObjectName(QStringLiteral("ReportProgress"));
        progress.setWindowModality(Qt::ApplicationModal);
        progress.setMinimumDuration(400);
        QEventLoop loop;
        auto check = [&] {
            if (builder.rowsTotal() > 0) {
                progress.setMaximum(builder.rowsTotal());
                progress.setValue(builder.rowsDone());
            }
            progress.setLabelText(QStringLiteral("صفحه %1").arg(builder.pages().pages.size()));
            if (ready())
                loop.quit();
        };
        QObject::connect(&builder, &ReportPageBuilder::pagesAdded, &loop, guarded(check));
        QObject::connect(&builder, &ReportPageBuilder::finished, &loop, guarded(check));
        QObject::connect(&progress, &QProgressDialog::canceled, &loop, &QEventLoop::quit);
        loop.exec();
        if (!ready()) {
            builder.cancel();
            return false;
        }
    }
    if (builder.isFinished() && !builder.pages().error.isEmpty()) {
        Prompt::error(builder.pages().error);
        return false;
    }
    return true;
}

// What the preview and the printer draw: a report laid out on this thread,
// or its pages drawn beforehand on a worker thread.
struct Output
{
    bool landscape = false;
    int resolution = 0; // the device's, 0: its own
    std::function<void(QPagedPaintDevice*)> paint;
    std::function<bool(const QString&)> savePdf;
};

void setUp(QPrinter& printer, const Output& out)
{
    if (out.resolution > 0)
        printer.setResolution(out.resolution);
    printer.setPageLayout(ReportDocument::pageLayout(out.landscape));
}

void preview(const Output& out)
{
    QPrinter printer(QPrinter::ScreenResolution);
    setUp(printer, out);
    QPrintPreviewDialog dialog(&printer, ReportOutput::parentWindow());
    dialog.setObjectName(QStringLiteral("TfrmReportPreview"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.resize(1100, 850);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     guarded([&out](QPrinter* p) { out.paint(p); }));
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                      QStringLiteral("ذخیره PDF"));
        pdf->setObjectName(QStringLiteral("N_SavePdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, guarded([&out, &dialog] {
                             const QString path = FileDialogs::saveFile(&dialog, QStringLiteral("ذخیره PDF"),
                                                                        QStringLiteral("PDF (*.pdf)"));
                             if (!path.isEmpty() && !out.savePdf(path))
                                 Prompt::error(QStringLiteral("Can not write ") + path);
                         }));
    }
    dialog.exec();
}

void print(const Output& out)
{
    QPrinter printer(out.resolution > 0 ? QPrinter::ScreenResolution : QPrinter::HighResolution);
    setUp(printer, out);
    QPrintDialog dialog(&printer, ReportOutput::parentWindow());
    dialog.setObjectName(QStringLiteral("TfrmReportPrint"));
    if (dialog.exec() == QDialog::Accepted)
        out.paint(&printer);
}

int rowsOf(const ReportData& data)
{
    int rows = 0;
    for (const ReportDataSet& set : data.dataSets)
        rows += set.rows.size();
    return rows;
}

bool runFile(const QString& path, int mode, const ReportData& data, bool quiet)
{
    TemplateFiles::ensureInstalled(path);
    if (!QFileInfo::exists(path)) {
        Prompt::info(kNoFile + path);
        return false;
    }
    if (!quiet)
        Prompt::info(path);
    ReportTemplate tmpl;
    QString error;
    if (!ReportTemplate::load(path, &tmpl, &error)) {
        Prompt::error(error);
        return false;
    }
    ShowReport(tmpl, data, mode, path);
    return true;
}

} // namespace

bool RunReportFile(const QString& path, int mode, const ReportData& data)
{
    return runFile(path, mode, data, false);
}

bool RunReportFileQuietly(const QString& path, int mode, const ReportData& data)
{
    return runFile(path, mode, data, true);
}

void ShowReport(const ReportTemplate& tmpl, const ReportData& data, int mode, const QString& designPath)
{
    if (mode != kReportPrint && mode != kReportPreview && mode != kReportDesign)
        return;
    if (state().recording) {
        record(mode, tmpl, data, designPath);
        return;
    }
    if (mode == kReportDesign) {
        TfrmReportDesigner designer(tmpl.source(), designPath, data, ReportOutput::parentWindow());
        designer.exec();
        return;
    }
    // Up to a few thousand rows the report is laid out here, in a second or
    // two, and drawn exactly; larger ones are drawn on a worker thread behind
    // a progress window so that the program stays responsive.
    Output out;
    std::unique_ptr<ReportDocument> doc;
    std::unique_ptr<ReportPageBuilder> builder;
    // (a preview closed before its last page: the worker ends while the window is served)
    const auto stopBuilder = qScopeGuard([&builder] {
        if (builder)
            builder->stop();
    });
    if (rowsOf(data) <= kDirectRows) {
        doc = std::make_unique<ReportDocument>(tmpl, data);
        if (!doc->ok()) {
            Prompt::error(doc->error());
            return;
        }
        out.landscape = doc->landscape();
        out.paint = [&doc](QPagedPaintDevice* d) { doc->paint(d); };
        out.savePdf = [&doc](const QString& path) { return doc->savePdf(path); };
    } else {
        // The preview opens on the first page while the worker draws the
        // rest; printing waits for the last.
        builder = std::make_unique<ReportPageBuilder>(tmpl, data);
        if (!waitForPages(*builder, mode == kReportPreview ? 1 : 0))
            return;
        const ReportPages& pages = builder->pages();
        out.landscape = pages.landscape;
        out.resolution = ReportPages::kDpi;
        out.paint = [&pages](QPagedPaintDevice* d) { pages.play(d); };
        out.savePdf = [&pages](const QString& path) { return pages.savePdf(path); };
        if (mode == kReportPreview) {
            // Qt's print preview would replay every page on this thread
            // before it shows (seconds for hundreds of pages): this one
            // draws only the pages in view.
            ReportPagesPreview dialog(
                builder.get(), [&out] { print(out); }, ReportOutput::parentWindow());
            dialog.resize(1100, 850);
            dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
            dialog.exec();
            return;
        }
    }
    if (mode == kReportPreview)
        preview(out);
    else
        print(out);
}

QString ExportReportToExcel(QAbstractItemModel* dataSet)
{
    return ExportToModuleFolder(QStringLiteral("Report"), QStringLiteral("rpt"), dataSet);
}

void ReportOutput::startRecording(const QString& folder)
{
    state().recording = true;
    state().folder = folder;
    state().records.clear();
}

void ReportOutput::stopRecording()
{
    state().recording = false;
    state().records.clear();
}

bool ReportOutput::recording()
{
    return state().recording;
}

QList<ReportOutput::Record> ReportOutput::records()
{
    return state().records;
}

void ReportOutput::clear()
{
    state().records.clear();
}

QString ReportOutput::nextPdfPath()
{
    QDir().mkpath(state().folder);
    return QDir(state().folder).filePath(QStringLiteral("report_%1.pdf").arg(state().records.size() + 1));
}

void ReportOutput::add(const Record& record)
{
    state().records << record;
}

void ReportOutput::setParentWindow(QWidget* parent)
{
    state().parent = parent;
}

QWidget* ReportOutput::parentWindow()
{
    return state().parent ? state().parent.data() : QApplication::activeWindow();
}

} // namespace zz
