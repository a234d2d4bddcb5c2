#include "QuickSearch.h"

#include "PersonSearchSql.h"

#include <Database.h>
#include <PersianInput.h>

#include <QSqlRecord>

namespace zz {

QuickSearchSource QuickSearchSource::whole(const QString& sql, const QVariantList& params)
{
    QuickSearchSource s;
    s.statement = sql;
    s.params = params;
    return s;
}

QuickSearchSource QuickSearchSource::pieces(const QString& nameColumn, const QString& idColumn,
                                            const QString& table, const QString& condition,
                                            const QString& order, const QVariantList& params)
{
    QuickSearchSource s;
    s.nameColumn = nameColumn;
    s.idColumn = idColumn;
    s.table = table;
    s.condition = condition;
    s.order = order;
    s.params = params;
    return s;
}

namespace QuickSearchSql {

namespace {

bool isWhole(const QuickSearchSource& source)
{
    return !source.statement.trimmed().isEmpty();
}

// A whole statement without the blanks and semicolons at its end, so that it
// can stand inside a sub-query.
QString wholeStatement(const QuickSearchSource& source)
{
    QString sql = source.statement;
    while (!sql.isEmpty() && (sql.back().isSpace() || sql.back() == QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

} // namespace

QuickSearchStatement base(const QuickSearchSource& source)
{
    QuickSearchStatement s;
    s.params = source.params;
    if (isWhole(source)) {
        s.sql = wholeStatement(source);
        return s;
    }
    s.sql = QStringLiteral("SELECT ") + source.nameColumn + QStringLiteral(" AS name, ") + source.idColumn +
            QStringLiteral(" AS id FROM ") + source.table;
    if (!source.condition.trimmed().isEmpty())
        s.sql += QStringLiteral(" WHERE ") + source.condition;
    if (!source.order.trimmed().isEmpty())
        s.sql += QStringLiteral(" ORDER BY ") + source.order;
    return s;
}

QuickSearchStatement page(const QuickSearchSource& source, const QString& filterText, qint64 offset,
                          qint64 limit)
{
    QuickSearchStatement s;
    s.params = source.params;
    const bool filtered = !filterText.isEmpty();
    if (isWhole(source)) {
        s.sql = QStringLiteral("SELECT * FROM (") + wholeStatement(source) + QStringLiteral(") AS qs");
        if (filtered)
            s.sql += QStringLiteral(" WHERE zz_search_key(CAST(qs.name AS text)) ILIKE ?");
    } else {
        s.sql = QStringLiteral("SELECT ") + source.nameColumn + QStringLiteral(" AS name, ") +
                source.idColumn + QStringLiteral(" AS id FROM ") + source.table;
        QStringList where;
        if (!source.condition.trimmed().isEmpty())
            where << QStringLiteral("(") + source.condition + QStringLiteral(")");
        if (filtered)
            where << QStringLiteral("zz_search_key(CAST(") + source.nameColumn +
                         QStringLiteral(" AS text)) ILIKE ?");
        if (!where.isEmpty())
            s.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        // The ID breaks ties, so that pages of equal names never overlap.
        if (source.order.trimmed().isEmpty())
            s.sql += QStringLiteral(" ORDER BY 2");
        else
            s.sql += QStringLiteral(" ORDER BY ") + source.order + QStringLiteral(", 2");
    }
    // Names are compared in their search-key form: Arabic letters, Persian
    // digits, half-spaces and blanks do not decide whether a row is found.
    if (filtered)
        s.params << PersonSearchSql::containsPattern(PersianInput::searchKey(filterText));
    s.sql += QStringLiteral(" LIMIT ? OFFSET ?");
    s.params << QVariant::fromValue(limit) << QVariant::fromValue(offset);
    return s;
}

} // namespace QuickSearchSql

namespace QuickSearchTyping {

bool accepts(QChar c)
{
    if (c.isDigit())
        return false;
    const char16_t u = c.unicode();
    if (u == u' ')
        return true;
    if ((u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
        return true;
    return (u >= 1575 && u <= 1740) || u == 1570 || u == 1572;
}

QString typed(const QString& searchText, const QString& keyText)
{
    QString result = searchText;
    for (const QChar c : keyText)
        if (accepts(c))
            result += c;
    return result;
}

QString backspace(const QString& searchText)
{
    return searchText.left(searchText.size() - 1);
}

} // namespace QuickSearchTyping

QuickSearchModel::QuickSearchModel(QObject* parent) : QAbstractTableModel(parent) {}

void QuickSearchModel::open(const QuickSearchSource& source)
{
    m_source = source;
    m_filter.clear();
    m_open = true;
    reload();
}

void QuickSearchModel::close()
{
    beginResetModel();
    m_rows.clear();
    m_more = false;
    m_open = false;
    endResetModel();
}

void QuickSearchModel::setFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    m_filter = text;
    if (m_open)
        reload();
}

void QuickSearchModel::reload()
{
    // Read before resetting, so that a failing statement leaves the rows as they were.
    QVector<Row> rows = readPage(0);
    beginResetModel();
    m_more = rows.size() == kPageRows;
    m_rows = std::move(rows);
    endResetModel();
}

QVector<QuickSearchModel::Row> QuickSearchModel::readPage(qint64 offset) const
{
    const QuickSearchStatement s = QuickSearchSql::page(m_source, m_filter, offset, kPageRows);
    QSqlQuery q = Db::exec(s.sql, s.params);
    const QSqlRecord record = q.record();
    const int nameField = record.indexOf(QStringLiteral("name"));
    const int idField = record.indexOf(QStringLiteral("id"));
    QVector<Row> rows;
    rows.reserve(kPageRows);
    while (q.next())
        rows.push_back({nameField >= 0 ? q.value(nameField).toString() : QString(),
                        idField >= 0 ? q.value(idField) : QVariant()});
    return rows;
}

QString QuickSearchModel::nameAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).name : QString();
}

QVariant QuickSearchModel::idAt(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows.at(row).id : QVariant();
}

int QuickSearchModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int QuickSearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QuickSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    const Row& row = m_rows.at(index.row());
    return index.column() == 0 ? QVariant(row.name) : row.id;
}

QVariant QuickSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("Name") : QStringLiteral("ID");
}

bool QuickSearchModel::canFetchMore(const QModelIndex& parent) const
{
    return !parent.isValid() && m_open && m_more;
}

void QuickSearchModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    const QVector<Row> rows = readPage(m_rows.size());
    m_more = rows.size() == kPageRows;
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(m_rows.size()), int(m_rows.size() + rows.size() - 1));
    m_rows += rows;
    endInsertRows();
}

bool QuickSearchAppendRow(QStringList& names, QStringList& ids, const QString& name, const QVariant& id)
{
    if (id.isNull())
        return false;
    const QString text = id.toString();
    if (text.isEmpty() || ids.contains(text))
        return false;
    names << name;
    ids << text;
    return true;
}

void QuickSearchAppendAllRows(QStringList& names, QStringList& ids, const QuickSearchSource& source)
{
    const QuickSearchStatement s = QuickSearchSql::base(source);
    QSqlQuery q = Db::exec(s.sql, s.params);
    const QSqlRecord record = q.record();
    const int nameField = record.indexOf(QStringLiteral("name"));
    const int idField = record.indexOf(QStringLiteral("id"));
    while (q.next())
        QuickSearchAppendRow(names, ids, nameField >= 0 ? q.value(nameField).toString() : QString(),
                             idField >= 0 ? q.value(idField) : QVariant());
}

} // namespace zz
