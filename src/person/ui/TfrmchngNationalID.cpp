/*
 * Changes the national id of a household's head, and with it the id the household is listed under.
 * The opener fills the labels through setShownValues, the user types the new number, and confirm
 * passes the present number from the label and the trimmed new one to HouseholdChanges. The length
 * is also checked earlier, when the focus leaves the box. The outcome decides whether the fields
 * are cleared, kept for correction, or followed by a requery of the person list.
 */
#include "TfrmchngNationalID.h"

#include "TfrmChngLocation.h"

#include <HouseholdChanges.h>
#include <TPerson_FDM.h>

#include <QApplication>
#include <QFocusEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <SlotGuard.h>

namespace zz {

// Borrows the frame, labels and buttons of the household move windows, but has a plain typed box
// instead of a lookup box, so no lookup keys are attached.
TfrmchngNationalID::TfrmchngNationalID(TPerson_FDM* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    using namespace HouseholdWindowParts;
    // The caption is the workplace window's.
    setUpWindow(this, QStringLiteral("TfrmchngNationalID"),
                QStringLiteral("تغییر محل خدمت سرپرست و خانواده تحت پوشش"));

    lblNationalID = valueLabel(this, QStringLiteral("lblNationalID"));
    lblFullName = valueLabel(this, QStringLiteral("lblFullName"));
    edtNational = new QLineEdit(this);
    edtNational->setObjectName(QStringLiteral("edtNational"));
    edtNational->setMaxLength(HouseholdChanges::kNationalIdChars);
    // The number reads left to right although the rest of the window is laid out right to left.
    edtNational->setLayoutDirection(Qt::LeftToRight);
    edtNational->installEventFilter(this);
    btnok = button(this, QStringLiteral("btnok"), kOk);
    btncancel = button(this, QStringLiteral("btncancel"), kCancel);
    connect(btnok, &QPushButton::clicked, this, guarded(this, &TfrmchngNationalID::confirm));
    connect(btncancel, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* grid = new QGridLayout;
    grid->addWidget(
        captionLabel(this, QStringLiteral("lblNationalIDCaption"), QStringLiteral("کد ملی  فعلی سرپرست :")),
        0, 0);
    grid->addWidget(lblNationalID, 0, 1);
    grid->addWidget(captionLabel(this, QStringLiteral("lblFullNameCaption"), QStringLiteral(" سرپرست :")), 1,
                    0);
    grid->addWidget(lblFullName, 1, 1);
    grid->addWidget(captionLabel(this, QStringLiteral("lblNationalCaption"), QStringLiteral("کد  ملی جدید:")),
                    2, 0);
    grid->addWidget(edtNational, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void TfrmchngNationalID::setShownValues(const QString& headNationalId, const QString& headName)
{
    // These labels are more than display: confirm takes the present number from lblNationalID, so
    // this must be called before a change can be confirmed.
    lblNationalID->setText(headNationalId);
    lblFullName->setText(headName);
}

bool TfrmchngNationalID::eventFilter(QObject* watched, QEvent* event)
{
    // Leaving the box for another control of the window checks the length;
    // going to the cancel button or to another window (a message box) does not.
    if (watched == edtNational && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // Qt has already moved the focus when it sends FocusOut, so focusWidget is the control
        // being entered. That is how a step to the cancel button is recognised.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason &&
            QApplication::focusWidget() != btncancel)
            HouseholdChanges::CheckNationalIdLength(edtNational->text());
    }
    // The event is passed on whatever the check finds, so the focus is not held in the box.
    return QDialog::eventFilter(watched, event);
}

void TfrmchngNationalID::confirm()
{
    // Outer blanks are dropped here, and the same trimmed number serves the change and the
    // requery.
    const QString newId = edtNational->text().trimmed();
    const HouseholdChanges::Result result = HouseholdChanges::ChangeNationalId(lblNationalID->text(), newId);
    switch (result.status) {
    case HouseholdChanges::Status::Declined:
        // Declining empties the shown head as well as the typed number. The opener must fill the
        // labels again before another change from this window.
        edtNational->clear();
        lblFullName->clear();
        lblNationalID->clear();
        edtNational->setFocus();
        break;
    case HouseholdChanges::Status::Refused:
        // The typed number stays, so that it can be corrected.
        edtNational->setFocus();
        break;
    case HouseholdChanges::Status::Done:
        // The household now stands under the new number, so the list is requeried there; the old
        // one would no longer find it.
        if (m_dm)
            HouseholdChanges::RequeryPersonListAt(*m_dm, newId);
        break;
    }
}

} // namespace zz
