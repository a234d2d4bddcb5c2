#include "TfrmChngLocation.h"

#include "TfrmQSearch.h"

#include <TPerson_FDM.h>

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace zz {

// ---- lookup box keys -------------------------------------------------------------------------

QuickPickKeys::QuickPickKeys(QLineEdit* box, QLineEdit* idBox, const QuickSearchSource& lookup)
    : QObject(box), m_box(box), m_idBox(idBox), m_lookup(lookup)
{
    box->installEventFilter(this);
}

void QuickPickKeys::pick()
{
    const QuickSearchResult result = QuickSearchPick(m_lookup);
    if (!result.picked())
        return;
    m_box->setText(result.Name);
    m_idBox->setText(result.ID);
}

void QuickPickKeys::clear()
{
    m_box->clear();
    m_idBox->clear();
}

bool QuickPickKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_box || event->type() != QEvent::KeyPress)
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_PageDown:
        pick();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        pick();
        emit enterPressed();
        return true;
    case Qt::Key_Backspace:
        clear();
        return true;
    default:
        return false;
    }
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
    auto* label = new QLabel(text, parent);
    label->setObjectName(objectName);
    return label;
}

QLabel* valueLabel(QWidget* parent, const QString& objectName)
{
    auto* label = new QLabel(parent);
    label->setObjectName(objectName);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

QPushButton* button(QWidget* parent, const QString& objectName, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(objectName);
    b->setAutoDefault(false);
    b->setDefault(false);
    return b;
}

QLineEdit* lookupBox(QWidget* parent, const QString& objectName, const QString& hint)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
    box->setToolTip(hint);
    box->setMinimumWidth(260);
    return box;
}

QLineEdit* hiddenIdBox(QWidget* parent, const QString& objectName)
{
    auto* box = new QLineEdit(parent);
    box->setObjectName(objectName);
    box->setReadOnly(true);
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
    m_keys = new QuickPickKeys(m_box, m_idBox, setup.lookup);
    btnok = button(this, QStringLiteral("btnok"), kOk);
    btncancel = button(this, QStringLiteral("btncancel"), kCancel);
    connect(btnok, &QPushButton::clicked, this, &HouseholdMoveWindow::confirm);
    connect(btncancel, &QPushButton::clicked, this, &QDialog::reject);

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
    m_keys->clear();
    m_box->setFocus();
}

void HouseholdMoveWindow::confirm()
{
    const QString head = lblNationalID->text();
    const HouseholdChanges::Result result = m_setup.change(head, m_idBox->text());
    switch (result.status) {
    case HouseholdChanges::Status::Declined:
        emptyInputs();
        break;
    case HouseholdChanges::Status::Refused:
        m_box->setFocus();
        break;
    case HouseholdChanges::Status::Done:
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
