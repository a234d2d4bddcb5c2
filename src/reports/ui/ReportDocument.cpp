#include "ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>
#include <QTextOption>
#include <memory>

namespace zz {

namespace {

constexpr qreal kBandGapMm = 3.0;

// The document is laid out once, when its text is set: the page size comes first.
std::unique_ptr<QTextDocument> makeDocument(QPaintDevice* device, const QString& html, qreal width,
                                            qreal pageHeight = -1)
{
    auto doc = std::make_unique<QTextDocument>();
    if (device)
        doc->documentLayout()->setPaintDevice(device);
    doc->setDefaultFont(ReportDocument::defaultFont());
    QTextOption option;
    option.setTextDirection(Qt::RightToLeft);
    option.setAlignment(Qt::AlignRight | Qt::AlignAbsolute);
    doc->setDefaultTextOption(option);
    doc->setPageSize(QSizeF(width, pageHeight));
    doc->setHtml(MirrorRightToLeftTables(html));
    return doc;
}

// A picture (our pages, and the print preview's own pages) draws each run of
// one direction on its own, left to right, and a blank at the end of a
// Persian run lands on the wrong side of it (the blank between a Persian word
// and a number disappears). Numbers and Latin words inside Persian text, with
// the blanks around them, are therefore isolated as left-to-right runs of
// their own before the text is laid out.
QString isolateLatinRuns(const QString& html)
{
    static const QRegularExpression text(QStringLiteral(">([^<]*[\\x{0600}-\\x{06FF}][^<]*)<"));
    // (an entity such as "&apos;" is one unit of a run, never split)
    static const QRegularExpression run(QStringLiteral(
        "( ?)((?:&[#0-9A-Za-z]+;|[0-9A-Za-z])(?:(?:&[#0-9A-Za-z]+;|[0-9A-Za-z ,./:'_-])*(?:&[#0-9A-Za-z]+;|"
        "[0-9A-Za-z]))?)( ?)"));
    // A right-to-left mark before each isolated run and at the end of the text
    // keeps a colon or a blank at the edge of a Persian run on its Persian
    // side: pictures replay each run on its own, left to right.
    const QString isolated = QStringLiteral("\u200F\u2066\\1\\2\\3\u2069");
    QString out;
    out.reserve(html.size() + html.size() / 8);
    qsizetype last = 0;
    QRegularExpressionMatchIterator it = text.globalMatch(html);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(html).mid(last, m.capturedStart(1) - last);
        QString piece = m.captured(1);
        piece.replace(run, isolated);
        out += piece;
        out += QChar(0x200F);
        last = m.capturedEnd(1);
    }
    out += QStringView(html).mid(last);
    return out;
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
    printer->setPageLayout(pageLayout(landscape()));
}

QPageLayout ReportDocument::pageLayout(bool landscape)
{
    return QPageLayout(QPageSize(QPageSize::A4), landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                       QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
}

int ReportDocument::drawPages(QPaintDevice* metrics, int dpi,
                              const std::function<QPainter*(int page)>& pageStart,
                              const std::function<void(int page, int pages)>& pageDone) const
{
    if (!ok())
        return 0;
    const QRectF area(QPointF(0, 0), pageLayout(landscape()).paintRectPixels(dpi).size());
    const qreal gap = kBandGapMm / 25.4 * dpi;
    const qreal width = area.width();

    // The header and footer are measured once (with the first page's texts)
    // and drawn at the same place on every page.
    const auto headerProbe =
        m_renderer.hasHeader() ? makeDocument(metrics, m_renderer.header(1, 1), width) : nullptr;
    const auto footerProbe =
        m_renderer.hasFooter() ? makeDocument(metrics, m_renderer.footer(1, 1), width) : nullptr;
    const qreal headerHeight = headerProbe ? headerProbe->size().height() + gap : 0;
    const qreal footerHeight = footerProbe ? footerProbe->size().height() + gap : 0;
    const qreal bodyHeight = qMax<qreal>(area.height() - headerHeight - footerHeight, area.height() / 4);

    auto body = makeDocument(metrics, isolateLatinRuns(m_renderer.body()), width, bodyHeight);
    const int pages = qMax(1, body->pageCount());

    for (int p = 0; p < pages; ++p) {
        QPainter& painter = *pageStart(p);
        if (headerProbe) {
            const QString html = m_renderer.header(p + 1, pages);
            auto header = makeDocument(metrics, isolateLatinRuns(html), width);
            header->drawContents(&painter);
        }
        painter.save();
        painter.translate(0, headerHeight - p * bodyHeight);
        body->drawContents(&painter, QRectF(0, p * bodyHeight, width, bodyHeight));
        painter.restore();
        if (footerProbe) {
            painter.save();
            painter.translate(0, area.height() - footerHeight + gap);
            const QString html = m_renderer.footer(p + 1, pages);
            auto footer = makeDocument(metrics, isolateLatinRuns(html), width);
            footer->drawContents(&painter);
            painter.restore();
        }
        if (pageDone)
            pageDone(p, pages);
    }
    return pages;
}

int ReportDocument::paint(QPagedPaintDevice* device) const
{
    QPainter painter(device);
    return drawPages(device, device->logicalDpiX(), [&painter, device](int page) {
        if (page > 0)
            device->newPage();
        return &painter;
    });
}

ReportPages ReportDocument::record(const std::function<void(int page, int pages)>& pageDone) const
{
    ReportPages out;
    out.landscape = landscape();
    out.error = error();
    QPainter painter;
    drawPages(
        nullptr, ReportPages::kDpi,
        [&out, &painter](int) {
            if (painter.isActive())
                painter.end();
            out.pages.append(QPicture());
            painter.begin(&out.pages.last());
            return &painter;
        },
        pageDone);
    if (painter.isActive())
        painter.end();
    return out;
}

void ReportPages::play(QPagedPaintDevice* device) const
{
    QPainter painter(device);
    const qreal scale = qreal(device->logicalDpiX()) / kDpi;
    for (int p = 0; p < pages.size(); ++p) {
        if (p > 0)
            device->newPage();
        painter.save();
        painter.scale(scale, scale);
        painter.drawPicture(0, 0, pages.at(p));
        painter.restore();
    }
}

bool ReportPages::savePdf(const QString& path) const
{
    QPdfWriter writer(path);
    writer.setResolution(kDpi);
    writer.setCreator(QStringLiteral("Zuzuduzar"));
    writer.setPageLayout(ReportDocument::pageLayout(landscape));
    play(&writer);
    return QFile::exists(path);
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
    writer.setPageLayout(pageLayout(landscape()));
    paint(&writer);
    if (!QFile::exists(path)) {
        if (error)
            *error = QStringLiteral("Can not write ") + path;
        return false;
    }
    return true;
}

} // namespace zz
