#pragma once

#include "ReportDocument.h"

#include <QDialog>
#include <functional>

class QAction;
class QLabel;
class QProgressBar;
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
    // Pages were added (only they are drawn again) or, with all, changed.
    void pagesChanged(bool all = false);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QSizeF pageSize() const;
    QRect pageRect(int page) const;
    void resizeToPages();

    const ReportPages* m_pages;
    qreal m_zoom = 1.0;
    int m_drawn = 0;
    int m_count = 0; // the pages the view was sized for
};

class ReportPageBuilder;

// The preview of a report drawn on a worker thread: its pages in view, zoom,
// print and "ذخیره PDF". Given the builder still drawing them, it shows the
// pages as they come ("صفحه n از حداقل m" and the share of the rows laid out);
// print and PDF wait until the last page is there.
class ReportPagesPreview : public QDialog
{
    Q_OBJECT
public:
    ReportPagesPreview(const ReportPages* pages, std::function<void()> print, QWidget* parent = nullptr);
    ReportPagesPreview(ReportPageBuilder* builder, std::function<void()> print, QWidget* parent = nullptr);

private:
    void showPosition();
    void showProgress();
    bool building() const;

    const ReportPages* m_pages;
    ReportPageBuilder* m_builder = nullptr;
    ReportPagesView* m_view;
    QScrollArea* m_scroll;
    QLabel* m_position;
    QProgressBar* m_progress = nullptr;
    QAction* m_progressAction = nullptr;
    QAction* m_progressSeparator = nullptr;
    QAction* m_print = nullptr;
    QAction* m_pdf = nullptr;
};

} // namespace zz
