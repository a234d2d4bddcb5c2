/*
 * Shows a report's recorded pages one under another in a scrollable, zoomable dialog, with
 * printing and saving as PDF. The view holds no page data of its own: it reads a shared
 * ReportPages through a pointer, derives the page positions from the page size and zoom, and plays
 * back just the pages touched by a repaint. When a builder is still adding pages, its signals make
 * the dialog resize the view first, then refresh the position text and the progress. The builder
 * changes the pages in its own thread's event loop, so painting there takes no lock.
 */
#include "ReportPagesPreview.h"

#include "ReportPageBuilder.h"

#include <FileDialogs.h>
#include <Prompt.h>
#include <SlotGuard.h>

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace zz {

namespace {
// In widget pixels and not scaled by the zoom, so every position formula adds it after the page
// size is scaled.
constexpr int kGap = 12;
}

ReportPagesView::ReportPagesView(const ReportPages* pages, QWidget* parent) : QWidget(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("ReportPagesView"));
    // Qt no longer clears the background before painting, so paintEvent has to cover the whole
    // exposed area itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    resizeToPages();
}

// The full sheet including margins, in zoomed pixels. Multiplying the integer size by the zoom
// already rounds to whole pixels.
QSizeF ReportPagesView::pageSize() const
{
    return ReportDocument::pageLayout(m_pages->landscape).fullRectPixels(ReportPages::kDpi).size() * m_zoom;
}

// Also valid for an index one past the last page, which pagesChanged may use. With pages 1000
// pixels high, page 0 starts at 12 and page 1 at 1024.
QRect ReportPagesView::pageRect(int page) const
{
    const QSizeF size = pageSize();
    const int x = (width() - qRound(size.width())) / 2;
    const int y = kGap + page * (qRound(size.height()) + kGap);
    return QRect(x, y, qRound(size.width()), qRound(size.height()));
}

int ReportPagesView::pageAt(int y) const
{
    const int step = qRound(pageSize().height()) + kGap;
    // Taking off half a gap puts the border between two pages in the middle of their gap: with
    // 1000 pixel pages, y = 1017 gives page 0 and 1018 gives page 1. The bounds keep the result at
    // 0 when there are no pages.
    return qBound(0, (y - kGap / 2) / step, qMax(0, int(m_pages->pages.size()) - 1));
}

void ReportPagesView::resizeToPages()
{
    const QSizeF size = pageSize();
    const int count = int(m_pages->pages.size());
    m_count = count;
    setFixedSize(qRound(size.width()) + 2 * kGap, kGap + count * (qRound(size.height()) + kGap));
}

void ReportPagesView::pagesChanged(bool all)
{
    // Has to be read before resizeToPages overwrites it with the new count.
    const int before = m_count;
    resizeToPages();
    // Existing pages keep their place when others are appended, so repainting from the gap above
    // the first new page is enough.
    if (all)
        update();
    else
        update(QRect(0, pageRect(before).top() - kGap, width(), height()));
}

void ReportPagesView::setZoom(qreal zoom)
{
    m_zoom = qBound(0.25, zoom, 4.0);
    resizeToPages();
    update();
}

void ReportPagesView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(event->rect(), palette().color(QPalette::Dark));
    if (m_pages->pages.isEmpty())
        return;
    // The pictures have their zero point at the corner of the printable area, so they are shifted
    // by the page margins, scaled like the page.
    const QPointF origin =
        ReportDocument::pageLayout(m_pages->landscape).paintRectPixels(ReportPages::kDpi).topLeft() * m_zoom;
    const int first = pageAt(event->rect().top());
    const int last = pageAt(event->rect().bottom());
    for (int p = first; p <= last; ++p) {
        const QRect rect = pageRect(p);
        // An exposed strip lying in a gap still maps to a neighbouring page, which then needs no
        // playback.
        if (!rect.intersects(event->rect()))
            continue;
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        // Translate comes before scale because the offset is already in zoomed pixels; the other
        // order would apply the zoom to it twice.
        painter.translate(rect.topLeft() + origin);
        painter.scale(m_zoom, m_zoom);
        m_pages->playPage(&painter, p);
        painter.restore();
        ++m_drawn;
    }
}

