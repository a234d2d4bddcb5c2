#pragma once

#include <MaintenanceRepairs.h>

#include <QDialog>

namespace zz {

// The date-conversion tool (object name "Tmastdata", caption "convert"): fills
// the registration dates of persons (start_RegDate_person) or of claim rows
// (Start_RegDate_Itm, not visible) from their entry time stamps.
class TmastdataWindow : public QDialog
{
    Q_OBJECT
public:
    explicit TmastdataWindow(QWidget* parent = nullptr);

    void start_RegDate_personClick();
    void Start_RegDate_ItmClick();

private:
    void fill(MaintenanceRepairs::RegDateTable table, const QString& caption);
};

} // namespace zz
