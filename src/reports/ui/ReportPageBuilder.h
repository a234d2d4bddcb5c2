#pragma once

#include "ReportDocument.h"

#include <QObject>
#include <atomic>
#include <memory>

class QThread;

namespace zz {

// Draws a report's pages on a worker thread and hands them to this thread as
// they are drawn: a preview can show the first pages while the rest are still
// laid out. stop() ends the worker after the page it is on and waits for it
// while this thread goes on serving events; deleting the builder stops the
// worker too, but waits without serving events.
class ReportPageBuilder : public QObject
{
    Q_OBJECT
public:
    ReportPageBuilder(const ReportTemplate& tmpl, const ReportData& data, QObject* parent = nullptr);
    ~ReportPageBuilder() override;

    // The pages drawn so far (all of them, with their count parts, once finished).
    const ReportPages& pages() const { return m_pages; }
    bool isFinished() const { return m_finished; }
    // Rows of the report's longest table on the pages so far, of rowsTotal (0 when not known).
    int rowsDone() const { return m_rowsDone; }
    int rowsTotal() const { return m_rowsTotal; }
    // Stops the worker after the page it is on; the pages drawn so far stay.
    void cancel();
    // Cancels and waits for the worker to end; paint events and timers are
    // served meanwhile (the user's keys and clicks wait). The pages drawn
    // before are in pages() and finished() was emitted when it returns.
    void stop();
    bool isCancelled() const { return m_cancel; }

signals:
    void pagesAdded();
    // All pages are drawn (or the worker stopped, or the template is faulty:
    // pages().error says why).
    void finished();

private:
    void addPage(QPicture page, int rowsDone, int rowsTotal);
    void addCountParts(QPicture parts);
    void finish(const QString& error);

    ReportPages m_pages;
    bool m_finished = false;
    int m_rowsDone = 0;
    int m_rowsTotal = 0;
    std::atomic<bool> m_cancel{false};
    std::unique_ptr<QThread> m_worker;
};

} // namespace zz