// The pages are not copied, so they must outlive the dialog.
ReportPagesPreview::ReportPagesPreview(const ReportPages* pages, std::function<void()> print, QWidget* parent)
    : QDialog(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("TfrmReportPreview"));
    setLayoutDirection(Qt::RightToLeft);
    setWindowTitle(QStringLiteral("پیش نمایش"));
    m_view = new ReportPagesView(pages);
    m_scroll = new QScrollArea(this);
    m_scroll->setObjectName(QStringLiteral("ReportPagesScroll"));
    m_scroll->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_scroll->setBackgroundRole(QPalette::Dark);
    m_scroll->setWidget(m_view);
    m_scroll->verticalScrollBar()->setSingleStep(40);
    m_position = new QLabel(this);
    m_position->setObjectName(QStringLiteral("lblPage"));

    auto* bar = new QToolBar(this);
    m_print = bar->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("چاپ"));
    m_print->setObjectName(QStringLiteral("N_Print"));
    connect(m_print, &QAction::triggered, this, guarded(std::move(print)));
    m_pdf = bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("ذخیره PDF"));
    m_pdf->setObjectName(QStringLiteral("N_SavePdf"));
    connect(m_pdf, &QAction::triggered, this, guarded([this] {
                const QString path =
                    FileDialogs::saveFile(this, QStringLiteral("ذخیره PDF"), QStringLiteral("PDF (*.pdf)"));
                // An empty path skips the write without an error message.
                if (!path.isEmpty() && !m_pages->savePdf(path))
                    Prompt::error(QStringLiteral("Can not write ") + path);
            }));
    QAction* zoomIn = bar->addAction(QStringLiteral("+"));
    zoomIn->setObjectName(QStringLiteral("N_ZoomIn"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    // setZoom clamps the result, so steps are not always reversible: from 3.81 a step in stops at
    // 4.0, and a step out then gives 3.2.
    connect(zoomIn, &QAction::triggered, this, guarded([this] { m_view->setZoom(m_view->zoom() * 1.25); }));
    QAction* zoomOut = bar->addAction(QStringLiteral("-"));
    zoomOut->setObjectName(QStringLiteral("N_ZoomOut"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, guarded([this] { m_view->setZoom(m_view->zoom() / 1.25); }));
    bar->addSeparator();
    bar->addWidget(m_position);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("prgPages"));
    m_progress->setMaximumWidth(200);
    // (a widget on a tool bar is shown and hidden through its action)
    m_progressSeparator = bar->addSeparator();
    m_progressSeparator->setVisible(false);
    m_progressAction = bar->addWidget(m_progress);
    m_progressAction->setVisible(false);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(bar);
    layout->addWidget(m_scroll);
    connect(m_scroll->verticalScrollBar(), &QScrollBar::valueChanged, this,
            guarded([this] { showPosition(); }));
    showPosition();
    m_scroll->setFocus(); // Page Up / Page Down scroll the pages
}

// The delegated constructor keeps a pointer to the builder's own page list, which grows in place;
// the builder must therefore outlive the preview.
ReportPagesPreview::ReportPagesPreview(ReportPageBuilder* builder, std::function<void()> print,
                                       QWidget* parent)
    : ReportPagesPreview(&builder->pages(), std::move(print), parent)
{
    m_builder = builder;
    connect(builder, &ReportPageBuilder::pagesAdded, this, guarded([this] {
                m_view->pagesChanged();
                showPosition();
                showProgress();
            }));
    connect(builder, &ReportPageBuilder::finished, this, guarded([this] {
                m_view->pagesChanged(true); // the page count is drawn on every page now
                showPosition();
                showProgress();
            }));
    // The delegated constructor wrote this text before m_builder was set; it is repeated so that
    // an unfinished build shows its count as a minimum.
    showPosition();
    showProgress();
}

// Stays true after a cancel until the builder's finish step has run.
bool ReportPagesPreview::building() const
{
    return m_builder && !m_builder->isFinished();
}

void ReportPagesPreview::showPosition()
{
    // The current page is the one a third of the way down the viewport: scrolled to 800 in a 900
    // pixel viewport, y is 1100, which with 1000 pixel pages is shown as page 2.
    const int page =
        m_view->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
    const QString text = building() ? QStringLiteral("صفحه %1 از حداقل %2") : QStringLiteral("صفحه %1 از %2");
    m_position->setText(text.arg(page + 1).arg(m_pages->pages.size()));
}

// While pages are still drawn: the share of the rows on the pages so far;
// print and PDF wait for the last page (a stopped build is never printed).
void ReportPagesPreview::showProgress()
{
    const bool whole = !m_builder || (m_builder->isFinished() && !m_builder->isCancelled());
    m_print->setEnabled(whole);
    m_pdf->setEnabled(whole);
    m_progressAction->setVisible(building());
    m_progressSeparator->setVisible(building());
    if (building()) {
        // A total of 0, meaning not known yet, gives the range 0 to 0, which QProgressBar shows as
        // a busy indicator.
        m_progress->setRange(0, m_builder->rowsTotal());
        m_progress->setValue(m_builder->rowsDone());
    }
}

} // namespace zz
