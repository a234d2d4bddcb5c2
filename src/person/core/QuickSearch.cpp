/*
 * Turns a lookup source into SQL and serves it as a two-column model, filtered by the text typed
 * so far. A source is either a whole statement or its pieces; base() gives the plain lookup and
 * filtered() the paged one with the name filter. The model keeps the source and the filter text
 * and sets a new statement whenever either changes, so filtering happens in the database. The
 * append functions collect picked rows in two parallel lists, one of names and one of IDs, without
 * repeating an ID.
 */
#include "QuickSearch.h"

#include "PersonSearchSql.h"

#include <Database.h>
#include <PersianInput.h>

#include <QSqlRecord>

namespace zz {

// Leaves the pieces empty. A statement that is not blank is what makes isWhole() choose this form.
QuickSearchSource QuickSearchSource::whole(const QString& sql, const QVariantList& params)
{
    QuickSearchSource s;
    s.statement = sql;
    s.params = params;
    return s;
}

// Leaves statement empty, so the SQL is put together from these texts by base() and filtered().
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

// The statement wins when a source has both forms filled; the pieces are then not read.
bool isWhole(const QuickSearchSource& source)
{
    return !source.statement.trimmed().isEmpty();
}

// A whole statement without the blanks and semicolons at its end, so that it
// can stand inside a sub-query.
QString wholeStatement(const QuickSearchSource& source)
{
    // "SELECT 1 AS id ; " becomes "SELECT 1 AS id". A semicolon left at the end would break the
    // brackets filtered() puts around the text.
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
    // The aliases name and id are what the model and QuickSearchAppendAllRows look for, whatever
    // the columns are called in the table.
    s.sql = QStringLiteral("SELECT ") + source.nameColumn + QStringLiteral(" AS name, ") + source.idColumn +
            QStringLiteral(" AS id FROM ") + source.table;
    if (!source.condition.trimmed().isEmpty())
        s.sql += QStringLiteral(" WHERE ") + source.condition;
    if (!source.order.trimmed().isEmpty())
        s.sql += QStringLiteral(" ORDER BY ") + source.order;
    return s;
}

PagedStatement filtered(const QuickSearchSource& source, const QString& filterText)
{
    PagedStatement s;
    // The source's own values come first. The filter's "?" stands after those of the sub-query or
    // the condition, so its value is appended last.
    s.params = source.params;
    const bool filtered = !filterText.isEmpty();
    if (isWhole(source)) {
        // The filter is put around the statement instead of into it, so it works whatever clauses
        // the statement already has. It needs a result column called name.
        s.sql = QStringLiteral("SELECT * FROM (") + wholeStatement(source) + QStringLiteral(") AS qs");
        if (filtered)
            s.sql += QStringLiteral(" WHERE zz_search_key(CAST(qs.name AS text)) ILIKE ?");
    } else {
        s.sql = QStringLiteral("SELECT ") + source.nameColumn + QStringLiteral(" AS name, ") +
                source.idColumn + QStringLiteral(" AS id FROM ") + source.table;
        // The condition is bracketed because AND binds tighter than OR: "a = 1 OR b = 2" joined
        // bare with the filter would let rows with a = 1 through unfiltered.
        QStringList where;
        if (!source.condition.trimmed().isEmpty())
            where << QStringLiteral("(") + source.condition + QStringLiteral(")");
        if (filtered)
            where << QStringLiteral("zz_search_key(CAST(") + source.nameColumn +
                         QStringLiteral(" AS text)) ILIKE ?");
        if (!where.isEmpty())
            s.sql += QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "));
        // The ID breaks ties, so that pages of equal names never overlap;
        // without an order of its own the ID is the order key.
        if (source.order.trimmed().isEmpty())
            s.keyColumns = QStringList{QStringLiteral("id")};
        else
            s.sql += QStringLiteral(" ORDER BY ") + source.order + QStringLiteral(", 2");
    }
    // Names are compared in their search-key form: Arabic letters, Persian
    // digits, half-spaces and blanks do not decide whether a row is found.
    if (filtered)
        s.params << PersonSearchSql::containsPattern(PersianInput::searchKey(filterText));
    return s;
}

} // namespace QuickSearchSql

namespace QuickSearchTyping {

// The digit test has to come first: the Arabic-Indic digits, 1632 to 1641, lie inside the letter
// range below and would otherwise be taken. Of the code points just under that range, 1571, 1573
// and 1574 are refused.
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

// Each character is judged alone, so "a1b" adds "ab" and a key that yields just a control
// character leaves the text unchanged.
QString typed(const QString& searchText, const QString& keyText)
{
    QString result = searchText;
    for (const QChar c : keyText)
        if (accepts(c))
            result += c;
    return result;
}

// On an empty text the length asked for is -1, for which left() returns the whole string, so the
// result stays empty.
QString backspace(const QString& searchText)
{
    return searchText.left(searchText.size() - 1);
}

} // namespace QuickSearchTyping

QuickSearchModel::QuickSearchModel(QObject* parent) : PagedQueryModel(parent)
{
    setPageRows(kPageRows);
}

// The filter is cleared directly and not through setFilterText, which would run a second query
// when the model is already open.
void QuickSearchModel::open(const QuickSearchSource& source)
{
    m_source = source;
    m_filter.clear();
    reload();
}

void QuickSearchModel::close()
{
    clear();
}

// An unchanged text costs no query. While nothing is open the text is just stored, and open()
// clears it again.
void QuickSearchModel::setFilterText(const QString& text)
{
    if (text == m_filter)
        return;
    const QString before = m_filter;
    m_filter = text;
    if (!isOpen())
        return;
    try {
        reload();
    } catch (...) {
        // Puts the former text back so that filterText() goes on describing the rows still shown.
        m_filter = before;
        throw;
    }
}

void QuickSearchModel::reload()
{
    // A failing statement leaves the rows as they were.
    setStatement(QuickSearchSql::filtered(m_source, m_filter));
}

// The field is found by name, because a whole statement may return its columns in any order and
// have others besides name and id.
QString QuickSearchModel::nameAt(int row) const
{
    return valueAt(row, record().indexOf(QStringLiteral("name"))).toString();
}

QVariant QuickSearchModel::idAt(int row) const
{
    return valueAt(row, record().indexOf(QStringLiteral("id")));
}

// Two columns are shown however many fields the statement returns; a valid parent has none, as in
// any table model.
int QuickSearchModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : 2;
}

QVariant QuickSearchModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return index.column() == 0 ? QVariant(nameAt(index.row())) : idAt(index.row());
}

// Other roles and the row headers go straight to QAbstractTableModel.
QVariant QuickSearchModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return QAbstractTableModel::headerData(section, orientation, role);
    return section == 0 ? QStringLiteral("Name") : QStringLiteral("ID");
}

// Both lists grow together or not at all, so an index in one fits the other. IDs are compared as
// text: the number 5 and the string "5" count as the same.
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
    // Uses base() and not filtered(), so the search text of an open window has no influence and
    // the rows are not read in pages.
    const QuickSearchStatement s = QuickSearchSql::base(source);
    QSqlQuery q = Db::exec(s.sql, s.params);
    const QSqlRecord record = q.record();
    const int nameField = record.indexOf(QStringLiteral("name"));
    const int idField = record.indexOf(QStringLiteral("id"));
    // A result without a name column still adds its IDs, with empty names. Without an id column
    // each row has a null ID and nothing is added.
    while (q.next())
        QuickSearchAppendRow(names, ids, nameField >= 0 ? q.value(nameField).toString() : QString(),
                             idField >= 0 ? q.value(idField) : QVariant());
}

} // namespace zz
