#pragma once

#include <TableEventSearch.h>

#include <QDialog>

#include <functional>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QSqlQueryModel;
class QTableView;

namespace zz {

// The activity-log viewer: a search panel over log_users_table_event, the
// grid of the rows found with the names of both persons, and a popup menu
// (spreadsheet export). Opened modally and maximised.
class Tlog_users_table_event_F : public QDialog
{
    Q_OBJECT
public:
    explicit Tlog_users_table_event_F(QWidget* parent = nullptr);

    // Creates the window, shows it maximised and modal, and destroys it.
    static void showModal(QWidget* parent);

    // What the search panel holds now.
    TableEventFilter filter() const;

    // BB_Report: runs the search of the panel.
    void Search();
    // "خروج به اگسل": the current result to a spreadsheet file; returns its path.
    QString ExportToExcel();

    QSqlQueryModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    // The popup menu of the grid and the panel (the print commands join it).
    QMenu* popupMenu() const { return m_popup; }

    // Run at the end of every viewer's construction: another module adds its
    // commands (the report module its print submenu) without this one
    // depending on it.
    using CreatedHook = std::function<void(Tlog_users_table_event_F*)>;
    static void setCreatedHook(CreatedHook hook);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Runs the statement into the grid; returns the number of rows found.
    int open(const TableEventStatement& statement);
    QGroupBox* radioGroup(const char* name, const QString& title, const QStringList& items,
                          QButtonGroup** group);
    QLineEdit* edit(const char* name, const QString& placeholder);

    QLineEdit* m_codePerson = nullptr;
    QLineEdit* m_codePerson2 = nullptr;
    QButtonGroup* m_event = nullptr;
    QButtonGroup* m_table = nullptr;
    QLineEdit* m_dateFrom = nullptr;
    QLineEdit* m_dateTo = nullptr;
    QLineEdit* m_description = nullptr;
    QLineEdit* m_description2 = nullptr;
    QPushButton* m_report = nullptr;
    QTableView* m_grid = nullptr;
    QSqlQueryModel* m_model = nullptr;
    QMenu* m_popup = nullptr;
};

} // namespace zz
