#pragma once

#include <QIdentityProxyModel>

namespace zz {

// The trip list's column titles and its yes/no cells ("✓" or blank) over the
// list's model, whose first columns are the grid's columns in order.
class TripListTitles : public QIdentityProxyModel
{
    Q_OBJECT
public:
    // The number of columns the grid shows; the rest are codes the form reads.
    static constexpr int kShownColumns = 18;

    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
};

} // namespace zz
