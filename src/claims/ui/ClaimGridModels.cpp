/*
 * Dresses the loaded claim data for the two grids: raw field names become Persian titles, amounts
 * are formatted, finalised documents are coloured and rows are sorted. The row proxy learns which
 * field a column holds from the source query's record, so formatting, editing and comparing all go
 * through fieldOf. A typed value is not stored here; setData passes it to the commit function and
 * returns its answer. The clicked column and its order are kept as a pair that clickTitle,
 * showServerOrder and clearOrder set together, headerData uses the column for the bold title, and
 * nextOrder reads both.
 */
#include "ClaimGridModels.h"

#include <ClaimHeaderList.h>
#include <Money.h>
#include <PagedQueryModel.h>

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QHash>
#include <QSqlRecord>

namespace zz {

namespace {

const QHash<QString, QString>& headerTitles()
{
    static const QHash<QString, QString> titles{
        {QStringLiteral("id_sup_ins_hdr"), QStringLiteral("ردیف")},
        {QStringLiteral("final_date"), QStringLiteral(" ثبت نهایی")},
        {QStringLiteral("name_type"), QStringLiteral("نوع سند")},
        {QStringLiteral("num_sup_ins_hdr"), QStringLiteral("شماره سند")},
        {QStringLiteral("code_type"), QStringLiteral("کد نوع س")},
    };
    return titles;
}

const QHash<QString, QString>& rowTitles()
{
    // Built once on first use. A field without an entry is shown under its raw name, because
    // headerData falls back to the key.
    static const QHash<QString, QString> titles{
        {QStringLiteral("id_sup_ins_hdr"), QStringLiteral("کد")},
        {QStringLiteral("itm_regdate"), QStringLiteral("تاریخ ثبت")},
        {QStringLiteral("num_doc"), QStringLiteral("سند")},
        {QStringLiteral("sdate"), QStringLiteral("تاریخ نسخه")},
        {QStringLiteral("nano"), QStringLiteral("کد ملی")},
        {QStringLiteral("name_person"), QStringLiteral("نام پرسنل اصلی")},
        {QStringLiteral("sub_name_person"), QStringLiteral("تحت تکفل")},
        {QStringLiteral("code_service"), QStringLiteral("کد سرویس")},
        {QStringLiteral("name_service"), QStringLiteral("نام سرویس")},
        {QStringLiteral("m_damage"), QStringLiteral("خسارت")},
        {QStringLiteral("m_price"), QStringLiteral("تعرفه")},
        {QStringLiteral("m_repare"), QStringLiteral("غرامت")},
        {QStringLiteral("code_person"), QStringLiteral("کد پرسنل")},
        {QStringLiteral("num_let"), QStringLiteral("شماره نامه")},
        {QStringLiteral("name_location"), QStringLiteral("توضیحات/ شرایط")},
        {QStringLiteral("name_or_sub_name"), QStringLiteral("نام اصلی یا تحت تکفل")},
    };
    return titles;
}

const QString kRowNumberTitle = QStringLiteral("ردیف");

// Decides both the number format and the comparison by value. m_price counts here but not in
// isTypedField, so the tariff is drawn as an amount yet cannot be typed over.
bool isMoneyField(const QString& field)
{
    return field == QLatin1String("m_damage") || field == QLatin1String("m_price") ||
           field == QLatin1String("m_repare");
}

bool isTypedField(const QString& field)
{
    return field == QLatin1String("m_damage") || field == QLatin1String("m_repare") ||
           field == QLatin1String("num_let") || field == QLatin1String("name_location");
}

} // namespace

// ---- header grid ------------------------------------------------------------------------

ClaimHeaderGridModel::ClaimHeaderGridModel(QObject* parent) : QIdentityProxyModel(parent) {}

QStringList ClaimHeaderGridModel::shownFields()
{
    return {QStringLiteral("id_sup_ins_hdr"), QStringLiteral("final_date"), QStringLiteral("name_type"),
            QStringLiteral("num_sup_ins_hdr"), QStringLiteral("code_type")};
}

QVariant ClaimHeaderGridModel::data(const QModelIndex& index, int role) const
{
    if (role == Qt::BackgroundRole || role == Qt::ForegroundRole) {
        // An identity proxy keeps row numbers unchanged, so index.row() can address the list's
        // record without mapping.
        const auto* list = qobject_cast<const ClaimHeaderList*>(sourceModel());
        // A null or absent final_edit converts to 0, which leaves the row in its normal colours.
        if (list && list->record(index.row()).value(QStringLiteral("final_edit")).toInt() != 0)
            return role == Qt::BackgroundRole ? QVariant(QBrush(QColor(175, 216, 216)))
                                              : QVariant(QBrush(QColor(Qt::blue)));
    }
    return QIdentityProxyModel::data(index, role);
}

QVariant ClaimHeaderGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole) {
        // The source's header text serves as the lookup key, so the source has to keep the raw
        // field names as its titles.
        const QString field =
            sourceModel() ? sourceModel()->headerData(section, orientation, role).toString() : QString();
        return headerTitles().value(field, field);
    }
    return QIdentityProxyModel::headerData(section, orientation, role);
}

// ---- row grid ------------------------------------------------------------------------------

ClaimRowGridModel::ClaimRowGridModel(QObject* parent) : QSortFilterProxyModel(parent) {}

