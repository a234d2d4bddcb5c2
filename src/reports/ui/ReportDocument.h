#pragma once

#include <ReportTemplate.h>

#include <QFont>
#include <QList>
#include <QPageLayout>
#include <QPicture>
#include <QString>
#include <functional>

class QPagedPaintDevice;
class QPainter;
class QPrinter;

namespace zz {

// A report drawn once into pictures, one per page, at 96 dots per inch, and
// played back onto a preview, a printer or a PDF file. The device plays them
// at the same resolution (the pictures keep their fonts in points, so a
// device of another resolution would get the text scaled twice). The pictures
// can be made on a worker thread.
struct ReportPages
{
    static constexpr int kDpi = 96;
    bool landscape = false;
    QList<QPicture> pages;
    // Drawn over the pages once their number is known: a header or footer
    // that shows the page count ("صفحه n از m"). May be shorter than pages.
    QList<QPicture> countParts;
    QString error;

    // Draws one page (with its count part, when there is one) at 96 dpi.
    void playPage(QPainter* painter, int page) const;

    void play(QPagedPaintDevice* device) const;
    bool savePdf(const QString& path) const;
};

// A filled report laid out on A4 pages, right to left: the body flows over
// the pages (a table's header rows repeat on each page), the header and
// footer are drawn on every page with its number.
class ReportDocument
{
public:
    ReportDocument(const ReportTemplate& tmpl, const ReportData& data);

    bool ok() const { return m_renderer.ok(); }
    QString error() const { return m_renderer.error(); }
    bool landscape() const { return m_renderer.landscape(); }

    // Sets the page size and orientation of a printer to the report's.
    void setUpPrinter(QPrinter* printer) const;
    // Paints every page; returns the number of pages.
    int paint(QPagedPaintDevice* device) const;
    // Writes the report as a PDF file; false with a reason when it cannot.
    bool savePdf(const QString& path, QString* error = nullptr) const;

    // Where drawPageByPage hands its pictures.
    struct PageSink
    {
        // A page is drawn; rowsDone of rowsTotal rows of the longest table are
        // on the pages so far. False stops the drawing.
        std::function<bool(QPicture page, int rowsDone, int rowsTotal)> page;
        // The parts of a page that show the page count, drawn after the last
        // page (only when the header or footer shows it).
        std::function<bool(int page, QPicture parts)> countParts;
    };
    // Draws the pages one after the other into pictures at 96 dpi (usable on
    // a worker thread). A body with a long table is laid out a slice of rows
    // at a time, with the column widths of the first slice, so the first page
    // is ready long before the last is laid out. False when stopped or when
    // the template is faulty.
    bool drawPageByPage(const PageSink& sink) const;

    // Draws every page into pictures (usable on a worker thread); pageDone is
    // called after each page with its index.
    ReportPages record(const std::function<void(int page)>& pageDone = {}) const;

    static QFont defaultFont();
    static QPageLayout pageLayout(bool landscape);

private:
    int drawPages(QPaintDevice* metrics, int dpi, const std::function<QPainter*(int page)>& pageStart,
                  const std::function<void(int page, int pages)>& pageDone = {}) const;

    ReportRenderer m_renderer;
};

} // namespace zz
