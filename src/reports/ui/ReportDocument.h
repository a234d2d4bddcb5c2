#pragma once

#include <ReportTemplate.h>

#include <QFont>
#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace zz {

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

    static QFont defaultFont();

private:
    ReportRenderer m_renderer;
};

} // namespace zz
