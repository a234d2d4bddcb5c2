#pragma once

#include <QAbstractTableModel>
#include <QHash>
#include <QSqlRecord>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

#include <optional>

namespace zz {

// A list statement that is read a page at a time.
//
// `sql` names the rows ("SELECT ... FROM ... WHERE ..."), with '?' for the
// bound `params`. Table, column and condition texts come from constants of the
// calling code; typed values go into params.
//
// With an order key (`keyColumns`, result columns, together unique: the last
// one is usually the row's code) the rows come in that order and each next
// page starts after the last row read (keyset paging: an index on the key
// serves every page as fast as the first, and a row stored meanwhile moves no
// page). Only the first key column may hold NULL (it sorts last ascending,
// first descending, as PostgreSQL does); the `sql` then has no ORDER BY.
// Without a key the statement keeps its own ORDER BY and pages are read with
// OFFSET.
struct PagedStatement
{
    QString sql;
    QVariantList params;
    QStringList keyColumns;
    bool descending = false;
    // The key of the list's first row, when the caller knows it (no row of the
    // list comes before it): the first page is read from there on, which an
    // index on the key reaches at once however far into the order the list
    // begins. Ascending keys only; empty: from the start. The whole list
    // (orderedSql, countSql) does not use it.
    QVariantList firstKey = {};

    // The whole list in its order: the statement a command over every row runs
    // (an export reads it to the end, a count wraps it).
    QString orderedSql() const;
    // "SELECT count(*) ..." over the whole list.
    QString countSql() const;
};

// The rows of a PagedStatement as a read-only table: the first page when the
// statement is set, the next one whenever a view asks for more (a grid
// scrolled to its end calls fetchMore). Column titles are the field names;
// record() / record(row) read like QSqlQueryModel's.
//
// Database errors are thrown (DbError); a failed read leaves the rows as
// they were.
class PagedQueryModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int kDefaultPageRows = 200;

    explicit PagedQueryModel(QObject* parent = nullptr);

    void setPageRows(int rows);
    int pageRows() const { return m_pageRows; }
    // Column titles by field name, for the fields of every statement set
    // (the field name is the title of a field without one).
    void setColumnTitles(const QHash<QString, QString>& titles);

    // Runs the statement and reads its first page (a model reset).
    void setStatement(const PagedStatement& statement);
    const PagedStatement& statement() const { return m_statement; }
    bool hasStatement() const { return m_active; }
    // Runs the statement again, reading as many rows as were loaded (at least a page).
    void refresh();
    // The same with the statement's first key found again (the list's first
    // row may have changed since).
    void refresh(const QVariantList& firstKey);
    // Drops the rows and the statement.
    void clear();

    // Every row has been read.
    bool isComplete() const { return !m_more; }
    // Reads to the end of the list.
    void fetchAll();
    // Reads on until a row whose `column` holds `value` is loaded; its row, or
    // -1 when the list has none.
    int loadUntil(const QString& column, const QVariant& value);
    // The row already loaded whose `column` holds `value`, or -1.
    int findRow(const QString& column, const QVariant& value) const;

    // The number of rows of the whole list, counted on the server (once per
    // run of the statement; when every row is loaded, without asking).
    qint64 totalRows() const;

    QSqlRecord record() const { return m_fields; }
    QSqlRecord record(int row) const;
    // The value of field number `field` in a loaded row (null outside the rows).
    QVariant valueAt(int row, int field) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent = {}) const override;
    void fetchMore(const QModelIndex& parent = {}) override;

private:
    using Row = QVector<QVariant>;
    struct Page
    {
        QSqlRecord fields;
        QVector<Row> rows;
    };
    Page read(const QString& sql, const QVariantList& params) const;
    Page readWhere(const QString& where, const QVariantList& values, qint64 limit) const;
    Page readFromKey(const QVariantList& key, const char* op, qint64 limit) const;
    Page readFirst(qint64 limit) const;
    Page readAfterLast(qint64 limit) const;
    void append(Page&& page, qint64 asked);

    PagedStatement m_statement;
    QSqlRecord m_fields;
    QVector<Row> m_rows;
    QVector<int> m_keyFields; // field numbers of the key columns
    int m_pageRows = kDefaultPageRows;
    bool m_active = false;
    bool m_more = false;
    mutable std::optional<qint64> m_total;
    QHash<QString, QString> m_titles;
};

} // namespace zz
