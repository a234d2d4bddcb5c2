/*
 * Reads the result of a SELECT in pages and offers the rows loaded so far as a read-only table
 * model. setStatement reads the first page, and fetchMore, fetchAll and loadUntil add later ones
 * through readAfterLast and append until a page comes back shorter than asked, which marks the end
 * of the list. With key columns, each page continues from the key of the last loaded row; without
 * them it continues by row count. setStatement must come first, since refreshing and fetching do
 * nothing on an inactive model.
 */
#include "PagedQueryModel.h"

#include "Database.h"

#include <QSqlField>

#include <algorithm>

namespace zz {

namespace {

// As a subquery, the statement can be filtered and sorted by its output columns, whatever joins or
// grouping it has inside.
QString wrapped(const PagedStatement& s)
{
    return QStringLiteral("SELECT * FROM (") + s.sql + QStringLiteral(") AS pq");
}

QString orderBy(const PagedStatement& s)
{
    QStringList parts;
    // Each key column gets the same direction, because the row comparison that continues a page
    // applies a single operator to the whole key.
    for (const QString& k : s.keyColumns)
        parts << QStringLiteral("pq.") + k + (s.descending ? QStringLiteral(" DESC") : QString());
    return QStringLiteral(" ORDER BY ") + parts.join(QStringLiteral(", "));
}

// "(pq.a, pq.b) > (?, ?)", or "pq.a > ?" for one column.
QString rowComparison(const QStringList& keys, const char* op)
{
    QStringList columns;
    QStringList marks;
    for (const QString& k : keys) {
        columns << QStringLiteral("pq.") + k;
        marks << QStringLiteral("?");
    }
    // SQL compares such rows from left to right: (1, 9) comes before (2, 0), and the second column
    // decides only when the first ones are equal.
    const QString o = QLatin1Char(' ') + QLatin1String(op) + QLatin1Char(' ');
    if (keys.size() == 1)
        return columns.first() + o + marks.first();
    return QStringLiteral("(") + columns.join(QStringLiteral(", ")) + QStringLiteral(")") + o +
           QStringLiteral("(") + marks.join(QStringLiteral(", ")) + QStringLiteral(")");
}

// The text comparison lets a number 5 match the text "5". It is left out when either side is null,
// as a null also converts to an empty text.
bool sameValue(const QVariant& a, const QVariant& b)
{
    return a == b || (!a.isNull() && !b.isNull() && a.toString() == b.toString());
}

} // namespace

QString PagedStatement::orderedSql() const
{
    return keyColumns.isEmpty() ? sql : wrapped(*this) + orderBy(*this);
}

QString PagedStatement::countSql() const
{
    return QStringLiteral("SELECT count(*) FROM (") + sql + QStringLiteral(") AS pq");
}

PagedQueryModel::PagedQueryModel(QObject* parent) : QAbstractTableModel(parent) {}

void PagedQueryModel::setPageRows(int rows)
{
    // A page of 0 rows would always count as full (0 >= 0), and fetchAll would never end.
    m_pageRows = std::max(1, rows);
}

void PagedQueryModel::setColumnTitles(const QHash<QString, QString>& titles)
{
    m_titles = titles;
    if (!m_fields.isEmpty())
        emit headerDataChanged(Qt::Horizontal, 0, m_fields.count() - 1);
}

PagedQueryModel::Page PagedQueryModel::read(const QString& sql, const QVariantList& params) const
{
    QSqlQuery q = Db::exec(sql, params);
    Page page;
    // Taken from the query and not from a row, so the columns are known even when the result is
    // empty.
    page.fields = q.record();
    const int n = page.fields.count();
    while (q.next()) {
        Row row(n);
        for (int c = 0; c < n; ++c)
            row[c] = q.value(c);
        page.rows.push_back(std::move(row));
    }
    return page;
}

// The rows of the list that meet `where` (on the columns of pq), in list order.
PagedQueryModel::Page PagedQueryModel::readWhere(const QString& where, const QVariantList& values,
                                                 qint64 limit) const
{
    const PagedStatement& s = m_statement;
    QVariantList params = s.params;
    // The values are bound in the order of the placeholders: those inside the subquery, then those
    // of the condition, then the limit.
    params += values;
    params << QVariant::fromValue(limit);
    return read(wrapped(s) + QStringLiteral(" WHERE ") + where + orderBy(s) + QStringLiteral(" LIMIT ?"),
                params);
}

// The rows whose key compares by `op` with a key whose first value is not
// null; ascending, the rows without a first key follow them.
PagedQueryModel::Page PagedQueryModel::readFromKey(const QVariantList& key, const char* op,
                                                   qint64 limit) const
{
    const PagedStatement& s = m_statement;
    Page page = readWhere(rowComparison(s.keyColumns, op), key, limit);
    // PostgreSQL sorts nulls last in ascending order, and a comparison with null is never true, so
    // these rows need a query of their own. With a limit of 50 and 30 keyed rows found, it asks
    // for the remaining 20.
    if (!s.descending && page.rows.size() < limit) {
        const Page nulls =
            readWhere(QStringLiteral("pq.") + s.keyColumns.first() + QStringLiteral(" IS NULL"), {},
                      limit - page.rows.size());
        page.rows += nulls.rows;
    }
    return page;
}

PagedQueryModel::Page PagedQueryModel::readFirst(qint64 limit) const
{
    const PagedStatement& s = m_statement;
    // A start key is used only in ascending order, with one value for each key column and a first
    // value that is not null; otherwise reading starts at the top. The ">=" keeps the row that has
    // the start key itself.
    if (!s.firstKey.isEmpty() && !s.descending && s.firstKey.size() == s.keyColumns.size() &&
        !s.firstKey.first().isNull())
        return readFromKey(s.firstKey, ">=", limit);
    QVariantList params = s.params;
    params << QVariant::fromValue(limit);
    // Without key columns the LIMIT is appended directly to the caller's SQL, which therefore must
    // not end in a LIMIT or a semicolon.
    return read(s.orderedSql() + QStringLiteral(" LIMIT ?"), params);
}

// The rows after the last one loaded: keyset paging when the statement has a
// key, else OFFSET.
PagedQueryModel::Page PagedQueryModel::readAfterLast(qint64 limit) const
{
    const PagedStatement& s = m_statement;
    if (s.keyColumns.isEmpty() || m_keyFields.contains(-1) || m_rows.isEmpty()) {
        QVariantList params = s.params;
        params << QVariant::fromValue(limit) << QVariant::fromValue(qint64(m_rows.size()));
        return read(s.orderedSql() + QStringLiteral(" LIMIT ? OFFSET ?"), params);
    }
    const Row& last = m_rows.constLast();
    QVariantList key;
    for (const int f : m_keyFields)
        key << last.at(f);
    // The comparison is strict, so the key columns together must identify a row: further rows with
    // the same key as the last one would be passed over.
    const char* after = s.descending ? "<" : ">";
    if (!key.first().isNull())
        return readFromKey(key, after, limit);
    // The last row read has no first key: go on among those rows by the rest of the key.
    const QStringList rest = s.keyColumns.mid(1);
    const QString first = QStringLiteral("pq.") + s.keyColumns.first();
    QString where = first + QStringLiteral(" IS NULL");
    // After a last row with key (null, 7) in ascending order, the condition is "pq.a IS NULL AND
    // pq.b > ?" with 7 bound. With a single key column nothing tells the null rows apart, so the
    // condition matches none.
    if (!rest.isEmpty())
        where += QStringLiteral(" AND ") + rowComparison(rest, after);
    else
        where += QStringLiteral(" AND false");
    Page page = readWhere(where, key.mid(1), limit);
    // Descending, the rows with a first key follow them.
    if (s.descending && page.rows.size() < limit) {
        Page keyed = readWhere(first + QStringLiteral(" IS NOT NULL"), {}, limit - page.rows.size());
        page.rows += keyed.rows;
    }
    return page;
}

void PagedQueryModel::setStatement(const PagedStatement& statement)
{
    // readFirst works on m_statement, so the new statement is put in place before the read and the
    // old one restored if it throws. The model reset starts only after a successful read, so a
    // failure leaves the rows on display untouched.
    const PagedStatement before = m_statement;
    m_statement = statement;
    Page page;
    try {
        page = readFirst(m_pageRows);
    } catch (...) {
        m_statement = before;
        throw;
    }
    beginResetModel();
    m_active = true;
    m_fields = page.fields;
    m_keyFields.clear();
    for (const QString& k : m_statement.keyColumns)
        m_keyFields << m_fields.indexOf(k);
    m_more = page.rows.size() >= m_pageRows;
    m_rows = std::move(page.rows);
    m_total.reset();
    endResetModel();
}

void PagedQueryModel::refresh()
{
    if (!m_active)
        return;
    // Reads as many rows as are loaded now, so a list scrolled to 250 rows keeps that length with
    // a page size of 100.
    Page page = readFirst(std::max<qint64>(m_pageRows, m_rows.size()));
    const qint64 asked = std::max<qint64>(m_pageRows, m_rows.size());
    beginResetModel();
    m_fields = page.fields;
    m_more = page.rows.size() >= asked;
    m_rows = std::move(page.rows);
    m_total.reset();
    endResetModel();
}

void PagedQueryModel::refresh(const QVariantList& firstKey)
{
    // The key stays in the statement, so later plain refreshes start from it too.
    m_statement.firstKey = firstKey;
    refresh();
}

void PagedQueryModel::clear()
{
    beginResetModel();
    m_statement = {};
    m_fields.clear();
    m_rows.clear();
    m_keyFields.clear();
    m_active = false;
    m_more = false;
    m_total.reset();
    endResetModel();
}

void PagedQueryModel::append(Page&& page, qint64 asked)
{
    // A full last page leaves m_more set: 200 rows in pages of 100 take a third, empty read to
    // find the end.
    m_more = page.rows.size() >= asked;
    if (page.rows.isEmpty())
        return;
    // The last index is inclusive, which is why an empty page has to return before this call.
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + page.rows.size() - 1));
    m_rows += page.rows;
    endInsertRows();
}

