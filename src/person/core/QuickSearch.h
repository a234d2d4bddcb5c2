#pragma once

#include <PagedQueryModel.h>

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVector>

namespace zz {

// What a quick search lists: rows with the columns Name and ID.
//
// Either a whole statement (whose columns are called name and id, unquoted),
// or the pieces of one: a name column, an ID column, a table and optionally a
// condition and an order. Table, column, condition and order texts come from
// constants of the calling code; values go into params ('?' placeholders).
struct QuickSearchSource
{
    QString statement;
    QString nameColumn;
    QString idColumn;
    QString table;
    QString condition;
    QString order;
    QVariantList params;

    static QuickSearchSource whole(const QString& sql, const QVariantList& params = {});
    static QuickSearchSource pieces(const QString& nameColumn, const QString& idColumn, const QString& table,
                                    const QString& condition = {}, const QString& order = {},
                                    const QVariantList& params = {});
};

struct QuickSearchStatement
{
    QString sql;
    QVariantList params;
};

namespace QuickSearchSql {

// The lookup statement itself: the whole statement, or "select <name> as Name ,
// <id> as ID from <table> [where <condition>] [order by <order>]".
QuickSearchStatement base(const QuickSearchSource& source);

// The rows whose Name holds filterText (searched as text: "%", "_", "\" and
// quotes are plain characters; case is ignored), read a page at a time; an
// empty filter lists every row. Rows come in the statement's order, then by
// ID, so pages never overlap; pieces without an order are paged by their ID.
PagedStatement filtered(const QuickSearchSource& source, const QString& filterText);

} // namespace QuickSearchSql

// The type-ahead of the quick-search window: which typed characters go into
// the search text. A blank, the Latin letters A-Z and a-z, and the Persian
// letters (code points 1575 to 1740, and 1570 and 1572) are taken; digits of
// any script and every other character are ignored.
namespace QuickSearchTyping {

bool accepts(QChar c);

// The search text after typing `keyText` (the text of one key event).
QString typed(const QString& searchText, const QString& keyText);

// The search text after Backspace.
QString backspace(const QString& searchText);

} // namespace QuickSearchTyping

// The rows of a quick search, read a page at a time as the grid scrolls down
// (the shared PagedQueryModel), filtered on the server by the search text.
// Never reads a whole large table. Shows two columns: Name and ID.
class QuickSearchModel : public PagedQueryModel
{
    Q_OBJECT
public:
    static constexpr int kPageRows = 200;

    explicit QuickSearchModel(QObject* parent = nullptr);

    // Opens the source with an empty search text (the first page).
    void open(const QuickSearchSource& source);
    // Drops the rows (the source is kept until the next open).
    void close();
    bool isOpen() const { return hasStatement(); }

    void setFilterText(const QString& text);
    QString filterText() const { return m_filter; }

    QString nameAt(int row) const;
    QVariant idAt(int row) const;

    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

private:
    void reload();

    QuickSearchSource m_source;
    QString m_filter;
};

// Every row of the source whose ID is not null and not yet in ids is appended
// (Name to names, ID to ids) in the statement's order.
void QuickSearchAppendAllRows(QStringList& names, QStringList& ids, const QuickSearchSource& source);

// Appends one picked row unless its ID is null, empty or already listed; true when appended.
bool QuickSearchAppendRow(QStringList& names, QStringList& ids, const QString& name, const QVariant& id);

} // namespace zz
