#pragma once

#include <QDialog>

class QAbstractItemModel;
class QTableView;

namespace zz {

// The per-person service list "لیست سرویس های شخص": the rows operation 4142
// answered with, every column as it comes, each 150 pixels wide; odd rows
// money green on the pale yellow of the grid.
class TList_Person_Service_F : public QDialog
{
    Q_OBJECT

public:
    TList_Person_Service_F(QAbstractItemModel* rows, QWidget* parent = nullptr);

    QTableView* DBG_4142 = nullptr;
};

} // namespace zz