bool PagedQueryModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_active && m_more;
}

void PagedQueryModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    append(readAfterLast(m_pageRows), m_pageRows);
}

void PagedQueryModel::fetchAll()
{
    // Larger and larger pages: few statements for a long list.
    qint64 rows = m_pageRows;
    while (canFetchMore()) {
        append(readAfterLast(rows), rows);
        // From a page size of 100 the reads ask for 100, 200, 400 and so on, up to 100000 rows
        // each.
        rows = std::min<qint64>(rows * 2, 100000);
    }
}

int PagedQueryModel::findRow(const QString& column, const QVariant& value) const
{
    const int f = m_fields.indexOf(column);
    if (f < 0)
        return -1;
    for (int r = 0; r < m_rows.size(); ++r)
        if (sameValue(m_rows.at(r).at(f), value))
            return r;
    return -1;
}

// Loads further pages until a row matches, and returns -1 once the list is exhausted. The rows
// read on the way stay in the model.
int PagedQueryModel::loadUntil(const QString& column, const QVariant& value)
{
    qint64 rows = m_pageRows;
    int from = 0;
    const int f = m_fields.indexOf(column);
    if (f < 0)
        return -1;
    for (;;) {
        for (int r = from; r < m_rows.size(); ++r)
            if (sameValue(m_rows.at(r).at(f), value))
                return r;
        if (!canFetchMore())
            return -1;
        // Only the newly appended rows are searched in the next round.
        from = int(m_rows.size());
        append(readAfterLast(rows), rows);
        rows = std::min<qint64>(rows * 2, 100000);
    }
}

