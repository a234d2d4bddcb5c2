/*
 * Deactivates either the household of the person list's current row or a whole listed group, with
 * a reason and a date. The mode chooses between the two by showing one button or the other, and it
 * is applied each time the window is shown. Mode, reason and date sit in one static record outside
 * the window, so they outlast any single instance. The constructor restores the inputs from that
 * record and each later edit writes them back.
 */
#include "TfrmpersonActivate.h"

#include "TfrmChngLocation.h"

#include <HouseholdChanges.h>
#include <TPerson_FDM.h>

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <SlotGuard.h>

namespace zz {

namespace {

// What the window holds between uses.
struct Kept
{
    QString mode;
    // Kept apart from mode so that an unknown mode can fall back on it: after kPackage, a mode of
    // "x" still shows the group layout.
    QString shownMode; // the last mode whose layout was applied
    QString reasonName;
    QString reasonId;
    QString date;
};

// One record for the whole run, shared by all instances of the window.
Kept& kept()
{
    static Kept k;
    return k;
}

} // namespace

TfrmpersonActivate::TfrmpersonActivate(TPerson_FDM* dm, QWidget* parent) : QDialog(parent), m_dm(dm)
{
    using namespace HouseholdWindowParts;
    setUpWindow(this, QStringLiteral("TfrmpersonActivate"), QStringLiteral("frmpersonActivate"));

    lblNationalIDCaption = captionLabel(this, QStringLiteral("lblNationalIDCaption"), kHeadNationalIdCaption);
    lblNationalID = valueLabel(this, QStringLiteral("lblNationalID"));
    edtLocation = lookupBox(this, QStringLiteral("edtLocation"), QString());
    edtLoccationID = hiddenIdBox(this, QStringLiteral("edtLoccationID"));
    // The condition keeps the row with code 1 out of the search, so it cannot be picked as a
    // reason.
    m_keys = lookupKeys(edtLocation, edtLoccationID,
                        QuickSearchSource::pieces(
                            QStringLiteral("Name_Activetype"), QStringLiteral("Code_Activetype"),
                            QStringLiteral("person_AvtiveType"), QStringLiteral(" Code_Activetype<>1 ")));
    medtDate = new QLineEdit(this);
    medtDate->setObjectName(QStringLiteral("medtDate"));
    // The mask admits only digits and keeps the slashes in place; positions not yet typed show as
    // blanks.
    medtDate->setInputMask(QStringLiteral("9999/99/99"));
    medtDate->setLayoutDirection(Qt::LeftToRight);
    btnok = button(this, QStringLiteral("btnok"), kOk);
    btncancel = button(this, QStringLiteral("btncancel"), kCancel);
    btnAllDeActive =
        button(this, QStringLiteral("btnAllDeActive"), QStringLiteral("غیر فعال کردن  دسته جمعی"));

    // Restoring must come before the textChanged connections below. Otherwise setting the name
    // would run keepInputs while the ID box is still empty, and k, a reference to the same record,
    // would lose its reasonId before the next line reads it.
    const Kept& k = kept();
    edtLocation->setText(k.reasonName);
    edtLoccationID->setText(k.reasonId);
    // The kept date is empty only until the first keepInputs; from then on it holds at least the
    // blanks and slashes of the mask.
    if (!k.date.isEmpty())
        medtDate->setText(k.date);
    // A pick sets the name and then the ID, so keepInputs can run twice; the second run stores the
    // matching pair.
    for (QLineEdit* box : {edtLocation, edtLoccationID, medtDate})
        connect(box, &QLineEdit::textChanged, this, guarded(this, &TfrmpersonActivate::keepInputs));

    connect(m_keys, &QuickPickKeys::enterPressed, medtDate, guarded([this] { medtDate->setFocus(); }));
    connect(btnok, &QPushButton::clicked, this, guarded(this, &TfrmpersonActivate::deactivateCurrent));
    connect(btnAllDeActive, &QPushButton::clicked, this,
            guarded(this, &TfrmpersonActivate::deactivateListed));
    connect(btncancel, &QPushButton::clicked, this, guarded(this, &QDialog::reject));

    auto* grid = new QGridLayout;
    grid->addWidget(lblNationalIDCaption, 0, 0);
    grid->addWidget(lblNationalID, 0, 1);
    grid->addWidget(captionLabel(this, QStringLiteral("lblLocationCaption"),
                                 QStringLiteral("انتخاب دلیل غیر فعال شدن (کلیدEnter):")),
                    1, 0);
    grid->addWidget(edtLocation, 1, 1);
    grid->addWidget(captionLabel(this, QStringLiteral("lblDateCaption"), QStringLiteral("تاریخ :")), 2, 0);
    grid->addWidget(medtDate, 2, 1, Qt::AlignLeading);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnAllDeActive);
    buttons->addWidget(btnok);
    buttons->addWidget(btncancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(edtLoccationID);
    layout->addStretch(1);
    layout->addLayout(buttons);
}

void TfrmpersonActivate::setMode(const QString& mode)
{
    // Only records the mode; a window already open changes its layout at its next show.
    kept().mode = mode;
}

QString TfrmpersonActivate::mode()
{
    return kept().mode;
}

void TfrmpersonActivate::setHeadNationalId(const QString& headNationalId)
{
    lblNationalID->setText(headNationalId);
}

void TfrmpersonActivate::keepInputs()
{
    Kept& k = kept();
    k.reasonName = edtLocation->text();
    k.reasonId = edtLoccationID->text();
    // displayText keeps the blanks of the mask, where text drops them: "1402/ 5/12" would come
    // back as "1402/5/12" and its digits would shift when restored.
    k.date = medtDate->displayText();
}

void TfrmpersonActivate::applyMode()
{
    Kept& k = kept();
    // Any other mode leaves the layout as it last was.
    if (k.mode == kSingle || k.mode == kPackage)
        k.shownMode = k.mode;
    // Without a known mode so far, the buttons and labels keep the visibility they were created
    // with.
    if (k.shownMode.isEmpty())
        return;
    const bool single = k.shownMode == kSingle;
    btnAllDeActive->setVisible(!single);
    btnok->setVisible(single);
    lblNationalIDCaption->setVisible(single);
    lblNationalID->setVisible(single);
}

void TfrmpersonActivate::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the show, so the window appears with the right buttons.
    applyMode();
    QDialog::showEvent(event);
    edtLocation->setFocus();
}

// Works on the list's current row and not on the number in lblNationalID, so that row must still
// be the intended household when OK is pressed.
void TfrmpersonActivate::deactivateCurrent()
{
    if (!m_dm)
        return;
    // The record is held locally because the requery needs its up_national_id after the change has
    // been made.
    const QSqlRecord current = m_dm->current();
    const HouseholdChanges::Result result =
        HouseholdChanges::DeactivateHousehold(current, medtDate->displayText(), edtLoccationID->text());
    // With any other result the list is left alone and the inputs stay for another try.
    if (result.done())
        HouseholdChanges::RequeryPersonListAt(*m_dm,
                                              current.value(QStringLiteral("up_national_id")).toString());
}

void TfrmpersonActivate::deactivateListed()
{
    // Passes only the date and the reason. It needs no m_dm, unlike the single case, and does no
    // requery of its own.
    HouseholdChanges::DeactivateListed(medtDate->displayText(), edtLoccationID->text());
}

} // namespace zz
