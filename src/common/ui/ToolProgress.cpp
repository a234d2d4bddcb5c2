/*
 * Wraps a progress dialog that appears on construction and closes on destruction, so its life
 * spans the job. The job calls step repeatedly, and the mode decides whether that call handles
 * events or only repaints.
 */
#include "ToolProgress.h"

#include <QCoreApplication>
#include <QProgressDialog>

namespace zz {

// A null button text makes QProgressDialog leave out its Cancel button.
ToolProgress::ToolProgress(QWidget* parent, const QString& caption, Mode mode)
    : m_dialog(new QProgressDialog(caption, mode == Cancellable ? QStringLiteral("انصراف") : QString(), 0, 0,
                                   parent)),
      m_mode(mode)
{
    m_dialog->setObjectName(QStringLiteral("ToolProgress"));
    m_dialog->setWindowTitle(caption);
    m_dialog->setLayoutDirection(Qt::RightToLeft);
    // A modal progress window handles events itself when its value changes.
    m_dialog->setWindowModality(mode == Cancellable ? Qt::ApplicationModal : Qt::NonModal);
    m_dialog->setMinimumDuration(0);
    // Otherwise reaching the maximum would reset and hide the dialog before the job has ended.
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->show();
    // Events are handled here in both modes, so an InsideTransaction window has to be created
    // before the transaction is opened.
    QCoreApplication::processEvents();
}

ToolProgress::~ToolProgress()
{
    m_dialog->close();
    m_dialog->deleteLater();
}

bool ToolProgress::step(qint64 done, qint64 total)
{
    // The bar counts in thousandths of the whole, so that any count fits.
    if (total > 0) {
        // For example, 250 of 5000 becomes 50 of 1000.
        done = done * 1000 / total;
        total = 1000;
    }
    if (m_dialog->maximum() != total)
        m_dialog->setMaximum(int(total));
    if (total > 0)
        m_dialog->setValue(int(std::min(done, total)));
    if (m_mode == InsideTransaction) {
        m_dialog->repaint();
        return true;
    }
    QCoreApplication::processEvents();
    return !m_dialog->wasCanceled();
}

} // namespace zz