qint64 PagedQueryModel::totalRows() const
{
    if (!m_active)
        return 0;
    if (!m_more)
        return m_rows.size();
    if (!m_total)
        m_total = Db::scalar(m_statement.countSql(), m_statement.params).toLongLong();
    // The count is kept until the next reset while fetching goes on, so rows added to the table
    // meanwhile can make the loaded number the larger one.
    return std::max<qint64>(*m_total, m_rows.size());
}

QSqlRecord PagedQueryModel::record(int row) const
{
    QSqlRecord r = m_fields;
    if (row < 0 || row >= m_rows.size()) {
        // An index out of range still gives the field names, with null values.
        r.clearValues();
        return r;
    }
    const Row& values = m_rows.at(row);
    for (int c = 0; c < values.size(); ++c)
        r.setValue(c, values.at(c));
    return r;
}

QVariant PagedQueryModel::valueAt(int row, int field) const
{
    if (row < 0 || row >= m_rows.size() || field < 0 || field >= m_rows.at(row).size())
        return {};
    return m_rows.at(row).at(field);
}

int PagedQueryModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int PagedQueryModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : m_fields.count();
}

QVariant PagedQueryModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || index.column() >= m_fields.count() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return m_rows.at(index.row()).at(index.column());
}

QVariant PagedQueryModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 &&
        section < m_fields.count()) {
        const QString name = m_fields.fieldName(section);
        return m_titles.value(name, name);
    }
    return QAbstractTableModel::headerData(section, orientation, role);
}

} // namespace zz
