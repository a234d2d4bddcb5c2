/*
 * Runs the changes that apply to a whole household, starting from the person the data module holds
 * as current. The location, company, national id and deactivation commands first require that
 * person to be a head, then hand over to a separate window and finally realign the grid.
 * Activation and deletion go straight through PersonHousehold, are refused while a person is being
 * added or edited, and reload the list only when the result is not negative.
 */
#include "PersonListModel.h"
#include "PersonWindowParts.h"
#include "TPerson_F.h"

#include <AppPaths.h>
#include <Attendance.h>
#include <ContactsExport.h>
#include <DataSetExport.h>
#include <Database.h>
#include <EnterChain.h>
#include <FileDialogs.h>
#include <GridLayoutFile.h>
#include <HouseholdChanges.h>
#include <HouseholdWindows.h>
#include <Mastdata.h>
#include <PersonGroups.h>
#include <PersonHousehold.h>
#include <PersonImage.h>
#include <PersonNames.h>
#include <PersonSearchSql.h>
#include <Prompt.h>
#include <Rights.h>
#include <RightsGrid.h>
#include <SessionLookups.h>
#include <SessionState.h>
#include <Shell.h>
#include <TPerson_FDM.h>
#include <TPerson_Group_F.h>
#include <TPerson_Image_F.h>
#include <TSMS_Send_F.h>
#include <WindowPlacement.h>

#include <QComboBox>
#include <QLineEdit>
#include <QSqlRecord>
#include <QStyle>
#include <QTableView>

namespace zz {

using namespace person_window;

// The household commands work on a head; others are refused with `message`.
bool TPerson_F::currentIsHead(const QString& message)
{
    if (PersonHousehold::IsHead(m_dm->current()))
        return true;
    Prompt::info(message);
    return false;
}

// After a household change the data module's current person is the head;
// the grid's current row follows it.
void TPerson_F::showCurrentInGrid()
{
    // A null code converts to 0, which counts as no current person and leaves the grid alone.
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    const int codeColumn = m_dm->Q_person.record().indexOf(QStringLiteral("code_person"));
    if (code == 0 || codeColumn < 0)
        return;
    for (int row = 0; row < m_list->rowCount(); ++row) {
        // codeColumn is a data set column number but also fits the grid model, because the radif
        // column is added after the data set's columns. Only the row order can differ, so the row
        // is found by its code and not by its number.
        const QModelIndex index = m_list->index(row, codeColumn);
        if (index.data().toLongLong() == code) {
            DBG_person->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect |
                                                                     QItemSelectionModel::Rows);
            DBG_person->scrollTo(index);
            return;
        }
    }
}

void TPerson_F::ChangeHouseholdLocation()
{
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    // The combo box is found by its object name, so renaming it where it is created must be
    // matched here.
    OpenChangeLocation(*m_dm, this,
                       findChild<QComboBox*>(QStringLiteral("DBLCB_name_location"))->currentText(),
                       m_edits.value(QStringLiteral("national_id"))->text());
    showCurrentInGrid();
}

void TPerson_F::ChangeHouseholdCompany()
{
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    OpenChangeCompany(*m_dm, this, findChild<QComboBox*>(QStringLiteral("DBLCB_Name_company"))->currentText(),
                      m_edits.value(QStringLiteral("national_id"))->text());
    showCurrentInGrid();
}

void TPerson_F::ChangeHeadNationalId()
{
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    // Both values come from the data module here, not from the edit boxes as in the location and
    // company commands.
    OpenChangeNationalId(*m_dm, this, m_dm->text(QStringLiteral("national_id")),
                         m_dm->text(QStringLiteral("name_person")));
    showCurrentInGrid();
}

void TPerson_F::DeactivateHousehold()
{
    if (!hasAdminRight()) {
        Prompt::info(QStringLiteral(" No Permission "));
        return;
    }
    if (!currentIsHead(PersonHousehold::kNotHead))
        return;
    OpenDeactivateHousehold(*m_dm, this, m_edits.value(QStringLiteral("national_id"))->text());
    showCurrentInGrid();
}

void TPerson_F::ActivateHousehold()
{
    if (m_dm->isInsertingOrEditing())
        return;
    // The record is copied first because the requery needs its up_national_id after the activation
    // has run.
    const QSqlRecord head = m_dm->current();
    // Zero still counts as done; only a negative result skips the requery.
    if (PersonHousehold::ActivateHousehold(head) >= 0) {
        HouseholdChanges::RequeryPersonListAt(*m_dm, head.value(QStringLiteral("up_national_id")).toString());
        showCurrentInGrid();
    }
}

void TPerson_F::DeleteHousehold()
{
    if (m_dm->isInsertingOrEditing())
        return;
    if (PersonHousehold::DeleteHousehold(m_dm->current()) >= 0)
        m_dm->RefreshPersonList();
}

} // namespace zz
