/*
 * Prints the rows of a model as a paged table on a paged paint device, with one drawing routine
 * for the PDF file and the preview. The data set, layout, date and title are stored first through
 * the setters; savePdf or preview then sets the page, and paint reads the page size back from the
 * device to find its scale. Rows and cells are read from the model anew at each paint, so the
 * output shows the model as it is at that moment.
 */
#include "TfrmPrint.h"

#include "ReportDocument.h"
#include "ReportRunner.h"

#include <SessionState.h>
#include <SlotGuard.h>

#include <QAbstractItemModel>
#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QSqlRecord>
#include <ResultRows.h>

namespace zz {

namespace {

// Sizes in the layout's units, not device pixels; the painter's scale turns them into pixels, so
// they hold at any resolution.
constexpr int kHeaderBand = 74;
constexpr int kColumnBand = 22;
constexpr int kRowHeight = 18;
constexpr int kSummaryBand = 26;
constexpr int kRowNoWidth = 34;

// The model column of a data column name (-1 when the data set has none).
int columnOf(const QAbstractItemModel* model, const QString& field)
{
    // The record's field names are tried first, then the header captions, because TfrmPrintParam
    // stores a caption as the name of a column its record does not cover.
    if (model == nullptr || field.isEmpty())
        return -1;
    const int c = ModelRecord(model).indexOf(field);
    if (c >= 0)
        return c;
    for (int c = 0; c < model->columnCount(); ++c)
        if (model->headerData(c, Qt::Horizontal).toString() == field)
            return c;
    return -1;
}

} // namespace

// Whatever was set stays for the next print, so set all four values before each one. The model is
// not owned: once it is destroyed, the data set reads as null.
TfrmPrint& PrintReportWindow()
{
    static TfrmPrint report;
    return report;
}

void TfrmPrint::setUp(QPagedPaintDevice* device) const
{
    device->setPageLayout(QPageLayout(QPageSize(QPageSize::A4),
                                      m_layout.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(8, 8, 8, 8), QPageLayout::Millimeter));
}

int TfrmPrint::paint(QPagedPaintDevice* device) const
{
    // Models that load in portions count only the rows fetched so far; without this loop the page
    // count and the total would fall short. A null model prints one page with no rows.
    QAbstractItemModel* model = m_model.data();
    if (model)
        while (model->canFetchMore(QModelIndex()))
            model->fetchMore(QModelIndex());
    const int rows = model ? model->rowCount() : 0;
    // Parallel to the layout's slots, so the names are looked up once and not for each row; -1
    // leaves a column's cells blank under its caption.
    QVector<int> columns;
    for (const PrintLayout::Slot& s : m_layout.columnSlots)
        columns << (s.printed ? columnOf(model, s.field) : -1);

    // The report's width in its own units: the row number's right edge, and
    // the leftmost placed column when it runs past the left margin.
    const PrintLayout::Places& pl = m_layout.places;
    // The width never goes below 750 or 1080 units, so a narrow report is not blown up. With a
    // leftmost slot at -40 and rowNo at 700, right is 734 and the width max(774, 750) = 774.
    int left = 0;
    for (const PrintLayout::Slot& s : m_layout.columnSlots)
        if (s.printed)
            left = qMin(left, s.left);
    const int right = pl.rowNo + kRowNoWidth;
    const qreal units = qMax(right - left, m_layout.landscape ? 1080 : 750);

    const QRectF area(QPointF(0, 0), device->pageLayout().paintRectPixels(device->logicalDpiX()).size());
    const qreal scale = area.width() / units;
    const qreal pageUnits = area.height() / scale;
    // Portrait A4 less the margins is 194 by 281 mm, so 750 units across give about 1086 down:
    // (1086 - 122) / 18 leaves 53 rows a page, and 54 rows need (54 + 52) / 53 = 2 pages. The
    // outer qMax keeps one page for an empty result.
    const int rowsPerPage = qMax(1, int((pageUnits - kHeaderBand - kColumnBand - kSummaryBand) / kRowHeight));
    const int pages = qMax(1, (rows + rowsPerPage - 1) / rowsPerPage);

    QPainter painter(device);
    painter.scale(scale, scale);
    // Comes after the scale so that the shift is in layout units; it brings a negative leftmost
    // slot to the paper's edge.
    painter.translate(-left, 0);
    QFont font = ReportDocument::defaultFont();
    // A pixel size follows the painter's scale alone; a point size would grow with the device's
    // resolution as well.
    font.setPixelSize(11);
    painter.setFont(font);
    const QTextOption rtl = [] {
        QTextOption o(Qt::AlignRight | Qt::AlignVCenter);
        o.setTextDirection(Qt::RightToLeft);
        // Row heights are fixed, so a long value must stay on one line.
        o.setWrapMode(QTextOption::NoWrap);
        return o;
    }();
    auto text = [&painter, &rtl](qreal x, qreal y, qreal w, qreal h, const QString& s) {
        painter.drawText(QRectF(x, y, w, h), s, rtl);
    };

    const int firstLeft = left;
    for (int p = 0; p < pages; ++p) {
        // The painter opens on the first page, so a new page is asked for only from the second on.
        if (p > 0)
            device->newPage();
        // page header (framed)
        painter.drawRect(QRectF(firstLeft, 0, right - firstLeft, kHeaderBand - 6));
        text(pl.firstHeader, 6, 300, 20, session().OrgTitle);
        text(pl.pageLabel, 6, 40, 20, QStringLiteral("صفحه:"));
        text(pl.pageNumber - 20, 6, 40, 20, QString::number(p + 1));
        text(pl.rowNo - 70, 27, 100, 20, QStringLiteral("تاريخ گزارش:"));
        text(pl.rowNo - 170, 27, 96, 20, m_date);
        text(pl.titleLabel, 48, 40, 20, QStringLiteral("عنوان:"));
        text(pl.title, 48, pl.titleLabel - pl.title - 4, 20, m_title);

        // column header
        qreal y = kHeaderBand;
        text(pl.rowNoLabel, y, kRowNoWidth, kColumnBand, QStringLiteral("رديف"));
        painter.drawLine(QPointF(right, y), QPointF(right, y + kColumnBand));
        for (const PrintLayout::Slot& s : m_layout.columnSlots) {
            if (!s.printed)
                continue;
            text(s.left, y, s.width, kColumnBand, s.caption);
            // Column separators are drawn in the header band only; the detail rows get just the
            // outer frame below.
            painter.drawLine(QPointF(s.left + s.width + 1, y),
                             QPointF(s.left + s.width + 1, y + kColumnBand));
            if (s.leftBorder)
                painter.drawLine(QPointF(s.left - 1, y), QPointF(s.left - 1, y + kColumnBand));
        }
        painter.drawLine(QPointF(firstLeft, y + kColumnBand), QPointF(right, y + kColumnBand));
        y += kColumnBand;

        // detail lines
        const int first = p * rowsPerPage;
        // With 53 rows a page, the second page starts at index 53, printed as number 54; qMin ends
        // the last page at the final row.
        for (int r = first; r < qMin(rows, first + rowsPerPage); ++r) {
            text(pl.rowNo, y, kRowNoWidth - 4, kRowHeight, QString::number(r + 1));
            for (int n = 0; n < m_layout.columnSlots.size(); ++n) {
                const PrintLayout::Slot& s = m_layout.columnSlots.at(n);
                if (s.printed && columns.at(n) >= 0)
                    text(s.left, y, s.width, kRowHeight,
                         model->data(model->index(r, columns.at(n))).toString());
            }
            y += kRowHeight;
        }
        // outer frame on the bottom, left and right
        painter.drawLine(QPointF(firstLeft, kHeaderBand), QPointF(firstLeft, y));
        painter.drawLine(QPointF(right, kHeaderBand), QPointF(right, y));
        painter.drawLine(QPointF(firstLeft, y), QPointF(right, y));
        // The total sits below the frame; rowsPerPage leaves room for it on each page, so a full
        // last page still holds it.
        if (p == pages - 1)
            text(pl.rowNo - 200, y + 4, 200 + kRowNoWidth, kSummaryBand - 6,
                 QStringLiteral("تعداد كل: ") + QString::number(rows));
    }
    return pages;
}

bool TfrmPrint::savePdf(const QString& path) const
{
    QPdfWriter writer(path);
    // Affects sharpness, not arrangement, as paint derives its scale from the page's pixel width.
    writer.setResolution(300);
    setUp(&writer);
    paint(&writer);
    return QFile::exists(path);
}

void TfrmPrint::preview(QWidget* parent) const
{
    // While output is being recorded, no dialog opens: the PDF is written first and its record
    // added after.
    if (ReportOutput::recording()) {
        ReportOutput::Record r;
        r.mode = kReportPreview;
        r.pdf = ReportOutput::nextPdfPath();
        savePdf(r.pdf);
        ReportOutput::add(r);
        return;
    }
    QPrinter printer(QPrinter::ScreenResolution);
    setUp(&printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setObjectName(QStringLiteral("TfrmPrint"));
    dialog.resize(1100, 850);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    // The dialog may ask for painting more than once, so paint must leave the object unchanged.
    // Capturing this is sound because exec blocks until the dialog closes.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     guarded([this](QPrinter* p) { paint(p); }));
    dialog.exec();
}

} // namespace zz
