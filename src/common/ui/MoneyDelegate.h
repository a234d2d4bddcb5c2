#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QStyledItemDelegate>

class QAbstractItemView;

namespace zz {

// Shows money columns of a grid with a display pattern, by default
// "###,###,###,###,###,###,0" (Money::format): the cell's value is read as exact
// decimal text (numeric columns read with QSql::HighPrecision), never as a
// floating-point number. A null cell stays blank; a value that is not a number
// is shown as it is.
//
// Amounts are laid out left to right and put against the cell's right edge also
// in a right-to-left grid, so that the digits of a column line up and a minus
// sign stays in front of its number.
//
//     MoneyDelegate::install(DBG_Sup_Ins_itm, {"m_damage", "m_tariff", "m_pay"});
class MoneyDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit MoneyDelegate(QObject* parent = nullptr, const QString& pattern = QString());

    QString pattern() const { return m_pattern; }
    void setPattern(const QString& pattern) { m_pattern = pattern; }

    // The text a cell with this value shows.
    static QString text(const QVariant& value, const QString& pattern = QString());

    QString displayText(const QVariant& value, const QLocale& locale) const override;
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override;

    // Sets a MoneyDelegate (owned by the grid) on the grid's columns, given by
    // number or by field name (GridLayoutFile::fieldName, case-insensitive).
    // Returns the delegate.
    static MoneyDelegate* install(QAbstractItemView* grid, const QList<int>& columns,
                                  const QString& pattern = QString());
    static MoneyDelegate* install(QAbstractItemView* grid, const QStringList& fieldNames,
                                  const QString& pattern = QString());

private:
    QString m_pattern;
};

} // namespace zz
