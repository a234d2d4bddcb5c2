/*
 * Builds the windows that move a whole household to another row of a code table, together with the
 * widget helpers that other household windows use. A HouseholdMoveSetup supplies the texts, the
 * lookup and the change function, and HouseholdMoveWindow does the rest. The opener fills the two
 * labels, each show empties the pick, the lookup keys fill the visible name and the hidden ID, and
 * confirm passes the head's number and that ID to the change function. The labels and boxes are
 * themselves the state: confirm reads its input back from them.
 */
#include "TfrmChngLocation.h"

#include "TfrmQSearch.h"

#include <NamedWidget.h>

#include <TPerson_FDM.h>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <SlotGuard.h>

namespace zz {

// ---- lookup box keys -------------------------------------------------------------------------

QuickPickKeys* lookupKeys(QLineEdit* box, QLineEdit* idBox, const QuickSearchSource& lookup)
{
    // Both lambdas hold the boxes as plain pointers, so the boxes must live as long as the keys
    // can fire. The lookup is captured by value and may be a temporary at the caller.
    return new QuickPickKeys(
        box,
        [box, idBox, lookup] {
            const QuickSearchResult result = QuickSearchPick(lookup);
            // A pick counts only with a non-empty ID; otherwise the earlier name and ID stay
            // together as a pair.
            if (!result.picked())
                return;
            box->setText(result.Name);
            idBox->setText(result.ID);
        },
        [box, idBox] {
            box->clear();
            idBox->clear();
        });
}

// ---- shared parts ------------------------------------------------------------------------------

namespace HouseholdWindowParts {

void setUpWindow(QDialog* window, const QString& objectName, const QString& caption)
{
    window->setObjectName(objectName);
    window->setWindowTitle(caption);
    window->setLayoutDirection(Qt::RightToLeft);
    window->setModal(true);
}

QLabel* captionLabel(QWidget* parent, const QString& objectName, const QString& text)
{
    return named<QLabel>(objectName, text, parent);
}

QLabel* valueLabel(QWidget* parent, const QString& objectName)
{
    auto* label = named<QLabel>(objectName, parent);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QPushButton* button(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* b = named<QPushButton>(objectName, caption, parent);
    // A push button in a QDialog is auto-default unless told otherwise, and Enter in the lookup
    // box would then press it as well as start the search.
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit* lookupBox(QWidget* parent, const QString& objectName, const QString& hint)
{
    auto* box = named<QLineEdit>(objectName, parent);
    box->setReadOnly(true);
    box->setToolTip(hint);
    box->setMinimumWidth(260);
    return box;
}

QLineEdit* hiddenIdBox(QWidget* parent, const QString& objectName)
{
    auto* box = named<QLineEdit>(objectName, parent);
    box->setReadOnly(true);
    // The box only carries the ID. A hidden widget takes no room, so it can still be added to a
    // layout.
    box->hide();
    return box;
}

} // namespace HouseholdWindowParts

// ---- household move window --------------------------------------------------------------------

HouseholdMoveWindow::HouseholdMoveWindow(const HouseholdMoveSetup& setup, TPerson_FDM* dm, QWidget* parent)
    : QDialog(parent), m_setup(setup), m_dm(dm)
{
    using namespace HouseholdWindowParts;
    setUpWindow(this, setup.objectName, setup.caption);

    lblLocation = valueLabel(this, QStringLiteral("lblLocation"));
    lblNationalID = valueLabel(this, QStringLiteral("lblNationalID"));
    m_box = lookupBox(this, setup.boxName, kPickHint);
    m_idBox = hiddenIdBox(this, setup.idBoxName);
    // Both boxes must exist by now, because the keys store their pointers.
    m_keys = lookupKeys(m_box, m_idBox, setup.lookup);
    btnok = button(this, QStringLiteral("btnok"), kOk);
    btncancel = button(this, QStringLiteral("btncancel"), kCancel);
    connect(btnok, &QPushButton::clicked, this, guarded(this, &HouseholdMoveWindow::confirm));
    connect(btncancel, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* grid = new QGridLayout;
    grid->addWidget(captionLabel(this, QStringLiteral("lblLocationCaption"), setup.presentCaption), 0, 0);
    grid->addWidget(lblLocation, 0, 1);
    grid->addWidget(captionLabel(this, QStringLiteral("lblNationalIDCaption"), kHeadNationalIdCaption), 1, 0);
    grid->addWidget(lblNationalID, 1, 1);
    grid->addWidget(m_box, 2, 0, 1, 2);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(m_idBox);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void HouseholdMoveWindow::setShownValues(const QString& present, const QString& headNationalId)
{
    lblLocation->setText(present);
    lblNationalID->setText(headNationalId);
}

void HouseholdMoveWindow::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    emptyInputs();
}

void HouseholdMoveWindow::emptyInputs()
{
    // Clearing through the keys object empties the name and the hidden ID together; clearing m_box
    // alone would leave an old ID for confirm to send.
    m_keys->clear();
    m_box->setFocus();
}

// Runs the change of the setup and reacts to its status. No branch closes the window, so the user
// can go on or leave with cancel.
void HouseholdMoveWindow::confirm()
{
    const QString head = lblNationalID->text();
    const HouseholdChanges::Result result = m_setup.change(head, m_idBox->text());
    switch (result.status) {
    case HouseholdChanges::Status::Declined:
        // A declined change starts the pick afresh, while a refused one keeps it and only returns
        // the focus for a correction.
        emptyInputs();
        break;
    case HouseholdChanges::Status::Refused:
        m_box->setFocus();
        break;
    case HouseholdChanges::Status::Done:
        // The move leaves the head's national id as it was, so the list can be requeried at the
        // same number.
        if (m_dm)
            HouseholdChanges::RequeryPersonListAt(*m_dm, head);
        break;
    }
}

// ---- workplace window ---------------------------------------------------------------------------

TfrmChngLocation::TfrmChngLocation(TPerson_FDM* dm, QWidget* parent)
    : HouseholdMoveWindow(
          HouseholdMoveSetup{
              QStringLiteral("TfrmChngLocation"),
              QStringLiteral("تغییر محل خدمت سرپرست و خانواده تحت پوشش"),
              QStringLiteral("edtLocation"),
              QStringLiteral("edtLoccationID"),
              QStringLiteral("محل خدمت :"),
              QuickSearchSource::pieces(QStringLiteral("name_location"), QStringLiteral("code_location"),
                                        QStringLiteral("service_location")),
              &HouseholdChanges::ChangeLocation,
          },
          dm, parent)
{
}

} // namespace zz
