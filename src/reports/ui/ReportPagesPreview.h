#pragma once

#include "ReportDocument.h"

#include <QDialog>
#include <functional>

class QLabel;
class QScrollArea;

namespace zz {

// The pages of a recorded report, one under the other; only the pages in
// view are drawn, so a report of hundreds of pages opens at once and
// scrolls without replaying the others.
class ReportPagesView : public QWidget
{
    Q_OBJECT
public:
    explicit ReportPagesView(const ReportPages* pages, QWidget* parent = nullptr);

    void setZoom(qreal zoom);
    qreal zoom() const { return m_zoom; }
    // The page shown at a height of the view (0-based).
    int pageAt(int y) const;
    // How many pages have been drawn since the view was made.
    int pagesDrawn() const { return m_drawn; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF pageSize() const;
    QRect pageRect(int page) const;
    void resizeToPages();

    const ReportPages* m_pages;
    qreal m_zoom = 1.0;
    int m_drawn = 0;
};

// The preview of a report drawn beforehand on a worker thread: its pages in
// view, zoom, print and "ذخیره PDF".
class ReportPagesPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPagesPreview(const ReportPages* pages, std::function<void()> print, QWidget* parent = nullptr);

private:
    void showPosition();

    const ReportPages* m_pages;
    ReportPagesView* m_view;
    QScrollArea* m_scroll;
    QLabel* m_position;
};

} // namespace zz