QVariant ClaimRowGridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    // The number comes from the proxy row, so it stays 1, 2, 3 down the grid after sorting; source
    // row 7 sorted to the top shows 1.
    if (index.column() == 0)
        return role == Qt::DisplayRole ? QVariant(index.row() + 1) : QVariant();
    const QModelIndex source = mapToSource(index);
    // The proxy column is used directly as a column of the source record. This holds as long as
    // the class filters out no columns.
    const QString field = fieldOf(index.column());
    if (isMoneyField(field) && (role == Qt::DisplayRole || role == Qt::EditRole)) {
        const auto m = Money::fromVariant(source.data(Qt::DisplayRole));
        // A value that cannot be read as money is passed on as the source has it, not blanked.
        if (!m)
            return source.data(role);
        // The editor gets the plain text, so the display pattern's separators do not end up in the
        // typed value.
        return role == Qt::DisplayRole ? QVariant(m->format(u"###,###,###,###,###,0"))
                                       : QVariant(m->toString());
    }
    if (role == Qt::TextAlignmentRole && isMoneyField(field))
        return int(Qt::AlignVCenter | Qt::AlignLeft);
    return source.data(role);
}

bool ClaimRowGridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !m_commit || !(flags(index) & Qt::ItemIsEditable))
        return false;
    // The commit function expects a source row, which differs from the grid row once the rows are
    // sorted. No dataChanged is emitted here, so the grid repaints the cell when the source
    // reports its change.
    const QModelIndex source = mapToSource(index);
    return m_commit(source.row(), fieldOf(index.column()), value.toString());
}

Qt::ItemFlags ClaimRowGridModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_inGridEntry && isTypedField(fieldOf(index.column())))
        f |= Qt::ItemIsEditable;
    return f;
}

QVariant ClaimRowGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal) {
        if (role == Qt::DisplayRole) {
            if (section == 0)
                return kRowNumberTitle;
            const QString field = fieldOf(section);
            return rowTitles().value(field, field);
        }
        if (role == Qt::FontRole && section == m_boldColumn && section > 0) {
            QFont bold;
            bold.setBold(true);
            return bold;
        }
        return {};
    }
    // Numbers follow the shown position; the base class would return the source row's header,
    // which travels with a sorted row.
    if (role == Qt::DisplayRole)
        return section + 1;
    return QSortFilterProxyModel::headerData(section, orientation, role);
}

QStringList ClaimRowGridModel::shownFields()
{
    return {QStringLiteral("radif"),           QStringLiteral("id_sup_ins_hdr"),
            QStringLiteral("itm_regdate"),     QStringLiteral("num_doc"),
            QStringLiteral("sdate"),           QStringLiteral("nano"),
            QStringLiteral("name_person"),     QStringLiteral("sub_name_person"),
            QStringLiteral("code_service"),    QStringLiteral("name_service"),
            QStringLiteral("m_damage"),        QStringLiteral("m_repare"),
            QStringLiteral("num_let"),         QStringLiteral("name_location"),
            QStringLiteral("name_or_sub_name")};
}

int ClaimRowGridModel::columnOf(const QString& field) const
{
    const auto* sql = qobject_cast<const PagedQueryModel*>(sourceModel());
    if (!sql)
        return -1;
    // indexOf gives -1 for an unknown field, the same answer as for a source of another type.
    const int c = sql->record().indexOf(field);
    return c;
}

QString ClaimRowGridModel::fieldOf(int column) const
{
    const auto* sql = qobject_cast<const PagedQueryModel*>(sourceModel());
    // The empty name matches no money or typed field, so such a column is neither formatted nor
    // editable.
    if (!sql || column < 0)
        return {};
    return sql->record().fieldName(column);
}

bool ClaimRowGridModel::lessThan(const QModelIndex& left, const QModelIndex& right) const
{
    // Amounts come as numeric text: they sort by value.
    if (isMoneyField(fieldOf(left.column()))) {
        // As text "1000" would sort before "900"; as amounts 900 comes first. If either side is
        // not an amount, the base comparison decides.
        const auto a = Money::fromVariant(left.data(Qt::DisplayRole));
        const auto b = Money::fromVariant(right.data(Qt::DisplayRole));
        if (a && b)
            return *a < *b;
    }
    return QSortFilterProxyModel::lessThan(left, right);
}

Qt::SortOrder ClaimRowGridModel::nextOrder(int column) const
{
    return column == m_boldColumn && m_order == Qt::AscendingOrder ? Qt::DescendingOrder : Qt::AscendingOrder;
}

void ClaimRowGridModel::clickTitle(int column)
{
    if (column <= 0)
        return;
    // Must be worked out before m_boldColumn changes: with the new column already stored and
    // m_order still ascending, a first click would sort descending.
    const Qt::SortOrder order = nextOrder(column);
    sort(column, order);
    m_boldColumn = column;
    m_order = order;
    // The whole header is announced because the previously bold title changes as well as the new
    // one.
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ClaimRowGridModel::showServerOrder(int column, Qt::SortOrder order)
{
    if (column <= 0)
        return;
    // Removes the proxy's own sorting so the rows appear in the order the server returned them.
    sort(-1);
    m_boldColumn = column;
    m_order = order;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

void ClaimRowGridModel::clearOrder()
{
    // Both are tested because a server order leaves sortColumn at -1 while a title is still bold.
    if (m_boldColumn < 0 && sortColumn() < 0)
        return;
    sort(-1);
    m_boldColumn = -1;
    m_order = Qt::AscendingOrder;
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

} // namespace zz
