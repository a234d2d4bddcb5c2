#pragma once

#include <QString>

namespace zz {

class Tlog_users_table_event_F;

// Registers the report module's windows with the module registry
// (TfrmAdvReport, modal, for users with ab_AdvReport in person_access) and adds
// the print submenu to every activity-log viewer.
void RegisterReportWindows();

// The activity-log template and its commands (the viewer's "چاپ " submenu).
QString TableEventTemplatePath();
void AddTableEventPrintMenu(Tlog_users_table_event_F* viewer);

} // namespace zz
