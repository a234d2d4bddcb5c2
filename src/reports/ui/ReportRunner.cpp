#include "ReportRunner.h"

#include "ReportDocument.h"
#include "TfrmReportDesigner.h"

#include <DataSetExport.h>
#include <FileDialogs.h>
#include <Prompt.h>
#include <TemplateFiles.h>

#include <QAction>
#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QStyle>
#include <QThread>
#include <QToolBar>
#include <atomic>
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

// Draws the report on a worker thread while a progress window keeps the
// user interface served; false with a message when the template is faulty.
bool renderInBackground(const ReportTemplate& tmpl, const ReportData& data, ReportPages* out)
{
    std::atomic<int> done{0};
    std::atomic<int> total{0};
    ReportPages pages;
    std::unique_ptr<QThread> worker(QThread::create([&] {
        const ReportDocument doc(tmpl, data);
        pages = doc.record([&](int page, int count) {
            done = page + 1;
            total = count;
        });
    }));
    QProgressDialog progress(QStringLiteral("منتظر بمانید"), QString(), 0, 0, ReportOutput::parentWindow());
    progress.setObjectName(QStringLiteral("ReportProgress"));
    progress.setWindowModality(Qt::ApplicationModal);
    progress.setMinimumDuration(400);
    worker->start();
    while (!worker->wait(QDeadlineTimer(30))) {
        if (total > 0) {
            progress.setMaximum(total);
            progress.setValue(done);
            progress.setLabelText(QStringLiteral("صفحه %1 از %2").arg(int(done)).arg(int(total)));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 30);
    }
    if (!pages.error.isEmpty()) {
        Prompt::error(pages.error);
        return false;
    }
    *out = std::move(pages);
    return true;
}

void preview(const ReportPages& pages)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setResolution(ReportPages::kDpi);
    printer.setPageLayout(ReportDocument::pageLayout(pages.landscape));
    QPrintPreviewDialog dialog(&printer, ReportOutput::parentWindow());
    dialog.setObjectName(QStringLiteral("TfrmReportPreview"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.resize(1100, 850);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&pages](QPrinter* p) { pages.play(p); });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                      QStringLiteral("ذخیره PDF"));
        pdf->setObjectName(QStringLiteral("N_SavePdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&pages, &dialog] {
            const QString path =
                FileDialogs::saveFile(&dialog, QStringLiteral("ذخیره PDF"), QStringLiteral("PDF (*.pdf)"));
            if (!path.isEmpty() && !pages.savePdf(path))
                Prompt::error(QStringLiteral("Can not write ") + path);
        });
    }
    dialog.exec();
}

void print(const ReportPages& pages)
{
    QPrinter printer(QPrinter::ScreenResolution);
    printer.setResolution(ReportPages::kDpi);
    printer.setPageLayout(ReportDocument::pageLayout(pages.landscape));
    QPrintDialog dialog(&printer, ReportOutput::parentWindow());
    dialog.setObjectName(QStringLiteral("TfrmReportPrint"));
    if (dialog.exec() == QDialog::Accepted)
        pages.play(&printer);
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
    ReportPages pages;
    if (!renderInBackground(tmpl, data, &pages))
        return;
    if (mode == kReportPreview)
        preview(pages);
    else
        print(pages);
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
