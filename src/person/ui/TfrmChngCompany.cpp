/*
 * Sets up the shared household move window for companies: the lookup offers Name_Company with
 * Code_Copany from Person_Company, the picked code goes to HouseholdChanges::ChangeCompany, and
 * the keys, layout and confirming come from HouseholdMoveWindow.
 */
#include "TfrmChngCompany.h"

namespace zz {

TfrmChngCompany::TfrmChngCompany(TPerson_FDM* dm, QWidget* parent)
    : HouseholdMoveWindow(
          HouseholdMoveSetup{
              QStringLiteral("TfrmChngCompany"),
              QStringLiteral("تغییر  شرکت سرپرست و خانواده تحت پوشش"),
              QStringLiteral("edtCompany"),
              QStringLiteral("edtCompanyID"),
              QStringLiteral("شرکت :"),
              QuickSearchSource::pieces(QStringLiteral("Name_Company"), QStringLiteral("Code_Copany"),
                                        QStringLiteral("Person_Company")),
              &HouseholdChanges::ChangeCompany,
          },
          dm, parent)
{
}

} // namespace zz
