#include "ReportTestSupport.h"
#include "TestRegistry.h"
#include "WidgetDriver.h"

#include <FileDialogs.h>
#include <Prompt.h>
#include <ReportPageBuilder.h>
#include <ReportPagesPreview.h>
#include <ReportRunner.h>
#include <ReportTemplate.h>
#include <SessionState.h>
#include <TfrmReportDesigner.h>

#include <QAction>
#include <QDialog>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QTimer>

using namespace zz;
using namespace zz::test;

namespace {

ReportData rows(int count)
{
    ReportData data;
    ReportDataSet set;
    set.name = QStringLiteral("DB_All");
    set.fields = {QStringLiteral("name")};
    set.captions = set.fields;
    set.numeric = {false};
    for (int i = 1; i <= count; ++i)
        set.rows << QStringList{QStringLiteral("نفر %1 از اعضای صندوق").arg(i)};
    data.dataSets << set;
    return data;
}

} // namespace

class TestReportDesigner : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        resetSession();
        Prompt::clearShown();
    }

    // Typing in the source updates the preview shortly after; a broken
    // template shows why in the status line and keeps the last preview.
    void livePreview()
    {
        const QString path = m_dir.filePath(QStringLiteral("FR/Mod/a.html"));
        TfrmReportDesigner w(
            QStringLiteral("<p align=\"center\"><b>فهرست اعضا</b></p>\n{{#DB_All}}<p>{{name}}</p>"
                           "{{/DB_All}}\n"),
            path, rows(500));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(w.previewHtml().contains(QStringLiteral("نفر 200 ")));
        // only the first rows are previewed
        QVERIFY(!w.previewHtml().contains(QStringLiteral("نفر 201 ")));

        auto* source = child<QPlainTextEdit>(&w, "MemoSource");
        source->moveCursor(QTextCursor::End);
        typeText(source, QStringLiteral("<p>جمع {{DB_All_count}}</p>"));
        QTRY_VERIFY(w.previewHtml().contains(QStringLiteral("جمع 200")));
        screenShot(QStringLiteral("report-template-editor.png"));
        QVERIFY(child<QTextBrowser>(&w, "PreviewPage")->toPlainText().contains(QStringLiteral("جمع 200")));

        typeText(source, QStringLiteral("{{#DB_All}}"));
        QTRY_VERIFY(child<QLabel>(&w, "lblStatus")->text() != path);
        QVERIFY(w.previewHtml().contains(QStringLiteral("جمع 200")));
    }

    void saveWritesTheFile()
    {
        const QString path = m_dir.filePath(QStringLiteral("FR/New/b.html"));
        TfrmReportDesigner w(QStringLiteral("<p>{{Mem_Title}}</p>"), path, rows(1));
        w.setSource(QStringLiteral("<p>ویرایش شده</p>"));
        child<QPushButton>(&w, "BB_Save")->click();
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(QString::fromUtf8(f.readAll()), QStringLiteral("<p>ویرایش شده</p>"));
        QVERIFY(Prompt::shown().isEmpty());
    }

    // The real preview window, with its command to save the report as PDF:
    // a report laid out on the window's thread and a large one drawn on a
    // worker thread.
    void previewWindowSavesPdf_data()
    {
        QTest::addColumn<int>("rowCount");
        QTest::newRow("laid out here") << 60;
        QTest::newRow("drawn on a worker thread") << kDirectRows + 1;
    }
    void previewWindowSavesPdf()
    {
        QFETCH(int, rowCount);
        ReportOutput::stopRecording();
        const QString pdf = m_dir.filePath(QStringLiteral("saved%1.pdf").arg(rowCount));
        FileDialogs::queueAnswers({pdf});
        bool saved = false;
        const auto seen = onModal(this, QStringLiteral("TfrmReportPreview"), [&saved, rowCount](QWidget* w) {
            QAction* save = w->findChild<QAction*>(QStringLiteral("N_SavePdf"));
            QVERIFY(save);
            if (rowCount < kDirectRows)
                screenShot(QStringLiteral("report-preview.png"));
            // (a report drawn on a worker thread is saved once its last page is there)
            QTRY_VERIFY_WITH_TIMEOUT(save->isEnabled(), 120000);
            save->trigger();
            saved = true;
            static_cast<QDialog*>(w)->reject();
        });
        ReportData data = rows(rowCount);
        data.texts.insert(QStringLiteral("Mem_Title"), QStringLiteral("فهرست اعضای صندوق"));
        session().OrgTitle = QStringLiteral("صندوق رفاه کارکنان");
        ShowReport(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))), data,
                   kReportPreview);
        FileDialogs::stopScript();
        QVERIFY(*seen);
        QVERIFY(saved);
        QVERIFY2(squeezed(pdfText(pdf)).contains(QStringLiteral("نفر3ازاعضای")), qPrintable(pdfText(pdf)));
    }

    // A report drawn on a worker thread opens its preview without replaying
    // every page: only the pages in view are drawn, and the last page is
    // drawn when it is scrolled to, without those between.
    void largePreviewDrawsOnlyThePagesInView()
    {
        ReportOutput::stopRecording();
        int drawnAtOpen = -1;
        int drawnAtEnd = -1;
        QString positionAtOpen;
        QString positionAtEnd;
        const auto seen = onModal(this, QStringLiteral("TfrmReportPreview"), [&](QWidget* w) {
            auto* view = w->findChild<ReportPagesView*>(QStringLiteral("ReportPagesView"));
            auto* scroll = w->findChild<QScrollArea*>(QStringLiteral("ReportPagesScroll"));
            auto* position = w->findChild<QLabel*>(QStringLiteral("lblPage"));
            QVERIFY(view && scroll && position);
            QTRY_VERIFY_WITH_TIMEOUT(!position->text().contains(QStringLiteral("حداقل")), 120000);
            const int drawnBefore = view->pagesDrawn();
            w->grab();
            drawnAtOpen = view->pagesDrawn() - drawnBefore;
            positionAtOpen = position->text();
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            w->grab();
            drawnAtEnd = view->pagesDrawn() - drawnBefore;
            positionAtEnd = position->text();
            static_cast<QDialog*>(w)->reject();
        });
        ShowReport(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))),
                   rows(kDirectRows + 1), kReportPreview);
        QVERIFY(*seen);
        const QRegularExpressionMatch end =
            QRegularExpression(QStringLiteral("^صفحه (\\d+) از (\\d+)$")).match(positionAtEnd);
        QVERIFY2(end.hasMatch(), qPrintable(positionAtEnd));
        const int pages = end.captured(2).toInt();
        QVERIFY2(pages > 20, qPrintable(positionAtEnd));
        QCOMPARE(end.captured(1).toInt(), pages);
        QCOMPARE(positionAtOpen, QStringLiteral("صفحه 1 از %1").arg(pages));
        QVERIFY2(drawnAtOpen >= 1 && drawnAtOpen <= 3, qPrintable(QString::number(drawnAtOpen)));
        QVERIFY2(drawnAtEnd > drawnAtOpen && drawnAtEnd <= drawnAtOpen + 3,
                 qPrintable(QString::number(drawnAtEnd)));
    }

    // A long report's preview opens on its first pages while the rest are
    // still laid out on the worker thread: the window is served meanwhile (a
    // timer keeps firing), the position reads "از حداقل", print and PDF wait,
    // and once the last page is there every page is in the view.
    void previewOpensWhilePagesAreLaidOut()
    {
        ReportOutput::stopRecording();
        int ticks = 0;
        QTimer ticker;
        ticker.setInterval(20);
        connect(&ticker, &QTimer::timeout, this, [&ticks] { ++ticks; });
        QString positionAtOpen;
        bool printAtOpen = true;
        bool progressAtOpen = false;
        int ticksWhileBuilding = 0;
        QString positionAtEnd;
        int pagesAtEnd = 0;
        const auto seen = onModal(this, QStringLiteral("TfrmReportPreview"), [&](QWidget* w) {
            auto* position = w->findChild<QLabel*>(QStringLiteral("lblPage"));
            auto* view = w->findChild<ReportPagesView*>(QStringLiteral("ReportPagesView"));
            QAction* print = w->findChild<QAction*>(QStringLiteral("N_Print"));
            QVERIFY(position && view && print);
            positionAtOpen = position->text();
            printAtOpen = print->isEnabled();
            progressAtOpen = w->findChild<QProgressBar*>(QStringLiteral("prgPages"))->isVisible();
            const int before = ticks;
            QTRY_VERIFY_WITH_TIMEOUT(print->isEnabled(), 120000);
            ticksWhileBuilding = ticks - before;
            positionAtEnd = position->text();
            pagesAtEnd = view->height();
            static_cast<QDialog*>(w)->reject();
        });
        ticker.start();
        ShowReport(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))),
                   rows(kDirectRows + 1), kReportPreview);
        QVERIFY(*seen);
        QVERIFY2(positionAtOpen.contains(QStringLiteral("از حداقل")), qPrintable(positionAtOpen));
        QVERIFY(!printAtOpen);
        QVERIFY(progressAtOpen);
        QVERIFY2(ticksWhileBuilding > 5, qPrintable(QString::number(ticksWhileBuilding)));
        const QRegularExpressionMatch end =
            QRegularExpression(QStringLiteral("^صفحه 1 از (\\d+)$")).match(positionAtEnd);
        QVERIFY2(end.hasMatch(), qPrintable(positionAtEnd));
        // the view holds every page, one under the other
        const int pages = end.captured(1).toInt();
        QVERIFY(pages > 20);
        QVERIFY2(pagesAtEnd > pages * 1000, qPrintable(QString::number(pagesAtEnd)));
    }

    // Closing the preview before the last page is laid out stops the worker
    // without a message or a fault, and the report can be previewed again.
    void closingMidBuildStopsTheWorker()
    {
        ReportOutput::stopRecording();
        for (int run = 0; run < 2; ++run) {
            QString position;
            const auto seen = onModal(this, QStringLiteral("TfrmReportPreview"), [&position](QWidget* w) {
                position = w->findChild<QLabel*>(QStringLiteral("lblPage"))->text();
                static_cast<QDialog*>(w)->reject();
            });
            ShowReport(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))),
                       rows(kDirectRows + 1), kReportPreview);
            QVERIFY(*seen);
            QVERIFY2(position.contains(QStringLiteral("از حداقل")), qPrintable(position));
        }
        QVERIFY(Prompt::shown().isEmpty());
    }

    // A build stopped at its first page ends cleanly: the pages drawn so far
    // stay, no page count is drawn over them (the count is not known), and
    // the rows after them were never laid out.
    void stoppedBuildKeepsItsPages()
    {
        ReportPageBuilder builder(ReportTemplate::fromText(BareReportTemplate(QStringLiteral("DB_All"))),
                                  rows(kDirectRows + 1));
        connect(&builder, &ReportPageBuilder::pagesAdded, &builder, [&builder] { builder.cancel(); });
        QTRY_VERIFY_WITH_TIMEOUT(!builder.pages().pages.isEmpty(), 60000);
        builder.stop();
        QVERIFY(builder.isFinished());
        QVERIFY(builder.isCancelled());
        QVERIFY(builder.pages().error.isEmpty());
        QVERIFY(builder.pages().countParts.isEmpty());
        QCOMPARE(builder.rowsTotal(), kDirectRows + 1);
        QVERIFY2(builder.rowsDone() > 0 && builder.rowsDone() < builder.rowsTotal(),
                 qPrintable(QString::number(builder.rowsDone())));
    }

private:
    QTemporaryDir m_dir;
};

ZZ_REGISTER_TEST(TestReportDesigner)
#include "TestReportDesigner.moc"
