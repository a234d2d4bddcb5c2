#pragma once

#include <QWidget>

class QTabWidget;
class QTableView;

namespace zz {

class PagedQueryModel;
class RecordGrid;

// "SMS": the message queue (newest thousand rows, with what the sender did to
// each), the gateway rows and the message kinds.
class TSMS_F : public QWidget
{
    Q_OBJECT
public:
    explicit TSMS_F(QWidget* parent = nullptr);

    // Reads the queue list again (the refresh button, and after opening).
    void refreshList();
    // "SMS Password": asks, then stores the new password of the current gateway row scrambled.
    void SmsPasswordClick();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildListPage();
    QWidget* buildParameterPage();
    QWidget* buildTablesPage();

    QTabWidget* m_pages = nullptr;
    PagedQueryModel* m_queue = nullptr;
    QTableView* m_queueGrid = nullptr;
    RecordGrid* m_parameters = nullptr;
    RecordGrid* m_titles = nullptr;
};

void RegisterSmsWindow();

} // namespace zz
