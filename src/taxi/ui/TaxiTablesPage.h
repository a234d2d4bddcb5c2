#pragma once

#include <QWidget>

#include <functional>

class QTabWidget;
class QTableView;
class QLineEdit;
class QSortFilterProxyModel;

namespace zz {

class BaseListModel;
struct TaxiDesk;

// The " Tables " page of the dispatch window: one sub-page per base list
// (drivers, cars, routes, kinds, turn queue, waiting list, reservations),
// each a grid with Add, Del, Edit, Save and Cancel. The drivers, cars,
// routes and kinds need ab_admin to change; the queues are everyone's.
// Queue rows are stamped with the time whenever they are posted, so an
// edited driver moves to the end of the queue; a person stands in a queue once.
class TaxiTablesPage : public QWidget
{
    Q_OBJECT
public:
    TaxiTablesPage(TaxiDesk& desk, QWidget* parent = nullptr);

    // The lists are read (the window's opening).
    void openLists();
    void showList(const QString& subPageName);

    // The commands of a list, by its grid's name ("DBG_turn").
    void add(const QString& grid);
    void del(const QString& grid);
    void edit(const QString& grid);
    bool save(const QString& grid);
    void cancel(const QString& grid);
    bool isEditing(const QString& grid) const;
    // A list has a row being added or edited.
    bool hasPendingEdits() const;
    BaseListModel* model(const QString& grid) const;

    // E_Search_Path: routes whose name holds the text, or all by code.
    void searchPath(const QString& text);

signals:
    // Drivers, cars, routes or kinds were stored: the trip form's lists change.
    void lookupsChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct List
    {
        QString grid;
        QTableView* view = nullptr;
        BaseListModel* model = nullptr;
        QSortFilterProxyModel* shown = nullptr; // the grid's rows (the route search filters them)
        bool adminOnly = false;
        bool lookup = false; // named by the trip form
        bool editing = false;
    };
    List* find(const QString& grid);
    const List* find(const QString& grid) const;
    void addList(const char* subPage, const char* caption, const char* grid, const char* table,
                 const char* personColumn, bool adminOnly, bool lookup, const char* order);
    bool allowed(const List& list) const;
    int currentRow(const List& list) const;

    TaxiDesk& m_desk;
    QTabWidget* PC_Tables = nullptr;
    QLineEdit* E_Search_Path = nullptr;
    QList<List> m_lists;
};

} // namespace zz
