#include "ReportPagesPreview.h"

#include <FileDialogs.h>
#include <Prompt.h>
#include <SlotGuard.h>

#include <QAction>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

namespace zz {

namespace {
constexpr int kGap = 12;
}

ReportPagesView::ReportPagesView(const ReportPages* pages, QWidget* parent) : QWidget(parent), m_pages(pages)
{
    setObjectName(QStringLiteral("ReportPagesView"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    resizeToPages();
}

QSizeF ReportPagesView::pageSize() const
{
    return ReportDocument::pageLayout(m_pages->landscape).fullRectPixels(ReportPages::kDpi).size() * m_zoom;
}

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
    return qBound(0, (y - kGap / 2) / step, qMax(0, int(m_pages->pages.size()) - 1));
}

void ReportPagesView::resizeToPages()
{
    const QSizeF size = pageSize();
    const int count = int(m_pages->pages.size());
    setFixedSize(qRound(size.width()) + 2 * kGap, kGap + count * (qRound(size.height()) + kGap));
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
    const QPointF origin =
        ReportDocument::pageLayout(m_pages->landscape).paintRectPixels(ReportPages::kDpi).topLeft() * m_zoom;
    const int first = pageAt(event->rect().top());
    const int last = pageAt(event->rect().bottom());
    for (int p = first; p <= last; ++p) {
        const QRect rect = pageRect(p);
        if (!rect.intersects(event->rect()))
            continue;
        painter.fillRect(rect, Qt::white);
        painter.save();
        painter.setClipRect(rect);
        painter.translate(rect.topLeft() + origin);
        painter.scale(m_zoom, m_zoom);
        painter.drawPicture(0, 0, m_pages->pages.at(p));
        painter.restore();
        ++m_drawn;
    }
}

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
    QAction* printAction = bar->addAction(style()->standardIcon(QStyle::SP_FileIcon), QStringLiteral("چاپ"));
    printAction->setObjectName(QStringLiteral("N_Print"));
    connect(printAction, &QAction::triggered, this, guarded(std::move(print)));
    QAction* pdf =
        bar->addAction(style()->standardIcon(QStyle::SP_DialogSaveButton), QStringLiteral("ذخیره PDF"));
    pdf->setObjectName(QStringLiteral("N_SavePdf"));
    connect(pdf, &QAction::triggered, this, guarded([this] {
                const QString path =
                    FileDialogs::saveFile(this, QStringLiteral("ذخیره PDF"), QStringLiteral("PDF (*.pdf)"));
                if (!path.isEmpty() && !m_pages->savePdf(path))
                    Prompt::error(QStringLiteral("Can not write ") + path);
            }));
    QAction* zoomIn = bar->addAction(QStringLiteral("+"));
    zoomIn->setObjectName(QStringLiteral("N_ZoomIn"));
    zoomIn->setShortcut(QKeySequence::ZoomIn);
    connect(zoomIn, &QAction::triggered, this, guarded([this] { m_view->setZoom(m_view->zoom() * 1.25); }));
    QAction* zoomOut = bar->addAction(QStringLiteral("-"));
    zoomOut->setObjectName(QStringLiteral("N_ZoomOut"));
    zoomOut->setShortcut(QKeySequence::ZoomOut);
    connect(zoomOut, &QAction::triggered, this, guarded([this] { m_view->setZoom(m_view->zoom() / 1.25); }));
    bar->addSeparator();
    bar->addWidget(m_position);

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

void ReportPagesPreview::showPosition()
{
    const int page =
        m_view->pageAt(m_scroll->verticalScrollBar()->value() + m_scroll->viewport()->height() / 3);
    m_position->setText(QStringLiteral("صفحه %1 از %2").arg(page + 1).arg(m_pages->pages.size()));
}

} // namespace zz
