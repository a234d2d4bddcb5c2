/*
 * Ties reports to the rest of the program. At registration it hands the module registry a factory
 * and a rights check for the dynamic report window, and gives the activity-log viewer class a hook
 * that builds a print submenu. From that submenu, Show and Design copy the viewer's rows into a
 * report data set and run a template file on them, while Target opens the folder the file lies in.
 * The three commands take the path from TableEventTemplatePath, so they act on the same file.
 */
#include "ReportWindows.h"

#include "ReportRunner.h"
#include "TfrmAdvReport.h"

#include <ModuleRegistry.h>
#include <Prompt.h>
#include <Rights.h>
#include <SessionState.h>
#include <Shell.h>
#include <SlotGuard.h>
#include <TemplateFiles.h>
#include <Tlog_users_table_event_F.h>

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QSqlQueryModel>

namespace zz {

namespace {

const QString kNoPermission = QStringLiteral(" No Permission  ");
const QString kTableEventTemplate = QStringLiteral("log_users_table_event");

// Reads the model when called, that is at each click, so a report holds the rows the viewer has at
// that moment and not those present when the menu was built.
ReportData tableEventData(Tlog_users_table_event_F* viewer)
{
    ReportData data;
    data.dataSets << ReadReportDataSet(QStringLiteral("DB_log_users_table_event"), viewer->model());
    return data;
}

} // namespace

QString TableEventTemplatePath()
{
    return TemplateFiles::path(QStringLiteral("Sup_Ins"), kTableEventTemplate);
}

void AddTableEventPrintMenu(Tlog_users_table_event_F* viewer)
{
    QMenu* print = viewer->popupMenu()->addMenu(QStringLiteral("چاپ "));
    print->setObjectName(QStringLiteral("N_Print"));
    QAction* show = print->addAction(QStringLiteral("Show"));
    show->setObjectName(QStringLiteral("N_Print_Show"));
    QAction* design = print->addAction(QStringLiteral("Desgin"));
    design->setObjectName(QStringLiteral("N_Print_Design"));
    QAction* target = print->addAction(QStringLiteral("Target"));
    target->setObjectName(QStringLiteral("N_Print_Target"));
    QObject::connect(show, &QAction::triggered, viewer, guarded([viewer] {
                         // Must come before the run: the progress, preview and designer windows
                         // ask ReportOutput for their parent.
                         ReportOutput::setParentWindow(viewer);
                         RunReportFile(TableEventTemplatePath(), kReportPreview, tableEventData(viewer));
                     }));
    QObject::connect(design, &QAction::triggered, viewer, guarded([viewer] {
                         ReportOutput::setParentWindow(viewer);
                         RunReportFile(TableEventTemplatePath(), kReportDesign, tableEventData(viewer));
                     }));
    QObject::connect(target, &QAction::triggered, viewer, guarded([] {
                         const QString path = TableEventTemplatePath();
                         // Done before the folder opens, so that a shipped default is already
                         // there to be found.
                         TemplateFiles::ensureInstalled(path);
                         Shell::openFolder(QFileInfo(path).absolutePath() + QLatin1Char('/'));
                         Prompt::info(QFileInfo(path).fileName());
                     }));
}

void RegisterReportWindows()
{
    ModuleRegistry::add({QStringLiteral("TfrmAdvReport"), WindowKind::Modal,
                         [](QWidget* parent) -> QWidget* { return new TfrmAdvReport(parent); },
                         [] {
                             // Evaluated at each call with the user code of the current session,
                             // not the one at registration.
                             if (HasRight(QStringLiteral("ab_AdvReport"), QStringLiteral("person_access"),
                                          session().UserCode))
                                 return true;
                             Prompt::info(kNoPermission);
                             return false;
                         },
                         false});
    Tlog_users_table_event_F::setCreatedHook(&AddTableEventPrintMenu);
}

} // namespace zz
