#include "ReportPageBuilder.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>

namespace zz {

ReportPageBuilder::ReportPageBuilder(const ReportTemplate& tmpl, const ReportData& data, QObject* parent)
    : QObject(parent)
{
    m_pages.landscape = tmpl.landscape();
    // The worker only posts to this object; what it posts after the object
    // is gone is dropped with the object's events.
    m_worker.reset(QThread::create([this, tmpl, data] {
        // (filling the template takes a while for a long report: it is done here too)
        const ReportDocument doc(tmpl, data);
        ReportDocument::PageSink sink;
        sink.page = [this](QPicture page, int done, int total) {
            QMetaObject::invokeMethod(
                this,
                [this, page = std::move(page), done, total]() mutable {
                    addPage(std::move(page), done, total);
                },
                Qt::QueuedConnection);
            return !m_cancel;
        };
        sink.countParts = [this](int, QPicture parts) {
            QMetaObject::invokeMethod(
                this, [this, parts = std::move(parts)]() mutable { addCountParts(std::move(parts)); },
                Qt::QueuedConnection);
            return !m_cancel;
        };
        doc.drawPageByPage(sink);
        const QString error = doc.error();
        QMetaObject::invokeMethod(
            this, [this, error] { finish(error); }, Qt::QueuedConnection);
    }));
    m_worker->start();
}

ReportPageBuilder::~ReportPageBuilder()
{
    m_cancel = true;
    m_worker->wait();
}

void ReportPageBuilder::cancel()
{
    m_cancel = true;
}

void ReportPageBuilder::stop()
{
    m_cancel = true;
    QEventLoop loop;
    connect(m_worker.get(), &QThread::finished, &loop, &QEventLoop::quit);
    if (!m_worker->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    m_worker->wait();
    // what the worker handed over before it ended (its last pages, finished())
    QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
}

void ReportPageBuilder::addPage(QPicture page, int rowsDone, int rowsTotal)
{
    m_pages.pages.append(std::move(page));
    m_rowsDone = rowsDone;
    m_rowsTotal = rowsTotal;
    emit pagesAdded();
}

void ReportPageBuilder::addCountParts(QPicture parts)
{
    m_pages.countParts.append(std::move(parts)); // shown once finished() says every page has them
}

void ReportPageBuilder::finish(const QString& error)
{
    m_pages.error = error;
    m_finished = true;
    emit finished();
}

} // namespace zz
