/*
 * Shows a ready result set read-only in a maximised modal dialog, passing it through a proxy that
 * adds only the row colour. The caller keeps ownership of the model, which has to outlive the
 * dialog.
 */
#include "TList_Person_Service_F.h"

#include <MoneyDelegate.h>
#include <NamedWidget.h>

#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace zz {

namespace {

const QColor kMoneyGreen(0xC0, 0xDC, 0xC0);

// Answers the background role itself for odd rows and leaves everything else to the source model.
// Counting starts at 0, so the second visible row is the first green one.
class AlternateRows : public QIdentityProxyModel
{
public:
    using QIdentityProxyModel::QIdentityProxyModel;
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (role == Qt::BackgroundRole && index.row() % 2 == 1)
            return kMoneyGreen;
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

TList_Person_Service_F::TList_Person_Service_F(QAbstractItemModel* rows, QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TList_Person_Service_F"));
    setWindowTitle(QStringLiteral("لیست سرویس های شخص"));
    setLayoutDirection(Qt::RightToLeft);
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    DBG_4142 = named<QTableView>(QStringLiteral("DBG_4142"), this);
    DBG_4142->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBG_4142->setSelectionBehavior(QAbstractItemView::SelectRows);
    QPalette p = DBG_4142->palette();
    // Even rows get no colour from the proxy and show the palette's base, here replaced by the
    // tooltip background.
    p.setColor(QPalette::Base, p.color(QPalette::ToolTipBase));
    DBG_4142->setPalette(p);
    auto* shown = new AlternateRows(this);
    shown->setSourceModel(rows);
    DBG_4142->setModel(shown);
    DBG_4142->setItemDelegate(new MoneyDelegate(DBG_4142));
    if (rows->rowCount() > 0)
        for (int c = 0; c < rows->columnCount(); ++c)
            DBG_4142->setColumnWidth(c, 150);
    layout->addWidget(DBG_4142);
    setWindowState(Qt::WindowMaximized);
}

} // namespace zz
