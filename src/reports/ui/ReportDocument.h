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
    QString error;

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

    // Draws every page into pictures (usable on a worker thread); pageDone is
    // called after each page with its index and the page count.
    ReportPages record(const std::function<void(int page, int pages)>& pageDone = {}) const;

    static QFont defaultFont();
    static QPageLayout pageLayout(bool landscape);

private:
    int drawPages(QPaintDevice* metrics, int dpi, const std::function<QPainter*(int page)>& pageStart,
                  const std::function<void(int page, int pages)>& pageDone = {}) const;

    ReportRenderer m_renderer;
};

} // namespace zz
