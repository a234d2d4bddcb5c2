/*
 * Runs the person window, with its list, detail and tables pages. The data module m_dm holds the
 * current record and the edit state; commands change the record there and then call showCurrent(),
 * which copies it into the boxes. m_loading is set during that copying, so that event handling can
 * tell it from the user's work. A row change in the grid reaches the record through
 * currentRowChanged(), which does nothing during an insert or edit. The constructor's order
 * counts: data module, pages, signals, grid columns and, last, the standard list.
 */
#include "TPerson_F.h"
#include "PersonListModel.h"
#include "PersonWindowParts.h"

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

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QStyle>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <SlotGuard.h>

namespace zz {

using namespace person_window;

// ---- the window and the current person ------------------------------------------------------

TPerson_F::TPerson_F(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TPerson_F"));
    setWindowTitle(QStringLiteral("Person"));
    setLayoutDirection(Qt::RightToLeft);
    setAttribute(Qt::WA_DeleteOnClose);
    // Fits the work area of the main window on a 1366x768 screen.
    resize(1060, 600);

    // 1. The data module; 2. the claim registration window.
    m_dm = new TPerson_FDM(this);
    // The code tables belong to the session, not to this window, so they are opened just once;
    // QP_sex stands for the whole set in this test.
    if (!SessionLookups::instance().QP_sex.query().isActive())
        SessionLookups::instance().openCodeTables();
    m_dm->Open();
    // The data module keeps the last good registration window; the clerk is
    // told when the setting table does not hold exactly one row.
    if (!m_dm->RegistrationSettingHasOneRow())
        Prompt::info(QStringLiteral("Record Count sup_ins_itm_setting <> 1  "));

    auto* layout = new QVBoxLayout(this);
    PC_person = new QTabWidget(this);
    PC_person->setObjectName(QStringLiteral("PC_person"));
    layout->addWidget(PC_person);

    TS_List = new QWidget;
    TS_List->setObjectName(QStringLiteral("TS_List"));
    TS_Detail = new QWidget;
    TS_Detail->setObjectName(QStringLiteral("TS_Detail"));
    TS_Tables = new QWidget;
    TS_Tables->setObjectName(QStringLiteral("TS_Tables"));
    PC_person->addTab(TS_List, QStringLiteral("   List  "));
    PC_person->addTab(TS_Detail, QStringLiteral("   Detail  "));
    PC_person->addTab(TS_Tables, QStringLiteral("Tables"));

    m_list = new PersonListModel(this);
    m_list->setPersonModel(&m_dm->Q_person);

    buildListPage(TS_List);
    {
        // The detail fields scroll when the window is smaller than they need.
        auto* scroll = new QScrollArea(TS_Detail);
        scroll->setObjectName(QStringLiteral("SB_Detail"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        auto* fields = new QWidget(scroll);
        // The button row is filled together with the fields but placed below the scroll area, so
        // it stays in view while the fields scroll.
        auto* buttons = new QHBoxLayout;
        buildDetailPage(fields, buttons);
        scroll->setWidget(fields);
        auto* l = new QVBoxLayout(TS_Detail);
        l->setContentsMargins(0, 0, 0, 0);
        l->addWidget(scroll, 1);
        buttons->setContentsMargins(6, 4, 6, 6);
        l->addLayout(buttons);
    }
    buildTablesPage(TS_Tables);

    // 3. The list page; 4. the administration pages.
    PC_person->setCurrentWidget(TS_List);
    if (hasAdminRight())
        buildAdminPages();

    // Connected after the pages are built, because showCurrent() writes to their boxes; a signal
    // sent earlier, for instance during Open(), would find none.
    connect(m_dm, &TPerson_FDM::currentChanged, this, guarded(this, &TPerson_F::showCurrent));
    connect(&m_dm->Q_person, &QAbstractItemModel::modelReset, this,
            guarded(this, &TPerson_F::afterListChange));

    // 5. The grid layout; 6. placement; 7. the standard list.
    setupListColumns();
    // The stored layout is applied over the default columns, so the columns must exist first.
    GridLayoutFile::load(DBG_person, QStringLiteral("Person"));
    ShowStandardList();
}

TPerson_F::~TPerson_F() = default;

void TPerson_F::currentRowChanged()
{
    // Following the grid during an insert or edit would replace the record being worked on.
    if (m_dm->isInsertingOrEditing())
        return;
    // Grid rows are not used as data set rows directly; m_list translates them, and a negative
    // result means there is no person to select.
    const int row = m_list->dataSetRow(DBG_person->currentIndex().row());
    if (row >= 0 && m_dm->SelectRow(row))
        showCurrent();
    const int desc = m_dm->Q_person.record().indexOf(QStringLiteral("description"));
    // This text is read straight from the row in Q_person, not through the data module's current
    // record. No row or no such column empties the box.
    DBM_description_2->setPlainText(row >= 0 && desc >= 0 ? m_dm->Q_person.index(row, desc).data().toString()
                                                          : QString());
}

void TPerson_F::showCurrent()
{
    m_loading = true;
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it) {
        // setText() moves the cursor to the end and drops the undo history, so a box whose text
        // already matches is left alone. This matters when the window is refreshed during an edit.
        if (it.value()->text() != m_dm->text(it.key()))
            it.value()->setText(m_dm->text(it.key()));
    }
    for (const ListBox& l : m_lists) {
        const QVariant key = m_dm->value(l.column);
        // A null key is caught first because toInt() would turn it into 0, which could match a
        // real entry. A key missing from the list gives -1 from findData(), which also shows
        // nothing.
        l.box->setCurrentIndex(key.isNull() ? -1 : l.box->findData(key.toInt()));
    }
    DBCB_Active->setChecked(m_dm->value(QStringLiteral("active")).toInt() != 0);
    if (DBM_description->toPlainText() != m_dm->text(QStringLiteral("description")))
        DBM_description->setPlainText(m_dm->text(QStringLiteral("description")));
    DBE_up_INs_num->setText(m_dm->headInsNum());
    showAudit();
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    // The picture is loaded again just when the person changes, not on each refresh of the boxes.
    if (code != m_imageOf) {
        m_imageOf = code;
        if (code == 0 || m_dm->state() == TPerson_FDM::State::Inserting)
            person_image->hide();
        else
            ShowPersonImage(person_image, code);
    }
    // Comes after the values because it is also what locks or frees the boxes for the state the
    // data module is in now.
    setEditable(m_dm->isInsertingOrEditing());
    m_loading = false;
}

// Shows who added and who last changed the person, and when. A code of 0 gives an empty name
// without a lookup, and an invalid time gives an empty text.
void TPerson_F::showAudit()
{
    auto timeText = [this](const char* column) {
        const QDateTime t = m_dm->value(QLatin1String(column)).toDateTime();
        return t.isValid() ? Tmastdata::sdate(t) + QLatin1Char(' ') + t.toString(QStringLiteral("HH:mm:ss"))
                           : QString();
    };
    auto nameOf = [this](const char* column) {
        const qint64 code = m_dm->value(QLatin1String(column)).toLongLong();
        return code != 0 ? PersonNames::name(code) : QString();
    };
    // The order must match that of m_auditBoxes, and there may be no more boxes than the four
    // texts, since the loop runs over the boxes.
    const QString texts[] = {nameOf("ins_code_person"), timeText("ins_time"), nameOf("edi_code_person"),
                             timeText("edi_time")};
    for (int k = 0; k < m_auditBoxes.size(); ++k)
        m_auditBoxes.at(k)->setText(texts[k]);
}

// An empty list: the detail page shows no person.
void TPerson_F::showNobody()
{
    m_loading = true;
    for (QLineEdit* e : std::as_const(m_edits))
        e->clear();
    for (const ListBox& l : m_lists)
        l.box->setCurrentIndex(-1);
    DBCB_Active->setChecked(false);
    DBM_description->clear();
    DBM_description_2->clear();
    DBE_up_INs_num->clear();
    for (QLineEdit* box : std::as_const(m_auditBoxes))
        box->clear();
    person_image->hide();
    // Forgets whose picture was shown. Otherwise showCurrent() would meet the same code on that
    // person's return and leave the picture hidden.
    m_imageOf = 0;
    setEditable(false);
    m_loading = false;
}

// Text boxes become read-only, which still allows selecting and copying, while lists are disabled.
// code_person stays locked even during an edit. The code_activetype list opens just for an
// inactive person: with active = 1 it is disabled, with active = 0 it follows editable. The flag
// is read from the data module, so this must run again after it changes there.
void TPerson_F::setEditable(bool editable)
{
    for (auto it = m_edits.cbegin(); it != m_edits.cend(); ++it)
        it.value()->setReadOnly(!editable || it.key() == QLatin1String("code_person"));
    const bool active = m_dm->value(QStringLiteral("active")).toInt() != 0;
    for (const ListBox& l : m_lists)
        l.box->setEnabled(editable && !(active && l.column == QLatin1String("code_activetype")));
    DBCB_Active->setEnabled(editable);
    DBM_description->setReadOnly(!editable);
}

// Takes a TPerson_FDM::Focus value as an int and moves the focus to the matching box. None, or a
// box that is not found, leaves the focus where it is.
void TPerson_F::focusField(int focus)
{
    using F = TPerson_FDM::Focus;
    QWidget* target = nullptr;
    switch (static_cast<F>(focus)) {
    case F::FName:
        target = m_edits.value(QStringLiteral("fname"));
        break;
    case F::LName:
        target = m_edits.value(QStringLiteral("lname"));
        break;
    case F::Father:
        target = m_edits.value(QStringLiteral("father"));
        break;
    case F::NamePerson:
        target = m_edits.value(QStringLiteral("name_person"));
        break;
    case F::NationalId:
        target = m_edits.value(QStringLiteral("national_id"));
        break;
    case F::CreateType:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_CreateType"));
        break;
    case F::Relation:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_relation"));
        break;
    case F::ActiveType:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_ActiveType"));
        break;
    case F::HeadSearch:
        target = m_edits.value(QStringLiteral("up_code_person"));
        break;
    case F::Location:
        target = findChild<QComboBox*>(QStringLiteral("DBLCB_name_location"));
        break;
    case F::None:
        break;
    }
    if (target)
        target->setFocus();
}

void TPerson_F::AddPerson()
{
    if (!hasRight("ab_add")) {
        Prompt::info(kNoPermission);
        return;
    }
    // A record already being added or edited is not thrown away for a new one.
    if (m_dm->isInsertingOrEditing())
        return;
    PC_person->setCurrentWidget(TS_Detail);
    // The head and workplace searches of an earlier person are not this one's.
    E_Search_St_Person->clear();
    E_Search_Name_Location->clear();
    m_dm->NewPerson();
    showCurrent();
    m_edits.value(QStringLiteral("fname"))->setFocus();
}

void TPerson_F::EditPerson()
{
    if (!hasRight("ab_edit")) {
        Prompt::info(kNoPermission);
        return;
    }
    if (m_dm->Q_person.rowCount() == 0) // no person shown
        return;
    if (m_dm->StartEditPerson()) {
        PC_person->setCurrentWidget(TS_Detail);
        showCurrent();
    }
}

void TPerson_F::DeletePerson()
{
    if (!hasRight("ab_del")) {
        Prompt::info(kNoPermission);
        return;
    }
    if (m_dm->isInsertingOrEditing() || m_dm->Q_person.rowCount() == 0)
        return;
    // The list is read again just when DeletePerson() reports success.
    if (m_dm->DeletePerson())
        m_dm->RefreshPersonList();
}

void TPerson_F::SavePerson()
{
    if (!m_dm->isInsertingOrEditing())
        return;
    // A refused record stays in the edit state. The boxes are refreshed first, then the focus goes
    // to the field the data module names.
    if (!m_dm->ValidatePerson()) {
        showCurrent();
        focusField(static_cast<int>(m_dm->focusField()));
        return;
    }
    // The saved person stays current and listed, whatever the list's condition.
    m_placingSaved = true;
    try {
        // KeepListed() gives the data set row of the saved code, which selectDataSetRow() then
        // makes current.
        if (m_dm->SavePerson())
            selectDataSetRow(m_dm->KeepListed(m_dm->value(QStringLiteral("code_person")).toLongLong()));
    } catch (...) {
        m_placingSaved = false;
        throw;
    }
    m_placingSaved = false;
    showCurrent();
}

void TPerson_F::CancelPerson()
{
    if (!m_dm->isInsertingOrEditing())
        return;
    m_dm->CancelEdit();
    // Puts the data module's values back over what was typed.
    showCurrent();
}

void TPerson_F::ChooseGroup()
{
    OpenPersonGroupWindow();
    // The group window can be opened at any time, but its choice goes into the record just during
    // an insert or edit.
    if (!m_dm->isInsertingOrEditing())
        return;
    m_dm->setValue(QStringLiteral("code_group"), ChosenGroupCode);
    m_dm->setValue(QStringLiteral("code_sub_group"), ChosenSubGroupCode);
    showCurrent();
}

void TPerson_F::ChoosePicture()
{
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    if (code == 0)
        return;
    const QString file = FileDialogs::openFile(this, QStringLiteral("انتخاب عکس شخص"),
                                               QStringLiteral("JPEG Image (*.jpg *.jpeg)"));
    // The picture is stored at once under the person's code, not as part of SavePerson(), so no
    // edit has to be open. A person without a code was turned away above.
    if (!file.isEmpty())
        StorePersonImage(code, file);
    ShowPersonImage(person_image, code);
}

// Handles the double click on the picture, the head search's focus and the keys that link the
// search boxes with their result lists. Returning true ends the event here; the rest goes to the
// base class.
bool TPerson_F::eventFilter(QObject* watched, QEvent* event)
{
    if ((watched == person_image || watched == m_imageFrame) &&
        event->type() == QEvent::MouseButtonDblClick) {
        ChoosePicture();
        return true;
    }
    // The event is not consumed: after the head is set it still reaches the search box, which gets
    // its focus as usual. The m_loading test keeps out focus changes made while boxes are being
    // filled.
    if (watched == E_Search_St_Person && event->type() == QEvent::FocusIn && !m_loading &&
        m_dm->isInsertingOrEditing()) {
        // Entering the head search while the relation is "head": the person is
        // its own head.
        const auto* relation = findChild<QComboBox*>(QStringLiteral("DBLCB_name_relation"));
        if (relation && relation->currentText() == QStringLiteral("سرپرست")) {
            m_dm->MakeOwnHead();
            showCurrent();
        }
    }
    // The casts to QKeyEvent below are valid just because other event types leave here.
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    const bool enter = key == Qt::Key_Return || key == Qt::Key_Enter;
    if (watched == E_Search_St_Person && DBG_PS->isVisible()) {
        if (key == Qt::Key_Escape) {
            DBG_PS->hide();
            return true;
        }
        if (enter) {
            // The first Enter moves into the result list; a second one, with the focus there,
            // picks the head through pickHead().
            DBG_PS->setFocus();
            return true;
        }
    } else if (watched == E_Search_Name_Location && DBG_S_Name_Location->isVisible() && enter) {
        DBG_S_Name_Location->setFocus();
        return true;
    } else if (watched == DBG_S_Name_Location && (enter || key == Qt::Key_Escape)) {
        // Within a result list Escape does the same as Enter.
        pickLocation();
        return true;
    } else if (watched == m_edits.value(QStringLiteral("code_location")) && !enter &&
               !static_cast<QKeyEvent*>(event)->text().isEmpty() && key != Qt::Key_Escape &&
               key != Qt::Key_Tab && key != Qt::Key_Backtab) {
        // The code comes from the workplace search or list, not from typing.
        findChild<QComboBox*>(QStringLiteral("DBLCB_Name_company"))->setFocus();
        // A typed character such as 5 is dropped and the focus moves on. Keys without text, such
        // as the arrows, and Tab, Backtab, Enter and Escape are let through, so the box can still
        // be left by keyboard.
        return true;
    } else if (watched == DBG_PS && (enter || key == Qt::Key_Escape)) {
        pickHead();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// The placed widget: the work-area frame of a child window, else the window.
QWidget* TPerson_F::placed()
{
    if (auto* sub = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return sub;
    return this;
}

void TPerson_F::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The frame of a child window exists only once it is shown.
    if (!m_placed) {
        // A window can be shown many times; restoring again would undo the user's own moves and
        // resizing.
        m_placed = true;
        WindowPlacement::restore(placed(), QStringLiteral("person"));
    }
}

void TPerson_F::closeEvent(QCloseEvent* event)
{
    const qint64 code = m_dm->value(QStringLiteral("code_person")).toLongLong();
    // Leaves the current person to the session as its selected one. With no person, an earlier
    // selection is kept.
    if (code != 0)
        session().SelectedPersonCode = code;
    // The place and the grid layout are stored here because the window is deleted after closing.
    // Both use the same names as when they were loaded.
    WindowPlacement::store(placed(), QStringLiteral("person"));
    // A second close event must not write the layout again.
    if (!m_savedLayout) {
        GridLayoutFile::save(DBG_person, QStringLiteral("Person"));
        m_savedLayout = true;
    }
    QWidget::closeEvent(event);
}

} // namespace zz
