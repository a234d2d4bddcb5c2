#include "ReportRunner.h"

#include "ReportDocument.h"
#include "TfrmReportDesigner.h"

#include <DataSetExport.h>
#include <FileDialogs.h>
#include <Prompt.h>
#include <TemplateFiles.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QStyle>
#include <QToolBar>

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

void preview(const ReportDocument& doc)
{
    QPrinter printer(QPrinter::ScreenResolution);
    doc.setUpPrinter(&printer);
    QPrintPreviewDialog dialog(&printer, ReportOutput::parentWindow());
    dialog.setObjectName(QStringLiteral("TfrmReportPreview"));
    dialog.setLayoutDirection(Qt::RightToLeft);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter* p) { doc.paint(p); });
    if (auto* bar = dialog.findChild<QToolBar*>()) {
        QAction* pdf = bar->addAction(dialog.style()->standardIcon(QStyle::SP_DialogSaveButton),
                                      QStringLiteral("ذخیره PDF"));
        pdf->setObjectName(QStringLiteral("N_SavePdf"));
        QObject::connect(pdf, &QAction::triggered, &dialog, [&doc, &dialog] {
            const QString path =
                FileDialogs::saveFile(&dialog, QStringLiteral("ذخیره PDF"), QStringLiteral("PDF (*.pdf)"));
            if (path.isEmpty())
                return;
            QString error;
            if (!doc.savePdf(path, &error))
                Prompt::error(error);
        });
    }
    dialog.exec();
}

void print(const ReportDocument& doc)
{
    QPrinter printer(QPrinter::HighResolution);
    doc.setUpPrinter(&printer);
    QPrintDialog dialog(&printer, ReportOutput::parentWindow());
    dialog.setObjectName(QStringLiteral("TfrmReportPrint"));
    if (dialog.exec() == QDialog::Accepted)
        doc.paint(&printer);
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
    ReportDocument doc(tmpl, data);
    if (!doc.ok()) {
        Prompt::error(doc.error());
        return;
    }
    if (mode == kReportPreview)
        preview(doc);
    else
        print(doc);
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
