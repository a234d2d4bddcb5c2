#include "ReportDocument.h"

#include <QAbstractTextDocumentLayout>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPicture>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <QTextTable>
#include <algorithm>
#include <memory>

namespace zz {

namespace {

constexpr qreal kBandGapMm = 3.0;
// A body whose longest table has fewer rows is laid out whole; a longer one a
// slice at a time, the first slice this many rows.
constexpr int kMinSlicedRows = 300;
constexpr int kFirstSliceRows = 150;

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

// The table of a laid-out document with the most rows (not inside another table).
QTextTable* longestTable(QTextDocument* doc)
{
    QTextTable* best = nullptr;
    for (QTextFrame* frame : doc->rootFrame()->childFrames())
        if (auto* table = qobject_cast<QTextTable*>(frame))
            if (!best || table->rows() > best->rows())
                best = table;
    return best;
}

// Each column's share of a laid-out table's width, measured on the first row
// where the column has a cell of its own; empty when a column has none.
QList<QTextLength> columnShares(QTextDocument* doc, QTextTable* table)
{
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    QList<qreal> widths(table->columns(), -1);
    for (int r = 0; r < table->rows(); ++r) {
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(r, c);
            if (widths.at(c) < 0 && cell.row() == r && cell.column() == c && cell.columnSpan() == 1)
                widths[c] = layout->blockBoundingRect(cell.firstCursorPosition().block()).width();
        }
        if (std::none_of(widths.cbegin(), widths.cend(), [](qreal w) { return w < 0; }))
            break;
    }
    qreal sum = 0;
    for (const qreal w : widths) {
        if (w < 0)
            return {};
        sum += w;
    }
    QList<QTextLength> shares;
    if (sum <= 0)
        return shares;
    for (const qreal w : widths)
        shares << QTextLength(QTextLength::PercentageLength, 100.0 * w / sum);
    return shares;
}

// The rows whose widths a long table's columns are measured on: the first
// rows and, for each column, the row with its longest cell (by its text's
// length in the HTML), so that a long name further down gets its room.
QStringList widthSample(const QStringList& rows, int first)
{
    static const QRegularExpression cell(QStringLiteral("<t[dh]\\b[^>]*>(.*?)</t[dh]>"),
                                         QRegularExpression::CaseInsensitiveOption |
                                             QRegularExpression::DotMatchesEverythingOption);
    QList<qsizetype> longest;
    QList<int> where;
    for (int r = 0; r < rows.size(); ++r) {
        int c = 0;
        QRegularExpressionMatchIterator it = cell.globalMatch(rows.at(r));
        while (it.hasNext()) {
            const qsizetype length = it.next().capturedLength(1);
            if (c == longest.size()) {
                longest << -1;
                where << -1;
            }
            if (length > longest.at(c)) {
                longest[c] = length;
                where[c] = r;
            }
            ++c;
        }
    }
    first = qMin(first, int(rows.size()));
    QStringList sample = rows.mid(0, first);
    QList<int> added;
    for (const int r : where)
        if (r >= first && !added.contains(r)) {
            added << r;
            sample << rows.at(r);
        }
    return sample;
}

// The first body row of a laid-out table (counted after its header rows)
// whose text starts at or below y; -1 when there is none.
int firstRowFrom(QTextDocument* doc, QTextTable* table, qreal y)
{
    QAbstractTextDocumentLayout* layout = doc->documentLayout();
    const int head = table->format().headerRowCount();
    for (int r = head; r < table->rows(); ++r) {
        const QTextTableCell cell = table->cellAt(r, 0);
        if (cell.row() != r)
            continue; // a cell from a row above spans this one: the row cannot start a page
        if (layout->blockBoundingRect(cell.firstCursorPosition().block()).top() >= y)
            return r - head;
    }
    return -1;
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

bool ReportDocument::drawPageByPage(const PageSink& sink) const
{
    if (!ok())
        return false;
    const int dpi = ReportPages::kDpi;
    const QRectF area(QPointF(0, 0), pageLayout(landscape()).paintRectPixels(dpi).size());
    const qreal gap = kBandGapMm / 25.4 * dpi;
    const qreal width = area.width();

    const auto headerProbe =
        m_renderer.hasHeader() ? makeDocument(nullptr, m_renderer.header(1, 1), width) : nullptr;
    const auto footerProbe =
        m_renderer.hasFooter() ? makeDocument(nullptr, m_renderer.footer(1, 1), width) : nullptr;
    const qreal headerHeight = headerProbe ? headerProbe->size().height() + gap : 0;
    const qreal footerHeight = footerProbe ? footerProbe->size().height() + gap : 0;
    const qreal bodyHeight = qMax<qreal>(area.height() - headerHeight - footerHeight, area.height() / 4);
    // A header or footer that shows the page count is drawn after the last page.
    const bool headerLate = headerProbe && m_renderer.header(1, 1) != m_renderer.header(1, 2);
    const bool footerLate = footerProbe && m_renderer.footer(1, 1) != m_renderer.footer(1, 2);

    auto drawParts = [&](QPainter& painter, int page, int pages, bool header, bool footer) {
        if (header) {
            auto doc = makeDocument(nullptr, isolateLatinRuns(m_renderer.header(page + 1, pages)), width);
            doc->drawContents(&painter);
        }
        if (footer) {
            painter.save();
            painter.translate(0, area.height() - footerHeight + gap);
            auto doc = makeDocument(nullptr, isolateLatinRuns(m_renderer.footer(page + 1, pages)), width);
            doc->drawContents(&painter);
            painter.restore();
        }
    };
    int drawn = 0;
    auto drawPage = [&](QTextDocument* body, int bodyPage, int rowsDone, int rowsTotal) {
        QPicture picture;
        QPainter painter(&picture);
        drawParts(painter, drawn, 0, headerProbe && !headerLate, false);
        painter.save();
        painter.translate(0, headerHeight - bodyPage * bodyHeight);
        body->drawContents(&painter, QRectF(0, bodyPage * bodyHeight, width, bodyHeight));
        painter.restore();
        drawParts(painter, drawn, 0, false, footerProbe && !footerLate);
        painter.end();
        ++drawn;
        return sink.page(std::move(picture), rowsDone, rowsTotal);
    };

    const QString body = isolateLatinRuns(m_renderer.body());
    const TableSlices table = SliceLongestTable(body);
    const int total = int(table.rows.size());
    if (total < kMinSlicedRows) {
        const auto doc = makeDocument(nullptr, body, width, bodyHeight);
        const int pages = qMax(1, doc->pageCount());
        for (int p = 0; p < pages; ++p)
            if (!drawPage(doc.get(), p, total, total))
                return false;
    } else {
        // Each slice is laid out on its own and all but its last page are
        // drawn; the next slice starts at the first row of that last page.
        // Qt sizes table columns from the rows it lays out, so the widths
        // measured on the first rows and the longest cells are given to
        // every slice.
        QList<QTextLength> shares;
        {
            const auto probe =
                makeDocument(nullptr,
                             table.open + table.head +
                                 widthSample(table.rows, kFirstSliceRows).join(QString()) + table.close,
                             width);
            if (QTextTable* rows = longestTable(probe.get()))
                shares = columnShares(probe.get(), rows);
        }
        int start = 0;
        int count = kFirstSliceRows;
        while (start < total) {
            const int end = qMin(total, start + count);
            const bool last = end == total;
            const auto doc = makeDocument(nullptr, table.slice(start, end), width, bodyHeight);
            QTextTable* rows = longestTable(doc.get());
            if (rows && shares.isEmpty())
                shares = columnShares(doc.get(), rows);
            if (rows && shares.size() == rows->columns()) {
                QTextTableFormat format = rows->format();
                format.setColumnWidthConstraints(shares);
                rows->setFormat(format);
            }
            const int pages = qMax(1, doc->pageCount());
            int keep = pages;
            int next = end;
            if (!last) {
                keep = pages - 1;
                const int first = keep > 0 && rows ? firstRowFrom(doc.get(), rows, keep * bodyHeight) : -1;
                if (first <= 0) {
                    count *= 2; // the slice did not fill a page
                    continue;
                }
                next = start + first;
            }
            for (int p = 0; p < keep; ++p)
                if (!drawPage(doc.get(), p, start + (next - start) * (p + 1) / keep, total))
                    return false;
            // about four pages a slice
            count = qMax(20, (next - start) * 4 / keep + 1);
            start = next;
        }
    }

    if (headerLate || footerLate) {
        for (int p = 0; p < drawn; ++p) {
            QPicture picture;
            QPainter painter(&picture);
            drawParts(painter, p, drawn, headerLate, footerLate);
            painter.end();
            if (!sink.countParts(p, std::move(picture)))
                return false;
        }
    }
    return true;
}

ReportPages ReportDocument::record(const std::function<void(int page)>& pageDone) const
{
    ReportPages out;
    out.landscape = landscape();
    out.error = error();
    PageSink sink;
    sink.page = [&out, &pageDone](QPicture page, int, int) {
        out.pages.append(std::move(page));
        if (pageDone)
            pageDone(int(out.pages.size()) - 1);
        return true;
    };
    sink.countParts = [&out](int, QPicture parts) {
        out.countParts.append(std::move(parts));
        return true;
    };
    drawPageByPage(sink);
    return out;
}

void ReportPages::playPage(QPainter* painter, int page) const
{
    painter->drawPicture(0, 0, pages.at(page));
    if (page < countParts.size())
        painter->drawPicture(0, 0, countParts.at(page));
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
        playPage(&painter, p);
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
