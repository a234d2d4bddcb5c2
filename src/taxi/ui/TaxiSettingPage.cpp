/*
 * Edits the settings of a shared desk through check boxes and number fields. load() copies the
 * desk into the widgets; saving goes the opposite way over a checked copy, writes it, reads it
 * back into the desk and loads again. m_editing tells whether the user has changed something since
 * the last load, and m_loading keeps load()'s own changes from counting.
 */
#include "TaxiSettingPage.h"

#include "TaxiDesk.h"

#include <NamedWidget.h>
#include <PersonGroups.h>
#include <Prompt.h>
#include <SlotGuard.h>
#include <TPerson_Group_F.h>
#include <TripStore.h>
#include <WholeNumber.h>

#include <QCheckBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <limits>

namespace zz {

namespace {

// Entry i here and entry i of kMembers are the same switch, so both lists must keep the same order
// and length. The text also names the check box and is its caption.
const char* const kFlags[] = {"select_driver_from_turn_after_insert",
                              "delete_turn_after_service",
                              "show_kind_service",
                              "show_sharh",
                              "select_entezar",
                              "select_machine_driver",
                              "add_nobat_after_etmam",
                              "alarm_turn_del_add"};

// Pointers to members let one loop read and write the switches. Box 1,
// "delete_turn_after_service", goes with deleteTurnAfterService; swapping two entries would
// silently store one switch under the other.
bool TaxiSettings::*const kMembers[] = {&TaxiSettings::selectDriverFromTurnAfterInsert,
                                        &TaxiSettings::deleteTurnAfterService,
                                        &TaxiSettings::showKindService,
                                        &TaxiSettings::showSharh,
                                        &TaxiSettings::selectEntezar,
                                        &TaxiSettings::selectMachineDriver,
                                        &TaxiSettings::addNobatAfterEtmam,
                                        &TaxiSettings::alarmTurnDelAdd};

} // namespace

TaxiSettingPage::TaxiSettingPage(TaxiDesk& desk, QWidget* parent) : QWidget(parent), m_desk(desk)
{
    setObjectName(QStringLiteral("TS_Setting"));
    auto* v = new QVBoxLayout(this);
    for (const char* flag : kFlags) {
        auto* box =
            named<QCheckBox>(QStringLiteral("DBCB_") + QLatin1String(flag), QLatin1String(flag), this);
        // toggled is emitted for setChecked() too, so load() would count as editing without the
        // m_loading test. Once true, m_editing stays true until load() clears it.
        connect(box, &QCheckBox::toggled, this, [this] { m_editing = m_editing || !m_loading; });
        m_flags << box;
        v->addWidget(box);
    }
    auto* form = new QFormLayout;
    v->addLayout(form);
    auto edit = [this, form](const char* column) {
        auto* e = named<QLineEdit>(QStringLiteral("DBE_setting_") + QLatin1String(column), this);
        // textEdited, unlike textChanged, is not emitted for setText(), so no m_loading test is
        // needed here.
        connect(e, &QLineEdit::textEdited, this, [this] { m_editing = true; });
        form->addRow(QLatin1String(column), e);
        return e;
    };
    DBE_code_user = edit("code_user");
    DBE_darsad = edit("darsad");
    DBE_driver_code_group = edit("driver_code_group");
    DBE_driver_code_sub_group = edit("driver_code_sub_group");
    auto* group =
        named<QPushButton>(QStringLiteral("BB_Driver_Group"), QStringLiteral("انتخاب گروه رانندگان"), this);
    group->setAutoDefault(false);
    connect(group, &QPushButton::clicked, this, guarded(this, &TaxiSettingPage::ChooseDriverGroup));
    v->addWidget(group);
    auto* save = named<QPushButton>(QStringLiteral("BB_Save"), QStringLiteral("Save F8"), this);
    save->setToolTip(QStringLiteral("Save F8"));
    save->setAutoDefault(false);
    connect(save, &QPushButton::clicked, this, guarded(this, &TaxiSettingPage::BB_SaveClick));
    v->addWidget(save);
    v->addStretch(1);
}

void TaxiSettingPage::load()
{
    m_loading = true;
    const TaxiSettings& s = m_desk.settings;
    for (int i = 0; i < m_flags.size(); ++i)
        m_flags[i]->setChecked(s.*kMembers[i]);
    DBE_code_user->setText(QString::number(s.codeUser));
    DBE_darsad->setText(QString::number(s.darsad));
    DBE_driver_code_group->setText(QString::number(s.driverCodeGroup));
    DBE_driver_code_sub_group->setText(QString::number(s.driverCodeSubGroup));
    m_loading = false;
    m_editing = false;
}

void TaxiSettingPage::BB_SaveClick()
{
    // Without an edit nothing is written and settingsStored is not emitted.
    if (!m_editing)
        return;
    // The values are gathered in a copy, so a refused number halfway leaves the desk's settings as
    // they were.
    TaxiSettings s = m_desk.settings;
    for (int i = 0; i < m_flags.size(); ++i)
        s.*kMembers[i] = m_flags[i]->isChecked();
    // Each upper bound fits an int, which the cast at the end of the loop relies on.
    const std::tuple<QLineEdit*, int*, qint64> numbers[] = {
        {DBE_code_user, &s.codeUser, std::numeric_limits<qint32>::max()},
        {DBE_darsad, &s.darsad, 100},
        {DBE_driver_code_group, &s.driverCodeGroup, std::numeric_limits<qint32>::max()},
        {DBE_driver_code_sub_group, &s.driverCodeSubGroup, std::numeric_limits<qint32>::max()}};
    for (const auto& [box, value, max] : numbers) {
        const QString t = box->text().trimmed();
        // An empty box is saved as 0. For the percent, " 15 " is trimmed and taken as 15, while
        // 101 is refused.
        const auto n = t.isEmpty() ? std::optional<qint64>(0) : parseWholeNumber(t, 0, max);
        if (!n) {
            // The percent is parsed again without passing the limit, so the message can name a
            // number that was only too large; text that gives no number is shown as -1.
            Prompt::error(box == DBE_darsad ? TripStore::badPercentText(parseWholeNumber(t).value_or(-1))
                                            : TripStore::badCodeText(t));
            box->setFocus();
            return;
        }
        *value = int(*n);
    }
    // Reading back after storing makes the desk and the boxes show what the database holds. The
    // signal comes last, so its receivers find the new settings in the desk.
    s.store();
    m_desk.settings = TaxiSettings::read();
    load();
    emit settingsStored();
}

void TaxiSettingPage::ChooseDriverGroup()
{
    // Two shared variables carry the choice both ways. They are set to the present group first, so
    // if the window leaves them alone the same codes are stored again.
    ChosenGroupCode = m_desk.settings.driverCodeGroup;
    ChosenSubGroupCode = m_desk.settings.driverCodeSubGroup;
    OpenPersonGroupWindow();
    TaxiSettings::storeDriverGroup(ChosenGroupCode, ChosenSubGroupCode);
    m_desk.settings = TaxiSettings::read();
    load();
}

} // namespace zz
