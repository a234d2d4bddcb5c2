#pragma once

#include <PrintLayout.h>

#include <QPointer>
#include <QString>

class QAbstractItemModel;
class QPagedPaintDevice;
class QPainter;
class QPrinter;
class QWidget;

namespace zz {

// The banded tabular print: a framed page header (organisation, report date,
// page number, title), the column header with "رديف", one detail line per row
// with its number, and the summary count. Positions come from the layout in
// the report's screen units; the page is scaled so that every placed column fits.
class TfrmPrint
{
public:
    // The report's data set (kept between uses) and the texts of the header.
    void setDataSet(QAbstractItemModel* model) { m_model = model; }
    QAbstractItemModel* dataSet() const { return m_model; }
    void setLayout(const PrintLayout::Layout& layout) { m_layout = layout; }
    const PrintLayout::Layout& layout() const { return m_layout; }
    void setDate(const QString& date) { m_date = date; }
    void setTitle(const QString& title) { m_title = title; }

    int paint(QPagedPaintDevice* device) const;
    bool savePdf(const QString& path) const;
    void preview(QWidget* parent) const;

private:
    void setUp(QPagedPaintDevice* device) const;

    QPointer<QAbstractItemModel> m_model;
    PrintLayout::Layout m_layout;
    QString m_date;
    QString m_title;
};

// The one report of the program (created on first use).
TfrmPrint& PrintReportWindow();

} // namespace zz
