#include "ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

namespace zz {

namespace {

constexpr qreal kBandGapMm = 3.0;

std::unique_ptr<QTextDocument> makeDocument(QPaintDevice* device, const QString& html, qreal width)
{
    auto doc = std::make_unique<QTextDocument>();
    doc->documentLayout()->setPaintDevice(device);
    doc->setDefaultFont(ReportDocument::defaultFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    doc->setDefaultTextOption(option);
    doc->setHtml(html);
    doc->setTextWidth(width);
    return doc;
}

} // namespace

ReportDocument::ReportDocument(const ReportTemplate& tmpl, const ReportData& data) : m_renderer(tmpl, data) {}

QFont ReportDocument::defaultFont()
{
    QFont f(QStringLiteral("Noto Sans Arabic UI"));
    f.setPointSizeF(9);
    return f;
}

void ReportDocument::setUpPrinter(QPrinter* printer) const
{
    printer->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                       landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
}

int ReportDocument::paint(QPagedPaintDevice* device) const
{
    if (!ok())
        return 0;
    const QRectF area(QPointF(0, 0), device->pageLayout().paintRectPixels(device->logicalDpiX()).size());
    const qreal gap = kBandGapMm / 25.4 * device->logicalDpiX();
    const qreal width = area.width();

    // The header and footer are measured once (with this page count's widest
    // number) and drawn at the same place on every page.
    const auto headerProbe =
        m_renderer.hasHeader() ? makeDocument(device, m_renderer.header(1, 1), width) : nullptr;
    const auto footerProbe =
        m_renderer.hasFooter() ? makeDocument(device, m_renderer.footer(1, 1), width) : nullptr;
    const qreal headerHeight = headerProbe ? headerProbe->size().height() + gap : 0;
    const qreal footerHeight = footerProbe ? footerProbe->size().height() + gap : 0;
    const qreal bodyHeight = qMax<qreal>(area.height() - headerHeight - footerHeight, area.height() / 4);

    auto body = makeDocument(device, m_renderer.body(), width);
    body->setPageSize(QSizeF(width, bodyHeight));
    const int pages = qMax(1, body->pageCount());

    QPainter painter(device);
    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            device->newPage();
        if (headerProbe) {
            auto header = makeDocument(device, m_renderer.header(p + 1, pages), width);
            header->drawContents(&painter);
        }
        painter.save();
        painter.translate(0, headerHeight - p * bodyHeight);
        body->drawContents(&painter, QRectF(0, p * bodyHeight, width, bodyHeight));
        painter.restore();
        if (footerProbe) {
            painter.save();
            painter.translate(0, area.height() - footerHeight + gap);
            auto footer = makeDocument(device, m_renderer.footer(p + 1, pages), width);
            footer->drawContents(&painter);
            painter.restore();
        }
    }
    return pages;
}

bool ReportDocument::savePdf(const QString& path, QString* error) const
{
    if (!ok()) {
        if (error)
            *error = m_renderer.error();
        return false;
    }
    QPdfWriter writer(path);
    writer.setResolution(300);
    writer.setCreator(QStringLiteral("Zuzuduzar"));
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                     landscape() ? QPageLayout::Landscape : QPageLayout::Portrait,
                                     QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter));
    paint(&writer);
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("Can not write ") + path;
        return false;
    }
    return true;
}

} // namespace zz
