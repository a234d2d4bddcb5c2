#pragma once

#include "TfrmChngLocation.h"

namespace zz {

// Moves a household to another company (Person_Company). It works as the
// workplace window does and asks and reports with the same texts.
class TfrmChngCompany : public HouseholdMoveWindow
{
    Q_OBJECT
public:
    // dm: the person list requeried after the change (may be null).
    explicit TfrmChngCompany(TPerson_FDM* dm, QWidget* parent = nullptr);
};

} // namespace zz
