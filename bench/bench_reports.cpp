// Report engine and builder figures:
//   - a report of N rows (default 2,000) from the database to PDF;
//   - a builder result of M rows (default 20,000): time to its first rows in
//     the grid, then the preview's preparation (the longest stretch without
//     the user interface being served);
//   - with --phases, the same result's worker part step by step: filling the
//     template and laying the body out (until the first page is drawn), then
//     drawing every page into pictures.
//   The last line names each goal and says whether it was met.
//   bench_reports [--rows n] [--large m] [--phases]

#include "BenchDatabase.h"
#include <BenchProgram.h>

#include <Application.h>
#include <Database.h>
#include <Prompt.h>
#include <ReportDocument.h>
#include <ReportRunner.h>
#include <SessionState.h>
#include <TfrmAdvReport.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QListWidget>
#include <QSqlQueryModel>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

using namespace zz;

namespace {

// How long the user interface thread goes without serving events while a job runs.
class StallWatch
{
public:
    StallWatch()
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_clock.restart();
            if (gap > m_longest) {
                m_longest = gap;
                m_longestEnd = m_since.elapsed();
            }
        });
    }
    void start()
    {
        m_longest = 0;
        m_longestEnd = 0;
        m_clock.start();
        m_since.start();
        m_timer.start();
    }
    qint64 stop()
    {
        m_timer.stop();
        if (m_clock.elapsed() > m_longest) {
            m_longest = m_clock.elapsed();
            m_longestEnd = m_since.elapsed();
        }
        return m_longest;
    }
    // When the longest stretch ended, in ms after start().
    qint64 longestEnd() const { return m_longestEnd; }

private:
    QTimer m_timer;
    QElapsedTimer m_clock;
    QElapsedTimer m_since;
    qint64 m_longest = 0;
    qint64 m_longestEnd = 0;
};

} // namespace

int main(int argc, char** argv)
{
    bench::drawOffscreenUnlessTold();
    Application app(argc, argv);
    QTextStream out(stdout);
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({QStringLiteral("rows"), QStringLiteral("Rows of the PDF report."), QStringLiteral("n"),
                      QStringLiteral("2000")});
    parser.addOption({QStringLiteral("large"), QStringLiteral("Rows of the large builder result."),
                      QStringLiteral("n"), QStringLiteral("20000")});
    parser.addOption(
        {QStringLiteral("phases"), QStringLiteral("Also time the worker's layout and drawing.")});
    parser.process(app);
    if (!bench::serverNamed())
        return 2;
    Prompt::startScript();
    const int rows = parser.value(QStringLiteral("rows")).toInt();
    const int large = parser.value(QStringLiteral("large")).toInt();

    const QString database = QStringLiteral("zz_bench_reports_%1").arg(QCoreApplication::applicationPid());
    bench::createScratchDatabase(database, std::max(rows, large), 0);
    QTemporaryDir dir;
    session().AppFolder = dir.path() + QLatin1Char('/');
    session().UserCode = 1;
    session().OrgTitle = QStringLiteral("صندوق رفاه");

    // 1. N rows to PDF through the bare report.
    {
        QElapsedTimer timer;
        timer.start();
        QSqlQueryModel model;
        model.setQuery(Db::exec(QStringLiteral("SELECT code_person, name_person, national_id, mobil, sdate, "
                                               "Membership_Fee FROM person ORDER BY code_person LIMIT ?"),
                                {rows}));
        ReportData data;
        data.dataSets << ReadReportDataSet(QStringLiteral("DB_All"), &model);
        data.texts.insert(QStringLiteral("Mem_Title"), QStringLiteral("فهرست اعضا"));
        const qint64 readMs = timer.elapsed();
        ReportDocument doc(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))), data);
        const QString pdf = dir.filePath(QStringLiteral("report.pdf"));
        doc.savePdf(pdf);
        const qint64 totalMs = timer.elapsed();
        out << "report to PDF        " << data.dataSets.first().rows.size() << " rows: " << totalMs
            << " ms (query and data set " << readMs << " ms), " << QFileInfo(pdf).size() / 1024 << " KiB\n";
    }

    // 2. The builder: a large result, then its preview.
    qint64 worstStallMs = -1;
    qint64 previewUpMs = -1;
    {
        TfrmAdvReport window;
        window.show();
        QCoreApplication::processEvents();
        window.setGroup(QStringLiteral("1"), QStringLiteral("گزارشهای اعضا"));
        window.selectReport(1); // persons by workplace (the list is ordered by title)
        auto* fields = window.findChild<QListWidget*>(QStringLiteral("chlstFieldFName"));
        for (int i = 0; i < fields->count(); ++i)
            fields->item(i)->setCheckState(Qt::Checked);
        QElapsedTimer timer;
        timer.start();
        window.RunReport();
        QCoreApplication::processEvents();
        const qint64 firstRowsMs = timer.elapsed();
        // The preview runs the statement again first: how long the window
        // waits for it on its own.
        StallWatch runWatch;
        runWatch.start();
        timer.restart();
        window.RunReport();
        const qint64 rerunMs = timer.elapsed();
        const qint64 rerunStallMs = runWatch.stop();

        // The real preview: the pages are drawn on a worker thread behind a
        // progress window; the preview window is closed as soon as it is up.
        qint64 previewShownMs = -1;
        QTimer closer;
        closer.setInterval(10);
        QObject::connect(&closer, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (modal && modal->objectName() == QLatin1String("TfrmReportPreview")) {
                if (previewShownMs < 0)
                    previewShownMs = timer.elapsed();
                modal->close();
            }
        });
        StallWatch watch;
        watch.start();
        closer.start();
        timer.restart();
        window.PrintReport();
        const qint64 previewMs = timer.elapsed();
        const qint64 stallMs = watch.stop();
        out << "builder result       " << window.result()->rowCount()
            << " rows; first rows in the grid after " << firstRowsMs << " ms; run again in " << rerunMs
            << " ms, longest stretch without serving the user interface " << rerunStallMs << " ms\n"
            << "builder preview      window up after " << previewShownMs << " ms, closed after " << previewMs
            << " ms; longest stretch without serving the user interface " << stallMs << " ms (ended "
            << watch.longestEnd() << " ms after the start)\n";
        worstStallMs = std::max(stallMs, rerunStallMs);
        previewUpMs = previewShownMs;

        if (parser.isSet(QStringLiteral("phases"))) {
            ReportData data;
            data.dataSets << ReadReportDataSet(QStringLiteral("DB_All"), window.result());
            timer.restart();
            const ReportDocument doc(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))),
                                     data);
            const qint64 fillMs = timer.elapsed();
            qint64 laidOutMs = -1;
            const ReportPages pages = doc.record([&](int page) {
                if (page == 0)
                    laidOutMs = timer.elapsed();
            });
            const qint64 drawnMs = timer.elapsed();
            out << "builder worker       " << pages.pages.size() << " pages: template filled after " << fillMs
                << " ms, body laid out and first page drawn after " << laidOutMs
                << " ms, all pages drawn after " << drawnMs << " ms\n";
        }
    }
    bench::dropScratchDatabase(database);
    out << "goals                window served at least every 200 ms: "
        << bench::verdict(worstStallMs >= 0 && worstStallMs <= 200) << " (" << worstStallMs
        << " ms); preview of " << large
        << " rows up within 10 s: " << bench::verdict(previewUpMs >= 0 && previewUpMs <= 10000) << " ("
        << previewUpMs << " ms)\n";
    return 0;
}
