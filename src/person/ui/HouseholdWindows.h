#pragma once

#include <QString>

class QWidget;

namespace zz {

class TPerson_FDM;

// Openers of the household windows. Each fills the window's shown values and
// shows it modally; a change made there requeries dm.Q_person and makes the
// household's head the current person of dm.
//
// The person list's commands check what they check before calling these (the
// current row is a head; for the deactivation, the ab_admin right).

// The workplace of the household: its present name and the head's number.
void OpenChangeLocation(TPerson_FDM& dm, QWidget* parent, const QString& workplaceName,
                        const QString& headNationalId);
// The company of the household: its present name and the head's number.
void OpenChangeCompany(TPerson_FDM& dm, QWidget* parent, const QString& companyName,
                       const QString& headNationalId);
// The head's national id: its present number and name.
void OpenChangeNationalId(TPerson_FDM& dm, QWidget* parent, const QString& headNationalId,
                          const QString& headName);
// Deactivation of the household of dm's current person (mode "SINGLE").
void OpenDeactivateHousehold(TPerson_FDM& dm, QWidget* parent, const QString& headNationalId);
// Deactivation of every household listed in Person_National_temp with
// Active = 0 (mode "PACHAGE").
void OpenPackageDeactivation(QWidget* parent);

} // namespace zz
