#pragma once

#include <ClaimPersonSummary.h>

#include <QDialog>

class QTableView;

namespace zz {

// The per-person summary window "گزارش سر جمع": the person's totals by document
// type, service and section type, his family's, and the ceiling tables. Enter
// or Esc in a total grid closes it.
class TSup_Ins_Rep_F : public QDialog
{
    Q_OBJECT

public:
    TSup_Ins_Rep_F(const ClaimPersonSummary::Person& person, QWidget* parent = nullptr);

    ClaimPersonSummary& summary() { return m_summary; }

    QTableView* DBG_SarJame_Type = nullptr;
    QTableView* DBGrid1 = nullptr;
    QTableView* DBG_S_Type_Service = nullptr;
    QTableView* DBGrid4 = nullptr;
    QTableView* DBGrid2 = nullptr;
    QTableView* DBGrid3 = nullptr;
    QTableView* DBGrid5 = nullptr;
    QTableView* DBGrid6 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ClaimPersonSummary m_summary;
};

} // namespace zz
