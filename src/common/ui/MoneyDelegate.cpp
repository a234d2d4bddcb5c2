/*
 * Turns cell values into money text and fixes the direction and alignment they are painted with.
 * The view reaches the static text function through displayText, and other code can call it
 * directly for the same result without a delegate. Installing by field name only works out column
 * numbers and hands them to the overload that takes numbers.
 */
#include "MoneyDelegate.h"

#include "GridLayoutFile.h"

#include <Money.h>

#include <QAbstractItemView>

namespace zz {

MoneyDelegate::MoneyDelegate(QObject* parent, const QString& pattern)
    : QStyledItemDelegate(parent), m_pattern(pattern.isEmpty() ? Money::kDisplayPattern.toString() : pattern)
{
}

QString MoneyDelegate::text(const QVariant& value, const QString& pattern)
{
    if (!value.isValid() || value.isNull())
        return QString();
    const std::optional<Money> money = Money::fromVariant(value);
    if (!money) {
        // Text with grouping or blanks is still a number; a floating-point value
        // is not taken for money (it may have lost digits) and shows as it is.
        if (const auto parsed = value.typeId() == QMetaType::QString ? Money::parse(value.toString())
                                                                     : std::optional<Money>();
            parsed)
            return parsed->format(pattern.isEmpty() ? Money::kDisplayPattern : QStringView(pattern));
        return value.toString();
    }
    return money->format(pattern.isEmpty() ? Money::kDisplayPattern : QStringView(pattern));
}

QString MoneyDelegate::displayText(const QVariant& value, const QLocale& /*locale*/) const
{
    return text(value, m_pattern);
}

void MoneyDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    option->direction = Qt::LeftToRight;
    // AlignAbsolute keeps Qt from swapping right for left in a right-to-left layout.
    option->displayAlignment = Qt::AlignAbsolute | Qt::AlignRight | Qt::AlignVCenter;
}

MoneyDelegate* MoneyDelegate::install(QAbstractItemView* grid, const QList<int>& columns,
                                      const QString& pattern)
{
    // A view does not take ownership of a column delegate, so the grid is made its parent to free
    // it.
    auto* delegate = new MoneyDelegate(grid, pattern);
    for (const int c : columns)
        grid->setItemDelegateForColumn(c, delegate);
    return delegate;
}

MoneyDelegate* MoneyDelegate::install(QAbstractItemView* grid, const QStringList& fieldNames,
                                      const QString& pattern)
{
    QList<int> columns;
    // The model must already be set on the grid. Without one no column matches, and the returned
    // delegate is attached to nothing. Columns are matched once, so the numbers do not follow a
    // model whose columns change later.
    if (const QAbstractItemModel* model = grid->model()) {
        for (int c = 0; c < model->columnCount(); ++c) {
            if (fieldNames.contains(GridLayoutFile::fieldName(model, c), Qt::CaseInsensitive))
                columns.append(c);
        }
    }
    return install(grid, columns, pattern);
}

} // namespace zz
